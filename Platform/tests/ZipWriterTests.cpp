#include "Platform/FileSystem.h"
#include "Platform/ZipWriter.h"

#include <gtest/gtest.h>

#include "TempDir.h"
#include "ZipReading.h"

using Platform::FileURL;
namespace ZipWriter = Platform::ZipWriter;

TEST(ZipWriter, ContentsWithoutTheParent) {
    TestSupport::TempDir dir;
    dir.file("Archive/x/y.txt", "y");
    dir.file("Archive/a.txt", "a");
    auto result = ZipWriter::runArchiverArguments(
        {"-c", "-k", "--norsrc", "--noextattr", "--noacl", (dir / "Archive").path(), (dir / "out.zip").path()});
    EXPECT_EQ(result.exitStatus, 0);
    std::vector<std::string> names;
    for (const auto& e : TestSupport::readZip((dir / "out.zip").path())) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "x/", "x/y.txt"}));
}

TEST(ZipWriter, RefusalsAndFailures) {
    TestSupport::TempDir dir;
    auto source = dir.file("src.txt", "s");
    auto existing = dir.file("existing.zip", "keep");
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    const Case cases[] = {
        {{"-x", "-k", source.path(), (dir / "a.zip").path()}, 64},
        {{"-c", "-k", "--rsrc", source.path(), (dir / "a.zip").path()}, 64},
        {{"-c", "-k", "relative", (dir / "a.zip").path()}, 64},
        {{"-c", "-k", (dir / "missing").path(), (dir / "a.zip").path()}, 1},
        {{"-c", "-k", source.path(), existing.path()}, 1},
    };
    for (const auto& c : cases) {
        auto result = ZipWriter::runArchiverArguments(c.arguments);
        EXPECT_EQ(result.exitStatus, c.status) << c.arguments[2];
        EXPECT_FALSE(result.standardError.empty());
    }
    EXPECT_EQ(Platform::FileSystem::readFile(existing), "keep");
    // A failed write leaves no partial archive.
    EXPECT_FALSE(Platform::FileSystem::existsNoFollow(dir / "a.zip"));
}
