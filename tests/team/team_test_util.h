// Helpers shared by the team screen tests: rows without their trailing
// blanks, and a career prepared by buying items through the purchase rule.
#pragma once

#include <initializer_list>
#include <span>
#include <string>

#include "support/harness.h"
#include "team/shop.h"

namespace kart::testing {

inline std::string trimmedRow(const TextScreen& screen, int row) {
  std::string text = rowText(screen, row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Buys each answer in turn, as a run of shop visits would.
inline void buyAll(CareerState& career, std::span<const CatalogueItem> catalogue,
                   std::initializer_list<int> answers) {
  for (int answer : answers) buyItem(career, catalogue, static_cast<float>(answer));
}

}  // namespace kart::testing
