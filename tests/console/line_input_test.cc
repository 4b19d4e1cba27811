// Line input: editing keys, the screen layout of typed and rejected lines,
// pauses and the keys they leave queued, the break and the end of input.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace kart {
namespace {

using testing::Harness;
using testing::rowText;
using testing::typed;

// A row of nothing but blanks gives "": find_last_not_of returns npos there, and npos + 1 wraps to
// 0, so substr keeps no characters.
std::string trimmed(const TextScreen& s, int row) {
  std::string t = rowText(s, row);
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

// Control keys as the terminal sends them.
constexpr char kHome[] = "\x0b";
constexpr char kEnd[] = "\x0e";
constexpr char kLeft[] = "\x1d";
constexpr char kRight[] = "\x1c";
constexpr char kWordLeft[] = "\x02";
constexpr char kWordRight[] = "\x06";
constexpr char kDeleteToEnd[] = "\x05";
constexpr char kClear[] = "\x15";
constexpr char kInsert[] = "\x12";
constexpr char kBackspace[] = "\x7f";
// Unlike the one-byte keys above, this one is a sequence of four bytes, so it has to reach the
// decoder whole to count as one key.
constexpr char kDelete[] = "\x1b[3~";

struct EditCase {
  const char* name;
  std::vector<std::string> keys;  // each element arrives on its own
  std::string line;
  // Cases that leave this out still check the bell: the test compares the exact count, so an
  // unexpected ring fails them.
  int bells = 0;
};

// GoogleTest finds this overload through the namespace of EditCase and prints the name in a
// failure, rather than the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditingKeys : public ::testing::TestWithParam<EditCase> {};

// The whole script, with Enter last, is set up before readLine runs, so the call returns the
// edited line without further input. The prompt starts in column 5, which puts the first typed
// character in column 7 and lets the tab cases tell positions in the line from screen columns.
TEST_P(EditingKeys, GiveTheLine) {
  Harness h;
  for (const auto& k : GetParam().keys) h.terminal.type(k);
  h.terminal.type("\r");
  h.screen().moveCursor(5, 5);
  EXPECT_EQ(h.console.readLine("? "), typed(GetParam().line));
  EXPECT_EQ(h.terminal.bells, GetParam().bells);
}

// Tab stops count from the start of the line: after "abc" the tab fills positions 3 to 7 with five
// blanks, and after eight characters it adds eight more to reach 16. In LeftTurnsInsertOff the
// inserted X gives "Xabc", Left goes back onto the X, and Y then overwrites it, which shows that
// insert mode has ended. The literal before "b" is split because b is a hex digit and would
// otherwise be read as part of the \xb2 escape.
INSTANTIATE_TEST_SUITE_P(
    LineInput, EditingKeys,
    ::testing::Values(
        EditCase{"BackspaceAtStartDeletesUnderCursor", {"abc", kHome, kBackspace}, "bc"},
        EditCase{"BackspaceDeletesBefore", {"abc", kLeft, kBackspace}, "ac"},
        EditCase{"RightAtEndAddsABlank", {"abc", kRight, "x"}, "abc x"},
        EditCase{"TabToNextMultipleOf8", {"abc", "\t", "x"}, "abc     x"},
        EditCase{"TabAtAStopAddsEight", {"abcdefgh", "\t", "x"}, "abcdefgh        x"},
        EditCase{"WordRightFromStart", {"ab  cd", kHome, kWordRight, "X"}, "ab  Xd"},
        EditCase{"WordRightWithoutWordGoesToEnd", {"ab  ", kHome, kWordRight, kWordRight, "X"}, "ab  X"},
        EditCase{"WordLeft", {"ab cd", kWordLeft, "X"}, "ab Xd"},
        EditCase{"WordLeftOverBlanks", {"ab cd  ", kWordLeft, kWordLeft, "X"}, "Xb cd  "},
        EditCase{"OverwriteIsTheDefault", {"abc", kHome, "X"}, "Xbc"},
        EditCase{"InsertMode", {"abc", kHome, kInsert, "XY"}, "XYabc"},
        EditCase{"LeftTurnsInsertOff", {"abc", kHome, kInsert, "X", kLeft, "Y"}, "Yabc"},
        EditCase{"HomeAndEnd", {"abc", kHome, kEnd, "d"}, "abcd"},
        EditCase{"DeleteToEnd", {"abcdef", kHome, kRight, kRight, kDeleteToEnd}, "ab"},
        EditCase{"ClearWholeLine", {"abc", kClear, "d"}, "d"},
        EditCase{"DeleteUnderCursor", {"abc", kHome, kDelete}, "bc"},
        EditCase{"DeleteAtEndDoesNothing", {"abc", kDelete}, "abc"},
        EditCase{"ControlCharactersAreTyped", {"a\x01\x1a"}, "a\x01\x1a"},
        EditCase{"SuperscriptTwoIsDropped", {"a\xc2\xb2" "b"}, "ab"},
        EditCase{"AccentsAreCodePage850", {"Jo\xc3\xa3o"}, "Jo\xc6o"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// At 255 characters the line is full. Characters already waiting are typed as
// runs of up to 16; a run that would pass the limit is typed up to it with one
// bell, so a long paste keeps its first 255 characters.
INSTANTIATE_TEST_SUITE_P(
    LineLimit, EditingKeys,
    ::testing::Values(
        EditCase{"CharacterOnAFullLineRings", {std::string(255, 'a'), "b", kBackspace}, std::string(254, 'a'), 1},
        EditCase{"RunIsTypedUpToTheLimit", {std::string(250, 'a'), "123456789"}, std::string(250, 'a') + "12345", 1},
        EditCase{"OverwritingRunIsCutAtTheLimit",
                 {std::string(252, 'a'), kLeft, kLeft, "123456789"},
                 std::string(250, 'a') + "12345",
                 1},
        EditCase{"InsertingRunIsCutAtTheLimit",
                 {std::string(252, 'a'), kHome, kInsert, "123456789"},
                 "123" + std::string(252, 'a'),
                 1},
        // The first run of 16 passes the limit; the run of the last 4 finds the
        // line full and rings again.
        EditCase{"RunsOf16",
                 {std::string(240, 'a'), std::string(16, 'b') + "cdef"},
                 std::string(240, 'a') + std::string(15, 'b'),
                 2}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// What each key leaves of insert mode, the bell and the text, seen on the
// screen while line input waits for the next key.
struct KeyEffectCase {
  const char* name;
  std::string key;
  CursorShape shape;  // HalfBlock: insert mode stayed on
  // An exact count: 0 means that the key must be silent.
  int bells;
  const char* shown;  // the row after the prompt, trailing blanks dropped
};

void PrintTo(const KeyEffectCase& c, std::ostream* os) { *os << c.name; }

class KeyEffects : public ::testing::TestWithParam<KeyEffectCase> {};

// Each key meets the same state: "abc" typed, the cursor on the c, insert mode on. So a character
// gives "abxc", Backspace takes the b, Delete takes the c, and Tab inserts six blanks to move the
// c from position 2 to position 8.
TEST_P(KeyEffects, OnInsertModeBellAndText) {
  const KeyEffectCase& c = GetParam();
  Harness h;
  h.terminal.type("abc");
  h.terminal.type(kLeft);
  h.terminal.type(kInsert);
  h.terminal.type(c.key);
  h.screen().moveCursor(3, 1);
  // The script holds no Enter, so line input runs out of keys and leaves by ProgramExit. What it
  // showed while waiting stays in terminal.last, and the checks below read that.
  EXPECT_THROW(h.console.readLine("> "), ProgramExit);
  const TextScreen& last = h.terminal.last;
  EXPECT_EQ(last.cursorShape(), c.shape);
  EXPECT_EQ(h.terminal.bells, c.bells);
  // With no text left, the blank that ends the prompt is a trailing blank as well and gets
  // trimmed, so the expected row is ">" rather than "> ".
  EXPECT_EQ(trimmed(last, 3), std::string(*c.shown ? "> " : ">") + c.shown);
}

constexpr auto kOn = CursorShape::HalfBlock;
constexpr auto kOff = CursorShape::Underline;

// Three groups: keys that edit or show something and keep insert mode, keys that end it silently,
// and keys line input has no use for, which ring once and change neither the mode nor the text. In
// AltLetter the literal is split because a is a hex digit and would otherwise be taken into the
// \x1b escape.
INSTANTIATE_TEST_SUITE_P(
    LineInput, KeyEffects,
    ::testing::Values(
        KeyEffectCase{"Character", "x", kOn, 0, "abxc"},
        KeyEffectCase{"Backspace", kBackspace, kOn, 0, "ac"},
        KeyEffectCase{"Delete", kDelete, kOn, 0, "ab"},
        KeyEffectCase{"Tab", "\t", kOn, 0, "ab      c"},
        KeyEffectCase{"Legend", "\x14", kOn, 0, "abc"},
        KeyEffectCase{"FunctionKey", "\x1bOP", kOn, 0, "abc"},
        KeyEffectCase{"InsertAgain", kInsert, kOff, 0, "abc"},
        KeyEffectCase{"Left", kLeft, kOff, 0, "abc"},
        KeyEffectCase{"Right", kRight, kOff, 0, "abc"},
        KeyEffectCase{"Home", kHome, kOff, 0, "abc"},
        KeyEffectCase{"End", kEnd, kOff, 0, "abc"},
        KeyEffectCase{"WordLeft", kWordLeft, kOff, 0, "abc"},
        KeyEffectCase{"WordRight", kWordRight, kOff, 0, "abc"},
        KeyEffectCase{"DeleteToEnd", kDeleteToEnd, kOff, 0, "ab"},
        KeyEffectCase{"Escape", kClear, kOff, 0, ""},
        KeyEffectCase{"CtrlJ", "\n", kOff, 0, "abc"},
        KeyEffectCase{"Up", "\x1b[A", kOn, 1, "abc"},
        KeyEffectCase{"PageUp", "\x1b[5~", kOn, 1, "abc"},
        KeyEffectCase{"CtrlG", "\x07", kOn, 1, "abc"},
        KeyEffectCase{"CtrlL", "\x0c", kOn, 1, "abc"},
        KeyEffectCase{"ShiftTab", "\x1b[Z", kOn, 1, "abc"},
        KeyEffectCase{"AltLetter", "\x1b" "a", kOn, 1, "abc"},
        KeyEffectCase{"CtrlHome", "\x1b[1;5H", kOn, 1, "abc"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(LineInput, CtrlTShowsAndHidesTheLegendOverRow25) {
  Harness h;
  h.screen().moveCursor(25, 1);
  h.screen().printText("bottom", false);
  h.terminal.type("\x14");
  h.screen().moveCursor(3, 1);
  EXPECT_THROW(h.console.readLine(""), ProgramExit);
  const TextScreen& shown = h.terminal.last;
  EXPECT_TRUE(shown.legendShown());
  // The row's text comes from the legend while it is shown, with the numbers eight columns apart:
  // 1 in column 1, 2 in column 9, 10 in column 73. The cell read below still holds the stored
  // character.
  EXPECT_EQ(trimmed(shown, 25), "1       2       3       4       5       6       7       8       9       10");
  EXPECT_EQ(shown.cell(25, 1).character, 'b');  // the row itself is kept under the legend

  // A fresh harness for the second half, because the first one has already run to the end of its
  // input.
  Harness g;
  g.terminal.type("\x14");
  g.terminal.type("\x14");
  EXPECT_THROW(g.console.readLine(""), ProgramExit);
  EXPECT_FALSE(g.terminal.last.legendShown());
}

TEST(LineInput, LoneEscClearsTheLineOnceItsTimeoutPasses) {
  Harness h;
  h.terminal.type("abc");
  // Esc has to arrive in a piece of its own. Joined to the letter after it, it would be read as an
  // Alt key, which rings and leaves the text alone.
  h.terminal.type("\x1b");
  h.terminal.type("d\r");
  EXPECT_EQ(h.console.readLine(""), typed("d"));
}

TEST(LineInput, FullQueueRefusesKeysWithTheBellButAPressStillEndsAPause) {
  Harness h;
  // Three keys more than the queue holds: waitForKey takes in the whole burst, the queue fills to
  // its capacity, and each of the three refused keys rings once.
  h.terminal.type(std::string(Console::kQueueCapacity + 3, 'a'));
  h.console.waitForKey();
  EXPECT_EQ(h.console.queuedKeys(), Console::kQueueCapacity);
  EXPECT_EQ(h.terminal.bells, 3);
  h.terminal.duringPause("b");
  const auto start = h.clock.nowNanos();
  h.console.pauseSeconds(3);
  // The pause would last 55 ticks, about 3 s. The refused "b" ends it within 100 ms and adds the
  // fourth bell, so a press counts for the pause even when the queue has no room for it.
  EXPECT_LT(h.clock.nowNanos() - start, 100'000'000);
  EXPECT_EQ(h.terminal.bells, 4);
}

TEST(LineInput, EnterAloneGivesZeroOrEmptyAtOnce) {
  Harness h;
  h.terminal.type("\r");
  h.terminal.type("\r");
  // An empty line is accepted as 0 rather than rejected, so the second Enter is still there for
  // the text below.
  EXPECT_EQ(h.console.readNumber("n"), 0.0f);
  EXPECT_EQ(h.console.readText("t"), typed(""));
}

TEST(LineInput, TypingToColumn80BlanksTheNextRowAndPutsTheCursorThere) {
  Harness h;
  h.screen().moveCursor(11, 1);
  h.screen().printText("junk", false);
  // Columns 22 to 80 hold 59 characters, so the last x lands exactly in column 80.
  h.terminal.type(std::string(59, 'x'));
  h.screen().moveCursor(10, 5);
  // 17 characters: the line starts in column 22. The input then ends.
  EXPECT_THROW(h.console.readLine("Digite seu nome: "), ProgramExit);
  const TextScreen& last = h.terminal.last;  // as shown while waiting for more keys
  EXPECT_EQ(last.cell(10, 22).character, 'x');
  EXPECT_EQ(last.cell(10, 80).character, 'x');
  // Of "junk", just the cell under the cursor gives way; the "u" beside it has to survive.
  EXPECT_EQ(last.cell(11, 1).character, ' ');
  EXPECT_EQ(last.cell(11, 2).character, 'u');
  EXPECT_EQ(last.cursorRow(), 11);
  EXPECT_EQ(last.cursorColumn(), 1);
  EXPECT_TRUE(last.cursorShown());
}

TEST(LineInput, LineEndingInColumn80OnRow24ScrollsToShowTheCursor) {
  Harness h;
  h.screen().moveCursor(1, 1);
  h.screen().printText("top", false);
  // The prompt takes columns 1 and 2, and 78 characters fill columns 3 to 80. The cursor then
  // needs a row below row 24, so the text scrolls up one row and the line ends up on row 23.
  h.terminal.type(std::string(78, 'y'));
  h.screen().moveCursor(24, 1);
  EXPECT_THROW(h.console.readLine("> "), ProgramExit);
  const TextScreen& last = h.terminal.last;
  EXPECT_EQ(trimmed(last, 23), "> " + std::string(78, 'y'));
  EXPECT_EQ(last.cursorRow(), 24);
  EXPECT_EQ(last.cursorColumn(), 1);
  EXPECT_EQ(trimmed(last, 1), "");  // "top" scrolled away
}

// Column 80 and the row below it: the cursor never stays in the row-full
// state, and moving back from column 1 goes to column 80 of the row above.
TEST(LineInput, EditingAroundColumn80) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // after 59 x's, which end in column 80
    int row, column;                // the cursor while waiting for more
    const char* row11;              // the first two cells of the row below
  };
  // The 59 x's fill row 10 from column 22. In BackFromColumn1 the y takes the cursor to column 2
  // of row 11; the first Left goes to column 1 and the second to column 80 of row 10. In the
  // insert case z takes column 22, the x's shift right by one, and the last of them moves to
  // column 1 of row 11.
  const Case cases[] = {
      {"AtTheEnd", {}, 11, 1, "  "},
      {"OneMore", {"y"}, 11, 2, "y "},
      {"BackFromColumn1", {"y", kLeft, kLeft}, 10, 80, "y "},
      {"BackspaceAtTheEnd", {kBackspace}, 10, 80, "  "},
      {"HomeThenEnd", {kHome, kEnd}, 11, 1, "  "},
      {"RightOverColumn80", {kHome, kEnd, kLeft, kRight}, 11, 1, "  "},
      {"InsertPushesTheLastOneDown", {kHome, kInsert, "z"}, 10, 23, "x "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.screen().moveCursor(11, 1);
    // The two leading blanks keep the first two cells of the row free, so that row11 shows just
    // what typing puts there. The "l" of "old" is in column 4, beyond any text these cases type.
    h.screen().printText("  old", false);
    h.terminal.type(std::string(59, 'x'));
    for (const auto& k : c.keys) h.terminal.type(k);
    h.screen().moveCursor(10, 5);
    EXPECT_THROW(h.console.readLine("Digite seu nome: "), ProgramExit);
    const TextScreen& last = h.terminal.last;
    EXPECT_EQ(last.cursorRow(), c.row);
    EXPECT_EQ(last.cursorColumn(), c.column);
    EXPECT_EQ(rowText(last, 11).substr(0, 2), c.row11);
    EXPECT_EQ(last.cell(11, 4).character, 'l');  // what lies beyond the line stays
  }
}

TEST(LineInput, EnterGoesBelowTheRowOfTheCursorNotOfTheLine) {
  Harness h;
  h.terminal.type(std::string(70, 'x'));
  h.terminal.type(kHome);
  h.terminal.type("\r");
  h.screen().moveCursor(10, 1);
  EXPECT_EQ(h.console.readLine("> ").size(), 70u);
  EXPECT_EQ(h.screen().cursorRow(), 11);
  EXPECT_EQ(h.screen().cursorColumn(), 1);
  // The cursor is shown while line input waits and is hidden again once it returns.
  EXPECT_FALSE(h.screen().cursorShown());
}

TEST(LineInput, PromptEndingInColumn80StartsTheLineOnTheNextRow) {
  Harness h;
  h.screen().moveCursor(11, 1);
  h.screen().printText("zz", false);
  // Ten characters from column 71 end in column 80. The line therefore starts in column 1 of row
  // 11, and putting the cursor there blanks the first "z".
  h.screen().moveCursor(10, 71);
  EXPECT_THROW(h.console.readLine("0123456789"), ProgramExit);
  EXPECT_EQ(h.terminal.last.cursorRow(), 11);
  EXPECT_EQ(h.terminal.last.cursorColumn(), 1);
  EXPECT_EQ(trimmed(h.terminal.last, 11), " z");

  Harness g;
  g.terminal.type("ab\r");
  g.screen().moveCursor(10, 71);
  EXPECT_EQ(g.console.readLine("0123456789"), typed("ab"));
  EXPECT_EQ(trimmed(g.screen(), 11), "ab");
  EXPECT_EQ(g.screen().cursorRow(), 12);
}

// Enter moves to row 11, which is left as it was, "keep" included; the message goes on row 12. The
// prompt is then written again from column 1 of row 13, not from column 5 where it first stood.
TEST(LineInput, RejectedLineLayout) {
  Harness h;
  h.screen().moveCursor(11, 1);
  h.screen().printText("keep", false);
  h.terminal.type("abc\r");
  h.terminal.type("7\r");
  h.screen().moveCursor(10, 5);
  EXPECT_EQ(h.console.readNumber("Nr: "), 7.0f);
  EXPECT_EQ(trimmed(h.screen(), 10), "    Nr: abc");
  EXPECT_EQ(trimmed(h.screen(), 11), "keep");
  EXPECT_EQ(trimmed(h.screen(), 12), "Redo from start");
  EXPECT_EQ(trimmed(h.screen(), 13), "Nr: 7");
  EXPECT_EQ(h.screen().cursorRow(), 14);
}

TEST(LineInput, RejectedLineWithMessageLayout) {
  Harness h;
  // 1E39 is a well-formed number but lies beyond the largest single, about 3.4E38. The extra
  // "Overflow" row pushes "Redo from start" and the new prompt down by one row each.
  h.terminal.type("1E39\r");
  h.terminal.type("2\r");
  h.screen().moveCursor(10, 5);
  EXPECT_EQ(h.console.readNumber("Nr: "), 2.0f);
  EXPECT_EQ(trimmed(h.screen(), 12), "Overflow");
  EXPECT_EQ(trimmed(h.screen(), 13), "Redo from start");
  EXPECT_EQ(trimmed(h.screen(), 14), "Nr: 2");
}

TEST(LineInput, RejectedLineOnRow23Scrolls) {
  Harness h;
  h.terminal.type("x\r");
  // From row 23 the message would fall on row 25 and the new prompt on row 26. Two rows of
  // scrolling bring the prompt to row 24 and move the rejected line up to row 21.
  h.screen().moveCursor(23, 1);
  EXPECT_THROW(h.console.readNumber("P "), ProgramExit);
  const TextScreen& asked = h.terminal.last;  // waiting for the second line
  EXPECT_EQ(trimmed(asked, 21), "P x");
  EXPECT_EQ(trimmed(asked, 22), "");
  EXPECT_EQ(trimmed(asked, 23), "Redo from start");
  EXPECT_EQ(trimmed(asked, 24), "P");
  EXPECT_EQ(asked.cursorColumn(), 3);
}

// An unquoted comma and text after the closing quote are both rejected. Quotes around the whole
// text make the comma part of it; they stay on the screen but are not in the result. Each rejected
// line takes three rows: itself, the row passed over and the message.
TEST(LineInput, RejectedTextIsAskedAgainFromTheRowBelowRedoFromStart) {
  Harness h;
  h.terminal.type("Ana, Maria\r");
  h.terminal.type("\"Ana\" x\r");
  h.terminal.type("\"Ana, Maria\"\r");
  h.screen().moveCursor(5, 5);
  EXPECT_EQ(h.console.readText("Nome: "), typed("Ana, Maria"));
  EXPECT_EQ(trimmed(h.screen(), 5), "    Nome: Ana, Maria");
  EXPECT_EQ(trimmed(h.screen(), 7), "Redo from start");
  EXPECT_EQ(trimmed(h.screen(), 8), "Nome: \"Ana\" x");
  EXPECT_EQ(trimmed(h.screen(), 10), "Redo from start");
  EXPECT_EQ(trimmed(h.screen(), 11), "Nome: \"Ana, Maria\"");
  EXPECT_EQ(h.screen().cursorRow(), 12);
}

TEST(LineInput, InsertModeShowsTheHalfBlockCursor) {
  Harness h;
  h.terminal.type(kInsert);
  EXPECT_THROW(h.console.readLine(""), ProgramExit);
  EXPECT_EQ(h.terminal.last.cursorShape(), CursorShape::HalfBlock);
  Harness g;
  EXPECT_THROW(g.console.readNumber(""), ProgramExit);
  EXPECT_EQ(g.terminal.last.cursorShape(), CursorShape::Underline);
}

TEST(Pauses, LastTheirTicksWithoutAKey) {
  // Ticks are the seconds times about 18.2065, rounded to nearest: 3 s is 54.6 and gives 55, while
  // 2 s is 36.4 and gives 36.
  for (auto [seconds, ticks] : {std::pair{1, 18}, {2, 36}, {3, 55}, {8, 146}}) {
    EXPECT_EQ(Console::pauseTicks(seconds), ticks);
    Harness h;
    const auto start = h.clock.nowNanos();
    h.console.pauseSeconds(seconds);
    // The divisor is the length of one tick in nanoseconds, about 54.925 ms. A pause may fall
    // short of its count by up to one tick but must not run over it; the 1e-6 allows for
    // floating-point rounding.
    const double lasted = static_cast<double>(h.clock.nowNanos() - start) / (65536e9 / 1193182);
    EXPECT_GE(lasted, ticks - 1) << seconds;
    EXPECT_LE(lasted, ticks + 1e-6) << seconds;
  }
}

TEST(Pauses, KeyEndsThePauseAndStaysQueued) {
  Harness h;
  h.terminal.duringPause("q");
  const auto start = h.clock.nowNanos();
  h.console.pauseSeconds(2);
  EXPECT_LT(h.clock.nowNanos() - start, 100'000'000);
  EXPECT_EQ(h.console.queuedKeys(), 1u);
  h.screen().moveCursor(3, 1);
  // The queued "q" is echoed after the prompt, but without an Enter the line stays open until the
  // input ends.
  EXPECT_THROW(h.console.readLine("Nome: "), ProgramExit);
  EXPECT_EQ(trimmed(h.terminal.last, 3), "Nome: q");
}

// The first bare press ends the pause and the second ends waitForKey. Had either left a key in the
// queue, the count of 0 below would fail, and "7" might not be the whole answer.
TEST(Pauses, APressThatTypesNothingEndsAPauseOrAKeyWaitAndLeavesNothing) {
  Harness h;
  h.terminal.barePress();
  h.terminal.barePress();
  h.terminal.type("7\r");
  const auto start = h.clock.nowNanos();
  h.console.pauseSeconds(2);
  EXPECT_LT(h.clock.nowNanos() - start, 100'000'000);
  h.console.waitForKey();
  EXPECT_EQ(h.console.queuedKeys(), 0u);
  EXPECT_EQ(h.console.readNumber("a"), 7.0f);
}

TEST(Pauses, LetterThatEndedAPauseStandsAfterTheNextPrompt) {
  Harness h;
  h.terminal.duringPause("q");
  h.terminal.type("rs\r");
  h.console.pauseSeconds(3);
  h.screen().moveCursor(3, 1);
  EXPECT_EQ(h.console.readText("Nome: "), typed("qrs"));
  EXPECT_EQ(trimmed(h.screen(), 3), "Nome: qrs");
}

// Each Enter ends one pause and stays queued, so the two later inputs return at once, in order,
// with 0 and the empty text.
TEST(Pauses, EachEnterAnswersOneLaterLineInput) {
  Harness h;
  h.terminal.duringPause("\r");
  h.terminal.duringPause("\r");
  h.console.pauseSeconds(1);
  h.console.pauseSeconds(1);
  EXPECT_EQ(h.console.readNumber("a"), 0.0f);
  EXPECT_EQ(h.console.readText("b"), typed(""));
  EXPECT_EQ(h.console.queuedKeys(), 0u);
}

TEST(Pauses, KeysAlreadyQueuedDoNotShortenAPause) {
  Harness h;
  h.terminal.type("ab");
  // This moves "ab" from the terminal into the console's queue, so that the pause starts with keys
  // waiting. Only a new press may end a pause.
  h.console.waitForKey();
  const auto start = h.clock.nowNanos();
  h.console.pauseSeconds(1);
  // One second is 18 ticks, and the pause may fall one tick short, hence 17 ticks of 54.925 ms as
  // the lower limit.
  EXPECT_GE(h.clock.nowNanos() - start, 17 * 54'925'000);
  EXPECT_EQ(h.console.queuedKeys(), 2u);
}

TEST(Pauses, ZeroOrNegativeWaitsForAKey) {
  Harness h;
  h.terminal.type("k");
  h.console.pauseSeconds(0);
  EXPECT_EQ(h.console.queuedKeys(), 1u);
  // The wait must carry no deadline: with no seconds to count, the key alone ends it, and like any
  // key that ends a pause it stays queued.
  EXPECT_EQ(h.terminal.timedWaits, 0);
}

TEST(Break, CtrlCEndsTheProgramWithStatus0) {
  Harness h;
  h.terminal.type("abc\x03");
  // This key answers "Hit any key". If it were not taken, scriptDone below would be false.
  h.terminal.type("z");
  h.screen().moveCursor(20, 15);
  try {
    h.console.readNumber("Sua Escolha : ");
    // Without this, a readNumber that returned normally would skip the status check in the handler
    // unnoticed.
    FAIL() << "line input returned after the break";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_EQ(trimmed(h.screen(), 20), "              Sua Escolha : abc*Break*");
  EXPECT_EQ(trimmed(h.screen(), 21), "Hit any key to return to system");
  EXPECT_EQ(h.screen().cursorRow(), 22);
  EXPECT_TRUE(h.terminal.scriptDone());
}

// Keys still arriving just after the break are not the answer to "Hit any
// key"; the key that answers is not shown.
TEST(Break, KeysDuringTheBriefDelayAreDiscarded) {
  Harness h;
  h.terminal.type("\x03");
  // These arrive in the delay after the break. If one of them counted as the answer, the "z" would
  // be left in the script and scriptDone would fail.
  h.terminal.duringPause("qq");
  h.terminal.type("z");
  h.screen().moveCursor(5, 1);
  EXPECT_THROW(h.console.readLine("> "), ProgramExit);
  EXPECT_TRUE(h.terminal.scriptDone());
  EXPECT_EQ(trimmed(h.screen(), 5), "> *Break*");
  EXPECT_EQ(trimmed(h.screen(), 6), "Hit any key to return to system");
  // The row below the message stays empty, so the key that answered was not echoed.
  EXPECT_EQ(trimmed(h.screen(), 7), "");
  EXPECT_EQ(h.screen().cursorRow(), 7);
  EXPECT_EQ(h.screen().cursorColumn(), 1);
}

TEST(Break, MessagesUseRow25AndScrollTheWholeScreen) {
  Harness h;
  h.terminal.type("\x03");
  h.terminal.type("z");
  // Line input keeps to row 24, but here the message goes on row 25. The line end after it scrolls
  // everything up one row, which leaves the prompt on row 23, the message on row 24 and the cursor
  // on row 25.
  h.screen().moveCursor(24, 1);
  EXPECT_THROW(h.console.readLine("> "), ProgramExit);
  EXPECT_EQ(trimmed(h.screen(), 23), "> *Break*");
  EXPECT_EQ(trimmed(h.screen(), 24), "Hit any key to return to system");
  EXPECT_EQ(h.screen().cursorRow(), 25);
}

// The script is empty, so the first wait meets the end of the input. Its status is a constant of
// its own, where the break above ends with 0.
TEST(EndOfInput, EndsTheProgramWithItsOwnStatus) {
  Harness h;
  try {
    h.console.readNumber("? ");
    FAIL();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, kExitEndOfInput);
  }
}

}  // namespace
}  // namespace kart
