// What the team can buy: the parts catalogue (the hidden items first), the
// crew and pit-equipment catalogue, and the supplier names a car item carries
// before anything is bought for it. Each table is read by one rule in
// team/shop.h. Names are written here in UTF-8 like every text of the source
// and become code page 850 when a slot takes them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "career/career_state.h"

namespace kart {

struct CatalogueItem {
  int itemNumber;  // what the player types to buy it
  PartSlot CareerState::*slot;
  float level;
  std::string_view name;  // UTF-8; the slot's name, which is not always the listed text
  std::int32_t price;
  bool hidden;  // sold only after a title has been won
};

// In the order an answer is compared with them; the first equal number buys.
inline constexpr std::array<CatalogueItem, 18> partsCatalogue = {{
    {20, &CareerState::fuel, 10.5f, "Castrol", 200000, true},
    {30, &CareerState::chassis, 35.0f, "MBC Nitrony", 700000, true},
    {40, &CareerState::engine, 20.0f, "Honda Supra Turbo", 500000, true},
    {1, &CareerState::tyres, 5.5f, "Michelin", 55000, false},
    {2, &CareerState::tyres, 6.0f, "Bridgestone", 70000, false},
    {3, &CareerState::fuel, 4.0f, "Petronas", 60000, false},
    {4, &CareerState::fuel, 6.0f, "Petrobrás", 90000, false},
    {5, &CareerState::chassis, 20.0f, "Computadorizado", 350000, false},
    {6, &CareerState::chassis, 10.0f, "Normal", 100000, false},
    {7, &CareerState::engine, 11.0f, "Ferrari", 190000, false},
    {8, &CareerState::engine, 10.2f, "Mercedes", 180000, false},
    {9, &CareerState::engine, 9.1f, "BMW", 155000, false},
    {10, &CareerState::engine, 7.8f, "Honda", 130000, false},
    {11, &CareerState::engine, 6.9f, "Toyota", 110000, false},
    {12, &CareerState::engine, 6.7f, "Renault", 110000, false},
    {13, &CareerState::brakes, 3.9f, "Nitrony", 40000, false},
    {14, &CareerState::brakes, 2.2f, "Liteon", 20000, false},
    {15, &CareerState::brakes, 5.0f, "Difresi Eletronic", 70000, false},
}};

inline constexpr std::array<CatalogueItem, 7> crewCatalogue = {{
    {1, &CareerState::mechanics, 2.5f, "Ingleses", 9000, false},
    {2, &CareerState::mechanics, 2.9f, "Brasileiros", 10000, false},
    {3, &CareerState::mechanics, 3.1f, "Italianos", 11000, false},
    {4, &CareerState::mechanics, 4.0f, "Alemães", 19000, false},
    {5, &CareerState::pitEquipment, 2.5f, "Kilimn", 6000, false},
    {6, &CareerState::pitEquipment, 3.7f, "Tramontina", 10000, false},
    {7, &CareerState::pitEquipment, 4.0f, "Dunlop", 17000, false},
}};

struct DefaultSupplier {
  PartSlot CareerState::*slot;
  std::string_view name;  // UTF-8
};

// The crew slots have none: they stay unnamed until hired.
inline constexpr std::array<DefaultSupplier, 5> defaultSupplierNames = {{
    {&CareerState::brakes, "Liteon Novice - Freio de F3000"},
    {&CareerState::tyres, "Pirelli - Pneu de F3000"},
    {&CareerState::fuel, "Ipiranga - Combústivel Normal"},
    {&CareerState::chassis, "Liteon - Chassis F3000"},
    {&CareerState::engine, "Ford - Motor de F3000"},
}};

}  // namespace kart
