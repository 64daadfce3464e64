#include "Platform/CommandChannel.h"

#include "Platform/FileSystem.h"
#include "Fifo.h"
#include "OtherUser.h"
#include "ScopedEnvironment.h"
#include "TempDir.h"
#include "Thrown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <memory>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cc = Platform::CommandChannel;
using namespace std::chrono_literals;
using Platform::FileURL;
using TestSupport::errnoThrownBy;
using TestSupport::ScopedEnvironment;

namespace {

sockaddr_un addressOf(const FileURL& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.path().c_str());
    return address;
}

bool connectRaw(int fd, const FileURL& socket) {
    auto address = addressOf(socket);
    return ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// A plain socket bound at `socket`, not our listener: listening with
// `backlog`, or, when it is negative, left unlistened; -1 when it fails.
int rawSocket(const FileURL& socket, int backlog) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto address = addressOf(socket);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (backlog >= 0 && ::listen(fd, backlog) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A raw client that writes whatever bytes it is given, unchecked.
void rawWrite(const FileURL& socket, const std::string& bytes) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (connectRaw(fd, socket)) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
    }
    ::close(fd);
}

cc::SendOptions sendingTo(const FileURL& socket, const std::string& application = "",
                          std::chrono::milliseconds retryFor = 5s) {
    cc::SendOptions options;
    options.socketPath = socket;
    options.applicationPath = application;
    options.retryFor = retryFor;
    return options;
}

std::string longURL(size_t items) {
    std::string url = "marrowfen://run?action=cut&target=/tmp/x";
    for (size_t i = 0; i < items; ++i) {
        url += "&item=/tmp/x/" + std::string(200, 'a') + "%20" + std::to_string(i);
    }
    return url;
}

// A launcher that only counts its calls, for senders whose starts are
// counted rather than waited for.
struct CountingLauncher {
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    bool operator()(const std::string&) const {
        ++*calls;
        return true;
    }
    int count() const { return *calls; }
};

// An executable stand-in for the application that notes each start.
FileURL writeStubApplication(const TestSupport::TempDir& dir, const FileURL& marker) {
    auto stub = dir.file("app-stub", "#!/bin/sh\necho started >> '" + marker.path() + "'\n");
    ::chmod(stub.path().c_str(), 0755);
    return stub;
}

}  // namespace

TEST(CommandChannel, LinesCarryTheURLAndTheActivationWord) {
    EXPECT_EQ(cc::encode({"marrowfen://run?action=cut", false}), "marrowfen://run?action=cut\n");
    EXPECT_EQ(cc::encode({"marrowfen://run?action=goTo", true}), "marrowfen://run?action=goTo activate\n");
    for (const std::string& bad :
         {std::string(), std::string("a b"), std::string("a\nb"), std::string("a\rb"), std::string("a\0b", 3)}) {
        EXPECT_EQ(cc::encode({bad, false}), std::nullopt) << bad;
    }
    EXPECT_EQ(cc::encode({std::string(cc::maxLineBytes, 'u'), false}), std::nullopt);

    struct Case {
        std::string line;
        std::optional<cc::Message> message;
    };
    const Case cases[] = {
        {"marrowfen://run?action=cut", cc::Message{"marrowfen://run?action=cut", false}},
        {"u activate", cc::Message{"u", true}},
        {"u activatex", std::nullopt},
        {"u  activate", std::nullopt},
        {"u open", std::nullopt},
        {" activate", std::nullopt},
        {"", std::nullopt},
        {"u\r", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(cc::decode(c.line), c.message) << c.line;
}

TEST(CommandChannel, ALongCommandArrivesWhole) {
    TestSupport::TempDir dir;
    auto path = dir / "command.sock";
    auto listener = cc::Listener::open(path);

    cc::Message message{longURL(2000), true};
    auto sent = std::async(std::launch::async, [&] { return cc::send(message, sendingTo(path)); });
    auto received = listener.receive(5s);
    EXPECT_EQ(sent.get(), cc::SendResult::delivered);
    ASSERT_EQ(received.status, cc::ReceiveStatus::received);
    EXPECT_EQ(received.message, message);
    EXPECT_EQ(received.peerUid, ::geteuid());
}

TEST(CommandChannel, ASendEndsWithinItsWriteLimitWhenTheListenerReadsSlowly) {
    TestSupport::TempDir dir;
    auto path = dir / "command.sock";
    // A listener that keeps reading, a little at a time: no single write
    // stalls long, but taking the whole line would take seconds.
    int server = rawSocket(path, 1);
    ASSERT_GE(server, 0);
    std::thread reader([server] {
        struct pollfd p = {server, POLLIN, 0};
        int connection = ::poll(&p, 1, 30'000) == 1 ? ::accept(server, nullptr, nullptr) : -1;
        char buffer[16 * 1024];
        auto until = std::chrono::steady_clock::now() + 30s;
        while (connection >= 0 && std::chrono::steady_clock::now() < until) {
            if (::read(connection, buffer, sizeof buffer) <= 0) break;
            // The slow reader is what is tested: no gate can stand in for it.
            std::this_thread::sleep_for(10ms);
        }
        if (connection >= 0) ::close(connection);
    });

    auto options = sendingTo(path);
    options.writeLimit = 200ms;
    EXPECT_EQ(cc::send({longURL(20000), false}, options), cc::SendResult::failed);
    reader.join();
    ::close(server);
}

TEST(CommandChannel, RefusesIncompleteOrForeignLines) {
    TestSupport::TempDir dir;
    auto path = dir / "command.sock";
    auto listener = cc::Listener::open(path);
    EXPECT_EQ(listener.receive().status, cc::ReceiveStatus::noCommand);

    const std::string cases[] = {
        "marrowfen://run?action=cut",             // cut short: no line feed
        "marrowfen://run?action=cut please\n",    // something else after the URL
        "\n",                                     // empty
        std::string(cc::maxLineBytes + 10, 'u'),  // too long
    };
    for (const auto& bytes : cases) {
        std::thread writer([&] { rawWrite(path, bytes); });
        auto received = listener.receive(5s);
        writer.join();
        EXPECT_EQ(received.status, cc::ReceiveStatus::malformed) << bytes.substr(0, 40);
    }
}

TEST(CommandChannel, OneListenerPerSocketAndLeftoversAreReplaced) {
    TestSupport::TempDir dir;
    auto path = dir / "command.sock";
    {
        auto first = cc::Listener::open(path);
        EXPECT_EQ(errnoThrownBy([&] { cc::Listener::open(path); }), EADDRINUSE);
        try {
            cc::Listener::open(path);
        } catch (const std::system_error& error) {
            EXPECT_TRUE(cc::isAlreadyListening(error)) << error.what();
        }
    }
    EXPECT_FALSE(Platform::FileSystem::existsNoFollow(path));

    // A socket left behind by a program that ended without cleaning up.
    int stale = rawSocket(path, -1);
    ASSERT_GE(stale, 0);
    ::close(stale);
    EXPECT_EQ(errnoThrownBy([&] { cc::Listener::open(path); }), 0);

    // A file that is not a socket is never removed, nor is a symbolic link,
    // even one that leads to a leftover socket.
    auto plain = dir.file("plain.sock", "keep");
    auto leftover = dir / "leftover.sock";
    int leftoverSocket = rawSocket(leftover, -1);
    ASSERT_GE(leftoverSocket, 0);
    ::close(leftoverSocket);
    auto link = dir / "link.sock";
    ASSERT_EQ(::symlink(leftover.path().c_str(), link.path().c_str()), 0);
    for (const auto& kept : {plain, link}) {
        EXPECT_EQ(errnoThrownBy([&] { cc::Listener::open(kept); }), ENOTSOCK) << kept.path();
    }
    EXPECT_EQ(Platform::FileSystem::readFile(plain), "keep");
    EXPECT_TRUE(Platform::FileSystem::isSymbolicLink(link));
    EXPECT_TRUE(Platform::FileSystem::existsNoFollow(leftover));
}

TEST(CommandChannel, AListenerTooBusyToAcceptIsNoLeftover) {
    TestSupport::TempDir dir;
    auto path = dir / "command.sock";
    auto stub = writeStubApplication(dir, dir / "started");
    // A live listener that accepts nothing, its queue full with one waiting
    // connection: a connect to it times out.
    int busy = rawSocket(path, 0);
    ASSERT_GE(busy, 0);
    int waiting = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_TRUE(connectRaw(waiting, path));

    // Its socket is not taken over...
    EXPECT_EQ(errnoThrownBy([&] { cc::Listener::open(path); }), EADDRINUSE);
    EXPECT_TRUE(Platform::FileSystem::existsNoFollow(path));

    // ...and a sender does not start a second application for it.
    CountingLauncher launcher;
    auto options = sendingTo(path, stub.path(), 300ms);
    options.writeLimit = 100ms;
    options.launcher = launcher;
    EXPECT_EQ(cc::send({"marrowfen://run?action=cut", false}, options), cc::SendResult::failed);
    EXPECT_EQ(launcher.count(), 0);
    ::close(waiting);
    ::close(busy);
}

TEST(CommandChannel, NeitherEndTalksToAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
    TestSupport::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    auto path = dir / "command.sock";
    auto listener = cc::Listener::open(path);
    ::chmod(path.path().c_str(), 0666);

    TestSupport::OtherUserProcess child([&] {
        // The sender refuses a listener of another user...
        auto result = cc::send({"marrowfen://run?action=cut", false}, sendingTo(path));
        // ...and the listener refuses a line from one, even when it is written.
        rawWrite(path, "marrowfen://run?action=cut\n");
        return result == cc::SendResult::refusedPeer ? 0 : 1;
    });
    for (int i = 0; i < 2; ++i) {
        auto received = listener.receive(5s);
        EXPECT_EQ(received.status, cc::ReceiveStatus::refusedPeer);
        EXPECT_EQ(received.peerUid, TestSupport::otherUid);
        EXPECT_EQ(received.message.url, "");
    }
    EXPECT_EQ(child.wait(), 0);
}

// Another process asks who listens, to tell whether a caller is the running
// application; a listener of another user is nobody.
TEST(CommandChannel, TheListenersProcessIsTheOneThatListens) {
    TestSupport::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    auto path = dir / "command.sock";
    EXPECT_EQ(cc::listenerProcess(path), std::nullopt);
    auto listener = cc::Listener::open(path);
    EXPECT_EQ(cc::listenerProcess(path), std::optional<int>(::getpid()));
    // The listener saw a connection that carried no command.
    EXPECT_EQ(listener.receive(1s).status, cc::ReceiveStatus::malformed);

    if (::geteuid() != 0) return;  // needs root to run a child as another user
    ::chmod(path.path().c_str(), 0666);
    TestSupport::OtherUserProcess child([&] { return cc::listenerProcess(path) ? 1 : 0; });
    EXPECT_EQ(child.wait(), 0);
}

TEST(CommandChannel, StartsTheApplicationWhenNobodyListens) {
    TestSupport::TempDir dir;
    auto path = dir / "command.sock";
    auto marker = dir / "started";
    auto stub = writeStubApplication(dir, marker);
    TestSupport::makeFifo(marker.path());

    auto sent = std::async(std::launch::async, [&] {
        return cc::send({"marrowfen://run?action=goTo", true}, sendingTo(path, stub.path(), 10s));
    });
    // Plays the application: starts listening once it has been launched.
    ASSERT_EQ(TestSupport::readFifo(marker.path()), "started\n");
    auto listener = cc::Listener::open(path);
    auto received = listener.receive(10s);
    EXPECT_EQ(sent.get(), cc::SendResult::delivered);
    EXPECT_EQ(received.message, (cc::Message{"marrowfen://run?action=goTo", true}));
}

TEST(CommandChannel, GivesUpWhenTheApplicationNeverListens) {
    TestSupport::TempDir dir;
    auto path = dir / "command.sock";
    auto stub = writeStubApplication(dir, dir / "started");

    EXPECT_EQ(cc::send({"marrowfen://run?action=cut", false}, sendingTo(path)), cc::SendResult::noListener);
    EXPECT_EQ(cc::send({"marrowfen://run?action=cut", false}, sendingTo(path, (dir / "missing").path())),
              cc::SendResult::noListener);
    CountingLauncher launcher;
    auto options = sendingTo(path, stub.path(), 300ms);
    options.launcher = launcher;
    EXPECT_EQ(cc::send({"marrowfen://run?action=cut", false}, options), cc::SendResult::noListener);
    EXPECT_EQ(launcher.count(), 1);  // started once, not per retry
    // Without a program to start, the launcher is not asked.
    options.applicationPath.clear();
    EXPECT_EQ(cc::send({"marrowfen://run?action=cut", false}, options), cc::SendResult::noListener);
    EXPECT_EQ(launcher.count(), 1);
}

TEST(CommandChannel, TheSocketFolderIsPrivate) {
    TestSupport::TempDir dir;
    auto runtime = dir.folder("runtime");
    auto cache = dir.folder("cache");
    ScopedEnvironment environment;
    environment.set("XDG_RUNTIME_DIR", runtime.path()).set("XDG_CACHE_HOME", cache.path());
    auto inRuntime = runtime.appending("marrowfen");
    auto inCache = cache.appending("marrowfen-command");

    auto mode = [](const FileURL& url) {
        struct stat st;
        return ::lstat(url.path().c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
    };

    // Made on first use; an existing one loses group and other permissions.
    EXPECT_EQ(cc::privateFolder(), inRuntime);
    EXPECT_EQ(mode(inRuntime), 0700u);
    ::chmod(inRuntime.path().c_str(), 0755);
    EXPECT_EQ(cc::standardSocketPath(), inRuntime.appending("command.sock"));
    EXPECT_EQ(mode(inRuntime), 0700u);

    // A symbolic link, or a folder of another user, is not used.
    Platform::FileSystem::removeItem(inRuntime);
    auto elsewhere = dir.folder("elsewhere");
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), inRuntime.path().c_str()), 0);
    EXPECT_EQ(cc::privateFolder(), inCache);
    EXPECT_EQ(mode(inCache), 0700u);
    if (::geteuid() == 0) {
        Platform::FileSystem::removeItem(inRuntime);
        Platform::FileSystem::createDirectory(inRuntime);
        ASSERT_EQ(::chown(inRuntime.path().c_str(), 65534, 65534), 0);
        EXPECT_EQ(cc::privateFolder(), inCache);
    }

    // Without a runtime folder the cache folder serves, made when missing.
    environment.unset("XDG_RUNTIME_DIR");
    Platform::FileSystem::removeItem(cache);
    EXPECT_EQ(cc::privateFolder(), inCache);
    EXPECT_EQ(mode(inCache), 0700u);
}

TEST(CommandChannel, ASocketLeftByAnotherUserInAnOpenFolderIsRemoved) {
    // While the private folder was open to everyone, another user left a
    // listening socket in it. Neither end may trust it: the application
    // listens, and senders reach it.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
    TestSupport::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    auto runtime = dir.folder("runtime");
    ScopedEnvironment environment("XDG_RUNTIME_DIR", runtime.path());
    auto folder = runtime.appending("marrowfen");
    Platform::FileSystem::createDirectory(folder);
    ::chmod(folder.path().c_str(), 0777);
    auto socket = folder.appending("command.sock");

    int ready[2], hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    TestSupport::OtherUserProcess squatter([&] {
        ::close(ready[0]);
        ::close(hold[1]);
        int fd = rawSocket(socket, 16);
        char byte = fd >= 0 ? 1 : 0;
        if (::write(ready[1], &byte, 1) != 1) return 1;
        // Keeps listening until the test lets go.
        return ::read(hold[0], &byte, 1) >= 0 ? 0 : 1;
    });
    ::close(ready[1]);
    ::close(hold[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    ::close(ready[0]);

    auto listener = cc::Listener::openStandard();
    EXPECT_EQ(listener.path(), socket);
    struct stat st;
    ASSERT_EQ(::stat(folder.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    cc::SendOptions options;
    options.writeLimit = 5s;
    auto sent = std::async(std::launch::async, [&] {
        return cc::send({"marrowfen://run?action=cut", false}, options);
    });
    auto received = listener.receive(10s);
    EXPECT_EQ(sent.get(), cc::SendResult::delivered);
    EXPECT_EQ(received.status, cc::ReceiveStatus::received);
    ::close(hold[1]);
    EXPECT_EQ(squatter.wait(), 0);
}

// The server reads its senders side by side: connections that send nothing
// (or a line that never ends) hold up no other sender, however long their
// read limit; malformed and foreign lines are dropped; stop() ends it.
TEST(CommandChannel, AServerIsNotHeldUpBySilentSenders) {
    TestSupport::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const auto path = dir / "command.sock";
    cc::Server::Options options;
    options.readLimit = 600s;  // read one at a time, a silent sender would hold the rest for this long
    cc::Server server(cc::Listener::open(path), options);
    ::chmod(path.path().c_str(), 0666);

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<cc::Message> received;
    std::thread serving([&] {
        server.run([&](cc::Message message) {
            std::lock_guard lock(mutex);
            received.push_back(std::move(message));
            arrived.notify_all();
        });
    });

    std::vector<int> silent;
    for (int i = 0; i < 8; ++i) {
        silent.push_back(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ASSERT_TRUE(connectRaw(silent.back(), path));
    }
    ASSERT_EQ(::send(silent[0], "marrowfen://run?action=cut", 26, MSG_NOSIGNAL), 26);  // no line feed, ever
    rawWrite(path, "marrowfen://run?action=cut extra words\n");
    if (::geteuid() == 0) {
        EXPECT_EQ(TestSupport::runAsOtherUser([&] {
                      rawWrite(path, "marrowfen://run?action=unblock\n");
                      return 0;
                  }),
                  0);
    }
    const cc::Message first{"marrowfen://run?action=goTo", false};
    const cc::Message second{"marrowfen://run?action=folderSize", true};
    EXPECT_EQ(cc::send(first, sendingTo(path)), cc::SendResult::delivered);
    EXPECT_EQ(cc::send(second, sendingTo(path)), cc::SendResult::delivered);
    {
        std::unique_lock lock(mutex);
        // A guard against a hang, far below the silent senders' read limit.
        EXPECT_TRUE(arrived.wait_for(lock, 60s, [&] { return received.size() >= 2; }));
        EXPECT_EQ(received, (std::vector<cc::Message>{first, second}));
    }
    server.stop();
    serving.join();
    for (int fd : silent) ::close(fd);
}
