#include "Marrowfen/actions/Actions.h"

#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/ClipboardWrite.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/TerminalLauncher.h"
#include "Marrowfen/actions/KeyTap.h"
#include "Marrowfen/model/PanelServices.h"
#include "Marrowfen/model/RenameModel.h"
#include "MarrowfenKit/DesktopWords.h"
#include "MarrowfenKit/FileCopier.h"
#include "MarrowfenKit/FileCreator.h"
#include "MarrowfenKit/FileMover.h"
#include "MarrowfenKit/Quarantine.h"
#include "MarrowfenKit/TemplateCatalog.h"
#include "MarrowfenKit/UndoLog.h"
#include "MarrowfenKit/Zipper.h"
#include "Platform/FileSystem.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>

namespace Marrowfen {

using MarrowfenKit::FileChange;
using MarrowfenKit::Move;
using MarrowfenKit::SendTarget;
using MarrowfenKit::Quarantine::Recursion;
using Platform::FileURL;
namespace Texts = ActionTexts;

namespace {

constexpr const char* unblockButton = "Unblock";
constexpr int unblockAnswer = 1;  // the second button

std::vector<FileURL> destinations(const std::vector<Move>& moves) {
    std::vector<FileURL> urls;
    urls.reserve(moves.size());
    for (const auto& move : moves) urls.push_back(move.to);
    return urls;
}

}  // namespace

// Marks the time an alert or menu of this object is open; when the last one
// closes, the commands that came meanwhile run (from the event loop, after
// the operation that opened it has finished).
class Actions::ModalScope {
public:
    explicit ModalScope(Actions& actions) : actions_(actions) { ++actions_.modalDepth_; }
    ~ModalScope() {
        if (--actions_.modalDepth_ == 0) actions_.runWaitingLater();
    }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    Actions& actions_;
};

std::string Actions::emptySelectionHint() {
    return MarrowfenKit::DesktopWords::desktopText(
        "Select files in {fileManager}, then click Add {FileManagerTitle} Selection (or drop files here).");
}

Actions::Actions(ActionContext context)
    : c_(std::move(context)),
      reveals_(c_.layers.workspace, c_.layers.scheduler),
      menuTarget_(*this),
      context_(std::make_unique<QObject>()) {}

Actions::~Actions() = default;

// --- Dispatch ----------------------------------------------------------------

void Actions::perform(const MarrowfenKit::FinderCommand& command, MarrowfenKit::CommandOrigin origin) {
    if (modalDepth_ > 0 || looking_ || !waiting_.empty()) {
        waiting_.emplace_back(command, origin);
        return;
    }
    dispatch(command, origin);
}

void Actions::dispatch(const MarrowfenKit::FinderCommand& command, MarrowfenKit::CommandOrigin origin) {
    const MarrowfenKit::PathStyle style = c_.model.config.get().pathStyle;
    // Whether the command depends on an item being a folder (a Paste Here or
    // Open Terminal on one item) is asked of the dispatch itself; such an
    // item is looked at on the reading executor, and the commands after it
    // wait until it has run, in order.
    std::optional<FileURL> asked;
    const ActionDispatch firstLook = ActionDispatch::of(command, style, [&asked](const FileURL& url) {
        asked = url;
        return false;
    });
    if (!asked) return run(firstLook, origin);
    looking_ = true;
    runThen(
        c_.model.reading(), context(), [item = *asked] { return Platform::FileSystem::isDirectory(item); },
        [this, command, origin](bool folder) {
            looking_ = false;
            run(ActionDispatch::of(command, c_.model.config.get().pathStyle,
                                   [folder](const FileURL&) { return folder; }),
                origin);
            runWaitingLater();
        },
        [this](const JobFailure& failure) {
            // The command is not run; the ones behind it are.
            looking_ = false;
            failure.report();
            runWaitingLater();
        });
}

void Actions::runWaitingLater() {
    if (waiting_.empty()) return;
    QTimer::singleShot(0, context(), [this] { runWaiting(); });
}

void Actions::runWaiting() {
    while (modalDepth_ == 0 && !looking_ && !waiting_.empty()) {
        auto [command, origin] = std::move(waiting_.front());
        waiting_.pop_front();
        dispatch(command, origin);
    }
}

void Actions::run(const ActionDispatch& d, MarrowfenKit::CommandOrigin origin) {
    using Operation = ActionDispatch::Operation;
    switch (d.operation) {
    case Operation::none:
        return;
    case Operation::newFile:
        return newFile(d.templateId, *d.folder, origin);
    case Operation::showTemplatesMenu:
        return showTemplatesMenu(*d.folder, origin);
    case Operation::cut:
        return cut(d.urls);
    case Operation::pasteHere:
        return pasteHere(*d.folder, origin);
    case Operation::copyPaths:
        return copyPaths(d.urls, d.style);
    case Operation::openTerminal:
        return openTerminal(*d.folder);
    case Operation::unblock:
        return unblock(d.urls);
    case Operation::folderSize:
        return c_.panels.sizePanel.show(d.urls);
    case Operation::showRenameWindow:
        return showRenameWindow(d.urls);
    case Operation::goTo:
        return c_.panels.goTo.show(d.folder);
    case Operation::sendTo:
        return sendTo(*d.sendTarget, d.urls, d.alternate, origin);
    }
}

int Actions::runAlert(Alert alert) {
    ModalScope open(*this);
    c_.layers.activation.activate();
    return c_.layers.alerts.run(alert);
}

// --- Cut and Paste Here --------------------------------------------------------

void Actions::cut(const std::vector<FileURL>& items) {
    c_.keyTap.cut(items, context(), [this, items](bool written) {
        if (written) {
            c_.model.notice(Texts::cutNotice(items), NoticeKind::success);
        } else {
            c_.model.notice(Texts::cutRefusedNotice(items), NoticeKind::failure);
        }
    });
}

void Actions::pasteHere(const FileURL& folder, MarrowfenKit::CommandOrigin origin) {
    // The cut is used up before anything moves, whatever the outcome.
    auto pending = c_.keyTap.takeForPaste();
    if (!pending) {
        c_.model.notice(Texts::nothingCutNotice(), NoticeKind::failure);
        c_.layers.beep.beep();
        return;
    }

    struct Outcome {
        std::vector<Move> moves;
        std::optional<std::string> error;
    };
    runThen(
        c_.model.fileWork, context(),
        [items = pending->items(), folder, journals = c_.model.journals()] {
            Outcome outcome;
            try {
                outcome.moves = MarrowfenKit::FileMover::move(items, folder, journals);
            } catch (const std::exception& e) {
                outcome.error = e.what();
            }
            return outcome;
        },
        [this, origin](Outcome outcome) {
            if (outcome.error) {
                runAlert({"Couldn't move the items", *outcome.error, {}});
                return;
            }
            if (outcome.moves.empty()) {
                c_.model.notice(Texts::alreadyThereNotice, NoticeKind::information);
                return;
            }
            const std::size_t n = outcome.moves.size();
            const std::size_t kept = Texts::keptBothCount(outcome.moves);
            auto moved = destinations(outcome.moves);
            c_.model.record(Texts::pasteTitle(n), FileChange::moved(std::move(outcome.moves)));
            reveals_.reveal(moved, origin);
            c_.model.notice(Texts::pasteNotice(n, kept), NoticeKind::success);
        });
}

// --- Copy Path -------------------------------------------------------------------

void Actions::copyPaths(const std::vector<FileURL>& urls, MarrowfenKit::PathStyle style) {
    if (urls.empty()) return;
    const std::string text = MarrowfenKit::format(style, urls, c_.home.path());
    // "Copied" only once the clipboard holds the text.
    writeClipboardText(c_.layers.pasteboard, c_.layers.fileManagers, text, context(),
                       [this, count = urls.size(), text](bool written) {
                           if (written) {
                               c_.model.notice(Texts::copyPathNotice(count, text), NoticeKind::success);
                           } else {
                               c_.model.notice(Texts::copyRefusedNotice(), NoticeKind::failure);
                           }
                       });
}

// --- Open Terminal Here ----------------------------------------------------------

void Actions::openTerminal(const FileURL& folder) {
    const auto terminal = c_.model.config.get().terminal;
    auto app = c_.terminals.location(terminal);
    if (!app) app = c_.terminals.location(MarrowfenKit::TerminalApp::terminal);
    if (!app) {
        c_.model.notice("Terminal isn't installed.", NoticeKind::failure);
        return;
    }
    // The configured terminal's title, also when the system one stood in.
    // A terminal that did not start, or ended at once (no display, a broken
    // installation), is told in an alert: the user waits for its window.
    const std::string failed = "Couldn't open " + std::string(MarrowfenKit::title(terminal));
    const auto started = c_.layers.scheduler.now();
    try {
        c_.terminals.open(*app, folder, context(), [this, failed, location = *app, started](int exitStatus) {
            const auto ranFor =
                std::chrono::duration_cast<std::chrono::milliseconds>(c_.layers.scheduler.now() - started);
            if (auto why = startFailure(location, exitStatus, ranFor)) runAlert({failed, *why, {}});
        });
    } catch (const TerminalError& error) {
        runAlert({failed, error.what(), {}});
    }
}

// --- Unblock -----------------------------------------------------------------------

void Actions::unblock(const std::vector<FileURL>& items) {
    struct Scan {
        std::vector<FileURL> flagged;
        FileURL sample;
        std::optional<MarrowfenKit::QuarantineInfo> info;
        std::optional<std::string> error;
    };
    // One copy of the items, shared by the scan, the confirmation and the removal.
    auto given = std::make_shared<const std::vector<FileURL>>(items);
    runThen(
        c_.model.fileWork, context(),
        [given] {
            const auto& items = *given;
            Scan scan;
            try {
                scan.flagged = MarrowfenKit::Quarantine::flagged(items, Recursion::intoFolders);
                if (scan.flagged.empty()) return scan;
                // The first given item that carries the mark speaks for all;
                // else the first marked item inside them.
                for (const auto& item : items) {
                    if (auto info = MarrowfenKit::Quarantine::read(item)) {
                        scan.sample = item;
                        scan.info = std::move(info);
                        return scan;
                    }
                }
                scan.sample = scan.flagged.front();
                scan.info = MarrowfenKit::Quarantine::read(scan.sample);
            } catch (const std::exception& e) {
                scan.error = e.what();
            }
            return scan;
        },
        [this, given](Scan scan) {
            const auto& items = *given;
            if (scan.error) {
                runAlert({"Couldn't unblock", *scan.error, {}});
                return;
            }
            if (scan.flagged.empty()) {
                runAlert({"Nothing to unblock", Texts::nothingToUnblockText(items), {}});
                return;
            }
            const std::string details = Texts::unblockDetails(scan.info, c_.formatDate);
            Alert confirm{Texts::unblockQuestion(items),
                          Texts::unblockInformative(details, scan.flagged.size()),
                          {"Cancel", unblockButton},
                          Alert::Style::warning};
            if (runAlert(std::move(confirm)) != unblockAnswer) return;

            struct Removal {
                std::vector<MarrowfenKit::QuarantineRecord> records;
                std::optional<std::string> error;
            };
            runThen(
                c_.model.fileWork, context(),
                [given] {
                    Removal removal;
                    try {
                        removal.records = MarrowfenKit::Quarantine::remove(*given, Recursion::intoFolders);
                    } catch (const std::exception& e) {
                        removal.error = e.what();
                    }
                    return removal;
                },
                [this, sample = scan.sample](Removal removal) {
                    if (removal.error) {
                        runAlert({"Couldn't unblock", *removal.error, {}});
                        return;
                    }
                    const std::size_t r = removal.records.size();
                    c_.model.record(Texts::unblockTitle(r), FileChange::unquarantined(std::move(removal.records)));
                    c_.model.notice(Texts::unblockNotice(r, sample), NoticeKind::success);
                });
        });
}

// --- Rename window -------------------------------------------------------------------

void Actions::showRenameWindow(std::vector<FileURL> urls) {
    std::stable_sort(urls.begin(), urls.end(), RenameModel::sortedByName);
    RenameModel& rename = c_.model.rename;
    rename.urls.set(std::move(urls));
    rename.lastMoves.set({});
    rename.message.set(std::nullopt);
    rename.refreshPreview();
    openAppWindow("rename", c_.layers.activation, c_.layers.windowOpener);
}

// --- Send To ---------------------------------------------------------------------------

void Actions::sendTo(const SendTarget& target, const std::vector<FileURL>& items, bool alternate,
                     MarrowfenKit::CommandOrigin origin) {
    if (items.empty()) return;  // nothing to send, and no folder to archive in
    const std::string label = Texts::itemLabel(items);
    switch (target.targetCase()) {
    case SendTarget::Case::zip: {
        const FileURL folder = items.front().deletingLastPathComponent();
        c_.model.notice(Texts::compressingNotice(label), NoticeKind::information);
        runThen(
            c_.model.fileWork, context(),
            [items, folder, journals = c_.model.journals()]() -> ZipOutcome {
                try {
                    return MarrowfenKit::Zipper::zip(items, folder, MarrowfenKit::Zipper::runDittoProcess, journals);
                } catch (const std::exception& e) {
                    return std::string(e.what());
                }
            },
            [this, items, origin](ZipOutcome outcome) { finishZip(outcome, items, origin); });
        return;
    }
    case SendTarget::Case::mail:
        return share(SharingService::composeEmail, items,
                     "Mail isn't set up, so there's no new message to attach them to.");
    case SendTarget::Case::airDrop:
        // Never offered here; a command that asks for it anyway gets
        // the reason.
        return share(SharingService::sendViaAirDrop, items,
                     "Sending to nearby devices isn't available on this computer.");
    case SendTarget::Case::desktop:
    case SendTarget::Case::documents:
    case SendTarget::Case::downloads:
    case SendTarget::Case::folder:
        break;
    }

    const auto dest = target.destination(c_.home);
    if (!dest) return;
    const bool move = MarrowfenKit::SendTo::moves(c_.model.config.get().sendToMoves, alternate);
    const std::string destName = dest->lastPathComponent();
    c_.model.notice(Texts::transferProgress(move, label, destName), NoticeKind::information);

    struct Transfer {
        std::vector<Move> moves;
        std::vector<Move> copies;
        std::optional<std::string> failure;
    };
    runThen(
        c_.model.fileWork, context(),
        [move, items, dest = *dest, journals = c_.model.journals()] {
            Transfer transfer;
            try {
                if (move) {
                    transfer.moves = MarrowfenKit::FileMover::move(items, dest, journals);
                } else {
                    auto result = MarrowfenKit::FileCopier::copy(items, dest, journals);
                    transfer.copies = std::move(result.copies);
                    transfer.failure = std::move(result.failure);
                }
            } catch (const std::exception& e) {
                transfer.failure = e.what();
            }
            return transfer;
        },
        [this, move, destName](Transfer transfer) {
            finishTransfer(move, transfer.moves, transfer.copies, transfer.failure, destName);
        });
}

void Actions::share(SharingService service, const std::vector<FileURL>& items, const std::string& reason) {
    runThen(c_.model.reading(), context(), c_.sharing.check(service, items),
            [this, items, reason](const std::optional<SharingOffer>& offer) {
                if (offer) {
                    c_.layers.activation.activate();
                    // A service that finds out later that it cannot take the
                    // items (no mail program set up) gets the same alert.
                    if (c_.sharing.perform(*offer, items, context(), [this, reason] {
                            runAlert({"Can't share", reason, {}});
                        }))
                        return;
                }
                runAlert({"Can't share", reason, {}});
            });
}

void Actions::finishTransfer(bool move, const std::vector<Move>& moves, const std::vector<Move>& copies,
                             const std::optional<std::string>& failure, const std::string& destName) {
    const auto& list = move ? moves : copies;
    const std::size_t n = list.size();
    if (n >= 1) {
        c_.model.record(Texts::transferTitle(move, n, destName),
                        move ? FileChange::moved(moves) : FileChange::created(destinations(copies)));
    }
    const auto report = Texts::transferReport(move, n, Texts::keptBothCount(list), failure, destName);
    if (report.alertMessage) {
        runAlert({*report.alertMessage, report.alertInformative.value_or(""), {}});
    } else if (report.notice) {
        c_.model.notice(*report.notice, report.noticeKind);
    }
}

void Actions::finishZip(const ZipOutcome& outcome, const std::vector<FileURL>& items,
                        MarrowfenKit::CommandOrigin origin) {
    if (const auto* error = std::get_if<std::string>(&outcome)) {
        runAlert({"Couldn't make the zip", *error, {}});
        return;
    }
    const FileURL& archive = std::get<FileURL>(outcome);
    c_.model.record(Texts::compressTitle(items.size()), FileChange::created({archive}));
    c_.model.notice(Texts::madeNotice(archive), NoticeKind::success);
    reveals_.reveal({archive}, origin);
}

// --- New File and My Templates --------------------------------------------------------------

void Actions::newFile(const std::string& templateId, const FileURL& folder, MarrowfenKit::CommandOrigin origin) {
    struct Creation {
        bool found = false;
        std::string title;
        FileURL url;
        // As made: undo finds the file by it once the user has named it.
        std::vector<std::optional<Platform::FileSystem::ItemIdentity>> identity;
        std::optional<std::string> error;
    };
    runThen(
        c_.model.fileWork, context(),
        [templateId, folder, userFolder = c_.model.templatesFolder(), officeFolder = c_.officeFolder,
         journals = c_.model.journals()] {
            Creation creation;
            try {
                auto found = MarrowfenKit::TemplateCatalog::template_(templateId, userFolder, officeFolder);
                if (!found) return creation;
                creation.found = true;
                creation.title = found->title;
                creation.url = MarrowfenKit::FileCreator::create(*found, folder, journals);
                creation.identity = FileChange::identitiesOf({creation.url});
            } catch (const std::exception& e) {
                creation.error = e.what();
            }
            return creation;
        },
        [this, origin](Creation creation) {
            if (!creation.found) {
                c_.model.notice("That template isn't there any more.", NoticeKind::failure);
                return;
            }
            if (creation.error) {
                runAlert({"Couldn't create the file", *creation.error, {}});
                return;
            }
            c_.model.record("New " + creation.title, FileChange::created({creation.url}, std::move(creation.identity)));
            reveals_.reveal({creation.url}, origin);
            // Whether the rename key can reach the file manager here is asked
            // only when the setting is on.
            if (c_.model.config.get().renameNewFiles && c_.layers.finder.availability().startRename) {
                renameNewItem(creation.url, origin);
            }
        });
}

void Actions::renameNewItem(const FileURL& url, MarrowfenKit::CommandOrigin origin) {
    std::erase_if(renameTasks_, [](const ScheduledTask& task) { return !task.isPending(); });
    const Duration delay = origin == MarrowfenKit::CommandOrigin::dolphin ? dolphinRenameDelay : renameDelay;
    renameTasks_.push_back(c_.layers.scheduler.after(delay, [this, url] {
        // Whether the new item is still there is asked on the reading
        // executor; the file manager's state when the answer is back.
        runThen(
            c_.model.reading(), context(), [url] { return Platform::FileSystem::exists(url); },
            [this, url](bool stillThere) {
                if (!stillThere) return;
                FinderBridge& finder = c_.layers.finder;
                // Where no key reaches the file manager, its own rename action.
                if (finder.availability().renameAction) {
                    finder.startRenaming(url, context(), [](bool) {});
                    return;
                }
                if (!finder.isFinderFrontmost()) return;
                const auto app = finder.finderApp();
                if (!app || finder.isFinderEditingText(app->pid)) return;
                finder.postKey(startRenameKeystroke, app->pid);
            });
    }));
}

void Actions::showTemplatesMenu(const FileURL& folder, MarrowfenKit::CommandOrigin origin) {
    const auto templatesFolder = c_.model.templatesFolder();
    if (!templatesFolder) return;

    // The folder is made and listed, and each template's icon looked up, on
    // the reading executor; the commands that come meanwhile wait, in order,
    // and the menu pops up when the listing is back.
    struct Listed {
        std::vector<MarrowfenKit::FileTemplate> templates;
        std::vector<ItemIcon::Names> icons;
    };
    looking_ = true;
    runThen(
        c_.model.reading(), context(),
        [templates = *templatesFolder] {
            try {
                Platform::FileSystem::createDirectories(templates);
            } catch (const std::system_error&) {
                // The menu then shows its empty state.
            }
            Listed listed{MarrowfenKit::TemplateCatalog::user(templates), {}};
            for (const auto& t : listed.templates) {
                listed.icons.push_back(ItemIcon::lookUp(templates.appending(t.fileName).path()));
            }
            return listed;
        },
        [this, folder, origin, templates = *templatesFolder](Listed listed) {
            looking_ = false;
            popUpTemplatesMenu(folder, templates, listed.templates, listed.icons, origin);
            runWaitingLater();
        },
        [this](const JobFailure& failure) {
            looking_ = false;
            failure.report();
            runWaitingLater();
        });
}

void Actions::popUpTemplatesMenu(const FileURL& folder, const FileURL& templatesFolder,
                                 const std::vector<MarrowfenKit::FileTemplate>& templates,
                                 const std::vector<ItemIcon::Names>& icons, MarrowfenKit::CommandOrigin origin) {
    // Each item's choice: a template's identifier, "Open Templates Folder",
    // or nothing.
    enum class Choice { none, pick, openFolder };
    struct Entry {
        Choice choice;
        std::string templateId;
    };
    PopUpMenu menu{"My Templates", {}};
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const auto& t = templates[i];
        menu.items.push_back({PopUpMenuItem::Kind::item, t.fileName,
                              PopUpMenuIcon{templatesFolder.appending(t.fileName), icons[i]}, true});
        entries.push_back({Choice::pick, t.id});
    }
    if (entries.empty()) {
        menu.items.push_back(
            {PopUpMenuItem::Kind::item, "No templates yet: put files in the Templates folder", std::nullopt, false});
        entries.push_back({Choice::none, {}});
    }
    menu.items.push_back(PopUpMenuItem::separator());
    entries.push_back({Choice::none, {}});
    menu.items.push_back({PopUpMenuItem::Kind::item, "Open Templates Folder", std::nullopt, true});
    entries.push_back({Choice::openFolder, {}});

    menuTarget_.folder = folder;
    menuTarget_.origin = origin;
    ModalScope open(*this);
    c_.layers.activation.activate();
    const auto chosen = c_.menus.popUp(menu);
    if (!chosen || *chosen >= entries.size()) return;
    const Entry& entry = entries[*chosen];
    if (entry.choice == Choice::pick) menuTarget_.pick(entry.templateId);
    if (entry.choice == Choice::openFolder) menuTarget_.openFolder();
}

void Actions::MenuTarget::pick(const std::optional<std::string>& representedObject) {
    if (!representedObject || !folder) return;
    actions_.newFile(*representedObject, *folder, origin);
}

void Actions::MenuTarget::openFolder() {
    actions_.c_.model.openTemplatesFolder();
}

// --- The file manager's selection -------------------------------------------------------------

void Actions::renameFinderSelection() {
    c_.layers.finder.finderSelection(context(), [this](std::vector<FileURL> urls) {
        const bool empty = urls.empty();
        showRenameWindow(std::move(urls));
        if (empty) c_.model.rename.message.set(emptySelectionHint());
    });
}

void Actions::sizeOfFinderSelection() {
    c_.layers.finder.finderSelection(context(), [this](std::vector<FileURL> urls) {
        if (!urls.empty()) {
            c_.panels.sizePanel.show(std::move(urls));
            return;
        }
        c_.layers.finder.frontFinderFolder(context(), [this](std::optional<FileURL> folder) {
            if (folder) {
                c_.panels.sizePanel.show({*folder});
                return;
            }
            // The hint names Setup's card only where that card is shown.
            c_.model.notice(MarrowfenKit::DesktopWords::desktopText(
                                c_.model.automationAvailable.get() ? "Select something in {fileManager} first (Halvane "
                                                                     "may need {fileManagerNoun} control in Setup)."
                                                                   : "Select something in {fileManager} first."),
                            NoticeKind::failure);
        });
    });
}

}  // namespace Marrowfen
