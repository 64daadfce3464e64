#include "Platform/DateText.h"

#include <gtest/gtest.h>

#include "ScopedEnvironment.h"

namespace D = Platform::DateText;
using namespace std::chrono;

TEST(DateText, MediumDateAndShortTimeInTheLocalesOwnOrder) {
    const sys_seconds date = sys_days{year{2024} / 3 / 5} + hours{14} + minutes{7} + seconds{42};
    // ICU puts a narrow no-break space before AM/PM in American English.
    EXPECT_EQ(D::mediumDateShortTime(date, "en_US", "UTC"), "Mar 5, 2024, 2:07\u202fPM");
    EXPECT_EQ(D::mediumDateShortTime(date, "de_DE", "UTC"), "05.03.2024, 14:07");
    EXPECT_EQ(D::mediumDateShortTime(date, "de_DE", "Europe/Berlin"), "05.03.2024, 15:07");
}

TEST(DateText, UserLocaleReadsTheTimeVariables) {
    TestSupport::ScopedEnvironment environment;
    environment.set("LC_ALL", "fr_FR.UTF-8");
    EXPECT_EQ(D::userLocale(), "fr_FR");
    environment.set("LC_ALL", "C.UTF-8");
    EXPECT_EQ(D::userLocale(), "en_US_POSIX");
    environment.unset("LC_ALL").set("LC_TIME", "de_DE.UTF-8");
    EXPECT_EQ(D::userLocale(), "de_DE");
}
