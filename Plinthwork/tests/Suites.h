#pragma once
// Each test class runs from main() with QTest::qExec; these start them.

int runGuardedPosterTests(int argc, char** argv);
int runLanguageTests(int argc, char** argv);
int runMenuCommandsTests(int argc, char** argv);
int runWindowHelpersTests(int argc, char** argv);
