/*
 * Checks the path from locale variables to a finished text: the environment gives the user's
 * languages, these select a language or order a bundle's localizations, the language names a
 * folder, and the folder's table supplies formats whose placeholders are filled. Bad input along
 * the way leads to a fallback, such as the first supported language, the root folder or the key
 * itself, and not to an error.
 */
#include "Platform/Localization.h"

#include "ScopedEnvironment.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

namespace L = Platform::Localization;

namespace {

// Order matters: the first entry is the fallback when no language matches.
constexpr std::array<std::string_view, 2> englishAndSpanish = {"en", "es"};

// The user's languages and the language a program without localizations
// picks from them, for each set of locale variables (nullptr: unset).
TEST(Localization, UserLanguagesFromTheLocaleEnvironment) {
    struct Case {
        const char* what;
        const char *language, *lcAll, *lcMessages, *lang;
        L::Languages expected;
        std::string picked;
    } cases[] = {
        {"LANG alone", nullptr, nullptr, nullptr, "es_ES.UTF-8", {"es_ES"}, "es"},
        {"LC_MESSAGES over LANG", nullptr, nullptr, "es_MX.UTF-8", "en_US.UTF-8", {"es_MX"}, "es"},
        {"LC_ALL over LC_MESSAGES", nullptr, "en_GB.UTF-8", "es_ES.UTF-8", "es_ES.UTF-8", {"en_GB"}, "en"},
        {"an empty variable counts as unset", nullptr, "", "", "es_ES.UTF-8@euro", {"es_ES"}, "es"},
        {"LANGUAGE first, empty entries skipped",
         "fr::es_MX.UTF-8:",
         nullptr,
         nullptr,
         "de_DE.UTF-8",
         {"fr", "es_MX", "de_DE"},
         "es"},
        {"unknown languages fall back to English",
         "fr:de",
         nullptr,
         nullptr,
         "pt_BR.UTF-8",
         {"fr", "de", "pt_BR"},
         "en"},
        {"C ignores LANGUAGE", "es", nullptr, nullptr, "C.UTF-8", {"C"}, "en"},
        {"POSIX in LC_ALL ignores LANGUAGE and LANG", "es", "POSIX", nullptr, "es_ES.UTF-8", {"POSIX"}, "en"},
        {"no locale at all ignores LANGUAGE", "es", nullptr, nullptr, nullptr, {}, "en"},
    };
    for (const auto& c : cases) {
        // Keeps an unset variable (nullopt) apart from one set to the empty string, since the
        // table tests both.
        auto value = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
        TestSupport::ScopedEnvironment environment;
        // The four variables are given a state in every case, so the locale of the machine running
        // the test cannot influence the result.
        environment.change("LANGUAGE", value(c.language))
            .change("LC_ALL", value(c.lcAll))
            .change("LC_MESSAGES", value(c.lcMessages))
            .change("LANG", value(c.lang));
        const L::Languages languages = L::userLanguages();
        // Codeset and modifier are cut off, so es_ES.UTF-8@euro becomes es_ES. LANGUAGE entries
        // come before the locale's own language, and the C and POSIX locales switch LANGUAGE off.
        EXPECT_EQ(languages, c.expected) << c.what;
        // For fr, es_MX, de_DE the unsupported fr is skipped and es_MX matches es by its language
        // part.
        EXPECT_EQ(L::pickLanguage({}, {}, languages, L::BundleKind::plainProgram, englishAndSpanish), c.picked)
            << c.what;
    }
}

TEST(Localization, PickFollowsTheProgramThenTheUser) {
    using K = L::BundleKind;
    EXPECT_EQ(L::pickLanguage({"en", "es"}, {"es-MX", "en"}, {}, K::applicationBundle, englishAndSpanish), "es");
    // The result is English although Spanish is in every list: the program shows French, for which
    // there are no texts, and the search does not move on to a language the program is not using.
    EXPECT_EQ(L::pickLanguage({"fr", "es"}, {"fr", "es"}, {"es"}, K::applicationBundle, englishAndSpanish), "en");
    // With nothing but Base, an application bundle stays with the fallback, while the plain
    // program on the next line follows the user's list past fr-FR to es-ES.
    EXPECT_EQ(L::pickLanguage({"Base"}, {}, {"es"}, K::applicationBundle, englishAndSpanish), "en");
    EXPECT_EQ(L::pickLanguage({"Base"}, {}, {"fr-FR", "es-ES"}, K::plainProgram, englishAndSpanish), "es");
    // The first supported language is the fallback.
    constexpr std::array<std::string_view, 2> germanFirst = {"de", "es"};
    EXPECT_EQ(L::pickLanguage({}, {}, {"fr"}, K::plainProgram, germanFirst), "de");
}

TEST(Localization, LocalizationsInTheUsersOrder) {
    struct Case {
        L::Languages localizations, user, expected;
    } cases[] = {
        {{"en", "es"}, {"es_ES", "en_US"}, {"es", "en"}},
        {{"en", "es"}, {"fr_FR"}, {"en", "es"}},
        {{"es", "es-MX", "en"}, {"es-MX"}, {"es-MX", "es", "en"}},            // an exact name first
        {{"Base", "es-MX", "en"}, {"es_ES", "es"}, {"es-MX", "Base", "en"}},  // then the same language
        {{}, {"es"}, {}},
    };
    // Localizations that match nothing are kept at the end in their given order, so the result is
    // a reordering and loses no entry.
    for (const auto& c : cases) EXPECT_EQ(L::preferredLocalizations(c.localizations, c.user), c.expected);

    TestSupport::TempDir temp;
    temp.file("es.lproj/Localizable.json", "{}");
    temp.file("Base.lproj/x", "");
    // Has the right suffix but is a regular file, so it must neither be listed nor be used as a
    // language folder.
    temp.file("fr.lproj", "a file, not a folder");
    temp.file("Other/x", "");
    const std::filesystem::path root = temp.path();
    // Directory iteration has no guaranteed order, so this equality also requires the names to
    // come back sorted.
    EXPECT_EQ(L::localizationsIn(root), (L::Languages{"Base", "es"}));
    EXPECT_EQ(L::localizationsIn(root / "missing"), L::Languages{});

    EXPECT_EQ(L::languageFolder(root, "es"), root / "es.lproj");
    // Root is the answer when the folder is absent (de), when it is a file (fr), and when the code
    // is empty or has dots or slashes that could steer the path elsewhere.
    for (const char* code : {"fr", "de", "", "../es", ".", ".hidden", "es/.."}) {
        EXPECT_EQ(L::languageFolder(root, code), root) << code;
    }
}

TEST(Localization, PlaceholdersAreFilledOnce) {
    struct Case {
        const char* format;
        // The arrays behind these lists live as long as the cases table; a Case copied out of it
        // would be left with dangling values.
        std::initializer_list<std::string_view> values;
        const char* expected;
    } cases[] = {
        {"Opens %@ on %@", {"Tally", "maker.example"}, "Opens Tally on maker.example"},
        {"%2$@: %1$@", {"Tally", "maker.example"}, "maker.example: Tally"},
        {"%1$@ and %1$@ again", {"x"}, "x and x again"},
        {"%@, %@ and %@", {"a", "b"}, "a, b and "},  // a missing value gives nothing
        {"%3$@|%@", {"a"}, "|a"},
        {"100%% sure, 50% off, %d and %0$@ stay, trailing %", {}, "100% sure, 50% off, %d and %0$@ stay, trailing %"},
        {"{} and {0} are plain braces", {"x"}, "{} and {0} are plain braces"},
        {"Ayuda de %@", {"%@ %1$@ 100%% {}"}, "Ayuda de %@ %1$@ 100%% {}"},  // values are never read as formats
        {"%1$", {"x"}, "%1$"},
    };
    // Numbered placeholders do not use up unnumbered ones: in %3$@|%@ with one value, the third is
    // missing and gives nothing, and %@ still takes the first. Sequences that are no placeholder
    // stay as written, apart from %%, which becomes one percent sign.
    for (const auto& c : cases) EXPECT_EQ(L::fill(c.format, c.values), c.expected) << c.format;
}

TEST(Localization, TablesAreJsonObjectsOfTexts) {
    // The raw string leaves \t and \n to the JSON parser, so the lookups below use real tab and
    // newline characters.
    const auto table = L::TextTable::parse(
        R"({"Close Window": "Cerrar\tventana", "%@ Help": "Ayuda de %@", "Count": 7, "Two\nLines": "x",
            "dup": "first", "dup": "second"})");
    EXPECT_EQ(table.text("Close Window"), std::optional<std::string_view>("Cerrar\tventana"));
    EXPECT_EQ(table.text("Two\nLines"), std::optional<std::string_view>("x"));
    EXPECT_EQ(table.text("dup"), std::optional<std::string_view>("second"));
    EXPECT_FALSE(table.text("Count"));  // a value that is no text is ignored
    // Close Window, %@ Help, Two Lines and dup; the repeated key counts once with its last value,
    // and Count is dropped.
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table.localized("%@ Help", {"Halvane"}), "Ayuda de Halvane");
    // The key is not in the table, so it serves as the format itself and still gets its
    // placeholder filled.
    EXPECT_EQ(table.localized("Opens %@ in your browser", {"Tally"}), "Opens Tally in your browser");
    for (const char* notATable : {"[\"a\"]", "\"text\"", "{", "Close Window = Cerrar ventana", ""}) {
        EXPECT_EQ(L::TextTable::parse(notATable).size(), 0u) << notATable;
    }

    TestSupport::TempDir temp;
    temp.file("es.lproj/Localizable.json", R"({"Close Window": "Cerrar ventana"})");
    // The value alone has maxFileBytes characters, so the nine characters of JSON around it push
    // the file over the limit.
    temp.file("big.lproj/Localizable.json", "{\"a\": \"" + std::string(L::TextTable::maxFileBytes, 'x') + "\"}");
    // Creates a folder where the table file is expected, so the path exists but cannot be read as
    // a file.
    temp.file("folder.lproj/Localizable.json/inside", "");
    const std::filesystem::path root = temp.path();
    EXPECT_EQ(L::TextTable::load(root / "es.lproj").localized("Close Window"), "Cerrar ventana");
    for (const char* folder : {"missing.lproj", "big.lproj", "folder.lproj"}) {
        const auto loaded = L::TextTable::load(root / folder);
        EXPECT_EQ(loaded.size(), 0u) << folder;
        EXPECT_EQ(loaded.localized("Close Window"), "Close Window") << folder;
    }
}

}  // namespace
