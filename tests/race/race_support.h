// Shared set-up for the race tests: a car at the best regular levels, the
// keys a player types through one race, and the clock.
#pragma once

#include <string>

#include "career/career_state.h"
#include "support/harness.h"

namespace kart::testing {

// The best item of each regular catalogue: car level exactly 8.
inline void fitBestRegularCar(CareerState& career) {
  career.tyres = {6, "Rodante"_cp};
  career.fuel = {6, "Fluxo"_cp};
  career.chassis = {20, "Leve"_cp};
  career.engine = {11, "Turbina"_cp};
  career.brakes = {5, "Garra"_cp};
  career.mechanics = {4, "Equipe A"_cp};
  career.pitEquipment = {4, "Box Total"_cp};
}

inline void setLevels(CareerState& career, const std::array<float, 7>& levels) {
  for (std::size_t i = 0; i < kCarSlots.size(); ++i) (career.*kCarSlots[i]).level = levels[i];
}

// From the confirmation to the standings: confirm, the two strategy answers,
// then Enter at each of the four key waits (set-up, report, places,
// standings). Each of those Enters stays queued for the main menu.
inline void answerRace(ScriptedTerminal& terminal, const std::string& stops = "1",
                       const std::string& tyre = "1") {
  terminal.type("1\r");
  terminal.type(stops + "\r");
  terminal.type(tyre + "\r");
  for (int wait = 0; wait < 4; ++wait) terminal.type("\r");
}

inline void setClock(Harness& h, int hours, int minutes, int seconds, int hundredths) {
  h.timeOfDay.value = {hours, minutes, seconds, hundredths};
}

}  // namespace kart::testing
