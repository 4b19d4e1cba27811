// Byte sequences of real terminals -> keys. Each table line is what a
// terminal sends and the keys line input must see, written as names
// (Left, WordLeft, ...), 'c' for a typed printable character and #n for any
// other typed code page 850 character.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <string>
#include <vector>

namespace kart {
namespace {

constexpr std::int64_t kMs = 1'000'000;

std::string describe(const std::vector<Key>& keys) {
  static constexpr const char* kNames[] = {
      "Character", "Enter",     "Backspace", "Delete", "Left",   "Right",   "Home",
      "End",       "WordLeft",  "WordRight", "DeleteToEnd", "Escape", "Insert", "Tab",
      "Legend",    "InsertOff",   "Break",     "FunctionKey", "Bell"};
  std::string out;
  for (const Key& key : keys) {
    if (!out.empty()) out += ' ';
    if (key.code != KeyCode::Character) {
      out += kNames[static_cast<int>(key.code)];
    } else if (key.character >= 0x20 && key.character < 0x7F) {
      out += '\'';
      out += static_cast<char>(key.character);
      out += '\'';
    } else {
      out += '#' + std::to_string(key.character);
    }
  }
  return out;
}

// Everything fed at once, then whatever waits is settled by the timeout.
std::string decode(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.feed(bytes, 0, keys);
  decoder.expire(1000 * kMs, keys);
  return describe(keys);
}

// The same bytes fed one at a time, all at the same moment.
std::string decodeByteByByte(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (char c : bytes) decoder.feed(std::string_view(&c, 1), 0, keys);
  decoder.expire(1000 * kMs, keys);
  return describe(keys);
}

struct Line {
  const char* bytes;
  const char* keys;
};

void expectTable(const std::vector<Line>& table) {
  for (const Line& line : table) {
    EXPECT_EQ(decode(line.bytes), line.keys) << "bytes: " << ::testing::PrintToString(std::string(line.bytes));
    // A sequence split across reads decodes the same.
    EXPECT_EQ(decodeByteByByte(line.bytes), line.keys)
        << "byte by byte: " << ::testing::PrintToString(std::string(line.bytes));
  }
}

TEST(KeyDecoder, ControlBytesFollowTheCtrlKeyColumn) {
  expectTable({
      {"\x01", "#1"},          {"\x02", "WordLeft"},   {"\x03", "Break"},       {"\x04", "#4"},
      {"\x05", "DeleteToEnd"}, {"\x06", "WordRight"},  {"\x07", "Bell"},        {"\x08", "Backspace"},
      {"\x09", "Tab"},         {"\x0a", "InsertOff"},    {"\x0b", "Home"},        {"\x0c", "Bell"},
      {"\x0d", "Enter"},       {"\x0e", "End"},        {"\x0f", "#15"},         {"\x10", "#16"},
      {"\x11", "#17"},         {"\x12", "Insert"},     {"\x13", "#19"},         {"\x14", "Legend"},
      {"\x15", "Escape"},      {"\x16", "#22"},        {"\x17", "#23"},         {"\x18", "#24"},
      {"\x19", "#25"},         {"\x1a", "#26"},        {"\x1c", "Right"},       {"\x1d", "Left"},
      {"\x1e", "Bell"},        {"\x1f", "Bell"},       {"\x7f", "Backspace"},   {"\x1b", "Escape"},
  });
  EXPECT_EQ(decode(std::string_view("\0", 1)), "Bell");  // Ctrl+2, Ctrl+Space
}

TEST(KeyDecoder, PrintableAsciiAndUtf8MapToCodePage850) {
  expectTable({
      {"a Z~", "'a' ' ' 'Z' '~'"},
      {"\xC3\xA9", "#130"},          // é
      {"\xC3\xA3\xC3\x83", "#198 #199"},  // ã Ã
      {"\xC3\x88\xC3\x8D", "#212 #214"},  // È Í
      {"\xC2\xBA", "#167"},          // º
      {"\xC4\xB1", "#213"},          // ı, where code page 858 has the euro
      {"\xE2\x96\x91", "#176"},      // ░
      {"\xC2\xB2", "#253"},          // ², typed as any other character
      {"\xC2\xA0", "#255"},          // no-break space
      {"\xE2\x82\xAC", "Bell"},      // €: not in code page 850
      {"\xF0\x9F\x98\x80", "Bell"},  // an emoji
      {"\xC2\x85", ""},              // a C1 control is no character
  });
}

// Each maximal invalid piece rings the bell once, as a refused key does, so
// that what a Latin-1 terminal sends for "é" does not vanish unnoticed.
TEST(KeyDecoder, InvalidUtf8RingsOnceForEachBrokenPieceAndDecodingResumes) {
  expectTable({
      {"\xC0\x80" "a", "Bell Bell 'a'"},            // overlong NUL: C0 starts nothing
      {"\xE0\x80\xAF" "a", "Bell Bell Bell 'a'"},   // overlong
      {"\xED\xA0\x80" "a", "Bell Bell Bell 'a'"},   // a surrogate
      {"\xF4\x90\x80\x80" "a", "Bell Bell Bell Bell 'a'"},  // above U+10FFFF
      {"\xF5\xFF\xFE" "a", "Bell Bell Bell 'a'"},   // never valid
      {"\x80\xBF" "a", "Bell Bell 'a'"},            // stray continuations
      {"\xC3" "a", "Bell 'a'"},                    // truncated by ASCII
      {"\xE2\x82" "\xC3\xA9", "Bell #130"},        // truncated by a new character
      {"\xE1" "\x1b[D", "Bell Left"},              // truncated by a sequence
      {"\xC3", "Bell"},                            // truncated at the end: rings at the timeout
      {"Jos\xE9", "'J' 'o' 's' Bell"},             // Latin-1 "José"
      {"\xE9t\xE9", "Bell 't' Bell"},               // Latin-1 "été"
      {"\xC7\xE3o", "Bell Bell 'o'"},               // Latin-1 "Ção": a lead byte, then not its continuation
  });
}

TEST(KeyDecoder, CursorKeysInEveryTerminalsForm) {
  expectTable({
      // Normal and application cursor-key mode (xterm, VTE, kitty).
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "Bell Bell Right Left"},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", "Bell Bell Right Left"},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", "Home End Home End"},
      // Home and End inside tmux, screen and on the Linux console; rxvt.
      {"\x1b[1~\x1b[4~", "Home End"},
      {"\x1b[7~\x1b[8~", "Home End"},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "Insert Delete Bell Bell"},
  });
}

// The keypad as each terminal sends it while the game runs: application
// keypad mode (so that tmux's keypad Enter is not a line feed), except on the
// Linux console, left numeric. With NumLock on every key types what it shows;
// with NumLock off the keys 0-9 and "." are Ins, End, Down, PgDn, Left, the
// middle key, Right, Home, Up, PgUp and Del. Each line: keypad 4 7 1 . 0 6,
// then 2 8 3 9 5, then Enter.
TEST(KeyDecoder, KeypadEditsWithNumLockOffAndTypesWithNumLockOn) {
  constexpr const char* kDigits = "'4' '7' '1' '.' '0' '6' '2' '8' '3' '9' '5' Enter";
  constexpr const char* kEditing = "Left Home End Delete Insert Right Bell Bell Bell Bell Enter";
  const std::string numLockOn = "471.06283" "95\r";
  const std::string numLockOnSs3Enter = "471.06283" "95\x1bOM";
  struct Terminal {
    const char* name;
    std::string numLockOff;
    std::string numLockOn;
  };
  const std::vector<Terminal> terminals = {
      {"xterm, VTE", "\x1b[D\x1b[H\x1b[F\x1b[3~\x1b[2~\x1b[C\x1b[B\x1b[A\x1b[6~\x1b[5~\x1b[E\x1bOM",
       numLockOnSs3Enter},
      {"kitty", "\x1b[D\x1b[H\x1b[F\x1b[3~\x1b[2~\x1b[C\x1b[B\x1b[A\x1b[6~\x1b[5~\x1b[E\r", numLockOn},
      {"urxvt, st, tmux, screen",
       "\x1bOt\x1bOw\x1bOq\x1bOn\x1bOp\x1bOv\x1bOr\x1bOx\x1bOs\x1bOy\x1bOu\x1bOM", numLockOnSs3Enter},
      {"urxvt numeric mode", "\x1b[D\x1b[7~\x1b[8~\x1b[3~\x1b[2~\x1b[C\x1b[B\x1b[A\x1b[6~\x1b[5~\x1b[E\r",
       numLockOn},
      {"Linux console (numeric)", "\x1b[D\x1b[1~\x1b[4~\x1b[3~\x1b[2~\x1b[C\x1b[B\x1b[A\x1b[6~\x1b[5~\x1b[G\r",
       numLockOn},
  };
  for (const Terminal& terminal : terminals) {
    SCOPED_TRACE(terminal.name);
    expectTable({{terminal.numLockOff.c_str(), kEditing}, {terminal.numLockOn.c_str(), kDigits}});
  }
  // The operators type themselves in either mode.
  expectTable({
      {"\x1bOo\x1bOj\x1bOm\x1bOk\x1bOl\x1bOX", "'/' '*' '-' '+' ',' '='"},
      {"/*-+", "'/' '*' '-' '+'"},
      {"\x1bOI\x1bO ", "Tab ' '"},
      {"\x1bO5t\x1bO5v", "WordLeft WordRight"},  // with Ctrl, as old terminals put it
  });
}

// st's editing keys in its numeric keypad mode are sequences that erase and
// insert on output; CSI P is its Del, not F1.
TEST(KeyDecoder, StEditingKeysInNumericKeypadMode) {
  expectTable({
      {"\x1b[P\x1b[4h\x1b[J", "Delete Insert DeleteToEnd"},
      {"\x1b[2J\x1b[K\x1b[2K", "Home End Delete"},  // Shift+Home, Shift+End, Shift+Del
      {"\x1b[M\x1b[L", "Bell Bell"},                  // Ctrl+Del, Ctrl+Ins
      {"\x1b\x1b[P", "Bell"},                         // with Alt
      {"\x1b[1;2P\x1b[3J\x1b[4lx", "Bell 'x'"},     // Shift+F1; other erases are no key
  });
}

TEST(KeyDecoder, ModifiersPickWhatThePcKeyboardGives) {
  expectTable({
      // xterm's CSI 1;m forms.
      {"\x1b[1;5D\x1b[1;5C", "WordLeft WordRight"},
      {"\x1b[1;5H\x1b[1;5F", "Bell DeleteToEnd"},
      {"\x1b[1;2D\x1b[1;2C\x1b[1;2H\x1b[1;2F", "Left Right Home End"},  // Shift changes nothing
      {"\x1b[1;6D", "WordLeft"},   // Ctrl+Shift
      {"\x1b[1;3D\x1b[1;9C", "Bell Bell"},  // Alt, Meta
      {"\x1b[1;69D", "WordLeft"},  // Ctrl with Caps Lock reported (kitty)
      {"\x1b[5;5~\x1b[6;5~", "Bell Bell"},
      {"\x1b[4;5~", "DeleteToEnd"},
      {"\x1b[3;5~\x1b[3;2~\x1b[2;2~", "Bell Delete Insert"},
      {"\x1b[1;5A\x1b[1;5B", "Bell Bell"},
      // rxvt: ^ is Ctrl, $ is Shift, @ both; CSI a-d Shift+arrows; SS3 a-d Ctrl+arrows.
      {"\x1b[7^\x1b[8^\x1b[8@", "Bell DeleteToEnd DeleteToEnd"},
      {"\x1b[5^\x1b[6^\x1b[3^", "Bell Bell Bell"},
      {"\x1b[7$\x1b[8$\x1b[2$", "Home End Insert"},
      {"\x1bOd\x1bOc\x1bOa\x1bOb", "WordLeft WordRight Bell Bell"},
      {"\x1b[d\x1b[c\x1b[a", "Left Right Bell"},
      // Old terminals with the modifier after SS3.
      {"\x1bO5D\x1bO1;5C", "WordLeft WordRight"},
      // Shift+Tab.
      {"\x1b[Z", "Bell"},
  });
}

TEST(KeyDecoder, FunctionKeysInAllForms) {
  expectTable({
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", "FunctionKey FunctionKey FunctionKey FunctionKey"},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~", "FunctionKey FunctionKey FunctionKey FunctionKey"},  // rxvt
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       "FunctionKey FunctionKey FunctionKey FunctionKey FunctionKey"},  // Linux console
      {"\x1b[Q\x1b[S", "FunctionKey FunctionKey"},  // kitty, in its own protocol
      {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       "FunctionKey FunctionKey FunctionKey FunctionKey FunctionKey FunctionKey FunctionKey FunctionKey"},
      // With Shift, Ctrl or Alt a function key only rings.
      {"\x1b[1;2P\x1b[1;5R\x1b[15;5~\x1b[24;3~", "Bell Bell Bell Bell"},
      {"\x1b[25~\x1b[34~\x1b[11^", "Bell Bell Bell"},  // F13-F20 (Shift+F-keys), rxvt Ctrl+F1
  });
}

TEST(KeyDecoder, AltKeysRing) {
  expectTable({
      {"\x1b" "a", "Bell"},
      {"\x1b" "1\x1b-\x1b=", "Bell Bell Bell"},
      {"\x1b\xC3\xA9", "Bell"},       // Alt+é
      {"\x1b\x09", "Bell"},           // Shift+Tab with Debian's console keymap
      {"\x1b\x1b[D", "Bell"},         // rxvt's Alt+Left: ESC before the sequence
      {"\x1b\x1bOP", "Bell"},
      {"\x1b\x1b" "a", "Escape Bell"},  // Esc, then Alt+a
  });
}

TEST(KeyDecoder, ExtendedKeyReports) {
  expectTable({
      {"\x1b[27;5;13~", "InsertOff"},  // Ctrl+Enter, xterm modifyOtherKeys
      {"\x1b[13;5u", "InsertOff"},     // Ctrl+Enter, kitty and tmux extended keys
      {"\x1b[13;2u", "Enter"},       // Shift+Enter
      {"\x1b[127;5u", "#127"},       // Ctrl+Backspace types character 127
      {"\x1b[127u\x1b[9u\x1b[27u", "Backspace Tab Escape"},
      {"\x1b[9;5u\x1b[9;2u", "Bell Bell"},  // Ctrl+Tab, Shift+Tab
      {"\x1b[99;5u", "Break"},       // Ctrl+C
      {"\x1b[116;5u\x1b[50;5u", "Legend Bell"},  // Ctrl+T, Ctrl+2
      {"\x1b[97;3u", "Bell"},        // Alt+a
      {"\x1b[97u\x1b[97:65;2u\x1b[233u", "'a' 'A' #130"},
      {"\x1b[97;5:3u", ""},          // a key release
      {"\x1b[57441;2u", ""},         // Shift alone (kitty's private-use codes)
  });
}

TEST(KeyDecoder, BracketedPasteIsDecodedAsTyped) {
  expectTable({
      {"\x1b[200~ab\rc\x1b[201~", "'a' 'b' Enter 'c'"},
      {"\x1b[200~S\xC3\xA3o Paulo\x1b[201~", "'S' #198 'o' ' ' 'P' 'a' 'u' 'l' 'o'"},
      {"\x1b[200~\x1b[201~x", "'x'"},
  });
}

TEST(KeyDecoder, UnknownAndMalformedSequencesAreDroppedWhole) {
  expectTable({
      {"\x1b[99~x", "'x'"},
      {"\x1b[?1;2cx", "'x'"},           // a device attributes reply
      {"\x1b[<0;10;5Mx", "'x'"},        // a mouse report
      {"\x1b[Ix\x1b[Ox", "'x' 'x'"},    // focus in and out
      {"\x1b[Ex\x1bOEx", "'x' 'x'"},    // keypad 5
      {"\x1b[1;2;3;4;5Dx", "'x'"},      // too many fields
      {"\x1b[0123456789012345678901234567890123456789Dx", "'x'"},  // longer than any key
      {"\x1b[1;5\rx", "Enter 'x'"},     // cut short by a control byte, which counts
      {"\x1b[1\x1b[D", "Left"},         // cut short by a new sequence
      {"\x1b[\r", "Bell Enter"},        // Alt+[ then Enter
      {"\x1bO\x03", "Bell Break"},      // Alt+O then Ctrl+C
      {"\x1b[[Zx", "'x'"},
      {"\x1b[27;5~x\x1b[;5ux", "'x' 'x'"},  // extended key reports without their key
  });
}

// The answers to the terminal query are no keys, whenever they come: right
// after it, between keys, or after a key has been typed at a prompt.
TEST(KeyDecoder, TerminalAnswersTypeNothing) {
  expectTable({
      {"\x1b[?64;1;2;6;9;15;18;21;22cx", "'x'"},      // primary device attributes
      {"\x1b[>41;379;0cx", "'x'"},                     // secondary
      {"a\x1bP>|XTerm(379)\x1b\\b", "'a' 'b'"},       // XTVERSION
      {"\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2c\r", "Enter"},
      {"\x1b]11;rgb:0000/0000/0000\x07x", "'x'"},     // an OSC answer, ended by BEL
      {"\x1b]11;rgb:0000/0000/0000\x1b\\x", "'x'"},  // or by ST
      {"\x1bP1$r0m\x18x", "'x'"},                     // cancelled by CAN
      {"\x1bP>|kitty\x1b[D", "Left"},                 // ended by a new sequence
      {"\x1bP", "Bell"},                              // Alt+P alone
      {"\x1b]", "Bell"},                              // Alt+] alone
  });
}

// Every key of line input's key table, as each terminal sends it in normal
// and in application cursor-key mode. nullptr: the terminal sends nothing
// that tells the key apart (the Linux console has no Ctrl+arrows; st sends
// Home for Ctrl+Home; xterm's Alt+a types "á" by default; rxvt gives Shift+F5
// the code of F15, which the table lists anyway). The expected keys do not
// depend on the terminal.
// Every key of line input's key table, as each terminal sends it in normal
// and in application cursor-key mode. A key left out: the terminal sends
// nothing that tells it apart (the Linux console has no Ctrl+arrows; st sends
// Home for Ctrl+Home; xterm's Alt+a types "á" by default). rxvt gives
// Shift+F5 the code of F15, which the table lists anyway. The expected keys
// do not depend on the terminal.
struct KeyBytes {
  const char* enter = nullptr;          // Enter
  const char* backspace = nullptr;      // Backspace
  const char* del = nullptr;            // Del
  const char* left = nullptr;           // Left
  const char* right = nullptr;          // Right
  const char* home = nullptr;           // Home
  const char* end = nullptr;            // End
  const char* ctrlLeft = nullptr;       // Ctrl+Left
  const char* ctrlRight = nullptr;      // Ctrl+Right
  const char* ctrlEnd = nullptr;        // Ctrl+End
  const char* esc = nullptr;            // Esc
  const char* ins = nullptr;            // Ins
  const char* tab = nullptr;            // Tab
  const char* f1 = nullptr;             // F1
  const char* f4 = nullptr;             // F4
  const char* f5 = nullptr;             // F5
  const char* f6 = nullptr;             // F6
  const char* f12 = nullptr;            // F12
  const char* up = nullptr;             // Up
  const char* down = nullptr;           // Down
  const char* ctrlHome = nullptr;       // Ctrl+Home
  const char* pgUp = nullptr;           // PgUp
  const char* pgDn = nullptr;           // PgDn
  const char* ctrlPgUp = nullptr;       // Ctrl+PgUp
  const char* ctrlPgDn = nullptr;       // Ctrl+PgDn
  const char* shiftTab = nullptr;       // Shift+Tab
  const char* altA = nullptr;           // Alt+a
  const char* shiftF5 = nullptr;        // Shift+F5
};

struct KeyColumn {
  const char* KeyBytes::*bytes;
  const char* name;
  const char* keys;
};
constexpr KeyColumn kKeyColumns[] = {
    {&KeyBytes::enter, "Enter", "Enter"},
    {&KeyBytes::backspace, "Backspace", "Backspace"},
    {&KeyBytes::del, "Del", "Delete"},
    {&KeyBytes::left, "Left", "Left"},
    {&KeyBytes::right, "Right", "Right"},
    {&KeyBytes::home, "Home", "Home"},
    {&KeyBytes::end, "End", "End"},
    {&KeyBytes::ctrlLeft, "Ctrl+Left", "WordLeft"},
    {&KeyBytes::ctrlRight, "Ctrl+Right", "WordRight"},
    {&KeyBytes::ctrlEnd, "Ctrl+End", "DeleteToEnd"},
    {&KeyBytes::esc, "Esc", "Escape"},
    {&KeyBytes::ins, "Ins", "Insert"},
    {&KeyBytes::tab, "Tab", "Tab"},
    {&KeyBytes::f1, "F1", "FunctionKey"},
    {&KeyBytes::f4, "F4", "FunctionKey"},
    {&KeyBytes::f5, "F5", "FunctionKey"},
    {&KeyBytes::f6, "F6", "FunctionKey"},
    {&KeyBytes::f12, "F12", "FunctionKey"},
    {&KeyBytes::up, "Up", "Bell"},
    {&KeyBytes::down, "Down", "Bell"},
    {&KeyBytes::ctrlHome, "Ctrl+Home", "Bell"},
    {&KeyBytes::pgUp, "PgUp", "Bell"},
    {&KeyBytes::pgDn, "PgDn", "Bell"},
    {&KeyBytes::ctrlPgUp, "Ctrl+PgUp", "Bell"},
    {&KeyBytes::ctrlPgDn, "Ctrl+PgDn", "Bell"},
    {&KeyBytes::shiftTab, "Shift+Tab", "Bell"},
    {&KeyBytes::altA, "Alt+a", "Bell"},
    {&KeyBytes::shiftF5, "Shift+F5", "Bell"},
};

struct TerminalRow {
  const char* terminal;
  KeyBytes bytes;
};

const TerminalRow kTerminals[] = {
    {"xterm",
     {.enter = "\r", .backspace = "\x7f", .del = "\x1b[3~", .left = "\x1b[D", .right = "\x1b[C",
      .home = "\x1b[H", .end = "\x1b[F", .ctrlLeft = "\x1b[1;5D", .ctrlRight = "\x1b[1;5C",
      .ctrlEnd = "\x1b[1;5F", .esc = "\x1b", .ins = "\x1b[2~", .tab = "\t", .f1 = "\x1bOP",
      .f4 = "\x1bOS", .f5 = "\x1b[15~", .f6 = "\x1b[17~", .f12 = "\x1b[24~", .up = "\x1b[A",
      .down = "\x1b[B", .ctrlHome = "\x1b[1;5H", .pgUp = "\x1b[5~", .pgDn = "\x1b[6~",
      .ctrlPgUp = "\x1b[5;5~", .ctrlPgDn = "\x1b[6;5~", .shiftTab = "\x1b[Z", .shiftF5 = "\x1b[15;2~"}},
    {"xterm, application mode",
     {.enter = "\r", .backspace = "\x7f", .del = "\x1b[3~", .left = "\x1bOD", .right = "\x1bOC",
      .home = "\x1bOH", .end = "\x1bOF", .ctrlLeft = "\x1b[1;5D", .ctrlRight = "\x1b[1;5C",
      .ctrlEnd = "\x1b[1;5F", .esc = "\x1b", .ins = "\x1b[2~", .tab = "\t", .f1 = "\x1bOP",
      .f4 = "\x1bOS", .f5 = "\x1b[15~", .f6 = "\x1b[17~", .f12 = "\x1b[24~", .up = "\x1bOA",
      .down = "\x1bOB", .ctrlHome = "\x1b[1;5H", .pgUp = "\x1b[5~", .pgDn = "\x1b[6~",
      .ctrlPgUp = "\x1b[5;5~", .ctrlPgDn = "\x1b[6;5~", .shiftTab = "\x1b[Z", .shiftF5 = "\x1b[15;2~"}},
    {"GNOME Terminal",
     {.enter = "\r", .backspace = "\x7f", .del = "\x1b[3~", .left = "\x1b[D", .right = "\x1b[C",
      .home = "\x1b[H", .end = "\x1b[F", .ctrlLeft = "\x1b[1;5D", .ctrlRight = "\x1b[1;5C",
      .ctrlEnd = "\x1b[1;5F", .esc = "\x1b", .ins = "\x1b[2~", .tab = "\t", .f1 = "\x1bOP",
      .f4 = "\x1bOS", .f5 = "\x1b[15~", .f6 = "\x1b[17~", .f12 = "\x1b[24~", .up = "\x1b[A",
      .down = "\x1b[B", .ctrlHome = "\x1b[1;5H", .pgUp = "\x1b[5~", .pgDn = "\x1b[6~",
      .ctrlPgUp = "\x1b[5;5~", .ctrlPgDn = "\x1b[6;5~", .shiftTab = "\x1b[Z", .altA = "\x1b" "a",
      .shiftF5 = "\x1b[15;2~"}},
    {"GNOME Terminal, application mode",
     {.enter = "\r", .backspace = "\x7f", .del = "\x1b[3~", .left = "\x1bOD", .right = "\x1bOC",
      .home = "\x1bOH", .end = "\x1bOF", .ctrlLeft = "\x1b[1;5D", .ctrlRight = "\x1b[1;5C",
      .ctrlEnd = "\x1b[1;5F", .esc = "\x1b", .ins = "\x1b[2~", .tab = "\t", .f1 = "\x1bOP",
      .f4 = "\x1bOS", .f5 = "\x1b[15~", .f6 = "\x1b[17~", .f12 = "\x1b[24~", .up = "\x1bOA",
      .down = "\x1bOB", .ctrlHome = "\x1b[1;5H", .pgUp = "\x1b[5~", .pgDn = "\x1b[6~",
      .ctrlPgUp = "\x1b[5;5~", .ctrlPgDn = "\x1b[6;5~", .shiftTab = "\x1b[Z", .altA = "\x1b" "a",
      .shiftF5 = "\x1b[15;2~"}},
    {"rxvt",
     {.enter = "\r", .backspace = "\x7f", .del = "\x1b[3~", .left = "\x1b[D", .right = "\x1b[C",
      .home = "\x1b[7~", .end = "\x1b[8~", .ctrlLeft = "\x1bOd", .ctrlRight = "\x1bOc",
      .ctrlEnd = "\x1b[8^", .esc = "\x1b", .ins = "\x1b[2~", .tab = "\t", .f1 = "\x1b[11~",
      .f4 = "\x1b[14~", .f5 = "\x1b[15~", .f6 = "\x1b[17~", .f12 = "\x1b[24~", .up = "\x1b[A",
      .down = "\x1b[B", .ctrlHome = "\x1b[7^", .pgUp = "\x1b[5~", .pgDn = "\x1b[6~",
      .ctrlPgUp = "\x1b[5^", .ctrlPgDn = "\x1b[6^", .shiftTab = "\x1b[Z", .altA = "\x1b" "a",
      .shiftF5 = "\x1b[28~"}},
    {"rxvt, application mode",
     {.enter = "\r", .backspace = "\x7f", .del = "\x1b[3~", .left = "\x1bOD", .right = "\x1bOC",
      .home = "\x1b[7~", .end = "\x1b[8~", .ctrlLeft = "\x1bOd", .ctrlRight = "\x1bOc",
      .ctrlEnd = "\x1b[8^", .esc = "\x1b", .ins = "\x1b[2~", .tab = "\t", .f1 = "\x1b[11~",
      .f4 = "\x1b[14~", .f5 = "\x1b[15~", .f6 = "\x1b[17~", .f12 = "\x1b[24~", .up = "\x1bOA",
      .down = "\x1bOB", .ctrlHome = "\x1b[7^", .pgUp = "\x1b[5~", .pgDn = "\x1b[6~",
      .ctrlPgUp = "\x1b[5^", .ctrlPgDn = "\x1b[6^", .shiftTab = "\x1b[Z", .altA = "\x1b" "a",
      .shiftF5 = "\x1b[28~"}},
    {"Linux console",
     {.enter = "\r", .backspace = "\x7f", .del = "\x1b[3~", .left = "\x1b[D", .right = "\x1b[C",
      .home = "\x1b[1~", .end = "\x1b[4~", .esc = "\x1b", .ins = "\x1b[2~", .tab = "\t", .f1 = "\x1b[[A",
      .f4 = "\x1b[[D", .f5 = "\x1b[[E", .f6 = "\x1b[17~", .f12 = "\x1b[24~", .up = "\x1b[A",
      .down = "\x1b[B", .pgUp = "\x1b[5~", .pgDn = "\x1b[6~", .shiftTab = "\x1b\t", .altA = "\x1b" "a",
      .shiftF5 = "\x1b[31~"}},
    {"Linux console, application mode",
     {.enter = "\r", .backspace = "\x7f", .del = "\x1b[3~", .left = "\x1bOD", .right = "\x1bOC",
      .home = "\x1b[1~", .end = "\x1b[4~", .esc = "\x1b", .ins = "\x1b[2~", .tab = "\t", .f1 = "\x1b[[A",
      .f4 = "\x1b[[D", .f5 = "\x1b[[E", .f6 = "\x1b[17~", .f12 = "\x1b[24~", .up = "\x1bOA",
      .down = "\x1bOB", .pgUp = "\x1b[5~", .pgDn = "\x1b[6~", .shiftTab = "\x1b\t", .altA = "\x1b" "a",
      .shiftF5 = "\x1b[31~"}},
    {"tmux",
     {.enter = "\r", .backspace = "\x7f", .del = "\x1b[3~", .left = "\x1b[D", .right = "\x1b[C",
      .home = "\x1b[1~", .end = "\x1b[4~", .ctrlLeft = "\x1b[1;5D", .ctrlRight = "\x1b[1;5C",
      .ctrlEnd = "\x1b[1;5F", .esc = "\x1b", .ins = "\x1b[2~", .tab = "\t", .f1 = "\x1bOP",
      .f4 = "\x1bOS", .f5 = "\x1b[15~", .f6 = "\x1b[17~", .f12 = "\x1b[24~", .up = "\x1b[A",
      .down = "\x1b[B", .ctrlHome = "\x1b[1;5H", .pgUp = "\x1b[5~", .pgDn = "\x1b[6~",
      .ctrlPgUp = "\x1b[5;5~", .ctrlPgDn = "\x1b[6;5~", .shiftTab = "\x1b[Z", .altA = "\x1b" "a",
      .shiftF5 = "\x1b[15;2~"}},
    {"tmux, application mode",
     {.enter = "\r", .backspace = "\x7f", .del = "\x1b[3~", .left = "\x1bOD", .right = "\x1bOC",
      .home = "\x1b[1~", .end = "\x1b[4~", .ctrlLeft = "\x1b[1;5D", .ctrlRight = "\x1b[1;5C",
      .ctrlEnd = "\x1b[1;5F", .esc = "\x1b", .ins = "\x1b[2~", .tab = "\t", .f1 = "\x1bOP",
      .f4 = "\x1bOS", .f5 = "\x1b[15~", .f6 = "\x1b[17~", .f12 = "\x1b[24~", .up = "\x1bOA",
      .down = "\x1bOB", .ctrlHome = "\x1b[1;5H", .pgUp = "\x1b[5~", .pgDn = "\x1b[6~",
      .ctrlPgUp = "\x1b[5;5~", .ctrlPgDn = "\x1b[6;5~", .shiftTab = "\x1b[Z", .altA = "\x1b" "a",
      .shiftF5 = "\x1b[15;2~"}},
    // GNU screen re-encodes the outer terminal's Home and End and passes
    // modified keys through as the outer terminal (here xterm) sent them.
    {"GNU screen",
     {.enter = "\r", .backspace = "\x7f", .del = "\x1b[3~", .left = "\x1b[D", .right = "\x1b[C",
      .home = "\x1b[1~", .end = "\x1b[4~", .ctrlLeft = "\x1b[1;5D", .ctrlRight = "\x1b[1;5C",
      .ctrlEnd = "\x1b[1;5F", .esc = "\x1b", .ins = "\x1b[2~", .tab = "\t", .f1 = "\x1bOP",
      .f4 = "\x1bOS", .f5 = "\x1b[15~", .f6 = "\x1b[17~", .f12 = "\x1b[24~", .up = "\x1b[A",
      .down = "\x1b[B", .ctrlHome = "\x1b[1;5H", .pgUp = "\x1b[5~", .pgDn = "\x1b[6~",
      .ctrlPgUp = "\x1b[5;5~", .ctrlPgDn = "\x1b[6;5~", .shiftTab = "\x1b[Z", .altA = "\x1b" "a",
      .shiftF5 = "\x1b[15;2~"}},
    // st, as it starts (numeric keypad mode) and after the game's ESC =.
    {"st",
     {.enter = "\r", .backspace = "\x7f", .del = "\x1b[P", .left = "\x1b[D", .right = "\x1b[C",
      .home = "\x1b[H", .end = "\x1b[4~", .ctrlLeft = "\x1b[1;5D", .ctrlRight = "\x1b[1;5C",
      .ctrlEnd = "\x1b[J", .esc = "\x1b", .ins = "\x1b[4h", .tab = "\t", .f1 = "\x1bOP", .f4 = "\x1bOS",
      .f5 = "\x1b[15~", .f6 = "\x1b[17~", .f12 = "\x1b[24~", .up = "\x1b[A", .down = "\x1b[B",
      .pgUp = "\x1b[5~", .pgDn = "\x1b[6~", .ctrlPgUp = "\x1b[5;5~", .ctrlPgDn = "\x1b[6;5~",
      .shiftTab = "\x1b[Z", .altA = "\x1b" "a", .shiftF5 = "\x1b[15;2~"}},
    {"st, application keypad mode",
     {.enter = "\r", .backspace = "\x7f", .del = "\x1b[3~", .left = "\x1b[D", .right = "\x1b[C",
      .home = "\x1b[H", .end = "\x1b[4~", .ctrlLeft = "\x1b[1;5D", .ctrlRight = "\x1b[1;5C",
      .ctrlEnd = "\x1b[1;5F", .esc = "\x1b", .ins = "\x1b[2~", .tab = "\t", .f1 = "\x1bOP",
      .f4 = "\x1bOS", .f5 = "\x1b[15~", .f6 = "\x1b[17~", .f12 = "\x1b[24~", .up = "\x1b[A",
      .down = "\x1b[B", .pgUp = "\x1b[5~", .pgDn = "\x1b[6~", .ctrlPgUp = "\x1b[5;5~",
      .ctrlPgDn = "\x1b[6;5~", .shiftTab = "\x1b[Z", .altA = "\x1b" "a", .shiftF5 = "\x1b[15;2~"}},
    {"GNU screen, application mode",
     {.enter = "\r", .backspace = "\x7f", .del = "\x1b[3~", .left = "\x1bOD", .right = "\x1bOC",
      .home = "\x1b[1~", .end = "\x1b[4~", .ctrlLeft = "\x1b[1;5D", .ctrlRight = "\x1b[1;5C",
      .ctrlEnd = "\x1b[1;5F", .esc = "\x1b", .ins = "\x1b[2~", .tab = "\t", .f1 = "\x1bOP",
      .f4 = "\x1bOS", .f5 = "\x1b[15~", .f6 = "\x1b[17~", .f12 = "\x1b[24~", .up = "\x1bOA",
      .down = "\x1bOB", .ctrlHome = "\x1b[1;5H", .pgUp = "\x1b[5~", .pgDn = "\x1b[6~",
      .ctrlPgUp = "\x1b[5;5~", .ctrlPgDn = "\x1b[6;5~", .shiftTab = "\x1b[Z", .altA = "\x1b" "a",
      .shiftF5 = "\x1b[15;2~"}},
};

TEST(KeyDecoder, EveryKeyOfTheKeyTableInEveryTerminal) {
  for (const TerminalRow& terminal : kTerminals) {
    for (const KeyColumn& key : kKeyColumns) {
      const char* bytes = terminal.bytes.*key.bytes;
      if (bytes == nullptr) continue;
      SCOPED_TRACE(std::string(terminal.terminal) + ", " + key.name);
      EXPECT_EQ(decode(bytes), key.keys) << ::testing::PrintToString(std::string(bytes));
      EXPECT_EQ(decodeByteByByte(bytes), key.keys);
      // Typed right after a letter, the key is still itself.
      EXPECT_EQ(decode(std::string("x") + bytes), std::string("'x' ") + key.keys);
    }
  }
  // Keys that are the same control byte in every terminal.
  expectTable({{"\x14", "Legend"}, {"\x03", "Break"}, {"\x1a", "#26"}, {"\x08", "Backspace"}});
}

class KeyDecoderTiming : public ::testing::Test {
 protected:
  std::string feed(std::string_view bytes, std::int64_t atMs) {
    std::vector<Key> keys;
    decoder.feed(bytes, atMs * kMs, keys);
    return describe(keys);
  }
  std::string expire(std::int64_t atMs) {
    std::vector<Key> keys;
    decoder.expire(atMs * kMs, keys);
    return describe(keys);
  }
  KeyDecoder decoder;
};

TEST_F(KeyDecoderTiming, TimeoutIsShortEnoughToGoUnnoticed) {
  EXPECT_LT(KeyDecoder::kEscapeTimeoutNanos, 50 * kMs);
  EXPECT_GE(KeyDecoder::kEscapeTimeoutNanos, 10 * kMs);
}

TEST_F(KeyDecoderTiming, LoneEscIsEscapeOnlyAtTheDeadline) {
  EXPECT_FALSE(decoder.deadline());
  EXPECT_EQ(feed("\x1b", 100), "");
  ASSERT_TRUE(decoder.deadline());
  EXPECT_EQ(*decoder.deadline(), 100 * kMs + KeyDecoder::kEscapeTimeoutNanos);
  EXPECT_EQ(expire(124), "");
  EXPECT_EQ(expire(126), "Escape");
  EXPECT_FALSE(decoder.deadline());
  EXPECT_EQ(expire(200), "");
}

TEST_F(KeyDecoderTiming, SequenceSplitWithinTheTimeoutIsCompleted) {
  EXPECT_EQ(feed("\x1b", 0), "");
  EXPECT_EQ(feed("[1;", 20), "");
  // The wait is counted from the latest byte.
  EXPECT_EQ(expire(40), "");
  EXPECT_EQ(feed("5D", 44), "WordLeft");
  EXPECT_FALSE(decoder.deadline());
}

TEST_F(KeyDecoderTiming, BytesAfterTheTimeoutStartAfresh) {
  EXPECT_EQ(feed("\x1b", 0), "");
  EXPECT_EQ(feed("[D", 26), "Escape '[' 'D'");
}

TEST_F(KeyDecoderTiming, UnfinishedSequencesAreSettledAtTheDeadline) {
  struct Case {
    const char* bytes;
    const char* keys;
  };
  for (const Case c : {Case{"\x1b[", "Bell"}, Case{"\x1bO", "Bell"}, Case{"\x1b\x1b", "Escape Escape"},
                       Case{"\x1b[1;5", ""}, Case{"\x1b[[", ""}, Case{"\xE2\x82", "Bell"},
                       Case{"\x1bP", "Bell"}, Case{"\x1bP>|XTerm(3", ""}, Case{"\x1bP>|x\x1b", ""}}) {
    KeyDecoder fresh;
    std::vector<Key> keys;
    fresh.feed(c.bytes, 0, keys);
    EXPECT_TRUE(keys.empty()) << c.bytes;
    fresh.expire(24 * kMs, keys);
    EXPECT_TRUE(keys.empty()) << c.bytes;
    fresh.expire(26 * kMs, keys);
    EXPECT_EQ(describe(keys), c.keys) << ::testing::PrintToString(std::string(c.bytes));
    EXPECT_FALSE(fresh.deadline());
  }
}

TEST_F(KeyDecoderTiming, ResetForgetsWhatWaits) {
  feed("\x1b[1", 0);
  decoder.reset();
  EXPECT_FALSE(decoder.deadline());
  EXPECT_EQ(expire(100), "");
  EXPECT_EQ(feed("D", 100), "'D'");
}

}  // namespace
}  // namespace kart
