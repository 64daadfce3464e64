// The enumerations that the settings file stores and commands send by their
// case names. One typed test reads every case's raw value back; the literal
// raw values are pinned once below, since files and peers already hold them,
// and so are the titles shown to the user.

#include "MarrowfenKit/CaseNames.h"
#include "MarrowfenKit/FinderAction.h"
#include "MarrowfenKit/PathStyle.h"
#include "MarrowfenKit/RenameRule.h"
#include "MarrowfenKit/TerminalApp.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Kit = MarrowfenKit;
using Kit::FinderAction;
using Kit::PathStyle;
using Kit::RenameRule;
using Kit::TerminalApp;

namespace {

template <class E>
struct CaseNames : ::testing::Test {};

using StoredEnumerations = ::testing::Types<PathStyle, TerminalApp, FinderAction, RenameRule::Scope,
                                            RenameRule::CaseChange, RenameRule::Numbering>;
TYPED_TEST_SUITE(CaseNames, StoredEnumerations);

std::string withLetterCase(std::string_view text, int (*change)(int)) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(change(static_cast<unsigned char>(c)));
    return out;
}

// `text` of every case of `E`, in the order of allCases<E>().
template <class E, class Text>
std::vector<std::string_view> eachCase(Text text) {
    std::vector<std::string_view> out;
    for (E value : Kit::allCases<E>()) out.push_back(text(value));
    return out;
}

template <class E>
std::vector<std::string_view> rawValues() {
    return eachCase<E>([](E value) { return Kit::rawValue(value); });
}

template <class E>
std::vector<std::string_view> titles() {
    return eachCase<E>([](E value) { return Kit::title(value); });
}

}  // namespace

TYPED_TEST(CaseNames, EveryCaseReadsBackFromItsRawValueAlone) {
    using E = TypeParam;
    const auto cases = Kit::allCases<E>();
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const E value = cases[i];
        const std::string_view raw = Kit::rawValue(value);
        SCOPED_TRACE(std::string(raw));
        // Declaration order, each case once.
        EXPECT_EQ(static_cast<std::underlying_type_t<E>>(value), static_cast<std::underlying_type_t<E>>(i));
        EXPECT_FALSE(raw.empty());
        EXPECT_TRUE(seen.insert(raw).second) << "two cases share a raw value";
        EXPECT_EQ(Kit::fromRawValue<E>(raw), value);
        if constexpr (requires { Kit::id(value); }) {
            EXPECT_EQ(Kit::id(value), raw);
        }

        // Only the exact text names the case: not in other letter case, not
        // padded, and not the title shown to the user.
        for (const std::string& other : {withLetterCase(raw, ::toupper), withLetterCase(raw, ::tolower)}) {
            if (other != raw) {
                EXPECT_EQ(Kit::fromRawValue<E>(other), std::nullopt) << other;
            }
        }
        EXPECT_EQ(Kit::fromRawValue<E>(std::string(raw) + " "), std::nullopt);
        EXPECT_EQ(Kit::fromRawValue<E>(" " + std::string(raw)), std::nullopt);
        if constexpr (requires { Kit::title(value); }) {
            const std::string_view title = Kit::title(value);
            if (title != raw) {
                EXPECT_EQ(Kit::fromRawValue<E>(title), std::nullopt) << title;
            }
        }
    }
    EXPECT_EQ(Kit::fromRawValue<E>(""), std::nullopt);
}

// What the settings file stores ("terminal", "pathStyle", the options of
// "lastRule") and what the context menus send ("action", the copyPath
// option): changing one of these breaks files and peers already out there.
TEST(CaseNames, StoredAndSentRawValues) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(rawValues<PathStyle>(), (V{"posix", "tilde", "quoted", "fileURL", "name"}));
    EXPECT_EQ(rawValues<TerminalApp>(),
              (V{"com.apple.Terminal", "com.googlecode.iterm2", "com.mitchellh.ghostty", "dev.warp.Warp-Stable"}));
    EXPECT_EQ(rawValues<FinderAction>(), (V{"newFile", "myTemplates", "cut", "pasteHere", "copyPath", "openTerminal",
                                            "unblock", "folderSize", "rename", "goTo", "sendTo"}));
    EXPECT_EQ(rawValues<RenameRule::Scope>(), (V{"name", "ext", "whole"}));
    EXPECT_EQ(rawValues<RenameRule::CaseChange>(), (V{"keep", "lower", "upper", "title", "sentence"}));
    EXPECT_EQ(rawValues<RenameRule::Numbering>(), (V{"off", "prefix", "suffix"}));
}

// The texts menus and the settings show, in the order they list them.
TEST(CaseNames, Titles) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(titles<PathStyle>(), (V{"Path", "Path from ~", "Path for Terminal (quoted)", "File URL", "Name Only"}));
    EXPECT_EQ(titles<TerminalApp>(), (V{"Terminal", "Terminal", "Ghostty", "Warp"}));
    EXPECT_EQ(titles<RenameRule::Scope>(), (V{"Name only", "Extension only", "Name and extension"}));
    EXPECT_EQ(titles<RenameRule::CaseChange>(), (V{"Keep", "lowercase", "UPPERCASE", "Title Case", "Sentence case"}));
    EXPECT_EQ(titles<RenameRule::Numbering>(), (V{"None", "Before the name", "After the name"}));
}

// The named readers are the generic one under the enumeration's name.
TEST(CaseNames, NamedReaders) {
    EXPECT_EQ(Kit::pathStyleFromRawValue("fileURL"), PathStyle::fileURL);
    EXPECT_EQ(Kit::pathStyleFromRawValue("Posix"), std::nullopt);
    EXPECT_EQ(Kit::terminalAppFromRawValue("dev.warp.Warp-Stable"), TerminalApp::warp);
    EXPECT_EQ(Kit::terminalAppFromRawValue("Terminal"), std::nullopt);
    EXPECT_EQ(Kit::finderActionFromRawValue("pasteHere"), FinderAction::pasteHere);
    EXPECT_EQ(Kit::finderActionFromRawValue("Cut"), std::nullopt);
}
