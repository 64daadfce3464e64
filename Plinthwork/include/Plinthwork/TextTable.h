#pragma once
// String tables: the translated texts of one language, read from a
// "Default.texts" file inside that language's folder.
//
// File format (UTF-8, one entry per line):
//     # a comment
//     Close Window = Cerrar ventana
//     {} Help = Ayuda de {}
// A line is split at its first " = " into key and text; leading and trailing
// spaces of the line are dropped. "\n", "\t" and "\\" are escapes in both
// parts. Blank lines, comment lines and lines without " = " are skipped; when
// a key appears twice the later line wins. "{}" marks where the one argument
// of a text goes.

#include <QHash>
#include <QString>

#include <filesystem>
#include <optional>

namespace Plinthwork {

class TextTable {
public:
    // The name of the default table file inside a language folder.
    static constexpr const char* defaultFileName = "Default.texts";

    TextTable() = default;

    // Parses the contents of a table file.
    static TextTable parse(const QByteArray& contents);

    // Reads the default table of a folder; a missing or unreadable file gives
    // an empty table.
    static TextTable load(const std::filesystem::path& folder);

    std::optional<QString> text(const QString& key) const;
    qsizetype size() const { return entries_.size(); }

private:
    QHash<QString, QString> entries_;
};

// Puts `argument` in place of the first "{}" of `text`, as plain text: the
// argument is never read as a pattern. A text without "{}" is returned as is.
QString fillPlaceholder(const QString& text, const QString& argument);

}  // namespace Plinthwork
