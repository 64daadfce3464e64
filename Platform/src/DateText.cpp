/*
 * Formats a point in time as localized text through ICU, using the environment's locale when the
 * caller names none.
 */
#include "Platform/DateText.h"

#include "LocaleEnvironment.h"

#include <memory>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace Platform::DateText {

std::string userLocale() {
    return Detail::localeFromEnvironment("LC_TIME");
}

std::string mediumDateShortTime(std::chrono::sys_seconds date, std::string_view locale, std::string_view timeZone) {
    const std::string id = locale.empty() ? userLocale() : std::string(locale);
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kMedium, icu::DateFormat::kShort, icu::Locale(id.c_str())));
    if (!format) return {};
    if (!timeZone.empty()) {
        // The formatter takes ownership of the zone. An empty zone name skips this step and leaves
        // ICU's default zone in force.
        format->adoptTimeZone(icu::TimeZone::createTimeZone(
            icu::UnicodeString::fromUTF8(icu::StringPiece(timeZone.data(), static_cast<int32_t>(timeZone.size())))));
    }
    // ICU counts milliseconds since the epoch as a double, so 90 seconds become 90000.0.
    const UDate millis = static_cast<UDate>(date.time_since_epoch().count()) * 1000.0;
    icu::UnicodeString text;
    format->format(millis, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace Platform::DateText
