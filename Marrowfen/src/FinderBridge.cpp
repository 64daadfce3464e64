/*
 * Asks the Finder for its front folder and selection, and has it show a folder, by running
 * AppleScript through a ScriptRunner. Each request goes through osascript(), which joins script
 * lines and arguments, and a parse function then turns the printed text into a value. Questions
 * about the process, its window and its focus skip the scripts and go to RunningApps,
 * FocusInspector and KeyPoster. FakeFinderBridge answers the same calls from preset fields,
 * records them, and can hold back the answers of the asynchronous ones.
 */
#include "Marrowfen/FinderBridge.h"

#include "Marrowfen/Desktop/FocusInspector.h"
#include "Marrowfen/Desktop/KeyPoster.h"
#include "Marrowfen/Desktop/ScriptRunner.h"
#include "Platform/Unicode.h"

#include <limits>

namespace Marrowfen {

namespace FinderScripts {

// With no window open the script returns an empty text, which parseFrontFolder() turns into
// nullopt.
const std::array<std::string_view, 4> frontFolder = {
    R"(tell application "Finder")",
    R"(if (count of Finder windows) is 0 then return "")",
    R"(return POSIX path of (target of front Finder window as alias))",
    R"(end tell)",
};

// Prints one path per line, each ended by a linefeed; parseSelection() relies on that separator.
const std::array<std::string_view, 6> selection = {
    R"(set out to "")",
    R"(tell application "Finder" to set picked to selection as alias list)",
    R"(repeat with f in picked)",
    R"(set out to out & POSIX path of f & linefeed)",
    R"(end repeat)",
    R"(return out)",
};

// The folder comes in as the first argument and is not pasted into the source, so quotes or
// backslashes in its path need no escaping. An open window is reused; a new one is opened only
// when there is none. The final "ok" is what parseShowResult() looks for.
const std::array<std::string_view, 12> showFolder = {
    R"(on run argv)",
    R"(set target_ to POSIX file (item 1 of argv) as alias)",
    R"(tell application "Finder")",
    R"(if (count of Finder windows) is 0 then)",
    R"(open target_)",
    R"(else)",
    R"(set target of front Finder window to target_)",
    R"(end if)",
    R"(activate)",
    R"(end tell)",
    R"(return "ok")",
    R"(end run)",
};

}  // namespace FinderScripts

namespace {

template <std::size_t N>
std::vector<std::string> lines(const std::array<std::string_view, N>& script) {
    return {script.begin(), script.end()};
}

// The platform's newline characters: LF, VT, FF, CR, NEL, LS, PS.
constexpr std::array<std::string_view, 7> newlines = {"\n", "\v", "\f", "\r", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};

// Strips newline characters from both ends but leaves spaces, which may belong to a folder's name.
// The passes repeat until one removes nothing, since the order of the list matters: for "/a\n\r"
// the first pass takes only the "\r", and the second the "\n".
std::string_view trimNewlines(std::string_view text) {
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (std::string_view newline : newlines) {
            if (text.starts_with(newline)) {
                text.remove_prefix(newline.size());
                trimmed = true;
            }
            if (text.ends_with(newline)) {
                text.remove_suffix(newline.size());
                trimmed = true;
            }
        }
    }
    return text;
}

}  // namespace

// Each line becomes its own -e pair and the arguments follow all of them, where the script's run
// handler receives them: lines a, b with argument /x give -e a -e b /x.
std::vector<std::string> scriptArguments(const std::vector<std::string>& lines, const std::vector<std::string>& args) {
    std::vector<std::string> arguments;
    arguments.reserve(lines.size() * 2 + args.size());
    for (const auto& line : lines) {
        arguments.emplace_back("-e");
        arguments.push_back(line);
    }
    arguments.insert(arguments.end(), args.begin(), args.end());
    return arguments;
}

// nullopt stands for a script that did not run or ended with an error. One that succeeds and
// prints nothing gives an empty text instead, so the two can be told apart. Invalid UTF-8 is
// replaced and does not fail the answer.
std::optional<std::string> scriptAnswer(const std::optional<Platform::Process::Result>& result) {
    if (!result || result->exitStatus != 0) return std::nullopt;
    return Platform::Unicode::decodeUTF8Replacing(result->standardOutput);
}

// Only an absolute path counts as a folder; an empty or other text gives nullopt.
std::optional<Platform::FileURL> parseFrontFolder(const std::optional<std::string>& answer) {
    if (!answer) return std::nullopt;
    const std::string_view path = trimNewlines(*answer);
    if (!path.starts_with('/')) return std::nullopt;
    return Platform::FileURL(std::string(path));
}

// A failed script and an empty selection both give an empty list. "/a\n/b\n" yields /a and /b; the
// empty piece after the last linefeed has no leading slash and is dropped.
std::vector<Platform::FileURL> parseSelection(const std::optional<std::string>& answer) {
    std::vector<Platform::FileURL> urls;
    const std::string_view text = answer ? std::string_view(*answer) : std::string_view();
    std::size_t start = 0;
    // start may equal the size, where substr() still gives an empty piece; one further it would
    // throw, and there the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        if (piece.starts_with('/')) urls.emplace_back(std::string(piece));
        start = end + 1;
    }
    return urls;
}

// Searches for the word instead of comparing the whole text, because osascript prints a newline
// after the result.
bool parseShowResult(const std::optional<std::string>& answer) {
    return answer && answer->find("ok") != std::string::npos;
}

// Picks the first window in the list that belongs to the process, lies on layer 0 and is wide
// enough. As the list runs front to back, that is the frontmost such window. Windows with missing
// facts are passed over, not treated as an error.
std::optional<WindowFrame> finderFrameFromWindowList(const std::optional<std::vector<WindowInfo>>& windows,
                                                     pid_t finderPID, std::optional<double> primaryScreenTop) {
    if (!windows) return std::nullopt;
    for (const WindowInfo& window : *windows) {
        if (!window.ownerPID || *window.ownerPID < std::numeric_limits<std::int32_t>::min() ||
            *window.ownerPID > std::numeric_limits<std::int32_t>::max() || *window.ownerPID != finderPID)
            continue;
        if (!window.layer || *window.layer != 0) continue;
        if (!window.bounds) continue;
        const auto& b = *window.bounds;
        if (!b.x || !b.y || !b.width || !b.height) continue;
        // A width of exactly 200 is too small. Written as a negation, the test also rejects NaN.
        if (!(*b.width > 200)) continue;
        const double top = primaryScreenTop.value_or(0);
        // Turns the top-left origin into a bottom-left one: with top 1080, a window at y 100 of
        // height 600 gets y 1080 - 100 - 600 = 380. If the top is unknown, 0 is used and the same
        // window gets -700.
        return WindowFrame{*b.x, top - *b.y - *b.height, *b.width, *b.height};
    }
    return std::nullopt;
}

// An unknown role counts as not editing.
bool isTextEditingRole(const std::optional<std::string>& role) {
    if (!role) return false;
    for (const char* textRole : {"AXTextField", "AXTextArea", "AXComboBox"}) {
        if (*role == textRole) return true;
    }
    return false;
}

// --- DesktopFinderBridge ------------------------------------------------------

DesktopFinderBridge::DesktopFinderBridge(ScriptRunner& scripts, RunningApps& apps, FocusInspector& focus,
                                         KeyPoster& keys)
    : scripts_(scripts), apps_(apps), focus_(focus), keys_(keys) {}

// The three requests below share this path, so they all see a failed run as nullopt and differ
// only in how they parse the text.
void DesktopFinderBridge::osascript(std::vector<std::string> lines, std::vector<std::string> args, QObject* context,
                                    Completion<std::optional<std::string>> done) {
    scripts_.run(scriptArguments(lines, args), context,
                 [done = std::move(done)](std::optional<Platform::Process::Result> result) {
                     done(scriptAnswer(result));
                 });
}

void DesktopFinderBridge::frontFinderFolder(QObject* context, Completion<std::optional<Platform::FileURL>> done) {
    osascript(lines(FinderScripts::frontFolder), {}, context,
              [done = std::move(done)](std::optional<std::string> answer) { done(parseFrontFolder(answer)); });
}

void DesktopFinderBridge::finderSelection(QObject* context, Completion<std::vector<Platform::FileURL>> done) {
    osascript(lines(FinderScripts::selection), {}, context,
              [done = std::move(done)](std::optional<std::string> answer) { done(parseSelection(answer)); });
}

void DesktopFinderBridge::showInFinder(const Platform::FileURL& folder, QObject* context, Completion<bool> done) {
    osascript(lines(FinderScripts::showFolder), {folder.path()}, context,
              [done = std::move(done)](std::optional<std::string> answer) { done(parseShowResult(answer)); });
}

// If several processes carry the identifier, the first one listed is used.
std::optional<RunningApp> DesktopFinderBridge::finderApp() const {
    auto found = apps_.withIdentifier(std::string(finderBundleIdentifier));
    if (found.empty()) return std::nullopt;
    return found.front();
}

bool DesktopFinderBridge::isFinderFrontmost() const {
    const auto front = apps_.frontmost();
    return front && front->bundleIdentifier && *front->bundleIdentifier == finderBundleIdentifier;
}

// The frame is looked up for the pid finderApp() chose, so windows of another process with the
// same identifier don't count. nullopt covers no process, no window list and no fitting window
// alike.
std::optional<WindowFrame> DesktopFinderBridge::finderWindowFrame() const {
    const auto finder = finderApp();
    if (!finder) return std::nullopt;
    const auto windows = apps_.windowList();
    if (!windows) return std::nullopt;
    return finderFrameFromWindowList(windows, finder->pid, apps_.primaryScreenTop());
}

// When no role can be read for the process, the answer is false.
bool DesktopFinderBridge::isFinderEditingText(pid_t pid) {
    return isTextEditingRole(focus_.focusedRole(pid, focusTimeout));
}

// Posts the press before the release, with the same key and flags. The result tells only whether
// the press was posted; a failed release is not reported.
bool DesktopFinderBridge::postKey(std::uint16_t keyCode, std::uint64_t flags, pid_t pid) {
    // A failed event is skipped; the other one still goes.
    const bool down = keys_.post({keyCode, SyntheticKeyEvent::Phase::down, flags, syntheticEventMarker}, pid);
    keys_.post({keyCode, SyntheticKeyEvent::Phase::up, flags, syntheticEventMarker}, pid);
    return down;
}

// --- FakeFinderBridge ---------------------------------------------------------

void FakeFinderBridge::answer(QObject* context, std::function<void()> deliver) {
    // Held answers keep the context in a QPointer, which turns null when the object is destroyed,
    // so releaseAnswers() can tell that nobody is waiting any more. An undeferred answer is
    // delivered before the call returns.
    if (deferAnswers) {
        held_.emplace_back(QPointer<QObject>(context), std::move(deliver));
    } else if (context) {
        deliver();
    }
}

// Delivers held answers oldest first and returns how many were delivered: three held with one
// context gone give 2. Answers that a delivery adds to the queue are released in the same call.
int FakeFinderBridge::releaseAnswers() {
    int count = 0;
    while (!held_.empty()) {
        auto [context, deliver] = std::move(held_.front());
        // Taken off the queue before delivery, because deliver() may itself add to held_.
        held_.pop_front();
        if (context) {
            deliver();
            ++count;
        }
    }
    return count;
}

void FakeFinderBridge::osascript(std::vector<std::string> lines, std::vector<std::string> args, QObject* context,
                                 Completion<std::optional<std::string>> done) {
    calls.emplace_back("osascript");
    // Recorded as the script's lines followed by its arguments, without the -e that the real
    // bridge adds.
    lines.insert(lines.end(), args.begin(), args.end());
    scripts.push_back(std::move(lines));
    // The output is copied at the time of the call, so changing scriptOutput later does not alter
    // an answer already held. The other requests copy their preset values likewise.
    answer(context, [done = std::move(done), output = scriptOutput] { done(output); });
}

void FakeFinderBridge::frontFinderFolder(QObject* context, Completion<std::optional<Platform::FileURL>> done) {
    calls.emplace_back("frontFinderFolder");
    answer(context, [done = std::move(done), folder = frontFolder] { done(folder); });
}

void FakeFinderBridge::finderSelection(QObject* context, Completion<std::vector<Platform::FileURL>> done) {
    calls.emplace_back("finderSelection");
    answer(context, [done = std::move(done), items = selection] { done(items); });
}

void FakeFinderBridge::showInFinder(const Platform::FileURL& folder, QObject* context, Completion<bool> done) {
    calls.emplace_back("showInFinder");
    // The folder is recorded even when showSucceeds is false.
    shownFolders.push_back(folder);
    answer(context, [done = std::move(done), ok = showSucceeds] { done(ok); });
}

// The queries answer at once and are never deferred, yet each leaves its name in calls, so tests
// can check the order across both kinds.
std::optional<RunningApp> FakeFinderBridge::finderApp() const {
    calls.emplace_back("finderApp");
    return finder;
}

bool FakeFinderBridge::isFinderFrontmost() const {
    calls.emplace_back("isFinderFrontmost");
    return frontmost;
}

std::optional<WindowFrame> FakeFinderBridge::finderWindowFrame() const {
    calls.emplace_back("finderWindowFrame");
    return frame;
}

bool FakeFinderBridge::isFinderEditingText(pid_t) {
    calls.emplace_back("isFinderEditingText");
    return editingText;
}

bool FakeFinderBridge::postKey(std::uint16_t keyCode, std::uint64_t flags, pid_t pid) {
    calls.emplace_back("postKey");
    // Recorded whether or not the post is set to succeed.
    postedKeys.push_back({keyCode, flags, pid});
    return postSucceeds;
}

}  // namespace Marrowfen
