#pragma once
// Keyboard cut and paste of files in the file manager, as pure decisions.
//
// The key tap classifies each key-down with TapKey::from, gathers the facts
// of the moment in a TapContext and asks its one CutPasteMachine for a
// TapDecision, which it then carries out (let the key through, swallow it and
// post Copy or Move Item Here, or open the go-to panel). After a posted Copy
// it hands the copied items back with copied(); they become the PendingCut.
// Nothing here calls the platform: existence of items is asked of a test the
// caller supplies.
//
// Nothing here throws, beyond what the caller's existence test throws.

#include "Platform/FileURL.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace MarrowfenKit {

// The keys that matter, classified from a key-down.
class TapKey {
public:
    enum Value : std::uint8_t { cut, copy, paste, escape, goTo, other };

    constexpr TapKey(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // Virtual key codes of the ANSI layout: 7 X, 8 C, 9 V, 37 L, 53 Escape.
    //   X, C, V, L with Command alone (no Shift, Option or Control): cut,
    //   copy, paste, goTo.
    //   Escape without Command, Option or Control (Shift either way): escape.
    //   Anything else: other.
    static TapKey from(std::int64_t keyCode, bool command, bool shift, bool option, bool control);

private:
    Value value_;
};

// What the key tap does with a key.
enum class TapDecision {
    pass,       // let the key event through unchanged
    copyAsCut,  // swallow it and make the file manager copy; the copied items become the pending cut
    moveHere,   // swallow it and make the file manager move the copied items into its front window's folder
    openGoTo,   // swallow it and open the go-to-path panel
};

// The facts of the moment a key is pressed.
struct TapContext {
    bool finderFrontmost = false;  // the file manager is the frontmost application
    bool editingText = false;      // its focused element is a text field (a name being edited)
    std::int64_t changeCount = 0;  // the general pasteboard's change count now
    bool cutEnabled = false;       // the keyboard cut-and-paste setting
    bool goToEnabled = false;      // the go-to shortcut setting

    friend bool operator==(const TapContext&, const TapContext&) = default;
};

// Items copied for a cut, waiting to be pasted as a move.
class PendingCut {
public:
    PendingCut(std::vector<Platform::FileURL> items, std::int64_t changeCount)
        : items_(std::move(items)), changeCount_(changeCount) {}

    // The items, in pasteboard order.
    const std::vector<Platform::FileURL>& items() const { return items_; }
    // The pasteboard's change count right after they were copied.
    std::int64_t changeCount() const { return changeCount_; }

    // Cut: “Report.pdf” for one item, otherwise Cut: 1500 items (plain
    // digits, no grouping; an empty list counts 0).
    std::string summary() const;

    friend bool operator==(const PendingCut&, const PendingCut&) = default;

private:
    std::vector<Platform::FileURL> items_;
    std::int64_t changeCount_;
};

// The state of keyboard cut and paste: the pending cut, and whether a cut key
// was turned into a Copy whose items have not been recorded yet. A pending
// cut made here never has an empty item list.
class CutPasteMachine {
public:
    CutPasteMachine() = default;

    const std::optional<PendingCut>& pending() const { return pending_; }
    // State for the owner; decide() never reads it.
    bool awaitingCopy() const { return awaitingCopy_; }

    // The decision for one key-down. Unless the file manager is frontmost and
    // not editing a name, every key passes and nothing changes. Past that:
    //   cut     copyAsCut and awaitingCopy set when cutting is enabled, else pass
    //   copy    pass; the pending cut is dropped
    //   paste   moveHere when a cut is pending at the context's change count,
    //           else pass; a pending cut is dropped either way
    //   escape  pass; the pending cut and awaitingCopy are dropped
    //   goTo    openGoTo when the go-to shortcut is enabled, else pass
    //   other   pass
    TapDecision decide(TapKey key, const TapContext& context);

    // The context-menu Cut put these items on the pasteboard, which then had
    // this change count. Ends awaiting; the items become the pending cut, or
    // there is none when the list is empty.
    void cutFromMenu(std::vector<Platform::FileURL> items, std::int64_t changeCount);
    // The items found on the pasteboard after the Copy a cut key was turned
    // into (empty when the pasteboard never changed). Same rule as
    // cutFromMenu, whatever awaitingCopy was.
    void copied(std::vector<Platform::FileURL> items, std::int64_t changeCount);

    // Tests the pending items in order and stops at the first that no longer
    // exists: then the cut is dropped and the result is true. With no pending
    // cut the test is not called. awaitingCopy is untouched.
    bool dropIfMissing(const std::function<bool(const Platform::FileURL&)>& exists);

    // Drops a pending cut whose change count differs from the pasteboard's
    // current one and returns true; otherwise false. awaitingCopy is untouched.
    bool pasteboardChanged(std::int64_t changeCount);

    // No pending cut and not awaiting a copy.
    void cancel();

    // Hands the pending cut over (none when there is none) and forgets it.
    // awaitingCopy is untouched.
    std::optional<PendingCut> takeForMove();

    friend bool operator==(const CutPasteMachine&, const CutPasteMachine&) = default;

private:
    void record(std::vector<Platform::FileURL> items, std::int64_t changeCount);

    std::optional<PendingCut> pending_;
    bool awaitingCopy_ = false;
};

}  // namespace MarrowfenKit

template <>
struct std::hash<MarrowfenKit::TapKey> {
    size_t operator()(MarrowfenKit::TapKey key) const noexcept {
        return std::hash<int>{}(static_cast<int>(MarrowfenKit::TapKey::Value(key)));
    }
};
