// UTF-8 and UTF-16 both ways, and a Windows error's text, for the program's
// Windows parts: the game's strings are UTF-8, Windows' are UTF-16.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace kart {

std::wstring utf16(std::string_view utf8Text);
std::string utf8(std::wstring_view utf16Text);
// The system's one-line message for an error code, without its final period.
std::string windowsErrorText(DWORD error);

}  // namespace kart
