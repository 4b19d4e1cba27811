#include "app/posix/career_in_file.h"

#include "app/career_text.h"
#include "console/cp850.h"

namespace kart {

CareerInFile::Opened CareerInFile::open(const std::string& path, SaveCalls calls) {
  CareerFile::Opened opened = CareerFile::open(path, calls);
  if (!opened.store) return {std::nullopt, opened.error};
  const std::string text = opened.store->text();
  if (text.empty()) return {CareerInFile(std::move(*opened.store), nullptr), {}};
  const CareerReadResult read = readCareerText(text);
  if (!read.ok()) return {std::nullopt, path + ": " + read.message()};
  return {CareerInFile(std::move(*opened.store), &read), {}};
}

// The text is taken before the store moves into the member.
CareerInFile::CareerInFile(CareerFile store, const CareerReadResult* continued)
    : CareerSavedAtMainMenu(store.text(), continued), store_(std::move(store)) {}

std::string CareerInFile::endNote() const {
  if (!lastKeepFailed()) return {};
  return "kartovenza: " + store_.error();
}

void showEndNote(TextScreen& screen, const std::string& utf8Note) {
  Text note = cp850(utf8Note);
  // One column stays free for the cursor, so the line never wraps.
  if (note.size() >= static_cast<std::size_t>(kColumns)) note.resize(kColumns - 1);
  screen.moveCursor(kRows, 1);
  for (unsigned char c : note) screen.putChar(c);
}

}  // namespace kart
