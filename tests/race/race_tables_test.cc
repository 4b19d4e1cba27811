// The race weekend's tables, pinned to the game's own figures, written out
// here once. Every other test takes them from the tables and their lookups,
// so that a changed figure fails here (and where a screen or a saved career
// shows it), not in every fixture that happens to hold a copy.
#include "race/race_tables.h"

#include <optional>
#include <string_view>

#include <gtest/gtest.h>

namespace kart {
namespace {

// Beyond sixth place the prize stays at 5000 and the points at 0. Places 7 and 8 check the step
// after sixth, and 20 checks the far end of the field.
TEST(RaceTables, PrizeAndPointsByFinishingPlace) {
  struct Place {
    std::int16_t finish;
    float prize;
    float points;
  };
  for (const Place& p : {Place{1, 70000, 10}, Place{2, 50000, 6}, Place{3, 40000, 4}, Place{4, 30000, 3},
                         Place{5, 20000, 2}, Place{6, 10000, 1}, Place{7, 5000, 0}, Place{8, 5000, 0},
                         Place{20, 5000, 0}}) {
    SCOPED_TRACE(p.finish);
    EXPECT_EQ(prizeForPlace(p.finish), p.prize);
    EXPECT_EQ(pointsForPlace(p.finish), p.points);
  }
  EXPECT_EQ(kMostPointsOfARace, 10);
  EXPECT_EQ(kChampionPrize, 200000);
}

// The bounds fall from row to row. A span and base turn a draw u into a place as span * u + base:
// in band 4, u = 0.4 gives 4.2 for the grid and 5.2 for the finish, so places 4 and 5.
TEST(RaceTables, OutcomeBands) {
  struct Band {
    float lowerBound;
    bool drawn;
    float gridSpan, gridBase, finishSpan, finishBase;
  };
  // The last bound, -1, is the level of a car with nothing bought on the wrong tyre, so even that
  // car falls in a band.
  const Band bands[] = {{9.5f, false, 0, 1, 0, 1}, {7.5f, true, 2, 1, 2, 1},   {6.5f, true, 6, 1, 6, 1},
                        {5.5f, true, 3, 3, 3, 4},  {4.2f, true, 5, 5, 6, 5},   {2.5f, true, 8, 8, 8, 8},
                        {-1.0f, true, 10, 10, 10, 10}};
  // The loop runs to the table's size but also indexes the local array, so unequal sizes have to
  // stop the test here.
  ASSERT_EQ(outcomeBands.size(), std::size(bands));
  for (std::size_t i = 0; i < outcomeBands.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const OutcomeBand& got = outcomeBands[i];
    EXPECT_EQ(got.lowerBound, bands[i].lowerBound);
    EXPECT_EQ(got.drawn, bands[i].drawn);
    EXPECT_EQ(got.grid.span, bands[i].gridSpan);
    EXPECT_EQ(got.grid.base, bands[i].gridBase);
    EXPECT_EQ(got.finish.span, bands[i].finishSpan);
    EXPECT_EQ(got.finish.base, bands[i].finishBase);
  }
}

TEST(RaceTables, TyreRuleAndCalendar) {
  // The gain is 0.2f widened to double, about 0.200000003. Comparing it with the double 0.2 would
  // fail.
  EXPECT_EQ(kRightTyreGain, static_cast<double>(0.2f));
  EXPECT_EQ(kWrongTyreLoss, -1.0);
  for (const TyreRuleRow& row : tyreRule) {
    const bool right = (row.tyreChoice == 1 && row.weather == kDry) || (row.tyreChoice == 2 && row.weather == kRain);
    EXPECT_EQ(row.adjustment, right ? kRightTyreGain : kWrongTyreLoss) << row.tyreChoice << " " << row.weather;
  }
  // The order is part of the check, since the season runs through the names from first to last.
  EXPECT_EQ(grandPrixNames, (std::array<std::string_view, 11>{"Austrália", "Brasil", "Itália", "Espanha", "Monaco",
                                                               "EUA", "Bélgica", "Alemanha", "França", "Malásia",
                                                               "Japão"}));
}

// Who each slot draw names in places 1 to 6 and whom it scores for, and the
// corrections of the duplicates the draws can give.
TEST(RaceTables, RivalSlotsAndTheirCorrections) {
  // An empty scorer is a name that is shown in the results while no rival gets the place's points.
  struct Slot {
    std::string_view text;
    std::optional<Rival> scorer;
  };
  // Rows are places and columns are draws. Brenwick can be drawn for second, third and fourth,
  // which is why most corrections below concern him.
  const Slot slots[6][3] = {
      {{"Valtermoor", kValtermoor}, {"Dorvanelli", kDorvanelli}, {"Lutz", kLutz}},
      {{"Dorvanelli", kDorvanelli}, {"Orlanza", kOrlanza}, {"Brenwick", kBrenwick}},
      {{"Brenwick", kBrenwick}, {"Kessberg", kKessberg}, {"Mc Ardo", kMcArdo}},
      {{"Beaumarais", std::nullopt}, {"Brenwick", kBrenwick}, {"Lehtovaar", kLehtovaar}},
      {{"Dubec", std::nullopt}, {"Tesca", kTesca}, {"Lehtovaar", kLehtovaar}},
      {{"Tazu", std::nullopt}, {"Dunmor", kDunmor}, {"Wendgart", std::nullopt}},
  };
  for (std::size_t place = 0; place < 6; ++place) {
    for (std::size_t draw = 0; draw < 3; ++draw) {
      SCOPED_TRACE(::testing::Message() << "place " << place + 1 << ", draw " << draw + 1);
      EXPECT_EQ(rivalSlotTable[place][draw].text, slots[place][draw].text);
      EXPECT_EQ(rivalSlotTable[place][draw].scorer, slots[place][draw].scorer);
    }
  }
  // A row either takes points from a rival or renames the later place. The points taken are those
  // of the later place: Brenwick second and fourth gives back fourth's 3, and the last row makes
  // fourth Tumin. The comparison goes by index, so the order of the rows is pinned too.
  const DuplicateFixUp fixUps[] = {
      {1, 2, kDorvanelli, 6, ""}, {1, 2, std::nullopt, 0, "Tumin"}, {2, 4, kBrenwick, 3, ""},
      {2, 3, kBrenwick, 4, ""},   {2, 3, std::nullopt, 0, "Beaumarais"}, {3, 4, kBrenwick, 3, ""},
      {3, 4, std::nullopt, 0, "Galvardi"}, {2, 4, std::nullopt, 0, "Tumin"},
  };
  ASSERT_EQ(duplicateFixUps.size(), std::size(fixUps));
  for (std::size_t i = 0; i < std::size(fixUps); ++i) {
    SCOPED_TRACE(i + 1);
    const DuplicateFixUp& got = duplicateFixUps[i];
    EXPECT_EQ(got.place, fixUps[i].place);
    EXPECT_EQ(got.otherPlace, fixUps[i].otherPlace);
    EXPECT_EQ(got.loser, fixUps[i].loser);
    EXPECT_EQ(got.pointsTaken, fixUps[i].pointsTaken);
    EXPECT_EQ(got.rename, fixUps[i].rename);
  }
}

}  // namespace
}  // namespace kart
