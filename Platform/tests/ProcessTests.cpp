/*
 * Starts real programs to check both ways of running one, and the search for a program in PATH.
 * run() hands back the exit status and both outputs, or nothing when the program can't start. A
 * child of launchDetached() is observed through a FIFO or an exit callback, and a failed start
 * through a std::system_error.
 */
#include "Platform/Process.h"

#include "Platform/FileSystem.h"
#include "Fifo.h"
#include "ScopedEnvironment.h"
#include "TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <system_error>

#include <gtest/gtest.h>

namespace P = Platform::Process;

TEST(Process, RunsWithArgumentVectorNoShell) {
    // A shell would expand "$HOME" and end the command at ";", so getting both back as text shows
    // that none is involved.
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

TEST(Process, DetachedChildStartsInTheWorkingDirectoryWithItsArgumentsAsGiven) {
    TestSupport::TempDir dir;
    auto folder = dir.folder("it's $(touch x)");
    auto record = dir / "record";
    TestSupport::makeFifo(record.path());
    // With "sh -c", the arguments after the script become $0 and $1: here the FIFO's path and the
    // text to print.
    P::launchDetached("/bin/sh", {"-c", "{ pwd; printf '%s\\n' \"$1\"; } > \"$0\"", record.path(), "a b;$HOME"},
                      {.workingDirectory = folder.path()});
    EXPECT_EQ(TestSupport::readFifo(record.path()), folder.path() + "\na b;$HOME\n");
    // A shell that was given the folder's name unquoted would run its "touch x"; neither folder
    // may hold that file.
    EXPECT_FALSE(Platform::FileSystem::exists(dir / "x"));
    EXPECT_FALSE(Platform::FileSystem::exists(folder.appending("x")));
}

TEST(Process, DetachedChildTellsItsExitStatusWhenItEnds) {
    std::promise<int> ended;
    auto status = ended.get_future();
    P::launchDetached("/bin/sh", {"-c", "exit 3"}, {}, [&ended](int exitStatus) { ended.set_value(exitStatus); });
    // The limit turns a callback that never comes into a failure instead of a hang.
    ASSERT_EQ(status.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(status.get(), 3);
}

TEST(Process, FailedDetachedStartThrowsItsReason) {
    TestSupport::TempDir dir;
    auto expectError = [](const std::function<void()>& start, int error) {
        try {
            start();
            ADD_FAILURE() << "no error";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), error) << e.what();
            EXPECT_NE(std::string(e.what()).find("Couldn't start “"), std::string::npos) << e.what();
        }
    };
    expectError([] { P::launchDetached("/nonexistent/program", {}, {}); }, ENOENT);
    auto plain = dir.file("plain", "#!/bin/sh\n");
    expectError([&] { P::launchDetached(plain.path(), {}, {}); }, EACCES);
    // Here and in the next call only the working folder is wrong, so the error has to come from
    // entering it.
    expectError([&] { P::launchDetached("/bin/true", {}, {.workingDirectory = (dir / "gone").path()}); }, ENOENT);
    expectError([&] { P::launchDetached("/bin/true", {}, {.workingDirectory = plain.path()}); }, ENOTDIR);
}

TEST(Process, FindsExecutablesOnAbsolutePathEntriesOnly) {
    TestSupport::TempDir dir;
    auto first = dir.folder("first");
    auto second = dir.folder("second");
    // Stands earlier in PATH but can't be executed, so the search must go on to the second folder.
    dir.file("first/tool", "not executable");
    dir.file("second/tool", "#!/bin/sh\n");
    ::chmod((second.path() + "/tool").c_str(), 0755);
    dir.folder("first/dir-tool");
    {
        TestSupport::ScopedEnvironment path("PATH", first.path() + "::relative:" + second.path());
        EXPECT_EQ(P::findInPath("tool"), second.path() + "/tool");
        EXPECT_FALSE(P::findInPath("dir-tool"));
        EXPECT_FALSE(P::findInPath("missing"));
        EXPECT_FALSE(P::findInPath("second/tool"));
        EXPECT_FALSE(P::findInPath(""));
    }
    {
        TestSupport::ScopedEnvironment path("PATH", "relative:" + first.path());
        // From here the relative entry leads to a real executable, so finding nothing shows that
        // the entry was skipped.
        std::filesystem::current_path(dir.path());
        ::mkdir("relative", 0755);
        std::ofstream("relative/tool") << "#!/bin/sh\n";
        ::chmod("relative/tool", 0755);
        EXPECT_FALSE(P::findInPath("tool"));
        // The working directory belongs to the whole process, so it must not stay inside the
        // temporary folder.
        std::filesystem::current_path("/");
    }
}
