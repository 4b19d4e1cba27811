// The start both platforms share, and the save before every main menu.
#include "app/career_saved_at_main_menu.h"

#include "app/game_loop.h"

namespace kart {

// Picks the career a run starts from, then writes it back before each main menu whenever its text
// has changed. The start carries the saved text along even when that career is not continued, and
// the constructor keeps it as the baseline for comparing later saves. The outcome of a save
// decides whether the baseline moves and whether a note goes on the next screen.
CareerStart chooseCareerStart(std::optional<std::string> saved, const CareerStartRules& rules) {
  CareerStart start;
  if (!saved) return start;
  start.savedText = std::move(*saved);
  start.read = readCareerText(start.savedText);
  if (start.read.ok()) {
    start.continues = rules.continueReadable();
  } else {
    start.refused = !rules.startOverUnread(start.read);
  }
  return start;
}

CareerSavedAtMainMenu::CareerSavedAtMainMenu(const CareerStart& start) : saved_(start.savedText) {
  if (!start.continues) return;
  career_ = start.read.career;
  randomState_ = start.read.randomState;
  continues_ = true;
}

void CareerSavedAtMainMenu::atMainMenu(const CareerState& career, std::uint32_t randomState) {
  std::string text = writeCareerText(career, randomState);
  if (text == saved_) return;
  lastSaveFailed_ = !save(text);
  anySaveFailed_ = anySaveFailed_ || lastSaveFailed_;
  // The baseline moves only after a save that succeeded, so a text that failed still differs from
  // it and is tried again.
  if (!lastSaveFailed_) saved_ = std::move(text);
}

void CareerSavedAtMainMenu::beforeMainMenu(Game& game) {
  atMainMenu(game.career, game.console.random().state());
  if (!lastSaveFailed_) return;
  if (std::string note = failedSaveNote(); !note.empty()) game.console.noteOnNextScreen(std::move(note));
}

int CareerSavedAtMainMenu::play(Console& console) {
  CareerState career = career_;
  console.random().setState(randomState_);
  GameStart start;
  start.atMainMenu = continues_;
  start.beforeMainMenu = [this](Game& game) { beforeMainMenu(game); };
  return runGame(console, career, start);
}

}  // namespace kart
