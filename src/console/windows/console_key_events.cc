#include "console/windows/console_key_events.h"

#include <algorithm>

namespace kart {
namespace {

struct Held {
  bool shift = false;
  bool alt = false;   // Alt, but not AltGr (right Alt with left Ctrl), which types characters
  bool ctrl = false;  // Ctrl, but not AltGr's
};

Held heldOf(std::uint32_t state) {
  const bool altGr = (state & vk::kRightAlt) != 0 && (state & vk::kLeftCtrl) != 0;
  return {(state & vk::kShiftDown) != 0, !altGr && (state & (vk::kLeftAlt | vk::kRightAlt)) != 0,
          !altGr && (state & (vk::kLeftCtrl | vk::kRightCtrl)) != 0};
}

// The xterm modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4.
int parameterOf(Held held) { return 1 + (held.shift ? 1 : 0) + (held.alt ? 2 : 0) + (held.ctrl ? 4 : 0); }

// CSI n final, or CSI n;m final with modifiers.
std::string numberedKey(unsigned n, int modifiers, char final) {
  std::string out = "\x1b[" + std::to_string(n);
  if (modifiers != 1) out += ";" + std::to_string(modifiers);
  return out + final;
}

// CSI code u, or CSI code;m u with modifiers.
std::string codePoint(unsigned code, int modifiers) { return numberedKey(code, modifiers, 'u'); }

// CSI X (or SS3 X for F1 to F4), or CSI 1;m X with modifiers.
std::string letterKey(char final, int modifiers, bool ss3) {
  if (modifiers == 1) return std::string(ss3 ? "\x1bO" : "\x1b[") + final;
  return "\x1b[1;" + std::to_string(modifiers) + final;
}

// CSI n ~, or CSI n;m ~ with modifiers.
std::string tildeKey(unsigned n, int modifiers) { return numberedKey(n, modifiers, '~'); }

bool isBareKey(std::uint16_t key) {
  return key == vk::kShift || key == vk::kControl || key == vk::kMenu || key == vk::kCapital ||
         key == vk::kNumLock || key == vk::kScroll || (key >= vk::kLeftShift && key <= vk::kRightMenu);
}

}  // namespace

std::string ConsoleKeyReader::sequenceFor(const ConsoleKeyEvent& event) {
  const char16_t c = event.character;
  // A character typed with Alt and the numeric keypad comes with Alt's release.
  if (!event.down) return event.virtualKey == vk::kMenu && c >= 32 ? codePoint(c, 1) : std::string();
  if (isBareKey(event.virtualKey)) return {};
  const Held held = heldOf(event.controlState);
  const int m = parameterOf(held);
  switch (event.virtualKey) {
    case vk::kReturn: return codePoint(13, m);
    case vk::kTab: return codePoint(9, m);
    case vk::kEscape: return codePoint(27, m);
    case vk::kBack: return codePoint(127, m);
    case vk::kCancel: return codePoint(3, 1);  // Ctrl+Break: the break
    case vk::kUp: return letterKey('A', m, false);
    case vk::kDown: return letterKey('B', m, false);
    case vk::kRight: return letterKey('C', m, false);
    case vk::kLeft: return letterKey('D', m, false);
    case vk::kHome: return letterKey('H', m, false);
    case vk::kEnd: return letterKey('F', m, false);
    case vk::kInsert: return tildeKey(2, m);
    case vk::kDelete: return tildeKey(3, m);
    case vk::kPrior: return tildeKey(5, m);
    case vk::kNext: return tildeKey(6, m);
    default: break;
  }
  if (event.virtualKey >= vk::kF1 && event.virtualKey <= vk::kF12) {
    const int n = event.virtualKey - vk::kF1;
    if (n < 4) return letterKey(static_cast<char>('P' + n), m, true);
    static constexpr int kTilde[] = {15, 17, 18, 19, 20, 21, 23, 24};  // F5 to F12
    return tildeKey(kTilde[n - 4], m);
  }
  if (c == 0) return {};                      // a key that types nothing the game knows
  if (c >= 0xDC00 && c <= 0xDFFF) return {};  // the second half of a character the first half rang for
  if (c >= 0xD800 && c <= 0xDBFF) return codePoint(0xFFFD, 1);  // beyond code page 850: the bell
  // A control character is the Ctrl key it came from already (Ctrl+C is 3).
  if (c < 32) return codePoint(c, held.alt ? 3 : 1);
  // The character typed is shifted already.
  return codePoint(c, parameterOf({false, held.alt, held.ctrl}));
}

void ConsoleKeyReader::read(const ConsoleKeyEvent& event, DeviceInput& input) {
  const int presses = std::max<int>(event.repeat, 1);
  if (event.down && isBareKey(event.virtualKey)) {
    input.barePresses += presses;
    return;
  }
  const std::string sequence = sequenceFor(event);
  if (sequence.empty()) return;
  for (int i = 0; i < (event.down ? presses : 1); ++i) decoder_.feed(sequence, 0, input.keys);
}

}  // namespace kart
