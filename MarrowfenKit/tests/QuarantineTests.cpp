#include "MarrowfenKit/FileOpError.h"
#include "MarrowfenKit/Quarantine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "TempDir.h"

using MarrowfenKit::FileOpError;
using MarrowfenKit::QuarantineInfo;
using MarrowfenKit::QuarantineRecord;
using Platform::FileURL;
namespace Quarantine = MarrowfenKit::Quarantine;
using Quarantine::Recursion;
using namespace std::chrono;
using namespace std::string_literals;

namespace {

bool userAttributesWork(const TestSupport::TempDir& dir) {
    auto probe = dir.file(".probe");
    return Platform::ExtendedAttributes::system().set(probe.path(), "probe", "x") == 0;
}

void flag(const FileURL& url, std::string_view value) {
    ASSERT_EQ(Platform::ExtendedAttributes::system().set(url.path(), Quarantine::attribute, value), 0);
}

std::optional<std::string> attributeOf(const FileURL& url) {
    return Platform::ExtendedAttributes::system().get(url.path(), Quarantine::attribute);
}

// The real attributes, except that the removal numbered `failingRemoval`
// (counted from 1) fails with EIO.
class FailingRemoval : public Platform::ExtendedAttributes::Access {
public:
    explicit FailingRemoval(int failingRemoval) : failing_(failingRemoval) {}
    int remove(const std::string& path, std::string_view name) const override {
        if (++removals_ == failing_) return EIO;
        return Access::remove(path, name);
    }

private:
    int failing_;
    mutable int removals_ = 0;
};

}  // namespace

TEST(Quarantine, ParsesDateAndAgent) {
    const sys_seconds jan12 = sys_days(2024y / January / 12) + 21h + 44min + 35s;
    struct Case {
        std::string text;
        std::optional<sys_seconds> date;
        std::optional<std::string> agent;
    } cases[] = {
        {"0083;65a1b2c3;Safari;F643CD5F-6071-46AB-83AB-390BA944DEC5", jan12, "Safari"},
        {"0083;65A1B2C3;Safari", jan12, "Safari"},
        {"0083;+65a1b2c3", jan12, std::nullopt},
        {"0083", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"0083;;Chrome", std::nullopt, "Chrome"},
        {"0083;65a1b2c3;", jan12, std::nullopt},
        {"0083;65a1b2c3;Safari\n\0"s, jan12, "Safari"},
        {" \n0083;65a1b2c3;Safari ", jan12, "Safari"},
        {"0083;65a1b2cg;Safari", std::nullopt, "Safari"},
        {"0083;+;Safari", std::nullopt, "Safari"},
        {"0083;-1;Safari", std::nullopt, "Safari"},
        {"0083;10000000000000000;x", std::nullopt, "x"},  // 2^64 does not fit
        {"0083;0;x", sys_seconds{}, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QuarantineInfo info = Quarantine::parse(c.text);
        EXPECT_EQ(info.raw, c.text);
        EXPECT_EQ(info.date, c.date);
        EXPECT_EQ(info.agent, c.agent);
        EXPECT_TRUE(info.whereFrom.empty());
    }
}

TEST(Quarantine, ReadsInfoWithWhereFromsAndRefusesNonUtf8) {
    TestSupport::TempDir dir;
    if (!userAttributesWork(dir)) GTEST_SKIP() << "no user extended attributes here";
    auto file = dir.file("a.zip");
    flag(file, "0083;65a1b2c3;Safari;");
    const std::string whereFroms =
        R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><array>)"
        R"(<string>https://example.com/a.zip</string><string></string><string>https://example.com/</string>)"
        R"(</array></plist>)";
    ASSERT_EQ(Platform::ExtendedAttributes::system().set(file.path(), Quarantine::whereFromAttribute, whereFroms), 0);

    auto info = Quarantine::read(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->agent, "Safari");
    EXPECT_EQ(info->whereFrom, (std::vector<std::string>{"https://example.com/a.zip", "https://example.com/"}));

    EXPECT_EQ(Quarantine::read(dir.file("plain")), std::nullopt);
    auto odd = dir.file("odd");
    flag(odd, "0083;\xff\xfe;x");
    EXPECT_EQ(Quarantine::read(odd), std::nullopt);
    EXPECT_EQ(Quarantine::flagged({odd}, Recursion::itemsOnly), std::vector<FileURL>{odd});
}

TEST(Quarantine, FlaggedWalksBelowFoldersOnlyWhenAsked) {
    TestSupport::TempDir dir;
    if (!userAttributesWork(dir)) GTEST_SKIP() << "no user extended attributes here";
    auto folder = dir.folder("Downloads");
    dir.file("Downloads/clean.txt");
    auto inner = dir.file("Downloads/sub/.hidden.pkg");
    flag(inner, "0081;65a1b2c3;;");
    // A link to a flagged file: Linux keeps no user attributes on links, so
    // the link is not flagged, and the walk does not enter linked folders.
    ASSERT_EQ(::symlink(inner.path().c_str(), (dir / "Downloads/link").path().c_str()), 0);
    ASSERT_EQ(::symlink((dir / "Downloads/sub").path().c_str(), (dir / "Downloads/sublink").path().c_str()), 0);

    EXPECT_EQ(Quarantine::flagged({folder}, Recursion::intoFolders), std::vector<FileURL>{inner});
    EXPECT_TRUE(Quarantine::flagged({folder}, Recursion::itemsOnly).empty());

    flag(folder, "0081;65a1b2c3;;");
    EXPECT_EQ(Quarantine::flagged({folder, inner}, Recursion::intoFolders),
              (std::vector<FileURL>{folder, inner, inner}));
}

TEST(Quarantine, RemoveKeepsExactBytesAndRestoreWritesThemBack) {
    TestSupport::TempDir dir;
    if (!userAttributesWork(dir)) GTEST_SKIP() << "no user extended attributes here";
    auto a = dir.file("a.dmg");
    auto b = dir.file("b.dmg");
    const std::string bytesA("0083;65a1b2c3;Safari;\0\n"s), bytesB("\xff\x01 odd");
    flag(a, bytesA);
    flag(b, bytesB);
    auto link = dir / "link";
    ASSERT_EQ(::symlink("a.dmg", link.path().c_str()), 0);

    auto records = Quarantine::remove({a, dir.file("c.txt"), b, link}, Recursion::itemsOnly);
    EXPECT_EQ(records, (std::vector<QuarantineRecord>{{a.path(), bytesA}, {b.path(), bytesB}}));
    EXPECT_EQ(attributeOf(a), std::nullopt);
    EXPECT_EQ(attributeOf(b), std::nullopt);

    EXPECT_TRUE(Quarantine::restore(records).empty());
    EXPECT_EQ(attributeOf(a), bytesA);
    EXPECT_EQ(attributeOf(b), bytesB);

    // A record whose item is gone gives one problem; the others are still written.
    Platform::FileSystem::removeItem(a);
    auto problems = Quarantine::restore({{a.path(), "x"}, {b.path(), "y"}});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Couldn't block “a.dmg” again: No such file or directory.");
    EXPECT_EQ(attributeOf(b), "y");
    EXPECT_TRUE(Quarantine::restore({}).empty());
}

TEST(Quarantine, FailedRemovalPutsBackWhatWasRemoved) {
    TestSupport::TempDir dir;
    if (!userAttributesWork(dir)) GTEST_SKIP() << "no user extended attributes here";
    auto a = dir.file("a.dmg");
    auto b = dir.file("b.dmg");
    flag(a, "0083;65a1b2c3;Safari;");
    flag(b, "0083;65a1b2c4;Safari;");

    FailingRemoval secondFails(2);
    try {
        Quarantine::remove({a, b}, Recursion::itemsOnly, secondFails);
        FAIL() << "expected a failure";
    } catch (const FileOpError& error) {
        EXPECT_EQ(error, FileOpError::failed("Couldn't unblock “b.dmg”: Input/output error."));
    }
    EXPECT_EQ(attributeOf(a), "0083;65a1b2c3;Safari;");
    EXPECT_EQ(attributeOf(b), "0083;65a1b2c4;Safari;");
}

TEST(Quarantine, FailedRemovalNamesEveryItemLeftUnblocked) {
    // The third removal fails, and so does putting the attribute back on the
    // first two: the error names both of them besides the one that failed.
    TestSupport::TempDir dir;
    if (!userAttributesWork(dir)) GTEST_SKIP() << "no user extended attributes here";
    auto a = dir.file("a.dmg"), b = dir.file("b.dmg"), c = dir.file("c.dmg");
    for (const auto& url : {a, b, c}) flag(url, "0083;65a1b2c3;Safari;");
    struct NothingGoesBack : FailingRemoval {
        NothingGoesBack() : FailingRemoval(3) {}
        int set(const std::string&, std::string_view, std::string_view) const override { return EROFS; }
    } attributes;
    try {
        Quarantine::remove({a, b, c}, Recursion::itemsOnly, attributes);
        FAIL() << "expected a failure";
    } catch (const FileOpError& error) {
        EXPECT_EQ(error, FileOpError::failed("Couldn't unblock “c.dmg”: Input/output error. "
                                             "Couldn't block “a.dmg” again: Read-only file system. "
                                             "Couldn't block “b.dmg” again: Read-only file system."));
    }
    EXPECT_FALSE(attributeOf(a).has_value());
    EXPECT_FALSE(attributeOf(b).has_value());
}

TEST(Quarantine, SetWritesTheTextOrThrows) {
    TestSupport::TempDir dir;
    if (!userAttributesWork(dir)) GTEST_SKIP() << "no user extended attributes here";
    auto file = dir.file("x");
    Quarantine::set("0081;65a1b2c3;Tool;", file);
    EXPECT_EQ(attributeOf(file), "0081;65a1b2c3;Tool;");
    EXPECT_THROW(Quarantine::set("x", dir / "x/below-a-file"), FileOpError);
}
