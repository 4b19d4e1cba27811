// The start both platforms share: what is saved decides whether the run
// continues a career, starts a new one, or is refused, as the platform says.
#include "app/career_saved_at_main_menu.h"

#include <gtest/gtest.h>

namespace kart {
namespace {

TEST(CareerStart, FollowsWhatIsSavedAndThePlatformsAnswers) {
  CareerState played;
  played.managerName = "Ana"_cp;
  played.money = 100000;
  const std::string good = writeCareerText(played, 77);
  const std::string bad = "Kartovenza career, format 1\nwins = 1\n";
  struct Case {
    const char* name;
    std::optional<std::string> saved;
    bool continueIt;    // the answer to "continue a career that reads?"
    bool startOver;     // the answer to "start anew over one that does not?"
    bool asked;         // whether the first question was asked
    bool told;          // whether the second was
    bool continues;
    bool refused;
  };
  for (const Case& c : {
           Case{"nothing saved", std::nullopt, true, false, false, false, false, false},
           Case{"a career, continued", good, true, false, true, false, true, false},
           Case{"a career, not continued", good, false, false, true, false, false, false},
           Case{"an empty text, refused", std::string(), true, false, false, true, false, true},
           Case{"a broken text, refused", bad, true, false, false, true, false, true},
           Case{"a broken text, set aside", bad, true, true, false, true, false, false},
       }) {
    SCOPED_TRACE(c.name);
    bool asked = false;
    bool told = false;
    const CareerStart start = chooseCareerStart(c.saved, {[&] {
                                                           asked = true;
                                                           return c.continueIt;
                                                         },
                                                         [&](const CareerReadResult& why) {
                                                           told = true;
                                                           EXPECT_FALSE(why.ok());
                                                           return c.startOver;
                                                         }});
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(start.continues, c.continues);
    EXPECT_EQ(start.refused, c.refused);
    EXPECT_EQ(start.savedText, c.saved.value_or(""));
    if (c.continues) {
      EXPECT_EQ(start.read.career, played);
      EXPECT_EQ(start.read.randomState, 77u);
    }
  }
}

}  // namespace
}  // namespace kart
