#pragma once
// Test classes of the application's test binary register themselves here, so
// that adding a test file needs no edit anywhere else:
//
//     class PasteboardTests : public QObject { Q_OBJECT ... };
//     HALVANE_TEST_CLASS(PasteboardTests)
//     #include "PasteboardTests.moc"
//
// `MarrowfenTests` runs every class; `MarrowfenTests <Class> [QtTest options]`
// runs one (CTest runs each class as a test of its own).

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace TestSupport {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

inline std::map<std::string, TestFactory>& testClasses() {
    static std::map<std::string, TestFactory> classes;
    return classes;
}

struct TestClassRegistration {
    TestClassRegistration(const char* name, TestFactory factory) { testClasses().emplace(name, std::move(factory)); }
};

}  // namespace TestSupport

#define HALVANE_TEST_CLASS(Class)                                        \
    static const TestSupport::TestClassRegistration registration##Class{ \
        #Class, [] { return std::unique_ptr<QObject>(std::make_unique<Class>()); }};
