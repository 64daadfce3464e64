#include "Plinthwork/Language.h"

#include "Plinthwork/TextTable.h"

#include "Platform/Bundle.h"
#include "Platform/InstallLayout.h"
#include "Platform/Unicode.h"

#include <QLocale>

#include <algorithm>
#include <mutex>
#include <optional>
#include <system_error>

namespace Plinthwork {

namespace {

const QString closeWindowKey = QStringLiteral("Close Window");
const QString helpKey = QStringLiteral("{} Help");

bool sameLanguage(const QString& a, const QString& b) {
    return languageCode(a) == languageCode(b);
}

// Orders `all` by the user's languages: an exact match before one of the same
// language, then the localizations no language asked for.
QStringList orderedByLanguages(const QStringList& all, const QStringList& userLanguages) {
    QStringList ordered;
    for (const QString& language : userLanguages) {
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

// The chosen language and the facts to choose it from, behind one lock.
struct LanguageChoice {
    std::mutex lock;
    std::unique_ptr<const BundleFacts> facts;
    std::optional<QString> language;

    static LanguageChoice& shared() {
        static LanguageChoice choice;
        return choice;
    }
};

QString lookUp(const std::filesystem::path& bundle, const QString& key, const QString* argument) {
    const QString text = TextTable::load(bundle).text(key).value_or(key);
    return argument ? fillPlaceholder(text, *argument) : text;
}

}  // namespace

QStringList supportedLanguages() {
    return {QStringLiteral("en"), QStringLiteral("es")};
}

LinuxBundleFacts::LinuxBundleFacts()
    : LinuxBundleFacts(Platform::InstallLayout::executableFolder(), QLocale::system().uiLanguages()) {}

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
    return orderedByLanguages(localizations(), userLanguages_);
}

QStringList LinuxBundleFacts::preferredLanguages() const {
    return userLanguages_;
}

bool LinuxBundleFacts::isAppBundle() const {
    auto path = mainBundle_;
    if (!path.has_filename()) path = path.parent_path();
    return path.extension() == ".app";
}

StatedBundleFacts::StatedBundleFacts(QStringList localizations, Kind kind)
    : StatedBundleFacts(std::move(localizations), kind, QLocale::system().uiLanguages()) {}

StatedBundleFacts::StatedBundleFacts(QStringList localizations, Kind kind, QStringList userLanguages)
    : localizations_(std::move(localizations)), kind_(kind), userLanguages_(std::move(userLanguages)) {}

QStringList StatedBundleFacts::preferredLocalizations() const {
    return orderedByLanguages(localizations_, userLanguages_);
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
    auto& choice = LanguageChoice::shared();
    std::lock_guard guard(choice.lock);
    if (!choice.language) {
        choice.language = choice.facts ? pickLanguage(*choice.facts) : pickLanguage(LinuxBundleFacts());
        choice.facts.reset();
    }
    return *choice.language;
}

bool useBundleFacts(std::unique_ptr<const BundleFacts> facts) {
    auto& choice = LanguageChoice::shared();
    std::lock_guard guard(choice.lock);
    if (choice.language || !facts) return false;
    choice.facts = std::move(facts);
    return true;
}

QString languageCode(const QString& identifier) {
    return QString::fromStdString(Platform::Unicode::languageCode(identifier.toStdString()));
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
