// The team status screen: the team's name, the supplier, type or crew in each
// of the seven slots, and the car level they make up.
#include <array>
#include <string_view>

#include "team/shop.h"
#include "team/team_menu.h"

namespace kart {
namespace {

struct StatusLine {
  int row;
  std::string_view label;  // UTF-8; the slot's name follows it on its row
  PartSlot CareerState::*slot;
  bool highlighted;  // the five car items stand out in green, the crew not
};

constexpr std::array<StatusLine, 7> kStatusLines = {{
    {9, "Fornecedor de pneus -> ", &CareerState::tyres, true},
    {10, "Fornecedor de combustível -> ", &CareerState::fuel, true},
    {11, "Tipo de Chassis -> ", &CareerState::chassis, true},
    {12, "Fabricante do Motor -> ", &CareerState::engine, true},
    {13, "Fabricante do Sistema de Freios -> ", &CareerState::brakes, true},
    {15, "Mecânicos -> ", &CareerState::mechanics, false},
    {16, "Equipamentos de boxe -> ", &CareerState::pitEquipment, false},
}};

constexpr int kLabelColumn = 7;

}  // namespace

NextScreen runTeamStatus(Game& game) {
  Console& c = game.console;
  const CareerState& career = game.career;
  c.clearScreen();
  const float level = carLevel(career);

  // Each value goes where its label leaves the cursor, so a name too long
  // for the rest of its row starts the next row by the fit rule.
  c.moveCursor(7, kLabelColumn);
  c.printText("EQUIPE : ", false);
  c.printText(career.teamName, true);
  for (const StatusLine& line : kStatusLines) {
    c.moveCursor(line.row, kLabelColumn);
    c.printText(cp850(line.label), false);
    if (line.highlighted) c.setColors(2, 0);
    c.printText((career.*(line.slot)).name, true);
    if (line.highlighted) c.setColors(7, 0);
  }
  c.moveCursor(19, kLabelColumn);
  c.printText("Nível do carro (máximo = 8) -> "_cp, false);
  c.printNumber(level, true);
  c.moveCursor(21, kLabelColumn);
  c.printText("Pressione ENTER !", true);
  // The key stays queued: the team menu's prompt reads it as typed there.
  c.waitForKey();
  return {runTeamMenu};
}

}  // namespace kart
