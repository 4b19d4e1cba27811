#include "app/career_saved_at_main_menu.h"

#include "app/game_loop.h"

namespace kart {

CareerStart chooseCareerStart(std::optional<std::string> kept, const CareerStartRules& rules) {
  CareerStart start;
  if (!kept) return start;
  start.keptText = std::move(*kept);
  start.read = readCareerText(start.keptText);
  if (start.read.ok()) {
    start.continues = rules.continueReadable();
  } else {
    start.refused = !rules.startOverUnread(start.read);
  }
  return start;
}

CareerSavedAtMainMenu::CareerSavedAtMainMenu(const CareerStart& start) : kept_(start.keptText) {
  if (!start.continues) return;
  career_ = start.read.career;
  randomState_ = start.read.randomState;
  continues_ = true;
}

void CareerSavedAtMainMenu::atMainMenu(const CareerState& career, std::uint32_t randomState) {
  std::string text = writeCareerText(career, randomState);
  if (text == kept_) return;
  lastKeepFailed_ = !keep(text);
  if (!lastKeepFailed_) kept_ = std::move(text);
}

int CareerSavedAtMainMenu::play(Console& console) {
  CareerState career = career_;
  console.random().setState(randomState_);
  GameStart start;
  start.atMainMenu = continues_;
  start.beforeMainMenu = [this](Game& game) { atMainMenu(game.career, game.console.random().state()); };
  return runGame(console, career, start);
}

}  // namespace kart
