#pragma once
// Stand-in programs for tests: a private folder of shell scripts put first
// on $PATH (and the only entry, unless asked otherwise), each recording its
// argument vector and working directory, so a test sees exactly what a
// started program was given. $PATH is restored when the fixture ends.

#include "TempDir.h"

#include <QTest>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace TestSupport {

class StubPrograms {
public:
    StubPrograms() : bin_(dir_.folder("bin")) {
        if (const char* old = std::getenv("PATH")) oldPath_ = old;
        ::setenv("PATH", bin_.path().c_str(), 1);
    }
    ~StubPrograms() {
        if (oldPath_) ::setenv("PATH", oldPath_->c_str(), 1);
        else ::unsetenv("PATH");
    }
    StubPrograms(const StubPrograms&) = delete;
    StubPrograms& operator=(const StubPrograms&) = delete;

    // Adds a program that writes its working directory, then each argument,
    // each followed by a NUL, into "<name>.record" (one record per run,
    // appended), and exits with `status`.
    std::string add(const std::string& name, int status = 0) {
        auto script = bin_.appending(name);
        std::ofstream(script.path()) << "#!/bin/sh\n"
                                        "{ printf '%s\\0' \"$(pwd)\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; "
                                        "printf '\\n'; } >> \""
                                     << recordPath(name) << "\"\nexit " << status << "\n";
        ::chmod(script.path().c_str(), 0755);
        return script.path();
    }

    // The runs of a program so far: each is the working directory followed
    // by the arguments.
    std::vector<std::vector<std::string>> runs(const std::string& name) const {
        std::ifstream in(recordPath(name));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::vector<std::string>> result;
        std::vector<std::string> current;
        std::string field;
        for (char c : text) {
            if (c == '\0') {
                current.push_back(field);
                field.clear();
            } else if (c == '\n' && field.empty()) {
                result.push_back(current);
                current.clear();
            } else {
                field += c;
            }
        }
        return result;
    }

    // Waits (processing events, at most 5 s) until a program has run `count` times.
    bool waitForRuns(const std::string& name, std::size_t count) const {
        return QTest::qWaitFor([&] { return runs(name).size() >= count; }, 5000);
    }

    const Platform::FileURL& bin() const { return bin_; }
    const TempDir& dir() const { return dir_; }

private:
    std::string recordPath(const std::string& name) const { return dir_.path() + "/" + name + ".record"; }

    TempDir dir_;
    Platform::FileURL bin_;
    std::optional<std::string> oldPath_;
};

}  // namespace TestSupport
