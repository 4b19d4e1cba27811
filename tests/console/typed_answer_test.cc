// How typed lines become numbers and texts: the accepted forms, the lines
// refused with and without a message, and the single rounding of decimals.
#include "console/typed_answer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/harness.h"

namespace kart {
namespace {

using Outcome = TypedNumber::Outcome;

using testing::typed;

struct AcceptedCase {
  std::string line;
  float value;
};

void expectAccepted(const AcceptedCase& c) {
  const TypedNumber result = parseTypedNumber(typed(c.line));
  EXPECT_EQ(result.outcome, Outcome::Accepted) << '"' << c.line << '"';
  EXPECT_EQ(result.value, c.value) << '"' << c.line << '"';
}

TEST(TypedNumber, AcceptsDecimalForms) {
  const AcceptedCase cases[] = {
      {" 12 ", 12},
      {"1 2", 12},
      {"1 000", 1000},
      {"\t\n 7", 7},
      {"1\r2", 12},
      {"- 5", -5},
      {"-5", -5},
      {"+5", 5},
      {"2.", 2},
      {".5", 0.5f},
      {"0.1", 0.1f},
      {"1 . 5", 1.5f},
      {"1.5E2", 150},
      {"1.5e2", 150},
      {"1d2", 100},
      {"1D+2", 100},
      {"2.5E-1", 0.25f},
      {"1 E 2", 100},
      {"1E", 1},
      {"1E+", 1},
      {"1e-", 1},
  };
  for (const auto& c : cases) expectAccepted(c);
}

TEST(TypedNumber, LinesWithoutDigitsGiveZero) {
  const AcceptedCase cases[] = {
      {"", 0}, {"   ", 0}, {"\t\n", 0}, {"-", 0}, {"+", 0}, {".", 0}, {"E5", 0}, {"-.e-3", 0},
  };
  for (const auto& c : cases) expectAccepted(c);
}

TEST(TypedNumber, TypeCharactersThatFit) {
  const AcceptedCase cases[] = {
      {"7%", 7},           {"3!", 3},          {"1.5#", 1.5f},       {"1E2!", 100},
      {"-32768%", -32768}, {"32767%", 32767},  {"40000&", 40000},    {"-2147483648&", -2147483648.0f},
      {"12 %", 12},        {"3! ", 3},         {"&H1F%", 31},        {"&HFFFF%", -1},
  };
  for (const auto& c : cases) expectAccepted(c);
}

TEST(TypedNumber, HexadecimalAndOctalPatterns) {
  const AcceptedCase cases[] = {
      {"&H1F", 31},
      {"&h1f", 31},
      {"&HFFFF", -1},
      {"&H7FFF", 32767},
      {"&H8000", -32768},
      {"&H0000FFFF", -1},  // the value, not the digit count, decides the width
      {"&H10000", 65536},
      {"&HFFFFFFFF", -1},
      {"&H80000000", -2147483648.0f},
      {"&O17", 15},
      {"&o177777", -1},
      {"&17", 15},
      {"&H", 0},  // a pattern without digits is 0
      {"&O", 0},
      {"&", 0},
      {"  &H1F  ", 31},
  };
  for (const auto& c : cases) expectAccepted(c);
}

TEST(TypedNumber, NegativeZeroBecomesZero) {
  for (const char* line : {"-0", "-0.0", "-1E-50", "-.0000000000000000000000000000000000000000000000001"}) {
    const TypedNumber result = parseTypedNumber(typed(line));
    ASSERT_EQ(result.outcome, Outcome::Accepted) << line;
    EXPECT_EQ(result.value, 0.0f) << line;
    EXPECT_FALSE(std::signbit(result.value)) << line;
  }
}

struct RefusedCase {
  std::string line;
  Outcome outcome;
};

TEST(TypedNumber, RefusedLines) {
  const RefusedCase cases[] = {
      {"abc", Outcome::Rejected},
      {"12abc", Outcome::Rejected},
      {"1,5", Outcome::Rejected},
      {"1.2.3", Outcome::Rejected},
      {"5-", Outcome::Rejected},
      {"--5", Outcome::Rejected},
      {"1E2.5", Outcome::Rejected},
      {"7%%", Outcome::Rejected},
      {"12!x", Outcome::Rejected},
      {"12!\r", Outcome::Rejected},  // after the number only blanks, tabs and line feeds
      {"&H1 F", Outcome::Rejected},  // no blanks inside a pattern
      {"&H1G", Outcome::Rejected},
      {"&O8", Outcome::Rejected},
      {"&8", Outcome::Rejected},
      {"-&H1F", Outcome::Rejected},
      {"1.5%", Outcome::TypeMismatch},
      {"1E2%", Outcome::TypeMismatch},
      {"32768%", Outcome::TypeMismatch},
      {"-32769%", Outcome::TypeMismatch},
      {"2147483648&", Outcome::TypeMismatch},
      {"1.0&", Outcome::TypeMismatch},
      {"99999999999999999999999%", Outcome::TypeMismatch},
      {"&H10000%", Outcome::TypeMismatch},
      {"1.5%x", Outcome::TypeMismatch},  // the type character is judged before the rest
      {"1E39", Outcome::Overflow},
      {"-1E39", Outcome::Overflow},
      {"1" + std::string(39, '0'), Outcome::Overflow},
      {"1E99999999999999999999", Outcome::Overflow},
      {"&H100000000", Outcome::Overflow},
      {"&O40000000000", Outcome::Overflow},
      {"1E39x", Outcome::Rejected},  // the rest of the line is judged before the value
  };
  for (const auto& c : cases) {
    const TypedNumber result = parseTypedNumber(typed(c.line));
    EXPECT_EQ(result.outcome, c.outcome) << '"' << c.line << '"';
    EXPECT_EQ(result.value, 0.0f) << '"' << c.line << '"';
  }
}

// The boundary of Overflow is the largest single itself: a decimal just
// above it overflows even though it would round down to it.
TEST(TypedNumber, OverflowStartsJustAboveTheLargestSingle) {
  expectAccepted({"3.4028234663852885981170418348451692544E38", std::numeric_limits<float>::max()});
  expectAccepted({"3.4028234E38", std::numeric_limits<float>::max()});
  EXPECT_EQ(parseTypedNumber(typed("3.40282346638528859811704183484516925441E38")).outcome, Outcome::Overflow);
  EXPECT_EQ(parseTypedNumber(typed("3.4028235E38")).outcome, Outcome::Overflow);
  EXPECT_EQ(parseTypedNumber(typed("-3.4028235E38")).outcome, Outcome::Overflow);
}

// Rounding first to double and then to single would give 1 here: the
// decimal lies just above the halfway point 1 + 2^-24, which a double holds.
TEST(TypedNumber, RoundsTheDecimalOnceToTheNearestSingle) {
  const float aboveOne = std::nextafter(1.0f, 2.0f);
  expectAccepted({"1.0000000596046448", aboveOne});
  expectAccepted({"1.000000059604644775390625", 1.0f});  // the exact half goes to even
  // Digits far beyond those kept for rounding still break the tie.
  expectAccepted({"1.000000059604644775390625" + std::string(250, '0') + "1", aboveOne});
}

TEST(TypedNumber, LongDigitStringsAndHugeExponents) {
  expectAccepted({"1" + std::string(300, '0') + "E-300", 1});
  expectAccepted({"." + std::string(300, '0') + "1E301", 1});
  expectAccepted({"0E99999999999999999999", 0});
  expectAccepted({"1E-99999999999999999999", 0});
  expectAccepted({"1E-45", std::numeric_limits<float>::denorm_min()});
}

TEST(TypedNumberMessage, OnlyOverflowAndTypeMismatchHaveOne) {
  EXPECT_EQ(typedNumberMessage(Outcome::Overflow), "Overflow");
  EXPECT_EQ(typedNumberMessage(Outcome::TypeMismatch), "Type mismatch");
  EXPECT_TRUE(typedNumberMessage(Outcome::Rejected).empty());
  EXPECT_TRUE(typedNumberMessage(Outcome::Accepted).empty());
}

struct TextCase {
  std::string line;
  std::optional<std::string_view> text;  // the bytes of the text, if any
};

TEST(TypedText, QuotesCommasAndTrimming) {
  const TextCase cases[] = {
      {"  Ana Maria  ", "Ana Maria"},
      {"\"  Ana, Maria  \"", "  Ana, Maria  "},
      {"\"Ana", "Ana"},
      {"\"Ana\"  \t", "Ana"},
      {" \t\n\"Ana\"", "Ana"},
      {"\"\"", ""},
      {"", ""},
      {"    ", ""},
      {"\tAna", "Ana"},
      {"Ana\t", "Ana\t"},  // only blanks are trimmed at the end
      {"Ana \"M\"", "Ana \"M\""},
      {"Jos\x82", "Jos\x82"},
      {"Ana, Maria", std::nullopt},
      {",", std::nullopt},
      {"\"Ana\" x", std::nullopt},
      {"\"Ana\",", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<Text> expected = c.text ? std::optional(typed(*c.text)) : std::nullopt;
    EXPECT_EQ(parseTypedText(typed(c.line)), expected) << '"' << c.line << '"';
  }
}

}  // namespace
}  // namespace kart
