/*
 * Serializes a JSON value by walking it recursively and appending to one string. Containers lay
 * out their lines and indentation, while keys and string values go through the same escaping and
 * UTF-8 check. Bad text anywhere throws out of the whole walk, so the caller gets no partial
 * result.
 */
#include "PrettyJson.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

namespace MarrowfenKit::PrettyJson {

namespace {

using Platform::Json::Value;

// Length of the well-formed UTF-8 sequence at `i`, or 0.
size_t sequenceLength(const std::string& s, size_t i) {
    // Plain char may be signed, which would make bytes from 0x80 up compare as negative.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) return 1;
    size_t length;
    // Bounds for the second byte only; some first bytes narrow them below.
    unsigned char low = 0x80, high = 0xBF;
    // 0xC0 and 0xC1 are left out, as they could only begin overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // Lower second bytes would be overlong forms of characters below U+0800.
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        // The lower bound rules out overlong forms of characters below U+10000, the upper one in
        // the next line anything above U+10FFFF.
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string is refused before its missing bytes are read.
    if (i + length > s.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

void writeString(std::string& out, const std::string& s) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    // No step in the loop header: a multi-byte character advances by its own length and skips the
    // increment at the end.
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
            } else {
                size_t length = sequenceLength(s, i);
                if (length == 0) {
                    throw std::system_error(EILSEQ, std::generic_category(),
                                            "text that is not UTF-8 can't be written as JSON");
                }
                out.append(s, i, length);
                i += length;
                continue;
            }
        }
        ++i;
    }
    out.push_back('"');
}

// `depth` is the level of the line the value starts on. The caller has already indented that line,
// so only members and the closing bracket are indented here: an array under a key of the top
// object has its elements at four spaces and its "]" at two.
void write(std::string& out, const Value& value, int depth) {
    auto indent = [&out](int level) { out.append(static_cast<size_t>(level) * 2, ' '); };
    switch (value.type()) {
    case Value::value_t::object: {
        if (value.empty()) {
            out += "{}";
            return;
        }
        std::vector<const std::string*> keys;
        for (const auto& member : value.items()) keys.push_back(&member.key());
        // Sorted by pointer, without copying the keys, and in byte order: "B" comes before "a".
        std::sort(keys.begin(), keys.end(), [](auto* a, auto* b) { return *a < *b; });
        out += "{\n";
        for (size_t i = 0; i < keys.size(); ++i) {
            indent(depth + 1);
            writeString(out, *keys[i]);
            out += " : ";
            write(out, value.at(*keys[i]), depth + 1);
            out += i + 1 < keys.size() ? ",\n" : "\n";
        }
        indent(depth);
        out += "}";
        return;
    }
    case Value::value_t::array: {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (size_t i = 0; i < value.size(); ++i) {
            indent(depth + 1);
            write(out, value[i], depth + 1);
            out += i + 1 < value.size() ? ",\n" : "\n";
        }
        indent(depth);
        out += "]";
        return;
    }
    case Value::value_t::string:
        writeString(out, value.get_ref<const std::string&>());
        return;
    default:
        // null, Booleans and numbers as nlohmann writes them.
        out += value.dump();
        return;
    }
}

}  // namespace

std::string text(const Platform::Json::Value& value) {
    std::string out;
    write(out, value, 0);
    return out;
}

}  // namespace MarrowfenKit::PrettyJson
