// Placeholder removed as soon as the settings tests exist.
#include <gtest/gtest.h>
TEST(Config, Builds) { SUCCEED(); }
