// The key decoder's tables and state machine. Bytes are split into escape
// sequences first and only then decoded as UTF-8, since every byte of a
// sequence is ASCII. Each terminal key (arrow, Home, F5, ...) has one row that
// says what it gives alone, with Shift and with Ctrl; with Alt every key only
// sounds the bell, as Alt combinations do in line input.
//
// Forms accepted, because terminals and multiplexers disagree:
//   arrows, Home, End     CSI A-D H F and SS3 A-D H F (cursor-key mode),
//                         CSI 1~ 4~ (Linux, tmux, screen), CSI 7~ 8~ (rxvt)
//   F1 to F5              SS3 P-S, CSI Q-S (kitty's own protocol), CSI
//                         11~-15~ (rxvt), CSI [A-[E (Linux console)
//   st's editing keys     in its numeric keypad mode, the sequences that erase
//                         and insert on output: CSI P Del, CSI 4h Ins, CSI J
//                         Ctrl+End, CSI K Shift+End, CSI 2J Shift+Home, CSI 2K
//                         Shift+Del, CSI M Ctrl+Del, CSI L Ctrl+Ins
//   the keypad            SS3 M Enter, SS3 j k l m o X operators, and SS3
//                         p-y n as the editing keys they are with NumLock
//                         off (application keypad mode; with NumLock on the
//                         terminals send the digits and "." themselves)
//   modifiers             CSI 1;m X and CSI n;m ~ (xterm), rxvt's final bytes
//                         ^ (Ctrl), $ (Shift), @ (Ctrl+Shift), CSI a-d (Shift
//                         arrows) and SS3 a-d (Ctrl arrows)
//   Alt                   ESC before a character or before a whole sequence
//   other keys            CSI codepoint;m u (kitty, tmux extended keys) and
//                         CSI 27;m;codepoint ~ (xterm modifyOtherKeys)
//   paste                 CSI 200~ and CSI 201~ around pasted text, which is
//                         then decoded as if typed
//   terminal answers      CSI ? ... c and CSI > ... c (device attributes),
//                         DCS ... ST (XTVERSION) and OSC ... ST or BEL: no key,
//                         also when they come long after the query
#include "console/key_decoder.h"

#include <array>

#include "console/cp850.h"

namespace kart {
namespace {

constexpr Key kBell = Key::of(KeyCode::Bell);
constexpr Key kFunction = Key::of(KeyCode::FunctionKey);

// What a terminal key gives alone, with Shift, and with Ctrl. A PC keyboard
// gives the plain key for Shift with a cursor key.
struct KeyRow {
  Key plain;
  Key shifted;
  Key control;
};

constexpr KeyRow same(KeyCode plain, KeyCode control = KeyCode::Bell) {
  return {Key::of(plain), Key::of(plain), Key::of(control)};
}
constexpr KeyRow typedKey(char c) { return {Key::typed(c), Key::typed(c), kBell}; }
constexpr KeyRow kBellRow{kBell, kBell, kBell};
constexpr KeyRow kFunctionRow{kFunction, kBell, kBell};  // Shift+F1 and the like only ring

constexpr KeyRow kUp = kBellRow;
constexpr KeyRow kDown = kBellRow;
constexpr KeyRow kRight = same(KeyCode::Right, KeyCode::WordRight);
constexpr KeyRow kLeft = same(KeyCode::Left, KeyCode::WordLeft);
constexpr KeyRow kHome = same(KeyCode::Home);  // Ctrl+Home only rings
constexpr KeyRow kEnd = same(KeyCode::End, KeyCode::DeleteToEnd);
constexpr KeyRow kInsert = same(KeyCode::Insert);
constexpr KeyRow kDelete = same(KeyCode::Delete);
constexpr KeyRow kPage = kBellRow;  // PgUp and PgDn, with or without Ctrl
constexpr KeyRow kEnter = same(KeyCode::Enter, KeyCode::InsertOff);
constexpr KeyRow kTab{Key::of(KeyCode::Tab), kBell, kBell};  // Shift+Tab rings
constexpr KeyRow kEscape = same(KeyCode::Escape);
constexpr KeyRow kBackspace{Key::of(KeyCode::Backspace), Key::of(KeyCode::Backspace), Key::typed(127)};

// The keys of the control bytes. ESC (1B) starts a sequence instead.
constexpr std::array<Key, 32> kControlKeys = {
    kBell,                          // 00 Ctrl+2, Ctrl+Space
    Key::typed(1),                  // 01 Ctrl+A
    Key::of(KeyCode::WordLeft),     // 02 Ctrl+B
    Key::of(KeyCode::Break),        // 03 Ctrl+C
    Key::typed(4),                  // 04 Ctrl+D
    Key::of(KeyCode::DeleteToEnd),  // 05 Ctrl+E
    Key::of(KeyCode::WordRight),    // 06 Ctrl+F
    kBell,                          // 07 Ctrl+G
    Key::of(KeyCode::Backspace),    // 08 Ctrl+H, and Ctrl+Backspace on most terminals
    Key::of(KeyCode::Tab),          // 09 Tab, Ctrl+I
    Key::of(KeyCode::InsertOff),      // 0A Ctrl+J
    Key::of(KeyCode::Home),         // 0B Ctrl+K
    kBell,                          // 0C Ctrl+L
    Key::of(KeyCode::Enter),        // 0D Enter, Ctrl+M
    Key::of(KeyCode::End),          // 0E Ctrl+N
    Key::typed(15),                 // 0F Ctrl+O
    Key::typed(16),                 // 10 Ctrl+P
    Key::typed(17),                 // 11 Ctrl+Q
    Key::of(KeyCode::Insert),       // 12 Ctrl+R
    Key::typed(19),                 // 13 Ctrl+S
    Key::of(KeyCode::Legend),       // 14 Ctrl+T
    Key::of(KeyCode::Escape),       // 15 Ctrl+U
    Key::typed(22),                 // 16 Ctrl+V
    Key::typed(23),                 // 17 Ctrl+W
    Key::typed(24),                 // 18 Ctrl+X
    Key::typed(25),                 // 19 Ctrl+Y
    Key::typed(26),                 // 1A Ctrl+Z
    Key::of(KeyCode::Escape),       // 1B Ctrl+[ (only reached through CSI u)
    Key::of(KeyCode::Right),        // 1C Ctrl+Backslash
    Key::of(KeyCode::Left),         // 1D Ctrl+]
    kBell,                          // 1E Ctrl+^
    kBell,                          // 1F Ctrl+_
};

constexpr Key controlKey(unsigned char byte) {
  return byte == 0x7F ? Key::of(KeyCode::Backspace) : kControlKeys[byte];
}

// clang-format off
// CSI n ~ (and rxvt's CSI n ^, n $, n @) by the number n.
constexpr std::optional<KeyRow> tildeKey(long n) {
  switch (n) {
    case 1: case 7: return kHome;  // 1 Linux, tmux, screen; 7 rxvt
    case 2: return kInsert;
    case 3: return kDelete;
    case 4: case 8: return kEnd;
    case 5: case 6: return kPage;
    case 11: case 12: case 13: case 14: case 15:  // rxvt F1-F4; F5 everywhere
    case 17: case 18: case 19: case 20: case 21: case 23: case 24:
      return kFunctionRow;
    // F13 to F20: Shift+F1 to F8 on the Linux console, Shift+F3 up on rxvt.
    case 25: case 26: case 28: case 29: case 31: case 32: case 33: case 34:
      return kBellRow;
    default: return std::nullopt;
  }
}
// clang-format on

// clang-format off
// CSI 1;m X by its final byte X.
constexpr std::optional<KeyRow> csiLetterKey(unsigned char final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': case 'Q': case 'R': case 'S': return kFunctionRow;  // F1-F4 with modifiers
    case 'Z': return kBellRow;  // Shift+Tab
    default: return std::nullopt;
  }
}
// clang-format on

// SS3 X by its final byte: cursor-key mode, F1-F4, rxvt's Ctrl+arrows and the
// application keypad (which GNU screen turns on in the outer terminal).
constexpr std::optional<KeyRow> ss3Key(unsigned char final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return kFunctionRow;
    case 'M': return kEnter;  // keypad Enter
    case 'I': return kTab;
    case ' ': return typedKey(' ');
    case 'X': return typedKey('=');
    case 'j': return typedKey('*');
    case 'k': return typedKey('+');
    case 'l': return typedKey(',');
    case 'm': return typedKey('-');
    case 'o': return typedKey('/');
    // urxvt, st and tmux send the keypad's digit keys as SS3 p-y and its "."
    // as SS3 n only while NumLock is off, when the keys are the PC's Ins,
    // End, Down, PgDn, Left, (the middle key), Right, Home, Up, PgUp and Del.
    case 'p': return kInsert;
    case 'q': return kEnd;
    case 'r': return kDown;
    case 's': return kPage;
    case 't': return kLeft;
    case 'v': return kRight;
    case 'w': return kHome;
    case 'x': return kUp;
    case 'y': return kPage;
    case 'n': return kDelete;
    default: return std::nullopt;  // SS3 u, the middle key, is no key (as CSI E)
  }
}

struct Modifiers {
  bool shift = false;
  bool alt = false;  // Alt, Meta or Super: anything that makes the key ring
  bool ctrl = false;
};

// The xterm modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8; kitty adds
// Hyper 16 and Meta 32 and reports Caps Lock 64 and Num Lock 128, ignored here.
Modifiers modifiersOf(long m) {
  const long bits = m > 1 ? m - 1 : 0;
  return {(bits & 1) != 0, (bits & (2 | 8 | 16 | 32)) != 0, (bits & 4) != 0};
}

Key pick(const KeyRow& row, Modifiers mods) {
  if (mods.alt) return kBell;
  if (mods.ctrl) return row.control;
  return mods.shift ? row.shifted : row.plain;
}

constexpr Modifiers kShift{true, false, false};
constexpr Modifiers kCtrl{false, false, true};

// A key reported by its Unicode code point (CSI u, modifyOtherKeys).
std::optional<Key> codePointKey(long cp, Modifiers mods) {
  if (cp < 0) return std::nullopt;  // the field was missing
  switch (cp) {
    case 13: return pick(kEnter, mods);
    case 9: return pick(kTab, mods);
    case 27: return pick(kEscape, mods);
    case 8:
    case 127: return pick(kBackspace, mods);
    default: break;
  }
  if (mods.alt) return kBell;
  if (mods.ctrl) {
    // The control byte the key would give, if the PC keyboard has one.
    if (cp >= 'a' && cp <= 'z') return controlKey(static_cast<unsigned char>(cp - 'a' + 1));
    if (cp >= '@' && cp <= '_') return controlKey(static_cast<unsigned char>(cp - '@'));
    if (cp == ' ' || cp == '2') return controlKey(0);
    if (cp == '6') return controlKey(0x1E);
    if (cp == '-') return controlKey(0x1F);
    return kBell;
  }
  if (cp < 32) return controlKey(static_cast<unsigned char>(cp));
  // Kitty's private-use codes are keys such as Shift alone: nothing to type.
  if (cp >= 0xE000 && cp <= 0xF8FF) return std::nullopt;
  if (cp > 0x10FFFF) return std::nullopt;
  if (auto byte = unicodeToCp850(static_cast<char32_t>(cp))) return Key::typed(*byte);
  return kBell;
}

// The numbers of a parameter string such as "1;5" or kitty's "97:65;5:1":
// one field per ';', each with up to two ':' sub-fields; absent ones are -1.
struct Params {
  static constexpr int kFields = 4;
  std::array<std::array<long, 2>, kFields> value{};
  int count = 0;
  long operator[](int i) const { return sub(i, 0); }
  long sub(int i, int j) const {
    return i >= 0 && i < count ? value[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] : -1;
  }
};

std::optional<Params> parseParams(std::string_view text) {
  Params p;
  for (auto& field : p.value) field = {-1, -1};
  if (text.empty()) return p;
  p.count = 1;
  int subField = 0;
  for (char c : text) {
    if (c == ';') {
      if (p.count == Params::kFields) return std::nullopt;
      ++p.count;
      subField = 0;
    } else if (c == ':') {
      ++subField;
    } else if (c >= '0' && c <= '9') {
      if (subField > 1) continue;
      long& v = p.value[static_cast<std::size_t>(p.count - 1)][static_cast<std::size_t>(subField)];
      v = v < 0 ? 0 : v;
      if (v < 100'000'000) v = v * 10 + (c - '0');
    } else {
      return std::nullopt;  // private markers (< = > ?) and intermediates: not keys
    }
  }
  return p;
}

// Which continuation bytes may follow a UTF-8 lead byte (overlong forms,
// surrogates and values above U+10FFFF are excluded by the ranges).
struct Utf8Lead {
  int continuations;
  unsigned char low;
  unsigned char high;
};

constexpr std::optional<Utf8Lead> utf8Lead(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return Utf8Lead{1, 0x80, 0xBF};
  if (b == 0xE0) return Utf8Lead{2, 0xA0, 0xBF};
  if (b == 0xED) return Utf8Lead{2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return Utf8Lead{2, 0x80, 0xBF};
  if (b == 0xF0) return Utf8Lead{3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return Utf8Lead{3, 0x80, 0xBF};
  if (b == 0xF4) return Utf8Lead{3, 0x80, 0x8F};
  return std::nullopt;
}

// clang-format off
// st's editing keys in its default (numeric) keypad mode, by final byte and
// first parameter (-1: none). CSI P alone is st's Del, not F1.
std::optional<Key> stEditingKey(unsigned char final, const Params& p) {
  if (p.count > 1) return std::nullopt;
  const long n = p[0];
  switch (final) {
    case 'P': if (n < 0) return pick(kDelete, {}); break;
    case 'h': if (n == 4) return pick(kInsert, {}); break;
    case 'J':
      if (n < 0) return pick(kEnd, kCtrl);
      if (n == 2) return pick(kHome, kShift);
      break;
    case 'K':
      if (n < 0) return pick(kEnd, kShift);
      if (n == 2) return pick(kDelete, kShift);
      break;
    case 'M': if (n < 0) return pick(kDelete, kCtrl); break;
    case 'L': if (n < 0) return pick(kInsert, kCtrl); break;
    default: break;
  }
  return std::nullopt;
}
// clang-format on

constexpr std::size_t kMaxParamBytes = 32;

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowNanos, std::vector<Key>& keys) {
  // Bytes that come after the timeout start afresh: what waited is settled.
  expire(nowNanos, keys);
  for (char c : bytes) step(static_cast<unsigned char>(c), keys);
  if (state_ != State::Ground) lastByteAt_ = nowNanos;
}

std::optional<std::int64_t> KeyDecoder::deadline() const {
  if (state_ == State::Ground) return std::nullopt;
  return lastByteAt_ + kEscapeTimeoutNanos;
}

void KeyDecoder::expire(std::int64_t nowNanos, std::vector<Key>& keys) {
  if (auto due = deadline(); due && nowNanos >= *due) settle(keys);
}

void KeyDecoder::reset() { toGround(); }

void KeyDecoder::toGround() {
  state_ = State::Ground;
  alt_ = false;
  params_.clear();
  overlong_ = false;
  utf8Left_ = 0;
}

void KeyDecoder::emit(std::optional<Key> key, std::vector<Key>& keys) {
  if (key) keys.push_back(alt_ ? kBell : *key);
  toGround();
}

void KeyDecoder::startUtf8(unsigned char lead) {
  const auto form = utf8Lead(lead);
  state_ = State::Utf8;
  utf8Left_ = form->continuations;
  utf8Low_ = form->low;
  utf8High_ = form->high;
  codePoint_ = lead & (0x3F >> form->continuations);
}

void KeyDecoder::step(unsigned char b, std::vector<Key>& keys) {
  switch (state_) {
    case State::Ground: stepGround(b, keys); return;
    case State::Utf8: stepUtf8(b, keys); return;
    case State::Escape: stepEscape(b, keys); return;
    case State::EscapeEscape: stepEscapeEscape(b, keys); return;
    case State::Csi: stepCsi(b, keys); return;
    case State::CsiBracket: stepCsiBracket(b, keys); return;
    case State::Ss3: stepSs3(b, keys); return;
    case State::String: stepString(b, keys); return;
    case State::StringEscape: stepStringEscape(b, keys); return;
  }
}

void KeyDecoder::stepGround(unsigned char b, std::vector<Key>& keys) {
  if (b == 0x1B) {
    state_ = State::Escape;
  } else if (b < 0x20 || b == 0x7F) {
    keys.push_back(controlKey(b));
  } else if (b < 0x80) {
    keys.push_back(Key::typed(b));
  } else if (utf8Lead(b)) {
    startUtf8(b);
  } else {
    // Stray continuations, C0, C1 and F5-FF start nothing: a byte that is
    // not UTF-8 (a Latin-1 terminal's "é") rings rather than vanish.
    keys.push_back(kBell);
  }
}

void KeyDecoder::stepUtf8(unsigned char b, std::vector<Key>& keys) {
  if (b < utf8Low_ || b > utf8High_) {
    // A maximal invalid subpart rings once; the byte may start anew.
    emit(kBell, keys);
    step(b, keys);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (b & 0x3F);
  utf8Low_ = 0x80;
  utf8High_ = 0xBF;
  if (--utf8Left_ > 0) return;
  if (codePoint_ >= 0x80 && codePoint_ < 0xA0) {
    toGround();  // C1 controls are not characters anyone typed
    return;
  }
  if (auto byte = unicodeToCp850(codePoint_)) {
    emit(Key::typed(*byte), keys);
  } else {
    emit(kBell, keys);  // a character the code page lacks
  }
}

void KeyDecoder::stepEscape(unsigned char b, std::vector<Key>& keys) {
  if (b == '[') {
    state_ = State::Csi;
  } else if (b == 'O') {
    state_ = State::Ss3;
  } else if (b == 0x1B) {
    state_ = State::EscapeEscape;
  } else if (b == 'P' || b == ']') {
    state_ = State::String;  // a terminal's answer, or Alt+P or Alt+] alone (settled as such)
  } else if (b < 0x80) {
    emit(kBell, keys);  // Alt with a key: ESC a, ESC 09 (Shift+Tab on the Linux console)
  } else if (utf8Lead(b)) {
    alt_ = true;
    startUtf8(b);
  } else {
    cutShort(b, keys);
  }
}

void KeyDecoder::stepEscapeEscape(unsigned char b, std::vector<Key>& keys) {
  // rxvt puts ESC before a whole sequence for Alt+Left and the like.
  if (b == '[' || b == 'O') {
    alt_ = true;
    state_ = b == '[' ? State::Csi : State::Ss3;
    return;
  }
  keys.push_back(Key::of(KeyCode::Escape));
  state_ = State::Escape;
  step(b, keys);
}

void KeyDecoder::stepCsi(unsigned char b, std::vector<Key>& keys) {
  if (b == '[' && params_.empty() && !overlong_) {
    state_ = State::CsiBracket;
  } else if (b == '$' && !params_.empty() && params_.find_first_not_of("0123456789") == std::string::npos) {
    finishCsi(b, keys);  // rxvt's Shift ends CSI n $, where '$' is otherwise an intermediate
  } else if (b >= 0x20 && b <= 0x3F) {
    collectParam(b);
  } else if (b >= 0x40 && b <= 0x7E) {
    finishCsi(b, keys);
  } else {
    cutShort(b, keys);
  }
}

void KeyDecoder::stepCsiBracket(unsigned char b, std::vector<Key>& keys) {
  if (b >= 0x40 && b <= 0x7E) {
    emit(b >= 'A' && b <= 'E' ? std::optional<Key>(kFunction) : std::nullopt, keys);
  } else {
    cutShort(b, keys);
  }
}

void KeyDecoder::stepSs3(unsigned char b, std::vector<Key>& keys) {
  if (b >= '0' && b <= ';') {
    collectParam(b);
  } else if (b >= 0x20 && b <= 0x7E) {
    finishSs3(b, keys);
  } else {
    cutShort(b, keys);
  }
}

void KeyDecoder::stepString(unsigned char b, std::vector<Key>&) {
  if (b == 0x1B) {
    state_ = State::StringEscape;
  } else if (b == 0x07 || b == 0x18 || b == 0x1A) {
    toGround();  // BEL ends an OSC; CAN and SUB cancel any string
  } else {
    overlong_ = true;  // the string is not empty: no Alt+P any more
  }
}

void KeyDecoder::stepStringEscape(unsigned char b, std::vector<Key>& keys) {
  toGround();
  // ESC \ ends the string; any other ESC starts a sequence of its own.
  if (b != '\\') {
    state_ = State::Escape;
    step(b, keys);
  }
}

void KeyDecoder::cutShort(unsigned char b, std::vector<Key>& keys) {
  settle(keys);
  step(b, keys);
}

void KeyDecoder::collectParam(unsigned char b) {
  if (params_.size() < kMaxParamBytes) {
    params_ += static_cast<char>(b);
  } else {
    overlong_ = true;
  }
}

void KeyDecoder::settle(std::vector<Key>& keys) {
  switch (state_) {
    case State::Ground: return;
    case State::Escape:
      keys.push_back(Key::of(KeyCode::Escape));  // the lone Esc
      break;
    case State::EscapeEscape:
      keys.push_back(Key::of(KeyCode::Escape));
      keys.push_back(Key::of(KeyCode::Escape));
      break;
    case State::Csi:
    case State::Ss3:
      // ESC [ and ESC O alone are Alt+[ and Alt+O; anything longer was a
      // sequence cut short.
      if (params_.empty() && !overlong_) keys.push_back(kBell);
      break;
    case State::Utf8:
      keys.push_back(kBell);  // a character cut short
      break;
    case State::String:
      if (!overlong_) keys.push_back(kBell);  // ESC P or ESC ] alone: Alt+P, Alt+]
      break;
    case State::CsiBracket:
    case State::StringEscape: break;
  }
  toGround();
}

void KeyDecoder::finishCsi(unsigned char final, std::vector<Key>& keys) {
  const auto params = overlong_ ? std::nullopt : parseParams(params_);
  if (!params) {
    toGround();
    return;
  }
  const Params& p = *params;
  std::optional<KeyRow> row;
  Modifiers mods = modifiersOf(p[1]);
  switch (final) {
    case '~':
    case '^':
    case '$':
    case '@':
      if (p[0] == 200 || p[0] == 201) {
        toGround();  // paste brackets: the text between them counts as typed
        return;
      }
      if (p[0] == 27 && final == '~') {  // xterm modifyOtherKeys: CSI 27;m;code ~
        emit(codePointKey(p[2], mods), keys);
        return;
      }
      row = tildeKey(p[0]);
      if (final == '^' || final == '@') mods.ctrl = true;   // rxvt's Ctrl
      if (final == '$' || final == '@') mods.shift = true;  // rxvt's Shift
      break;
    case 'u': {
      // Kitty reports releases (event type 3) only when asked; they are no key.
      // With Shift, the shifted character comes second when it is reported.
      const long shifted = p.sub(0, 1);
      const long cp = mods.shift && !mods.ctrl && shifted > 0 ? shifted : p[0];
      emit(p[0] < 0 || p.sub(1, 1) == 3 ? std::nullopt : codePointKey(cp, mods), keys);
      return;
    }
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      // rxvt's Shift+Up/Down/Right/Left.
      row = csiLetterKey(static_cast<unsigned char>(final - 'a' + 'A'));
      mods.shift = true;
      break;
    default:
      if (auto key = stEditingKey(final, p)) {
        emit(key, keys);
        return;
      }
      row = csiLetterKey(final);
      break;
  }
  emit(row ? std::optional<Key>(pick(*row, mods)) : std::nullopt, keys);
}

void KeyDecoder::finishSs3(unsigned char final, std::vector<Key>& keys) {
  const auto params = overlong_ ? std::nullopt : parseParams(params_);
  if (!params) {
    toGround();
    return;
  }
  // Old terminals put the modifier after SS3 (SS3 5A or SS3 1;5A).
  Modifiers mods = modifiersOf((*params)[params->count - 1]);
  std::optional<KeyRow> row = ss3Key(final);
  if (final >= 'a' && final <= 'd') {  // rxvt's Ctrl+Up/Down/Right/Left
    row = csiLetterKey(static_cast<unsigned char>(final - 'a' + 'A'));
    mods.ctrl = true;
  }
  emit(row ? std::optional<Key>(pick(*row, mods)) : std::nullopt, keys);
}

}  // namespace kart
