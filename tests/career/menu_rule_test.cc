// The menu rule on every menu: an answer selects the first offered number it
// equals exactly, with no rounding and no range test; anything else draws
// the menu again.
#include <string>

#include <gtest/gtest.h>

#include "career/menus.h"
#include "race/race_entry.h"
#include "support/harness.h"
#include "team/team_screens.h"

namespace kart {
namespace {

using testing::Harness;

struct MenuAnswer {
  const char* name;
  ScreenProcedure menu;
  const char* answer;
  ScreenProcedure next;  // null: the program ends
};

void PrintTo(const MenuAnswer& c, std::ostream* os) { *os << c.name; }

class MenuRule : public ::testing::TestWithParam<MenuAnswer> {};

TEST_P(MenuRule, AnswerSelectsExactly) {
  const MenuAnswer& c = GetParam();
  Harness h;
  h.terminal.type(std::string(c.answer) + "\r");
  const auto next = h.runOnce(c.menu);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(*next, NextScreen{c.next});
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuRule,
    ::testing::Values(
        MenuAnswer{"TitleOneStarts", runTitleMenu, "1", runNameEntry},
        MenuAnswer{"TitleTwoHelps", runTitleMenu, "2", runHelpScreen},
        MenuAnswer{"TitleThreeEnds", runTitleMenu, "3", nullptr},
        MenuAnswer{"TitleOnePointZeroIsOne", runTitleMenu, "1.0", runNameEntry},
        MenuAnswer{"TitleOneAndAHalfIsNothing", runTitleMenu, "1.5", runTitleMenu},
        MenuAnswer{"TitleZero", runTitleMenu, "0", runTitleMenu},
        MenuAnswer{"TitleEmpty", runTitleMenu, "", runTitleMenu},
        MenuAnswer{"TitleMinusTwo", runTitleMenu, "-2", runTitleMenu},
        MenuAnswer{"MainOneRaces", runMainMenu, "1", runRaceEntry},
        MenuAnswer{"MainTwoTeam", runMainMenu, "2", runTeamMenu},
        MenuAnswer{"MainThreeEnds", runMainMenu, "3", nullptr},
        MenuAnswer{"MainTwoPointZeroIsTwo", runMainMenu, "2.0", runTeamMenu},
        MenuAnswer{"MainTwoAndAHalfIsNothing", runMainMenu, "2.5", runMainMenu},
        MenuAnswer{"MainZero", runMainMenu, "0", runMainMenu},
        MenuAnswer{"MainSeven", runMainMenu, "7", runMainMenu},
        MenuAnswer{"MainEmpty", runMainMenu, "", runMainMenu},
        // Anything not offered shows the team menu again without entering it
        // anew (which would give the default names again).
        MenuAnswer{"TeamOneParts", runTeamMenu, "1", runPartsShop},
        MenuAnswer{"TeamTwoMechanics", runTeamMenu, "2", runMechanicsShop},
        MenuAnswer{"TeamThreeStatus", runTeamMenu, "3", runTeamStatus},
        MenuAnswer{"TeamFourBack", runTeamMenu, "4", runMainMenu},
        MenuAnswer{"TeamTwoPointZeroIsTwo", runTeamMenu, "2.0", runMechanicsShop},
        MenuAnswer{"TeamZero", runTeamMenu, "0", runTeamMenuScreen},
        MenuAnswer{"TeamFive", runTeamMenu, "5", runTeamMenuScreen},
        MenuAnswer{"TeamTwoAndAHalfIsNothing", runTeamMenu, "2.5", runTeamMenuScreen},
        MenuAnswer{"TeamMinusOne", runTeamMenu, "-1", runTeamMenuScreen},
        MenuAnswer{"TeamEmpty", runTeamMenu, "", runTeamMenuScreen}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kart
