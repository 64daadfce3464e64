/*
 * Pins how a language is chosen and how texts are looked up and filled in. A table of cases goes
 * through pickLanguage first; the text tests then compare whole English and Spanish strings, so
 * rewording a text in the library means changing it here too. One test brings a translation table
 * of its own in a temporary folder, and the last one asks for the language chosen for the running
 * test program.
 */
#include "KindredKit/KindredTexts.h"
#include "TempDir.h"
#include "TestFeeds.h"

#include <gtest/gtest.h>

using namespace KindredKit;
using KindredTests::hosts;

namespace {

// An app, or a program with a named localization of its own, follows its own choice: an app that
// chose French gets en, although the user's list holds es-ES. A tool with no more than Base goes
// through the user's languages in order: fr-FR is skipped, and es-ES wins over en-US because it
// comes first.
TEST(KindredLanguage, PicksFromTheProgramOrFromTheUser) {
    using List = std::vector<std::string>;
    struct Case {
        const char* what;
        List localizations, preferredLocalizations, preferredLanguages;
        bool isAppBundle;
        std::string language;
    } cases[] = {
        {"app chose French", {"en", "fr"}, {"fr"}, {"es-ES"}, true, "en"},
        {"app chose es-MX", {"en", "es"}, {"es-MX", "en"}, {}, true, "es"},
        {"app with no choice", {"en"}, {}, {"es"}, true, "en"},
        {"app with only Base", {"Base"}, {"es"}, {"en"}, true, "es"},
        {"own localizations, not an app", {"es"}, {"es_ES"}, {"en"}, false, "es"},
        {"tool, user languages", {"Base"}, {}, {"fr-FR", "es-ES", "en-US"}, false, "es"},
        {"tool, no supported language", {}, {}, {"fr-FR", "de-DE"}, false, "en"},
        {"tool, nothing at all", {}, {}, {}, false, "en"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KindredLanguage::pickLanguage(c.localizations, c.preferredLocalizations, c.preferredLanguages,
                                                c.isAppBundle),
                  c.language)
            << c.what;
    }
    // The region is cut off at a hyphen as well as at an underscore.
    EXPECT_EQ(KindredLanguage::languageCode("es-MX"), "es");
    EXPECT_EQ(KindredLanguage::languageCode("en_GB"), "en");
    EXPECT_EQ(KindredLanguage::languageCode("es"), "es");
}

TEST(KindredTexts, EnglishSpanishAndMissingLanguages) {
    EXPECT_EQ(KindredTexts::title("en"), "More Mac Apps");
    EXPECT_EQ(KindredTexts::title("es"), "Más apps para Mac");
    EXPECT_EQ(KindredTexts::menuTitle("en"), "More Mac Apps\u2026");
    EXPECT_EQ(KindredTexts::madeBy("Halvane", "en"),
              "Halvane is made by Brindlemoor, who also make other small Mac apps.");
    EXPECT_EQ(KindredTexts::madeBy("Halvane", "es"),
              "Halvane es obra de Brindlemoor, que también crea otras pequeñas apps para Mac.");
    EXPECT_EQ(KindredTexts::footerDirect("en", hosts()),
              "App Store apps open in the App Store; the others open on maker.example.");
    EXPECT_EQ(KindredTexts::footerAppStore("en"), "Each one opens in the App Store.");
    EXPECT_EQ(KindredTexts::opensInAppStore("Tally", "es"), "Abre Tally en la App Store");
    EXPECT_EQ(KindredTexts::opensOnMakerSite("Tally", "en", hosts()), "Opens Tally on maker.example");
    EXPECT_EQ(KindredTexts::opensOnMakerSite("Tally", "es", hosts()), "Abre Tally en maker.example");
    EXPECT_EQ(KindredTexts::opensInBrowser("Tally", "en"), "Opens Tally in your browser");
    // Takes no hosts: the site is part of the expected text, unlike maker.example above, which
    // comes from the test hosts.
    EXPECT_EQ(KindredTexts::seeAll("en"), "See all Mac apps on brindlemoor.example");
    // A language without a folder looks in the bundle itself, which has no
    // table: the English texts. So does a code that is no plain name.
    EXPECT_EQ(KindredTexts::title("fr"), "More Mac Apps");
    EXPECT_EQ(KindredTexts::opensInBrowser("Tally", "../es"), "Opens Tally in your browser");
    // An inserted name is text, never a format.
    EXPECT_EQ(KindredTexts::opensInBrowser("100%@ %1$@", "en"), "Opens 100%@ %1$@ in your browser");
}

TEST(KindredTexts, TranslationsMayReorderValues) {
    TestSupport::TempDir dir;
    // The raw string needs its x delimiter because the JSON holds )" after 100%%, which would end
    // a plain one. The value swaps the two names by position, and %% stands for one percent sign.
    dir.file("xx.lproj/Localizable.json", R"x({"Opens %@ on %@": "%2$@: %1$@ (100%%)", "A": 7})x");
    const auto folder = std::filesystem::path((dir / "xx.lproj").path());
    EXPECT_EQ(KindredTexts::localized("Opens %@ on %@", {"Tally", "maker.example"}, folder),
              "maker.example: Tally (100%)");
    EXPECT_EQ(KindredTexts::localized("A", {}, folder), "A");  // a value that is no text is ignored
}

TEST(KindredTexts, LibraryLanguageIsOneOfTheSupportedOnes) {
    const std::string& language = KindredLanguage::libraryLanguage();
    EXPECT_TRUE(language == "en" || language == "es");
    // Compares addresses, not texts: repeated calls must return the same string object, so the
    // reference stays usable after later calls.
    EXPECT_EQ(&language, &KindredLanguage::libraryLanguage());
}

}  // namespace
