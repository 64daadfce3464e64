#pragma once
// The file manager's part, played over lines of JSON: one request in, one
// answer out. marrowfen-sync-host wraps this around standard input and
// output; README.md in this folder describes the requests and answers.

#include "MarrowfenSync/FinderSync.h"
#include "MarrowfenSync/FinderSyncController.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace MarrowfenSync {

class HostSession {
public:
    // Hands an opened command URL on; answers the word the run request
    // reports as "delivery".
    using Deliver = std::function<std::string(const std::string& url, bool activates)>;

    // The longest request line the host reads.
    static constexpr std::size_t maxRequestBytes = 64 * 1024 * 1024;

    explicit HostSession(Deliver deliver, FinderSyncEnvironment environment = FinderSyncEnvironment::standard());
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // The answer to one request line (without its line feed), itself one
    // line of JSON without a line feed. Never throws: a bad request gets an
    // answer with "error".
    std::string answer(std::string_view requestLine);

    // The answer to a request line that was longer than maxRequestBytes.
    static std::string tooLongAnswer();

private:
    class RecordingWorkspace : public Workspace {
    public:
        explicit RecordingWorkspace(Deliver deliver) : deliver_(std::move(deliver)) {}
        void open(const std::string& url, bool activates) override;
        bool opened = false;
        std::string url;
        bool activates = false;
        std::string delivery;

    private:
        Deliver deliver_;
    };

    StaticFinderSyncController controller_;
    RecordingWorkspace workspace_;
    FinderSync finderSync_;
};

}  // namespace MarrowfenSync
