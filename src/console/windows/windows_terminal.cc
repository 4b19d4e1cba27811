// WindowsTerminal: the console's modes and buffer, its key events and waits.
//
// Set-up, in order, and its undo in restore():
//   control handler (Ctrl+C, Ctrl+Break, close)  -> removed
//   crash and abort handlers                     -> the console given back
//                                                   before the process dies
//   input mode: key and window events only       -> the saved mode
//     (no line input, no echo, no QuickEdit,
//     which would freeze the game on a click)
//   the window cleared to black                  -> the last screen stays, the
//                                                   cursor below it, the saved
//                                                   colours and cursor shape
#include "console/windows/windows_terminal.h"

#include "console/device_policy.h"
#include "console/escape_sequences.h"
#include "console/terminal_modes.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace kart {
namespace {

WindowsTerminal* activeTerminal = nullptr;
volatile LONG pendingBreaks = 0;

std::int64_t monotonicNanos() {
  static const std::int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<std::int64_t>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const std::int64_t ticks = now.QuadPart;
  return ticks / frequency * 1'000'000'000 + ticks % frequency * 1'000'000'000 / frequency;
}

// Milliseconds until the deadline, rounded up so that a wait never ends
// before it; INFINITE without one.
DWORD millisecondsUntil(std::optional<std::int64_t> deadlineNanos) {
  if (!deadlineNanos) return INFINITE;
  const std::int64_t left = std::max<std::int64_t>(*deadlineNanos - monotonicNanos(), 0);
  return static_cast<DWORD>(std::min<std::int64_t>((left + 999'999) / 1'000'000, INFINITE - 1));
}

WORD attributeOf(const ScreenCell& cell) {
  // The PC's colour byte is the console's attribute: foreground in the low
  // four bits, background in the next three.
  return static_cast<WORD>((cell.foreground & 0x0F) | ((cell.background & 0x07) << 4));
}

constexpr WORD kGreyOnBlack = 0x07;

// A crash or an abort gives the console back first, as far as it still can:
// a console left without echo or line input would outlive the program.
LONG WINAPI restoreOnCrash(EXCEPTION_POINTERS*) {
  if (activeTerminal != nullptr) activeTerminal->restore();
  return EXCEPTION_CONTINUE_SEARCH;
}

void restoreOnAbort(int) {
  if (activeTerminal != nullptr) activeTerminal->restore();
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

}  // namespace

std::int64_t WindowsMonotonicClock::nowNanos() { return monotonicNanos(); }

TimeOfDay WindowsTimeOfDayClock::now() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  return TimeOfDay{local.wHour, local.wMinute, std::min<int>(local.wSecond, 59), local.wMilliseconds / 10};
}

WindowsTerminal::WindowsTerminal()
    : input_(GetStdHandle(STD_INPUT_HANDLE)),
      output_(GetStdHandle(STD_OUTPUT_HANDLE)),
      renderer_(rendererFor(processColorEnvironment())) {
  if (activeTerminal != nullptr) throw std::logic_error("only one WindowsTerminal may be active");
  InitializeCriticalSection(&drawing_);
  wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread_, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  inputIsConsole_ = GetConsoleMode(input_, &savedInputMode_) != 0;
  outputIsConsole_ = GetConsoleMode(output_, &savedOutputMode_) != 0 &&
                     GetConsoleScreenBufferInfo(output_, &savedInfo_) != 0 &&
                     GetConsoleCursorInfo(output_, &savedCursor_) != 0;
  activeTerminal = this;
  SetConsoleCtrlHandler(controlHandler, TRUE);
  SetUnhandledExceptionFilter(restoreOnCrash);
  std::signal(SIGABRT, restoreOnAbort);
  if (inputIsConsole_) {
    // Without ENABLE_PROCESSED_INPUT Ctrl+C is a key event; with
    // ENABLE_EXTENDED_FLAGS and no ENABLE_QUICK_EDIT_MODE a click selects nothing.
    SetConsoleMode(input_, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  }
  if (outputIsConsole_) {
    origin_ = {savedInfo_.srWindow.Left, savedInfo_.srWindow.Top};
    readWindowSize();
    clearWindow();
  } else {
    std::string setup = terminalModesSet({.keyboard = false, .applicationKeypad = false});
    setup += renderer_.blankColors() + std::string(escape::kHomeAndErase);
    writeBytes(setup);
  }
}

WindowsTerminal::~WindowsTerminal() {
  restore();
  CloseHandle(wake_);
  CloseHandle(mainThread_);
}

BOOL WINAPI WindowsTerminal::controlHandler(DWORD event) {
  WindowsTerminal* terminal = activeTerminal;
  if (terminal == nullptr) return FALSE;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      InterlockedIncrement(&pendingBreaks);
      SetEvent(terminal->wake_);
      // A read of a pipe blocks; the console's own wait ends on the event.
      if (!terminal->inputIsConsole_) CancelSynchronousIo(terminal->mainThread_);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      // The process ends when this returns: what was under way finishes first.
      const int status = terminal->closing_ ? terminal->closing_() : 0;
      terminal->restore();
      ExitProcess(static_cast<UINT>(status));
    }
    default: return FALSE;
  }
}

void WindowsTerminal::restore() {
  EnterCriticalSection(&drawing_);
  if (!restored_) {
    restored_ = true;
    if (outputIsConsole_) {
      if (haveScreen_ && !windowTooSmall()) {
        const TextScreen last = finalScreen(lastScreen_);
        drawCells(last, false);
        // The next output starts a line of its own below the last.
        const SHORT row = static_cast<SHORT>(origin_.Y + last.cursorRow() - 1);
        const SHORT column = static_cast<SHORT>(std::min(last.cursorColumn(), kColumns) - 1);
        SetConsoleCursorPosition(output_, {static_cast<SHORT>(origin_.X + column), row});
        SetConsoleMode(output_, savedOutputMode_);
        if (last.cursorColumn() > 1) {
          DWORD written = 0;
          WriteConsoleW(output_, L"\r\n", 2, &written, nullptr);
        }
      }
      if (bellPending_) {
        DWORD written = 0;
        WriteConsoleW(output_, L"\a", 1, &written, nullptr);
      }
      SetConsoleMode(output_, savedOutputMode_);
      SetConsoleTextAttribute(output_, savedInfo_.wAttributes);
      SetConsoleCursorInfo(output_, &savedCursor_);
    } else {
      std::string last;
      if (bellPending_) last += '\a';
      if (haveScreen_) last += renderer_.render(finalScreen(lastScreen_));
      last += escape::kAttributesReset;
      last += terminalModesUndone({.keyboard = false, .applicationKeypad = false});
      if (haveScreen_) {
        const int column = lastScreen_.cursorColumn();
        escape::appendCursorPosition(last, lastScreen_.cursorRow(), std::min(column, kColumns));
        if (column > 1) last += "\r\n";
      }
      writeBytes(last);
    }
    bellPending_ = false;
    if (inputIsConsole_) {
      FlushConsoleInputBuffer(input_);  // typed-ahead keys reach no prompt
      SetConsoleMode(input_, savedInputMode_);
    }
    SetConsoleCtrlHandler(controlHandler, FALSE);
    activeTerminal = nullptr;
    if (writeError_ != 0) {
      char line[512];
      const int size = wsprintfA(line, "kartovenza: cannot write the screen: error %lu\n", writeError_);
      DWORD written = 0;
      WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(size), &written, nullptr);
    }
  }
  LeaveCriticalSection(&drawing_);
}

int WindowsTerminal::finish(const TextScreen& screen, int status) {
  EnterCriticalSection(&drawing_);
  if (!restored_) {
    lastScreen_ = screen;
    haveScreen_ = true;
  }
  LeaveCriticalSection(&drawing_);
  restore();
  return writeError_ != 0 ? kExitOutputFailed : status;
}

// --- Output -----------------------------------------------------------------

bool WindowsTerminal::readWindowSize() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  int rows = 0;
  int columns = 0;
  if (GetConsoleScreenBufferInfo(output_, &info) != 0) {
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    columns = info.srWindow.Right - info.srWindow.Left + 1;
  }
  if (rows == windowRows_ && columns == windowColumns_) return false;
  windowRows_ = rows;
  windowColumns_ = columns;
  // The screen moves with the window only when its size changes, not when
  // the old console's scroll bar moves the window over its buffer.
  if (rows > 0) origin_ = {info.srWindow.Left, info.srWindow.Top};
  return true;
}

bool WindowsTerminal::windowTooSmall() const { return kart::windowTooSmall(windowRows_, windowColumns_); }

void WindowsTerminal::clearWindow() {
  for (int row = 0; row < windowRows_; ++row) {
    const COORD at{origin_.X, static_cast<SHORT>(origin_.Y + row)};
    DWORD done = 0;
    FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(windowColumns_), at, &done);
    FillConsoleOutputAttribute(output_, kGreyOnBlack, static_cast<DWORD>(windowColumns_), at, &done);
  }
  shownKnown_ = false;
}

void WindowsTerminal::drawCells(const TextScreen& screen, bool all) {
  // Only the rows that changed, in one call.
  int first = 1;
  int last = kRows;
  if (shownKnown_ && !all) {
    auto rowSame = [&](int row) {
      for (int column = 1; column <= kColumns; ++column) {
        if (!(screen.displayCell(row, column) == shown_.displayCell(row, column))) return false;
      }
      return true;
    };
    while (first <= kRows && rowSame(first)) ++first;
    while (last >= first && rowSame(last)) --last;
  }
  if (first <= last) {
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>((last - first + 1) * kColumns));
    for (int row = first; row <= last; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        const ScreenCell cell = screen.displayCell(row, column);
        CHAR_INFO& out = cells[static_cast<std::size_t>((row - first) * kColumns + column - 1)];
        out.Char.UnicodeChar = static_cast<WCHAR>(cp850ToUnicode(cell.character));
        out.Attributes = attributeOf(cell);
      }
    }
    SMALL_RECT region{origin_.X, static_cast<SHORT>(origin_.Y + first - 1),
                      static_cast<SHORT>(origin_.X + kColumns - 1), static_cast<SHORT>(origin_.Y + last - 1)};
    if (WriteConsoleOutputW(output_, cells.data(), {kColumns, static_cast<SHORT>(last - first + 1)}, {0, 0},
                            &region) == 0) {
      writeError_ = GetLastError();
    }
  }
  shown_ = screen;
  shownKnown_ = true;
}

void WindowsTerminal::placeCursor(const TextScreen& screen) {
  CONSOLE_CURSOR_INFO cursor{screen.cursorShape() == CursorShape::HalfBlock ? 50u : 12u,
                             screen.cursorShown() ? TRUE : FALSE};
  const int column = std::min(screen.cursorColumn(), kColumns);
  SetConsoleCursorPosition(output_, {static_cast<SHORT>(origin_.X + column - 1),
                                     static_cast<SHORT>(origin_.Y + screen.cursorRow() - 1)});
  // After the move: Wine, drawing on a Unix terminal, shows the cells written
  // before a move only at its next update when the shape comes first.
  SetConsoleCursorInfo(output_, &cursor);
}

void WindowsTerminal::drawNotice() {
  clearWindow();
  const std::vector<std::string> lines = smallWindowNoticeLines(windowRows_, windowColumns_);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    std::wstring text;
    for (unsigned char c : cp850(lines[row])) text += static_cast<wchar_t>(cp850ToUnicode(c));
    DWORD done = 0;
    WriteConsoleOutputCharacterW(output_, text.data(), static_cast<DWORD>(text.size()),
                                 {origin_.X, static_cast<SHORT>(origin_.Y + static_cast<SHORT>(row))}, &done);
  }
  CONSOLE_CURSOR_INFO hidden{12, FALSE};
  SetConsoleCursorInfo(output_, &hidden);
}

void WindowsTerminal::writeBytes(std::string_view bytes) {
  while (writeError_ == 0 && !bytes.empty()) {
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (WriteFile(output_, bytes.data(), size, &written, nullptr) == 0 || written == 0) {
      writeError_ = written == 0 && GetLastError() == 0 ? ERROR_WRITE_FAULT : GetLastError();
      return;
    }
    bytes.remove_prefix(written);
  }
}

void WindowsTerminal::present(const TextScreen& screen) {
  EnterCriticalSection(&drawing_);
  if (&screen != &lastScreen_) lastScreen_ = screen;
  haveScreen_ = true;
  if (restored_ || writeError_ != 0) {
    LeaveCriticalSection(&drawing_);
    return;
  }
  if (!outputIsConsole_) {
    std::string out;
    if (bellPending_) out += '\a';
    out += renderer_.render(screen);
    writeBytes(out);
  } else {
    if (bellPending_) {
      DWORD written = 0;
      WriteConsoleW(output_, L"\a", 1, &written, nullptr);
    }
    // A window resized without an event is found at the next frame.
    if (readWindowSize()) {
      clearWindow();
      noticeShown_ = false;
    }
    if (windowTooSmall()) {
      if (!noticeShown_) drawNotice();
      noticeShown_ = true;
    } else {
      if (noticeShown_) clearWindow();
      noticeShown_ = false;
      drawCells(screen, false);
      placeCursor(screen);
    }
  }
  bellPending_ = false;
  LeaveCriticalSection(&drawing_);
}

void WindowsTerminal::bell() { bellPending_ = true; }

// --- Input --------------------------------------------------------------------

bool WindowsTerminal::takeBreaks(DeviceInput& input) {
  const LONG breaks = InterlockedExchange(&pendingBreaks, 0);
  for (LONG i = 0; i < breaks; ++i) input.keys.push_back(Key::of(KeyCode::Break));
  return breaks > 0;
}

bool WindowsTerminal::readConsoleEvents(DeviceInput& input) {
  const std::size_t keysBefore = input.keys.size();
  const int presses = input.barePresses;
  INPUT_RECORD records[64];
  DWORD count = 0;
  if (ReadConsoleInputW(input_, records, 64, &count) == 0) {
    endOfInput_ = true;
    return false;
  }
  for (DWORD i = 0; i < count; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType == KEY_EVENT) {
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      keys_.read({.down = key.bKeyDown != 0,
                  .repeat = key.wRepeatCount,
                  .virtualKey = key.wVirtualKeyCode,
                  .character = static_cast<char16_t>(key.uChar.UnicodeChar),
                  .controlState = key.dwControlKeyState},
                 input);
    } else if (outputIsConsole_) {
      // A resize of the buffer, and focus or menu events, which come with a
      // resize of the window alone: the size is asked again.
      EnterCriticalSection(&drawing_);
      const bool resized = !restored_ && readWindowSize();
      if (resized) {
        clearWindow();
        noticeShown_ = false;
      }
      LeaveCriticalSection(&drawing_);
      if (resized && haveScreen_) present(lastScreen_);
    }
  }
  return input.keys.size() != keysBefore || input.barePresses != presses;
}

InputEvent WindowsTerminal::waitPiped(WaitKind kind, std::optional<std::int64_t> deadlineNanos,
                                      DeviceInput& input) {
  for (;;) {
    if (takeBreaks(input)) return InputEvent::Input;
    if (writeError_ != 0) return InputEvent::EndOfInput;
    bool readMore = !endOfInput_;
    switch (piped_.next(kind, deadlineNanos.has_value(), input.bytes)) {
      case PipedKeys::Next::Bytes: return InputEvent::Input;
      case PipedKeys::Next::EndOfInput: return InputEvent::EndOfInput;
      case PipedKeys::Next::ReadMore: break;
      case PipedKeys::Next::WaitForDeadline: readMore = false; break;
    }
    if (endOfInput_ && !deadlineNanos) return InputEvent::EndOfInput;
    if (!readMore) {
      // Only a break ends this wait early.
      if (WaitForSingleObject(wake_, millisecondsUntil(deadlineNanos)) == WAIT_TIMEOUT) return InputEvent::Timeout;
      continue;
    }
    // A file or a pipe is always ready to a wait: the read itself blocks.
    char buffer[4096];
    DWORD n = 0;
    if (ReadFile(input_, buffer, sizeof buffer, &n, nullptr) != 0 && n > 0) {
      piped_.received(std::string_view(buffer, n));
      continue;
    }
    if (GetLastError() == ERROR_OPERATION_ABORTED) continue;  // cancelled by a break
    endOfInput_ = true;
    piped_.ended();
  }
}

InputEvent WindowsTerminal::waitInput(WaitKind kind, std::optional<std::int64_t> deadlineNanos,
                                      DeviceInput& input) {
  if (!inputIsConsole_) return waitPiped(kind, deadlineNanos, input);
  for (;;) {
    if (takeBreaks(input)) return InputEvent::Input;
    if (writeError_ != 0 || endOfInput_) return InputEvent::EndOfInput;
    const HANDLE handles[2] = {input_, wake_};
    const DWORD woken = WaitForMultipleObjects(2, handles, FALSE, millisecondsUntil(deadlineNanos));
    if (woken == WAIT_TIMEOUT) return InputEvent::Timeout;
    if (woken == WAIT_OBJECT_0) {
      if (readConsoleEvents(input)) return InputEvent::Input;
    } else if (woken != WAIT_OBJECT_0 + 1) {
      return InputEvent::EndOfInput;  // the handles are gone
    }
    if (deadlineNanos && *deadlineNanos <= monotonicNanos()) return InputEvent::Timeout;
  }
}

}  // namespace kart
