// Season end and championship. The settling of totals, the choice of the
// champion and the award happen once per season end; only the screen and
// its question are repeated for an answer other than 1 or 2.
#include "race/season_end.h"

#include <array>

#include "console/screen_table.h"
#include "race/race_tables.h"

namespace kart {
namespace {

// Printed at every season end, whoever the champion is.
constexpr std::array<ScreenLine, 2> kPrizeAndQuestion = {{
    {16, 7, "O campeão recebe um prêmio de 200.000 !!! Parabéns !"},
    {20, 7, "Deseja continuar na outra temporada ? (1) - Sim / (2) - Não"},
}};

// Shown over the screen as it stands, so a repeat keeps "Digite 1 ou 2 !".
float askToGoOn(Console& c, const CareerState& career) {
  TextScreen& s = c.screen();
  printAt(s, 10, 7, "FINAL DE TEMPORADA", kLineEnd);
  printAt(s, 12, 7, "O Campeão desta temporada é ");
  c.pauseSeconds(1);
  print(s, career.championName, kLineEnd);
  printAt(s, 14, 7, "Temporada ", career.season, kLineEnd);
  printLines(s, kPrizeAndQuestion);
  s.moveCursor(21, 7);
  return c.readNumber("Então, qual sua escolha ? ");
}

}  // namespace

void applyTieAdjustments(CareerState& career) {
  for (const TieAdjustment& tie : tieAdjustments) {
    if (pointsOf(career, tie.first) == pointsOf(career, tie.second)) {
      float& gainer = pointsOf(career, tie.gainer);
      gainer = gainer + 1;
    }
  }
}

bool chooseChampion(CareerState& career) {
  for (const ChampionCandidate& candidate : championCandidates) {
    bool leadsAll = true;
    for (const ChampionCandidate& other : championCandidates) {
      if (other.who == candidate.who) continue;
      if (!(pointsOf(career, candidate.who) > pointsOf(career, other.who))) leadsAll = false;
    }
    if (leadsAll) {
      career.championName = candidate.who.isPlayer ? career.managerName : cp850(candidate.title);
      return candidate.who.isPlayer;
    }
  }
  // The earlier champion stands, and is the player again only if the player
  // has a title to stand on: a name alone could be the empty text of a run
  // with no champion yet, or a rival's title that the manager also bears.
  return career.seasonsWon != 0 && career.championName == career.managerName;
}

std::vector<Text> championNames(const Text& managerName) {
  std::vector<Text> names = {Text{}};
  for (const ChampionCandidate& candidate : championCandidates) {
    names.push_back(candidate.who.isPlayer ? managerName : cp850(candidate.title));
  }
  return names;
}

NextScreen runSeasonEnd(Game& game) {
  Console& c = game.console;
  CareerState& career = game.career;

  applyTieAdjustments(career);
  // A player's title standing from an earlier season, because this one had
  // no single leader, counts again.
  const bool playerTitle = chooseChampion(career);

  // Green for the whole screen, the prompt, the answer and the message too.
  c.screen().setColors(Color::Green, Color::Black);
  float answer = askToGoOn(c, career);
  if (playerTitle) {
    addMoney(career, kChampionPrize);
    career.seasonsWon = career.seasonsWon + 1;
  }
  for (;;) {
    if (selects(answer, 1)) {
      startNewSeason(career);
      return {game.routes.mainMenu};
    }
    if (selects(answer, 2)) return kEndOfProgram;
    print(c.screen(), "Digite 1 ou 2 !", kLineEnd);
    answer = askToGoOn(c, career);
  }
}

}  // namespace kart
