/*
 * Checks how one instant is written for different locales and time zones, and how the user's
 * locale is read from the environment, which the second test changes and then restores.
 */
#include "Platform/DateText.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace D = Platform::DateText;
using namespace std::chrono;

TEST(DateText, MediumDateAndShortTimeInTheLocalesOwnOrder) {
    const sys_seconds date = sys_days{year{2024} / 3 / 5} + hours{14} + minutes{7} + seconds{42};
    // ICU puts a narrow no-break space before AM/PM in American English.
    EXPECT_EQ(D::mediumDateShortTime(date, "en_US", "UTC"), "Mar 5, 2024, 2:07\u202fPM");
    EXPECT_EQ(D::mediumDateShortTime(date, "de_DE", "UTC"), "05.03.2024, 14:07");
    // Berlin is still on winter time on 5 March, one hour ahead of UTC.
    EXPECT_EQ(D::mediumDateShortTime(date, "de_DE", "Europe/Berlin"), "05.03.2024, 15:07");
}

TEST(DateText, UserLocaleReadsTheTimeVariables) {
    const char* oldAll = std::getenv("LC_ALL");
    // Copied because the pointer from getenv may no longer hold after setenv.
    std::string saved = oldAll ? oldAll : "";
    ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
    EXPECT_EQ(D::userLocale(), "fr_FR");
    ::setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(D::userLocale(), "en_US_POSIX");
    if (oldAll) ::setenv("LC_ALL", saved.c_str(), 1);
    else ::unsetenv("LC_ALL");
}
