// What each wait takes from keys read ahead of a file or a pipe: a line input
// the next line, a key wait the next whole key, never half of a sequence or
// of a character, and line ends as Enter.
#include "console/piped_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kart {
namespace {

using Take = PipedKeys::Take;

struct Step {
  WaitKind kind;
  std::string taken;  // empty: nothing whole is there yet
};

struct Case {
  const char* name;
  std::string input;
  bool ended;
  std::vector<Step> steps;
};

constexpr WaitKind kLine = WaitKind::LineInput;
constexpr WaitKind kKey = WaitKind::KeyWait;

TEST(PipedKeys, EachWaitTakesWhatItNeeds) {
  const Case cases[] = {
      {"a line input takes one line, Enter included", "1\nAna\n", false, {{kLine, "1\r"}, {kLine, "Ana\r"}, {kLine, ""}}},
      {"line ends: LF, CR LF and CR are one Enter each", "a\r\nb\rc\n\n", false,
       {{kLine, "a\r"}, {kLine, "b\r"}, {kLine, "c\r"}, {kLine, "\r"}}},
      {"a key wait takes one key", "\n\nx", false, {{kKey, "\r"}, {kKey, "\r"}, {kKey, "x"}, {kKey, ""}}},
      {"sequences and characters go whole", "\x1b[1;5D\xc3\xa3\x1bOM\x1b[3~", false,
       {{kKey, "\x1b[1;5D"}, {kKey, "\xc3\xa3"}, {kKey, "\x1bOM"}, {kKey, "\x1b[3~"}}},
      {"an unfinished sequence waits for its end", "ab\x1b[1;", false, {{kLine, "ab"}, {kLine, ""}, {kKey, ""}}},
      {"an unfinished character waits too", "\xc3", false, {{kKey, ""}}},
      {"at the end of input the rest goes as it stands", "\x1b", true, {{kKey, "\x1b"}}},
      {"bytes that form no key go along with the next key", "\x1b[200~x\x1b[201~\n", false,
       {{kKey, "\x1b[200~x"}, {kLine, "\x1b[201~\r"}}},
      {"an Enter in a sequence's place ends a line too", "ab\x1bOMcd\n", false, {{kLine, "ab\x1bOM"}, {kLine, "cd\r"}}},
      {"a key wait between lines", "1\nx2\n", false, {{kLine, "1\r"}, {kKey, "x"}, {kLine, "2\r"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipedKeys keys;
    keys.received(c.input);
    if (c.ended) keys.ended();
    for (const Step& step : c.steps) {
      std::string bytes;
      const Take take = keys.take(step.kind, bytes);
      EXPECT_EQ(bytes, step.taken);
      EXPECT_EQ(take, step.taken.empty() ? Take::NeedMore : Take::Taken);
    }
  }
}

TEST(PipedKeys, ReadsSplitAnywhereGiveTheSameKeys) {
  const std::string input = "Jo\xc3\xa3o\r\n\x1b[D\x1b[1;5C\x1bOq\n";
  for (std::size_t split = 0; split <= input.size(); ++split) {
    PipedKeys keys;
    keys.received(input.substr(0, split));
    std::vector<std::string> taken;
    auto takeAll = [&] {
      for (std::string bytes; keys.take(WaitKind::KeyWait, bytes) == Take::Taken; bytes.clear()) {
        taken.push_back(bytes);
      }
    };
    takeAll();
    keys.received(input.substr(split));
    keys.ended();
    takeAll();
    const std::vector<std::string> expected = {"J", "o", "\xc3\xa3", "o", "\r", "\x1b[D", "\x1b[1;5C", "\x1bOq", "\r"};
    EXPECT_EQ(taken, expected) << "split at " << split;
  }
}

TEST(PipedKeys, EndOfInputIsExhaustedOnceAllIsTaken) {
  PipedKeys keys;
  keys.received("1");
  keys.ended();
  std::string bytes;
  EXPECT_EQ(keys.take(WaitKind::LineInput, bytes), Take::Taken);
  EXPECT_EQ(bytes, "1");
  EXPECT_EQ(keys.take(WaitKind::LineInput, bytes), Take::Exhausted);
  EXPECT_EQ(keys.take(WaitKind::KeyWait, bytes), Take::Exhausted);
}

// However long a line or a sequence, no more than a bounded piece is handed
// out at once (the console's queue never overflows) and nothing is lost.
TEST(PipedKeys, LongLinesAndEndlessSequencesComeInBoundedPieces) {
  for (const std::string& input : {std::string(5000, 'a') + "\n", "\x1b[" + std::string(5000, '1') + "~x"}) {
    PipedKeys keys;
    keys.received(input);
    keys.ended();
    std::string all;
    for (std::string piece; keys.take(WaitKind::LineInput, piece) == Take::Taken; piece.clear()) {
      EXPECT_LE(piece.size(), PipedKeys::kMostAtOnce);
      all += piece;
    }
    std::string expected = input;
    if (expected.back() == '\n') expected.back() = '\r';
    EXPECT_EQ(all, expected);
    EXPECT_EQ(keys.pending(), 0u);
  }
}

// What each wait does next, before and after the end of the input, with and
// without keys to take: the rule the real terminal and the tests' piped
// terminal share.
TEST(PipedKeys, WhatAWaitDoesNext) {
  using Next = PipedKeys::Next;
  struct NextCase {
    const char* name;
    bool ended;
    WaitKind kind;
    bool deadline;
    Next next;
  };
  const NextCase cases[] = {
      {"a line input takes its line", false, kLine, false, Next::Bytes},
      {"a key wait takes its key", false, kKey, true, Next::Bytes},
      {"a pause takes no key and runs its time", false, WaitKind::Pause, true, Next::WaitForDeadline},
      {"a pause runs its time after the end too", true, WaitKind::Pause, true, Next::WaitForDeadline},
  };
  for (const NextCase& c : cases) {
    PipedKeys keys;
    keys.received("x\n");
    if (c.ended) keys.ended();
    std::string bytes;
    EXPECT_EQ(keys.next(c.kind, c.deadline, bytes), c.next) << c.name;
  }
  PipedKeys keys;
  keys.received("x");
  std::string bytes;
  EXPECT_EQ(keys.next(kLine, false, bytes), Next::Bytes);  // what is there goes out
  EXPECT_EQ(keys.next(kLine, false, bytes), Next::ReadMore);
  keys.ended();
  EXPECT_EQ(keys.next(kLine, false, bytes), Next::EndOfInput);
  EXPECT_EQ(keys.next(kLine, true, bytes), Next::WaitForDeadline);
}

}  // namespace
}  // namespace kart
