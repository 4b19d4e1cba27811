// Line input: editing keys, the screen layout of typed and rejected lines,
// pauses and the keys they leave queued, the break and the end of input.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace kart {
namespace {

using testing::Harness;
using testing::rowText;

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
constexpr char kDelete[] = "\x1b[3~";

struct EditCase {
  const char* name;
  std::vector<std::string> keys;  // each element arrives on its own
  std::string line;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditingKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditingKeys, GiveTheLine) {
  Harness h;
  for (const auto& k : GetParam().keys) h.terminal.type(k);
  h.terminal.type("\r");
  h.console.moveCursor(5, 5);
  EXPECT_EQ(h.console.readLine("? "), GetParam().line);
}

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

TEST(LineInput, EnterAloneGivesZeroOrEmptyAtOnce) {
  Harness h;
  h.terminal.type("\r");
  h.terminal.type("\r");
  EXPECT_EQ(h.console.readNumber("n"), 0.0f);
  EXPECT_EQ(h.console.readText("t"), "");
}

TEST(LineInput, LineLimitRefusesWithTheBell) {
  Harness h;
  h.terminal.type(std::string(255, 'a'));
  h.terminal.type("b");
  h.terminal.type(kBackspace);
  h.terminal.type("\r");
  h.console.moveCursor(2, 1);
  const Text line = h.console.readLine("");
  EXPECT_EQ(line, std::string(254, 'a'));
  EXPECT_EQ(h.terminal.bells, 1);
}

TEST(LineInput, QueuedRunThatWouldPassTheLimitIsRefusedWhole) {
  Harness h;
  h.terminal.type(std::string(250, 'a'));
  h.terminal.type("123456789");
  h.terminal.type("\r");
  h.console.moveCursor(2, 1);
  EXPECT_EQ(h.console.readLine(""), std::string(250, 'a'));
  EXPECT_EQ(h.terminal.bells, 1);
}

TEST(LineInput, TypingToColumn80BlanksTheNextRowAndPutsTheCursorThere) {
  Harness h;
  h.screen().moveCursor(11, 1);
  h.screen().printText("junk", false);
  h.terminal.type(std::string(59, 'x'));
  h.console.moveCursor(10, 5);
  // 17 characters: the line starts in column 22. The input then ends.
  EXPECT_THROW(h.console.readLine("Digite seu nome: "), ProgramExit);
  const TextScreen& last = h.terminal.last;  // as shown while waiting for more keys
  EXPECT_EQ(last.cell(10, 22).character, 'x');
  EXPECT_EQ(last.cell(10, 80).character, 'x');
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
  h.terminal.type(std::string(78, 'y'));
  h.console.moveCursor(24, 1);
  EXPECT_THROW(h.console.readLine("> "), ProgramExit);
  const TextScreen& last = h.terminal.last;
  EXPECT_EQ(trimmed(last, 23), "> " + std::string(78, 'y'));
  EXPECT_EQ(last.cursorRow(), 24);
  EXPECT_EQ(last.cursorColumn(), 1);
  EXPECT_EQ(trimmed(last, 1), "");  // "top" scrolled away
}

TEST(LineInput, RejectedLineLayout) {
  Harness h;
  h.screen().moveCursor(11, 1);
  h.screen().printText("keep", false);
  h.terminal.type("abc\r");
  h.terminal.type("7\r");
  h.console.moveCursor(10, 5);
  EXPECT_EQ(h.console.readNumber("Nr: "), 7.0f);
  EXPECT_EQ(trimmed(h.screen(), 10), "    Nr: abc");
  EXPECT_EQ(trimmed(h.screen(), 11), "keep");
  EXPECT_EQ(trimmed(h.screen(), 12), "Redo from start");
  EXPECT_EQ(trimmed(h.screen(), 13), "Nr: 7");
  EXPECT_EQ(h.screen().cursorRow(), 14);
}

TEST(LineInput, RejectedLineWithMessageLayout) {
  Harness h;
  h.terminal.type("1E39\r");
  h.terminal.type("2\r");
  h.console.moveCursor(10, 5);
  EXPECT_EQ(h.console.readNumber("Nr: "), 2.0f);
  EXPECT_EQ(trimmed(h.screen(), 12), "Overflow");
  EXPECT_EQ(trimmed(h.screen(), 13), "Redo from start");
  EXPECT_EQ(trimmed(h.screen(), 14), "Nr: 2");
}

TEST(LineInput, RejectedLineOnRow23Scrolls) {
  Harness h;
  h.terminal.type("x\r");
  h.console.moveCursor(23, 1);
  EXPECT_THROW(h.console.readNumber("P "), ProgramExit);
  const TextScreen& asked = h.terminal.last;  // waiting for the second line
  EXPECT_EQ(trimmed(asked, 21), "P x");
  EXPECT_EQ(trimmed(asked, 22), "");
  EXPECT_EQ(trimmed(asked, 23), "Redo from start");
  EXPECT_EQ(trimmed(asked, 24), "P");
  EXPECT_EQ(asked.cursorColumn(), 3);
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
  for (auto [seconds, ticks] : {std::pair{1, 18}, {2, 36}, {3, 55}, {8, 146}}) {
    EXPECT_EQ(Console::pauseTicks(seconds), ticks);
    Harness h;
    const auto start = h.clock.nowNanos();
    h.console.pauseSeconds(seconds);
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
  h.console.moveCursor(3, 1);
  EXPECT_THROW(h.console.readLine("Nome: "), ProgramExit);
  EXPECT_EQ(trimmed(h.terminal.last, 3), "Nome: q");
}

TEST(Pauses, LetterThatEndedAPauseStandsAfterTheNextPrompt) {
  Harness h;
  h.terminal.duringPause("q");
  h.terminal.type("rs\r");
  h.console.pauseSeconds(3);
  h.console.moveCursor(3, 1);
  EXPECT_EQ(h.console.readText("Nome: "), "qrs");
  EXPECT_EQ(trimmed(h.screen(), 3), "Nome: qrs");
}

TEST(Pauses, EachEnterAnswersOneLaterLineInput) {
  Harness h;
  h.terminal.duringPause("\r");
  h.terminal.duringPause("\r");
  h.console.pauseSeconds(1);
  h.console.pauseSeconds(1);
  EXPECT_EQ(h.console.readNumber("a"), 0.0f);
  EXPECT_EQ(h.console.readText("b"), "");
  EXPECT_EQ(h.console.queuedKeys(), 0u);
}

TEST(Pauses, KeysAlreadyQueuedDoNotShortenAPause) {
  Harness h;
  h.terminal.type("ab");
  h.console.waitForKey();
  const auto start = h.clock.nowNanos();
  h.console.pauseSeconds(1);
  EXPECT_GE(h.clock.nowNanos() - start, 17 * 54'925'000);
  EXPECT_EQ(h.console.queuedKeys(), 2u);
}

TEST(Pauses, ZeroOrNegativeWaitsForAKey) {
  Harness h;
  h.terminal.type("k");
  h.console.pauseSeconds(0);
  EXPECT_EQ(h.console.queuedKeys(), 1u);
  EXPECT_EQ(h.terminal.timedWaits, 0);
}

TEST(Break, CtrlCEndsTheProgramWithStatus0) {
  Harness h;
  h.terminal.type("abc\x03");
  h.terminal.type("z");
  h.console.moveCursor(20, 15);
  try {
    h.console.readNumber("Sua Escolha : ");
    FAIL() << "line input returned after the break";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_EQ(trimmed(h.screen(), 20), "              Sua Escolha : abc*Break*");
  EXPECT_EQ(trimmed(h.screen(), 21), "Hit any key to return to system");
  EXPECT_EQ(h.screen().cursorRow(), 22);
  EXPECT_TRUE(h.terminal.scriptDone());
}

TEST(Break, MessagesUseRow25AndScrollTheWholeScreen) {
  Harness h;
  h.terminal.type("\x03");
  h.terminal.type("z");
  h.console.moveCursor(24, 1);
  EXPECT_THROW(h.console.readLine("> "), ProgramExit);
  EXPECT_EQ(trimmed(h.screen(), 23), "> *Break*");
  EXPECT_EQ(trimmed(h.screen(), 24), "Hit any key to return to system");
  EXPECT_EQ(h.screen().cursorRow(), 25);
}

TEST(Break, InterruptDuringAPauseBreaksTheNextLineInput) {
  Harness h;
  h.terminal.type("12");
  h.console.waitForKey();
  h.terminal.interrupt();
  h.terminal.type("z");
  h.console.pauseSeconds(3);
  EXPECT_EQ(h.console.queuedKeys(), 1u);  // the queue was emptied first
  EXPECT_THROW(h.console.readNumber("? "), ProgramExit);
  EXPECT_EQ(trimmed(h.screen(), 1), "? *Break*");
}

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
