// A career saved in a file, on any system: the file (career_file.h, the
// platform's own) opened and locked for the length of a run, and the career
// saved to it before every main menu (CareerSavedAtMainMenu). A save that fails is told on the last row of that
// main menu, again when the game ends, and by the exit status.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/career_file.h"
#include "app/career_saved_at_main_menu.h"
#include "console/platform.h"
#include "console/text_screen.h"

namespace kart {

// The exit status of a run in which a save failed, whatever else ended it.
inline constexpr int kExitSaveFailed = 3;

class CareerSavedInFile final : public CareerSavedAtMainMenu {
 public:
  struct Opened;
  // Reads the career in the file the platform opened and locked (or passes on
  // why it was refused). An empty or new file starts a new career; one that
  // does not read is refused, unchanged. The error names the file, the line
  // and what is wrong.
  static Opened open(OpenedCareerFile opened);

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
  CareerSavedInFile(std::unique_ptr<CareerFile> file, const CareerStart& start);
  bool save(const std::string& text) override;
  std::string failedSaveNote() const override { return noteAfter(false); }
  std::string noteAfter(bool lastHeld) const;

  std::unique_ptr<CareerFile> file_;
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

// The end of a run on any platform: a failed save's note on the last row of
// the screen left behind, the device's finish, and the whole note on
// standard error after it. Returns the run's exit status.
int finishRun(TerminalDevice& device, TextScreen& screen, const CareerSavedInFile* saved, int status);

}  // namespace kart
