// Program entry in the browser page: the same game as the terminal program,
// on the page's terminal widget and clocks.
#include "app/game.h"
#include "career/career_state.h"
#include "console/console.h"
#include "console/web/web_terminal.h"

int main() {
  kart::WebMonotonicClock clock;
  kart::WebTimeOfDayClock timeOfDay;
  kart::WebTerminal terminal;
  kart::Console console(terminal, clock, timeOfDay);
  kart::CareerState career;
  const int status = kart::runGame(console, career);
  // The last screen stays, with the cursor shown where the last output left it.
  console.screen().setLegendShown(false);
  console.screen().showCursor(true);
  terminal.present(console.screen());
  terminal.restore();
  kart::announceGameEnd(status);
  return status;
}
