/*
 * Checks which locale is derived from LC_ALL, LC_NUMERIC and LANG, in that order of precedence,
 * and that number formatting uses it when no locale is passed. C, POSIX and an environment without
 * any of the three give en_US_POSIX.
 */
#include "Platform/NumberText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "ScopedEnvironment.h"

TEST(NumberText, UserLocaleFollowsThePosixVariables) {
    struct Case {
        const char* all;
        const char* numeric;
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE"},
        {nullptr, "fr_FR.UTF-8@euro", "de_DE.UTF-8", "fr_FR"},
        {"en_GB.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "en_GB"},
        {"", nullptr, "C.UTF-8", "en_US_POSIX"},
        {nullptr, nullptr, "POSIX", "en_US_POSIX"},
        {nullptr, nullptr, nullptr, "en_US_POSIX"},
    };
    // An empty LC_ALL must reach the environment as empty, not unset, to show that it is passed
    // over.
    auto value = [](const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; };
    for (const auto& c : cases) {
        TestSupport::ScopedEnvironment environment("LC_ALL", value(c.all));
        environment.change("LC_NUMERIC", value(c.numeric)).change("LANG", value(c.lang));
        EXPECT_EQ(Platform::NumberText::userLocale(), c.expected) << (c.lang ? c.lang : "(no LANG)");
    }
    // The user's locale is what an empty locale argument means.
    TestSupport::ScopedEnvironment environment("LC_ALL", "de_DE.UTF-8");
    // Setting LC_ALL is enough, as it outranks the other two. German groups with dots and uses a
    // decimal comma; 2500000 bytes make 2,5 MB because a megabyte counts as 1000000 bytes here.
    EXPECT_EQ(Platform::NumberText::decimal(1234567), "1.234.567");
    EXPECT_EQ(Platform::NumberText::fileByteCount(2500000), "2,5 MB");
}
