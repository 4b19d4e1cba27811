// A career kept between runs as the text of a career file, wherever that
// text lives (a file for the terminal program, the browser's storage for the
// page): the career a run starts from, and the save before every main menu,
// the one place where the career is whole between two screens.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/career_text.h"
#include "career/career_state.h"
#include "console/console.h"

namespace kart {

// How a platform answers the two questions of a start.
struct CareerStartRules {
  // Whether a kept career that reads is continued: the terminal always
  // continues it, the page asks the player.
  std::function<bool()> continueReadable;
  // Told why the kept text does not read; true starts a new career that
  // replaces it (the page, which sets the text aside first), false refuses
  // to run (the terminal, which must not lose a file it cannot read).
  std::function<bool(const CareerReadResult& why)> startOverUnread;
};

// The career a run starts from, chosen from what is kept.
struct CareerStart {
  std::string keptText;    // what is kept now; empty for nothing
  CareerReadResult read;   // what reading keptText gave
  bool continues = false;  // the run continues read.career
  bool refused = false;    // keptText does not read and the platform stops
};

// Nothing kept starts a new career; a text that reads is continued or not as
// the rules say, and one that does not is handed to them.
CareerStart chooseCareerStart(std::optional<std::string> kept, const CareerStartRules& rules);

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
  // The run continues the career of a start that continues; otherwise a new
  // career starts, and replaces the kept text at its first main menu.
  explicit CareerSavedAtMainMenu(const CareerStart& start);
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
