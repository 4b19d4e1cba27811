// The diff renderer. A cell is sent only when it differs from the copy of the
// terminal; between two changed cells the cursor either moves or the unchanged
// cells are simply written again, whichever takes fewer bytes.
//
// Terminal quirks handled here:
// - After a character in column 80 the terminal's cursor waits in a
//   "pending wrap" state whose column differs between terminals, so the next
//   move is absolute (CUP) or starts with CR. Nothing is ever written while
//   the cursor waits there, so the bottom-right cell never scrolls the window.
// - LF is used only right after CR: whether the terminal turns LF into CR LF
//   (OPOST) then makes no difference.
// - Every cell carries an explicit background, black included, so that a
//   terminal with a light default background still shows a black screen.
//   Only where an erase paints the background in force (bce) does a full
//   repaint leave to the erase, done in the blank's colours, the cells that
//   are that blank.
// - Where an erase paints the background in force, a run of blanks that
//   replaces old text is cleared with an erase (ECH within a line, EL to its
//   end or from its start, ED to the end of the screen) when that is shorter
//   than writing it;
//   the erase is done in the blank's own colours, so the terminal holds
//   exactly the cells a write would have left. Elsewhere blanks are written.
// - No byte below 32 other than ESC, CR and LF is sent: the PC glyphs of the
//   control characters are written as their Unicode characters.
#include "console/renderer.h"

#include <algorithm>
#include <array>

#include "console/device_policy.h"
#include "console/escape_sequences.h"

namespace kart {
namespace {

// PC colour number -> ANSI colour number; the permutation is its own inverse.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The nearest entries of the 256-colour palette to the CGA shades.
// clang-format off
constexpr std::array<int, 16> kPalette256 = {16,  19,  34, 37, 124, 127, 130, 248,
                                             240, 63, 83, 87, 203, 207, 227, 231};
// clang-format on

struct Rgb {
  int r, g, b;
};
// clang-format off
constexpr std::array<Rgb, 16> kCga = {{
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170},
    {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},
    {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
}};
// clang-format on

// Rewriting unchanged cells instead of moving is tried for gaps up to this.
constexpr int kMaxGap = 8;

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

ColorMode colorModeFor(const ColorEnvironment& environment) {
  if (!environment.noColor.empty()) return ColorMode::NoColor;
  const std::string_view term = environment.term;
  const bool insideGnuScreen =
      !environment.screenSession.empty() || (term.starts_with("screen") && environment.tmux.empty());
  const std::string_view colorTerm = environment.colorTerm;
  if (!insideGnuScreen && (colorTerm == "truecolor" || colorTerm == "24bit")) return ColorMode::TrueColor;
  if (contains(term, "256color") || contains(term, "256colour")) return ColorMode::Palette256;
  return ColorMode::Standard16;
}

CursorStyle cursorStyleFor(std::string_view term) {
  return term == "linux" || term.starts_with("linux-") ? CursorStyle::LinuxConsole : CursorStyle::Decscusr;
}

std::optional<EraseFill> eraseFillFromEnvironment(const ColorEnvironment& environment) {
  // tmux erases in the background in force too, but keeps what it erased as
  // cleared cells in its default foreground, which capture-pane and copy mode
  // do not report: the pane would no longer hold the screen cell for cell.
  // Checked first: whichever multiplexer is innermost, one of them is tmux.
  if (!environment.tmux.empty()) return EraseFill::DefaultBackground;
  // GNU screen without bce fills erased cells with the colour of the
  // terminal around it, and with its bce on (TERM screen-bce) it still does
  // where that terminal's terminfo has no bce (tmux's, measured): a TERM
  // naming bce, which a screenrc may also set without it, is not enough.
  const std::string_view term = environment.term;
  if (!environment.screenSession.empty() || term.starts_with("screen") || term.starts_with("tmux")) {
    return EraseFill::DefaultBackground;
  }
  if (environment.linuxConsole) return EraseFill::CurrentBackground;
  return std::nullopt;
}

namespace {

// Whether an answer names a terminal whose erase paints the background in
// force: XTVERSION's name, or an identity in the secondary attributes that
// only one terminal gives (65 VTE, 85 rxvt-unicode; the numbers of VT
// models that others claim tell nothing).
bool answerNamesBce(const TerminalAnswer& answer) {
  for (std::string_view name : {"XTerm(", "kitty(", "foot(", "VTE(", "WezTerm ", "Konsole ", "mlterm(",
                                "alacritty(", "iTerm2 ", "ghostty "}) {
    if (answer.version().starts_with(name)) return true;
  }
  return answer.secondaryId() == 65 || answer.secondaryId() == 85;
}

// GNU screen (83, "S") and tmux (84, "T", and its XTVERSION) answer for
// themselves, whatever terminal is around them.
bool answerNamesMultiplexer(const TerminalAnswer& answer) {
  return answer.secondaryId() == 83 || answer.secondaryId() == 84 || answer.version().starts_with("tmux");
}

}  // namespace

EraseFill eraseFillFor(const ColorEnvironment& environment, const TerminalAnswer& answer) {
  if (auto settled = eraseFillFromEnvironment(environment)) return *settled;
  if (answerNamesMultiplexer(answer)) return EraseFill::DefaultBackground;
  // rxvt-unicode's own COLORTERM ("rxvt", "rxvt-xpm") counts as its word.
  const bool emulatorSaidSo = !environment.emulator.empty() || environment.colorTerm.starts_with("rxvt");
  if (answerNamesBce(answer) || emulatorSaidSo) return EraseFill::CurrentBackground;
  return EraseFill::DefaultBackground;
}

Renderer::Renderer(ColorMode colors, CursorStyle cursorStyle, EraseFill erase)
    : colors_(colors), cursorStyle_(cursorStyle), erase_(erase) {}

std::string_view Renderer::defaultCursorShape() const {
  return cursorStyle_ == CursorStyle::LinuxConsole ? escape::kLinuxCursorDefaultShape
                                                   : escape::kCursorDefaultShape;
}

std::string Renderer::blankColors() const { return attributeSequence(std::nullopt, ScreenCell{}); }

bool Renderer::isEraseBlank(const ScreenCell& cell) const {
  return cell.character == ' ' && attributesOf(cell) == attributesOf(clearedTo_);
}

bool Renderer::isErasable(const ScreenCell& cell) const {
  // An erase takes the colours in force but no blink.
  return erase_ == EraseFill::CurrentBackground && cell.character == ' ' && !attributesOf(cell).blink;
}

bool Renderer::mayEraseBeyond(const ScreenCell& blank, bool rows) const {
  const bool largerWindow = windowColumns_ > kColumns || (rows && windowRows_ > kRows);
  return !largerWindow || attributesOf(blank).background == attributesOf(ScreenCell{}).background;
}

void Renderer::appendColor(std::string& out, int pc, bool background) const {
  switch (colors_) {
    case ColorMode::Standard16: {
      const int ansi = kAnsiOfPc[static_cast<std::size_t>(pc & 7)];
      // Bright foregrounds use 90-97, not bold, which some terminals draw thicker.
      const int base =
          background ? escape::kSgrBackground : (pc < 8 ? escape::kSgrForeground : escape::kSgrBrightForeground);
      appendNumber(out, base + ansi);
      return;
    }
    case ColorMode::Palette256:
      out += background ? escape::kSgrBackground256 : escape::kSgrForeground256;
      appendNumber(out, kPalette256[static_cast<std::size_t>(pc)]);
      return;
    case ColorMode::TrueColor: {
      const Rgb& c = kCga[static_cast<std::size_t>(pc)];
      out += background ? escape::kSgrBackgroundRgb : escape::kSgrForegroundRgb;
      appendNumber(out, c.r);
      out += ';';
      appendNumber(out, c.g);
      out += ';';
      appendNumber(out, c.b);
      return;
    }
    case ColorMode::NoColor: return;
  }
}

Renderer::Attributes Renderer::attributesOf(const ScreenCell& cell) const {
  if (colors_ == ColorMode::NoColor) return Attributes{7, 0, cell.blink};
  return Attributes{cell.foreground, cell.background, cell.blink};
}

std::string Renderer::attributeSequence(const std::optional<Attributes>& from, const ScreenCell& cell) const {
  const Attributes to = attributesOf(cell);
  if (from == to) return {};
  std::string out(escape::kCsi);
  const std::size_t start = out.size();
  auto separate = [&] {
    if (out.size() > start) out += ';';
  };
  // Attributes not known are reset first; every colour is then given.
  const bool reset = !from;
  const bool colors = colors_ != ColorMode::NoColor;
  if (reset) appendNumber(out, escape::kSgrReset);
  if ((reset && colors) || (from && from->foreground != to.foreground)) {
    separate();
    appendColor(out, to.foreground, false);
  }
  if ((reset && colors) || (from && from->background != to.background)) {
    separate();
    appendColor(out, to.background, true);
  }
  if (reset ? to.blink : from->blink != to.blink) {
    separate();
    appendNumber(out, to.blink ? escape::kSgrBlink : escape::kSgrNoBlink);
  }
  out += escape::kSgrFinal;
  return out;
}

std::string Renderer::moveSequence(int row, int column) const {
  // Absolute: always right, whatever the terminal's cursor state.
  std::string best;
  escape::appendCursorPosition(best, row, column);
  if (!cursor_) return best;
  const Place at = *cursor_;

  auto vertical = [&](std::string& out, bool afterReturn) {
    const int down = row - at.row;
    if (down > 0 && afterReturn && down <= 4) {
      out.append(static_cast<std::size_t>(down), '\n');
    } else if (down > 0) {
      escape::appendCsi(out, down, escape::kCursorDown);
    } else if (down < 0) {
      escape::appendCsi(out, -down, escape::kCursorUp);
    }
  };
  auto horizontal = [&](std::string& out, int from) {
    if (column > from) escape::appendCsi(out, column - from, escape::kCursorForward);
    // A backspace or three is shorter than CSI n D for the short steps back
    // that an erased answer needs.
    if (column < from && from - column <= 3) out.append(static_cast<std::size_t>(from - column), '\b');
    if (column < from - 3) escape::appendCsi(out, from - column, escape::kCursorBack);
  };
  auto consider = [&](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };

  if (at.column <= kColumns) {
    std::string relative;
    vertical(relative, false);
    horizontal(relative, at.column);
    consider(std::move(relative));
  }
  std::string fromReturn = "\r";
  vertical(fromReturn, true);
  horizontal(fromReturn, 1);
  consider(std::move(fromReturn));
  return best;
}

void Renderer::moveTo(std::string& out, int row, int column) {
  if (cursor_ == Place{row, column}) return;
  out += moveSequence(row, column);
  cursor_ = Place{row, column};
}

std::optional<std::string> Renderer::rewrittenGap(int row, int column, std::optional<Attributes>& attributes) const {
  if (!cursor_ || cursor_->row != row || cursor_->column >= column || column - cursor_->column > kMaxGap) {
    return std::nullopt;
  }
  std::string gap;
  for (int c = cursor_->column; c < column; ++c) {
    const ScreenCell& between = shown_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c - 1)];
    gap += attributeSequence(attributes, between);
    attributes = attributesOf(between);
    appendUtf8(gap, cp850ToUnicode(between.character));
  }
  return gap;
}

void Renderer::writeCell(std::string& out, int row, int column, const ScreenCell& cell) {
  // Writing the unchanged cells in between may be cheaper than moving.
  std::optional<Attributes> attributes = attributes_;
  if (const auto gap = rewrittenGap(row, column, attributes)) {
    const std::size_t viaGap = gap->size() + attributeSequence(attributes, cell).size();
    const std::size_t viaMove = moveSequence(row, column).size() + attributeSequence(attributes_, cell).size();
    if (viaGap <= viaMove) {
      out += *gap;
      attributes_ = attributes;
      cursor_->column = column;
    }
  }
  moveTo(out, row, column);
  out += attributeSequence(attributes_, cell);
  attributes_ = attributesOf(cell);
  appendUtf8(out, cp850ToUnicode(cell.character));
  shown_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = cell;
  cursor_ = Place{row, column + 1};
}

void Renderer::clearWindow(std::string& out) {
  // Erase takes the current background on most terminals: set black first.
  out += blankColors();
  attributes_ = attributesOf(ScreenCell{});
  out += escape::kHomeAndErase;
  cursor_ = Place{1, 1};
  cursorVisible_.reset();
  cursorShape_.reset();
  if (erase_ == EraseFill::DefaultBackground) blankBeyondScreen(out);
}

void Renderer::blankBeyondScreen(std::string& out) {
  // Up to the bound: past it the terminal's own background stays, so that
  // no window, however large, costs more than that.
  const int rows = std::min(windowRows_, kBlackRowsBound);
  const int columns = std::min(windowColumns_, kBlackColumnsBound);
  if (rows <= kRows && columns <= kColumns) return;
  for (int row = 1; row <= rows; ++row) {
    const int first = row <= kRows ? kColumns + 1 : 1;
    if (first > columns) continue;
    out += moveSequence(row, first);
    out.append(static_cast<std::size_t>(columns - first + 1), ' ');
    // After the window's last column the cursor's state differs between
    // terminals: the next move is absolute.
    cursor_.reset();
  }
}

std::string Renderer::smallWindowNotice() const {
  std::string out = blankColors();
  out += escape::kHomeAndErase;
  out += escape::kCursorHidden;
  // Word-wrapped by hand (autowrap is off), and, where an erase does not
  // paint black, the cells around it written, up to the bound.
  const std::vector<std::string> lines = smallWindowNoticeLines(windowRows_, windowColumns_);
  const bool padded = erase_ == EraseFill::DefaultBackground;
  const int paintedRows = padded ? std::min(windowRows_, kBlackRowsBound) : 0;
  const std::size_t paintedColumns = static_cast<std::size_t>(std::min(windowColumns_, kBlackColumnsBound));
  const int lastRow = std::max(static_cast<int>(lines.size()), paintedRows);
  for (int row = 1; row <= lastRow; ++row) {
    const std::string_view text =
        row <= static_cast<int>(lines.size()) ? std::string_view(lines[static_cast<std::size_t>(row - 1)]) : "";
    const bool pad = row <= paintedRows && text.size() < paintedColumns;
    if (text.empty() && !pad) continue;
    escape::appendCursorPosition(out, row, 1);
    out += text;
    if (pad) out.append(paintedColumns - text.size(), ' ');
  }
  return out;
}

int Renderer::writeBlankRun(std::string& out, const Cells& next, int row, int column) {
  const auto& line = next[static_cast<std::size_t>(row - 1)];
  auto& shownLine = shown_[static_cast<std::size_t>(row - 1)];
  const ScreenCell blank = line[static_cast<std::size_t>(column - 1)];
  // The run of this very blank, and its last cell that changes.
  int end = column;
  int lastChanged = column;
  while (end < kColumns && line[static_cast<std::size_t>(end)] == blank) {
    ++end;
    if (shownLine[static_cast<std::size_t>(end - 1)] != blank) lastChanged = end;
  }
  const bool toEnd = end == kColumns && mayEraseBeyond(blank, false);
  std::string erase = cursor_ == Place{row, column} ? std::string() : moveSequence(row, column);
  erase += attributeSequence(attributes_, blank);
  if (toEnd) {
    erase += escape::kEraseToEndOfLine;
  } else {
    escape::appendCsi(erase, lastChanged - column + 1, escape::kEraseCharacters);
  }
  // Where the row holds this blank from its start, an erase from the start
  // to the run's last changed cell clears it as well, from the far end.
  const bool fromStart = !toEnd && std::all_of(line.begin(), line.begin() + (column - 1),
                                               [&](const ScreenCell& cell) { return cell == blank; });
  Place eraseEnd{row, column};
  if (fromStart) {
    // Weighed with the step on to the cell after the run, where the next
    // change is likely: this erase ends there, the other at the run's start.
    std::string back = cursor_ == Place{row, lastChanged} ? std::string() : moveSequence(row, lastChanged);
    back += attributeSequence(attributes_, blank);
    back += escape::kEraseToStartOfLine;
    const std::optional<Place> cursorBefore = cursor_;
    cursor_ = Place{row, column};
    const std::size_t stepAfterErase = lastChanged < kColumns ? moveSequence(row, lastChanged + 1).size() : 0;
    cursor_ = cursorBefore;
    if (back.size() + 1 < erase.size() + stepAfterErase) {
      erase = std::move(back);
      eraseEnd.column = lastChanged;
    }
  }
  // Written as it would be otherwise, to be weighed against the erase.
  const auto shownBefore = shownLine;
  std::string written;
  for (int c = column; c <= lastChanged; ++c) {
    const ScreenCell& cell = line[static_cast<std::size_t>(c - 1)];
    if (shownLine[static_cast<std::size_t>(c - 1)] != cell) writeCell(written, row, c, cell);
  }
  if (erase.size() < written.size()) {
    out += erase;
    shownLine = shownBefore;
    for (int c = column; c <= (toEnd ? kColumns : lastChanged); ++c)
      shownLine[static_cast<std::size_t>(c - 1)] = blank;
    cursor_ = eraseEnd;  // an erase leaves the cursor where it is
    attributes_ = attributesOf(blank);
  } else {
    out += written;
  }
  return lastChanged;
}

void Renderer::writeBlankRest(std::string& out, const Cells& next, int from, int rest) {
  const ScreenCell blank = next[static_cast<std::size_t>(from / kColumns)][static_cast<std::size_t>(from % kColumns)];
  // The erase may start anywhere in the blank rest before its first change,
  // where the cells are that blank already: where the move there is shortest.
  int start = from;
  for (const int candidate : {from - from % kColumns, rest}) {
    if (candidate >= rest && candidate < start &&
        moveSequence(candidate / kColumns + 1, candidate % kColumns + 1).size() <
            moveSequence(start / kColumns + 1, start % kColumns + 1).size()) {
      start = candidate;
    }
  }
  const int row = start / kColumns + 1;
  const int column = start % kColumns + 1;
  const Cells shownBefore = shown_;
  const std::optional<Place> cursorBefore = cursor_;
  const std::optional<Attributes> attributesBefore = attributes_;
  std::string written;
  writeChanges(written, next, from, false, true);
  const Cells shownAfter = shown_;
  const std::optional<Place> cursorAfter = cursor_;
  const std::optional<Attributes> attributesAfter = attributes_;

  cursor_ = cursorBefore;
  std::string erase = cursor_ == Place{row, column} ? std::string() : moveSequence(row, column);
  erase += attributeSequence(attributesBefore, blank);
  erase += escape::kEraseToEndOfScreen;
  if (erase.size() < written.size()) {
    out += erase;
    shown_ = shownBefore;
    for (int i = start; i < kRows * kColumns; ++i) {
      shown_[static_cast<std::size_t>(i / kColumns)][static_cast<std::size_t>(i % kColumns)] = blank;
    }
    cursor_ = Place{row, column};
    attributes_ = attributesOf(blank);
  } else {
    out += written;
    shown_ = shownAfter;
    cursor_ = cursorAfter;
    attributes_ = attributesAfter;
  }
}

int Renderer::blankRestStart(const Cells& next) const {
  int rest = kRows * kColumns;
  const ScreenCell last = next[kRows - 1][kColumns - 1];
  if (!isErasable(last) || !mayEraseBeyond(last, true)) return rest;
  while (rest > 0 &&
         next[static_cast<std::size_t>((rest - 1) / kColumns)][static_cast<std::size_t>((rest - 1) % kColumns)] == last) {
    --rest;
  }
  return rest;
}

Renderer::Snapshot Renderer::snapshot() const { return {shown_, cursor_, attributes_}; }

void Renderer::restore(const Snapshot& state) {
  shown_ = state.shown;
  cursor_ = state.cursor;
  attributes_ = state.attributes;
}

void Renderer::stepTo(std::string& out, int row, int column) {
  // Rewriting the cells up to the place may be shorter than moving there.
  std::optional<Attributes> attributes = attributes_;
  const auto gap = rewrittenGap(row, column, attributes);
  if (gap && gap->size() < moveSequence(row, column).size()) {
    out += *gap;
    attributes_ = attributes;
    cursor_ = Place{row, column};
    return;
  }
  moveTo(out, row, column);
}

void Renderer::writeShortest(std::string& out, const Cells& next, std::optional<Place> cursorAt) {
  auto writeTo = [&](std::string& bytes, bool cleared) {
    if (cleared) {
      redrawFromClear(bytes, next);
    } else {
      writeChanges(bytes, next, 0, false, false);
    }
    if (cursorAt) stepTo(bytes, cursorAt->row, cursorAt->column);
  };
  // Erasing the screen is weighed only where it changes nearly everywhere
  // and an erase paints the background in force.
  int changed = 0;
  for (std::size_t row = 0; row < kRows; ++row) {
    for (std::size_t column = 0; column < kColumns; ++column) changed += shown_[row][column] != next[row][column];
  }
  if (erase_ != EraseFill::CurrentBackground || changed < kRows * kColumns / 4 || !clearingBlank(next)) {
    writeTo(out, false);
    return;
  }
  const Snapshot before = snapshot();
  std::string changes;
  writeTo(changes, false);
  const Snapshot afterChanges = snapshot();
  restore(before);
  std::string cleared;
  writeTo(cleared, true);
  if (cleared.size() < changes.size()) {
    out += cleared;
  } else {
    out += changes;
    restore(afterChanges);
  }
}

std::optional<ScreenCell> Renderer::clearingBlank(const Cells& next) const {
  std::array<int, 16 * 8> blanks{};  // by foreground and background
  for (const auto& line : next) {
    for (const ScreenCell& cell : line) {
      if (isErasable(cell)) ++blanks[static_cast<std::size_t>((cell.foreground & 15) * 8 + (cell.background & 7))];
    }
  }
  const auto commonest = std::max_element(blanks.begin(), blanks.end());
  if (*commonest == 0) return std::nullopt;
  const auto colours = static_cast<int>(commonest - blanks.begin());
  ScreenCell blank;
  blank.foreground = static_cast<std::uint8_t>(colours / 8);
  blank.background = static_cast<std::uint8_t>(colours % 8);
  if (!mayEraseBeyond(blank, true)) return std::nullopt;
  return blank;
}

void Renderer::redrawFromClear(std::string& out, const Cells& next) {
  const ScreenCell blank = *clearingBlank(next);
  moveTo(out, 1, 1);
  out += attributeSequence(attributes_, blank);
  attributes_ = attributesOf(blank);
  out += escape::kEraseToEndOfScreen;
  for (auto& line : shown_) line.fill(blank);
  clearedTo_ = blank;
  writeChanges(out, next, 0, true, false);
  clearedTo_ = ScreenCell{};
}

void Renderer::writeChanges(std::string& out, const Cells& next, int from, bool full, bool restTried) {
  // Where the erase filled the window with the blank in force, a cell that
  // is that very blank (space, colours and blink alike) is already shown.
  const bool erasedToBlank = full && erase_ == EraseFill::CurrentBackground;
  // The first cell of the screen's blank rest: from there on every cell is
  // the same blank, which one erase to the end of the screen can clear.
  const int rest = full || restTried ? kRows * kColumns : std::max(from, blankRestStart(next));
  for (int i = from; i < kRows * kColumns; ++i) {
    const int row = i / kColumns + 1;
    const int column = i % kColumns + 1;
    const ScreenCell& cell = next[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    ScreenCell& shown = shown_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    if (erasedToBlank && isEraseBlank(cell)) {
      shown = cell;
    } else if (full) {
      writeCell(out, row, column, cell);
    } else if (shown == cell) {
      continue;
    } else if (i >= rest) {
      writeBlankRest(out, next, i, rest);
      return;
    } else if (isErasable(cell)) {
      i += writeBlankRun(out, next, row, column) - column;
    } else {
      writeCell(out, row, column, cell);
    }
  }
}

std::string Renderer::render(const TextScreen& screen) {
  std::string out;
  const bool full = !known_;
  if (full) clearWindow(out);
  Cells next;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      next[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
          screen.displayCell(row, column);
    }
  }
  std::optional<Place> cursorAt;
  if (screen.cursorShown()) cursorAt = Place{screen.cursorRow(), std::min(screen.cursorColumn(), kColumns)};
  if (full) {
    writeChanges(out, next, 0, true, false);
  } else {
    writeShortest(out, next, cursorAt);
  }
  known_ = true;

  if (screen.cursorShown()) {
    // A full row shows the cursor on its last cell: there is no column 81.
    moveTo(out, screen.cursorRow(), std::min(screen.cursorColumn(), kColumns));
    const CursorShape shape = screen.cursorShape();
    if (cursorShape_ != shape) {
      // Blinking, as the PC's cursor: an underline, or a block for insert mode
      // (the Linux console draws a true lower half).
      const bool underline = shape == CursorShape::Underline;
      if (cursorStyle_ == CursorStyle::LinuxConsole) {
        out += underline ? escape::kLinuxCursorUnderline : escape::kLinuxCursorLowerHalf;
      } else {
        out += underline ? escape::kCursorBlinkingUnderline : escape::kCursorBlinkingBlock;
      }
      cursorShape_ = shape;
    }
    if (cursorVisible_ != true) out += escape::kCursorShown;
    cursorVisible_ = true;
  } else {
    if (cursorVisible_ != false) out += escape::kCursorHidden;
    cursorVisible_ = false;
  }
  return out;
}

}  // namespace kart
