/*
 * Checks how the user's folders are chosen from environment variables, and what stands in when a
 * variable is unset, empty or relative. The home folder falls back to the user database and then
 * to "/". The config, data, cache and state folders fall back to places below the home folder,
 * while the runtime folder has nothing to fall back to. Each case sets its variable through a
 * scoped object, which has to stay alive while the folder is asked for.
 */
#include "Platform/UserFolders.h"

#include <gtest/gtest.h>

#include <pwd.h>

#include "OtherUser.h"
#include "ScopedEnvironment.h"

namespace UserFolders = Platform::UserFolders;

TEST(UserFolders, HomeIsTheHomeVariableWhenAbsoluteElseTheUserDatabase) {
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    // Copied at once, because getpwuid() may reuse its storage in the later calls.
    const std::string databaseHome = entry->pw_dir;
    // A user id the user database does not know, as a container may run.
    constexpr uid_t unknown = 54321;
    // The cases without a user entry mean nothing if this id happens to exist.
    ASSERT_EQ(::getpwuid(unknown), nullptr);
    struct Case {
        const char* name;
        std::optional<std::string> home;
        std::string expected;
        std::string expectedWithoutUserEntry;
    } cases[] = {
        {"an absolute $HOME", "/srv/someone", "/srv/someone", "/srv/someone"},
        {"a relative $HOME", "someone", databaseHome, "/"},
        {"an empty $HOME", "", databaseHome, "/"},
        {"no $HOME", std::nullopt, databaseHome, "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::ScopedEnvironment environment("HOME", c.home);
        EXPECT_EQ(UserFolders::home().path(), c.expected);
        // The answer comes back as a status number, so the comparison is made inside the callback,
        // with 0 for a match.
        int status = TestSupport::runAsOtherUser(
            [&] { return UserFolders::home().path() == c.expectedWithoutUserEntry ? 0 : 1; }, unknown);
        EXPECT_EQ(status, 0);
    }
}

TEST(UserFolders, BaseFoldersFollowTheirVariableWhenAbsoluteElseTheHomeFolder) {
    // Fixed for the whole test, so that the fallback paths below don't depend on who runs it.
    TestSupport::ScopedEnvironment home("HOME", "/home/someone");
    struct Case {
        const char* variable;
        Platform::FileURL (*folder)();
        const char* fallback;
    } cases[] = {
        {"XDG_CONFIG_HOME", UserFolders::config, "/home/someone/.config"},
        {"XDG_DATA_HOME", UserFolders::data, "/home/someone/.local/share"},
        {"XDG_CACHE_HOME", UserFolders::cache, "/home/someone/.cache"},
        {"XDG_STATE_HOME", UserFolders::state, "/home/someone/.local/state"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        // Unset, empty and relative values must all lead to the same fallback.
        for (const std::optional<std::string>& ignored : {std::optional<std::string>(), std::optional<std::string>(""),
                                                          std::optional<std::string>("relative/folder")}) {
            TestSupport::ScopedEnvironment environment(c.variable, ignored);
            EXPECT_EQ(c.folder().path(), c.fallback);
        }
        TestSupport::ScopedEnvironment environment(c.variable, "/elsewhere/base");
        EXPECT_EQ(c.folder().path(), "/elsewhere/base");
    }

    // The runtime folder has no fallback.
    for (const std::optional<std::string>& none :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("run/user")}) {
        TestSupport::ScopedEnvironment environment("XDG_RUNTIME_DIR", none);
        EXPECT_EQ(UserFolders::runtime(), std::nullopt);
    }
    TestSupport::ScopedEnvironment environment("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(UserFolders::runtime(), Platform::FileURL("/run/user/1000"));
}
