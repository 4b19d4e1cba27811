// Writing and strictly reading the career text. The fields are listed once,
// in fieldsOf(); the writer and the reader both walk that list. After the
// lines have been read, checkReach() holds every value against what play can
// leave in the record at the main menu, from the same tables the screens use.
#include "app/career_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <span>
#include <system_error>
#include <vector>

#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "console/number_rule.h"
#include "race/race_outcome.h"
#include "race/race_results.h"
#include "race/race_tables.h"
#include "team/catalogue.h"

namespace kart {
namespace {

// ---------------------------------------------------------------- the fields

// Where a field's value lives and which of the record's types it has.
struct FieldValue {
  // The void pointer has lost the member's type, so kind must record it. A kind added here needs a
  // case in both parseValue() and writeCareerText().
  enum class Kind { Int32, Int16, Single, Text, RandomState };
  Kind kind;
  void* place;
  // These constructors are implicit, so fieldsOf() can pass a bare address and the pointer's type
  // picks the kind. A std::uint32_t member always counts as the random state.
  FieldValue(std::int32_t* p) : kind(Kind::Int32), place(p) {}
  FieldValue(std::int16_t* p) : kind(Kind::Int16), place(p) {}
  FieldValue(float* p) : kind(Kind::Single), place(p) {}
  FieldValue(Text* p) : kind(Kind::Text), place(p) {}
  FieldValue(std::uint32_t* p) : kind(Kind::RandomState), place(p) {}
  // T must be the type that kind stands for, because the cast from void* checks nothing. The
  // function is const yet gives a writable reference: only the pointer is const, which lets the
  // reader fill a record through a const list.
  template <typename T>
  T& as() const {
    return *static_cast<T*>(place);
  }
};

// The key as it stands in the text, and the place its value is read from or stored to. The place
// is not owned, so the record must outlive the list.
struct Field {
  std::string key;
  FieldValue value;
};

// Paired with kCarSlots by index in fieldsOf() and checkSlots(), so both must list the slots in
// the same order. After a swap, one slot's level would be written under another slot's key.
constexpr std::array<std::string_view, 7> kSlotKeys = {
    "tyres", "fuel", "chassis", "engine", "brakes", "mechanics", "pitEquipment",
};

// In the order of the Rival enumeration.
constexpr std::array<std::string_view, kRivalCount> kRivalKeys = {
    "valtermoor", "dorvanelli", "lutz",      "orlanza", "brenwick",
    "kessberg",   "mcArdo",     "lehtovaar", "tesca",   "dunmor",
};

// The order of the calls is the order of the written lines. The entries point into c and
// randomState, so neither may move or end while the list is in use. A key added here is required
// at once: readCareerText() refuses a text that lacks any listed key, including one written before
// the key was added.
std::vector<Field> fieldsOf(CareerState& c, std::uint32_t& randomState) {
  std::vector<Field> f;
  // One call per field: a long initializer list of strings is slow to compile.
  auto add = [&f](std::string key, FieldValue value) { f.push_back({std::move(key), value}); };
  add("money", &c.money);
  add("season", &c.season);
  add("managerName", &c.managerName);
  add("teamName", &c.teamName);
  add("polePositions", &c.polePositions);
  add("wins", &c.wins);
  add("seasonsWon", &c.seasonsWon);
  for (std::size_t i = 0; i < kCarSlots.size(); ++i) {
    // Must be a reference: the addresses taken below have to lie in c itself, not in a copy that
    // ends with the loop.
    PartSlot& slot = c.*kCarSlots[i];
    add(std::string(kSlotKeys[i]) + ".level", &slot.level);
    add(std::string(kSlotKeys[i]) + ".name", &slot.name);
  }
  add("raceNumber", &c.raceNumber);
  add("grandPrixName", &c.race.grandPrixName);
  add("weather", &c.race.weather);
  add("weatherText", &c.race.weatherText);
  add("stopsChoice", &c.race.stopsChoice);
  add("tyreChoice", &c.race.tyreChoice);
  add("strategyLevel", &c.race.strategyLevel);
  add("gridPosition", &c.race.gridPosition);
  add("finishPosition", &c.race.finishPosition);
  add("tyreTypeText", &c.race.tyreTypeText);
  add("prize", &c.race.prize);
  add("playerPoints", &c.playerPoints);
  // Keys count places from 1 and the array from 0, so resultSlots.1 is resultSlots[0]. checkRace()
  // builds the same keys to find their lines.
  for (std::size_t i = 0; i < c.race.resultSlots.size(); ++i) {
    add("resultSlots." + std::to_string(i + 1), &c.race.resultSlots[i]);
  }
  for (std::size_t i = 0; i < kRivalKeys.size(); ++i) {
    add("rivalPoints." + std::string(kRivalKeys[i]), &c.rivalPoints[i]);
  }
  add("championName", &c.championName);
  add("randomState", &randomState);
  return f;
}

// ---------------------------------------------------------------- writing

template <typename Number>
void appendNumber(std::string& out, Number value) {
  // A 32-bit integer takes at most 11 characters, as in -2147483648, and the shortest form of a
  // float also fits with room to spare, so the conversion cannot run out of space and ec goes
  // unread.
  char buffer[64];
  // Without a format, floating point values come out in the shortest form
  // that reads back to the same bits.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

// Names are written between double quotes, so that blanks at either end stay
// visible; a quote inside needs no escape, as the value ends at the last one.
void appendText(std::string& out, const Text& text) {
  out += '"';
  out += toUtf8(text);
  out += '"';
}

// ---------------------------------------------------------------- reading

struct LineError {
  int line;
  std::string what;
};

// Every refusal leaves the reader through this throw, however deep the call, and is caught in
// readCareerText(). As it never returns, callers may use a value right after the check that guards
// it.
[[noreturn]] void fail(int line, std::string what) { throw LineError{line, std::move(what)}; }

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Formats a number as the writer does, so that a message shows it in the form a valid file would
// hold.
std::string show(float value) {
  std::string out;
  appendNumber(out, value);
  return out;
}

// The UTF-8 characters of a value, strictly: no overlong forms, surrogates
// or truncated sequences.
std::optional<std::u32string> decodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = lead;
    // The smallest code point that needs this many bytes. E0 80 80 has the right shape but decodes
    // to 0, below 0x800, and is refused as overlong. The two-byte leads C0 and C1 could only be
    // overlong, so the range below starts at C2.
    char32_t least = 0;
    if (lead < 0x80) {
      extra = 0;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      extra = 1, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      extra = 2, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      extra = 3, c = lead & 0x07, least = 0x10000;
    } else {
      return std::nullopt;
    }
    // Makes sure the last continuation byte lies inside the value, so the loop below can index
    // without a check of its own.
    if (i + static_cast<std::size_t>(extra) >= s.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte brings six bits. For C3 A9, c starts as 3, and 3 << 6 with 0x29
      // added gives 0xE9, that is U+00E9.
      c = (c << 6) | (b & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out += c;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The code page 850 byte written as this character: a character of the code
// page, or the glyph the screen shows for a control character.
std::optional<std::uint8_t> byteFor(char32_t c) {
  // A character of the code page itself wins over a control glyph. The loop then tries bytes 1 to
  // 31, jumps to 127 and ends at 128. Byte 0 is not tried.
  if (auto byte = unicodeToCp850(c)) return byte;
  for (int b = 1; b < 128; b = (b == 31 ? 127 : b + 1)) {
    if (cp850ToUnicode(static_cast<std::uint8_t>(b)) == c) return static_cast<std::uint8_t>(b);
  }
  return std::nullopt;
}

// Pads to at least four digits, as code points are usually written: 0xE9 becomes U+00E9, while
// 0x1F600 keeps its five digits.
std::string codePointName(char32_t c) {
  char buffer[16];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint32_t>(c), 16);
  std::string hex(buffer, end);
  std::transform(hex.begin(), hex.end(), hex.begin(), [](char h) { return static_cast<char>(std::toupper(h)); });
  if (hex.size() < 4) hex.insert(0, 4 - hex.size(), '0');
  return "U+" + hex;
}

// The size test must come first: a lone quote is both front and back, and size - 2 would wrap
// around. Only the outer pair is removed, so "A"B" gives A"B. Each character becomes one byte, so
// later length checks count characters and not UTF-8 bytes.
Text parseText(int line, std::string_view value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
    fail(line, "a name must stand between double quotes");
  }
  const auto chars = decodeUtf8(value.substr(1, value.size() - 2));
  if (!chars) fail(line, "the name is not valid UTF-8");
  Text text;
  for (char32_t c : *chars) {
    const auto byte = byteFor(c);
    if (!byte) fail(line, "the name holds " + codePointName(c) + ", which the game cannot show");
    text += *byte;
  }
  return text;
}

// The whole value must be used up: from_chars skips no leading blanks, takes no plus sign, and
// anything left after the digits is refused. For a 16-bit field 40000 is well formed but too large
// and gets the range message, while 2.5 and 12x are not whole numbers. An unsigned type refuses a
// minus sign.
template <typename Integer>
Integer parseInteger(int line, std::string_view value, std::string_view range) {
  Integer out{};
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
  if (ec == std::errc::result_out_of_range && end == value.data() + value.size()) {
    fail(line, std::string(value) + " is beyond the " + std::string(range));
  }
  if (ec != std::errc{} || end != value.data() + value.size())
    fail(line, quoted(value) + " is not a whole number");
  return out;
}

// from_chars also accepts inf and nan, which the isfinite test turns away. A value such as 1e50 is
// well formed but fits no float, so it gets the range message instead.
float parseFloat(int line, std::string_view value) {
  float out = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
  if (ec == std::errc::result_out_of_range && end == value.data() + value.size()) {
    fail(line, std::string(value) + " is beyond the range of the game's numbers");
  }
  if (ec != std::errc{} || end != value.data() + value.size() || !std::isfinite(out)) {
    fail(line, quoted(value) + " is not a number");
  }
  return out;
}

// Stores straight into the record being read. A parser that refuses throws before the assignment,
// so the field keeps its old value. Only form and type range are judged here; whether play can
// give the value is left to ReachCheck.
void parseValue(int line, std::string_view value, FieldValue target) {
  using Kind = FieldValue::Kind;
  switch (target.kind) {
    case Kind::Int32: target.as<std::int32_t>() = parseInteger<std::int32_t>(line, value, "32-bit range"); break;
    case Kind::Int16: target.as<std::int16_t>() = parseInteger<std::int16_t>(line, value, "16-bit range"); break;
    case Kind::Single: target.as<float>() = parseFloat(line, value); break;
    case Kind::Text: target.as<Text>() = parseText(line, value); break;
    case Kind::RandomState:
      target.as<std::uint32_t>() = parseInteger<std::uint32_t>(line, value, "32-bit range");
      break;
  }
}

// ---------------------------------------------------------------- what play reaches

// The bytes a key can type into a line, found by asking the key decoder what
// each control byte, its Ctrl form (CSI u) and each character gives.
const std::array<bool, 256>& typableBytes() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> can{};
    KeyDecoder decoder;
    std::vector<Key> keys;
    auto probe = [&](const std::string& bytes) {
      keys.clear();
      decoder.reset();
      decoder.feed(bytes, 0, keys);
      // The bytes were fed at time 0, so this far later time settles a lone Escape or an
      // unfinished sequence, and the keys it stood for are counted too.
      decoder.expire(std::numeric_limits<std::int64_t>::max() / 2, keys);
      for (const Key& key : keys) {
        if (key.code == KeyCode::Character) can[key.character] = true;
      }
    };
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<unsigned char>(b);
      // Bytes below 128 are sent as they are. The upper half goes in as the UTF-8 of its code page
      // 850 character, since a raw high byte would not be valid input on its own.
      probe(b < 128 ? std::string(1, static_cast<char>(b)) : toUtf8(TextView(&byte, 1)));
      if (b < 128) probe("\x1b[" + std::to_string(b) + ";5u");
    }
    // Cleared after all the probes, so that none of them can set it again.
    can[LineEditor::kDroppedCharacter] = false;
    return can;
  }();
  return table;
}

// Whether some typed line of at most 255 characters gives this name, by the
// text rule of line input: the name typed as it is, or after an opening quote.
void checkTypedName(int line, std::string_view key, const Text& name) {
  const std::string prefix = std::string(key) + ": ";
  for (const unsigned char& byte : name) {
    if (!typableBytes()[byte]) {
      fail(line, prefix + "the name holds " + toUtf8(TextView(&byte, 1)) + ", which no key types");
    }
  }
  if (name.size() > LineEditor::kLineLimit) {
    fail(line, prefix + "the name has " + std::to_string(name.size()) + " characters; a typed one has at most " +
                   std::to_string(LineEditor::kLineLimit));
  }
  // A plain name passes on the first conversion. One like A, B is cut at its comma when typed
  // bare, but an opening quote keeps it whole. That quote takes up one of the 255 characters, so a
  // name of exactly 255 has only the bare form left.
  const Text afterQuote = Text(1, '"') + name;
  if (convertText(name) != name &&
      (afterQuote.size() > LineEditor::kLineLimit || convertText(afterQuote) != name)) {
    fail(line, prefix +
                   "no typed line gives this name: with a quote inside, or 255 characters long, it cannot hold a "
                   "comma, begin with a blank or a quote, or end with a blank");
  }
}

constexpr double kLargestCount = 16777216;  // 2^24: adding 1 to a single stops there

bool isWhole(float v) { return std::floor(v) == v; }

// The levels a slot can hold: 0 or those of its catalogue items.
struct SlotItem {
  float level;
  Text name;
  bool hidden;
};

// Parts and crew are separate tables, so both are searched for items that fit the slot. Level 0 is
// not in the result; callers handle it themselves.
std::vector<SlotItem> itemsFor(PartSlot CareerState::*slot) {
  std::vector<SlotItem> items;
  for (std::span<const CatalogueItem> catalogue :
       {std::span<const CatalogueItem>(partsCatalogue), std::span<const CatalogueItem>(crewCatalogue)}) {
    for (const CatalogueItem& item : catalogue) {
      if (item.slot == slot) items.push_back({item.level, cp850(item.name), item.hidden});
    }
  }
  return items;
}

// Every strategy level race entry can give: the mean of some car's seven
// levels, adjusted by the tyre rule and rounded as race entry rounds it.
std::vector<float> strategyLevels(bool hiddenOpen) {
  // Grows the set of possible level sums slot by slot. Each sum is kept as it is, for a slot at
  // level 0, and also raised by each item's level. If two slots each offered levels 1 and 2, the
  // sums would go from 0 to 0, 1, 2 and then to 0, 1, 2, 3, 4: five values instead of nine once
  // repeats are gone. Without that step the list would multiply with every slot.
  std::vector<double> sums = {0};
  for (auto slot : kCarSlots) {
    std::vector<double> next;
    for (double sum : sums) {
      next.push_back(sum);
      for (const SlotItem& item : itemsFor(slot)) {
        if (!item.hidden || hiddenOpen) next.push_back(sum + static_cast<double>(item.level));
      }
    }
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    sums = std::move(next);
  }
  std::vector<float> levels;
  for (double sum : sums) {
    // The mean and the adjustment are worked out in double and rounded to single once, because the
    // result is later compared for exact equality.
    for (const TyreRuleRow& row : tyreRule) levels.push_back(static_cast<float>(sum / 7 + row.adjustment));
  }
  // strategyLevelReachable() runs a binary search over this list, which needs it sorted.
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  return levels;
}

// Those levels, or the 0 of a career that has not raced.
bool strategyLevelReachable(float level, bool hiddenOpen) {
  // Both lists depend only on the tables, so they are built on the first call and kept.
  static const std::vector<float> regular = strategyLevels(false);
  static const std::vector<float> all = strategyLevels(true);
  const std::vector<float>& levels = hiddenOpen ? all : regular;
  return level == 0 || std::binary_search(levels.begin(), levels.end(), level);
}

// Holds a completely read record against the game's tables and against itself, and throws at the
// first value that does not fit. It keeps references only, so the record and both vectors must
// outlive it. fields and lines match by index.
class ReachCheck {
 public:
  ReachCheck(const CareerState& c, std::uint32_t randomState, const std::vector<Field>& fields,
             const std::vector<int>& lines)
      : c_(c), randomState_(randomState), fields_(fields), lines_(lines) {}

  void run();

 private:
  // An unlisted key gives 0, which is no line of a text, so keys passed here must be spelled as in
  // fieldsOf().
  int lineOf(std::string_view key) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].key == key) return lines_[i];
    }
    return 0;
  }
  [[noreturn]] void wrong(std::string_view key, const std::string& what) const {
    fail(lineOf(key), std::string(key) + ": " + what);
  }
  // Both limits are included. They are doubles because products such as the number of races run
  // can exceed what a single holds exactly.
  void wholeBetween(std::string_view key, float v, double low, double high) const {
    if (!isWhole(v) || v < low || v > high) {
      wrong(key, show(v) + " is not a whole number from " + show(static_cast<float>(low)) + " to " +
                     show(static_cast<float>(high)));
    }
  }
  void oneOf(std::string_view key, const Text& value, const std::vector<Text>& allowed) const {
    if (std::find(allowed.begin(), allowed.end(), value) == allowed.end()) {
      wrong(key, quoted(toUtf8(value)) + " is not a name the game gives here");
    }
  }
  void checkSlots() const;
  void checkRace() const;
  void checkPoints() const;

  const CareerState& c_;
  std::uint32_t randomState_;
  const std::vector<Field>& fields_;
  const std::vector<int>& lines_;
};

// The order matters. The season is checked before it bounds the counters, and raceNumber is held
// to whole numbers from 0 to 11 before checkRace() uses it as an index.
void ReachCheck::run() {
  checkTypedName(lineOf("managerName"), "managerName", c_.managerName);
  checkTypedName(lineOf("teamName"), "teamName", c_.teamName);
  wholeBetween("season", c_.season, 2002, kLargestCount);
  // Season 2004 with raceNumber 3 gives 2 seasons played and 11 * 2 + 3 = 25 races, so at most 25
  // wins, 25 pole positions and 2 titles.
  const double seasonsPlayed = static_cast<double>(c_.season) - 2002;
  wholeBetween("raceNumber", c_.raceNumber, 0, 11);
  // Eleven races in every season before this one.
  const double racesRun = 11 * seasonsPlayed + static_cast<double>(c_.raceNumber);
  wholeBetween("polePositions", c_.polePositions, 0, racesRun);
  wholeBetween("wins", c_.wins, 0, racesRun);
  wholeBetween("seasonsWon", c_.seasonsWon, 0, seasonsPlayed);
  checkSlots();
  checkRace();
  checkPoints();
  // The name may be empty, the manager's own, or the title of a rival candidate. The player's
  // candidate is skipped because the manager's name stands for it.
  std::vector<Text> champions = {Text{}, c_.managerName};
  for (const ChampionCandidate& candidate : championCandidates) {
    if (!candidate.who.isPlayer) champions.push_back(cp850(candidate.title));
  }
  oneOf("championName", c_.championName, champions);
  if (randomState_ > 0xFFFFFF) wrong("randomState", "beyond the 24 bits of the random source");
}

void ReachCheck::checkSlots() const {
  for (std::size_t i = 0; i < kCarSlots.size(); ++i) {
    const PartSlot& slot = c_.*kCarSlots[i];
    const std::string levelKey = std::string(kSlotKeys[i]) + ".level";
    const std::string nameKey = std::string(kSlotKeys[i]) + ".name";
    if (slot.level == 0) {
      // Unnamed, or named after its default supplier by the team menu.
      std::vector<Text> names = {Text{}};
      for (const DefaultSupplier& supplier : defaultSupplierNames) {
        if (supplier.slot == kCarSlots[i]) names.push_back(cp850(supplier.name));
      }
      oneOf(nameKey, slot.name, names);
      continue;
    }
    const std::vector<SlotItem> items = itemsFor(kCarSlots[i]);
    // Exact comparison works because the writer's shortest form reads back to the same bits, so a
    // catalogue level survives the round trip unchanged.
    const auto item =
        std::find_if(items.begin(), items.end(), [&](const SlotItem& it) { return it.level == slot.level; });
    if (item == items.end()) wrong(levelKey, show(slot.level) + " is no level of the catalogue");
    if (slot.name != item->name) {
      wrong(nameKey, quoted(toUtf8(slot.name)) + " is not the item of level " + show(slot.level) + ", " +
                         quoted(toUtf8(item->name)));
    }
    if (item->hidden && c_.seasonsWon == 0) wrong(levelKey, "a hidden item is sold only after a title");
  }
}

void ReachCheck::checkRace() const {
  // The Grand Prix of the last race run; after a season, the last one's.
  std::vector<Text> grandPrix;
  // Race 1 is entry 0 of the table. With raceNumber 0, season 2002 has no race behind it and the
  // name must be empty, while any later season still shows the last Grand Prix of the one before.
  if (c_.raceNumber >= 1) {
    grandPrix.push_back(cp850(grandPrixNames[static_cast<std::size_t>(c_.raceNumber) - 1]));
  } else {
    grandPrix.push_back(c_.season == 2002 ? Text{} : cp850(grandPrixNames.back()));
  }
  oneOf("grandPrixName", c_.race.grandPrixName, grandPrix);

  if (c_.race.weather != 0) {
    const auto weather = std::find_if(weatherTexts.begin(), weatherTexts.end(),
                                      [&](const WeatherText& w) { return w.weather == c_.race.weather; });
    if (weather == weatherTexts.end())
      wrong("weather", std::to_string(c_.race.weather) + " is no weather of the game");
    oneOf("weatherText", c_.race.weatherText, {cp850(weather->text)});
  } else {
    oneOf("weatherText", c_.race.weatherText, {Text{}});
  }

  std::vector<Text> tyreTexts;
  for (const TyreTypeText& t : tyreTypeTexts) {
    // Assigns instead of adding, so a choice found in the table allows its own text and nothing
    // else, not even an empty one.
    if (t.tyreChoice == c_.race.tyreChoice) tyreTexts = {cp850(t.text)};
  }
  if (tyreTexts.empty()) {
    // An answer other than 1 or 2 keeps the text of an earlier race.
    tyreTexts.emplace_back();
    for (const TyreTypeText& t : tyreTypeTexts) tyreTexts.push_back(cp850(t.text));
  }
  oneOf("tyreTypeText", c_.race.tyreTypeText, tyreTexts);

  if (!strategyLevelReachable(c_.race.strategyLevel, c_.seasonsWon != 0)) {
    wrong("strategyLevel", show(c_.race.strategyLevel) + " is no level that a car and a tyre choice give");
  }
  // Both positions come from the band of the strategy level, or no race has
  // been run yet.
  if (c_.race.gridPosition != 0 || c_.race.finishPosition != 0) {
    // One position other than 0 is enough to have both checked, so a grid position without a
    // finishing position passes only if the band itself allows 0. The draw includes both ends:
    // base 3 with span 2 would accept 3, 4 and 5.
    const OutcomeBand& band = outcomeBandFor(c_.race.strategyLevel);
    auto inDraw = [](std::int16_t v, const PositionDraw& draw) {
      return v >= draw.base && v <= draw.base + draw.span;
    };
    if (!inDraw(c_.race.gridPosition, band.grid)) {
      wrong("gridPosition", std::to_string(c_.race.gridPosition) + " is not a grid position of strategy level " +
                                show(c_.race.strategyLevel));
    }
    if (!inDraw(c_.race.finishPosition, band.finish)) {
      wrong("finishPosition", std::to_string(c_.race.finishPosition) +
                                  " is not a finishing position of strategy level " + show(c_.race.strategyLevel));
    }
  }
  // By now a finishing position other than 0 is known to lie in its band, so prizeForPlace() gets
  // only places the game can draw.
  const float prize = c_.race.finishPosition == 0 ? 0.0f : prizeForPlace(c_.race.finishPosition);
  if (c_.race.prize != prize)
    wrong("prize", show(c_.race.prize) + " is not the prize of the last race, " + show(prize));

  for (std::size_t place = 1; place <= c_.race.resultSlots.size(); ++place) {
    // A place may be empty, show the manager, show one of its own rival drivers, or show the name
    // a duplicate correction puts there. Corrections aimed at other places are left out.
    std::vector<Text> names = {Text{}, c_.managerName};
    for (const SlotDriver& driver : rivalSlotTable[place - 1]) names.push_back(cp850(driver.text));
    for (const DuplicateFixUp& fixUp : duplicateFixUps) {
      if (static_cast<std::size_t>(fixUp.otherPlace) == place && !fixUp.rename.empty()) {
        names.push_back(cp850(fixUp.rename));
      }
    }
    oneOf("resultSlots." + std::to_string(place), c_.race.resultSlots[place - 1], names);
  }
}

// How far one race can move each rival's season total: the least and the
// most over every finishing place of the player and every slot draw. The
// manager's name counts, since the duplicate corrections compare names: a
// manager who bears a rival's name can cost that rival points.
std::array<std::pair<float, float>, kRivalCount> rivalRaceChanges(const Text& managerName) {
  std::array<std::pair<float, float>, kRivalCount> changes;
  // Starting with the ends reversed lets the first outcome replace both of them.
  changes.fill({std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()});
  constexpr int kDrawCodes = 3 * 3 * 3 * 3 * 3 * 3;
  for (std::int16_t finish = 1; finish <= 7; ++finish) {
    for (int code = 0; code < kDrawCodes; ++code) {
      // Each outcome needs a fresh record; a shared one would add up points from earlier outcomes
      // and show more than a single race can give.
      CareerState race;
      race.managerName = managerName;
      race.race.finishPosition = finish;
      SlotDraws draws{};
      // Reads code as six base-3 digits, lowest first, each giving a draw from 1 to 3. Code 5
      // gives 3, 2, 1, 1, 1, 1. Codes 0 to 728 therefore cover every combination once.
      for (int place = 0, rest = code; place < 6; ++place, rest /= 3) {
        draws[static_cast<std::size_t>(place)] = static_cast<std::int16_t>(rest % 3 + 1);
      }
      fillResultSlots(race, draws);
      applyDuplicateFixUps(race);
      for (std::size_t i = 0; i < kRivalCount; ++i) {
        changes[i].first = std::min(changes[i].first, race.rivalPoints[i]);
        changes[i].second = std::max(changes[i].second, race.rivalPoints[i]);
      }
    }
  }
  return changes;
}

// The same for a name by the driver texts it equals: any other name acts as
// the empty one, which no place shows.
const std::array<std::pair<float, float>, kRivalCount>& rivalRaceChangesFor(const Text& managerName) {
  // Each entry costs 7 * 729 = 5103 simulated races, so results are kept. Folding unrelated names
  // into the empty one limits the map to the names in the tables. References into a std::map stay
  // valid when entries are added, so the returned one does too.
  static std::map<Text, std::array<std::pair<float, float>, kRivalCount>> known;
  Text alike;
  for (const auto& place : rivalSlotTable) {
    for (const SlotDriver& driver : place) {
      if (cp850(driver.text) == managerName) alike = managerName;
    }
  }
  for (const DuplicateFixUp& fixUp : duplicateFixUps) {
    if (cp850(fixUp.rename) == managerName) alike = managerName;
  }
  auto found = known.find(alike);
  if (found == known.end()) found = known.emplace(alike, rivalRaceChanges(alike)).first;
  return found->second;
}

// The season's points: what the races run so far can have given.
void ReachCheck::checkPoints() const {
  // The limits grow with the races of this season alone, so with raceNumber 0 every total must be
  // 0. A rival's lower limit is negative if one race can cost that rival points.
  const double races = static_cast<double>(c_.raceNumber);
  wholeBetween("playerPoints", c_.playerPoints, 0, static_cast<double>(pointsTable.front()) * races);
  const auto& changes = rivalRaceChangesFor(c_.managerName);
  for (std::size_t i = 0; i < kRivalKeys.size(); ++i) {
    wholeBetween("rivalPoints." + std::string(kRivalKeys[i]), c_.rivalPoints[i],
                 static_cast<double>(changes[i].first) * races, static_cast<double>(changes[i].second) * races);
  }
}

// The rest of the line after the format name must be one whole number of at least 1. A higher
// version than this reader knows gets its own message, since the file may be sound; a number too
// large for an int counts as no career file.
void readHeader(std::string_view line) {
  if (!line.starts_with(kCareerFormatName)) fail(1, "not a career file of this game");
  const std::string_view number = line.substr(kCareerFormatName.size());
  int version = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), version);
  if (ec != std::errc{} || end != number.data() + number.size() || version < 1) {
    fail(1, "not a career file of this game");
  }
  if (version > kCareerFormatVersion) {
    fail(1, "written by a newer version of the game (format " + std::string(number) + "; this one reads up to " +
                std::to_string(kCareerFormatVersion) + ")");
  }
}

}  // namespace

std::string writeCareerText(const CareerState& career, std::uint32_t randomState) {
  // fieldsOf() needs writable places, so the list is built over a copy and the caller's record
  // stays untouched. Nothing is checked here: a record play cannot reach is written all the same
  // and refused on reading.
  CareerState copy = career;
  std::string out(kCareerFormatName);
  appendNumber(out, kCareerFormatVersion);
  out += '\n';
  for (const Field& field : fieldsOf(copy, randomState)) {
    out += field.key;
    out += " = ";
    using Kind = FieldValue::Kind;
    switch (field.value.kind) {
      case Kind::Int32: appendNumber(out, field.value.as<std::int32_t>()); break;
      case Kind::Int16: appendNumber(out, field.value.as<std::int16_t>()); break;
      case Kind::Single: appendNumber(out, field.value.as<float>()); break;
      case Kind::Text: appendText(out, field.value.as<Text>()); break;
      case Kind::RandomState: appendNumber(out, field.value.as<std::uint32_t>()); break;
    }
    out += '\n';
  }
  return out;
}

std::string CareerReadResult::message() const { return "line " + std::to_string(errorLine) + ": " + error; }

CareerReadResult readCareerText(std::string_view text) {
  CareerReadResult result;
  // The list points into result, so parsed values land there directly, and result must stay in
  // place until the reach check is done.
  const std::vector<Field> fields = fieldsOf(result.career, result.randomState);
  // The line on which each key was found, by index into fields. Lines count from 1, so 0 means not
  // seen yet.
  std::vector<int> lines(fields.size(), 0);
  try {
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view line = text.substr(at, end - at);
      // Steps over the newline. A final newline starts no further line, and a last line without
      // one is still read, since at then passes the end and stops the loop.
      at = end + 1;
      ++number;
      if (line.ends_with('\r')) fail(number, "the line ends with a carriage return");
      if (number == 1) {
        readHeader(line);
        continue;
      }
      // Splits at the first separator. No key contains one, so a name may: teamName = "A = B"
      // keeps its whole value. An empty line has none and is refused.
      const std::size_t equals = line.find(" = ");
      if (equals == std::string_view::npos || equals == 0) fail(number, "not a line of the form \"key = value\"");
      const std::string_view key = line.substr(0, equals);
      const auto field = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.key == key; });
      if (field == fields.end()) fail(number, "unknown key " + quoted(key));
      const auto index = static_cast<std::size_t>(field - fields.begin());
      // Keys may come in any order but only once; otherwise the later value would silently replace
      // the earlier one.
      if (lines[index] != 0) {
        fail(number, quoted(key) + " again (first on line " + std::to_string(lines[index]) + ")");
      }
      lines[index] = number;
      try {
        parseValue(number, line.substr(equals + 3), field->value);
      } catch (LineError& e) {
        // Caught by reference, so the bare rethrow passes on this same object with the key now in
        // front of its reason.
        e.what = std::string(key) + ": " + e.what;
        throw;
      }
    }
    if (number == 0) fail(1, "the file is empty");
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // Reported on the line after the last, where the missing key could have stood. If several
      // are missing, the first in the writer's order is named.
      if (lines[i] == 0) fail(number + 1, "the file ends without " + quoted(fields[i].key));
    }
    // Runs only once every key has its line, because the checks compare fields with one another
    // and need a line number for any they refuse.
    ReachCheck(result.career, result.randomState, fields, lines).run();
  } catch (const LineError& e) {
    // Replaces the whole result, so a refusal never hands back a half-filled career or a random
    // state.
    result = CareerReadResult{};
    result.errorLine = e.line;
    result.error = e.what;
  }
  return result;
}

}  // namespace kart
