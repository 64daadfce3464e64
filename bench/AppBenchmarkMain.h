#pragma once
// The main() of an application benchmark: a QApplication on the offscreen
// platform (unless QT_QPA_PLATFORM names another), then the benchmarks the
// command line selects.

#include <QApplication>
#include <benchmark/benchmark.h>

#include <functional>

// `beforeRunning` runs once the application exists (to build fixtures that
// need it); a nonzero answer ends the program with that status.
inline int runApplicationBenchmarks(int argc, char** argv, const std::function<int()>& beforeRunning = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (beforeRunning) {
        if (const int status = beforeRunning()) return status;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
