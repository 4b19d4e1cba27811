// The fixed data of a race weekend: the calendar, the tyre rule, the bands of
// positions, prize money and points, the rival drivers who take the scoring
// places with the corrections of their duplicates, the standings layout, and
// the tie adjustments and candidates of the season end. Each table is read by
// one rule in the screen that uses it; texts are UTF-8 here and code page 850
// on the screen (all but the Grand Prix names are plain ASCII, the same bytes
// in both).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "career/career_state.h"

namespace kart {

// The Grand Prix of races 1 to 11 of a season.
inline constexpr std::array<std::string_view, 11> grandPrixNames = {
    "Austrália", "Brasil",   "Itália", "Espanha", "Monaco", "EUA",
    "Bélgica",   "Alemanha", "França", "Malásia", "Japão",
};

inline constexpr std::int16_t kRain = 1;
inline constexpr std::int16_t kDry = 2;

struct WeatherText {
  std::int16_t weather;
  std::string_view text;
};
inline constexpr std::array<WeatherText, 2> weatherTexts = {{{kRain, "Chuva"}, {kDry, "Seco"}}};

// The right tyre for the weather adds the single-precision 0.2, exactly as
// that single promoted to double; the wrong one takes 1 off. The sum of the
// item levels is divided and adjusted in double and rounded to single once,
// so that levels meant to land on a band bound do land on it.
struct TyreRuleRow {
  float tyreChoice;
  std::int16_t weather;
  double adjustment;
};
inline constexpr double kRightTyreGain = 0.2f;
inline constexpr double kWrongTyreLoss = -1.0;
inline constexpr std::array<TyreRuleRow, 4> tyreRule = {{
    {1, kRain, kWrongTyreLoss},
    {1, kDry, kRightTyreGain},
    {2, kRain, kRightTyreGain},
    {2, kDry, kWrongTyreLoss},
}};

// The tyre-type line of the race report follows the answer, not the weather.
struct TyreTypeText {
  float tyreChoice;
  std::string_view text;
};
inline constexpr std::array<TyreTypeText, 2> tyreTypeTexts = {{
    {1, "Liso - Pista Seca"},
    {2, "Com ranhuras - Pista Molhada"},
}};

// drawInt(span, base): u * span + base rounded, halves to even.
struct PositionDraw {
  float span;
  float base;
};

// Bands in the order they are tested; a band holds the strategy levels from
// its lower bound up to the bound of the band before it. The bounds are
// singles: 4.2f lies just below 4.2, so a level stored as 4.2f is in band 5.
struct OutcomeBand {
  float lowerBound;
  bool drawn;  // false: no reseed and no draw, both positions are the bases
  PositionDraw grid;
  PositionDraw finish;
};
inline constexpr std::array<OutcomeBand, 7> outcomeBands = {{
    {9.5f, false, {0, 1}, {0, 1}},
    {7.5f, true, {2, 1}, {2, 1}},
    {6.5f, true, {6, 1}, {6, 1}},
    {5.5f, true, {3, 3}, {3, 4}},
    {4.2f, true, {5, 5}, {6, 5}},
    {2.5f, true, {8, 8}, {8, 8}},
    {-1.0f, true, {10, 10}, {10, 10}},
}};

// By finishing place 1 to 6; the last entry is for 7th and below.
inline constexpr std::array<float, 7> prizeTable = {70000, 50000, 40000, 30000, 20000, 10000, 5000};
inline constexpr std::array<float, 7> pointsTable = {10, 6, 4, 3, 2, 1, 0};

// Added to the money of a player who wins the season.
inline constexpr std::int64_t kChampionPrize = 200000;

inline constexpr float kMostPointsOfARace = *std::max_element(pointsTable.begin(), pointsTable.end());

float prizeForPlace(std::int16_t place);
float pointsForPlace(std::int16_t place);

// Who a scoring place shows for each slot draw (1, 2, 3), and whose season
// total gains the place's points; some drivers score for nobody.
struct SlotDriver {
  std::string_view text;
  std::optional<Rival> scorer;
};
inline constexpr std::array<std::array<SlotDriver, 3>, 6> rivalSlotTable = {{
    {{{"Valtermoor", kValtermoor}, {"Dorvanelli", kDorvanelli}, {"Lutz", kLutz}}},
    {{{"Dorvanelli", kDorvanelli}, {"Orlanza", kOrlanza}, {"Brenwick", kBrenwick}}},
    {{{"Brenwick", kBrenwick}, {"Kessberg", kKessberg}, {"Mc Ardo", kMcArdo}}},
    {{{"Beaumarais", std::nullopt}, {"Brenwick", kBrenwick}, {"Lehtovaar", kLehtovaar}}},
    {{{"Dubec", std::nullopt}, {"Tesca", kTesca}, {"Lehtovaar", kLehtovaar}}},
    {{{"Tazu", std::nullopt}, {"Dunmor", kDunmor}, {"Wendgart", std::nullopt}}},
}};

// The slot draws can name one driver in two places. These corrections run in
// order, each comparing the places' texts as the ones before it left them;
// a correction either takes points back or renames the second place.
struct DuplicateFixUp {
  int place;
  int otherPlace;
  std::optional<Rival> loser;
  float pointsTaken;
  std::string_view rename;  // empty: no renaming
};
inline constexpr std::array<DuplicateFixUp, 8> duplicateFixUps = {{
    {1, 2, kDorvanelli, 6, ""},
    {1, 2, std::nullopt, 0, "Tumin"},
    {2, 4, kBrenwick, 3, ""},
    {2, 3, kBrenwick, 4, ""},
    {2, 3, std::nullopt, 0, "Beaumarais"},
    {3, 4, kBrenwick, 3, ""},
    {3, 4, std::nullopt, 0, "Galvardi"},
    {2, 4, std::nullopt, 0, "Tumin"},
}};

// The championship standings, in print order; the last four drivers never
// score and always show 0.
struct StandingsRow {
  int row;
  int column;
  std::string_view label;  // 11 characters, so totals start in column 21 or 41
  std::optional<Rival> total;
};
inline constexpr std::array<StandingsRow, 14> standingsRows = {{
    {10, 10, "Valtermoor ", kValtermoor},
    {11, 10, "Dorvanelli ", kDorvanelli},
    {12, 10, "Orlanza    ", kOrlanza},
    {13, 10, "Brenwick   ", kBrenwick},
    {14, 10, "Lehtovaar  ", kLehtovaar},
    {15, 10, "Tesca      ", kTesca},
    {16, 10, "Mc Ardo    ", kMcArdo},
    {17, 10, "Kessberg   ", kKessberg},
    {18, 10, "Dunmor     ", kDunmor},
    {19, 10, "Lutz       ", kLutz},
    {20, 10, "Pellegrano ", std::nullopt},
    {10, 30, "Ashcot     ", std::nullopt},
    {11, 30, "Vandermol  ", std::nullopt},
    {12, 30, "Ruko       ", std::nullopt},
}};

// Whose season points a season-end rule reads or changes: the player's or
// one rival's.
struct Contender {
  bool isPlayer;
  Rival rival;
  bool operator==(const Contender&) const = default;
};
inline constexpr Contender kPlayer{true, kRivalCount};
constexpr Contender rivalContender(Rival rival) { return {false, rival}; }
float& pointsOf(CareerState& career, Contender who);

// Equal totals are split by these, in order, each test seeing the totals as
// the ones before it left them.
struct TieAdjustment {
  Contender first;
  Contender second;
  Contender gainer;  // gains 1 when the two are equal
};
inline constexpr std::array<TieAdjustment, 6> tieAdjustments = {{
    {kPlayer, rivalContender(kValtermoor), kPlayer},
    {kPlayer, rivalContender(kDorvanelli), kPlayer},
    {kPlayer, rivalContender(kLutz), kPlayer},
    {rivalContender(kValtermoor), rivalContender(kDorvanelli), rivalContender(kValtermoor)},
    {rivalContender(kLutz), rivalContender(kDorvanelli), rivalContender(kDorvanelli)},
    {rivalContender(kValtermoor), rivalContender(kLutz), rivalContender(kValtermoor)},
}};

// Only these four can be champion; the player's title shows the manager's
// name.
struct ChampionCandidate {
  Contender who;
  std::string_view title;  // empty for the player
};
inline constexpr std::array<ChampionCandidate, 4> championCandidates = {{
    {rivalContender(kValtermoor), "Anselmo Valtermoor"},
    {kPlayer, ""},
    {rivalContender(kDorvanelli), "Otavio Dorvanelli"},
    {rivalContender(kLutz), "Lutz Valtermoor"},
}};

}  // namespace kart
