// Keystrokes as line input knows them: a character, or one of the keys of the
// editing table. The terminal's byte sequences are decoded into these.
#pragma once

#include <cstdint>

namespace kart {

enum class KeyCode : std::uint8_t {
  Character,  // a typed character (code page 850, control characters included)
  Enter,
  Backspace,
  Delete,
  Left,
  Right,
  Home,
  End,
  WordLeft,     // Ctrl+Left
  WordRight,    // Ctrl+Right
  DeleteToEnd,  // Ctrl+End
  Escape,
  Insert,
  Tab,
  Legend,       // Ctrl+T: the function-key legend on row 25
  InsertOff,    // Ctrl+J, Ctrl+Enter (and alacritty's keypad Enter): insert mode off, nothing else
  Break,        // Ctrl+C, Ctrl+Break
  FunctionKey,  // F1 to F12: no effect
  Bell,         // keys that only sound the bell (Up, Down, PgUp, Alt+letter, ...)
};

struct Key {
  KeyCode code = KeyCode::Character;
  std::uint8_t character = 0;  // for KeyCode::Character
  bool operator==(const Key&) const = default;

  static constexpr Key of(KeyCode code) { return Key{code, 0}; }
  static constexpr Key typed(std::uint8_t character) { return Key{KeyCode::Character, character}; }
};

}  // namespace kart
