/*
 * Tests the settings at two levels: ConfigFile, which turns settings into JSON text and back and
 * replaces the file in one step, and SettingsFile, which also keeps the bytes of a file it could
 * not read cleanly. The SettingsFile tests that save call open() first, because open() puts the
 * copy beside the file before anything is written over it. Failures are real ones: a full volume,
 * a folder another user may not write to, a process killed in the middle of a save. After them the
 * folder listing is compared, so that a temporary file left behind fails the test.
 */
#include "MarrowfenKit/ConfigFile.h"
#include "MarrowfenKit/MarrowfenConfig.h"
#include "MarrowfenKit/SettingsFile.h"
#include "MarrowfenKit/TerminalApp.h"

#include "Platform/FileSystem.h"
#include "KilledAtStep.h"
#include "OtherUser.h"
#include "TempDir.h"
#include "Tmpfs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <system_error>

using MarrowfenKit::MarrowfenConfig;
using MarrowfenKit::PathStyle;
using MarrowfenKit::RenameRule;
using MarrowfenKit::TerminalApp;
namespace ConfigFile = MarrowfenKit::ConfigFile;

namespace {

// The exact bytes of a default file: keys sorted, two spaces per level, a space on both sides of
// the colon and no newline after the last brace. A new setting or a changed default has to be
// entered here too.
const char* const defaultDocument = R"({
  "cutPaste" : true,
  "goToShortcut" : true,
  "lastRule" : {
    "caseChange" : "keep",
    "digits" : 2,
    "find" : "",
    "matchCase" : false,
    "numbering" : "off",
    "replace" : "",
    "replaceAll" : true,
    "scope" : "name",
    "separator" : " ",
    "start" : 1,
    "step" : 1,
    "useRegex" : false
  },
  "onboardingDone" : false,
  "pathStyle" : "posix",
  "renameNewFiles" : true,
  "sendToFavorites" : [],
  "sendToMoves" : false,
  "showCutHUD" : true,
  "terminal" : "com.apple.Terminal"
})";

// Every key set to a valid value different from its default, in JSON; the
// tolerance cases below spoil one key of it at a time.
const char* const validMembers =
    R"("cutPaste": false, "goToShortcut": false, "showCutHUD": false, "renameNewFiles": false,)"
    R"("terminal": "dev.warp.Warp-Stable", "pathStyle": "quoted", "onboardingDone": true,)"
    R"("lastRule": {"numbering": "suffix", "digits": 4}, "sendToFavorites": ["/a", "/b c"],)"
    R"("sendToMoves": true)";

// The same settings as validMembers, as a value. The two must be changed together, or the cases
// built on them fail for the wrong reason.
MarrowfenConfig validConfig() {
    MarrowfenConfig config;
    config.cutPaste = config.goToShortcut = config.showCutHUD = config.renameNewFiles = false;
    config.terminal = TerminalApp::warp;
    config.pathStyle = PathStyle::quoted;
    config.onboardingDone = true;
    // The JSON gives two fields of the rule and leaves out the others, so this also checks that a
    // missing field takes its default and does not spoil the rule.
    config.lastRule.numbering = RenameRule::Numbering::suffix;
    config.lastRule.digits = 4;
    config.sendToFavorites = {"/a", "/b c"};
    config.sendToMoves = true;
    return config;
}

// The valid document with one key set to `json`.
std::string withMember(const char* key, const char* json) {
    // The key is replaced, or added when the document has none such. `json` is parsed on its own,
    // so a string needs its quotes inside the text, as in R"("Quoted")". Malformed documents
    // cannot be made this way and are written out by hand in the cases.
    auto document = Platform::Json::Value::parse("{" + std::string(validMembers) + "}");
    document[key] = Platform::Json::Value::parse(json);
    return document.dump();
}

std::string validDocument() {
    return "{" + std::string(validMembers) + "}";
}

}  // namespace

TEST(ConfigFile, WritesTheDocumentSortedAndPretty) {
    EXPECT_EQ(ConfigFile::encode(MarrowfenConfig()), defaultDocument);

    MarrowfenConfig config;
    // The second text is C:, a backslash, x, a tab and y. In the file the backslash is doubled and
    // the tab becomes \t, slashes are written as \/, and the "ö" stays as it is in UTF-8.
    config.sendToFavorites = {"/Users/me/Dröp \"box\"", "C:\\x\ty"};
    config.lastRule.find = "a/b";
    config.lastRule.start = -5;
    std::string text = ConfigFile::encode(config);
    EXPECT_NE(text.find("  \"sendToFavorites\" : [\n"
                        "    \"\\/Users\\/me\\/Dröp \\\"box\\\"\",\n"
                        "    \"C:\\\\x\\ty\"\n"
                        "  ],\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("    \"find\" : \"a\\/b\",\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    \"start\" : -5,\n"), std::string::npos) << text;
    EXPECT_EQ(ConfigFile::decode(text), config);
}

TEST(ConfigFile, RefusesToWriteTextThatIsNotUTF8) {
    MarrowfenConfig config;
    config.sendToFavorites = {"/bad\xff name"};
    // The byte FF cannot occur in UTF-8. If such text were written, the next reading would lose
    // all settings, as the "not UTF-8" case below shows.
    EXPECT_THROW(ConfigFile::encode(config), std::system_error);
}

// A bad value costs one of two things. For the terminal, the path style, the rule and the
// favourites it costs that key alone, which falls back to its default. A Boolean of another type,
// or text that is no single JSON object, costs the whole document. A null counts as if the key
// were not there.
TEST(ConfigFile, ReadsEachKeyTolerantly) {
    struct Case {
        const char* name;
        std::string document;
        std::function<void(MarrowfenConfig&)> expected;  // applied to validConfig(); null: all defaults
    };
    auto keep = [](MarrowfenConfig&) {};
    // Rules and lists are taken whole or not at all: in "lastRule bad field" the digits are a
    // valid 3, yet the rule comes out with the default 2 because "start" is a string, and the list
    // ["/a", 1] comes out empty.
    const Case cases[] = {
        {"all valid", validDocument(), keep},
        {"unknown keys ignored", withMember("extra", R"([1, {"x": null}])"), keep},
        {"an unknown key nested too deep makes the file unreadable",
         "{" + std::string(validMembers) + R"(, "extra": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
         nullptr},
        {"only cutPaste", R"({"cutPaste": false})",
         [](MarrowfenConfig& c) {
             // The value passed in starts as validConfig(), so it is set back to the defaults
             // before the one key that the document holds is changed.
             c = MarrowfenConfig();
             c.cutPaste = false;
         }},
        {"null keeps defaults",
         R"({"cutPaste": null, "terminal": null, "pathStyle": null, "lastRule": null, "sendToFavorites": null})",
         [](MarrowfenConfig& c) { c = MarrowfenConfig(); }},
        {"escaped and plain slashes", R"({"sendToFavorites": ["\/x\/y", "/z"]})",
         [](MarrowfenConfig& c) {
             c = MarrowfenConfig();
             c.sendToFavorites = {"/x/y", "/z"};
         }},
        {"unknown terminal", withMember("terminal", R"("org.example.Term")"),
         [](MarrowfenConfig& c) { c.terminal = TerminalApp::terminal; }},
        {"terminal number", withMember("terminal", R"(3)"),
         [](MarrowfenConfig& c) { c.terminal = TerminalApp::terminal; }},
        {"pathStyle other case", withMember("pathStyle", R"("Quoted")"),
         [](MarrowfenConfig& c) { c.pathStyle = PathStyle::posix; }},
        {"pathStyle title", withMember("pathStyle", R"("Path")"),
         [](MarrowfenConfig& c) { c.pathStyle = PathStyle::posix; }},
        {"lastRule string", withMember("lastRule", R"("rule")"), [](MarrowfenConfig& c) { c.lastRule = RenameRule(); }},
        {"lastRule bad field", withMember("lastRule", R"({"digits": 3, "start": "1"})"),
         [](MarrowfenConfig& c) { c.lastRule = RenameRule(); }},
        {"favourites with a number", withMember("sendToFavorites", R"(["/a", 1])"),
         [](MarrowfenConfig& c) { c.sendToFavorites.clear(); }},
        {"favourites not a list", withMember("sendToFavorites", R"("/a")"),
         [](MarrowfenConfig& c) { c.sendToFavorites.clear(); }},
        // A Boolean key of another type spoils the whole document.
        {"cutPaste number", withMember("cutPaste", R"(1)"), nullptr},
        {"cutPaste string", withMember("cutPaste", R"("true")"), nullptr},
        {"goToShortcut number", withMember("goToShortcut", R"(0)"), nullptr},
        {"showCutHUD list", withMember("showCutHUD", R"([])"), nullptr},
        {"renameNewFiles object", withMember("renameNewFiles", R"({})"), nullptr},
        {"onboardingDone string", withMember("onboardingDone", R"("yes")"), nullptr},
        {"sendToMoves number", withMember("sendToMoves", R"(1.0)"), nullptr},
        // Documents that are no settings at all.
        {"empty", "", nullptr},
        {"malformed", R"({"cutPaste": false,)", nullptr},
        {"array", R"([{"cutPaste": false}])", nullptr},
        {"string", R"("cutPaste")", nullptr},
        {"two documents", R"({"cutPaste": false} {})", nullptr},
        {"not UTF-8", "{\"sendToFavorites\": [\"/a\xff\"], \"cutPaste\": false}", nullptr},
    };
    // Every key there understood: the file read cleanly. Any default that
    // stands in for a value the file holds makes it unreadable (kept beside
    // before the first write); an empty file holds nothing to keep.
    const std::set<std::string> clean = {"all valid", "unknown keys ignored", "only cutPaste", "null keeps defaults",
                                         "escaped and plain slashes"};
    for (const auto& c : cases) {
        MarrowfenConfig expected;
        if (c.expected) {
            expected = validConfig();
            c.expected(expected);
        }
        EXPECT_EQ(ConfigFile::decode(c.document), expected) << c.name;
        // The empty document is told apart first. The names in `clean` must match the case names
        // exactly; a new case that reads without loss has to be added there, or it is expected to
        // be unreadable.
        const auto reading = c.document.empty()         ? ConfigFile::Reading::missing
                             : clean.count(c.name) != 0 ? ConfigFile::Reading::clean
                                                        : ConfigFile::Reading::unreadable;
        EXPECT_EQ(ConfigFile::decodeLoaded(c.document).reading, reading) << c.name;
    }
}

TEST(ConfigFile, SavesAndLoads) {
    TestSupport::TempDir home;
    auto url = ConfigFile::standardURL(home.url());
    EXPECT_EQ(url.path(), home.path() + "/.config/Marrowfen/config.json");

    // No file: defaults. Saving creates the whole folder chain.
    EXPECT_EQ(ConfigFile::load(url), MarrowfenConfig());
    ConfigFile::save(MarrowfenConfig(), url);
    EXPECT_EQ(Platform::FileSystem::readFile(url), defaultDocument);
    EXPECT_EQ(ConfigFile::load(url), MarrowfenConfig());

    // Saving again replaces the file; an extra key is read past and dropped.
    Platform::FileSystem::removeItem(url);
    Platform::FileSystem::createFile(url, withMember("future", R"(true)"));
    MarrowfenConfig loaded = ConfigFile::load(url);
    EXPECT_EQ(loaded, validConfig());
    ConfigFile::save(loaded, url);
    EXPECT_EQ(ConfigFile::load(url), validConfig());
    // Saving writes the known settings and not the document that was read, so a key this code does
    // not know is lost at the first save.
    EXPECT_EQ(Platform::FileSystem::readFile(url).find("future"), std::string::npos);

    // A folder where the file should be reads as defaults.
    EXPECT_EQ(ConfigFile::load(home.url()), MarrowfenConfig());
}

TEST(ConfigFile, FailedSavesThrowAndChangeNothing) {
    TestSupport::TempDir dir;
    // The folder cannot be created below a regular file.
    auto blocker = dir.file("home");
    auto url = ConfigFile::standardURL(blocker);
    // The settings folder would have to lie below "home", which is a regular file here, so
    // creating the folder chain fails.
    EXPECT_THROW(ConfigFile::save(MarrowfenConfig(), url), std::system_error);
    EXPECT_FALSE(Platform::FileSystem::existsNoFollow(url));

    // Text that cannot be encoded leaves the old file as it was.
    auto good = ConfigFile::standardURL(dir.url());
    MarrowfenConfig config;
    config.onboardingDone = true;
    ConfigFile::save(config, good);
    std::string before = Platform::FileSystem::readFile(good);
    // C0 AF is an overlong form of the slash, which UTF-8 forbids. The text must be encoded before
    // the old file is touched, or the comparison below would find it changed.
    config.sendToFavorites = {"\xc0\xaf"};
    EXPECT_THROW(ConfigFile::save(config, good), std::system_error);
    EXPECT_EQ(Platform::FileSystem::readFile(good), before);
}

TEST(ConfigFile, FailedAtomicSavesKeepTheOldFileAndLeaveNoTemporaryFile) {
    // 64 << 10 is 65536, so the filler further down needs at most 16 blocks of 4096 bytes to use
    // the volume up.
    HALVANE_MOUNT_TMPFS_OR_SKIP(volume, 64 << 10);
    const std::string folderPath = volume.path() + "/.config/Marrowfen";
    const auto url = ConfigFile::standardURL(volume.url());
    MarrowfenConfig changed;
    changed.onboardingDone = true;
    auto listing = [&] { return TestSupport::sortedNames(Platform::FileURL(folderPath)); };
    struct Case {
        const char* name;
        // Sets the failure up; returns what undoes it.
        std::function<std::function<void()>()> arrange;
        // Set for the case that rests on permissions, which do not bind root: a save by root would
        // go through.
        bool asOtherUser;
        int error;
    } cases[] = {
        {"a folder where the file goes",
         [&] {
             // rename(2) answers EISDIR when a file is to replace a folder. The undo puts a
             // default file back, because the next cases share this folder and expect a file in
             // it.
             Platform::FileSystem::removeItem(url);
             Platform::FileSystem::createDirectory(url);
             Platform::FileSystem::createFile(url.appending("inside"), "kept");
             return std::function<void()>([&] {
                 Platform::FileSystem::removeItem(url);
                 ConfigFile::save(MarrowfenConfig(), url);
             });
         },
         false, EISDIR},
        {"the volume is full",
         [&] {
             int fd = ::open((volume.path() + "/filler").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
             std::string block(4096, 'f');
             // Writes until write() fails or takes nothing more; a short write still counts as
             // progress, so the last free bytes are used as well.
             while (::write(fd, block.data(), block.size()) > 0) {}
             ::close(fd);
             return std::function<void()>([&] { ::unlink((volume.path() + "/filler").c_str()); });
         },
         false, ENOSPC},
        {"the folder is read-only for the user", [&] { return std::function<void()>([] {}); }, true, EACCES},
    };
    ConfigFile::save(MarrowfenConfig(), url);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto undo = c.arrange();
        // Taken after the failure is set up, so that the comparison shows what the save did and
        // not what the arrangement did.
        const auto before = listing();
        const bool isFile = !Platform::FileSystem::isDirectory(url);
        const std::string old = isFile ? Platform::FileSystem::readFile(url) : "";
        int error = 0;
        // Gives the outcome as a number, which is what runAsOtherUser() passes back: 0 for a save
        // that went through, the errno of a refused one, and -1 when the message does not quote
        // the path of the settings file. Neither 0 nor -1 is an expected error, so both fail the
        // check.
        auto save = [&] {
            try {
                ConfigFile::save(changed, url);
            } catch (const std::system_error& e) {
                if (std::string(e.what()).find("“" + url.path() + "”") == std::string::npos) return -1;
                return e.code().value();
            }
            return 0;
        };
        error = c.asOtherUser ? TestSupport::runAsOtherUser(save) : save();
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(listing(), before);
        if (isFile) {
            EXPECT_EQ(Platform::FileSystem::readFile(url), old);
        }
        // The checks above are EXPECTs, which let the loop go on after a failure; an ASSERT would
        // leave before this and skip the undo.
        undo();
    }
}

namespace {

// The names in the settings folder, hidden ones included.
std::vector<std::string> settingsFolder(const Platform::FileURL& url) {
    return TestSupport::sortedNames(url.deletingLastPathComponent());
}

}  // namespace

TEST(SettingsFile, KeepsAFileThatDidNotReadCleanlyBesideItBeforeTheFirstWrite) {
    // The last document is valid JSON with no wrong type in it. One favourite alone has as many
    // letters as the limit has bytes, so its size is the sole reason it counts as unreadable.
    const struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a syntax error", R"({"sendToFavorites": ["/a"],)"},
        {"a Boolean of the wrong type", withMember("cutPaste", "1")},
        {"nesting too deep", std::string(200, '[') + std::string(200, ']')},
        {"bad UTF-8", "{\"sendToFavorites\": [\"/caf\xe9\"]}"},
        {"one favourite that is not a string", withMember("sendToFavorites", R"(["/a", 7])")},
        {"an unknown terminal", withMember("terminal", R"("org.example.Term")")},
        {"over 1 MiB",
         withMember("sendToFavorites", ("[\"/" + std::string(ConfigFile::maxFileBytes, 'x') + "\"]").c_str())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case: a kept file left by the case before would hold other bytes and
        // push the next one to a numbered name.
        TestSupport::TempDir home;
        const auto url = ConfigFile::standardURL(home.url());
        home.file(".config/Marrowfen/config.json", c.bytes);
        const auto kept = url.deletingLastPathComponent().appending("config.json.unreadable");

        MarrowfenKit::SettingsFile settings(url);
        const auto opened = settings.open();
        EXPECT_EQ(opened.reading, ConfigFile::Reading::unreadable);
        EXPECT_EQ(opened.keptAs, kept);
        EXPECT_FALSE(opened.keepError);
        MarrowfenConfig changed = opened.config;
        changed.onboardingDone = true;
        EXPECT_EQ(settings.save(changed), std::nullopt);  // kept already: kept once
        EXPECT_EQ(ConfigFile::load(url), changed);
        // Compared byte for byte, also for bad UTF-8 and for the file over the limit: the copy is
        // made from the raw bytes and not from what could be decoded.
        EXPECT_EQ(Platform::FileSystem::readFile(kept), c.bytes);
        EXPECT_EQ(settingsFolder(url), (std::vector<std::string>{"config.json", "config.json.unreadable"}));
    }
}

TEST(SettingsFile, NumbersAKeptFileOnlyForOtherBytes) {
    TestSupport::TempDir home;
    const auto url = ConfigFile::standardURL(home.url());
    home.file(".config/Marrowfen/config.json", "{broken");
    home.file(".config/Marrowfen/config.json.unreadable", "{older, other bytes");

    // The plain name is taken by other bytes, so the copy gets the number 2, set before the last
    // extension. The older copy is left alone.
    EXPECT_EQ(MarrowfenKit::SettingsFile(url).open().keptAs->lastPathComponent(), "config.json 2.unreadable");
    // The same bytes again (a start killed before its first write): no third copy.
    EXPECT_EQ(MarrowfenKit::SettingsFile(url).open().keptAs->lastPathComponent(), "config.json 2.unreadable");
    // The names are sorted by bytes, and a space comes before a dot, so the numbered copy stands
    // ahead of the plain one.
    EXPECT_EQ(settingsFolder(url),
              (std::vector<std::string>{"config.json", "config.json 2.unreadable", "config.json.unreadable"}));

    // A clean file or none is not kept.
    ConfigFile::save(MarrowfenConfig(), url);
    EXPECT_EQ(MarrowfenKit::SettingsFile(url).open().keptAs, std::nullopt);
    Platform::FileSystem::removeItem(url);
    const auto opened = MarrowfenKit::SettingsFile(url).open();
    EXPECT_EQ(opened.reading, ConfigFile::Reading::missing);
    EXPECT_EQ(opened.keptAs, std::nullopt);
}

TEST(SettingsFile, BytesThatCannotBeKeptAreNeverWrittenOver) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the folder to another user";
    TestSupport::TempDir home;
    const auto url = ConfigFile::standardURL(home.url());
    home.file(".config/Marrowfen/config.json", "{broken");
    // The user's own settings folder holds a file the user cannot read: a
    // save could replace it, but its bytes could not be kept first.
    const auto folder = url.deletingLastPathComponent();
    // The other user must be able to pass through the home folder to reach the settings folder.
    ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
    // Replacing a file by a rename needs write permission on its folder, not on the file. As owner
    // of the folder this user could therefore put a new file over one it cannot read, and that is
    // what save() has to refuse.
    ASSERT_EQ(::chown(folder.path().c_str(), TestSupport::otherUid, TestSupport::otherUid), 0);
    ASSERT_EQ(::chmod(url.path().c_str(), 0), 0);
    // 0 means that save() threw, as it must; 1 that open() did not report both the unreadable file
    // and the failure to keep it; 2 that the save went through.
    const int written = TestSupport::runAsOtherUser([&] {
        MarrowfenKit::SettingsFile settings(url);
        const auto opened = settings.open();
        if (opened.reading != ConfigFile::Reading::unreadable || !opened.keepError) return 1;
        try {
            settings.save(MarrowfenConfig());
        } catch (const std::system_error&) {
            return 0;
        }
        return 2;
    });
    EXPECT_EQ(written, 0);
    EXPECT_EQ(Platform::FileSystem::readFile(url), "{broken");
    EXPECT_EQ(settingsFolder(url), (std::vector<std::string>{"config.json"}));
}

TEST(SettingsFile, ASettingsFileThatIsALinkStaysALink) {
    TestSupport::TempDir home;
    const auto url = ConfigFile::standardURL(home.url());
    const auto target = home.file("dotfiles/halvane.json", validDocument());
    Platform::FileSystem::createDirectories(url.deletingLastPathComponent());
    // A relative link is resolved from the folder it lies in: two levels up from .config/Marrowfen
    // is the home folder, and from there it leads to dotfiles/halvane.json.
    ASSERT_EQ(::symlink("../../dotfiles/halvane.json", url.path().c_str()), 0);

    MarrowfenKit::SettingsFile settings(url);
    EXPECT_EQ(settings.open().config, validConfig());
    settings.save(MarrowfenConfig());
    // A rename onto the link's own path would leave a regular file there and the user's linked
    // file out of date, so the new content has to go to the place the link leads to.
    EXPECT_TRUE(Platform::FileSystem::isSymbolicLink(url));
    EXPECT_EQ(Platform::FileSystem::readFile(target), defaultDocument);

    // A link whose file is gone: the file is made where the link leads.
    Platform::FileSystem::removeItem(target);
    settings.save(validConfig());
    EXPECT_TRUE(Platform::FileSystem::isSymbolicLink(url));
    EXPECT_EQ(ConfigFile::load(target), validConfig());
}

// A start killed by a signal while it writes the settings: the next start
// finds the user's original bytes kept beside and no temporary file.
TEST(SettingsFile, TheNextStartAfterAKillDuringASaveHasTheOriginalBytesKept) {
    TestSupport::TempDir home;
    const auto url = ConfigFile::standardURL(home.url());
    // The number among the favourites makes the file unreadable, though it is well-formed JSON, so
    // open() has bytes to keep.
    const std::string original = withMember("sendToFavorites", R"(["/Work", 42])");
    home.file(".config/Marrowfen/config.json", original);

    // Start, the first save (the defaults over the unreadable file), then a
    // second save killed after its new file was written, before it was
    // renamed into place.
    const auto killed = TestSupport::runKilledAt(Platform::Seams::Step::atomicWriteStaged, 1, [&] {
        MarrowfenKit::SettingsFile settings(url);
        MarrowfenConfig config = settings.open().config;
        settings.save(config);
        config.cutPaste = !config.cutPaste;  // bytes of its own, so the save writes
        settings.save(config);
    });
    // Without this a run that never reached the step would look like a survived kill.
    ASSERT_TRUE(killed.count);
    EXPECT_EQ(settingsFolder(url).size(), 3u);  // the file, the kept one, the cut-off save's temporary file

    // Opening also clears away the temporary file, which takes the folder from three names to two.
    // The reading is clean because the first save was finished and the second had not yet replaced
    // anything.
    const auto opened = MarrowfenKit::SettingsFile(url).open();
    EXPECT_EQ(opened.reading, ConfigFile::Reading::clean);
    EXPECT_EQ(settingsFolder(url), (std::vector<std::string>{"config.json", "config.json.unreadable"}));
    EXPECT_EQ(Platform::FileSystem::readFile(url.deletingLastPathComponent().appending("config.json.unreadable")),
              original);
}
