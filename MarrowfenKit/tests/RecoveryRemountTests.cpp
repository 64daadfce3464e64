// A batch rename on a real volume killed half-way, the volume pulled out
// and mounted again under another device number (a USB drive that comes
// back as another device): the start while it is away reports every item
// as left and keeps the journal; the start after it is back puts every item
// under its old or new name and says which.

#include "MarrowfenKit/Recovery.h"
#include "MarrowfenKit/RenameEngine.h"
#include "MarrowfenKit/WorkJournal.h"
#include "Platform/FileSystem.h"

#include "KilledAtStep.h"
#include "LoopVolume.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using MarrowfenKit::JournalFolder;
using MarrowfenKit::Move;
using Platform::FileURL;
namespace FileSystem = Platform::FileSystem;
namespace Recovery = MarrowfenKit::Recovery;
using End = Recovery::Report::End;

namespace {

struct Case {
    const char* name;
    const char* type;
    std::uint64_t imageBytes;
    std::uint64_t step;  // 0..1999 the first phase, 2000..3999 the second
    End end;
};

// Named in test listings by its name alone.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class RecoveryOnARemountedVolume : public testing::TestWithParam<Case> {};

std::string oldName(int i) {
    return "old " + std::to_string(i) + ".txt";
}
std::string newName(int i) {
    return "new " + std::to_string(i) + ".txt";
}

}  // namespace

TEST_P(RecoveryOnARemountedVolume, PutsEveryItemUnderItsOldOrNewName) {
    const Case& c = GetParam();
    constexpr int count = 2000;
    HALVANE_LOOP_VOLUME_OR_SKIP(volume, std::string(c.type), c.imageBytes);
    TestSupport::TempDir dir;
    const JournalFolder journals(dir / "Journals");
    const FileURL folder = volume / "f";
    FileSystem::createDirectory(folder);
    std::vector<Move> moves;
    for (int i = 0; i < count; ++i) {
        // Each holds its own name: items differ in size as well as name.
        FileSystem::createFile(folder.appending(oldName(i)), oldName(i));
        moves.emplace_back(folder.appending(oldName(i)), folder.appending(newName(i)));
    }
    const auto killed = TestSupport::runKilledAt(Platform::Seams::Step::renamed, c.step,
                                                 [&] { MarrowfenKit::RenameEngine::perform(moves, journals); });
    ASSERT_TRUE(killed.count);

    // The drive is away: nothing is found, nothing counts as done, and the
    // journal stays for the start after it is back.
    volume.unmount();
    auto report = Recovery::run(journals);
    ASSERT_EQ(report.renames.size(), 1u);
    EXPECT_EQ(report.renames[0].end, End::partly);
    EXPECT_EQ(report.renames[0].left.size(), std::size_t(count));
    EXPECT_EQ(report.renames[0].finished + report.renames[0].undone, 0u);
    auto notices = Recovery::takeNotices(journals);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text.find("the rename was"), std::string::npos) << notices[0].text;
    EXPECT_NE(notices[0].text.find("wasn't found"), std::string::npos) << notices[0].text;
    EXPECT_EQ(notices[0].tells, Recovery::Notice::Tells::somethingLeft);

    std::string why;
    ASSERT_TRUE(volume.mountAgainElsewhere(why)) << why;
    report = Recovery::run(journals);
    ASSERT_EQ(report.renames.size(), 1u);
    const auto& batch = report.renames[0];
    EXPECT_EQ(batch.end, c.end);
    EXPECT_TRUE(batch.left.empty());
    EXPECT_TRUE(batch.problems.empty());
    EXPECT_EQ(c.end == End::finished ? batch.finished : batch.undone, std::size_t(count));
    notices = Recovery::takeNotices(journals);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, "Halvane was stopped in the middle of renaming 2000 items; the rename was " +
                                   std::string(c.end == End::finished ? "finished." : "undone."));
    EXPECT_EQ(notices[0].tells, Recovery::Notice::Tells::allInPlace);
    EXPECT_TRUE(TestSupport::sortedNames(dir / "Journals").empty());

    // Every item under the name the outcome says, with its own bytes, and
    // nothing else in the folder.
    const auto names = TestSupport::sortedNames(folder);
    EXPECT_EQ(names.size(), std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const FileURL expected = folder.appending(c.end == End::finished ? newName(i) : oldName(i));
        ASSERT_TRUE(FileSystem::existsNoFollow(expected)) << expected.path();
        EXPECT_EQ(FileSystem::readFile(expected), oldName(i));
    }
}

INSTANTIATE_TEST_SUITE_P(LoopMounted, RecoveryOnARemountedVolume,
                         testing::Values(Case{"ext4_first_phase", "ext4", 32u << 20, 1259, End::undone},
                                         Case{"ext4_second_phase", "ext4", 32u << 20, 2000 + 741, End::finished},
                                         Case{"btrfs_first_phase", "btrfs", 128u << 20, 1259, End::undone}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
