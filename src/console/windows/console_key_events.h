// The keys of a Windows console's key events, as the game knows them. An
// event says which key went down (its virtual-key code), the character it
// typed and which modifiers were held; each is given the sequence an xterm
// sends for that key with those modifiers, in a form that needs nothing
// after it (CSI 27 u for Esc, never a lone ESC), and that sequence goes
// through the terminal's own key decoder: the same keys with the same
// meaning as in a Unix terminal, and no wait to tell Esc from a sequence.
// No Windows headers: the event is plain numbers, so this is tested on any
// system.
#pragma once

#include <cstdint>
#include <string>

#include "console/key_decoder.h"
#include "console/platform.h"

namespace kart {

// The fields of a KEY_EVENT_RECORD that matter.
struct ConsoleKeyEvent {
  bool down = true;
  std::uint16_t repeat = 1;
  std::uint16_t virtualKey = 0;
  char16_t character = 0;  // UTF-16 unit, 0 when the key types nothing
  std::uint32_t controlState =
      0;  // RIGHT_ALT_PRESSED 0x1, LEFT_ALT 0x2, RIGHT_CTRL 0x4, LEFT_CTRL 0x8, SHIFT 0x10
};

// Virtual-key codes and control-state bits, as Windows numbers them.
namespace vk {
inline constexpr std::uint16_t kCancel = 0x03;  // Ctrl+Break
inline constexpr std::uint16_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D;
inline constexpr std::uint16_t kShift = 0x10, kControl = 0x11, kMenu = 0x12, kCapital = 0x14;
inline constexpr std::uint16_t kEscape = 0x1B;
inline constexpr std::uint16_t kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24;
inline constexpr std::uint16_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
inline constexpr std::uint16_t kInsert = 0x2D, kDelete = 0x2E;
inline constexpr std::uint16_t kF1 = 0x70, kF12 = 0x7B;
inline constexpr std::uint16_t kNumLock = 0x90, kScroll = 0x91;
inline constexpr std::uint16_t kLeftShift = 0xA0, kRightMenu = 0xA5;
inline constexpr std::uint32_t kRightAlt = 0x1, kLeftAlt = 0x2, kRightCtrl = 0x4, kLeftCtrl = 0x8,
                               kShiftDown = 0x10;
}  // namespace vk

class ConsoleKeyReader {
 public:
  // Adds what the event gives to input: keys, or a bare press for Shift,
  // Ctrl, Alt or a lock key alone. Key-ups give nothing, except the Alt
  // key-up that carries a character typed with Alt and the numeric keypad.
  void read(const ConsoleKeyEvent& event, DeviceInput& input);

  // The xterm sequence for one press of the event's key; empty for a key
  // that gives nothing (a bare press, a key-up, a low surrogate).
  static std::string sequenceFor(const ConsoleKeyEvent& event);

 private:
  KeyDecoder decoder_;
};

}  // namespace kart
