#pragma once
// The application's own line to the file manager ("Finder"), apart from its
// extension: three scripts run through the file manager's script host, the
// running file manager and its front window, whether it is editing a name,
// and synthetic keystrokes posted to it.
//
// The bridge never throws and never reports to the user: every failure comes
// back as no answer (nothing, an empty list or false). The asynchronous
// calls run their script off the UI thread and call back on the UI thread,
// while `context` exists (a null context drops the answer).
//
// DesktopFinderBridge is the bridge over the desktop layers; the pieces it
// is made of (argument list, output decoding, parsers, frame formula, role
// test) are pure functions below. FakeFinderBridge scripts answers and logs
// calls.

#include "Marrowfen/Desktop/RunningApps.h"
#include "Marrowfen/KeyEvent.h"
#include "Platform/FileURL.h"
#include "Platform/Process.h"

#include <QObject>
#include <QPointer>

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowfen {

class ScriptRunner;
class FocusInspector;
class KeyPoster;

// Written into the source user-data field of every keystroke the bridge
// posts, so that the key tap lets the application's own keys pass.
inline constexpr std::uint32_t syntheticEventMarker = 0x48614C76;

// The file manager's application identifier.
inline constexpr std::string_view finderBundleIdentifier = "com.apple.finder";

// A keystroke the application posts to the file manager.
struct Keystroke {
    std::uint16_t keyCode;
    std::uint64_t flags;
};
inline constexpr Keystroke finderCopyKeystroke{KeyCode::c, KeyFlags::command};                          // Copy
inline constexpr Keystroke finderMoveItemHereKeystroke{KeyCode::v, KeyFlags::command | KeyFlags::option};  // Move Item Here
inline constexpr Keystroke finderReturnKeystroke{KeyCode::returnKey, 0};                                  // Return

// The three scripts, line by line.
namespace FinderScripts {
// The POSIX path of the front window's folder; "" when there is no window.
extern const std::array<std::string_view, 4> frontFolder;
// One POSIX path per selected item, each followed by a line feed.
extern const std::array<std::string_view, 6> selection;
// Shows the folder given as its one argument; "ok".
extern const std::array<std::string_view, 12> showFolder;
}  // namespace FinderScripts

// A window frame in bottom-left screen coordinates (y upwards).
struct WindowFrame {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const WindowFrame&, const WindowFrame&) = default;
};

// "-e" and each line, in order, then the script's arguments.
std::vector<std::string> scriptArguments(const std::vector<std::string>& lines, const std::vector<std::string>& args);
// The runner's answer from the child's result: nothing when it could not be
// started or exited with another status than 0; else its whole standard
// output decoded as UTF-8 (bad bytes become U+FFFD).
std::optional<std::string> scriptAnswer(const std::optional<Platform::Process::Result>& result);
// The front-folder answer: line breaks trimmed from both ends; a text that
// begins with "/" is that folder's URL, anything else nothing.
std::optional<Platform::FileURL> parseFrontFolder(const std::optional<std::string>& answer);
// The selection answer: the pieces between line feeds that begin with "/",
// in order.
std::vector<Platform::FileURL> parseSelection(const std::optional<std::string>& answer);
// The show-folder answer: true when there is one and it contains "ok".
bool parseShowResult(const std::optional<std::string>& answer);
// The frame of the first window of `finderPID` at layer 0 with all four
// bounds and wider than 200, turned from the window list's top-left origin
// to the bottom-left one with the primary screen's top (0 without a screen).
std::optional<WindowFrame> finderFrameFromWindowList(const std::optional<std::vector<WindowInfo>>& windows,
                                                     pid_t finderPID, std::optional<double> primaryScreenTop);
// Whether a focused element with this role takes text: "AXTextField",
// "AXTextArea" or "AXComboBox", exactly.
bool isTextEditingRole(const std::optional<std::string>& role);

class FinderBridge {
public:
    template <class T>
    using Completion = std::function<void(T)>;

    virtual ~FinderBridge() = default;

    // Runs a script (its lines, then its arguments); the answer is its
    // output, or nothing on failure.
    virtual void osascript(std::vector<std::string> lines, std::vector<std::string> args, QObject* context,
                           Completion<std::optional<std::string>> done) = 0;
    virtual void frontFinderFolder(QObject* context, Completion<std::optional<Platform::FileURL>> done) = 0;
    virtual void finderSelection(QObject* context, Completion<std::vector<Platform::FileURL>> done) = 0;
    // true when the file manager confirmed.
    virtual void showInFinder(const Platform::FileURL& folder, QObject* context, Completion<bool> done) = 0;

    virtual std::optional<RunningApp> finderApp() const = 0;
    virtual bool isFinderFrontmost() const = 0;
    virtual std::optional<WindowFrame> finderWindowFrame() const = 0;
    // Whether the file manager's focused element takes text; each request
    // waits at most 0.15 s.
    virtual bool isFinderEditingText(pid_t pid) = 0;
    // Key down, then key up, both with exactly `flags` and the marker.
    // Returns whether the key-down was posted.
    virtual bool postKey(std::uint16_t keyCode, std::uint64_t flags, pid_t pid) = 0;
    bool postKey(Keystroke keystroke, pid_t pid) { return postKey(keystroke.keyCode, keystroke.flags, pid); }
};

class DesktopFinderBridge final : public FinderBridge {
public:
    // Time-out of each focused-element request.
    static constexpr std::chrono::milliseconds focusTimeout{150};

    DesktopFinderBridge(ScriptRunner& scripts, RunningApps& apps, FocusInspector& focus, KeyPoster& keys);

    void osascript(std::vector<std::string> lines, std::vector<std::string> args, QObject* context,
                   Completion<std::optional<std::string>> done) override;
    void frontFinderFolder(QObject* context, Completion<std::optional<Platform::FileURL>> done) override;
    void finderSelection(QObject* context, Completion<std::vector<Platform::FileURL>> done) override;
    void showInFinder(const Platform::FileURL& folder, QObject* context, Completion<bool> done) override;
    std::optional<RunningApp> finderApp() const override;
    bool isFinderFrontmost() const override;
    std::optional<WindowFrame> finderWindowFrame() const override;
    bool isFinderEditingText(pid_t pid) override;
    bool postKey(std::uint16_t keyCode, std::uint64_t flags, pid_t pid) override;
    using FinderBridge::postKey;

private:
    ScriptRunner& scripts_;
    RunningApps& apps_;
    FocusInspector& focus_;
    KeyPoster& keys_;
};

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

    void osascript(std::vector<std::string> lines, std::vector<std::string> args, QObject* context,
                   Completion<std::optional<std::string>> done) override;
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
    std::optional<std::string> scriptOutput;
    std::optional<Platform::FileURL> frontFolder;
    std::vector<Platform::FileURL> selection;
    bool showSucceeds = true;
    bool postSucceeds = true;  // postKey's answer
    std::optional<RunningApp> finder;  // the running file manager
    bool frontmost = false;
    std::optional<WindowFrame> frame;
    bool editingText = false;
    bool deferAnswers = false;

    // Log: one name per call ("osascript", "frontFinderFolder",
    // "finderSelection", "showInFinder", "finderApp", "isFinderFrontmost",
    // "finderWindowFrame", "isFinderEditingText", "postKey").
    mutable std::vector<std::string> calls;
    std::vector<std::vector<std::string>> scripts;  // lines then args of each osascript
    std::vector<Platform::FileURL> shownFolders;
    std::vector<PostedKey> postedKeys;

private:
    void answer(QObject* context, std::function<void()> deliver);
    std::deque<std::pair<QPointer<QObject>, std::function<void()>>> held_;
};

}  // namespace Marrowfen
