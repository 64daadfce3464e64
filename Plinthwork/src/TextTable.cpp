/*
 * Reads lines of the form "key = value" into a lookup table and fills placeholders in texts.
 * load() passes the bytes of a folder's default file to parse(), which unescapes keys and values
 * before storing them, so text() has to be asked with the unescaped key.
 */
#include "Plinthwork/TextTable.h"

#include <QFile>
#include <QList>

namespace Plinthwork {

namespace {

QString unescape(QStringView part) {
    QString out;
    out.reserve(part.size());
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar c = part[i];
        // A backslash that ends the part has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == part.size()) {
            out += c;
            continue;
        }
        const QChar next = part[++i];
        if (next == u'n') out += u'\n';
        else if (next == u't') out += u'\t';
        else if (next == u'\\') out += u'\\';
        else {
            // An unknown escape keeps both characters.
            out += c;
            out += next;
        }
    }
    return out;
}

}  // namespace

TextTable TextTable::parse(const QByteArray& contents) {
    TextTable table;
    const QString all = QString::fromUtf8(contents);
    for (QStringView line : QStringView(all).split(u'\n')) {
        // Trimming also removes the carriage return left by CRLF line ends.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        // The first separator counts: "a = b = c" gives the key "a" and the value "b = c".
        const qsizetype separator = line.indexOf(u" = ");
        if (separator < 0) continue;
        table.entries_.insert(unescape(line.left(separator)), unescape(line.mid(separator + 3)));
    }
    return table;
}

TextTable TextTable::load(const std::filesystem::path& folder) {
    QFile file(QString::fromStdString((folder / defaultFileName).string()));
    // A file that can't be opened gives an empty table, not an error.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return parse(file.readAll());
}

std::optional<QString> TextTable::text(const QString& key) const {
    auto it = entries_.constFind(key);
    if (it == entries_.constEnd()) return std::nullopt;
    return *it;
}

QString fillPlaceholder(const QString& text, const QString& argument) {
    // Only the first {} is filled, and braces inside the argument stay as they are.
    const qsizetype at = text.indexOf(u"{}");
    if (at < 0) return text;
    QString out = text;
    out.replace(at, 2, argument);
    return out;
}

}  // namespace Plinthwork
