#include "Platform/UserFolders.h"

#include <gtest/gtest.h>

#include <pwd.h>

#include "OtherUser.h"
#include "ScopedEnvironment.h"

namespace UserFolders = Platform::UserFolders;

TEST(UserFolders, HomeFallsBackToHomeVariableWithoutAUserEntry) {
    // A user id the user database does not know, as a container may run.
    constexpr uid_t unknown = 54321;
    ASSERT_EQ(::getpwuid(unknown), nullptr);
    struct Case {
        const char* name;
        std::optional<std::string> home;
        const char* expected;
    } cases[] = {
        {"an absolute $HOME", "/srv/someone", "/srv/someone"},
        {"a relative $HOME", "someone", "/"},
        {"an empty $HOME", "", "/"},
        {"no $HOME", std::nullopt, "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::ScopedEnvironment environment("HOME", c.home);
        int status = TestSupport::runAsOtherUser(
            [&] { return UserFolders::home().path() == c.expected ? 0 : 1; }, unknown);
        EXPECT_EQ(status, 0);
    }
    // A user the database knows keeps its entry's home, whatever $HOME says.
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    TestSupport::ScopedEnvironment environment("HOME", "/somewhere/else");
    EXPECT_EQ(UserFolders::home().path(), entry->pw_dir);
}
