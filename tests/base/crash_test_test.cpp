/*
 * Checks that CrashTest_Run returns normally with true for six exact names and with false for near
 * misses.
 */
#include "base/crash_test.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(CrashTest, KnowsSixKindsByTheirExactNamesAndHarmsNothing) {
    for (const char* kind : {"read", "write", "map", "vector", "thread", "handle"}) EXPECT_TRUE(CrashTest_Run(kind));
    for (const char* kind : {"", "Read", "read ", "maps"}) EXPECT_FALSE(CrashTest_Run(kind)) << kind;
}

}  // namespace
}  // namespace kx
