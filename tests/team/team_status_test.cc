// The team status screen: the names in green and grey, and the car level by
// the number format, with nothing bought, the best regular items and the
// hidden ones.
#include <string>

#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/harness.h"
#include "team/team_screens.h"
#include "team_test_util.h"

namespace kart {
namespace {

using testing::buyAll;
using testing::Harness;

class TeamStatus : public ::testing::Test {
 protected:
  TeamStatus() {
    h.career.teamName = "Equipe Ventania"_cp;
    h.career.money = 5000000;
  }
  // The status screen as reached from the team menu, waiting for its key.
  void showStatus() {
    h.terminal.type("3\r");
    ASSERT_EQ(h.runOnce(runTeamMenu)->run, runTeamStatus);
    ASSERT_FALSE(h.runOnce(runTeamStatus).has_value());
  }
  std::string levelLine() { return testing::trimmedRow(h.screen(), 19); }

  Harness h;
};

TEST_F(TeamStatus, NothingBought) {
  showStatus();
  EXPECT_SCREEN(h.screen(), "team_status_new");
}

TEST_F(TeamStatus, BestRegularItemsMakeEight) {
  buyAll(h.career, partsCatalogue, {2, 4, 5, 7, 15});
  buyAll(h.career, crewCatalogue, {4, 7});
  showStatus();
  EXPECT_SCREEN(h.screen(), "team_status_best");
}

TEST_F(TeamStatus, HiddenItemsGoPastTheMaximum) {
  h.career.seasonsWon = 1;
  buyAll(h.career, partsCatalogue, {2, 20, 30, 40, 15});
  buyAll(h.career, crewCatalogue, {4, 7});
  showStatus();
  EXPECT_SCREEN(h.screen(), "team_status_hidden");
}

TEST_F(TeamStatus, LevelBelowOneHasNoLeadingZero) {
  buyAll(h.career, partsCatalogue, {1});
  showStatus();
  EXPECT_EQ(levelLine(), "      Nível do carro (máximo = 8) ->  .7857143");
}

}  // namespace
}  // namespace kart
