#pragma once
// A small reader of desktop entry files, written from the desktop entry
// rules rather than from our writer: groups, keys, the escapes of string
// values, lists, and the Exec key's quoting and field codes, expanded the
// way a file manager runs an action with the chosen paths.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DesktopEntryReader {

struct Entry {
    std::vector<std::string> groupOrder;
    std::map<std::string, std::map<std::string, std::string>> groups;  // values unescaped

    const std::string* value(const std::string& group, const std::string& key) const {
        auto g = groups.find(group);
        if (g == groups.end()) return nullptr;
        auto k = g->second.find(key);
        return k == g->second.end() ? nullptr : &k->second;
    }
};

// "\s", "\n", "\t", "\r", "\\"; any other escape is an error.
inline std::optional<std::string> unescape(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out += raw[i];
            continue;
        }
        if (++i == raw.size()) return std::nullopt;
        switch (raw[i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        case ';':
            out += "\\;";
            break;  // kept for list splitting
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Groups "[name]", "key=value" lines (spaces around "=" ignored), comments
// and blank lines. nullopt for anything else, a key outside a group or a
// key given twice in one group.
inline std::optional<Entry> parse(std::string_view text) {
    Entry entry;
    std::string group;
    while (!text.empty()) {
        auto end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;  // every line ends with LF
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') return std::nullopt;
            group = std::string(line.substr(1, line.size() - 2));
            if (entry.groups.contains(group)) return std::nullopt;
            entry.groupOrder.push_back(group);
            entry.groups[group];
            continue;
        }
        auto equals = line.find('=');
        if (equals == std::string_view::npos || group.empty()) return std::nullopt;
        std::string_view key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
        std::string_view raw = line.substr(equals + 1);
        while (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
        while (!raw.empty() && raw.back() == ' ') raw.remove_suffix(1);
        auto value = unescape(raw);
        if (!value) return std::nullopt;
        if (!entry.groups[group].emplace(std::string(key), *value).second) return std::nullopt;
    }
    return entry;
}

// A list value: items separated by ";" ("\;" inside an item), the last ";"
// optional.
inline std::vector<std::string> list(std::string_view value) {
    std::vector<std::string> out;
    std::string item;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == ';') {
            item += ';';
            ++i;
        } else if (value[i] == ';') {
            out.push_back(item);
            item.clear();
        } else {
            item += value[i];
        }
    }
    if (!item.empty()) out.push_back(item);
    return out;
}

// The program and arguments of an (unescaped) Exec value, with "%F" as its
// own argument replaced by `paths` and "%%" by "%". nullopt for a reserved
// character outside quotes, a bad escape inside them, an unterminated quote
// or any other field code.
inline std::optional<std::vector<std::string>> execArguments(std::string_view exec,
                                                             const std::vector<std::string>& paths) {
    const std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ') {
            ++i;
            continue;
        }
        std::string argument;
        if (exec[i] == '"') {
            ++i;
            bool closed = false;
            while (i < exec.size()) {
                char c = exec[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    if (i == exec.size()) return std::nullopt;
                    char next = exec[i++];
                    if (next != '"' && next != '`' && next != '$' && next != '\\') return std::nullopt;
                    argument += next;
                } else if (c == '`' || c == '$') {
                    return std::nullopt;
                } else if (c == '%') {
                    if (i == exec.size() || exec[i] != '%') return std::nullopt;
                    argument += '%';
                    ++i;
                } else {
                    argument += c;
                }
            }
            if (!closed || (i < exec.size() && exec[i] != ' ')) return std::nullopt;
            out.push_back(argument);
            continue;
        }
        std::size_t end = exec.find(' ', i);
        std::string_view word = exec.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
        i = end == std::string_view::npos ? exec.size() : end;
        if (word == "%F") {
            out.insert(out.end(), paths.begin(), paths.end());
            continue;
        }
        for (std::size_t j = 0; j < word.size(); ++j) {
            if (reserved.find(word[j]) != std::string_view::npos) return std::nullopt;
            if (word[j] == '%') {
                if (j + 1 == word.size() || word[j + 1] != '%') return std::nullopt;
                ++j;
            }
            argument += word[j];
        }
        out.push_back(argument);
    }
    return out;
}

}  // namespace DesktopEntryReader
