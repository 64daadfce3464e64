// marrowfen: the application. It lives in the tray (or, without one, as its
// windows) until it is told to quit, and carries out the commands that the
// file-manager extension sends over the command channel.
//
// Before anything needs a display, the command channel settles who runs: a
// second start hands its command URL (or a reopen) to the running
// application and exits with 0.

#include "Marrowfen/model/AppIdentity.h"
#include "Marrowfen/application/Application.h"
#include "Marrowfen/application/DisplayCheck.h"
#include "Marrowfen/application/LaunchArguments.h"
#include "Marrowfen/widgets/AppIcon.h"
#include "MarrowfenKit/ConfigFile.h"
#include "Platform/CommandChannel.h"
#include "Platform/QuitSignals.h"
#include "Plinthwork/Language.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

using namespace Marrowfen;
namespace Channel = Platform::CommandChannel;

namespace {

// Hands the arguments to the application that runs; the exit status.
int handOver(const LaunchArguments& arguments) {
    const auto result = Channel::send(handOverMessage(arguments));
    if (result == Channel::SendResult::delivered) return 0;
    std::fprintf(stderr, "marrowfen: the running application could not be reached.\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = parseLaunchArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!arguments) {
        std::fprintf(stderr, "%s\n", launchUsage());
        return 2;
    }

    // SIGTERM, SIGINT and SIGHUP wait on a pipe from now on; the event loop
    // turns them into the Quit.
    const int signalPipe = Platform::QuitSignals::watch();

    std::optional<Channel::Listener> listener;
    try {
        listener.emplace(Channel::Listener::openStandard());
    } catch (const std::system_error& error) {
        if (Channel::isAlreadyListening(error)) return handOver(*arguments);
        std::fprintf(stderr, "marrowfen: the command channel cannot be opened.\n");
        return 1;
    }

    if (!DisplayCheck::environmentNamesDisplay()) {
        std::fprintf(stderr, "%s\n", DisplayCheck::noDisplayMessage());
        return 1;
    }
    std::optional<DisplayCheck::FailureGuard> displayGuard(std::in_place);
    QApplication app(argc, argv);
    displayGuard.reset();

    const AppIdentity identity = AppIdentity::current();
    // Qt names the tray item (its StatusNotifierItem title, which the
    // desktop shows in its list of tray items) and the X11 window class
    // after the application; the window instance stays the program's name,
    // which leads the desktop to the desktop entry.
    QApplication::setApplicationName(identity.appName());
    QApplication::setApplicationDisplayName(identity.appName());
    QApplication::setApplicationVersion(identity.appVersion());
    // The desktop entry the desktop shows the windows under, and its icon.
    QApplication::setDesktopFileName(QString::fromLatin1(desktopEntryId));
    QApplication::setWindowIcon(applicationIcon());
    QApplication::setQuitOnLastWindowClosed(false);
    // An application bundle whose one localization is English, before the
    // first menu is built.
    Plinthwork::useBundleFacts(std::make_unique<Plinthwork::StatedBundleFacts>(
        QStringList{QStringLiteral("en")}, Plinthwork::StatedBundleFacts::Kind::applicationBundle));

    // The settings file and the journals: the standard ones, or those of
    // the test-only home folder.
    namespace ConfigFile = MarrowfenKit::ConfigFile;
    using MarrowfenKit::JournalFolder;
    const std::optional<Platform::FileURL> testHome =
        arguments->testHome ? std::optional(Platform::FileURL(*arguments->testHome)) : std::nullopt;
    Application application(testHome ? ConfigFile::standardURL(*testHome) : ConfigFile::standardURL(),
                            testHome ? JournalFolder::standard(*testHome) : JournalFolder::standard(),
                            [] { QApplication::quit(); });
    // The receiver owns the listener from here; when main returns it stops
    // and the socket is removed.
    application.commandReceiver().attach(std::move(*listener));
    MarrowfenApp& shell = application.shell();

    // SIGTERM, SIGINT and SIGHUP take the same way out as Quit.
    QSocketNotifier signalWatch(signalPipe, QSocketNotifier::Read);
    QObject::connect(&signalWatch, &QSocketNotifier::activated, &shell, [&shell, signalPipe] {
        if (!Platform::QuitSignals::take(signalPipe).empty()) shell.quit();
    });
    // A quit that the desktop asks for (the session ends) too.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &shell, [&shell] { shell.quit(); });

    application.launch(arguments->commandURL);
    const int status = QApplication::exec();

    // A probe or feed read still on the network is abandoned, not waited out,
    // before the exit handlers (the TLS library's among them) run.
    application.stopNetwork();
    return status;
}
