// The parts shop: tyres, fuel, chassis, engines and brakes, and after a
// title the hidden items. The listed lines name items as the catalogue of a
// supplier would; the names the slots take are in team/catalogue.h.
#include <array>

#include "team/shop.h"
#include "team/team_screens.h"

namespace kart {
namespace {

constexpr std::array<ScreenLine, 12> kPartsListing = {{
    {2, 3, "PNEUS"},
    {3, 3, "(1) - Michelin (55.000) ou (2) - Bridgestone (70.000)"},
    {5, 3, "COMBUSTÍVEL"},
    {6, 3, "(3) - Petronas (60.000) ou (4) - Petrobras (90.000)"},
    {8, 3, "CHASSIS"},
    {9, 3, "(5) - Computadorizado Nitrony (350.000) ou (6)- Normal Nitrony (100.000)"},
    {11, 3, "MOTORES"},
    {12, 3, "(7) - Ferrari (190.000) , (8) - Mercedes (180.000) , (9) - BMW (155.000)"},
    {13, 3, "(10) - Honda (130.000) , (11) - Toyota (110.000) ou (12) - Renault (110.000)"},
    {15, 3, "FREIOS"},
    // Starts a column to the left so that its 79 characters end in column 80.
    {16, 2, "(13)-Nitrony (40.000) , (14)-Liteon (20.000) ou (15)-Difresi Eletronic (70.000)"},
    {17, 3, "100 - VOLTAR TELA ANTERIOR", Color::Green},
}};

constexpr std::array<ScreenLine, 4> kHiddenListing = {{
    {19, 3, "SECRETOS"},
    {20, 2, "(20)- Castrol <combustível> (200.000)"},
    {21, 2, "(30)- Micro-balanceado Computadorizado Nitrony <chassis> (700.000)"},
    {22, 2, "(40)- Honda Supra Turbo 1200 cv <motor> (500.000)"},
}};

constexpr ShopScreen kPartsShop = {
    .heading = {},
    .moneyRow = 2,
    .moneyColumn = 55,
    .listing = kPartsListing,
    .hiddenListing = kHiddenListing,
    .promptRow = 23,
    .promptColumn = 3,
    .prompt = "Digite o nº do item :",
    .catalogue = partsCatalogue,
    .backAnswer = 100,
    .boughtMessage = {},
};

}  // namespace

NextScreen runPartsShop(Game& game) { return runShop(game, kPartsShop, runPartsShop); }

}  // namespace kart
