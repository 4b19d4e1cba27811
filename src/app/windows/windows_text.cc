/*
 * Converts text between UTF-8 and UTF-16 with the Win32 converters, calling each twice: once to
 * measure, once to fill a string of exactly that size. Error messages are fetched as UTF-16 and go
 * through the same conversion.
 */
#include "app/windows/windows_text.h"

namespace kart {

std::wstring utf16(std::string_view utf8Text) {
  // Win32 treats a zero length as an error, so empty text never reaches the call.
  if (utf8Text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), static_cast<int>(utf8Text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), static_cast<int>(utf8Text.size()), out.data(), size);
  return out;
}

std::string utf8(std::wstring_view utf16Text) {
  if (utf16Text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, utf16Text.data(), static_cast<int>(utf16Text.size()), nullptr,
                                       0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16Text.data(), static_cast<int>(utf16Text.size()), out.data(), size, nullptr,
                      nullptr);
  return out;
}

std::string windowsErrorText(DWORD error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system stores its own buffer's address in text, hence the cast and
  // the LocalFree below.
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = size > 0 ? utf8(std::wstring_view(text, size)) : "error " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  // "Access is denied.\r\n" becomes "Access is denied".
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.')) {
    out.pop_back();
  }
  return out;
}

}  // namespace kart
