#pragma once
// The command channel: how the file-manager extension hands a command URL to
// the application.
//
// The application listens on a Unix socket in a folder only its user can
// enter (mode 0700): "$XDG_RUNTIME_DIR/marrowfen/command.sock", or, without a
// runtime folder, "marrowfen-command/command.sock" in the user's cache
// folder. Both ends check the other's user id (SO_PEERCRED) and talk only to
// themselves. The listening socket is also the single-instance lock: a second
// listener on the same path is refused while the first is alive.
//
// One connection carries one command, written as one line:
//
//     <command URL>[ " activate"] LF
//
// The URL is already percent-encoded, so it holds no space, line break or
// NUL; " activate" asks the application to come to the front. A line longer
// than maxLineBytes, a line without its final LF, or any other text after the
// URL is refused as a whole: a command arrives complete or not at all.
//
// Errors: opening a listener throws std::system_error; sending and receiving
// report in their result (SendResult, ReceiveStatus), since a missing or
// foreign peer is an expected answer, not a fault.

#include "Platform/FileURL.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace Platform::CommandChannel {

// Room for the largest command the extension writes: 2000 items, a target
// and a folder option of at most PATH_MAX bytes each, every byte
// percent-encoded, plus the rest of the URL.
inline constexpr std::size_t maxLineBytes = 32 * 1024 * 1024;

struct Message {
    std::string url;
    bool activate = false;

    friend bool operator==(const Message&, const Message&) = default;
};

// The line that carries `message`, with its final LF; nullopt when the URL is
// empty, holds a space, CR, LF or NUL, or makes the line too long.
std::optional<std::string> encode(const Message& message);
// The message of one line (without its LF); nullopt when it is malformed.
std::optional<Message> decode(std::string_view line);

// The folder that holds the socket, created with mode 0700 when missing (its
// parents too, in the cache folder). An existing folder must be a real folder
// (not a symbolic link) owned by this user; a group or other permission on it
// is taken away, and anything in it that belongs to another user (left while
// it was open to others) is removed. nullopt when no such folder can be had.
std::optional<FileURL> privateFolder();
// privateFolder() + "command.sock"; nullopt when the folder cannot be had or
// the path is too long for a Unix socket.
std::optional<FileURL> standardSocketPath();

enum class ReceiveStatus {
    received,     // `message` holds the command
    noCommand,    // no connection came in time
    refusedPeer,  // the sender runs as another user; nothing was read
    malformed,    // too long, cut short, timed out, or not a command line
};

struct Received {
    ReceiveStatus status = ReceiveStatus::noCommand;
    Message message;
    // The user id of the sender, when a connection was accepted.
    std::optional<unsigned> peerUid;
};

// The application's end. Opening it binds the socket; closing it removes the
// socket file again (only when it is still the one it made).
class Listener {
public:
    // Listens at `socketPath`. A socket file nobody answers on is a leftover
    // of a program that ended and is replaced. The socket's folder is locked
    // while the listener lives, so of two listeners started at once only one
    // wins.
    //
    // Throws std::system_error naming the failing call: with EADDRINUSE when
    // another listener answers on that path (see isAlreadyListening), with
    // the call's errno when the socket cannot be made (ENAMETOOLONG for a
    // path too long for a socket, ENOTSOCK when something else is there).
    static Listener open(const FileURL& socketPath);
    // open(standardSocketPath()); ENOENT when there is no standard path.
    static Listener openStandard();

    Listener(Listener&& other) noexcept;
    Listener& operator=(Listener&& other) noexcept;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener();

    // The listening socket, for an event loop to watch for readability.
    int fd() const { return fd_; }
    const FileURL& path() const { return path_; }

    // Waits up to `wait` for a connection (zero: only one already pending),
    // accepts it, checks its user and reads its one line, giving the sender
    // at most `readLimit` to deliver it. The connection is closed afterwards.
    Received receive(std::chrono::milliseconds wait = std::chrono::milliseconds(0),
                     std::chrono::milliseconds readLimit = std::chrono::seconds(10));

private:
    Listener(int fd, int lockFd, FileURL path, unsigned long long device, unsigned long long inode);
    void close();

    int fd_ = -1;
    int lockFd_ = -1;
    FileURL path_;
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
};

// Serves a listener for a program that takes commands for as long as it
// runs. Connections are accepted and read side by side, so a sender that
// connects and stalls holds up no other sender: each connection has
// `readLimit` to deliver its line and is dropped after it, and at most
// `maxConnections` are open at once (more wait in the listener's queue).
// Between events it waits in poll() for a connection, a line, the nearest
// deadline or stop(); while nothing happens it does not wake at all.
class Server {
public:
    struct Options {
        std::chrono::milliseconds readLimit = std::chrono::seconds(2);
        std::size_t maxConnections = 32;
    };

    // Throws std::system_error when the stop signal cannot be made.
    explicit Server(Listener listener, Options options);
    explicit Server(Listener listener) : Server(std::move(listener), Options{}) {}
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

    const Listener& listener() const { return listener_; }

    // Serves until stop(), calling `deliver` with each command received, in
    // the order their lines complete; refused senders, malformed lines and
    // connections that run out of time are dropped without a word. Blocks:
    // call it on a thread of its own.
    void run(const std::function<void(Message)>& deliver);
    // Makes run() return soon (at once when it waits). Any thread.
    void stop();

private:
    Listener listener_;
    Options options_;
    int stopFd_ = -1;
};

// Whether `error`, thrown by Listener::open, says that another listener
// already answers on the path (the application is running).
bool isAlreadyListening(const std::system_error& error);

struct SendOptions {
    // Where the application listens; standardSocketPath() when empty.
    std::optional<FileURL> socketPath;
    // The program to start when nobody listens (in a session of its own, its
    // standard streams on /dev/null); nothing is started when empty.
    std::string applicationPath;
    // How long to keep trying after starting it.
    std::chrono::milliseconds retryFor = std::chrono::seconds(5);
    // How long writing the whole line may take before the send is given up;
    // it also bounds each connect to a listener too busy to accept.
    std::chrono::milliseconds writeLimit = std::chrono::seconds(10);
    // Starts the program at `applicationPath`; true when it started. Empty:
    // the standard launcher (detached, in a session of its own, its
    // standard streams on /dev/null).
    std::function<bool(const std::string& applicationPath)> launcher;
};

enum class SendResult {
    delivered,    // the whole line was written to a listener of this user
    noListener,   // nobody listened, also after starting the application
    refusedPeer,  // the listener runs as another user; nothing was written
    failed,       // bad message, no socket path, a listener too busy to accept, or the write broke off
};

// The process listening at `socketPath` (standardSocketPath() when none),
// when a listener of this user accepts a connection within `limit`: the
// process that opened the listener, so the application that runs while it
// answers. Nothing is written; the listener sees a connection end at once.
// Lets another process tell whether a caller is the running application.
std::optional<int> listenerProcess(const std::optional<FileURL>& socketPath = std::nullopt,
                                   std::chrono::milliseconds limit = std::chrono::milliseconds(500));

// The sender's end: connects, checks the listener's user, writes the line.
// When nobody listens it starts the application (detached, once) and keeps
// trying for `retryFor`. Never reports anything itself.
SendResult send(const Message& message, const SendOptions& options = {});

}  // namespace Platform::CommandChannel
