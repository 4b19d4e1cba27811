/*
 * Joins a locked CareerFile to the base class that saves through keep: open turns the file's text
 * into a career start, and the file's last error later becomes the closing note.
 */
#include "app/posix/career_in_file.h"

#include "console/cp850.h"

namespace kart {

CareerInFile::Opened CareerInFile::open(const std::string& path, SaveCalls calls) {
  CareerFile::Opened opened = CareerFile::open(path, calls);
  if (!opened.file) return {std::nullopt, opened.error};
  std::optional<std::string> kept;
  // An empty file leaves kept unset, so it counts as no career, not a broken one.
  if (!opened.file->text().empty()) kept = opened.file->text();
  const CareerStart start = chooseCareerStart(std::move(kept), {[] { return true; },
                                                                [](const CareerReadResult&) { return false; }});
  // Returning destroys opened, which closes the descriptor and frees the lock.
  if (start.refused) return {std::nullopt, opened.file->name() + ": " + start.read.message()};
  return {CareerInFile(std::move(*opened.file), start), {}};
}

CareerInFile::CareerInFile(CareerFile file, const CareerStart& start)
    : CareerSavedAtMainMenu(start), file_(std::move(file)) {}

std::string CareerInFile::endNote() const {
  if (!lastKeepFailed()) return {};
  return "kartovenza: " + file_.error();
}

void showEndNote(TextScreen& screen, const std::string& utf8Note) {
  // Converted before the cut, so the length counts screen characters, not UTF-8 bytes.
  Text note = cp850(utf8Note);
  // One column stays free for the cursor, so the line never wraps.
  if (note.size() >= static_cast<std::size_t>(kColumns)) note.resize(kColumns - 1);
  screen.moveCursor(kRows, 1);
  for (unsigned char c : note) screen.putChar(c);
}

}  // namespace kart
