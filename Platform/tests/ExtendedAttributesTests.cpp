/*
 * Checks reading and writing of extended attributes on real files, and the decoding of property
 * lists into arrays of strings. The attribute calls return 0 or an errno value instead of
 * throwing, and a missing attribute reads as nullopt. The attribute tests first probe the
 * temporary folder's file system and are skipped where it takes no user attributes. The property
 * lists are built with libplist, so the decoder is checked against data it did not write.
 */
#include "Platform/ExtendedAttributes.h"
#include "Platform/PropertyList.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "TempDir.h"

namespace xattr = Platform::ExtendedAttributes;
namespace plist = Platform::PropertyList;

namespace {

// Whether the temporary folder's file system keeps user attributes (tmpfs may not).
bool userAttributesWork(const TestSupport::TempDir& dir) {
    auto probe = dir.file("probe");
    return xattr::system().set(probe.path(), "probe", "x") == 0;
}

}  // namespace

TEST(ExtendedAttributes, ValuesKeepTheirBytesUnderTheUserNamespace) {
    TestSupport::TempDir dir;
    if (!userAttributesWork(dir)) GTEST_SKIP() << "no user extended attributes here";
    const auto& access = xattr::system();
    auto file = dir.file("f");
    // The length is given because the string would otherwise end at the null byte. The five bytes
    // are q, 0, 0xff, a semicolon and x.
    const std::string bytes("q\0\xff;x", 5);

    EXPECT_EQ(access.get(file.path(), "com.example.a"), std::nullopt);
    EXPECT_EQ(access.set(file.path(), "com.example.a", bytes), 0);
    EXPECT_EQ(access.get(file.path(), "com.example.a"), bytes);
    char raw[16];
    // Asks the system directly, which shows that the name is stored with "user." in front, a
    // prefix the callers do not write.
    EXPECT_EQ(::getxattr(file.path().c_str(), "user.com.example.a", raw, sizeof raw), 5);

    EXPECT_EQ(access.set(file.path(), "com.example.empty", ""), 0);
    // An empty value is still a value and must not read like a missing attribute.
    EXPECT_EQ(access.get(file.path(), "com.example.empty"), std::string());

    EXPECT_EQ(access.remove(file.path(), "com.example.a"), 0);
    EXPECT_EQ(access.get(file.path(), "com.example.a"), std::nullopt);
    EXPECT_EQ(access.remove(file.path(), "com.example.a"), ENODATA);
    EXPECT_NE(access.set((dir / "missing").path(), "com.example.a", "x"), 0);
}

TEST(ExtendedAttributes, ActOnALinkItselfNeverItsTarget) {
    TestSupport::TempDir dir;
    if (!userAttributesWork(dir)) GTEST_SKIP() << "no user extended attributes here";
    const auto& access = xattr::system();
    auto target = dir.file("target");
    ASSERT_EQ(access.set(target.path(), "com.example.a", "t"), 0);
    auto link = dir / "link";
    ASSERT_EQ(::symlink("target", link.path().c_str()), 0);

    EXPECT_EQ(access.get(link.path(), "com.example.a"), std::nullopt);
    // A call that followed the link would succeed here and overwrite the target's "t".
    EXPECT_NE(access.set(link.path(), "com.example.a", "l"), 0);  // Linux refuses user attributes on links
    EXPECT_NE(access.remove(link.path(), "com.example.a"), 0);
    EXPECT_EQ(access.get(target.path(), "com.example.a"), "t");
}

TEST(PropertyList, StringArraysInXmlAndBinaryForms) {
    plist_t array = plist_new_array();
    plist_array_append_item(array, plist_new_string("https://example.com/a.zip"));
    plist_array_append_item(array, plist_new_string(""));
    plist_array_append_item(array, plist_new_string("ü"));
    char* bin = nullptr;
    uint32_t binLength = 0;
    plist_to_bin(array, &bin, &binLength);
    char* xml = nullptr;
    uint32_t xmlLength = 0;
    plist_to_xml(array, &xml, &xmlLength);
    // The copies are made with explicit lengths, as the binary form can hold null bytes, and
    // before the buffers are freed.
    const std::string binary(bin, binLength), text(xml, xmlLength);
    plist_to_bin_free(bin);
    plist_to_xml_free(xml);
    plist_free(array);

    const std::vector<std::string> expected{"https://example.com/a.zip", "", "ü"};
    EXPECT_EQ(plist::stringArray(binary), expected);
    EXPECT_EQ(plist::stringArray(text), expected);

    // The last two are well-formed lists of the wrong shape: a string outside an array, and an
    // array with one integer in it, which refuses the whole array instead of being left out.
    const char* refused[] = {
        "",
        "not a property list",
        "bplist00garbage",
        R"(<?xml version="1.0"?><plist version="1.0"><string>a</string></plist>)",
        R"(<?xml version="1.0"?><plist version="1.0"><array><string>a</string><integer>1</integer></array></plist>)",
    };
    for (const char* data : refused) {
        SCOPED_TRACE(data);
        EXPECT_EQ(plist::stringArray(data), std::nullopt);
    }
    // An array without elements is a valid answer and differs from the nullopt of refused data.
    EXPECT_EQ(plist::stringArray(R"(<?xml version="1.0"?><plist version="1.0"><array/></plist>)"),
              std::vector<std::string>{});
}
