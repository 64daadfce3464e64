/*
 * Checks, as one table, which operation ActionDispatch::of derives from a Finder command and with
 * which files, folder, style or send target. Each row pairs a command with the whole dispatch
 * expected from it, built by the small helpers at the top. The loop passes every row through the
 * same call, with a stub in place of the directory check, and also limits how often that check may
 * be used.
 */
#include "TestRegistry.h"

#include "Marrowfen/actions/ActionDispatch.h"

#include <QtTest>

#include <set>

using namespace Marrowfen;
using MarrowfenKit::FinderAction;
using MarrowfenKit::FinderCommand;
using MarrowfenKit::PathStyle;
using MarrowfenKit::SendTarget;
using Operation = ActionDispatch::Operation;
using Platform::FileURL;

namespace {

// None of these paths has to exist: the dispatch is compared by value, and the stub in the loop
// alone decides that folderItem is a folder.
const FileURL target("/w/target");
const FileURL folderItem("/w/dir");      // a folder
const FileURL fileItem("/w/src/a.txt");  // a file
const FileURL otherItem("/w/b.txt");

// Fields that are not passed keep their defaults, so a row names only what should differ from an
// empty dispatch. The helpers below start from this result and fill in the fields that belong to
// one operation.
ActionDispatch expect(Operation operation, std::vector<FileURL> urls = {}, std::optional<FileURL> folder = {}) {
    ActionDispatch d;
    d.operation = operation;
    d.urls = std::move(urls);
    d.folder = std::move(folder);
    return d;
}

ActionDispatch withStyle(ActionDispatch d, PathStyle style) {
    d.style = style;
    return d;
}

ActionDispatch newFile(std::string id, FileURL folder) {
    auto d = expect(Operation::newFile, {}, folder);
    d.templateId = std::move(id);
    return d;
}

// The parameter target hides the file-level URL of the same name here.
ActionDispatch sendTo(SendTarget target, std::vector<FileURL> items, bool alternate) {
    auto d = expect(Operation::sendTo, std::move(items));
    d.sendTarget = std::move(target);
    d.alternate = alternate;
    return d;
}

struct Case {
    const char* name;
    FinderCommand command;
    ActionDispatch expected;
};

}  // namespace

class ActionDispatchTests : public QObject {
    Q_OBJECT

private slots:
    void eachActionAsksForItsOperationOrNothing() {
        const auto none = ActionDispatch{};
        // Differs from the tilde and name styles that rows ask for by option, so a row shows
        // whether the style came from the command or from this fallback.
        const PathStyle configured = PathStyle::quoted;
        // The command's arguments are action, option, target, items and the alternate flag. These
        // typed empties fill a gap in the middle; trailing arguments are simply left out.
        const std::optional<std::string> noOption;
        const std::optional<FileURL> noTarget;
        // The rows fix which folder wins. newFile prefers the target and falls back to the first
        // item's parent, so /w/src/a.txt gives /w/src. pasteHere and openTerminal prefer a single
        // selected folder; a single file for pasteHere, or two items for openTerminal, leads to
        // the target. goTo ignores the selection. Missing input is not treated alike: cut and
        // sendTo without items give none, while unblock, folderSize and rename still name their
        // operation, and of these only folderSize takes the target instead. Option words are
        // case-sensitive: "Posix" falls back to the configured style, and "Desktop" is no send
        // target.
        const std::vector<Case> cases = {
            {"newFile in the target", FinderCommand(FinderAction::newFile, "txt", target, {fileItem}),
             newFile("txt", target)},
            {"newFile in the first item's folder",
             FinderCommand(FinderAction::newFile, "md", noTarget, {fileItem, otherItem}),
             newFile("md", FileURL("/w/src"))},
            {"newFile without option", FinderCommand(FinderAction::newFile, noOption, target), none},
            {"newFile without folder", FinderCommand(FinderAction::newFile, "txt"), none},
            {"myTemplates", FinderCommand(FinderAction::myTemplates, noOption, noTarget, {fileItem}),
             expect(Operation::showTemplatesMenu, {}, FileURL("/w/src"))},
            {"myTemplates without folder", FinderCommand(FinderAction::myTemplates), none},
            {"cut", FinderCommand(FinderAction::cut, noOption, target, {fileItem, otherItem}),
             expect(Operation::cut, {fileItem, otherItem})},
            {"cut without items", FinderCommand(FinderAction::cut, noOption, target), none},
            {"pasteHere into the one selected folder",
             FinderCommand(FinderAction::pasteHere, noOption, target, {folderItem}),
             expect(Operation::pasteHere, {}, folderItem)},
            {"pasteHere beside the one selected file",
             FinderCommand(FinderAction::pasteHere, noOption, target, {fileItem}),
             expect(Operation::pasteHere, {}, target)},
            {"pasteHere without folder", FinderCommand(FinderAction::pasteHere), none},
            {"copyPath tilde whatever the setting",
             FinderCommand(FinderAction::copyPath, "tilde", noTarget, {fileItem}),
             withStyle(expect(Operation::copyPaths, {fileItem}), PathStyle::tilde)},
            {"copyPath Posix is no style", FinderCommand(FinderAction::copyPath, "Posix", noTarget, {fileItem}),
             withStyle(expect(Operation::copyPaths, {fileItem}), configured)},
            {"copyPath markdown is no style", FinderCommand(FinderAction::copyPath, "markdown", noTarget, {fileItem}),
             withStyle(expect(Operation::copyPaths, {fileItem}), configured)},
            {"copyPath of the target", FinderCommand(FinderAction::copyPath, "name", target),
             withStyle(expect(Operation::copyPaths, {target}), PathStyle::name)},
            {"copyPath of nothing", FinderCommand(FinderAction::copyPath),
             withStyle(expect(Operation::copyPaths), configured)},
            {"openTerminal in the one selected folder",
             FinderCommand(FinderAction::openTerminal, noOption, noTarget, {folderItem}),
             expect(Operation::openTerminal, {}, folderItem)},
            {"openTerminal in the target of two",
             FinderCommand(FinderAction::openTerminal, noOption, target, {folderItem, fileItem}),
             expect(Operation::openTerminal, {}, target)},
            {"openTerminal without folder", FinderCommand(FinderAction::openTerminal), none},
            {"unblock without items", FinderCommand(FinderAction::unblock, noOption, target),
             expect(Operation::unblock)},
            {"folderSize of the items", FinderCommand(FinderAction::folderSize, noOption, target, {fileItem}),
             expect(Operation::folderSize, {fileItem})},
            {"folderSize of the target", FinderCommand(FinderAction::folderSize, noOption, target),
             expect(Operation::folderSize, {target})},
            {"folderSize of nothing", FinderCommand(FinderAction::folderSize), expect(Operation::folderSize)},
            {"rename without items", FinderCommand(FinderAction::rename, noOption, target),
             expect(Operation::showRenameWindow)},
            {"goTo the target only", FinderCommand(FinderAction::goTo, noOption, target, {folderItem}),
             expect(Operation::goTo, {}, target)},
            {"goTo without target", FinderCommand(FinderAction::goTo, noOption, noTarget, {folderItem}),
             expect(Operation::goTo)},
            {"sendTo Desktop with Option", FinderCommand(FinderAction::sendTo, "desktop", target, {fileItem}, true),
             sendTo(SendTarget::desktop(), {fileItem}, true)},
            {"sendTo a favourite", FinderCommand(FinderAction::sendTo, "folder:/w/fav/../fav2", target, {fileItem}),
             sendTo(SendTarget::folder(FileURL("/w/fav2")), {fileItem}, false)},
            {"sendTo a bad option", FinderCommand(FinderAction::sendTo, "Desktop", target, {fileItem}), none},
            {"sendTo a relative folder", FinderCommand(FinderAction::sendTo, "folder:fav", target, {fileItem}), none},
            {"sendTo without option", FinderCommand(FinderAction::sendTo, noOption, target, {fileItem}), none},
            {"sendTo without items", FinderCommand(FinderAction::sendTo, "zip", target), none},
        };
        for (const auto& c : cases) {
            int asked = 0;
            // Counts its calls through a reference to asked, which starts at zero for each row.
            // Only /w/dir is a directory; every other path counts as a file.
            auto isDirectory = [&asked](const FileURL& url) {
                ++asked;
                return url == folderItem;
            };
            const auto got = ActionDispatch::of(c.command, configured, isDirectory);
            // A failed QVERIFY2 returns from the test function, so the first wrong row ends the
            // run and later rows are not tried. Its name is the message that tells which one it
            // was.
            QVERIFY2(got == c.expected, c.name);
            // Holds for every row, also those with several items: one command may cost at most one
            // directory lookup.
            QVERIFY2(asked <= 1, c.name);
        }
    }
};

// The class is declared in a .cpp file, so the moc output included below has to come after its
// definition.
HALVANE_TEST_CLASS(ActionDispatchTests)
#include "ActionDispatchTests.moc"
