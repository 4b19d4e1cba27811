// Season end and championship. The settling of totals, the choice of the
// champion and the award happen once per season end; only the screen and
// its question are repeated for an answer other than 1 or 2.
#include "race/season_end.h"

#include "race/race_tables.h"

namespace kart {
namespace {

constexpr std::int64_t kChampionPrize = 200000;

// Shown over the screen as it stands, so a repeat keeps "Digite 1 ou 2 !".
float askToGoOn(Console& c, const CareerState& career) {
  c.moveCursor(10, 7);
  c.printText("FINAL DE TEMPORADA", true);
  c.moveCursor(12, 7);
  c.printText("O Campeão desta temporada é "_cp, false);
  c.pauseSeconds(1);
  c.printText(career.championName, true);
  c.moveCursor(14, 7);
  c.printText("Temporada ", false);
  c.printNumber(career.season, true);
  c.moveCursor(16, 7);
  c.printText("O campeão recebe um prêmio de 200.000 !!! Parabéns !"_cp, true);
  c.moveCursor(20, 7);
  c.printText("Deseja continuar na outra temporada ? (1) - Sim / (2) - Não"_cp, true);
  c.moveCursor(21, 7);
  return c.readNumber("Então, qual sua escolha ? "_cp);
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
      career.championName = candidate.who.isPlayer ? career.managerName : Text(candidate.title);
      return candidate.who.isPlayer;
    }
  }
  // The earlier champion stands, and is the player again only if the player
  // has a title to stand on: a name alone could be the empty text of a run
  // with no champion yet, or a rival's title that the manager also bears.
  return career.seasonsWon != 0 && career.championName == career.managerName;
}

NextScreen runSeasonEnd(Game& game) {
  Console& c = game.console;
  CareerState& career = game.career;

  applyTieAdjustments(career);
  // A player's title standing from an earlier season, because this one had
  // no single leader, counts again.
  const bool playerTitle = chooseChampion(career);

  c.setColors(2, 0);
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
    c.printText("Digite 1 ou 2 !", true);
    answer = askToGoOn(c, career);
  }
}

}  // namespace kart
