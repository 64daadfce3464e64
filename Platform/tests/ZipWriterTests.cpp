#include "Platform/InstallLayout.h"
#include "Platform/FileSystem.h"
#include "Platform/Process.h"
#include "Platform/ZipWriter.h"

#include <clocale>
#include <cstdint>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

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
    // The same answers here and from the writer program.
    for (auto run : {ZipWriter::runArchiverArguments, ZipWriter::runArchiverProgram}) {
        for (const auto& c : cases) {
            auto result = run(c.arguments);
            EXPECT_EQ(result.exitStatus, c.status) << c.arguments[2];
            EXPECT_FALSE(result.standardError.empty());
        }
    }
    EXPECT_EQ(Platform::FileSystem::readFile(existing), "keep");
    // A failed write leaves no partial archive.
    EXPECT_FALSE(Platform::FileSystem::existsNoFollow(dir / "a.zip"));
}

namespace {

// The lines a Python script prints about `archive` (its first argument),
// run under `locale`. Fails the test when the script fails.
std::vector<std::string> pythonLines(const char* script, const std::string& archive,
                                     const std::string& locale = "C.UTF-8") {
    auto result = Platform::Process::run(
        "/usr/bin/env", {"LC_ALL=" + locale, "LANG=" + locale, "/usr/bin/python3", "-c", script, archive});
    if (!result) {
        ADD_FAILURE() << "python3 is not installed (scripts/setup installs it)";
        return {};
    }
    EXPECT_EQ(result->exitStatus, 0) << result->standardError;
    std::vector<std::string> lines;
    std::istringstream in(result->standardOutput);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What a reader outside the project makes of an archive: each entry as
// "<UTF-8 flag> <method> <name bytes in hex>", Python's zipfile reading it
// under the locale `locale`. Fails the test when the reader refuses it.
std::vector<std::string> pythonListing(const std::string& archive, const std::string& locale) {
    static const char* script = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    if z.testzip() is not None:
        sys.exit("damaged entry")
    for i in z.infolist():
        utf8 = i.flag_bits & 0x800
        print(1 if utf8 else 0, i.compress_type, i.filename.encode("utf-8" if utf8 else "cp437").hex())
)";
    return pythonLines(script, archive, locale);
}

std::string hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Bytes that no compressor can shrink.
std::string noise(size_t size) {
    std::string out(size, '\0');
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (auto& c : out) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        c = static_cast<char>(state >> 56);
    }
    return out;
}

// Sets the process's locale for as long as it lives.
class ProcessLocale {
public:
    explicit ProcessLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
        EXPECT_NE(std::setlocale(LC_ALL, name), nullptr) << name;
    }
    ~ProcessLocale() { std::setlocale(LC_ALL, previous_.c_str()); }

private:
    std::string previous_;
};

}  // namespace

TEST(ZipWriter, NamesKeepTheirBytesAndEveryReaderOpensTheArchive) {
    // A Latin-1 name is not UTF-8: stored as it is, without the UTF-8 flag,
    // in either locale, by the writer here and by the writer program.
    ASSERT_TRUE(Platform::Process::isExecutable(
        (Platform::InstallLayout::executableFolder() / ZipWriter::programName).string()));
    TestSupport::TempDir dir;
    const std::string text = "a line of text that deflates well, a line of text that deflates well\n";
    const std::string random = noise(64 * 1024);
    dir.file("in/Folder/na\xEFve.txt", text);
    dir.file("in/Folder/caf\xC3\xA9.txt", text);
    dir.file("in/Folder/d\xE9j\xE0/x.txt", text);
    dir.file("in/Folder/photo.jpg", random);
    const auto source = (dir / "in/Folder").path();
    struct Entry {
        std::string name;
        bool utf8Flag;
        int method;  // 0 stored, 8 deflated
    };
    const std::vector<Entry> expected = {
        {"caf\xC3\xA9.txt", true, 8}, {"d\xE9j\xE0/", false, 0}, {"d\xE9j\xE0/x.txt", false, 8},
        {"na\xEFve.txt", false, 8},   {"photo.jpg", false, 0},  // does not shrink: stored
    };
    std::vector<std::string> expectedListing;
    for (const auto& e : expected) {
        expectedListing.push_back(std::to_string(e.utf8Flag) + " " + std::to_string(e.method) + " " + hex(e.name));
    }

    struct Case {
        const char* locale;
        bool program;
    };
    int index = 0;
    for (const Case c : {Case{"C.UTF-8", false}, Case{"C", false}, Case{"C.UTF-8", true}, Case{"C", true}}) {
        SCOPED_TRACE(std::string(c.locale) + (c.program ? " program" : " here"));
        const auto archive = (dir / ("out" + std::to_string(index++) + ".zip")).path();
        {
            ProcessLocale locale(c.locale);
            const std::vector<std::string> arguments = {"-c",      "-k",   "--norsrc", "--noextattr",
                                                        "--noacl", source, archive};
            auto result =
                c.program ? ZipWriter::runArchiverProgram(arguments) : ZipWriter::runArchiverArguments(arguments);
            ASSERT_EQ(result.exitStatus, 0) << result.standardError;
        }

        bool ok = false;
        auto entries = TestSupport::readZip(archive, &ok);
        EXPECT_TRUE(ok);
        ASSERT_EQ(entries.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(hex(entries[i].name), hex(expected[i].name));
            if (entries[i].type == S_IFREG) {
                EXPECT_EQ(entries[i].contents, i == 4 ? random : text);
            }
        }
        for (const std::string locale : {"C", "C.UTF-8"}) {
            SCOPED_TRACE(locale);
            EXPECT_EQ(pythonListing(archive, locale), expectedListing);
            auto listing = Platform::Process::run(
                "/usr/bin/env", {"LC_ALL=" + locale, "LANG=" + locale, "/usr/bin/unzip", "-l", archive});
            ASSERT_TRUE(listing.has_value()) << "unzip is not installed (scripts/setup installs it)";
            EXPECT_EQ(listing->exitStatus, 0) << listing->standardOutput << listing->standardError;
        }
    }
}

namespace {

// Text that deflates to about a fifth, different all the way through.
std::string text(size_t size, unsigned seed) {
    static const char* words[] = {"alpha ", "beta ", "gamma ", "delta ", "epsilon ", "zeta ", "eta\n", "theta "};
    std::string out;
    uint64_t state = seed * 0x9E3779B97F4A7C15u + 1;
    while (out.size() < size) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        out += words[state % 8];
    }
    out.resize(size);
    return out;
}

// Each entry's compressed size and method from the central directory, as
// Python's zipfile reads them: "<name> <method> <compressed size>".
std::vector<std::string> pythonSizes(const std::string& archive) {
    static const char* script = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    if z.testzip() is not None:
        sys.exit("damaged entry")
    for i in z.infolist():
        print(i.filename, i.compress_type, i.compress_size)
)";
    return pythonLines(script, archive);
}

}  // namespace

TEST(ZipWriter, FilesAreDeflatedInBlocksIntoOneStreamThatEveryReaderReads) {
    // Files around the 256 KiB block: text over many blocks, noise of one
    // block and of more, noise followed by text (its noise is stored inside
    // the deflated stream, its text deflated), noise repeated within reach
    // of deflate's references (it shrinks), an empty file, small text and
    // noise, files of exactly one and two blocks and one byte more.
    TestSupport::TempDir dir;
    const size_t block = 256 * 1024;
    const std::string bigText = text(3 * block + 12345, 1);
    const std::string head = noise(2 * block + 999);
    const std::string mixed = head + text(4 * block, 2);
    std::string repeated;
    while (repeated.size() < block / 2) repeated += noise(8192);
    struct File {
        std::string name;
        std::string contents;
        int method;
        size_t mostCompressed;  // at most this many bytes in the archive
    };
    // Noise in a deflated stream costs five bytes per stored block of 64 KiB
    // at most, in each block of the file.
    auto framed = [block](size_t size) { return size + 5 * (size / 65535 + 1) + 5 * (size / block); };
    const std::vector<File> files = {
        {"a-text.txt", bigText, 8, bigText.size() / 3},
        {"b-noise.bin", noise(block), 0, block},
        {"c-noise-more.bin", noise(block + 1), 8, framed(block + 1)},
        {"d-mixed.bin", mixed, 8, framed(head.size()) + 4 * block / 3},
        {"e-repeated.bin", repeated, 8, repeated.size() / 4},
        {"f-empty", "", 0, 0},
        {"g-small.txt", text(700, 5), 8, 700},
        {"h-small.bin", noise(3000), 0, 3000},
        {"i-one-block.txt", text(block, 3), 8, block / 3},
        {"j-one-more.txt", text(block + 1, 4), 8, block / 3},
        {"k-two-blocks.txt", text(2 * block, 6), 8, 2 * block / 3},
    };
    for (const File& f : files) dir.file("in/" + f.name, f.contents);
    const auto archive = (dir / "out.zip").path();
    auto result = ZipWriter::runArchiverProgram({"-c", "-k", (dir / "in").path(), archive});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;

    // The same contents read from the central directory and read as a
    // stream from the front, entry by entry.
    for (auto reading : {TestSupport::ZipReading::seeking, TestSupport::ZipReading::streaming}) {
        bool ok = false;
        auto entries = TestSupport::readZip(archive, &ok, reading);
        EXPECT_TRUE(ok);
        ASSERT_EQ(entries.size(), files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(entries[i].name, files[i].name);
            EXPECT_TRUE(entries[i].contents == files[i].contents) << files[i].name;
        }
    }
    const auto sizes = pythonSizes(archive);
    ASSERT_EQ(sizes.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        std::istringstream line(sizes[i]);
        std::string name;
        int method = -1;
        size_t compressed = 0;
        line >> name >> method >> compressed;
        EXPECT_EQ(method, files[i].method) << name;
        EXPECT_LE(compressed, files[i].mostCompressed) << name;
        if (method == 0) {
            EXPECT_EQ(compressed, files[i].contents.size()) << name;
        }
    }
}
