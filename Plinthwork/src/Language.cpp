#include "Plinthwork/Language.h"

#include "Plinthwork/TextTable.h"

#include "Platform/Bundle.h"

#include <QLocale>

#include <unicode/uloc.h>

#include <algorithm>
#include <system_error>

namespace Plinthwork {

namespace {

const QString closeWindowKey = QStringLiteral("Close Window");
const QString helpKey = QStringLiteral("{} Help");

bool sameLanguage(const QString& a, const QString& b) {
    return languageCode(a) == languageCode(b);
}

QString lookUp(const std::filesystem::path& bundle, const QString& key, const QString* argument) {
    const QString text = TextTable::load(bundle).text(key).value_or(key);
    return argument ? fillPlaceholder(text, *argument) : text;
}

}  // namespace

QStringList supportedLanguages() {
    return {QStringLiteral("en"), QStringLiteral("es")};
}

LinuxBundleFacts::LinuxBundleFacts()
    : LinuxBundleFacts(Platform::Bundle::executableFolder(), QLocale::system().uiLanguages()) {}

LinuxBundleFacts::LinuxBundleFacts(std::filesystem::path mainBundle, QStringList userLanguages)
    : mainBundle_(std::move(mainBundle)), userLanguages_(std::move(userLanguages)) {}

QStringList LinuxBundleFacts::localizations() const {
    QStringList found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(mainBundle_, error)) {
        std::error_code typeError;
        if (entry.path().extension() != ".lproj" || !entry.is_directory(typeError)) continue;
        found << QString::fromStdString(entry.path().stem().string());
    }
    found.sort();
    return found;
}

QStringList LinuxBundleFacts::preferredLocalizations() const {
    // The localizations that match the user's languages, in the user's order
    // (an exact match before one of the same language), then the rest.
    const QStringList all = localizations();
    QStringList ordered;
    for (const QString& language : userLanguages_) {
        QString match;
        if (all.contains(language)) {
            match = language;
        } else {
            for (const QString& localization : all) {
                if (localization != u"Base" && sameLanguage(localization, language)) {
                    match = localization;
                    break;
                }
            }
        }
        if (!match.isEmpty() && !ordered.contains(match)) ordered << match;
    }
    for (const QString& localization : all) {
        if (!ordered.contains(localization)) ordered << localization;
    }
    return ordered;
}

QStringList LinuxBundleFacts::preferredLanguages() const {
    return userLanguages_;
}

bool LinuxBundleFacts::isAppBundle() const {
    auto path = mainBundle_;
    if (!path.has_filename()) path = path.parent_path();
    return path.extension() == ".app";
}

QString pickLanguage(const QStringList& localizations, const QStringList& preferredLocalizations,
                     const QStringList& preferredLanguages, bool isAppBundle) {
    const QStringList supported = supportedLanguages();
    const QString english = QStringLiteral("en");
    const bool localized =
        std::any_of(localizations.begin(), localizations.end(), [](const QString& l) { return l != u"Base"; });
    if (localized || isAppBundle) {
        const QString code = preferredLocalizations.isEmpty() ? english : languageCode(preferredLocalizations.first());
        return supported.contains(code) ? code : english;
    }
    for (const QString& language : preferredLanguages) {
        const QString code = languageCode(language);
        if (code == u"en" || code == u"es") return code;
    }
    return english;
}

QString pickLanguage(const BundleFacts& facts) {
    return pickLanguage(facts.localizations(), facts.preferredLocalizations(), facts.preferredLanguages(),
                        facts.isAppBundle());
}

QString libraryLanguage() {
    static const QString language = pickLanguage(LinuxBundleFacts());
    return language;
}

QString languageCode(const QString& identifier) {
    const QByteArray utf8 = identifier.toUtf8();
    char language[ULOC_LANG_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getLanguage(utf8.constData(), language, sizeof language, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0) return identifier;
    return QString::fromLatin1(language, length);
}

std::filesystem::path localizedBundle(const QString& code) {
    return localizedBundle(code, Platform::Bundle::locate(resourceBundleName));
}

std::filesystem::path localizedBundle(const QString& code, const std::filesystem::path& resourceBundle) {
    // A code is a single folder name; anything that could leave the bundle
    // is not a language.
    if (code.isEmpty() || code.contains(u'/') || code.startsWith(u'.')) return resourceBundle;
    auto folder = resourceBundle / (code.toStdString() + ".lproj");
    std::error_code error;
    return std::filesystem::is_directory(folder, error) ? folder : resourceBundle;
}

QString closeWindowTitle() {
    return closeWindowTitle(localizedBundle(libraryLanguage()));
}

QString closeWindowTitle(const std::filesystem::path& bundle) {
    return lookUp(bundle, closeWindowKey, nullptr);
}

QString helpTitle(const QString& appName) {
    return helpTitle(appName, localizedBundle(libraryLanguage()));
}

QString helpTitle(const QString& appName, const std::filesystem::path& bundle) {
    return lookUp(bundle, helpKey, &appName);
}

}  // namespace Plinthwork
