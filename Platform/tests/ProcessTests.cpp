#include "Platform/Process.h"

#include <gtest/gtest.h>

namespace P = Platform::Process;

TEST(Process, RunsWithArgumentVectorNoShell) {
    auto result = P::run("/bin/echo", {"a b", "$HOME", ";", "x"});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitStatus, 0);
    EXPECT_EQ(result->standardOutput, "a b $HOME ; x\n");
    auto failing = P::run("/bin/sh", {"-c", "echo oops >&2; exit 3"});
    ASSERT_TRUE(failing);
    EXPECT_EQ(failing->exitStatus, 3);
    EXPECT_EQ(failing->standardError, "oops\n");
    EXPECT_FALSE(P::run("/nonexistent/program", {}));
}
