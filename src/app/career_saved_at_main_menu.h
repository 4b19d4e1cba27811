// A career kept between runs as the text of a career file, wherever that
// text lives (a file for the terminal program, the browser's storage for the
// page): the career a run starts from, and the save before every main menu,
// the one place where the career is whole between two screens.
#pragma once

#include <cstdint>
#include <string>

#include "app/career_text.h"
#include "career/career_state.h"
#include "console/console.h"

namespace kart {

class CareerSavedAtMainMenu {
 public:
  virtual ~CareerSavedAtMainMenu() = default;

  // Whether the run continues the kept career, from the main menu.
  bool continues() const { return continues_; }
  const CareerState& career() const { return career_; }
  std::uint32_t randomState() const { return randomState_; }

  // Keeps the career when its text differs from the text kept.
  void atMainMenu(const CareerState& career, std::uint32_t randomState);
  bool lastKeepFailed() const { return lastKeepFailed_; }

  // Runs the game from this career, keeping it before every main menu.
  // Returns the exit status.
  int play(Console& console);

 protected:
  // keptText is what is kept now (empty for nothing). Given the career read
  // from it, the run continues that career; otherwise a new career starts,
  // and replaces keptText at its first main menu.
  CareerSavedAtMainMenu(std::string keptText, const CareerReadResult* continued);
  CareerSavedAtMainMenu(CareerSavedAtMainMenu&&) = default;
  CareerSavedAtMainMenu& operator=(CareerSavedAtMainMenu&&) = delete;

  // Writes the text where the career is kept; false when it could not.
  virtual bool keep(const std::string& text) = 0;

 private:
  CareerState career_;
  std::uint32_t randomState_ = RandomSource::kInitialState;
  bool continues_ = false;
  std::string kept_;
  bool lastKeepFailed_ = false;
};

}  // namespace kart
