// Writing and strictly reading the career text. The fields are listed once,
// in fieldsOf(); the writer and the reader both walk that list. After the
// lines have been read, a career of an older format is migrated to this one,
// and findUnreachable() holds every value against what play can leave in the
// record at the main menu.
#include "app/career_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#include "app/career_reach.h"

namespace kart {
namespace {

// ---------------------------------------------------------------- the fields

// Where a field's value lives and which of the record's types it has.
struct FieldValue {
  // The kind remembers which type the untyped pointer had, so that the writer's switch and
  // parseValue can cast it back.
  enum class Kind { Int32, Int16, Single, Text, RandomState };
  Kind kind;
  void* place;
  // The constructors are implicit on purpose of use: passing &c.money to add() picks the kind from
  // the pointer's type. A record field that changes type therefore changes its kind here without
  // an edit to the list.
  FieldValue(std::int32_t* p) : kind(Kind::Int32), place(p) {}
  FieldValue(std::int16_t* p) : kind(Kind::Int16), place(p) {}
  FieldValue(float* p) : kind(Kind::Single), place(p) {}
  FieldValue(Text* p) : kind(Kind::Text), place(p) {}
  FieldValue(std::uint32_t* p) : kind(Kind::RandomState), place(p) {}
  // Nothing checks T against the kind, so a caller must switch on the kind first and ask for the
  // matching type.
  template <typename T>
  T& as() const {
    return *static_cast<T*>(place);
  }
};

struct Field {
  std::string key;
  FieldValue value;
};

// The list holds pointers into c and randomState, so both must outlive it and stay where they are.
// Its order is the order of the written lines, while the reader finds fields by key and takes them
// in any order. A key added, dropped or renamed here changes which texts are read.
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
    // Slot and key are paired by index alone, so the two arrays must keep the same order. Index 0
    // gives the keys tyres.level and tyres.name.
    PartSlot& slot = c.*kCarSlots[i];
    add(std::string(kCareerSlotKeys[i]) + ".level", &slot.level);
    add(std::string(kCareerSlotKeys[i]) + ".name", &slot.name);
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
  for (std::size_t i = 0; i < c.race.resultSlots.size(); ++i) {
    // Keys count from 1 and the array from 0, so resultSlots[0] is written as resultSlots.1.
    add("resultSlots." + std::to_string(i + 1), &c.race.resultSlots[i]);
  }
  for (std::size_t i = 0; i < kCareerRivalKeys.size(); ++i) {
    add("rivalPoints." + std::string(kCareerRivalKeys[i]), &c.rivalPoints[i]);
  }
  add("championName", &c.championName);
  add("randomState", &randomState);
  return f;
}

// ---------------------------------------------------------------- writing

template <typename Number>
void appendNumber(std::string& out, Number value) {
  // The error code of to_chars goes unread because 64 characters are ample: a 32-bit integer takes
  // at most 11, and the shortest form of a float fits easily.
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
  CareerFault fault;
  int line;
  std::string what;
};

// Each refusal below leaves through this throw, which readCareerText turns into a result. Code
// after a call to it can rely on the condition that was tested.
[[noreturn]] void fail(CareerFault fault, int line, std::string what) {
  throw LineError{fault, line, std::move(what)};
}

// The UTF-8 characters of a value, strictly: no overlong forms, surrogates
// or truncated sequences.
std::optional<std::u32string> decodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = lead;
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
    // This must come before the loop, which reads the following bytes without a bounds check of
    // its own.
    if (i + static_cast<std::size_t>(extra) >= s.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (b & 0x3F);
    }
    // The least value catches the overlong forms that the lead byte lets through: E0 80 80 decodes
    // to 0, below 0x800.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out += c;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The code page 850 byte written as this character: a character of the code
// page, or the glyph the screen shows for a control character.
std::optional<std::uint8_t> byteFor(char32_t c) {
  if (auto byte = unicodeToCp850(c)) return byte;
  // Visits 1 to 31 and then jumps to 127, the control bytes whose glyphs are tried. Byte 0 is left
  // out, so it is never returned from this loop.
  for (int b = 1; b < 128; b = (b == 31 ? 127 : b + 1)) {
    if (cp850ToUnicode(static_cast<std::uint8_t>(b)) == c) return static_cast<std::uint8_t>(b);
  }
  return std::nullopt;
}

Text parseText(int line, std::string_view value) {
  // The length test refuses a lone quote, which would otherwise pass as both the opening and the
  // closing one. Two quotes with nothing between them give an empty name.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
    fail(CareerFault::BadValue, line, "a name must stand between double quotes");
  }
  const auto chars = decodeUtf8(value.substr(1, value.size() - 2));
  if (!chars) fail(CareerFault::BadValue, line, "the name is not valid UTF-8");
  Text text;
  for (char32_t c : *chars) {
    const auto byte = byteFor(c);
    if (!byte) fail(CareerFault::BadValue, line, "the name holds " + codePointName(c) + ", which the game cannot show");
    text += *byte;
  }
  return text;
}

// The target type sets the range, so 40000 is refused for a 16-bit field and taken for a 32-bit
// one. from_chars skips no blanks and takes no plus sign, nor a minus sign for an unsigned type,
// so such values are told as not whole numbers.
template <typename Integer>
Integer parseInteger(int line, std::string_view value, std::string_view range) {
  Integer out{};
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
  // On overflow from_chars still moves past all the digits. Comparing the end separates a number
  // that is too big from one followed by other characters, such as 99999999999x, which falls to
  // the next test.
  if (ec == std::errc::result_out_of_range && end == value.data() + value.size()) {
    fail(CareerFault::BadValue, line, std::string(value) + " is beyond the " + std::string(range));
  }
  if (ec != std::errc{} || end != value.data() + value.size())
    fail(CareerFault::BadValue, line, quotedForMessage(value) + " is not a whole number");
  return out;
}

float parseFloat(int line, std::string_view value) {
  float out = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
  if (ec == std::errc::result_out_of_range && end == value.data() + value.size()) {
    fail(CareerFault::BadValue, line, std::string(value) + " is beyond the range of the game's numbers");
  }
  // from_chars also accepts inf and nan, so a value that parses whole must still be tested for
  // being finite.
  if (ec != std::errc{} || end != value.data() + value.size() || !std::isfinite(out)) {
    fail(CareerFault::BadValue, line, quotedForMessage(value) + " is not a number");
  }
  return out;
}

// Must handle the same kinds as the switch in writeCareerText, with the same types, or a written
// career would not read back.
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

// The version is any run of digits: one above ours, however long, is a newer
// game's. Returns the version, one of ours.
int readHeader(std::string_view line) {
  auto notACareer = [] { fail(CareerFault::NotACareer, 1, "not a career file of this game"); };
  if (!line.starts_with(kCareerFormatName)) notACareer();
  const std::string_view number = line.substr(kCareerFormatName.size());
  if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) notACareer();
  // Leading zeros are dropped, so 007 counts as 7. For a number of zeros only, the search gives
  // npos, which min() turns into the length, leaving an empty view.
  const std::string_view significant = number.substr(std::min(number.find_first_not_of('0'), number.size()));
  if (significant.empty()) notACareer();  // version 0
  const std::string ours = std::to_string(kCareerFormatVersion);
  // Compares as text, so no length of digits can overflow. The longer number is the larger, and at
  // equal length the order of the characters is the order of the numbers: against 1, both 12 and 2
  // are newer.
  const bool newer = significant.size() != ours.size() ? significant.size() > ours.size() : significant > ours;
  if (newer) {
    fail(CareerFault::NewerFormat, 1, "written by a newer version of the game (format " + std::string(number) + "; this one reads up to " +
                std::to_string(kCareerFormatVersion) + ")");
  }
  // The number is no greater than our own version here, so stoi cannot overflow.
  return std::stoi(std::string(significant));
}

}  // namespace

std::string writeCareerText(const CareerState& career, std::uint32_t randomState) {
  // fieldsOf() takes pointers to fields that can be changed, since the reader fills them, so the
  // writer walks a copy. randomState is already one, being passed by value.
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

std::string CareerReadResult::message() const {
  if (fault == CareerFault::TooLarge) return error;
  return "line " + std::to_string(errorLine) + ": " + error;
}

namespace {

struct FaultText {
  CareerFault fault;
  std::string_view portuguese;  // UTF-8
};
constexpr std::array<FaultText, 12> kFaultTexts = {{
    {CareerFault::None, "carreira lida"},
    {CareerFault::Empty, "o arquivo está vazio"},
    {CareerFault::NotACareer, "não é um arquivo de carreira deste jogo"},
    {CareerFault::NewerFormat, "gravado por uma versão mais nova do jogo"},
    {CareerFault::CarriageReturn, "a linha termina com um retorno de carro"},
    {CareerFault::NotKeyValue, "não é uma linha da forma \"chave = valor\""},
    {CareerFault::UnknownKey, "chave desconhecida"},
    {CareerFault::RepeatedKey, "chave repetida"},
    {CareerFault::MissingKey, "o arquivo termina sem esta chave"},
    {CareerFault::BadValue, "valor mal escrito"},
    {CareerFault::Unreachable, "valor a que nenhuma partida chega"},
    {CareerFault::TooLarge, "o arquivo tem mais de "},  // and the limit
}};

// "64 KiB"
std::string largestCareerTextName() { return std::to_string(kLargestCareerText / 1024) + " KiB"; }

}  // namespace

std::string CareerReadResult::portugueseMessage() const {
  std::string out;
  if (fault != CareerFault::TooLarge) out = "linha " + std::to_string(errorLine) + ": ";
  if (!key.empty()) out += key + ": ";
  for (const FaultText& text : kFaultTexts) {
    if (text.fault == fault) out += text.portuguese;
  }
  if (fault == CareerFault::TooLarge) out += largestCareerTextName();
  return out;
}

CareerReadResult checkCareerSize(std::uint64_t bytes) {
  CareerReadResult result;
  // The limit itself is allowed: 65536 bytes pass and 65537 do not.
  if (bytes <= kLargestCareerText) return result;
  result.fault = CareerFault::TooLarge;
  result.error = "larger than " + largestCareerTextName();
  return result;
}

std::string escapedForMessage(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and spoil both the
    // range tests and the shift. An é in UTF-8 comes out as \xc3\xa9.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte == 0) {
      out += "\\0";
    } else if (byte < 0x20 || byte >= 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

std::string codePointName(char32_t c) {
  char buffer[16];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint32_t>(c), 16);
  std::string hex(buffer, end);
  std::transform(hex.begin(), hex.end(), hex.begin(), [](char h) { return static_cast<char>(std::toupper(h)); });
  // Pads to four digits, so E9 becomes U+00E9; longer values keep all their digits.
  if (hex.size() < 4) hex.insert(0, 4 - hex.size(), '0');
  return "U+" + hex;
}

std::string quotedForMessage(std::string_view bytes) { return "\"" + escapedForMessage(bytes) + "\""; }

CareerReadResult readCareerText(std::string_view text) {
  if (CareerReadResult tooLarge = checkCareerSize(text.size()); !tooLarge.ok()) return tooLarge;
  CareerReadResult result;
  // The fields point into result, so parseValue writes straight into the career that is returned.
  // The result must therefore stay in place while the list is in use.
  const std::vector<Field> fields = fieldsOf(result.career, result.randomState);
  std::string faultKey;  // the field of the line being read, if known
  // Holds the line where each field was read, 0 for not yet, which is free because lines count
  // from 1. It serves to find repeated and missing keys and to give the line of an unreachable
  // value.
  std::vector<int> lines(fields.size(), 0);
  int format = kCareerFormatVersion;
  try {
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view line = text.substr(at, end - at);
      // A last line without a newline puts this past the end and stops the loop. A final newline
      // puts it exactly at the end, so no empty line is counted after it.
      at = end + 1;
      ++number;
      // Comes before the header is read, so that a file with CRLF line ends is told as such and
      // not as a file of another kind.
      if (line.ends_with('\r')) fail(CareerFault::CarriageReturn, number, "the line ends with a carriage return");
      if (number == 1) {
        format = readHeader(line);
        continue;
      }
      // The first separator splits the line, so a name may itself hold " = ". A blank line has
      // none and is refused.
      const std::size_t equals = line.find(" = ");
      if (equals == std::string_view::npos || equals == 0) {
        fail(CareerFault::NotKeyValue, number, "not a line of the form \"key = value\"");
      }
      const std::string_view key = line.substr(0, equals);
      const auto field = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.key == key; });
      if (field == fields.end()) fail(CareerFault::UnknownKey, number, "unknown key " + quotedForMessage(key));
      const auto index = static_cast<std::size_t>(field - fields.begin());
      // Set before the checks that follow, so that a repeated key or a bad value is reported with
      // its field. An unknown key fails earlier and leaves it empty.
      faultKey = field->key;
      if (lines[index] != 0) {
        fail(CareerFault::RepeatedKey, number,
             quotedForMessage(key) + " again (first on line " + std::to_string(lines[index]) + ")");
      }
      lines[index] = number;
      try {
        parseValue(number, line.substr(equals + 3), field->value);
      } catch (LineError& e) {
        // The parsers know only the value, so the key is put in front here. Catching by reference
        // and rethrowing with a bare throw passes on the changed error.
        e.what = std::string(key) + ": " + e.what;
        throw;
      }
      faultKey.clear();
    }
    if (number == 0) fail(CareerFault::Empty, 1, "the file is empty");
    for (std::size_t i = 0; i < fields.size(); ++i) {
      faultKey = fields[i].key;
      if (lines[i] == 0) {
        fail(CareerFault::MissingKey, number + 1, "the file ends without " + quotedForMessage(faultKey));
      }
    }
    migrateCareer(format, result.career, result.randomState);
    if (const std::optional<ReachFault> unreached = findUnreachable(result.career, result.randomState)) {
      faultKey = unreached->key;
      const auto field = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.key == faultKey; });
      const int line = field == fields.end() ? 0 : lines[static_cast<std::size_t>(field - fields.begin())];
      fail(CareerFault::Unreachable, line, faultKey + ": " + unreached->what);
    }
    faultKey.clear();
  } catch (const LineError& e) {
    // Drops the fields already filled in, so a refused text never hands over part of a career. The
    // fault details are set after it, or they would be wiped too.
    result = CareerReadResult{};
    result.fault = e.fault;
    result.errorLine = e.line;
    result.key = faultKey;
    result.error = e.what;
  }
  return result;
}

}  // namespace kart
