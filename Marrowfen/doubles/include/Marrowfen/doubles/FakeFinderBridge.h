#pragma once
// A file-manager bridge for tests: scripted answers and a log of calls.

#include "Marrowfen/Desktop/FinderBridge.h"

#include <QPointer>

#include <deque>
#include <utility>

namespace Marrowfen {

// Scripted answers, a log of calls. Answers come at once, or, with
// `deferAnswers`, when releaseAnswers() is called (while the context lives).
class FakeFinderBridge final : public FinderBridge {
public:
    struct PostedKey {
        std::uint16_t keyCode;
        std::uint64_t flags;
        pid_t pid;
        friend bool operator==(const PostedKey&, const PostedKey&) = default;
    };

    // Each call is logged by name; the answer is the scripted one.
    BridgeAvailability availability() const override { return available; }
    void frontFinderFolder(QObject* context, Completion<std::optional<Platform::FileURL>> done) override {
        calls.emplace_back("frontFinderFolder");
        answer(context, [done = std::move(done), folder = frontFolder] { done(folder); });
    }
    void finderSelection(QObject* context, Completion<std::vector<Platform::FileURL>> done) override {
        calls.emplace_back("finderSelection");
        answer(context, [done = std::move(done), items = selection] { done(items); });
    }
    void showInFinder(const Platform::FileURL& folder, FolderLook, QObject* context, Completion<bool> done) override {
        calls.emplace_back("showInFinder");
        shownFolders.push_back(folder);
        answer(context, [done = std::move(done), ok = showSucceeds] { done(ok); });
    }
    void startRenaming(const Platform::FileURL& item, QObject* context, Completion<bool> done) override {
        calls.emplace_back("startRenaming");
        renamedItems.push_back(item);
        answer(context, [done = std::move(done), ok = renameStarts] { done(ok); });
    }
    std::optional<RunningApp> finderApp() const override { return logged("finderApp", finder); }
    bool isFinderFrontmost() const override { return logged("isFinderFrontmost", frontmost); }
    std::optional<WindowFrame> finderWindowFrame() const override { return logged("finderWindowFrame", frame); }
    bool isFinderEditingText(pid_t) override { return logged("isFinderEditingText", editingText); }
    bool postKey(std::uint16_t keyCode, std::uint64_t flags, pid_t pid) override {
        postedKeys.push_back({keyCode, flags, pid});
        return logged("postKey", postSucceeds);
    }
    using FinderBridge::postKey;

    // Runs the answers held back by `deferAnswers`, in order; returns how many.
    int releaseAnswers();

    // Scripted answers.
    BridgeAvailability available{true, true, true, true, true, false};
    std::optional<Platform::FileURL> frontFolder;
    std::vector<Platform::FileURL> selection;
    bool showSucceeds = true;
    bool postSucceeds = true;          // postKey's answer
    bool renameStarts = true;          // startRenaming's answer
    std::optional<RunningApp> finder;  // the running file manager
    bool frontmost = false;
    std::optional<WindowFrame> frame;
    bool editingText = false;
    bool deferAnswers = false;

    // Log: one name per call ("frontFinderFolder", "finderSelection",
    // "showInFinder", "finderApp", "isFinderFrontmost", "finderWindowFrame",
    // "isFinderEditingText", "postKey", "startRenaming").
    mutable std::vector<std::string> calls;
    std::vector<Platform::FileURL> shownFolders;
    std::vector<PostedKey> postedKeys;
    std::vector<Platform::FileURL> renamedItems;

private:
    template <class T>
    T logged(const char* call, const T& answer) const {
        calls.emplace_back(call);
        return answer;
    }
    void answer(QObject* context, std::function<void()> deliver);
    std::deque<std::pair<QPointer<QObject>, std::function<void()>>> held_;
};

}  // namespace Marrowfen
