#pragma once
// The one error type of the library's file operations, with the message the
// user sees for each case.
//
// The library's file operations throw it for what they find wrong before
// or while they work; a failing system call comes through as the
// platform's std::system_error, as each operation's comment says.

#include <exception>
#include <string>

namespace MarrowfenKit {

class FileOpError : public std::exception {
public:
    enum class Case { notAFolder, missing, intoItself, conflicts, failed };

    // “<name>” isn't a folder.  (<name>: last component of the path)
    static FileOpError notAFolder(std::string path);
    // “<name>” isn't there any more.
    static FileOpError missing(std::string path);
    // “<name>” can't be moved into itself.
    static FileOpError intoItself(std::string path);
    // "1 name has a problem; fix it first." / "<n> names have problems; fix them first."
    static FileOpError conflicts(long long count);
    // The text itself.
    static FileOpError failed(std::string text);

    Case errorCase() const { return case_; }
    // The carried path (notAFolder, missing, intoItself) or text (failed).
    const std::string& text() const { return text_; }
    // The carried count (conflicts).
    long long count() const { return count_; }

    // The message shown to the user.
    const std::string& errorDescription() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    friend bool operator==(const FileOpError& a, const FileOpError& b) {
        return a.case_ == b.case_ && a.text_ == b.text_ && a.count_ == b.count_;
    }

private:
    FileOpError(Case c, std::string text, long long count);
    Case case_;
    std::string text_;
    long long count_ = 0;
    std::string message_;
};

}  // namespace MarrowfenKit
