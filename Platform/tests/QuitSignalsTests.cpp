/*
 * Raises signals in this process and reads them back from a pipe; watch() must come first, since
 * their default action would end the test run.
 */
#include "Platform/QuitSignals.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace Platform;

TEST(QuitSignals, EachSignalArrivesOnThePipeInOrder) {
    const int pipe = QuitSignals::watch();
    ASSERT_GE(pipe, 0);
    EXPECT_EQ(QuitSignals::watch(), pipe);
    EXPECT_TRUE(QuitSignals::take(pipe).empty());

    std::raise(SIGHUP);
    std::raise(SIGTERM);
    std::raise(SIGINT);
    EXPECT_EQ(QuitSignals::take(pipe), (std::vector<int>{SIGHUP, SIGTERM, SIGINT}));
    EXPECT_TRUE(QuitSignals::take(pipe).empty());
}
