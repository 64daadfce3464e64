#pragma once
// A file-manager bridge for tests: scripted answers and a log of calls.

#include "Marrowfen/actions/FinderBridge.h"

#include <QPointer>

#include <deque>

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

    BridgeAvailability availability() const override { return available; }
    void frontFinderFolder(QObject* context, Completion<std::optional<Platform::FileURL>> done) override;
    void finderSelection(QObject* context, Completion<std::vector<Platform::FileURL>> done) override;
    void showInFinder(const Platform::FileURL& folder, QObject* context, Completion<bool> done) override;
    std::optional<RunningApp> finderApp() const override;
    bool isFinderFrontmost() const override;
    std::optional<WindowFrame> finderWindowFrame() const override;
    bool isFinderEditingText(pid_t pid) override;
    bool postKey(std::uint16_t keyCode, std::uint64_t flags, pid_t pid) override;
    using FinderBridge::postKey;

    // Runs the answers held back by `deferAnswers`, in order; returns how many.
    int releaseAnswers();

    // Scripted answers.
    BridgeAvailability available{true, true, true, true, true};
    std::optional<Platform::FileURL> frontFolder;
    std::vector<Platform::FileURL> selection;
    bool showSucceeds = true;
    bool postSucceeds = true;  // postKey's answer
    std::optional<RunningApp> finder;  // the running file manager
    bool frontmost = false;
    std::optional<WindowFrame> frame;
    bool editingText = false;
    bool deferAnswers = false;

    // Log: one name per call ("frontFinderFolder", "finderSelection",
    // "showInFinder", "finderApp", "isFinderFrontmost", "finderWindowFrame",
    // "isFinderEditingText", "postKey").
    mutable std::vector<std::string> calls;
    std::vector<Platform::FileURL> shownFolders;
    std::vector<PostedKey> postedKeys;

private:
    void answer(QObject* context, std::function<void()> deliver);
    std::deque<std::pair<QPointer<QObject>, std::function<void()>>> held_;
};

}  // namespace Marrowfen
