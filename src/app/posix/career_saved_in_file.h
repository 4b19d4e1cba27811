// A career saved in a file: the file opened and locked for the length of a
// run, and the career saved to it before every main menu
// (CareerSavedAtMainMenu). A save that fails is told on the last row of that
// main menu, again when the game ends, and by the exit status.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/career_saved_at_main_menu.h"
#include "app/posix/locked_career_file.h"
#include "console/text_screen.h"

namespace kart {

// The exit status of a run in which a save failed, whatever else ended it.
inline constexpr int kExitSaveFailed = 3;

class CareerSavedInFile final : public CareerSavedAtMainMenu {
 public:
  struct Opened;
  // Opens and locks the file and reads the career in it. An empty or new file
  // starts a new career; one that does not read is refused, unchanged. The
  // error names the file, the line and what is wrong.
  static Opened open(const std::string& path, SaveCalls calls = posixSaveCalls());

  CareerSavedInFile(CareerSavedInFile&&) = default;

  // Called with endNote() after each save once one has failed, so that a
  // run ended by a signal can still tell it.
  void onFailedSave(std::function<void(const std::string& endNote)> tell) { tell_ = std::move(tell); }

  // After the game: when a save failed, one line saying so, for the last row
  // of the screen and for standard error; empty otherwise.
  std::string endNote() const;
  // The run's exit status, given the status the game ended with.
  int exitStatus(int status) const { return anySaveFailed() ? kExitSaveFailed : status; }

 private:
  CareerSavedInFile(LockedCareerFile file, const CareerStart& start);
  bool save(const std::string& text) override;
  std::string failedSaveNote() const override { return noteAfter(false); }
  std::string noteAfter(bool lastHeld) const;

  LockedCareerFile file_;
  std::string lastError_;  // the last save that failed
  std::function<void(const std::string&)> tell_;
};

struct CareerSavedInFile::Opened {
  std::optional<CareerSavedInFile> saved;
  std::string error;
};

// Writes a note on row 25, cut to fit the row, leaving the cursor after it,
// so that the line ends after it when the terminal is given back.
void showEndNote(TextScreen& screen, const std::string& utf8Note);

}  // namespace kart
