// What the user reads when a zip fails: the items and the archive's place,
// never the zipper's temporary folder.

#include "MarrowfenKit/FileOpError.h"
#include "MarrowfenKit/Zipper.h"
#include "Platform/FileSystem.h"

#include <gtest/gtest.h>

#include "TempDir.h"

using MarrowfenKit::FileOpError;
using Platform::FileURL;
namespace Zipper = MarrowfenKit::Zipper;

TEST(ZipperMessages, ErrorsNameTheItemsAndTheArchiveNotTheTemporaryFolder) {
    TestSupport::TempDir dir;
    auto a = dir.file("docs/a.txt", "a");
    auto b = dir.file("docs/b", "b");
    auto out = dir.folder("out");
    // An archiver that fails reading one staged copy and writing the
    // archive, and names the paths it was given, as a real one does.
    auto failing = [](const std::vector<std::string>& arguments) {
        const std::string& staging = arguments[arguments.size() - 2];
        const std::string& archive = arguments.back();
        return Zipper::DittoOutcome{1, "Couldn't read “" + staging +
                                           "/b/inner”: Input/output error\n"
                                           "Couldn't write “" +
                                           archive +
                                           "”: No space left on device\n"
                                           "Couldn't open “" +
                                           staging + "”\n"};
    };
    try {
        Zipper::zip({a, b}, out, failing);
        FAIL() << "the zip should fail";
    } catch (const FileOpError& e) {
        const std::string text = e.text();
        EXPECT_EQ(text.find(".marrowfen-zip"), std::string::npos) << text;
        EXPECT_NE(text.find("Couldn't read “" + b.path() + "/inner”"), std::string::npos) << text;
        const std::string archive = out.appending("Archive.zip").path();
        EXPECT_NE(text.find("Couldn't write “" + archive + "”"), std::string::npos) << text;
        EXPECT_NE(text.find("Couldn't open “" + archive + "”"), std::string::npos) << text;
    }
    EXPECT_FALSE(Platform::FileSystem::existsNoFollow(out.appending("Archive.zip")));
}
