// The team status screen: the team's name, the supplier, type or crew in each
// of the seven slots, and the car level they make up.
#include <array>
#include <string_view>

#include "team/shop.h"
#include "team/team_screens.h"

namespace kart {
namespace {

// A slot's row: the label, then the slot's name in its colour.
struct StatusLine {
  int row;
  std::string_view label;  // UTF-8
  PartSlot CareerState::*slot;
  Color color;  // the five car items stand out in green, the crew not
};

constexpr std::array<StatusLine, 7> kStatusLines = {{
    {9, "Fornecedor de pneus -> ", &CareerState::tyres, Color::Green},
    {10, "Fornecedor de combustível -> ", &CareerState::fuel, Color::Green},
    {11, "Tipo de Chassis -> ", &CareerState::chassis, Color::Green},
    {12, "Fabricante do Motor -> ", &CareerState::engine, Color::Green},
    {13, "Fabricante do Sistema de Freios -> ", &CareerState::brakes, Color::Green},
    {15, "Mecânicos -> ", &CareerState::mechanics, Color::LightGrey},
    {16, "Equipamentos de boxe -> ", &CareerState::pitEquipment, Color::LightGrey},
}};

constexpr int kLabelColumn = 7;

}  // namespace

NextScreen runTeamStatus(Game& game) {
  Console& c = game.console;
  TextScreen& s = c.screen();
  const CareerState& career = game.career;
  s.clearScreen();

  // Each value goes where its label leaves the cursor, so a name too long
  // for the rest of its row starts the next row by the fit rule.
  printAt(s, 7, kLabelColumn, "EQUIPE : ", career.teamName, kLineEnd);
  for (const StatusLine& line : kStatusLines) {
    printAt(s, line.row, kLabelColumn, line.label);
    printInColor(s, line.color, (career.*(line.slot)).name, kLineEnd);
  }
  printAt(s, 19, kLabelColumn, "Nível do carro (máximo = 8) -> ", carLevel(career), kLineEnd);
  printAt(s, 21, kLabelColumn, "Pressione ENTER !", kLineEnd);
  // The key stays queued: the team menu's prompt reads it as typed there.
  c.waitForKey();
  return {runTeamMenu};
}

}  // namespace kart
