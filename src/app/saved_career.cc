/*
 * Turns a career file's text into a career to play, or an error, then writes the career back at
 * the main menu when its text has changed. The store does the file work, and its error becomes the
 * end note.
 */
#include "app/saved_career.h"

#include "app/career_file.h"
#include "console/cp850.h"

namespace kart {

SavedCareer::Opened SavedCareer::open(const std::string& path, SaveCalls calls) {
  CareerStore::Opened opened = CareerStore::open(path, calls);
  if (!opened.store) return {std::nullopt, opened.error};
  const std::string text = opened.store->text();
  if (text.empty()) {
    return {SavedCareer(std::move(*opened.store), CareerState{}, RandomSource::kInitialState, false), {}};
  }
  const CareerReadResult read = readCareerText(text);
  if (!read.ok()) return {std::nullopt, path + ": " + read.message()};
  return {SavedCareer(std::move(*opened.store), read.career, read.randomState, true), {}};
}

// saved_ starts from store_, as the parameter has already been moved from.
SavedCareer::SavedCareer(CareerStore store, CareerState career, std::uint32_t randomState, bool continues)
    : store_(std::move(store)),
      career_(std::move(career)),
      randomState_(randomState),
      continues_(continues),
      saved_(store_.text()) {}

void SavedCareer::atMainMenu(const CareerState& career, std::uint32_t randomState) {
  std::string text = writeCareerText(career, randomState);
  if (text == saved_) return;
  lastSaveFailed_ = !store_.save(text);
  // Only a stored text becomes saved_, so after a failure the next menu tries again even if the
  // career is unchanged.
  if (!lastSaveFailed_) saved_ = std::move(text);
}

std::string SavedCareer::endNote() const {
  if (!lastSaveFailed_) return {};
  return "kartovenza: " + store_.error();
}

void showEndNote(TextScreen& screen, const std::string& utf8Note) {
  // Converted before it is measured: CP850 has one byte per column, where UTF-8 takes two for an
  // accented letter.
  Text note = cp850(utf8Note);
  // One column stays free for the cursor, so the line never wraps.
  if (note.size() >= static_cast<std::size_t>(kColumns)) note.resize(kColumns - 1);
  screen.moveCursor(kRows, 1);
  for (unsigned char c : note) screen.putChar(c);
}

}  // namespace kart
