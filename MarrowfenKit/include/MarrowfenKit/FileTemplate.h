#pragma once
// A template for New File: a fixed text, a file or folder to copy, or an
// empty folder, with the name the new item gets.
//
// Nothing here throws.

#include "Platform/FileURL.h"

#include <functional>
#include <string>

namespace MarrowfenKit {

struct FileTemplate {
    // What the new item is made from.
    class Source {
    public:
        enum class Case { text, file, folder };

        // A file holding exactly this text (UTF-8, nothing added).
        static Source text(std::string contents) { return Source(Case::text, std::move(contents), {}); }
        // A copy of this file or folder.
        static Source file(Platform::FileURL url) { return Source(Case::file, {}, std::move(url)); }
        // An empty folder.
        static Source folder() { return Source(Case::folder, {}, {}); }

        Case sourceCase() const { return case_; }
        // The text of a `text` source (empty otherwise).
        const std::string& contents() const { return contents_; }
        // The item of a `file` source (empty otherwise).
        const Platform::FileURL& url() const { return url_; }

        friend bool operator==(const Source&, const Source&) = default;

    private:
        Source(Case c, std::string contents, Platform::FileURL url)
            : case_(c), contents_(std::move(contents)), url_(std::move(url)) {}
        Case case_;
        std::string contents_;
        Platform::FileURL url_;
    };

    // The identifier carried in a newFile command: a built-in template's
    // short name ("folder", "txt", ...) or "user:" + a user template's name.
    std::string id;
    std::string title;     // the menu item's text
    std::string fileName;  // the new item's name when it is free
    std::string symbol;    // the name of the symbol image shown with it
    Source source;

    friend bool operator==(const FileTemplate&, const FileTemplate&) = default;
};

}  // namespace MarrowfenKit

template <>
struct std::hash<MarrowfenKit::FileTemplate> {
    size_t operator()(const MarrowfenKit::FileTemplate& t) const noexcept {
        size_t h = std::hash<std::string>{}(t.id);
        for (const auto* s : {&t.title, &t.fileName, &t.symbol, &t.source.contents()}) {
            h = h * 31 + std::hash<std::string>{}(*s);
        }
        h = h * 31 + std::hash<Platform::FileURL>{}(t.source.url());
        return h * 3 + static_cast<size_t>(t.source.sourceCase());
    }
};
