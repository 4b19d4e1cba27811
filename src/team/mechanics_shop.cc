// The mechanics crews and pit equipment, sold by the same rule as the parts.
#include <array>

#include "team/shop.h"
#include "team/team_screens.h"

namespace kart {
namespace {

constexpr std::array<ScreenLine, 1> kCrewHeading = {{
    {5, 10, "Mecânicos são importantes para aumentar o nível do seu carro!"},
}};

// Numbers and prices here are plain text, while the charge comes from crewCatalogue, so change
// both together: "(4)" shows 19.000 and buyItem takes 19000.
constexpr std::array<ScreenLine, 8> kCrewListing = {{
    {10, 10, "(1) - Mecânicos Ingleses (9.000)"},
    {11, 10, "(2) - Mecânicos Brasileiros (10.000)"},
    {12, 10, "(3) - Mecânicos Italianos (11.000)"},
    {13, 10, "(4) - Mecânicos Alemães (19.000)"},
    {14, 10, "(5) - Equipamentos Kilimn (6.000)"},
    {15, 10, "(6) - Equipamentos Tramontina (10.000)"},
    {16, 10, "(7) - Equipamentos Dunlop (17.000)"},
    {17, 10, "(8) - Voltar"},
}};

// The back answer must stay outside the catalogue's 1 to 7, because runShop buys before it tests
// for the way back; an item numbered 8 would be charged on leaving.
constexpr ShopScreen kMechanicsShop = {
    .heading = kCrewHeading,
    .moneyRow = 7,
    .moneyColumn = 10,
    .listing = kCrewListing,
    .hiddenListing = {},
    .promptRow = 19,
    .promptColumn = 10,
    .prompt = " Nº da escolha :",
    .catalogue = crewCatalogue,
    .backAnswer = 8,
    .boughtMessage = "ITEM ADQUIRIDO !",
};

}  // namespace

// Passing itself as the next screen makes any answer but 8 reopen this shop, with the money tested
// again.
NextScreen runMechanicsShop(Game& game) { return runShop(game, kMechanicsShop, runMechanicsShop); }

}  // namespace kart
