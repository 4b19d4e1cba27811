// A career kept in a file, headless: saved before every main menu and only
// there, continued as the same career, and a failed save told once at the end.
#include "app/posix/career_in_file.h"

#include <cerrno>
#include <fstream>

#include <gtest/gtest.h>

#include "app/career_text.h"
#include "app/game_loop.h"
#include "career/menus.h"
#include "race/race_entry.h"
#include "race/race_support.h"
#include "support/harness.h"
#include "support/scratch_folder.h"

namespace kart {
namespace {

using testing::answerRace;
using testing::Harness;

class CareerInFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }
  std::string contents() { return testing::fileText(file); }

  // Runs the game from the title menu, or from the main menu when the file
  // holds a career, saving before every main menu.
  int play(Harness& h, CareerInFile& saved) {
    h.career = saved.career();
    h.console.random().setState(saved.randomState());
    return runScreens(h.game, {saved.continues() ? runMainMenu : runTitleMenu},
                      [&](Game& game) { saved.atMainMenu(game.career, game.console.random().state()); });
  }

  testing::ScratchFolder scratch;
  std::string file = scratch / "career.txt";
};

TEST_F(CareerInFileTest, SavedAtTheMainMenuOnly) {
  Harness h;
  h.terminal.type("1\r");
  h.terminal.type("Ana\r");
  h.terminal.type("Azul\r");
  h.terminal.type("1\r");
  answerRace(h.terminal);
  h.terminal.type("1\r");  // the main menu: the next race, which the input ends inside
  h.terminal.type("1\r");
  auto opened = CareerInFile::open(file);
  ASSERT_TRUE(opened.saved) << opened.error;
  EXPECT_FALSE(opened.saved->continues());
  EXPECT_EQ(play(h, *opened.saved), kExitEndOfInput);
  EXPECT_EQ(h.career.raceNumber, 2);

  const CareerReadResult read = readCareerText(contents());
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(read.career.managerName, "Ana"_cp);
  EXPECT_EQ(read.career.raceNumber, 1);  // the main menu after the first race
  EXPECT_EQ(opened.saved->endNote(), "");
}

// A career saved after a race and continued in a new run shows the same
// screens through the next race as the run that went on.
TEST_F(CareerInFileTest, AContinuedCareerIsTheSameCareer) {
  std::vector<TextScreen> uninterrupted;
  {
    Harness h;
    h.terminal.type("1\r");
    h.terminal.type("Ana\r");
    h.terminal.type("Azul\r");
    h.terminal.type("1\r");
    answerRace(h.terminal, "1", "2");
    auto opened = CareerInFile::open(file);
    ASSERT_TRUE(opened.saved);
    ASSERT_TRUE(h.runUntil(runTitleMenu, runMainMenu));
    ASSERT_TRUE(h.runUntil(runMainMenu, runRaceEntry));  // the first race
    ASSERT_TRUE(h.runUntil(runRaceEntry, runMainMenu));
    opened.saved->atMainMenu(h.career, h.console.random().state());
    const std::size_t before = h.terminal.shownAtPauses.size();
    h.terminal.type("1\r");
    answerRace(h.terminal, "2", "1");
    ASSERT_TRUE(h.runUntil(runMainMenu, runRaceEntry));
    ASSERT_TRUE(h.runUntil(runRaceEntry, runMainMenu));
    uninterrupted.assign(h.terminal.shownAtPauses.begin() + static_cast<long>(before), h.terminal.shownAtPauses.end());
    uninterrupted.push_back(h.terminal.last);
  }
  auto opened = CareerInFile::open(file);
  ASSERT_TRUE(opened.saved) << opened.error;
  ASSERT_TRUE(opened.saved->continues());
  Harness h;
  h.career = opened.saved->career();
  h.console.random().setState(opened.saved->randomState());
  h.console.screen().enterTextMode();
  h.terminal.type("1\r");
  answerRace(h.terminal, "2", "1");
  ASSERT_TRUE(h.runUntil(runMainMenu, runRaceEntry));
  ASSERT_TRUE(h.runUntil(runRaceEntry, runMainMenu));
  std::vector<TextScreen> continued = h.terminal.shownAtPauses;
  continued.push_back(h.terminal.last);
  ASSERT_EQ(continued.size(), uninterrupted.size());
  for (std::size_t i = 0; i < continued.size(); ++i) {
    for (int row = 1; row <= kRows; ++row) {
      EXPECT_EQ(testing::rowText(continued[i], row), testing::rowText(uninterrupted[i], row)) << i << " row " << row;
      EXPECT_EQ(testing::rowColours(continued[i], row), testing::rowColours(uninterrupted[i], row)) << i;
    }
  }
}

int failingRename(const char*, const char*) {
  errno = ENOSPC;
  return -1;
}

TEST_F(CareerInFileTest, AFailedSaveKeepsTheFileAndIsToldOnceOnTheLastRow) {
  const std::string old = writeCareerText(CareerState{}, RandomSource::kInitialState);
  std::ofstream(file) << old;
  SaveCalls calls = posixSaveCalls();
  calls.rename = failingRename;
  auto opened = CareerInFile::open(file, calls);
  ASSERT_TRUE(opened.saved);
  ASSERT_TRUE(opened.saved->continues());
  Harness h;
  h.terminal.type("2\r");  // the team menu and back: two main menus
  h.terminal.type("4\r");
  h.terminal.type("3\r");
  EXPECT_EQ(play(h, *opened.saved), 0);
  EXPECT_EQ(contents(), old);
  const std::string note = opened.saved->endNote();
  EXPECT_EQ(note, "kartovenza: career not saved to " + file + ": No space left on device (renaming)");

  TextScreen screen = h.screen();
  showEndNote(screen, note);
  std::string row = testing::rowText(screen, kRows);
  EXPECT_EQ(row.substr(0, std::min(note.size(), std::size_t{79})), note.substr(0, 79));
  EXPECT_EQ(screen.cursorRow(), kRows);
  for (int r = 1; r < kRows; ++r) EXPECT_EQ(testing::rowText(screen, r), testing::rowText(h.screen(), r));
}

}  // namespace
}  // namespace kart
