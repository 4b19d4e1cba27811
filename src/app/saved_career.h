// A career kept in a file: opened and locked for the length of a run, and
// saved to it before every main menu (KeptCareer).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/career_store.h"
#include "app/kept_career.h"
#include "career/career_state.h"
#include "console/text_screen.h"

namespace kart {

class SavedCareer final : public KeptCareer {
 public:
  struct Opened;
  // Opens and locks the file and reads the career in it. An empty or new file
  // starts a new career. The error names the file, the line and what is wrong.
  static Opened open(const std::string& path, SaveCalls calls = posixSaveCalls());

  SavedCareer(SavedCareer&&) = default;

  // After the game: when the last save failed, one line saying so, for the
  // last row of the screen; empty otherwise.
  std::string endNote() const;

 private:
  SavedCareer(CareerStore store, const CareerReadResult* continued);
  bool keep(const std::string& text) override { return store_.save(text); }

  CareerStore store_;
};

struct SavedCareer::Opened {
  std::optional<SavedCareer> saved;
  std::string error;
};

// Writes a note on row 25, cut to fit the row, leaving the cursor after it,
// so that the line ends after it when the terminal is given back.
void showEndNote(TextScreen& screen, const std::string& utf8Note);

}  // namespace kart
