// A career saved in a file, headless: saved before every main menu and only
// there, continued as the same career, and a failed save told at the main menu
// where it failed, at the end, and by the exit status.
#include "app/career_saved_in_file.h"
#include "app/posix/locked_career_file.h"

#include <cerrno>
#include <fstream>

#include <gtest/gtest.h>

#include "app/career_text.h"
#include "app/game_loop.h"
#include "career/menus.h"
#include "race/race_entry.h"
#include "race/race_support.h"
#include "team/team_screens.h"
#include "support/harness.h"
#include "support/scratch_folder.h"

namespace kart {
namespace {

using testing::answerRace;
using testing::Harness;

class CareerSavedInFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }
  std::string contents() { return testing::fileText(file); }

  // Runs the game from the title menu, or from the main menu when the file
  // holds a career, saving before every main menu.
  int play(Harness& h, CareerSavedInFile& saved) {
    h.career = saved.career();
    h.console.random().setState(saved.randomState());
    return runScreens(h.game, {saved.continues() ? runMainMenu : runTitleMenu},
                      [&](Game& game) { saved.beforeMainMenu(game); });
  }

  testing::ScratchFolder scratch;
  std::string file = scratch / "career.txt";
};

TEST_F(CareerSavedInFileTest, SavedAtTheMainMenuOnly) {
  Harness h;
  h.terminal.type("1\r");
  h.terminal.type("Ana\r");
  h.terminal.type("Azul\r");
  h.terminal.type("1\r");
  answerRace(h.terminal);
  h.terminal.type("1\r");  // the main menu: the next race, which the input ends inside
  h.terminal.type("1\r");
  auto opened = CareerSavedInFile::open(openCareerFile(file));
  ASSERT_TRUE(opened.saved) << opened.error;
  EXPECT_FALSE(opened.saved->continues());
  EXPECT_EQ(play(h, *opened.saved), kExitEndOfInput);
  EXPECT_EQ(h.career.raceNumber, 2);

  const CareerReadResult read = readCareerText(contents());
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(read.career.managerName, "Ana"_cp);
  EXPECT_EQ(read.career.raceNumber, 1);  // the main menu after the first race
  EXPECT_EQ(opened.saved->endNote(), "");
  EXPECT_EQ(opened.saved->exitStatus(kExitEndOfInput), kExitEndOfInput);  // every save held
}

// A career saved after a race and continued in a new run shows the same
// screens through the next race as the run that went on.
TEST_F(CareerSavedInFileTest, AContinuedCareerIsTheSameCareer) {
  std::vector<TextScreen> uninterrupted;
  {
    Harness h;
    h.terminal.type("1\r");
    h.terminal.type("Ana\r");
    h.terminal.type("Azul\r");
    h.terminal.type("1\r");
    answerRace(h.terminal, "1", "2");
    auto opened = CareerSavedInFile::open(openCareerFile(file));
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
  auto opened = CareerSavedInFile::open(openCareerFile(file));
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
      EXPECT_EQ(testing::rowColors(continued[i], row), testing::rowColors(uninterrupted[i], row)) << i;
    }
  }
}

bool renameFails = true;
int failingRename(const char* from, const char* to) {
  if (!renameFails) return ::rename(from, to);
  errno = ENOSPC;
  return -1;
}

// Each main menu whose save fails says so on its last row, which the next
// screen clears; the end tells the last failure, and the status is its own
// even after a later save held.
TEST_F(CareerSavedInFileTest, AFailedSaveIsToldAtItsMainMenuAtTheEndAndByTheStatus) {
  const std::string old = writeCareerText(CareerState{}, RandomSource::kInitialState);
  std::ofstream(file) << old;
  SaveCalls calls = posixSaveCalls();
  calls.rename = failingRename;
  renameFails = true;
  auto opened = CareerSavedInFile::open(openCareerFile(file, calls));
  ASSERT_TRUE(opened.saved);
  CareerSavedInFile& saved = *opened.saved;
  ASSERT_TRUE(saved.continues());
  const std::string note = "kartovenza: career not saved to " + file + ": No space left on device (renaming)";
  Harness h;
  h.career = saved.career();
  h.console.screen().enterTextMode();
  // Shows the main menu, answered with answer; returns row 25 as shown then.
  auto mainMenu = [&](const char* answer) {
    saved.beforeMainMenu(h.game);
    h.terminal.type(std::string(answer) + "\r");
    h.runOnce(runMainMenu);
    return testing::trimmedRow(h.terminal.last, kRows);
  };
  auto teamMenuAndBack = [&] {
    h.terminal.type("4\r");
    h.runOnce(runTeamMenu);
    EXPECT_EQ(testing::trimmedRow(h.terminal.last, kRows), "");
  };
  EXPECT_EQ(mainMenu("2"), "");  // nothing to save yet
  const TextScreen plainMainMenu = h.terminal.last;
  teamMenuAndBack();             // which names the default suppliers
  EXPECT_EQ(mainMenu("2"), note.substr(0, 79));
  for (int row = 1; row < kRows; ++row) {
    EXPECT_EQ(testing::rowText(h.terminal.last, row), testing::rowText(plainMainMenu, row)) << row;
  }
  EXPECT_EQ(h.terminal.last.cursorRow(), plainMainMenu.cursorRow());
  teamMenuAndBack();
  EXPECT_EQ(mainMenu("3"), note.substr(0, 79));
  EXPECT_EQ(contents(), old);
  EXPECT_EQ(saved.endNote(), note);
  EXPECT_EQ(saved.exitStatus(0), kExitSaveFailed);
  EXPECT_EQ(saved.exitStatus(kExitEndOfInput), kExitSaveFailed);

  // The end tells the first step that cut the line; the whole line follows
  // on standard error.
  TextScreen screen = h.screen();
  showEndNote(screen, note);
  EXPECT_EQ(testing::rowText(screen, kRows).substr(0, 79), note.substr(0, 79));
  EXPECT_EQ(screen.cursorRow(), kRows);

  // A main menu answered ahead, which never waits, hands its note to no
  // other screen.
  h.terminal.type("2\r4\r2\r");
  h.runOnce(runMainMenu);  // reads 2; "4" and "2" stay queued
  h.runOnce(runTeamMenu);  // reads 4
  saved.beforeMainMenu(h.game);
  h.terminal.type("4\r");
  h.runOnce(runMainMenu);  // reads the 2 typed ahead
  h.runOnce(runTeamMenu);
  EXPECT_EQ(testing::trimmedRow(h.terminal.last, kRows), "");

  renameFails = false;
  std::vector<std::string> told;
  saved.onFailedSave([&](const std::string& endNote) { told.push_back(endNote); });
  h.career.money -= 1;
  saved.atMainMenu(h.career, h.console.random().state());
  EXPECT_NE(contents(), old);
  EXPECT_EQ(saved.endNote(), note + "; a later save held");
  EXPECT_EQ(told, std::vector<std::string>{note + "; a later save held"});
  EXPECT_EQ(saved.exitStatus(0), kExitSaveFailed);
}

}  // namespace
}  // namespace kart
