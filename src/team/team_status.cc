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
  Colour colour;  // the five car items stand out in green, the crew not
};

constexpr std::array<StatusLine, 7> kStatusLines = {{
    {9, "Fornecedor de pneus -> ", &CareerState::tyres, Colour::Green},
    {10, "Fornecedor de combustível -> ", &CareerState::fuel, Colour::Green},
    {11, "Tipo de Chassis -> ", &CareerState::chassis, Colour::Green},
    {12, "Fabricante do Motor -> ", &CareerState::engine, Colour::Green},
    {13, "Fabricante do Sistema de Freios -> ", &CareerState::brakes, Colour::Green},
    {15, "Mecânicos -> ", &CareerState::mechanics, Colour::LightGrey},
    {16, "Equipamentos de boxe -> ", &CareerState::pitEquipment, Colour::LightGrey},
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
    printInColour(s, line.colour, (career.*(line.slot)).name, kLineEnd);
  }
  printAt(s, 19, kLabelColumn, "Nível do carro (máximo = 8) -> ", carLevel(career), kLineEnd);
  printAt(s, 21, kLabelColumn, "Pressione ENTER !", kLineEnd);
  // The key stays queued: the team menu's prompt reads it as typed there.
  c.waitForKey();
  return {runTeamMenu};
}

}  // namespace kart
