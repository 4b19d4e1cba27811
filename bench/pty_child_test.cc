// The pseudo-terminal driver's child, on small shell programs: what it reads
// is what was written and when, the exec time comes before any output, and
// exit statuses (signals included) come back as a shell would give them.
#include "support/pty_child.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace kart::bench {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

TEST(PtyChild, ReadsFramesByWhatTheyShowAndWhenTheyArrive) {
  PtyChild child({"/bin/sh", "-c", "printf 'um'; sleep 0.2; printf '\\033[2;1Hdois'; read x; printf \"$x\""});
  const auto first = child.readUntil([&] { return child.rowHas(1, "um"); }, 2 * kSecond);
  ASSERT_TRUE(first.has_value());
  EXPECT_GT(*first, child.execNanos());
  const auto second = child.readUntil([&] { return child.rowHas(2, "dois"); }, 2 * kSecond);
  ASSERT_TRUE(second.has_value());
  EXPECT_GE(*second - *first, 150'000'000);  // the sleep in between
  EXPECT_EQ(child.screen().rowText(1), "um");

  child.send("tres\r");
  EXPECT_TRUE(child.readUntil([&] { return child.rowHas(3, "tres"); }, 2 * kSecond).has_value());
  EXPECT_EQ(child.waitExit(2 * kSecond), 0);
}

TEST(PtyChild, GivesUpOnTextThatNeverComes) {
  PtyChild child({"/bin/sh", "-c", "printf 'nada'"});
  EXPECT_FALSE(child.readUntil([&] { return child.rowHas(1, "tudo"); }, kSecond / 2).has_value());
  EXPECT_TRUE(child.outputEnded());  // the program ended: no waiting out the timeout
  EXPECT_EQ(child.waitExit(2 * kSecond), 0);
}

TEST(PtyChild, ExitStatusAsAShellShowsIt) {
  struct Case {
    std::string script;
    int status;
  };
  const Case cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -9 $$", 128 + 9}, {"kill -15 $$", 128 + 15}};
  for (const Case& c : cases) {
    PtyChild child({"/bin/sh", "-c", c.script});
    EXPECT_EQ(child.waitExit(2 * kSecond), c.status) << c.script;
  }
}

TEST(PtyChild, AStillRunningChildTimesOutAndIsKilledAfterwards) {
  pid_t pid = 0;
  {
    PtyChild child({"/bin/sh", "-c", "sleep 30"});
    pid = child.pid();
    EXPECT_FALSE(child.waitExit(kSecond / 10).has_value());
  }
  EXPECT_NE(::kill(pid, 0), 0);  // reaped: the pid is gone
}

TEST(PtyChild, RefusesAProgramThatIsNotThere) {
  EXPECT_THROW(PtyChild({"/nonexistent/program"}), std::runtime_error);
}

}  // namespace
}  // namespace kart::bench
