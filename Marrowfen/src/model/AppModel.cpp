#include "Marrowfen/model/AppModel.h"

#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/model/PanelServices.h"
#include "Platform/FileSystem.h"

#include <QPointer>

#include <cstdio>
#include <system_error>

namespace Marrowfen {

using MarrowfenKit::FileChange;
using MarrowfenKit::MarrowfenConfig;
using MarrowfenKit::UndoEntry;
using MarrowfenKit::UndoLog;

AppModel::AppModel(Layers& layers, std::optional<Platform::FileURL> settingsFile, PanelServices& panels,
                   Executor* reading, MarrowfenKit::JournalFolder journals)
    : bridge(layers.finder.availability()),
      fileWork(layers.executor),
      fileWorkRunning(fileWork.running),
      rename(config, fileWork, undo, journals, layers.scheduler, reading ? *reading : layers.executor),
      file(std::move(settingsFile)),
      layers_(layers),
      reading_(reading ? *reading : layers.executor),
      panels_(panels),
      context_(std::make_unique<QObject>()),
      seenConfig_(config.get()),
      settingsWrites_(file, layers.extensionRegistry),
      journals_(std::move(journals)) {
    // A job that fails without telling it is told here while the model
    // lives, on standard error after.
    const auto report = [this, alive = QPointer<QObject>(context_.get())](const std::string& what) {
        std::fprintf(stderr, "marrowfen: %s\n", what.c_str());
        if (alive) notice(jobFailedNotice(what), NoticeKind::failure);
    };
    fileWork.reportFailuresTo(report);
    reading_.reportFailuresTo(report);
    // The change step: every stored change that differs from the value it
    // replaced schedules the save; an equal value (stored silently, or an
    // in-place edit that changed nothing) saves nothing.
    configWatch_ = config.observe([this](const MarrowfenConfig& now) {
        if (now == seenConfig_) return;
        seenConfig_ = now;
        scheduleSave();
    });
}

AppModel::~AppModel() = default;

void AppModel::refreshPermissions() {
    trusted.set(layers_.accessibility.isTrusted());
    extensionEnabled.set(layers_.extensionStatus.isEnabled());
    automation.set(Permission::automation(layers_));
    accessibilityAvailable.set(layers_.accessibility.isAvailable());
    extensionAvailable.set(layers_.extensionStatus.isAvailable());
    automationAvailable.set(layers_.automationConsent.isAvailable());
    bridge.set(layers_.finder.availability());
}

void AppModel::scheduleSave() {
    // Replacing the handle cancels the waiting save, so only the last of
    // several quick changes saves.
    saveTask_ = layers_.scheduler.after(saveDelay, [this] { saveNow(); });
}

void AppModel::saveNow() {
    if (!file) return;
    // The file managers' menus that are written out (Dolphin's) show the
    // Send To favourites of the settings just saved.
    runThen(reading_, context_.get(), settingsWrites_.write(config.get(), SettingsWrites::What::settingsAndMenus),
            [this](const SettingsWrites::Outcome& outcome) { reportSave(outcome); });
}

void AppModel::saveBefore(std::chrono::steady_clock::time_point deadline) {
    if (!file) return;
    const auto outcome = settingsWrites_.writeBefore(config.get(), SettingsWrites::What::settingsAndMenus, deadline);
    reportSave(outcome);
    if (outcome.error) std::fprintf(stderr, "marrowfen: Couldn't save settings: %s\n", outcome.error->c_str());
}

std::string AppModel::jobFailedNotice(const std::string& what) {
    return "Something went wrong: " + what;
}

void AppModel::reportSave(const SettingsWrites::Outcome& outcome) {
    if (outcome.kept) noticeKept(*outcome.kept);
    if (outcome.error) notice("Couldn't save settings: " + *outcome.error, NoticeKind::failure);
}

namespace {

std::string joined(const std::string& first, const std::string& second) {
    if (first.empty()) return second;
    if (second.empty()) return first;
    return first + " " + second;
}

}  // namespace

void AppModel::notice(const std::string& text, NoticeKind kind) {
    // Held notices stay in front of it until they were seen.
    lastNotice.set(joined(held_, text));
    noticeKind.set(held_.empty() ? kind : gravest(heldKind_, kind));
    restartNoticeTimer();
}

void AppModel::addNotice(const std::string& text, NoticeKind kind) {
    const auto& showing = lastNotice.get();
    if (!showing) return notice(text, kind);
    lastNotice.set(*showing + " " + text);
    noticeKind.set(gravest(noticeKind.get(), kind));
    restartNoticeTimer();
}

void AppModel::holdNotice(const std::string& text, NoticeKind kind) {
    heldKind_ = held_.empty() ? kind : gravest(heldKind_, kind);
    held_ = joined(held_, text);
    const auto& showing = lastNotice.get();
    const NoticeKind shownKind = showing ? gravest(noticeKind.get(), kind) : heldKind_;
    lastNotice.set(showing ? *showing + " " + text : held_);
    noticeKind.set(shownKind);
}

void AppModel::noticeSeen() {
    if (held_.empty()) return;
    held_.clear();
    heldKind_ = NoticeKind::success;
    restartNoticeTimer();
}

void AppModel::restartNoticeTimer() {
    // A newer notice cancels the older one's timer; what is held stays.
    noticeTask_ = layers_.scheduler.after(noticeDuration, [this] {
        lastNotice.set(held_.empty() ? std::nullopt : std::optional(held_));
        noticeKind.set(held_.empty() ? NoticeKind::success : heldKind_);
    });
}

void AppModel::record(std::string title, FileChange change) {
    undo.record(std::move(title), std::move(change));
}

void AppModel::undoLast() {
    if (undo.get().entries.empty()) return;
    std::optional<UndoEntry> entry;
    undo.modify([&](UndoLog& log) { entry = log.popLast(); });
    // The entry is gone now, whatever its reversal does.
    Trash& trash = layers_.trash;
    runThen(
        fileWork, context_.get(),
        [change = entry->change, &trash, journals = journals()] {
            return UndoLog::undo(
                change, [&trash](const Platform::FileURL& url) { trash.trash(url); }, journals);
        },
        [this, title = entry->title, change = entry->change](std::vector<std::string> problems) {
            // Where nothing at all was put back, nothing is called undone.
            const bool none = UndoLog::nothingUndone(change, problems);
            std::string text = (none ? "Couldn't undo " : "Undid ") + title;
            if (problems.empty()) {
                text += ".";
            } else {
                text += none ? ": " : ", mostly: ";
                text += problems[0];
                if (problems.size() > 1) text += " " + problems[1];
            }
            // Anything not put back is no success.
            notice(text, problems.empty() ? NoticeKind::success : NoticeKind::failure);
            undo.undone();
        });
}

std::optional<Platform::FileURL> AppModel::templatesFolder() const {
    if (!file) return std::nullopt;
    return file->deletingLastPathComponent().appending("Templates");
}

void AppModel::openTemplatesFolder() {
    const auto folder = templatesFolder();
    if (!folder) return;
    runThen(
        reading_, context_.get(),
        [folder = *folder] {
            try {
                Platform::FileSystem::createDirectories(folder);
            } catch (const std::system_error&) {
                // Opening is still asked for.
            }
        },
        [this, folder = *folder] { layers_.workspace.open(folder); });
}

namespace {

// The login item's status after a change, and why the change failed.
struct LoginItemChange {
    bool enabled = false;
    std::optional<std::string> error;
};

}  // namespace

void AppModel::setOpenAtLogin(bool on) {
    runThen(
        reading_, context_.get(),
        [items = layers_.loginItems, on] {
            LoginItemChange change;
            try {
                if (on) {
                    items->registerItem();
                } else {
                    items->unregisterItem();
                }
            } catch (const LoginItemError& error) {
                change.error = error.what();
            }
            change.enabled = items->status() == LoginItems::Status::enabled;
            return change;
        },
        [this](const LoginItemChange& change) {
            // Told even when unchanged: a box the user ticked shows the
            // refusal.
            openAtLogin.modify([&](bool& enabled) { enabled = change.enabled; });
            if (change.error) notice("Couldn't change Open at Login: " + *change.error, NoticeKind::failure);
        });
}

bool AppModel::needsAccessibility() const {
    return accessibilityAvailable.get() && !trusted.get();
}

bool AppModel::needsExtension() const {
    return extensionAvailable.get() && !extensionEnabled.get();
}

bool AppModel::needsAutomation() const {
    return automationAvailable.get() && automation.get() != Permission::Automation::allowed;
}

bool AppModel::permissionsSettled() const {
    return !needsAccessibility() && !needsExtension() && !needsAutomation();
}

}  // namespace Marrowfen
