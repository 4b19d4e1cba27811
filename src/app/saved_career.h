// A career kept in a file for the length of a run: the career to start from,
// and the save before every main menu, the one place where the career is
// whole between two screens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/career_store.h"
#include "career/career_state.h"
#include "console/text_screen.h"

namespace kart {

class SavedCareer {
 public:
  struct Opened;
  // Opens and locks the file and reads the career in it. An empty or new file
  // starts a new career. The error names the file, the line and what is wrong.
  static Opened open(const std::string& path, SaveCalls calls = posixSaveCalls());

  // Whether the file held a career, which then starts at the main menu.
  bool continues() const { return continues_; }
  const CareerState& career() const { return career_; }
  std::uint32_t randomState() const { return randomState_; }

  // Saves the career when it differs from what the file holds.
  void atMainMenu(const CareerState& career, std::uint32_t randomState);
  // After the game: when the last save failed, one line saying so, for the
  // last row of the screen; empty otherwise.
  std::string endNote() const;

 private:
  SavedCareer(CareerStore store, CareerState career, std::uint32_t randomState, bool continues);

  CareerStore store_;
  CareerState career_;
  std::uint32_t randomState_;
  bool continues_;
  std::string saved_;  // the text the file holds
  bool lastSaveFailed_ = false;
};

struct SavedCareer::Opened {
  std::optional<SavedCareer> saved;
  std::string error;
};

// Writes a note on row 25, cut to fit the row, leaving the cursor after it,
// so that the line ends after it when the terminal is given back.
void showEndNote(TextScreen& screen, const std::string& utf8Note);

}  // namespace kart
