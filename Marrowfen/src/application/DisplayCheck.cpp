/*
 * Turns a fatal Qt message into one plain line on standard error and exit status 1 for as long as
 * a FailureGuard lives. Separately, it tells from three environment variables whether a display is
 * named at all.
 */
#include "Marrowfen/application/DisplayCheck.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace Marrowfen::DisplayCheck {

namespace {

// There is one slot, so one guard at a time: a second inside the first would store
// holdPlatformFailures here and make it call itself.
QtMessageHandler previousHandler = nullptr;

void holdPlatformFailures(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", noDisplayMessage());
        std::fflush(stderr);
        // Returning would let Qt abort the process. _Exit flushes no streams, hence the fflush
        // before it.
        std::_Exit(1);
    }
    // The platform plug-in's complaints about the display come before its
    // fatal message; they would only repeat the one line above.
    const QByteArray category(context.category ? context.category : "");
    if (category.startsWith("qt.qpa")) return;
    if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

const char* noDisplayMessage() {
    return "marrowfen: no display found; start it in a desktop session.";
}

bool environmentNamesDisplay(const std::function<QString(const char*)>& lookup) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        // A variable that is set but empty counts as absent.
        if (!lookup(name).isEmpty()) return true;
    }
    return false;
}

bool environmentNamesDisplay() {
    return environmentNamesDisplay([](const char* name) { return qEnvironmentVariable(name); });
}

FailureGuard::FailureGuard() {
    previousHandler = qInstallMessageHandler(holdPlatformFailures);
}

FailureGuard::~FailureGuard() {
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

}  // namespace Marrowfen::DisplayCheck
