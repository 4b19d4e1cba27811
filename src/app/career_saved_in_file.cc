// The career file's policy: what a start does with the file's text, and what
// a failed save leaves to tell.
#include "app/career_saved_in_file.h"

#include <cstdio>

#include "console/cp850.h"

namespace kart {

CareerSavedInFile::Opened CareerSavedInFile::open(OpenedCareerFile opened) {
  if (!opened.file) return {std::nullopt, opened.error};
  std::optional<std::string> saved;
  if (!opened.file->text().empty()) saved = opened.file->text();
  const CareerStart start =
      chooseCareerStart(std::move(saved), {[] { return true; }, [](const CareerReadResult&) { return false; }});
  if (start.refused) return {std::nullopt, opened.file->name() + ": " + start.read.message()};
  return {CareerSavedInFile(std::move(opened.file), start), {}};
}

CareerSavedInFile::CareerSavedInFile(std::unique_ptr<CareerFile> file, const CareerStart& start)
    : CareerSavedAtMainMenu(start), file_(std::move(file)) {}

bool CareerSavedInFile::save(const std::string& text) {
  const bool saved = file_->save(text);
  if (!saved) lastError_ = file_->error();
  if (!lastError_.empty() && tell_) tell_(noteAfter(saved));
  return saved;
}

std::string CareerSavedInFile::noteAfter(bool lastHeld) const {
  return "kartovenza: " + lastError_ + (lastHeld ? "; a later save held" : "");
}

std::string CareerSavedInFile::endNote() const { return lastError_.empty() ? "" : noteAfter(!lastSaveFailed()); }

void showEndNote(TextScreen& screen, const std::string& utf8Note) {
  Text note = cp850(utf8Note);
  // One column stays free for the cursor, so the line never wraps.
  if (note.size() >= static_cast<std::size_t>(kColumns)) note.resize(kColumns - 1);
  screen.moveCursor(kRows, 1);
  for (unsigned char c : note) screen.putChar(c);
}

int finishRun(TerminalDevice& device, TextScreen& screen, const CareerSavedInFile* saved, int status) {
  const std::string note = saved != nullptr ? saved->endNote() : std::string();
  if (!note.empty()) showEndNote(screen, note);
  const int exitStatus = device.finish(screen, status);
  // The screen's row cuts the note; the whole line follows the given-back terminal.
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  return saved != nullptr ? saved->exitStatus(exitStatus) : exitStatus;
}

}  // namespace kart
