// A career kept in a file: opened and locked for the length of a run, and
// saved to it before every main menu (CareerSavedAtMainMenu).
#pragma once

#include <optional>
#include <string>

#include "app/career_saved_at_main_menu.h"
#include "app/posix/career_file.h"
#include "console/text_screen.h"

namespace kart {

class CareerInFile final : public CareerSavedAtMainMenu {
 public:
  struct Opened;
  // Opens and locks the file and reads the career in it. An empty or new file
  // starts a new career; one that does not read is refused, unchanged. The
  // error names the file, the line and what is wrong.
  static Opened open(const std::string& path, SaveCalls calls = posixSaveCalls());

  CareerInFile(CareerInFile&&) = default;

  // After the game: when the last save failed, one line saying so, for the
  // last row of the screen and for standard error; empty otherwise.
  std::string endNote() const;

 private:
  CareerInFile(CareerFile file, const CareerStart& start);
  bool keep(const std::string& text) override { return file_.save(text); }

  CareerFile file_;
};

struct CareerInFile::Opened {
  std::optional<CareerInFile> saved;
  std::string error;
};

// Writes a note on row 25, cut to fit the row, leaving the cursor after it,
// so that the line ends after it when the terminal is given back.
void showEndNote(TextScreen& screen, const std::string& utf8Note);

}  // namespace kart
