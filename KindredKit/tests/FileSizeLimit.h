#pragma once
// Makes writes of regular files past `bytes` fail with EFBIG in this
// process while it lives. Root ignores file permissions, but not this
// limit, so a test can make a cache write fail without forking (a fork under
// the sanitizers while other threads run can deadlock the child).

#include <csignal>
#include <sys/resource.h>

namespace KindredTests {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // report EFBIG instead of stopping the process
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
    bool active_ = false;
};

}  // namespace KindredTests
