// The application's test binary: runs every registered test class, or the one
// named by the first argument, and fails when any of them fails.

#include "TestRegistry.h"

#include <QApplication>
#include <QtTest>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto& classes = TestSupport::testClasses();

    std::vector<char*> args(argv, argv + argc);
    std::string only;
    if (argc > 1 && classes.count(argv[1]) != 0) {
        only = argv[1];
        args.erase(args.begin() + 1);
    } else if (argc > 1 && argv[1][0] != '-') {
        std::fprintf(stderr, "no test class named %s\n", argv[1]);
        return 2;
    }

    int failed = 0;
    for (const auto& [name, make] : classes) {
        if (!only.empty() && name != only) continue;
        auto test = make();
        if (QTest::qExec(test.get(), static_cast<int>(args.size()), args.data()) != 0) ++failed;
    }
    return failed == 0 ? 0 : 1;
}
