// Placeholder removed as soon as the packet tests exist.
#include <gtest/gtest.h>
TEST(CommPackets, Builds) { SUCCEED(); }
