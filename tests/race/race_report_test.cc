// The race report and prize: prize and points by finishing place, the pole
// and win counts, and the statistics lines.
#include "race/race_report.h"

#include <gtest/gtest.h>

#include "race/race_results.h"
#include "race/race_support.h"
#include "race/race_tables.h"

namespace kart {
namespace {

using testing::Harness;
using testing::trimmedRow;

// The figures come from the tables, pinned in race_tables_test.cc.
TEST(RaceReport, PrizeAndPointsByFinishingPlace) {
  for (const std::int16_t finish : {1, 2, 3, 4, 5, 6, 7, 20}) {
    SCOPED_TRACE(finish);
    // The expected figures come from the same functions as the tables, so this test checks that
    // they are stored, added and shown, not what they are.
    const float prize = prizeForPlace(finish);
    const float points = pointsForPlace(finish);
    Harness h;
    h.career.race.gridPosition = 9;
    h.career.race.finishPosition = finish;
    // Starting from 12 rather than 0 tells adding the points apart from overwriting the total.
    h.career.playerPoints = 12;
    // Answers the report's key wait. Without it the run would end there and give no next screen.
    h.terminal.type("\r");
    const auto next = h.runOnce(runRaceReport);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, NextScreen{runRaceResults});
    EXPECT_EQ(h.career.race.prize, prize);
    EXPECT_EQ(h.career.playerPoints, 12 + points);
    // The prize is only recorded in race.prize at this stage. runRaceResults adds it to the money,
    // so paying here too would pay it twice.
    EXPECT_EQ(h.career.money, 225000);  // paid only after the standings
    // The cast to int matters: std::to_string on a float would add six decimals, which the screen
    // does not show.
    EXPECT_EQ(trimmedRow(h.screen(), 10), "     Prêmio :  " + std::to_string(static_cast<int>(prize)));
    EXPECT_EQ(trimmedRow(h.screen(), 12),
              "     Seu Total de Pontos :  " + std::to_string(static_cast<int>(12 + points)));
    EXPECT_EQ(trimmedRow(h.screen(), 14), "     COLOCAÇÃO");
  }
}

TEST(RaceReport, PoleAndWinAreCountedFromTheirPositions) {
  struct Case {
    std::int16_t grid, finish;
    float poles, wins;
  };
  // The two counts start at 3 and 2 and move independently: grid 1 with finish 2 gives 4 poles and
  // still 2 wins, grid 2 with finish 1 gives 3 and 3.
  for (const Case& c : {Case{1, 1, 4, 3}, Case{1, 2, 4, 2}, Case{2, 1, 3, 3}, Case{5, 9, 3, 2}}) {
    Harness h;
    h.career.polePositions = 3;
    h.career.wins = 2;
    h.career.race.gridPosition = c.grid;
    h.career.race.finishPosition = c.finish;
    h.terminal.type("\r");
    ASSERT_TRUE(h.runOnce(runRaceReport));
    EXPECT_EQ(h.career.polePositions, c.poles) << c.grid;
    EXPECT_EQ(h.career.wins, c.wins) << c.finish;
  }
}

TEST(RaceReport, TyreTypeFollowsTheAnswerNotTheWeather) {
  Harness h;
  h.career.race.weatherText = "Seco"_cp;
  // Grooved tyres on a dry track: a text derived from the weather would name the slick tyre
  // instead.
  h.career.race.tyreChoice = 2;
  h.career.race.finishPosition = 4;
  EXPECT_FALSE(h.runOnce(runRaceReport));  // ends at the key wait
  EXPECT_EQ(trimmedRow(h.terminal.last, 18), "     Condição Climática : Seco");
  EXPECT_EQ(trimmedRow(h.terminal.last, 19), "     Tipo de Pneu : Com ranhuras - Pista Molhada");
}

TEST(RaceReport, TyreAnswerOtherThanOneOrTwoKeepsTheLastText) {
  Harness first;
  // With no earlier text to keep, the line ends after its colon.
  first.career.race.tyreChoice = 3;
  EXPECT_FALSE(first.runOnce(runRaceReport));
  EXPECT_EQ(trimmedRow(first.terminal.last, 19), "     Tipo de Pneu :");
  EXPECT_EQ(first.career.race.tyreTypeText, ""_cp);

  Harness later;
  // Stands for the text left by an earlier race. The answer 0.5 is not rounded to 1, so this text
  // is shown again.
  later.career.race.tyreTypeText = "Liso - Pista Seca"_cp;
  later.career.race.tyreChoice = 0.5f;
  EXPECT_FALSE(later.runOnce(runRaceReport));
  EXPECT_EQ(trimmedRow(later.terminal.last, 19), "     Tipo de Pneu : Liso - Pista Seca");
}

TEST(RaceReport, StatisticsShowTheStopsAsTypedAndAnEmptyBrand) {
  Harness h;
  h.career.race.stopsChoice = -2.5f;
  EXPECT_FALSE(h.runOnce(runRaceReport));
  EXPECT_EQ(trimmedRow(h.terminal.last, 16), "     Nº de paradas : -2.5");
  EXPECT_EQ(trimmedRow(h.terminal.last, 17), "     Marca de pneus :");
}

TEST(RaceReport, PositionsWaitTwoAndThreeSeconds) {
  Harness h;
  h.career.race.gridPosition = 3;
  h.career.race.finishPosition = 5;
  const auto start = h.clock.nowNanos();
  EXPECT_FALSE(h.runOnce(runRaceReport));
  // 36 + 55 ticks of 54.9 ms, less at most one tick for each start.
  const double seconds = static_cast<double>(h.clock.nowNanos() - start) / 1e9;
  // A wait that starts partway through a tick loses part of it, so two waits can lose up to two of
  // the 91 ticks. The limits are about 4.89 and 5.01 seconds, with the tick length rounded down
  // for the lower and up for the upper.
  EXPECT_GT(seconds, 89 * 0.0549);
  EXPECT_LT(seconds, 91 * 0.0550);
}

}  // namespace
}  // namespace kart
