/*
 * Checks how mounted volumes are read from mountinfo text and described with the help of sysfs.
 * The text gives the mount points, file system types and options, and decides which mounts are
 * hidden. The device number then leads through "dev/block" in a sysfs tree to the disk, which
 * tells whether the volume is internal, removable or ejectable. The tests build that tree in a
 * temporary folder and pass in its path, so the flags don't depend on the machine's own drives.
 */
#include "Platform/Volumes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "TempDir.h"

namespace Volumes = Platform::Volumes;

namespace {

// Mounts as a desktop system has them: kernel file systems, the root disk,
// a USB stick with a space in its label, an internal card reader, a
// network share, a read-only disc image and one mount point used twice.
constexpr std::string_view fixture =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "23 28 0:22 / /sys rw,relatime - sysfs sysfs rw\n"
    "26 24 0:24 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
    "28 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "40 28 0:40 / /run/user/1000 rw - tmpfs tmpfs rw\n"
    "41 40 0:41 / /run/user/1000/doc rw - fuse.portal portal rw\n"
    "51 28 8:17 / /media/ann/My\\040Stick rw,nosuid,nodev shared:300 master:1 - vfat /dev/sdb1 rw,uid=1000\n"
    "52 28 179:1 / /media/ann/CARD rw - exfat /dev/mmcblk0p1 rw\n"
    "53 28 0:55 / /mnt/share rw - cifs //server/share rw\n"
    "54 28 7:0 / /media/ann/Disc ro - iso9660 /dev/loop0 ro\n"
    "55 28 8:33 / /mnt/twice rw - ext4 /dev/sdc1 rw\n"
    "56 28 8:34 / /mnt/twice rw - xfs /dev/sdc2 rw\n"
    "garbage line\n"
    "57 28 x:y / /mnt/bad rw - ext4 /dev/sdz rw\n";

// Links a "major:minor" number to its device folder, as sysfs does. The target is relative to
// "dev/block", which must exist already; hence the leading "../../" in the calls.
void link(const TestSupport::TempDir& sys, const std::string& device, const std::string& target) {
    ASSERT_EQ(::symlink(target.c_str(), (sys / ("dev/block/" + device)).path().c_str()), 0);
}

}  // namespace

TEST(Volumes, ParsesMountInfoLines) {
    auto entries = Volumes::parseMountInfo(fixture);
    // The fixture has fourteen lines; the garbage line and the one with device "x:y" are dropped
    // without losing the lines around them.
    ASSERT_EQ(entries.size(), 12u);
    const auto& stick = entries[6];
    // The kernel writes a space in a path as the octal escape \040, since spaces separate the
    // fields.
    EXPECT_EQ(stick.mountPoint, "/media/ann/My Stick");
    EXPECT_EQ(stick.fileSystemType, "vfat");
    EXPECT_EQ(stick.source, "/dev/sdb1");
    EXPECT_EQ(stick.major, 8u);
    EXPECT_EQ(stick.minor, 17u);
    // This line has two optional fields, "shared:300" and "master:1", before the " - "; they must
    // neither end up among the options nor shift the fields that follow.
    EXPECT_EQ(stick.mountOptions, (std::vector<std::string>{"rw", "nosuid", "nodev"}));
    EXPECT_EQ(stick.superOptions, (std::vector<std::string>{"rw", "uid=1000"}));
    // Entries 0, 4 and 5 are /proc, the tmpfs at /run/user/1000 and the portal below it; entry 3
    // is the root disk, which stays visible.
    EXPECT_TRUE(Volumes::isHidden(entries[0]));
    EXPECT_TRUE(Volumes::isHidden(entries[4]));
    EXPECT_TRUE(Volumes::isHidden(entries[5]));
    EXPECT_FALSE(Volumes::isHidden(entries[3]));
}

TEST(Volumes, FlagsFromMountOptionsAndSysfs) {
    TestSupport::TempDir sys;
    // sdb: a USB stick; mmcblk0: an internal card reader with removable media;
    // nvme0n1: a fixed internal disk; loop0: a disc image.
    sys.file("devices/pci0000:00/usb2/2-1/host6/block/sdb/removable", "0\n");
    // The links for partitions lead to this folder, while the "removable" file lies one level up,
    // in the folder of the whole disk.
    sys.file("devices/pci0000:00/usb2/2-1/host6/block/sdb/sdb1/partition", "1\n");
    sys.file("devices/platform/mmc0/block/mmcblk0/removable", "1\n");
    sys.file("devices/platform/mmc0/block/mmcblk0/mmcblk0p1/partition", "1\n");
    sys.file("devices/pci0000:00/nvme/nvme0/nvme0n1/removable", "0\n");
    sys.file("devices/pci0000:00/nvme/nvme0/nvme0n1/nvme0n1p2/partition", "2\n");
    sys.file("devices/virtual/block/loop0/removable", "0\n");
    sys.folder("dev/block");
    link(sys, "8:17", "../../devices/pci0000:00/usb2/2-1/host6/block/sdb/sdb1");
    link(sys, "179:1", "../../devices/platform/mmc0/block/mmcblk0/mmcblk0p1");
    link(sys, "259:2", "../../devices/pci0000:00/nvme/nvme0/nvme0n1/nvme0n1p2");
    // The image is mounted as a whole device, so its link leads straight to the disk's folder,
    // without a partition in between.
    link(sys, "7:0", "../../devices/virtual/block/loop0");

    auto volumes = Volumes::volumes(fixture, sys.path());
    std::vector<std::string> paths;
    for (const auto& v : volumes) paths.push_back(v.url.path());
    // The order of the text is kept, the hidden mounts are gone, and the mount point used twice
    // appears once.
    EXPECT_EQ(paths, (std::vector<std::string>{"/", "/media/ann/My Stick", "/media/ann/CARD", "/mnt/share",
                                               "/media/ann/Disc", "/mnt/twice"}));
    struct Expect {
        std::string name;
        // An empty value means unknown. The share (0:55) and the twice-used mount point (8:33 and
        // 8:34) have no link in the tree, so their device flags stay empty, while local and
        // read-only are still told.
        std::optional<bool> internal, removable, ejectable, local, readOnly;
    };
    // In the same order as the paths above, since the two are matched by index.
    const Expect expected[] = {
        {"/", true, false, false, true, false},  // from the text too, though the real root exists
        {"My Stick", false, false, true, true, false},
        {"CARD", true, true, true, true, false},
        {"share", std::nullopt, std::nullopt, std::nullopt, false, false},
        {"Disc", false, false, true, true, true},
        {"twice", std::nullopt, std::nullopt, std::nullopt, true, false},
    };
    for (size_t i = 0; i < volumes.size(); ++i) {
        SCOPED_TRACE(volumes[i].url.path());
        EXPECT_EQ(volumes[i].name, expected[i].name);
        EXPECT_EQ(volumes[i].isInternal, expected[i].internal);
        EXPECT_EQ(volumes[i].isRemovable, expected[i].removable);
        EXPECT_EQ(volumes[i].isEjectable, expected[i].ejectable);
        EXPECT_EQ(volumes[i].isLocal, expected[i].local);
        EXPECT_EQ(volumes[i].isReadOnly, expected[i].readOnly);
        EXPECT_EQ(volumes[i].isBrowsable, true);
    }
}

TEST(Volumes, ReadOnlyWhenTheMountOrItsFileSystemIsReadOnly) {
    // The mount points do not exist here: the flag comes from the text alone.
    auto volumes = Volumes::volumes(
        "61 28 0:61 / /media/ann/Both rw - fuse src rw,user_id=0\n"
        "62 28 0:62 / /media/ann/BindRO ro,nosuid - fuse src rw,user_id=0\n"
        "63 28 0:63 / /media/ann/DiskRO rw,nosuid - ext4 /dev/sdd1 ro,errors=remount-ro\n");
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].isReadOnly, false);
    // The options before the " - " belong to the mount and those at the end to the file system.
    // "ro" in either place is enough: here it's in the first, in the next volume in the second.
    EXPECT_EQ(volumes[1].isReadOnly, true);
    EXPECT_EQ(volumes[2].isReadOnly, true);
}

TEST(Volumes, DriveRoots) {
    auto roots = Volumes::driveRoots("ann");
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0].path(), "/Volumes");
    EXPECT_EQ(roots[1].path(), "/media/ann");
    EXPECT_EQ(roots[2].path(), "/run/media/ann");
    // A name with a slash could lead out of the media folders, so it adds none of them and a
    // single root is left.
    EXPECT_EQ(Volumes::driveRoots("../x").size(), 1u);
}

TEST(Volumes, EncryptedDriveTakesTheFlagsOfTheDiskBelowIt) {
    // An unlocked encrypted USB stick is a device-mapper device whose one
    // "slave" is the stick's partition.
    TestSupport::TempDir sys;
    sys.file("devices/pci0000:00/usb3/3-1/host7/block/sdc/removable", "0\n");
    sys.file("devices/pci0000:00/usb3/3-1/host7/block/sdc/sdc1/partition", "1\n");
    // The mapper device is virtual and says nothing of USB, so the expected flags can only come
    // from the disk below it.
    sys.file("devices/virtual/block/dm-0/removable", "0\n");
    sys.folder("devices/virtual/block/dm-0/slaves");
    // Four steps up from "slaves" is "devices", from where the path goes down to the stick's
    // partition.
    ASSERT_EQ(::symlink("../../../../pci0000:00/usb3/3-1/host7/block/sdc/sdc1",
                        (sys / "devices/virtual/block/dm-0/slaves/sdc1").path().c_str()),
              0);
    sys.folder("dev/block");
    // Only the mapper device gets a number here; the partition can be reached through "slaves"
    // alone.
    link(sys, "254:0", "../../devices/virtual/block/dm-0");

    auto volumes = Volumes::volumes("60 28 254:0 / /media/ann/Secret rw - ext4 /dev/mapper/luks-1 rw\n", sys.path());
    ASSERT_EQ(volumes.size(), 1u);
    // These are the flags an unencrypted USB stick gets in the sysfs test above.
    EXPECT_EQ(volumes[0].isInternal, false);
    EXPECT_EQ(volumes[0].isEjectable, true);
    EXPECT_EQ(volumes[0].isRemovable, false);
}
