// The career file as the program keeps it, on whatever system: opened and
// locked once at start against a second game, then replaced whole at every
// save, so that a crash, a kill or a full disk leaves either the old text or
// the new. Each platform's folder gives its own (app/posix/: LockedCareerFile);
// what a start does with the text and how a failed save is told is the same
// everywhere (career_saved_in_file.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kart {

class CareerFile {
 public:
  virtual ~CareerFile() = default;
  // What the file held when it was opened; empty for a new file.
  virtual const std::string& text() const = 0;
  // The name the file was opened by, escaped for messages.
  virtual const std::string& name() const = 0;
  // Replaces the file's text. On failure the file holds its old text, the
  // reason is in error(), and false is returned.
  virtual bool save(std::string_view text) = 0;
  virtual const std::string& error() const = 0;
};

// A career file opened, or why it was refused ("FILE: what is wrong").
struct OpenedCareerFile {
  std::unique_ptr<CareerFile> file;
  std::string error;
};

}  // namespace kart
