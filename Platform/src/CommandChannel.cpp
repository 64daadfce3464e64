/*
 * Passes one-line commands, a URL with an optional activate word, between processes of one user
 * over a Unix stream socket. A sender encodes the message, connects and writes the line; when
 * nobody listens it may start the application and try again for a limited time. On the other side
 * a Listener holds the folder lock and the bound socket, and either takes one message itself or is
 * handed to a Server, which serves several connections in one loop. Both sides check the peer's
 * user id before the line is written or read.
 */
#include "Platform/CommandChannel.h"

#include "Platform/DirectoryWalk.h"
#include "Platform/FileDescriptor.h"
#include "Platform/FileSystem.h"
#include "Platform/Process.h"
#include "Platform/UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace Platform::CommandChannel {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The leading space belongs to the word: encode appends it as it is, and decode compares it with
// everything from the first space on.
constexpr std::string_view activateWord = " activate";
constexpr const char* socketName = "command.sock";

// Returns false for a path that cannot be a socket address. The path must be shorter than
// sun_path, so the zeroing leaves at least one NUL after it: with the 108 bytes of Linux, 107 fit
// and 108 do not. An embedded NUL would end the path early and name another file.
bool fillAddress(const FileURL& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string& text = path.path();
    if (text.empty() || text.size() >= sizeof address.sun_path || text.find('\0') != std::string::npos) {
        return false;
    }
    std::memcpy(address.sun_path, text.data(), text.size());
    return true;
}

// The kernel supplies these, so they do not rest on anything the peer sends. On a connecting
// socket they describe the process that called listen, on an accepted one the process that
// connected.
std::optional<struct ucred> peerCredentials(int fd) {
    struct ucred credentials;
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials) {
        return std::nullopt;
    }
    return credentials;
}

std::optional<unsigned> peerUid(int fd) {
    auto credentials = peerCredentials(fd);
    if (!credentials) return std::nullopt;
    return static_cast<unsigned>(credentials->uid);
}

// Time left as a poll timeout: never negative, which poll would take as waiting for ever, and
// capped so that it fits an int. Fractions are cut off, so 0.7 ms left gives 0, which callers
// testing for 0 take as the deadline reached.
int remainingMilliseconds(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(left);
}

// Removes every entry of the folder open at `fd` that belongs to another
// user: it can only be there because the folder was once open to others,
// and a socket left there would hold the channel hostage.
bool removeForeignEntries(int fd, const FileURL& folder) {
    std::vector<FolderEntry> entries;
    try {
        entries = listFolder(fd);
    } catch (const std::system_error&) {
        return false;
    }
    std::vector<std::string> foreign;
    for (const FolderEntry& entry : entries) {
        struct stat st;
        // The entry itself is judged, not what a symbolic link points to. One that cannot be
        // examined, for instance because it has just vanished, is passed over.
        if (::fstatat(fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid != ::geteuid()) {
            foreign.push_back(entry.name);
        }
    }
    // One failed removal fails the whole check, so privateFolder does not use this folder.
    for (const auto& name : foreign) {
        try {
            FileSystem::removeItem(folder.appending(name));
        } catch (const std::system_error&) {
            return false;
        }
    }
    return true;
}

// Makes `folder` (whose parent exists) or checks it: a real folder of this
// user with no group or other permissions and nothing of another user in it.
bool ensurePrivateFolder(const FileURL& folder) {
    if (::mkdir(folder.path().c_str(), 0700) != 0 && errno != EEXIST) return false;
    // O_NOFOLLOW and O_DIRECTORY refuse a symbolic link or any other kind of item that mkdir found
    // under the name. The owner check and the chmod then work on the open descriptor, so they
    // concern the same folder even if the name is changed meanwhile.
    FileDescriptor fd(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return false;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    // Once closed to others, whatever they left in it while it was open
    // goes: they can put nothing new there.
    if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0700) != 0) return false;
    return removeForeignEntries(fd.get(), folder);
}

// Bounds a blocking connect on `fd` to `limit` (at least 1 ms: a zero
// timeout would mean waiting for ever).
void setConnectTimeout(int fd, milliseconds limit) {
    limit = std::max(limit, milliseconds(1));
    struct timeval value;
    // Whole seconds and the rest in microseconds: 1500 ms gives 1 s and 500000 µs. On Linux the
    // send timeout also limits a connect on a Unix socket.
    value.tv_sec = static_cast<time_t>(limit.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
}

// busy: a listener is there but accepted nothing within the limit (its
// queue is full); it is neither a leftover nor a reason to start another.
enum class Connection { connected, nobody, busy, refused, failed };

// Connects to `path` and checks that the listener runs as this user.
Connection connectTo(const FileURL& path, milliseconds writeLimit, FileDescriptor& out) {
    sockaddr_un address;
    if (!fillAddress(path, address)) return Connection::failed;
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return Connection::failed;
    // Bounds a connect to a full backlog.
    setConnectTimeout(fd.get(), writeLimit);
    // No file, or a file whose socket nobody listens on any more, counts as nobody; EAGAIN is the
    // timeout running out while the backlog stays full. The difference matters to send, which
    // starts the application only for nobody, and to Listener::open, which must leave a busy
    // listener's file alone.
    while (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR) continue;
        if (errno == ENOENT || errno == ECONNREFUSED) return Connection::nobody;
        if (errno == EAGAIN) return Connection::busy;
        return Connection::failed;
    }
    // The check comes before `out` is filled, so a caller never gets a connection to another
    // user's listener.
    auto uid = peerUid(fd.get());
    if (!uid || *uid != ::geteuid()) return Connection::refused;
    out.reset(fd.release());
    return Connection::connected;
}

// Writes all of `data` before `deadline`. A listener that stops reading, or
// reads so slowly that the line is not taken in time, ends the write.
bool writeAll(int fd, std::string_view data, Clock::time_point deadline) {
    // Non-blocking sends: a blocking one waits afresh for every piece it
    // queues, so its own timeout bounds no whole line.
    while (!data.empty()) {
        int left = remainingMilliseconds(deadline);
        if (left == 0) return false;
        // MSG_NOSIGNAL turns a peer that has gone into an EPIPE error instead of a SIGPIPE, which
        // could end the sender's process. A short count is normal: the loop goes on with the rest.
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return false;  // broken off
            struct pollfd p = {fd, POLLOUT, 0};
            if (::poll(&p, 1, left) < 0 && errno != EINTR) return false;
            continue;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Starts the application in a session of its own with its standard streams
// on /dev/null: it outlives the sender and must not write into whatever the
// sender's streams are connected to. A helper thread reaps it.
bool launchApplication(const std::string& path) {
    // True means only that the process was started, not that it listens yet; send finds that out
    // by connecting again.
    if (!Process::isExecutable(path)) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) return false;
    // Without the waitpid an ended application would stay a zombie for as long as this process
    // runs. The thread is detached so that the caller need not wait for that end.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return true;
}

}  // namespace

// A space, CR, LF or NUL in the URL gives nothing, because decode would take it for structure or
// refuse it; the explicit length 4 keeps the NUL in the searched set. The size limit counts the
// line feed: "x:1" with activate takes 3 + 9 + 1 = 13 bytes.
std::optional<std::string> encode(const Message& message) {
    if (message.url.empty() || message.url.find_first_of(std::string_view(" \r\n\0", 4)) != std::string::npos) {
        return std::nullopt;
    }
    std::string line = message.url;
    if (message.activate) line += activateWord;
    line += '\n';
    if (line.size() > maxLineBytes) return std::nullopt;
    return line;
}

// Reverses encode for a line whose line feed is already gone. Everything from the first space on
// must equal the activate word exactly: "x:1 activate" is split into URL and flag, while "x:1 y
// activate" and a bare " activate" are refused.
std::optional<Message> decode(std::string_view line) {
    Message message;
    auto space = line.find(' ');
    if (space != std::string_view::npos) {
        if (line.substr(space) != activateWord) return std::nullopt;
        message.activate = true;
        line = line.substr(0, space);
    }
    if (line.empty() || line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return std::nullopt;
    }
    message.url = std::string(line);
    return message;
}

// Prefers the runtime folder and falls back to the cache folder when there is none or it fails the
// check. Sender and listener each work this out for themselves, so they meet only when both arrive
// at the same folder.
std::optional<FileURL> privateFolder() {
    if (auto runtime = UserFolders::runtime()) {
        auto folder = runtime->standardized().appending("marrowfen");
        if (ensurePrivateFolder(folder)) return folder;
    }
    auto cache = UserFolders::cache().standardized();
    try {
        // ensurePrivateFolder makes only the last level, so the cache folder itself has to exist
        // first.
        FileSystem::createDirectories(cache);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    auto folder = cache.appending("marrowfen-command");
    if (ensurePrivateFolder(folder)) return folder;
    return std::nullopt;
}

std::optional<FileURL> standardSocketPath() {
    auto folder = privateFolder();
    if (!folder) return std::nullopt;
    auto path = folder->appending(socketName);
    // Filled only to learn whether the path fits a socket address; the address itself is not used.
    sockaddr_un address;
    if (!fillAddress(path, address)) return std::nullopt;
    return path;
}

// MARK: Listener

Listener::Listener(int fd, int lockFd, FileURL path, unsigned long long device, unsigned long long inode)
    : fd_(fd), lockFd_(lockFd), path_(std::move(path)), device_(device), inode_(inode) {}

// The source keeps -1 in both descriptors, which its close() takes as nothing to do, so the socket
// file and the lock have one owner at a time.
Listener::Listener(Listener&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      lockFd_(std::exchange(other.lockFd_, -1)),
      path_(std::move(other.path_)),
      device_(other.device_),
      inode_(other.inode_) {}

Listener& Listener::operator=(Listener&& other) noexcept {
    // What this listener held is closed before it takes over the other's. On self-assignment that
    // would close the very descriptors it is about to take.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        lockFd_ = std::exchange(other.lockFd_, -1);
        path_ = std::move(other.path_);
        device_ = other.device_;
        inode_ = other.inode_;
    }
    return *this;
}

Listener::~Listener() {
    close();
}

// The order matters: the file goes first and the lock last, so another process that gets the lock
// does not find this listener's file half way through its removal. Both descriptors end as -1,
// which makes a second call harmless.
void Listener::close() {
    if (fd_ >= 0) {
        // Remove the socket file only while it is still ours.
        struct stat st;
        if (::lstat(path_.path().c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
            static_cast<unsigned long long>(st.st_dev) == device_ &&
            static_cast<unsigned long long>(st.st_ino) == inode_) {
            ::unlink(path_.path().c_str());
        }
        ::close(fd_);
        fd_ = -1;
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);  // releases the folder lock
        lockFd_ = -1;
    }
}

Listener Listener::openStandard() {
    auto path = standardSocketPath();
    if (!path) throw std::system_error(ENOENT, std::generic_category(), "no folder for the command socket");
    return open(*path);
}

// Matches the EADDRINUSE that Listener::open throws when the folder lock is taken, the probe is
// answered or the bind finds the address in use. A caller can then send to that listener instead
// of treating it as a failure.
bool isAlreadyListening(const std::system_error& error) {
    return error.code() == std::errc::address_in_use;
}

// The lock is kept for the Listener's whole life and covers the folder, not the one path: a second
// open for any socket path in the same folder fails at once, even within this process.
Listener Listener::open(const FileURL& socketPath) {
    auto fail = [&](int error, const char* call) {
        return std::system_error(error, std::generic_category(), std::string(call) + " “" + socketPath.path() + "”");
    };
    auto alreadyListening = [&] { return fail(EADDRINUSE, "another listener answers on"); };
    sockaddr_un address;
    if (!fillAddress(socketPath, address)) throw fail(ENAMETOOLONG, "socket address");

    // The folder lock makes the check for a running listener and the binding
    // of a new one one step.
    auto folder = socketPath.deletingLastPathComponent();
    // A child process that inherited this descriptor would keep the lock after the Listener closed
    // its own, hence O_CLOEXEC.
    FileDescriptor lock(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (lock.get() < 0) throw fail(errno, "open");
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) throw alreadyListening();
        throw fail(errno, "flock");
    }

    struct stat st;
    if (::lstat(socketPath.path().c_str(), &st) == 0) {
        // Any other kind of item at the path is reported and left in place.
        if (!S_ISSOCK(st.st_mode)) throw fail(ENOTSOCK, "lstat");
        FileDescriptor probe;
        // Holding the lock does not prove the socket dead, since its listener need not have taken
        // the lock, so it is probed. Busy and refused also mean that something listens there, and
        // its file has to stay.
        auto answer = connectTo(socketPath, milliseconds(1000), probe);
        if (answer == Connection::connected || answer == Connection::busy || answer == Connection::refused) {
            throw alreadyListening();
        }
        if (::unlink(socketPath.path().c_str()) != 0 && errno != ENOENT) throw fail(errno, "unlink");
    }

    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) throw fail(errno, "socket");
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // The path was free or cleared a moment ago, so an address in use means that somebody
        // bound it in between without the lock.
        if (errno == EADDRINUSE) throw alreadyListening();
        throw fail(errno, "bind");
    }
    ::chmod(socketPath.path().c_str(), 0600);
    // Connects are refused until listen succeeds, so the mode is set before the first sender can
    // get in. The lstat records the device and inode by which close() knows its own file. errno is
    // saved because the unlink may change it.
    if (::listen(fd.get(), 16) != 0 || ::lstat(socketPath.path().c_str(), &st) != 0) {
        const int error = errno;
        ::unlink(socketPath.path().c_str());
        throw fail(error, "listen");
    }
    return Listener(fd.release(), lock.release(), socketPath, static_cast<unsigned long long>(st.st_dev),
                    static_cast<unsigned long long>(st.st_ino));
}

namespace {

enum class LineState { incomplete, complete, broken };

// Reads what is waiting on the non-blocking connection `fd` into `line`.
// complete: `line` holds the line without its LF (anything after the LF is
// not read). broken: too long, ended without its LF, or a failed read.
LineState readAvailable(int fd, std::string& line, std::vector<char>& chunk) {
    for (;;) {
        ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n > 0) {
            // Earlier bytes were already found to hold no line feed, so only the new ones are
            // searched.
            size_t searchFrom = line.size();
            line.append(chunk.data(), static_cast<size_t>(n));
            auto end = line.find('\n', searchFrom);
            if (end != std::string::npos) {
                // The limit includes the line feed, as in encode. Below, maxLineBytes bytes
                // without one are therefore already too many, as the line feed would be one more.
                if (end + 1 > maxLineBytes) return LineState::broken;
                line.resize(end);
                return LineState::complete;
            }
            if (line.size() >= maxLineBytes) return LineState::broken;
            continue;
        }
        if (n == 0) return LineState::broken;  // ended without its line feed
        if (errno == EINTR) continue;
        // `line` keeps what has come so far, and the next call for this connection goes on from
        // there.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return LineState::incomplete;
        return LineState::broken;
    }
}

// Accepts one waiting connection, non-blocking; -1 when none is waiting
// (or the listener failed).
int acceptWaiting(int listenerFd) {
    for (;;) {
        int connection = ::accept4(listenerFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection >= 0) return connection;
        // A connection that its sender gave up before it was accepted is skipped. On -1 errno
        // stays as accept4 set it, and receive reads it to tell an empty queue from a failure.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return -1;
    }
}

bool isOwnUser(std::optional<unsigned> uid) {
    return uid && *uid == ::geteuid();
}

}  // namespace

Received Listener::receive(milliseconds wait, milliseconds readLimit) {
    Received result;
    if (fd_ < 0) return result;
    auto waitUntil = Clock::now() + wait;
    int connection = -1;
    for (;;) {
        connection = acceptWaiting(fd_);
        if (connection >= 0) break;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return result;
        int left = remainingMilliseconds(waitUntil);
        if (left == 0) return result;
        struct pollfd p = {fd_, POLLIN, 0};
        // An interrupted poll just goes round again; `waitUntil` is fixed, so signals do not
        // lengthen the wait.
        if (::poll(&p, 1, left) < 0 && errno != EINTR) return result;
    }
    FileDescriptor peer(connection);

    result.peerUid = peerUid(peer.get());
    if (!isOwnUser(result.peerUid)) {
        result.status = ReceiveStatus::refusedPeer;
        return result;
    }

    // Set ahead, so that each early return below, the timeout included, reports a connection that
    // brought no valid line.
    result.status = ReceiveStatus::malformed;
    auto readUntil = Clock::now() + readLimit;
    std::string line;
    std::vector<char> chunk(1 << 16);
    for (;;) {
        LineState state = readAvailable(peer.get(), line, chunk);
        if (state == LineState::complete) break;
        if (state == LineState::broken) return result;
        int left = remainingMilliseconds(readUntil);
        if (left == 0) return result;
        struct pollfd p = {peer.get(), POLLIN, 0};
        if (::poll(&p, 1, left) < 0 && errno != EINTR) return result;
    }
    if (auto message = decode(line)) {
        result.status = ReceiveStatus::received;
        result.message = std::move(*message);
    }
    return result;
}

// MARK: Server

Server::Server(Listener listener, Options options) : listener_(std::move(listener)), options_(options) {
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    // With zero, run would never watch the listener and no sender would be served.
    if (options_.maxConnections == 0) options_.maxConnections = 1;
}

Server::~Server() {
    if (stopFd_ >= 0) ::close(stopFd_);
}

// Wakes run from its poll, also from another thread. The counter is never read back, so the signal
// stays: a stop() before run makes it return at its first poll.
void Server::stop() {
    const std::uint64_t one = 1;
    while (::write(stopFd_, &one, sizeof one) < 0 && errno == EINTR) {}
}

// Serves its connections on the calling thread until stop() or a failed poll. `deliver` runs
// inside the loop, so while it works no other connection is read and no deadline is checked. Lines
// still unfinished at the end are dropped.
void Server::run(const std::function<void(Message)>& deliver) {
    struct Connection {
        FileDescriptor fd;
        Clock::time_point deadline;
        std::string line;
    };
    std::vector<Connection> connections;
    std::vector<char> chunk(1 << 16);
    std::vector<struct pollfd> watched;
    for (;;) {
        // The stop signal, the listener while there is room, then every
        // open connection, in the order they came.
        watched.clear();
        watched.push_back({stopFd_, POLLIN, 0});
        const bool room = connections.size() < options_.maxConnections;
        // poll ignores a negative descriptor. A full server thus leaves new senders in the
        // backlog, while the listener keeps its slot and the connections still start at index 2.
        watched.push_back({room ? listener_.fd() : -1, POLLIN, 0});
        for (const auto& connection : connections) watched.push_back({connection.fd.get(), POLLIN, 0});
        int timeout = -1;  // nothing to time out: wait for an event alone
        for (const auto& connection : connections) {
            // The nearest deadline wins: with 300 and 120 ms left, the timeout goes from -1 to 300
            // to 120.
            const int left = remainingMilliseconds(connection.deadline);
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        if (::poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) return;
        if (watched[0].revents != 0) return;

        // Finished connections are only marked here, because removing one now would break the
        // match between `connections[i]` and `watched[i + 2]`.
        std::vector<bool> done(connections.size(), false);
        for (size_t i = 0; i < connections.size(); ++i) {
            if (watched[i + 2].revents == 0) continue;
            Connection& connection = connections[i];
            const LineState state = readAvailable(connection.fd.get(), connection.line, chunk);
            if (state == LineState::incomplete) continue;
            done[i] = true;
            if (state == LineState::complete) {
                if (auto message = decode(connection.line)) deliver(std::move(*message));
            }
        }
        const auto now = Clock::now();
        for (size_t i = 0; i < connections.size(); ++i) {
            // The deadline runs from the accept and data does not extend it, so a sender that
            // trickles bytes cannot hold its place for ever.
            if (connections[i].deadline <= now) done[i] = true;
        }
        size_t kept = 0;
        // Moves the survivors forward in their order: if only the second of three is done, the
        // third moves to index 1 and the resize to 2 drops the rest.
        for (size_t i = 0; i < connections.size(); ++i) {
            if (!done[i]) connections[kept++] = std::move(connections[i]);
        }
        connections.resize(kept);

        // New connections come last because `watched` has no entries for them; they are first
        // polled in the next round. `room` is from before the clean-up, so a server that was full
        // accepts again one round later.
        if (room && watched[1].revents != 0) {
            while (connections.size() < options_.maxConnections) {
                FileDescriptor peer(acceptWaiting(listener_.fd()));
                if (!peer) break;
                // Another user's sender is dropped before anything is read.
                if (!isOwnUser(peerUid(peer.get()))) continue;
                connections.push_back({std::move(peer), Clock::now() + options_.readLimit, {}});
            }
        }
    }
}

// MARK: Sender

std::optional<int> listenerProcess(const std::optional<FileURL>& socketPath, milliseconds limit) {
    auto path = socketPath ? socketPath : standardSocketPath();
    if (!path) return std::nullopt;
    FileDescriptor fd;
    // This connection closes without sending a line, which readAvailable on the other side reports
    // as broken, so the question delivers no message.
    if (connectTo(*path, limit, fd) != Connection::connected) return std::nullopt;
    auto credentials = peerCredentials(fd.get());
    // Linux reports pid 0 for a process that is not visible in the caller's PID namespace.
    if (!credentials || credentials->pid <= 0) return std::nullopt;
    return static_cast<int>(credentials->pid);
}

SendResult send(const Message& message, const SendOptions& options) {
    auto line = encode(message);
    if (!line) return SendResult::failed;
    auto path = options.socketPath ? options.socketPath : standardSocketPath();
    if (!path) return SendResult::failed;

    // One try. Nothing means that nobody listens, the sole outcome that leads to a launch or
    // another try; a busy or refusing listener is a final answer, since a second application would
    // not help.
    auto attempt = [&]() -> std::optional<SendResult> {
        FileDescriptor fd;
        switch (connectTo(*path, options.writeLimit, fd)) {
        case Connection::nobody:
            return std::nullopt;
        case Connection::refused:
            return SendResult::refusedPeer;
        case Connection::busy:
        case Connection::failed:
            return SendResult::failed;
        case Connection::connected:
            break;
        }
        // Delivered means that the kernel took the whole line. The listener sends no answer, so a
        // line it later rejects goes unnoticed here.
        if (!writeAll(fd.get(), *line, Clock::now() + options.writeLimit)) return SendResult::failed;
        ::shutdown(fd.get(), SHUT_WR);
        return SendResult::delivered;
    };

    if (auto result = attempt()) return *result;
    // Without an application path a missing listener is final, and no retry takes place.
    const bool launched =
        !options.applicationPath.empty() &&
        (options.launcher ? options.launcher(options.applicationPath) : launchApplication(options.applicationPath));
    if (!launched) {
        return SendResult::noListener;
    }
    auto until = Clock::now() + options.retryFor;
    auto pause = milliseconds(25);
    while (Clock::now() < until) {
        // The pauses run 25, 50, 100 and then 200 ms, each cut to the time left: an application
        // that starts quickly is reached soon, and a slow one is not asked constantly.
        std::this_thread::sleep_for(std::min<milliseconds>(pause, milliseconds(remainingMilliseconds(until))));
        if (auto result = attempt()) return *result;
        pause = std::min(pause * 2, milliseconds(200));
    }
    return SendResult::noListener;
}

}  // namespace Platform::CommandChannel
