// Helpers shared by the team screen tests: a career prepared by buying
// items through the purchase rule.
#pragma once

#include <initializer_list>
#include <span>

#include "support/harness.h"
#include "team/shop.h"

namespace kart::testing {

// Buys each answer in turn, as a run of shop visits would.
inline void buyAll(CareerState& career, std::span<const CatalogueItem> catalogue,
                   std::initializer_list<int> answers) {
  for (int answer : answers) buyItem(career, catalogue, static_cast<float>(answer));
}

}  // namespace kart::testing
