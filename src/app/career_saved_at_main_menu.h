// A career saved between runs as the text of a career file, wherever that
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
#include "career/screen_flow.h"
#include "console/console.h"

namespace kart {

// How a platform answers the two questions of a start.
struct CareerStartRules {
  // Whether a saved career that reads is continued: the terminal always
  // continues it, the page asks the player.
  std::function<bool()> continueReadable;
  // Told why the saved text does not read; true starts a new career that
  // replaces it (the page, which sets the text aside first), false refuses
  // to run (the terminal, which must not lose a file it cannot read).
  std::function<bool(const CareerReadResult& why)> startOverUnread;
};

// The career a run starts from, chosen from what is saved.
struct CareerStart {
  std::string savedText;   // what is saved now; empty for nothing
  CareerReadResult read;   // what reading savedText gave
  bool continues = false;  // the run continues read.career
  bool refused = false;    // savedText does not read and the platform stops
};

// Nothing saved starts a new career; a text that reads is continued or not as
// the rules say, and one that does not is handed to them.
CareerStart chooseCareerStart(std::optional<std::string> saved, const CareerStartRules& rules);

class CareerSavedAtMainMenu {
 public:
  virtual ~CareerSavedAtMainMenu() = default;

  // Whether the run continues the saved career, from the main menu.
  bool continues() const { return continues_; }
  const CareerState& career() const { return career_; }
  std::uint32_t randomState() const { return randomState_; }

  // Saves the career when its text differs from the text saved.
  void atMainMenu(const CareerState& career, std::uint32_t randomState);
  bool lastSaveFailed() const { return lastSaveFailed_; }
  bool anySaveFailed() const { return anySaveFailed_; }
  // The hook before every main menu: saves the game's career, and a save that
  // fails is told by the platform's note on the last row of that main menu.
  void beforeMainMenu(Game& game);

  // Runs the game from this career, saving it before every main menu.
  // Returns the exit status.
  int play(Console& console);

 protected:
  // The run continues the career of a start that continues; otherwise a new
  // career starts, and replaces the saved text at its first main menu.
  explicit CareerSavedAtMainMenu(const CareerStart& start);
  CareerSavedAtMainMenu(CareerSavedAtMainMenu&&) = default;
  CareerSavedAtMainMenu& operator=(CareerSavedAtMainMenu&&) = delete;

  // Writes the text where the career is saved; false when it could not.
  virtual bool save(const std::string& text) = 0;
  // The note for the last row of a main menu whose save failed; none (the
  // page tells it in its own way) unless the platform gives one.
  virtual std::string failedSaveNote() const { return {}; }

 private:
  CareerState career_;
  std::uint32_t randomState_ = RandomSource::kInitialState;
  bool continues_ = false;
  std::string saved_;
  bool lastSaveFailed_ = false;
  bool anySaveFailed_ = false;
};

}  // namespace kart
