// marrowfen-sync-host: plays the file manager's part for the extension.
// Reads one JSON request per line on standard input and writes one JSON
// answer per line on standard output, until standard input ends. Commands go
// to the application over the command channel. See README.md.
//
//   marrowfen-sync-host [--socket <path>] [--application <path>]
//   marrowfen-sync-host [--socket <path>] [--application <path>]
//                       --run <kind> <tag> [--from <file manager>]
//                       [--option <text>] -- <path>...
//
// --socket replaces the standard socket path and --application the program
// started when nobody listens (else the application of the same build folder
// or installation, see Platform/InstallLayout.h). The second
// form runs one menu item and ends (OneShot.h): what Dolphin's service menus
// start. Before it sends anything it finishes or undoes the work that a
// killed application left journaled in the settings folder (Recovery.h);
// the application tells the user at its next start. It exits with 0 when the command was delivered, 1 when nothing was
// delivered and 2 for wrong arguments; it writes nothing to standard output.

#include "MarrowfenKit/WorkJournal.h"
#include "MarrowfenKit/Recovery.h"
#include "MarrowfenSync/HostSession.h"
#include "MarrowfenSync/OneShot.h"
#include "MarrowfenSync/RequestLines.h"
#include "Platform/CommandChannel.h"
#include "Platform/FileDescriptor.h"
#include "Platform/InstallLayout.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

namespace {

namespace cc = Platform::CommandChannel;

std::string deliveryWord(cc::SendResult result) {
    switch (result) {
    case cc::SendResult::delivered:
        return "delivered";
    case cc::SendResult::noListener:
        return "noListener";
    case cc::SendResult::refusedPeer:
        return "refusedPeer";
    case cc::SendResult::failed:
        break;
    }
    return "failed";
}

bool writeLine(const std::string& line) {
    try {
        Platform::writeAll(STDOUT_FILENO, line + '\n');
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

int usage() {
    std::fputs(
        "usage: marrowfen-sync-host [--socket <path>] [--application <path>]\n"
        "       marrowfen-sync-host [--socket <path>] [--application <path>]\n"
        "                           --run <kind> <tag> [--from dolphin] [--option <text>] -- <path>...\n",
        stderr);
    return 2;
}

int runOneShot(const std::vector<std::string>& arguments, const cc::SendOptions& options) {
    // A journal that a running application holds is left to it.
    // Its outcome goes to standard error and, as notices, to the
    // application, which tells the user.
    MarrowfenKit::Recovery::run(MarrowfenKit::JournalFolder::standard());
    std::string error;
    auto request = MarrowfenSync::OneShot::parse(arguments, error);
    if (!request) {
        std::fprintf(stderr, "marrowfen-sync-host: %s\n", error.c_str());
        return usage();
    }
    auto result = MarrowfenSync::OneShot::run(*request, [&options](const std::string& url, bool activates) {
        return cc::send({url, activates}, options);
    });
    switch (result.outcome) {
    case MarrowfenSync::OneShot::Outcome::nothingToSend:
        std::fputs("marrowfen-sync-host: that item sends nothing\n", stderr);
        return 1;
    case MarrowfenSync::OneShot::Outcome::menuChanged:
        std::fputs("marrowfen-sync-host: the menu has changed since it was written; nothing was sent\n", stderr);
        return 1;
    case MarrowfenSync::OneShot::Outcome::sent:
        break;
    }
    if (result.delivery == cc::SendResult::delivered) return 0;
    std::fprintf(stderr, "marrowfen-sync-host: the command was not delivered (%s)\n",
                 deliveryWord(result.delivery).c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    cc::SendOptions options;
    namespace Layout = Platform::InstallLayout;
    if (auto application = Layout::find(Layout::Folder::programs, Layout::applicationProgram)) {
        options.applicationPath = application->string();
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--run") == 0) {
            return runOneShot(std::vector<std::string>(argv + i + 1, argv + argc), options);
        }
        if (i + 1 >= argc || argv[i + 1][0] != '/') return usage();
        if (std::strcmp(argv[i], "--socket") == 0) {
            options.socketPath = Platform::FileURL(argv[++i]);
        } else if (std::strcmp(argv[i], "--application") == 0) {
            options.applicationPath = argv[++i];
        } else {
            return usage();
        }
    }

    MarrowfenSync::HostSession session([&options](const std::string& url, bool activates) {
        return deliveryWord(cc::send({url, activates}, options));
    });

    // Lines are read in chunks so that a line of any length is answered:
    // one over the limit is skipped up to its line feed.
    MarrowfenSync::RequestLines lines(MarrowfenSync::HostSession::maxRequestBytes);
    auto answer = [&session](std::optional<std::string_view> line) {
        return writeLine(line ? session.answer(*line) : MarrowfenSync::HostSession::tooLongAnswer());
    };
    bool answered = true;
    try {
        Platform::readChunks(STDIN_FILENO, [&](std::string_view chunk) {
            answered = lines.feed(chunk, answer);
            return answered;
        });
    } catch (const std::system_error&) {
        // A failed read ends the input like its end does.
    }
    if (!answered) return 1;
    // A last request without its line feed is answered too.
    lines.finish(answer);
    return 0;
}
