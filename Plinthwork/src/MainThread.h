#pragma once
// Everything in this library runs on the main thread; a call from another
// thread is a programming error and stops the program.

#include <QCoreApplication>
#include <QThread>

namespace Plinthwork::Detail {

inline void requireMainThread(const char* where) {
    auto* app = QCoreApplication::instance();
    if (app != nullptr && QThread::currentThread() != app->thread()) {
        qFatal("%s must run on the main thread", where);
    }
}

}  // namespace Plinthwork::Detail
