/*
 * Checks how a program's localizations and the user's languages lead to one library language, and
 * how the titles for a language are found. The choice is tested with plain lists, with fixed
 * facts, with facts read from folders and with facts stated by a host. The library's own language
 * stays fixed once picked, so the other tests pass their facts or folder in directly and do not
 * depend on it.
 */
#include "Suites.h"

#include "Plinthwork/Language.h"

#include "Platform/Bundle.h"
#include "Platform/Localization.h"
#include "TempDir.h"

#include <QtTest>

#include <fstream>

using namespace Plinthwork;

namespace {

// Fixed answers for the language choice.
struct FakeBundleFacts final : BundleFacts {
    // Each override returns its field unchanged, so preferredLocalizationList is not derived from
    // the other two and a test has to fill it to match.
    QStringList localizationList, preferredLocalizationList, preferredLanguageList;
    bool appBundle = false;

    QStringList localizations() const override { return localizationList; }
    QStringList preferredLocalizations() const override { return preferredLocalizationList; }
    QStringList preferredLanguages() const override { return preferredLanguageList; }
    bool isAppBundle() const override { return appBundle; }
};

void writeFile(const std::filesystem::path& path, const std::string& text) {
    // An ofstream does not create folders; without this the file would not be written and no error
    // would show.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

}  // namespace

class LanguageTests : public QObject {
    Q_OBJECT

private slots:
    void pickLanguage_data() {
        QTest::addColumn<QStringList>("localizations");
        QTest::addColumn<QStringList>("preferredLocalizations");
        QTest::addColumn<QStringList>("preferredLanguages");
        QTest::addColumn<bool>("isAppBundle");
        QTest::addColumn<QString>("expected");

        const QStringList none;
        // The app's own localizations decide, so a Spanish user still gets English in an app that
        // has only English.
        QTest::newRow("app in English only, Spanish user")
            << QStringList{"en"} << QStringList{"en"} << QStringList{"es-ES"} << true << "en";
        QTest::newRow("app with Spanish, Spanish user")
            << QStringList{"en", "es"} << QStringList{"es", "en"} << QStringList{"es-ES"} << true << "es";
        // "es-MX" is cut to "es" before it is compared with the supported languages.
        QTest::newRow("regional localization is reduced")
            << QStringList{"es-MX"} << QStringList{"es-MX"} << none << false << "es";
        // "pt-BR" comes first and is not supported, which ends the choice with English although
        // "es" is next in both lists.
        QTest::newRow("first localization unsupported, the rest not tried")
            << QStringList{"pt-BR", "es"} << QStringList{"pt-BR", "es"} << QStringList{"es-ES"} << true << "en";
        // For an app bundle the user's languages are not a fallback: with "es" as the user's
        // language the answer is still English.
        QTest::newRow("app bundle without preferred localization") << none << none << QStringList{"es"} << true << "en";
        QTest::newRow("localized non-app ignores the user's languages")
            << QStringList{"Base", "en"} << QStringList{"en"} << QStringList{"es-ES"} << false << "en";
        // "Base" alone does not count as a localization, so outside an app the user's languages
        // are tried in order: "fr-FR" is skipped and "es-ES" gives "es".
        QTest::newRow("Base only: first supported user language")
            << QStringList{"Base"} << QStringList{"Base"} << QStringList{"fr-FR", "es-ES"} << false << "es";
        QTest::newRow("Base only, no supported user language")
            << QStringList{"Base"} << QStringList{"Base"} << QStringList{"fr-FR"} << false << "en";
        // "de" is skipped and "en-GB" gives "en" before "es" is reached.
        QTest::newRow("no localizations, user order kept")
            << none << none << QStringList{"de", "en-GB", "es"} << false << "en";
        QTest::newRow("no localizations, no languages") << none << none << none << false << "en";
        // The same row with "Base" would give "es" from the user's languages. In lower case it
        // counts as an unsupported localization, and the answer is English.
        QTest::newRow("\"base\" in lower case is a real localization")
            << QStringList{"base"} << QStringList{"base"} << QStringList{"es"} << false << "en";
    }

    void pickLanguage() {
        QFETCH(QStringList, localizations);
        QFETCH(QStringList, preferredLocalizations);
        QFETCH(QStringList, preferredLanguages);
        QFETCH(bool, isAppBundle);
        QFETCH(QString, expected);
        // The qualified name is needed because this test slot has the same name and hides the free
        // function.
        QCOMPARE(Plinthwork::pickLanguage(localizations, preferredLocalizations, preferredLanguages, isAppBundle),
                 expected);

        // The overload that takes facts has to give the same answer as the one with plain lists,
        // so each row runs through both.
        FakeBundleFacts facts;
        facts.localizationList = localizations;
        facts.preferredLocalizationList = preferredLocalizations;
        facts.preferredLanguageList = preferredLanguages;
        facts.appBundle = isAppBundle;
        QCOMPARE(Plinthwork::pickLanguage(facts), expected);
    }

    void languageCode_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("expected");
        QTest::newRow("region") << "es-MX"
                                << "es";
        // The code ends at the first separator, here the underscore, so region and encoding both
        // fall away.
        QTest::newRow("underscore and encoding") << "pt_BR.UTF-8"
                                                 << "pt";
        QTest::newRow("script and region") << "zh-Hant-TW"
                                           << "zh";
        QTest::newRow("language only") << "en"
                                       << "en";
        QTest::newRow("empty has none") << ""
                                        << "";
    }

    void languageCode() {
        QFETCH(QString, identifier);
        QFETCH(QString, expected);
        QCOMPARE(Plinthwork::languageCode(identifier), expected);
    }

    // The Linux facts read the executable's folder and Qt's UI languages.
    void linuxFactsFeedTheChoice() {
        TestSupport::TempDir temp;
        const std::filesystem::path root = temp.path();
        // Three folders cover the cases: Tool is localized in two languages, while Viewer.app and
        // Plain hold only Base and differ in whether they count as an app.
        std::filesystem::create_directories(root / "Tool" / "en.lproj");
        std::filesystem::create_directories(root / "Tool" / "es.lproj");
        std::filesystem::create_directories(root / "Viewer.app" / "Base.lproj");
        std::filesystem::create_directories(root / "Plain" / "Base.lproj");

        LinuxBundleFacts localized(root / "Tool", {"es-ES", "en-US"});
        QCOMPARE(localized.localizations(), (QStringList{"en", "es"}));
        // The user's order decides: "es-ES" matches es and "en-US" matches en, so es moves ahead
        // of en.
        QCOMPARE(localized.preferredLocalizations(), (QStringList{"es", "en"}));
        QVERIFY(!localized.isAppBundle());
        QCOMPARE(Plinthwork::pickLanguage(localized), QString("es"));

        LinuxBundleFacts unmatched(root / "Tool", {"fr-FR"});
        // French matches neither folder, and the whole list comes back in its own order instead of
        // an empty one.
        QCOMPARE(unmatched.preferredLocalizations(), (QStringList{"en", "es"}));

        LinuxBundleFacts app(root / "Viewer.app", {"es-ES"});
        QVERIFY(app.isAppBundle());
        // An app with only Base gets English even for a Spanish user. Plain below has the same
        // content but is no app, so it skips "fr-FR" and takes "es-ES".
        QCOMPARE(Plinthwork::pickLanguage(app), QString("en"));

        LinuxBundleFacts plain(root / "Plain", {"fr-FR", "es-ES"});
        QCOMPARE(Plinthwork::pickLanguage(plain), QString("es"));
    }

    // A host that states its facts is judged by them, not by its folder.
    void statedFactsFeedTheChoice() {
        using Kind = StatedBundleFacts::Kind;
        StatedBundleFacts englishApp({"en"}, Kind::applicationBundle, {"es-ES", "en-US"});
        QVERIFY(englishApp.isAppBundle());
        // "es-ES" has no counterpart among the stated localizations, so only en is left, matched
        // by "en-US".
        QCOMPARE(englishApp.preferredLocalizations(), (QStringList{"en"}));
        QCOMPARE(Plinthwork::pickLanguage(englishApp), QString("en"));

        StatedBundleFacts bilingualApp({"en", "es"}, Kind::applicationBundle, {"es-MX"});
        // "es-MX" matches es by its language alone. The localization the user did not ask for is
        // kept behind it.
        QCOMPARE(bilingualApp.preferredLocalizations(), (QStringList{"es", "en"}));
        QCOMPARE(Plinthwork::pickLanguage(bilingualApp), QString("es"));

        // With no localizations and no app, the user's languages decide, and "fr-FR" is passed
        // over for "es-ES".
        StatedBundleFacts plain({}, Kind::plainProgram, {"fr-FR", "es-ES"});
        QVERIFY(!plain.isAppBundle());
        QCOMPARE(Plinthwork::pickLanguage(plain), QString("es"));
    }

    void libraryLanguageIsSupportedAndFixed() {
        // This call fixes the language for the process if nothing has done so yet, so it has to
        // come before useBundleFacts.
        const QString first = libraryLanguage();
        QVERIFY(supportedLanguages().contains(first));
        QCOMPARE(libraryLanguage(), first);
        // Once picked, facts handed in later change nothing.
        const QString other = first == u"en" ? QStringLiteral("es") : QStringLiteral("en");
        // The facts name the language that was not picked, so if they were taken the comparison
        // below would fail. The false result tells the host that they came too late.
        QVERIFY(!useBundleFacts(std::make_unique<StatedBundleFacts>(
            QStringList{other}, StatedBundleFacts::Kind::applicationBundle, QStringList{other})));
        QCOMPARE(libraryLanguage(), first);
        // The tests run with LANG=C.UTF-8 and no LANGUAGE, so English.
        if (qEnvironmentVariableIsEmpty("LANGUAGE")) QCOMPARE(first, QString("en"));
    }

    void shippedTexts() {
        QCOMPARE(QString::fromStdString(localizedBundle("es").filename().string()), QString("es.lproj"));
        QCOMPARE(closeWindowTitle(localizedBundle("en")), QString("Close Window"));
        // The name stands first in English and last in Spanish, so the position comes from the
        // text of each language.
        QCOMPARE(helpTitle("Halvane", localizedBundle("en")), QString("Halvane Help"));
        QCOMPARE(closeWindowTitle(localizedBundle("es")), QString("Cerrar ventana"));
        QCOMPARE(helpTitle("Halvane", localizedBundle("es")), QString("Ayuda de Halvane"));
        // The name is text, not a pattern.
        QCOMPARE(helpTitle("{} 100% %1 %@", localizedBundle("es")), QString("Ayuda de {} 100% %1 %@"));
    }

    void missingFolderOrKeyFallsBack() {
        TestSupport::TempDir temp;
        const std::filesystem::path bundle = std::filesystem::path(temp.path()) / "Partial";
        // The table exists but lacks the keys of both titles, and there is no es.lproj. This gives
        // one case for a missing key and one for a missing folder.
        writeFile(bundle / "en.lproj" / Platform::Localization::TextTable::defaultFileName, R"({"Unrelated": "Text"})");

        // A language without a folder gives back the bundle folder itself.
        QCOMPARE(localizedBundle("es", bundle), bundle);
        // Joined to the bundle, this name would lead to the existing en.lproj, so the result shows
        // that a name with path parts is refused and not merely not found.
        QCOMPARE(localizedBundle("../Partial/en", bundle), bundle);
        QCOMPARE(localizedBundle("en", bundle), bundle / "en.lproj");
        // The key is not in the table, so the built-in English title is used.
        QCOMPARE(closeWindowTitle(bundle / "en.lproj"), QString("Close Window"));
        QCOMPARE(helpTitle("Halvane", bundle / "en.lproj"), QString("Halvane Help"));
        // The bundle folder has no table of its own, and the title still comes out in English with
        // the name filled in.
        QCOMPARE(helpTitle("Halvane", bundle), QString("Halvane Help"));
    }
};

int runLanguageTests(int argc, char** argv) {
    LanguageTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "LanguageTests.moc"
