/*
 * Turns integers into text for people: plain decimals, and byte counts in units that step by 1000.
 * Both paths first build ASCII digits and pass them to format(), which has the calling thread's
 * cached ICU formatter apply the locale. The number travels as text, not as a double, so a large
 * 64-bit value keeps all its digits. If ICU fails, the caller gets the unlocalized digits instead
 * of an error.
 */
#include "Platform/NumberText.h"

#include "LocaleEnvironment.h"

#include <memory>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

namespace Platform::NumberText {

namespace {

// One formatter per thread, rebuilt only when another locale is asked for:
// building an ICU formatter loads locale data, formatting with it is cheap.
const icu::number::LocalizedNumberFormatter& formatter(std::string_view locale) {
    // The reference returned below lasts only until this thread asks for another locale, which
    // replaces the object behind it, so use it at once.
    thread_local std::string cachedLocale;
    thread_local std::unique_ptr<icu::number::LocalizedNumberFormatter> cached;
    std::string id = locale.empty() ? userLocale() : std::string(locale);
    if (!cached || id != cachedLocale) {
        cached = std::make_unique<icu::number::LocalizedNumberFormatter>(
            icu::number::NumberFormatter::withLocale(icu::Locale(id.c_str()))
                .precision(icu::number::Precision::maxFraction(2))
                .roundingMode(UNUM_ROUND_HALFUP));
        cachedLocale = std::move(id);
    }
    return *cached;
}

std::string format(std::string_view decimalText, std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::number::FormattedNumber formatted = formatter(locale).formatDecimal(
        icu::StringPiece(decimalText.data(), static_cast<int32_t>(decimalText.size())), status);
    std::string out;
    if (U_SUCCESS(status)) formatted.toString(status).toUTF8String(out);
    if (U_FAILURE(status)) out = std::string(decimalText);
    return out;
}

}  // namespace

std::string userLocale() {
    return Detail::localeFromEnvironment("LC_NUMERIC");
}

std::string decimal(std::int64_t value, std::string_view locale) {
    return format(std::to_string(value), locale);
}

std::string fileByteCount(std::int64_t bytes, std::string_view locale) {
    if (bytes == 0) return "Zero KB";
    const bool negative = bytes < 0;
    // Negating the smallest int64 would overflow. Adding 1 first gives 2^63 - 1, and the 1 is put
    // back in unsigned arithmetic.
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(bytes + 1)) + 1 : static_cast<std::uint64_t>(bytes);
    const std::string sign = negative ? "-" : "";
    if (magnitude < 1000)
        return format(sign + std::to_string(magnitude), locale) + (magnitude == 1 ? " byte" : " bytes");

    static const char* const units[] = {"", "KB", "MB", "GB", "TB", "PB", "EB"};
    int power = 1;
    std::uint64_t scale = 1000;  // 1000^power
    // The largest magnitude, 2^63, is about 9.2 EB, so scale stops at 10^18 and cannot overflow.
    while (power < 6 && magnitude / scale >= 1000) {
        scale *= 1000;
        ++power;
    }
    for (;;) {
        const int fractionDigits = power == 1 ? 0 : power == 2 ? 1 : 2;
        std::uint64_t fractionScale = fractionDigits == 0 ? 1 : fractionDigits == 1 ? 10 : 100;
        // The value times 10^fractionDigits, rounded half up, in integers so
        // that no binary fraction decides a tie.
        const std::uint64_t divisor = scale / fractionScale;
        const std::uint64_t scaled = magnitude / divisor + (magnitude % divisor >= (divisor + 1) / 2 ? 1 : 0);
        // Rounding can fill the unit: 999,999 bytes is 999 KB before rounding and 1000 after, so
        // the loop starts again in MB, where scaled is 10, that is 1.0.
        if (scaled >= 1000 * fractionScale && power < 6) {
            scale *= 1000;
            ++power;
            continue;
        }
        std::string digits = std::to_string(scaled / fractionScale);
        if (fractionDigits > 0) {
            std::string fraction = std::to_string(scaled % fractionScale);
            // Restores zeros lost in the number: 1,050,000,000 bytes gives scaled 105, whose
            // remainder 5 must read "05" to make 1.05.
            fraction.insert(0, static_cast<std::size_t>(fractionDigits) - fraction.size(), '0');
            digits += "." + fraction;
        }
        return format(sign + digits, locale) + " " + units[power];
    }
}

}  // namespace Platform::NumberText
