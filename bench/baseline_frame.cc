// The yardstick for start time and memory: a trivial C++ program that writes
// one full 80x25 frame to standard output in one write, the way the game's
// first frame goes out, then waits for a byte or the end of its input so that
// its figures can be read while it is alive.
#include <unistd.h>

#include <string>

int main() {
  std::string frame = "\x1b[0;37;40m\x1b[H\x1b[2J";
  for (int row = 1; row <= 25; ++row) {
    frame += "\x1b[" + std::to_string(row) + "H";
    frame += std::string(row == 25 ? 79 : 80, row % 2 == 0 ? '@' : ' ');
  }
  frame += "\x1b[?25l";
  for (std::size_t done = 0; done < frame.size();) {
    const ssize_t n = ::write(STDOUT_FILENO, frame.data() + done, frame.size() - done);
    if (n <= 0) return 1;
    done += static_cast<std::size_t>(n);
  }
  char byte;
  [[maybe_unused]] const ssize_t ignored = ::read(STDIN_FILENO, &byte, 1);
  return 0;
}
