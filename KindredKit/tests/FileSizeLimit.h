#pragma once
// Makes writes of regular files past `bytes` fail with EFBIG in this
// process while it lives. Root ignores file permissions, but not this
// limit, so a test can make a cache write fail without forking (a fork under
// the sanitizers while other threads run can deadlock the child).

#include "KindredKit/KindredLoader.h"
#include "Platform/FileSystem.h"
#include "TestFeeds.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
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

// A refresh whose cache write fails: `cache` holds feedA with validators a
// day old, the next request is answered with feedB, and no file may grow
// past 200 bytes (the stamp fits, the new feed does not). The new feed is
// still answered; the old file and validators stay, checked `now`.
inline void expectAFailedCacheWriteKeepsTheOldCache(const Platform::FileURL& cache,
                                                    const std::function<KindredKit::KindredLoader()>& makeLoader,
                                                    KindredKit::KindredDate now) {
    namespace fs = Platform::FileSystem;
    fs::createDirectories(cache);
    fs::writeFileAtomically(cache.appending("kindred.json"), feedA);
    const KindredKit::KindredLoader::Meta old{"\"v1\"", "Tue, 01 Dec 2026 10:00:00 GMT",
                                              now - std::chrono::duration<double>(86400)};
    makeLoader().writeMeta(old);
    ASSERT_GT(feedB.size(), 200u);
    std::optional<KindredKit::KindredFeed> result;
    {
        FileSizeLimit limit(200);
        ASSERT_TRUE(limit.active());
        result = makeLoader().refreshIfDue();
    }
    EXPECT_EQ(result, KindredKit::decodeFeed(feedB));
    EXPECT_EQ(fs::readFile(cache.appending("kindred.json")), feedA);
    EXPECT_EQ(makeLoader().readMeta(), (KindredKit::KindredLoader::Meta{old.etag, old.lastModified, now}));
}

}  // namespace KindredTests
