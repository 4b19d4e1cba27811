// The screens' form: a table of lines in their own colours with the colours
// in force coming back, items printed each by the fit rule, and source texts
// in UTF-8 told apart from code page texts by their types.
#include "console/screen_table.h"

#include <array>
#include <string>
#include <string_view>
#include <type_traits>

#include <gtest/gtest.h>

#include "support/harness.h"

namespace kart {
namespace {

using testing::rowText;

// What the text type is for: no UTF-8 passes for a code page text, nor the
// other way round, without a conversion.
static_assert(!std::is_convertible_v<std::string, Text>);
static_assert(!std::is_convertible_v<const char*, Text>);
static_assert(!std::is_convertible_v<std::string_view, TextView>);
static_assert(!std::is_convertible_v<Text, std::string_view>);

TEST(ScreenTable, LineInItsOwnColorPutsBackTheColorsInForce) {
  TextScreen s;
  s.setColors(Color::Red, Color::Black);
  constexpr std::array<ScreenLine, 3> lines = {{
      {2, 3, "ab"},
      {3, 3, "cd", Color::Green},
      {4, 3, "ef"},
  }};
  printLines(s, lines);
  EXPECT_EQ(s.cell(2, 3).foreground, static_cast<std::uint8_t>(Color::Red));
  EXPECT_EQ(s.cell(3, 4).foreground, static_cast<std::uint8_t>(Color::Green));
  EXPECT_EQ(s.cell(4, 3).foreground, static_cast<std::uint8_t>(Color::Red));
  EXPECT_EQ(s.foreground(), Color::Red);
  EXPECT_EQ(s.cursorRow(), 5);
  EXPECT_EQ(s.cursorColumn(), 1);
}

// A label that fills its row to column 80 sends the value after it to the
// next row, where the line then ends.
TEST(ScreenTable, EachItemFollowsTheFitRuleOnItsOwn) {
  TextScreen s;
  printAt(s, 5, 70, "Dinheiro : ", std::int32_t{225000}, kLineEnd);
  EXPECT_EQ(rowText(s, 5).substr(69), "Dinheiro : ");
  EXPECT_EQ(rowText(s, 6).substr(0, 8), " 225000 ");
  EXPECT_EQ(s.cursorRow(), 7);
  EXPECT_EQ(s.cursorColumn(), 1);
}

TEST(ScreenTable, SourceTextIsConvertedAndGameTextPrintedAsItIs) {
  TextScreen s;
  printAt(s, 1, 1, "Prêmio ", "Prêmio"_cp);
  printInColor(s, Color::Green, std::int16_t{3}, kLineEnd);
  EXPECT_EQ(rowText(s, 1).substr(0, 18), "Prêmio Prêmio 3 ");  // ê is two bytes of UTF-8
  EXPECT_EQ(s.cell(1, 15).foreground, static_cast<std::uint8_t>(Color::Green));
  EXPECT_EQ(s.foreground(), Color::LightGrey);
}

}  // namespace
}  // namespace kart
