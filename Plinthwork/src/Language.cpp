/*
 * Picks the one language this process uses for the library's texts and looks up the translated
 * menu titles in it. Bundle facts supply the localizations and the user's languages, pickLanguage
 * reduces them to one code, and libraryLanguage fixes that code on its first call. The title
 * functions then find that language's folder and read their text from its table. useBundleFacts
 * therefore has an effect only before the first title or language is asked for. The Platform layer
 * works with std::string, so Qt strings and lists are converted on the way in and out.
 */
#include "Plinthwork/Language.h"

#include "Platform/Bundle.h"
#include "Platform/InstallLayout.h"
#include "Platform/Localization.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>

namespace Plinthwork {

namespace L10n = Platform::Localization;

namespace {

// A code added here shows up in supportedLanguages and also becomes a choice handed to
// L10n::pickLanguage.
constexpr std::array<std::string_view, 2> supported = {"en", "es"};

constexpr std::string_view closeWindowKey = "Close Window";
constexpr std::string_view helpKey = "%@ Help";

L10n::Languages toStd(const QStringList& list) {
    L10n::Languages out;
    out.reserve(std::size_t(list.size()));
    for (const QString& item : list) out.push_back(item.toStdString());
    return out;
}

QStringList toQt(const L10n::Languages& list) {
    QStringList out;
    out.reserve(qsizetype(list.size()));
    for (const std::string& item : list) out << QString::fromStdString(item);
    return out;
}

QStringList userLanguages() {
    return toQt(L10n::userLanguages());
}

// The process's one language choice (the library's texts are in one
// language per process) and the facts to make it from, behind one lock. It
// is constant-initialized: it exists before any code runs, so no caller
// builds it on first use.
struct LanguageChoice {
    // Held for every access to the two fields below.
    std::mutex lock;
    // Null means that libraryLanguage falls back to LinuxBundleFacts; also null again once the
    // language is chosen.
    std::unique_ptr<const BundleFacts> facts;
    // Empty until the first libraryLanguage call, then never changed.
    std::optional<QString> language;
};

// constinit makes the build fail if a new member would need code to run at startup.
constinit LanguageChoice languageChoice;

QString lookUp(const std::filesystem::path& bundle, std::string_view key,
               std::initializer_list<std::string_view> values) {
    // The table is loaded again for each lookup; no table is kept here between calls.
    return QString::fromStdString(L10n::TextTable::load(bundle).localized(key, values));
}

}  // namespace

QStringList supportedLanguages() {
    QStringList codes;
    for (std::string_view code : supported) codes << QString::fromUtf8(code.data(), qsizetype(code.size()));
    return codes;
}

LinuxBundleFacts::LinuxBundleFacts() : LinuxBundleFacts(Platform::InstallLayout::executableFolder(), userLanguages()) {}

LinuxBundleFacts::LinuxBundleFacts(std::filesystem::path mainBundle, QStringList userLanguages)
    : mainBundle_(std::move(mainBundle)), userLanguages_(std::move(userLanguages)) {}

QStringList LinuxBundleFacts::localizations() const {
    // The folder is examined on each call, whereas the user's languages were fixed at
    // construction.
    return toQt(L10n::localizationsIn(mainBundle_));
}

QStringList LinuxBundleFacts::preferredLocalizations() const {
    return toQt(L10n::preferredLocalizations(L10n::localizationsIn(mainBundle_), toStd(userLanguages_)));
}

QStringList LinuxBundleFacts::preferredLanguages() const {
    return userLanguages_;
}

bool LinuxBundleFacts::isAppBundle() const {
    auto path = mainBundle_;
    // A path with a trailing slash has an empty file name and so no extension: "/opt/Demo.app/"
    // first becomes "/opt/Demo.app", whose extension is ".app". The comparison is case-sensitive.
    if (!path.has_filename()) path = path.parent_path();
    return path.extension() == ".app";
}

// The user's languages are read here, once; later changes to them don't reach this object.
StatedBundleFacts::StatedBundleFacts(QStringList localizations, Kind kind)
    : StatedBundleFacts(std::move(localizations), kind, userLanguages()) {}

StatedBundleFacts::StatedBundleFacts(QStringList localizations, Kind kind, QStringList userLanguages)
    : localizations_(std::move(localizations)), kind_(kind), userLanguages_(std::move(userLanguages)) {}

QStringList StatedBundleFacts::preferredLocalizations() const {
    return toQt(L10n::preferredLocalizations(toStd(localizations_), toStd(userLanguages_)));
}

QString pickLanguage(const QStringList& localizations, const QStringList& preferredLocalizations,
                     const QStringList& preferredLanguages, bool isAppBundle) {
    const auto kind = isAppBundle ? L10n::BundleKind::applicationBundle : L10n::BundleKind::plainProgram;
    return QString::fromStdString(L10n::pickLanguage(toStd(localizations), toStd(preferredLocalizations),
                                                     toStd(preferredLanguages), kind, supported));
}

QString pickLanguage(const BundleFacts& facts) {
    return pickLanguage(facts.localizations(), facts.preferredLocalizations(), facts.preferredLanguages(),
                        facts.isAppBundle());
}

QString libraryLanguage() {
    auto& choice = languageChoice;
    std::lock_guard guard(choice.lock);
    if (!choice.language) {
        // The facts are asked while the lock is held, and std::mutex is not recursive, so a
        // BundleFacts implementation must not call libraryLanguage, useBundleFacts or the title
        // functions that pick the language themselves.
        choice.language = choice.facts ? pickLanguage(*choice.facts) : pickLanguage(LinuxBundleFacts());
        choice.facts.reset();
    }
    return *choice.language;
}

bool useBundleFacts(std::unique_ptr<const BundleFacts> facts) {
    auto& choice = languageChoice;
    std::lock_guard guard(choice.lock);
    // Once the language is fixed, new facts are refused and destroyed with the parameter. Before
    // that, a second call replaces the facts of the first and also returns true.
    if (choice.language || !facts) return false;
    choice.facts = std::move(facts);
    return true;
}

QString languageCode(const QString& identifier) {
    return QString::fromStdString(L10n::languageCode(identifier.toStdString()));
}

std::filesystem::path localizedBundle(const QString& code) {
    return localizedBundle(code, Platform::Bundle::locate(resourceBundleName));
}

std::filesystem::path localizedBundle(const QString& code, const std::filesystem::path& resourceBundle) {
    return L10n::languageFolder(resourceBundle, code.toStdString());
}

QString closeWindowTitle() {
    // Asking for a title fixes the process's language if nothing has done so yet, after which
    // useBundleFacts returns false.
    return closeWindowTitle(localizedBundle(libraryLanguage()));
}

QString closeWindowTitle(const std::filesystem::path& bundle) {
    return lookUp(bundle, closeWindowKey, {});
}

QString helpTitle(const QString& appName) {
    return helpTitle(appName, localizedBundle(libraryLanguage()));
}

QString helpTitle(const QString& appName, const std::filesystem::path& bundle) {
    // The lookup takes string_views, so this string has to live until the result has been built.
    const std::string name = appName.toStdString();
    return lookUp(bundle, helpKey, {name});
}

}  // namespace Plinthwork
