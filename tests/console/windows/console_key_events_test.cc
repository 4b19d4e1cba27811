// A Windows console's key events give the keys a Unix terminal's bytes give
// for the same key, with no wait after Esc.
#include "console/windows/console_key_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kart {
namespace {

// Single console key events go through a ConsoleKeyReader into a DeviceInput, and the result is
// checked in three places: the finished keys, the count of bare presses, and the bytes, which must
// stay empty. A table test covers one event per row, with a new reader and a new input each time,
// so rows can't affect one another. The second test sends a press and its release through the same
// reader and input, because there the count for the pair matters.
constexpr std::uint32_t kShift = vk::kShiftDown;
constexpr std::uint32_t kCtrl = vk::kLeftCtrl;
constexpr std::uint32_t kAlt = vk::kLeftAlt;
// Windows reports AltGr as right Alt together with left Ctrl, so this state must type its
// character although Alt with a letter rings.
constexpr std::uint32_t kAltGr = vk::kRightAlt | vk::kLeftCtrl;

ConsoleKeyEvent down(std::uint16_t key, char16_t character = 0, std::uint32_t state = 0) {
  return {.down = true, .repeat = 1, .virtualKey = key, .character = character, .controlState = state};
}

Key typed(unsigned char c) { return Key::typed(c); }
Key key(KeyCode code) { return Key::of(code); }

// The key lists are compared whole, so number and order count: an empty list means the event must
// give nothing, and a repeat of three needs three entries.
struct Case {
  const char* name;
  ConsoleKeyEvent event;
  std::vector<Key> keys;
};

TEST(ConsoleKeyEvents, EachKeyGivesWhatTheTerminalsBytesGive) {
  // Events carry UTF-16 characters, while typed keys are code page 850 bytes: U+00E7 becomes 0x87
  // and U+00E9 becomes 0x82. The two surrogate halves are read by different readers, so the second
  // half must be dropped for its own value, without any memory of the first.
  const Case cases[] = {
      {"letter", down('A', u'a'), {typed('a')}},
      {"shifted letter", down('A', u'A', kShift), {typed('A')}},
      {"c cedilla (no virtual key)", down(0, u'ç'), {typed(0x87)}},
      {"AltGr types its character", down('2', u'@', kAltGr), {typed('@')}},
      {"Alt with a letter rings", down('A', u'a', kAlt), {key(KeyCode::Bell)}},
      {"Ctrl+A types 1", down('A', 1, kCtrl), {typed(1)}},
      {"Ctrl+C is the break", down('C', 3, kCtrl), {key(KeyCode::Break)}},
      {"Ctrl+Break is the break", down(vk::kCancel, 3, kCtrl), {key(KeyCode::Break)}},
      {"Ctrl+T is the legend", down('T', 20, kCtrl), {key(KeyCode::Legend)}},
      {"Enter", down(vk::kReturn, 13), {key(KeyCode::Enter)}},
      {"Ctrl+Enter turns insert off", down(vk::kReturn, 10, kCtrl), {key(KeyCode::InsertOff)}},
      {"Esc at once", down(vk::kEscape, 27), {key(KeyCode::Escape)}},
      {"Tab", down(vk::kTab, 9), {key(KeyCode::Tab)}},
      {"Shift+Tab rings", down(vk::kTab, 9, kShift), {key(KeyCode::Bell)}},
      {"Backspace", down(vk::kBack, 8), {key(KeyCode::Backspace)}},
      {"Ctrl+Backspace types 127", down(vk::kBack, 127, kCtrl), {typed(127)}},
      {"Left", down(vk::kLeft), {key(KeyCode::Left)}},
      {"Ctrl+Left a word left", down(vk::kLeft, 0, kCtrl), {key(KeyCode::WordLeft)}},
      {"Shift+Right", down(vk::kRight, 0, kShift), {key(KeyCode::Right)}},
      {"Up rings", down(vk::kUp), {key(KeyCode::Bell)}},
      {"Home", down(vk::kHome), {key(KeyCode::Home)}},
      {"Ctrl+End deletes to the end", down(vk::kEnd, 0, kCtrl), {key(KeyCode::DeleteToEnd)}},
      {"Insert", down(vk::kInsert), {key(KeyCode::Insert)}},
      {"Delete", down(vk::kDelete), {key(KeyCode::Delete)}},
      {"PgUp rings", down(vk::kPrior), {key(KeyCode::Bell)}},
      {"F1", down(vk::kF1), {key(KeyCode::FunctionKey)}},
      {"F10", down(vk::kF1 + 9), {key(KeyCode::FunctionKey)}},
      {"Shift+F5 rings", down(vk::kF1 + 4, 0, kShift), {key(KeyCode::Bell)}},
      {"a key that types nothing", down(0x5B), {}},
      {"a key-up", {.down = false, .repeat = 1, .virtualKey = 'A', .character = u'a'}, {}},
      {"Alt's release with a keypad-typed character",
       {.down = false, .repeat = 1, .virtualKey = vk::kMenu, .character = u'é'},
       {typed(0x82)}},
      {"an auto-repeat of three", {.down = true, .repeat = 3, .virtualKey = 'X', .character = u'x'},
       {typed('x'), typed('x'), typed('x')}},
      {"beyond code page 850 rings once", down(0, 0xD83D), {key(KeyCode::Bell)}},
      {"its second half gives nothing", down(0, 0xDE00), {}},
  };
  for (const Case& c : cases) {
    ConsoleKeyReader reader;
    DeviceInput input;
    reader.read(c.event, input);
    EXPECT_EQ(input.keys, c.keys) << c.name;
    // Holds for the rows without keys too: an ordinary key-up, or a key that types nothing, is not
    // a bare press.
    EXPECT_EQ(input.barePresses, 0) << c.name;
    EXPECT_TRUE(input.bytes.empty()) << c.name;
  }
}

TEST(ConsoleKeyEvents, ShiftCtrlAltAndTheLocksAloneArePressesThatTypeNothing) {
  for (const std::uint16_t alone : {vk::kShift, vk::kControl, vk::kMenu, vk::kCapital, vk::kNumLock, vk::kScroll,
                                    vk::kLeftShift, vk::kRightMenu}) {
    ConsoleKeyReader reader;
    DeviceInput input;
    reader.read(down(alone, 0, kShift), input);
    // This release carries no character, so even the Alt key types nothing here, unlike the keypad
    // row in the table above. Press and release together must count as one bare press.
    reader.read({.down = false, .repeat = 1, .virtualKey = alone}, input);
    EXPECT_TRUE(input.keys.empty()) << alone;
    EXPECT_EQ(input.barePresses, 1) << alone;
  }
}

}  // namespace
}  // namespace kart
