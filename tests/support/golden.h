// Golden screens: a screen's 25 rows of text, then its colours, then the
// cursor, in a readable file under tests/golden. A mismatch names the first
// row that differs. Run the tests with UPDATE_GOLDEN=1 to rewrite the files.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "console/text_screen.h"

namespace kart::testing {

// The readable form of a screen.
std::string describeScreen(const TextScreen& screen);

::testing::AssertionResult matchesGolden(const TextScreen& screen, const std::string& name);

#define EXPECT_SCREEN(screen, name) EXPECT_TRUE(::kart::testing::matchesGolden((screen), (name)))

}  // namespace kart::testing
