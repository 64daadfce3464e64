/*
 * Builds the file operation errors together with the sentence shown for them. The named functions
 * pick a case and fill in the path, the count or the finished text; the constructor then has
 * messageFor word it once, so the message is stored with the error.
 */
#include "MarrowfenKit/FileOpError.h"

#include "Platform/FileURL.h"

namespace MarrowfenKit {

namespace {

std::string quotedName(const std::string& path) {
    return "“" + Platform::FileURL(path).lastPathComponent() + "”";
}

// For conflicts only the count matters: 1 gives "1 name has a problem", 3 gives "3 names have
// problems". The failed case passes its text on unchanged.
std::string messageFor(FileOpError::Case c, const std::string& text, long long count) {
    switch (c) {
    case FileOpError::Case::notAFolder:
        return quotedName(text) + " isn't a folder.";
    case FileOpError::Case::missing:
        return quotedName(text) + " isn't there any more.";
    case FileOpError::Case::intoItself:
        return quotedName(text) + " can't be moved into itself.";
    case FileOpError::Case::conflicts:
        if (count == 1) return "1 name has a problem; fix it first.";
        return std::to_string(count) + " names have problems; fix them first.";
    case FileOpError::Case::failed:
        return text;
    }
    return text;
}

}  // namespace

// The message is made from text_, as the parameter has been moved from by then. This needs text_
// declared before message_ in the class, since members are initialised in declaration order.
FileOpError::FileOpError(Case c, std::string text, long long count)
    : case_(c), text_(std::move(text)), count_(count), message_(messageFor(c, text_, count)) {}

FileOpError FileOpError::notAFolder(std::string path) {
    return {Case::notAFolder, std::move(path), 0};
}
FileOpError FileOpError::missing(std::string path) {
    return {Case::missing, std::move(path), 0};
}
FileOpError FileOpError::intoItself(std::string path) {
    return {Case::intoItself, std::move(path), 0};
}
FileOpError FileOpError::conflicts(long long count) {
    return {Case::conflicts, {}, count};
}
FileOpError FileOpError::failed(std::string text) {
    return {Case::failed, std::move(text), 0};
}

}  // namespace MarrowfenKit
