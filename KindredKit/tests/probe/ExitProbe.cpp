// Exits while a feed refresh is inside a TLS handshake, for the test that
// checks that leaving the program never pulls the TLS library out from
// under the refresh thread. Built as a program of its own: the test binary
// sets TLS up for its loopback server when it loads, which would hide the
// fault. Usage: KindredKitExitProbe <cache folder>; exits with 0 when all
// went well (the sanitizers make it fail otherwise).

#include "KindredKit/KindredList.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

using namespace KindredKit;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    ::alarm(30);  // a probe that hangs ends, and fails, within 30 s

    // A server that takes connections into its backlog and never answers.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 3;
    }
    const std::string port = std::to_string(ntohs(address.sin_port));

    const CurlTransport curl({std::nullopt, {"feed.example:" + port + ":127.0.0.1"}});
    KindredLoader loader{
        "https://feed.example:" + port + "/mac/kindred.json",
        Platform::FileURL(argv[1]),
        [] { return std::optional<std::string>(); },
        [] { return KindredDate(std::chrono::duration<double>(1800000000.0)); },
        // Short time-outs keep the wait at exit short.
        [curl](const HTTPRequest& request) {
            HTTPRequest quick = request;
            quick.timeout = std::chrono::seconds(1);
            quick.resourceTimeout = std::chrono::seconds(2);
            return curl(quick);
        },
    };
    // Never destroyed: the refresh is still running when the program exits.
    static auto* list =
        new KindredList(KindredConfig("probe", std::nullopt, Distribution::direct, std::nullopt, NetworkUse::allowed),
                        loader, KindredList::MemoryCopy::unused);
    list->refresh([](std::function<void()>) {});

    // Exit once the transfer has connected (at most 5 s from now).
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, 5000) != 1) return 4;
    std::exit(0);
}
