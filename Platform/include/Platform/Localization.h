#pragma once
// The texts a library shows in the user's language: which language it
// uses, where its texts lie, and how a text gets its values.
//
// Language choice: a library picks one of the languages it has texts for,
// once per process, with pickLanguage() from facts about the running program
// (its localizations, and whether it is an application bundle) and the
// user's preferred languages, which come from the locale environment
// (userLanguages()).
//
// Tables: a library's resource bundle (Bundle.h) holds one folder per
// language, "<code>.lproj", each with the default table "Localizable.json":
// one JSON object whose keys are the English texts and whose values are the
// texts in that language. Members whose value is no text are ignored; of a
// key given twice, the later one counts. A missing folder, table or key
// gives the English text, the key itself.
//
// Placeholders, in keys and texts alike: "%@" stands for the next value,
// "%1$@" to "%9$@" for a value by its position (so a translation may put
// the values in another order) and "%%" for a percent sign. A placeholder
// without a value gives nothing; a "%" followed by anything else stays as
// it is. Values are inserted as they are, never read as placeholders.
//
// Errors: nothing here throws; every question has an answer.

#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Localization {

using Languages = std::vector<std::string>;

// Whether the running program counts as an application bundle.
enum class BundleKind { applicationBundle, plainProgram };

// The user's preferred languages, best first, as gettext reads them from
// the environment: the entries of LANGUAGE, then the message locale (the
// first set of LC_ALL, LC_MESSAGES and LANG), each without encoding and
// modifier ("es_ES.UTF-8@euro" gives "es_ES"). LANGUAGE counts only while
// the message locale is set and neither "C" nor "POSIX"; no locale at all
// gives an empty list. Read anew on every call.
Languages userLanguages();

// The language code of a locale identifier ("es" for "es-MX", "pt" for
// "pt_BR.UTF-8"), or the identifier itself when it has none.
std::string languageCode(std::string_view identifier);

// The names of the "<code>.lproj" folders directly inside `folder`
// ("Base", "en", "es-MX", …), sorted; none when it cannot be read.
Languages localizationsIn(const std::filesystem::path& folder);

// `localizations` ordered by the user's languages: for each user language
// in turn, the localization of exactly that name, else the first one (other
// than "Base") of the same language code; then the localizations no user
// language asked for, in their given order.
Languages preferredLocalizations(const Languages& localizations, const Languages& userLanguages);

// The language of a library that has texts in `supported` (the first of
// which is the answer when nothing else fits); always one of `supported`.
//  1. When any of `localizations` is other than "Base" (compared exactly),
//     or the program is an application bundle: the language code of the
//     first of `preferredLocalizations`, if supported; otherwise the
//     fallback. The other preferred localizations are not tried.
//  2. Otherwise: the first language code of `preferredLanguages`, in order,
//     that is supported; the fallback when none is.
std::string pickLanguage(const Languages& localizations, const Languages& preferredLocalizations,
                         const Languages& preferredLanguages, BundleKind kind,
                         std::span<const std::string_view> supported);

// The folder of language `code` inside the resource bundle `bundle`, or
// `bundle` itself when it has no such folder or the code is no plain
// folder name (empty, holding "/", or starting with ".").
std::filesystem::path languageFolder(const std::filesystem::path& bundle, std::string_view code);

// `format` with its placeholders filled from `values`, in the notation above.
std::string fill(std::string_view format, std::initializer_list<std::string_view> values);

// The texts of one language.
class TextTable {
public:
    // The name of the default table inside a language folder.
    static constexpr std::string_view defaultFileName = "Localizable.json";
    // Larger table files are not read: a library's texts are a few kilobytes.
    static constexpr std::size_t maxFileBytes = 1 << 20;

    TextTable() = default;

    // The table in `json`; empty when it is no JSON object.
    static TextTable parse(std::string_view json);
    // The default table of a language folder; empty when the file is
    // missing, unreadable, too large or no JSON object.
    static TextTable load(const std::filesystem::path& folder);

    // The text of `key`, when the table has it.
    std::optional<std::string_view> text(std::string_view key) const;
    std::size_t size() const { return entries_.size(); }

    // The text of `key` (the key itself when the table lacks it) with
    // `values` filled in.
    std::string localized(std::string_view key, std::initializer_list<std::string_view> values = {}) const;

private:
    std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace Platform::Localization
