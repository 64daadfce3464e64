// The real marrowfen-sync-host program against a listener on a temporary
// socket: menus, commands arriving whole, a peer of another user, and giving
// up when nobody listens.

#include "MarrowfenKit/FinderCommand.h"
#include "Platform/CommandChannel.h"
#include "Platform/FileSystem.h"
#include "Platform/Json.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cc = Platform::CommandChannel;
using namespace std::chrono_literals;
using Platform::FileURL;
using Json = Platform::Json::Value;

namespace {

const std::string hostPath = std::string(HALVANE_BINARY_DIR) + "/bin/marrowfen-sync-host";

// The host as a child process with its standard input and output on pipes,
// optionally running as another user.
class Host {
public:
    explicit Host(const std::vector<std::string>& arguments, std::optional<uid_t> runAs = std::nullopt,
                  const std::string& executable = hostPath) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::abort();
        std::vector<char*> argv{const_cast<char*>(executable.c_str())};
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ < 0) std::abort();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            if (runAs && (::setgid(*runAs) != 0 || ::setuid(*runAs) != 0)) ::_exit(126);
            ::execv(executable.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
        // Writing to a host that died fails the request instead of the test process.
        ::signal(SIGPIPE, SIG_IGN);
        ::fcntl(input_, F_SETFL, O_NONBLOCK);
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host() {
        ::close(input_);
        ::close(output_);
        // The host ends with its input; one that does not within 30 s is
        // killed, so that a fault in it fails the test instead of holding it.
        // Its process descriptor becomes readable when it ends.
        const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
        struct pollfd ended = {process, POLLIN, 0};
        if (process < 0 || ::poll(&ended, 1, 30'000) != 1) ::kill(pid_, SIGKILL);
        if (process >= 0) ::close(process);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

    // Writes one request and reads its one-line answer; null when the host
    // takes neither within a minute.
    Json ask(const Json& request) {
        std::string line = request.dump() + "\n";
        for (size_t done = 0; done < line.size();) {
            ssize_t n = ::write(input_, line.data() + done, line.size() - done);
            if (n < 0 && errno == EAGAIN) {
                struct pollfd p = {input_, POLLOUT, 0};
                if (::poll(&p, 1, 60'000) <= 0) return nullptr;
                continue;
            }
            if (n <= 0) return nullptr;
            done += static_cast<size_t>(n);
        }
        for (;;) {
            auto end = pending_.find('\n');
            if (end != std::string::npos) {
                auto answer = Platform::Json::parse(std::string_view(pending_).substr(0, end));
                pending_.erase(0, end + 1);
                return answer ? *answer : Json(nullptr);
            }
            struct pollfd p = {output_, POLLIN, 0};
            if (::poll(&p, 1, 60'000) <= 0) return nullptr;
            char buffer[65536];
            ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n <= 0) return nullptr;
            pending_.append(buffer, static_cast<size_t>(n));
        }
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
};

std::vector<std::string> topLevelTitles(const Json& answer) {
    std::vector<std::string> titles;
    for (const auto& item : answer["menu"]["items"]) titles.push_back(item.value("title", ""));
    return titles;
}

}  // namespace

TEST(HostEndToEnd, MenusAndCommandsReachTheListenerWhole) {
    TestSupport::TempDir dir;
    auto socket = dir / "command.sock";
    auto listener = cc::Listener::open(socket);
    Host host({"--socket", socket.path(), "--application", (dir / "missing").path()});

    auto toolbar = host.ask({{"request", "toolbar"}});
    EXPECT_EQ(toolbar["name"], "Halvane");
    EXPECT_EQ(toolbar["image"]["symbol"], "folder.badge.plus");

    // 2005 long names with spaces, "&", "#", "%" and letters beyond ASCII.
    const std::string target = "/srv/Ablage für Q&A";
    Json selection = Json::array();
    std::vector<FileURL> first2000;
    for (int i = 0; i < 2005; ++i) {
        std::string path = target + "/Bericht #" + std::to_string(i) + " 100% " + std::string(180, 'x') + ".txt";
        selection.push_back(path);
        if (i < 2000) first2000.emplace_back(path);
    }

    auto menu = host.ask(
        {{"request", "menu"}, {"kind", "contextualMenuForItems"}, {"target", target}, {"selection", selection}});
    EXPECT_EQ(topLevelTitles(menu),
              (std::vector<std::string>{"New File", "Send To", "Cut", "Paste Cut Items Here", "Copy as Path",
                                        "Open Terminal Here", "Unblock Download…", "Folder Size", "Batch Rename…"}));

    auto received = std::async(std::launch::async, [&] { return listener.receive(60s); });
    auto run = host.ask({{"request", "run"}, {"tag", 402}, {"target", target}, {"selection", selection}});
    auto message = received.get();
    const std::string expected =
        MarrowfenKit::FinderCommand(MarrowfenKit::FinderAction::folderSize, std::nullopt, FileURL(target), first2000)
            .url();
    ASSERT_EQ(message.status, cc::ReceiveStatus::received);
    EXPECT_TRUE(message.message.url == expected) << "the command did not arrive byte for byte";
    EXPECT_FALSE(message.message.activate);
    EXPECT_EQ(run["delivery"], "delivered");
    EXPECT_EQ(run["sent"]["url"], expected);
    EXPECT_EQ(run["sent"]["activates"], false);

    received = std::async(std::launch::async, [&] { return listener.receive(60s); });
    run = host.ask({{"request", "run"}, {"tag", 404}, {"target", target}});
    message = received.get();
    EXPECT_EQ(message.message,
              (cc::Message{"marrowfen://run?action=goTo&target=/srv/Ablage%20f%C3%BCr%20Q%26A", true}));
    EXPECT_EQ(run["delivery"], "delivered");
}

TEST(HostEndToEnd, AHostOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the host as another user";
    TestSupport::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    auto socket = dir / "command.sock";
    auto listener = cc::Listener::open(socket);
    ::chmod(socket.path().c_str(), 0666);  // reachable, so that the user check is what refuses

    // The other user may not reach the build tree (a clone under a private
    // home folder), so the host runs from a copy in the open test folder,
    // with the resource bundle it looks for beside it.
    auto hostCopy = dir / "marrowfen-sync-host";
    const FileURL builtHost(hostPath);
    Platform::FileSystem::copyItem(builtHost, hostCopy);
    Platform::FileSystem::copyItem(builtHost.deletingLastPathComponent().appending("MarrowfenKit_MarrowfenKit"),
                                   dir / "MarrowfenKit_MarrowfenKit");

    Host host({"--socket", socket.path(), "--application", (dir / "missing").path()}, 65534, hostCopy.path());
    auto received = std::async(std::launch::async, [&] { return listener.receive(60s); });
    auto run = host.ask({{"request", "run"}, {"tag", 200}, {"selection", Json::array({"/srv/a"})}});
    auto message = received.get();
    EXPECT_EQ(run["delivery"], "refusedPeer");
    EXPECT_EQ(message.status, cc::ReceiveStatus::refusedPeer);
    EXPECT_EQ(message.peerUid, 65534u);
    EXPECT_EQ(message.message.url, "");
}

TEST(HostEndToEnd, GivesUpWhenNobodyListens) {
    TestSupport::TempDir dir;
    auto marker = dir / "started";
    // A stand-in for the application that notes its start and talks on its
    // standard streams, which must not reach the host's answers.
    auto stub =
        dir.file("app-stub", "#!/bin/sh\necho started >> '" + marker.path() + "'\necho noise\necho noise >&2\n");
    ::chmod(stub.path().c_str(), 0755);
    Host host({"--socket", (dir / "command.sock").path(), "--application", stub.path()});

    // The application is started once; it never listens, so after a bounded
    // wait the command is dropped and the host goes on answering.
    auto run = host.ask({{"request", "run"}, {"tag", 200}, {"selection", Json::array({"/srv/a"})}});
    EXPECT_EQ(run["sent"]["url"], "marrowfen://run?action=cut&item=/srv/a");
    EXPECT_EQ(run["delivery"], "noListener");
    EXPECT_EQ(Platform::FileSystem::readFile(marker), "started\n");
    EXPECT_EQ(host.ask({{"request", "toolbar"}})["name"], "Halvane");
}
