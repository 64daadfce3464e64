#pragma once
// The library's own texts, in English and Spanish, and the language it
// picks for them once per process, independently of any view's locale.
//
// Texts live in the resource bundle "KindredKit_KindredKit", one folder per
// language, in the tables and with the placeholders of
// Platform/Localization.h ("%@", "%1$@", "%%"); the keys are the English
// texts. A missing folder, table or key gives the English text. The user's
// languages are the locale environment's (Localization::userLanguages()).

#include "KindredKit/KindredSettings.h"

#include <array>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace KindredKit::KindredLanguage {

inline constexpr std::array<std::string_view, 2> supportedLanguages = {"en", "es"};

// The language in use, "en" or "es"; worked out on first use, then fixed
// for the life of the process.
const std::string& libraryLanguage();

// The language for these facts about the running program: the main
// bundle's localizations, the ones chosen for this run (best first), the
// user's preferred languages (best first) and whether the program is an
// application bundle. A program with localizations of its own (other than
// "Base") or an application bundle decides by its first chosen
// localization; any other by the first of the user's languages that is
// supported. Unsupported answers give "en".
std::string pickLanguage(const std::vector<std::string>& localizations,
                         const std::vector<std::string>& preferredLocalizations,
                         const std::vector<std::string>& preferredLanguages, bool isAppBundle);

// The language code of a locale identifier: "es-MX" gives "es", "en_GB"
// "en"; an identifier without one is its own answer.
std::string languageCode(std::string_view identifier);

// The language folder of the resource bundle for `code` when it exists,
// else the resource bundle itself.
std::filesystem::path localizedBundle(std::string_view code);

}  // namespace KindredKit::KindredLanguage

namespace KindredKit::KindredTexts {

// `key` looked up in the table of `folder`, with `values` put in place of
// its placeholders; the English key with the values when the table or the
// key is missing.
std::string localized(std::string_view key, std::initializer_list<std::string_view> values,
                      const std::filesystem::path& folder);
// The same in the language folder of `language`.
std::string localized(std::string_view key, std::initializer_list<std::string_view> values,
                      std::string_view language = KindredLanguage::libraryLanguage());

// "More Mac Apps": the list window's title.
std::string title(std::string_view language = KindredLanguage::libraryLanguage());
// "More Mac Apps…": a menu item that opens the list.
std::string menuTitle(std::string_view language = KindredLanguage::libraryLanguage());
// "<host> is made by Brindlemoor, who also make other small Mac apps."
std::string madeBy(std::string_view hostName, std::string_view language = KindredLanguage::libraryLanguage());
// Footer of a direct build: "App Store apps open in the App Store; the
// others open on <maker's site>."
std::string footerDirect(std::string_view language = KindredLanguage::libraryLanguage(),
                         const KindredHosts& hosts = KindredHosts::standard());
// Footer of an App Store build: "Each one opens in the App Store."
std::string footerAppStore(std::string_view language = KindredLanguage::libraryLanguage());
// Accessibility labels of the rows, by where the link goes.
std::string opensInAppStore(std::string_view name, std::string_view language = KindredLanguage::libraryLanguage());
std::string opensOnMakerSite(std::string_view name, std::string_view language = KindredLanguage::libraryLanguage(),
                             const KindredHosts& hosts = KindredHosts::standard());
std::string opensInBrowser(std::string_view name, std::string_view language = KindredLanguage::libraryLanguage());
// "See all Mac apps on <maker's site>".
std::string seeAll(std::string_view language = KindredLanguage::libraryLanguage(),
                   const KindredHosts& hosts = KindredHosts::standard());

}  // namespace KindredKit::KindredTexts
