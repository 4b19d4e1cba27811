// The number format of the screens: sign position, 7-digit rounding, trailing
// zeros, plain and exponent forms, checked on exact texts and, over a sample
// of the whole single range, on the properties every text must have.
#include "console/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace kart {
namespace {

struct IntegerCase {
  std::int32_t value;
  const char* text;
};

TEST(FormatNumber, Int32GivesSignPositionAndAllDigits) {
  const IntegerCase cases[] = {
      {225000, " 225000"}, {-475000, "-475000"},         {0, " 0"},
      {1, " 1"},           {-2147483648, "-2147483648"}, {2147483647, " 2147483647"},
      {100000000, " 100000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
}

TEST(FormatNumber, Int16GivesSignPositionAndAllDigits) {
  const IntegerCase cases[] = {{1, " 1"}, {0, " 0"}, {-32768, "-32768"}, {32767, " 32767"}, {-7, "-7"}};
  for (const auto& c : cases) EXPECT_EQ(formatNumber(static_cast<std::int16_t>(c.value)), c.text) << c.value;
}

struct SingleCase {
  float value;
  const char* text;
};

// The worked examples of the screens, computed in single precision as the
// game computes them.
TEST(FormatNumber, SinglesOfTheScreens) {
  const SingleCase cases[] = {
      {2002.0f, " 2002"},
      {0.0f, " 0"},
      {70000.0f, " 70000"},
      {-1.0f, "-1"},
      {0.2f, " .2"},
      {-0.8f, "-.8"},
      {8.0f / 7.0f, " 1.142857"},
      {84.5f / 7.0f, " 12.07143"},
      {33.6f / 7.0f, " 4.8"},
      {2.0f / 3.0f, " .6666667"},
      {1234567.5f, " 1234568"},
      {1000000.0f, " 1000000"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {0.1234567f, " .1234567"},
      {0.01234567f, " 1.234567E-02"},
      {0.0000001f, " .0000001"},
      {0.00000001f, " 1E-08"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
}

TEST(FormatNumber, SingleEdges) {
  const SingleCase cases[] = {
      // Whole numbers below 10^7 keep every digit and no point.
      {9999999.0f, " 9999999"},
      {8388607.0f, " 8388607"},
      // 0.01 as a single is 0.0099999997764…: the 7 nines carry over.
      {0.01f, " .01"},
      // Eight places after the point are one too many for the plain form.
      {0.00000012f, " 1.2E-07"},
      {-0.00000012f, "-1.2E-07"},
      {99999992.0f, " 9.999999E+07"},
      {16777216.0f, " 1.677722E+07"},
      {-12345678.0f, "-1.234568E+07"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      {std::numeric_limits<float>::min(), " 1.175494E-38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      // A 7-digit half of the exact value rounds away from zero.
      {0.5f, " .5"},
      {2.5f, " 2.5"},
      {4194304.5f, " 4194305"},
      {-4194304.5f, "-4194305"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
}

TEST(FormatNumber, NegativeZeroGivesBlankAndZero) { EXPECT_EQ(formatNumber(-0.0f), " 0"); }

// Over a spread of bit patterns covering every binade, each text must read
// back to within half a unit of its 7th digit of the value, and have the
// shape of the rule: sign position, no 0 before the point, no trailing zero
// after it, exponent form only beyond 7 digits on either side.
TEST(FormatNumber, EveryTextIsTheValueToSevenDigitsInTheRuleShape) {
  for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 32749) {
    for (const bool negative : {false, true}) {
      const float value = std::bit_cast<float>(bits | (negative ? 0x80000000u : 0u));
      const std::string text = formatNumber(value);
      SCOPED_TRACE(testing::Message() << std::hex << bits << " " << text);
      ASSERT_GE(text.size(), 2u);
      ASSERT_LE(text.size(), 13u);
      EXPECT_EQ(text[0], negative ? '-' : ' ');
      EXPECT_NE(text.substr(1, 2), "0.");

      const std::size_t mark = text.find('E');
      const std::string mantissa = text.substr(1, mark == std::string::npos ? std::string::npos : mark - 1);
      std::string digits;
      for (const char c : mantissa) {
        if (c != '.') digits += c;
      }
      const std::size_t firstSignificant = digits.find_first_not_of('0');
      ASSERT_NE(firstSignificant, std::string::npos);
      EXPECT_LE(digits.size() - firstSignificant, 7u);
      if (mantissa.find('.') != std::string::npos) {
        EXPECT_NE(mantissa.back(), '0');
      }
      if (mark != std::string::npos) {
        EXPECT_NE(mantissa[0], '0');
        EXPECT_TRUE(mantissa.size() == 1 || mantissa[1] == '.');
        EXPECT_TRUE(text[mark + 1] == '+' || text[mark + 1] == '-');
        EXPECT_GE(text.size() - mark - 2, 2u);
      }

      // Half a unit in the 7th significant digit of the value.
      const double magnitude = std::fabs(static_cast<double>(value));
      const double halfUnit = 0.5 * std::pow(10.0, std::floor(std::log10(magnitude)) - 6);
      const double readBack = std::strtod(text.substr(1).c_str(), nullptr);
      EXPECT_LE(std::fabs(readBack - magnitude), halfUnit * (1 + 1e-9));
    }
  }
}

}  // namespace
}  // namespace kart
