#include "app/career_saved_at_main_menu.h"

#include "app/game.h"

namespace kart {

CareerSavedAtMainMenu::CareerSavedAtMainMenu(std::string keptText, const CareerReadResult* continued) : kept_(std::move(keptText)) {
  if (!continued) return;
  career_ = continued->career;
  randomState_ = continued->randomState;
  continues_ = true;
}

void CareerSavedAtMainMenu::atMainMenu(const CareerState& career, std::uint32_t randomState) {
  std::string text = writeCareerText(career, randomState);
  if (text == kept_) return;
  lastKeepFailed_ = !keep(text);
  if (!lastKeepFailed_) kept_ = std::move(text);
}

int CareerSavedAtMainMenu::play(Console& console) {
  CareerState career = career_;
  console.random().setState(randomState_);
  GameStart start;
  start.atMainMenu = continues_;
  start.beforeMainMenu = [this](Game& game) { atMainMenu(game.career, game.console.random().state()); };
  return runGame(console, career, start);
}

}  // namespace kart
