#pragma once
// The language of the library's own texts (the Close Window and Help item
// titles), and the lookups of those texts in its resource bundle.
//
// The language is chosen once per process: from the host application's
// localizations, and from the user's preferred languages only when the host is
// not an application bundle and has no real localization. The choice, the
// tables and their placeholders are Platform/Localization.h's; this is their
// Qt face.

#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <string_view>

namespace Plinthwork {

// The library's resource bundle: a folder of "<code>.lproj" language folders,
// each holding the default text table ("Localizable.json", see
// Platform/Localization.h): "Close Window", and "%@ Help" for the Help title.
inline constexpr std::string_view resourceBundleName = "OstrellKit_Plinthwork";

// The language codes the library has texts for, in this order: "en", "es".
QStringList supportedLanguages();

// What the language choice reads about the running program.
class BundleFacts {
public:
    virtual ~BundleFacts() = default;
    // The main bundle's localizations ("en", "es", "Base", …).
    virtual QStringList localizations() const = 0;
    // The main bundle's localizations ordered by the user's preferences.
    virtual QStringList preferredLocalizations() const = 0;
    // The user's preferred languages, as locale identifiers ("es-MX", …).
    virtual QStringList preferredLanguages() const = 0;
    // Whether the main bundle's path ends in ".app".
    virtual bool isAppBundle() const = 0;
};

// The facts on Linux. The main bundle is the folder of the running
// executable; its localizations are the names of the "<code>.lproj" folders
// directly inside it. The user's preferred languages are the locale
// environment's (Platform::Localization::userLanguages()).
class LinuxBundleFacts final : public BundleFacts {
public:
    LinuxBundleFacts();
    LinuxBundleFacts(std::filesystem::path mainBundle, QStringList userLanguages);

    QStringList localizations() const override;
    QStringList preferredLocalizations() const override;
    QStringList preferredLanguages() const override;
    bool isAppBundle() const override;

private:
    std::filesystem::path mainBundle_;
    QStringList userLanguages_;
};

// Facts a host application states about itself instead of leaving them to
// be read from its executable's folder: its localizations and whether it
// counts as an application bundle. The user's languages are the locale
// environment's unless given.
class StatedBundleFacts final : public BundleFacts {
public:
    enum class Kind { applicationBundle, plainProgram };

    StatedBundleFacts(QStringList localizations, Kind kind);
    StatedBundleFacts(QStringList localizations, Kind kind, QStringList userLanguages);

    QStringList localizations() const override { return localizations_; }
    QStringList preferredLocalizations() const override;
    QStringList preferredLanguages() const override { return userLanguages_; }
    bool isAppBundle() const override { return kind_ == Kind::applicationBundle; }

private:
    QStringList localizations_;
    Kind kind_;
    QStringList userLanguages_;
};

// Chooses the library's language; the result is always one of
// supportedLanguages().
//  1. When any localization is other than "Base", or the main bundle is an
//     application bundle: the language code of the first preferred
//     localization ("en" when there is none), if supported; otherwise "en".
//  2. Otherwise: the first of the preferred languages whose language code is
//     exactly "en" or "es"; "en" when none is.
QString pickLanguage(const QStringList& localizations, const QStringList& preferredLocalizations,
                     const QStringList& preferredLanguages, bool isAppBundle);
QString pickLanguage(const BundleFacts& facts);

// The library's language for this process: picked on the first call (once,
// also when threads race) and the same ever after. The facts are those handed
// to useBundleFacts(), else LinuxBundleFacts().
QString libraryLanguage();

// Makes libraryLanguage() pick from `facts` instead of the executable's
// folder. Only possible before the language has been picked: returns false,
// and changes nothing, once libraryLanguage() has been read.
bool useBundleFacts(std::unique_ptr<const BundleFacts> facts);

// The language code of the locale with this identifier ("es" for "es-MX",
// "pt" for "pt_BR.UTF-8"), or the identifier itself when it has none.
QString languageCode(const QString& identifier);

// The folder of a language inside the library's resource bundle, or the
// resource bundle itself when it has no folder for that code. The second form
// looks inside the given resource bundle instead.
std::filesystem::path localizedBundle(const QString& code);
std::filesystem::path localizedBundle(const QString& code, const std::filesystem::path& resourceBundle);

// The Close Window item's title in the library's language; in the second
// form, as the default table of `bundle` gives it. A missing key gives
// "Close Window".
QString closeWindowTitle();
QString closeWindowTitle(const std::filesystem::path& bundle);

// The Help item's title for an application: the name followed by " Help" in
// English. The name is inserted as plain text. A missing key gives the name
// followed by " Help".
QString helpTitle(const QString& appName);
QString helpTitle(const QString& appName, const std::filesystem::path& bundle);

}  // namespace Plinthwork
