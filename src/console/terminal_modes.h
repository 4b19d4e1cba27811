// The modes the game sets on a terminal when it takes it and undoes on every
// ending, one list for every platform: set in order, undone in the reverse
// order, so that the cursor comes back last.
#pragma once

#include <iterator>
#include <string>
#include <string_view>

#include "console/escape_sequences.h"

namespace kart {

// What a platform's terminal takes of the list.
struct TerminalModeChoice {
  bool keyboard = true;            // keys are typed at it (not read from a file)
  bool applicationKeypad = false;  // its keypad may be put in application mode
};

namespace terminal_modes {

enum class Needs { Nothing, Keyboard, ApplicationKeypad };

struct Mode {
  std::string_view set;
  std::string_view undo;
  Needs needs;
};

inline constexpr Mode kModes[] = {
    // The last column never wraps.
    {escape::kAutowrapOff, escape::kAutowrapOn, Needs::Nothing},
    // Pasted text comes marked.
    {escape::kBracketedPasteOn, escape::kBracketedPasteOff, Needs::Keyboard},
    // Keypad Enter is SS3 M, not tmux's line feed (Ctrl+J).
    {escape::kKeypadApplication, escape::kKeypadNumeric, Needs::ApplicationKeypad},
    // Hidden until line input shows it.
    {escape::kCursorHidden, escape::kCursorShown, Needs::Nothing},
};

inline bool chosen(const Mode& mode, TerminalModeChoice choice) {
  switch (mode.needs) {
    case Needs::Keyboard: return choice.keyboard;
    case Needs::ApplicationKeypad: return choice.keyboard && choice.applicationKeypad;
    case Needs::Nothing: break;
  }
  return true;
}

}  // namespace terminal_modes

// The bytes that set the chosen modes.
inline std::string terminalModesSet(TerminalModeChoice choice) {
  std::string out;
  for (const terminal_modes::Mode& mode : terminal_modes::kModes) {
    if (terminal_modes::chosen(mode, choice)) out += mode.set;
  }
  return out;
}

// The bytes that undo them, last set first undone.
inline std::string terminalModesUndone(TerminalModeChoice choice) {
  std::string out;
  for (auto mode = std::rbegin(terminal_modes::kModes); mode != std::rend(terminal_modes::kModes); ++mode) {
    if (terminal_modes::chosen(*mode, choice)) out += mode->undo;
  }
  return out;
}

}  // namespace kart
