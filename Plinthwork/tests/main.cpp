// One test binary for the menu commands library: runs every test class and
// fails when any of them fails.

#include "Suites.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    for (auto run : {runGuardedPosterTests, runLanguageTests, runMenuCommandsTests, runWindowHelpersTests}) {
        if (run(argc, argv) != 0) ++failed;
    }
    return failed == 0 ? 0 : 1;
}
