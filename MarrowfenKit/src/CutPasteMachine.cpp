/*
 * Decides what each key press does to a cut and paste of files, and holds at most one pending cut.
 * The cut key only asks for a copy; the items arrive afterwards through copied, or directly
 * through cutFromMenu, with the pasteboard's change count at that moment. That count ties the cut
 * to the pasteboard: once it differs, the cut is stale and a paste is an ordinary one.
 */
#include "MarrowfenKit/CutPasteMachine.h"

#include <algorithm>
#include <utility>

namespace MarrowfenKit {

namespace {

constexpr std::int64_t keyX = 7;
constexpr std::int64_t keyC = 8;
constexpr std::int64_t keyV = 9;
constexpr std::int64_t keyL = 37;
constexpr std::int64_t keyEscape = 53;

}  // namespace

TapKey TapKey::from(std::int64_t keyCode, bool command, bool shift, bool option, bool control) {
    // Shift is ignored with Escape, but with the letter keys it gives other, so Command-Shift-V is
    // not a paste here.
    if (keyCode == keyEscape) return (command || option || control) ? other : escape;
    if (!command || shift || option || control) return other;
    switch (keyCode) {
    case keyX:
        return cut;
    case keyC:
        return copy;
    case keyV:
        return paste;
    case keyL:
        return goTo;
    default:
        return other;
    }
}

std::string PendingCut::summary() const {
    if (items_.size() == 1) return "Cut: \u201C" + items_.front().lastPathComponent() + "\u201D";
    return "Cut: " + std::to_string(items_.size()) + " items";
}

TapDecision CutPasteMachine::decide(TapKey key, const TapContext& context) {
    // Returning before the switch leaves the pending cut untouched by keys typed into text or in
    // another application.
    if (!context.finderFrontmost || context.editingText) return TapDecision::pass;

    switch (key) {
    case TapKey::cut:
        if (!context.cutEnabled) return TapDecision::pass;
        // An earlier cut stays pending until record replaces or clears it.
        awaitingCopy_ = true;
        return TapDecision::copyAsCut;
    case TapKey::copy:
        pending_.reset();
        return TapDecision::pass;
    case TapKey::paste: {
        // A paste consumes the cut either way: a stale one is dropped and the
        // key goes through as an ordinary paste.
        const auto cut = std::exchange(pending_, std::nullopt);
        // A cut recorded at count 12 moves while the count is still 12; at 13 something else was
        // copied since.
        if (cut && cut->changeCount() == context.changeCount) return TapDecision::moveHere;
        return TapDecision::pass;
    }
    case TapKey::escape:
        cancel();
        return TapDecision::pass;
    case TapKey::goTo:
        return context.goToEnabled ? TapDecision::openGoTo : TapDecision::pass;
    case TapKey::other:
        return TapDecision::pass;
    }
    return TapDecision::pass;
}

void CutPasteMachine::record(std::vector<Platform::FileURL> items, std::int64_t changeCount) {
    awaitingCopy_ = false;
    // An empty selection also clears an earlier cut, so a pending cut has at least one item.
    if (items.empty())
        pending_.reset();
    else
        pending_.emplace(std::move(items), changeCount);
}

void CutPasteMachine::cutFromMenu(std::vector<Platform::FileURL> items, std::int64_t changeCount) {
    record(std::move(items), changeCount);
}

void CutPasteMachine::copied(std::vector<Platform::FileURL> items, std::int64_t changeCount) {
    record(std::move(items), changeCount);
}

bool CutPasteMachine::dropIfMissing(const std::function<bool(const Platform::FileURL&)>& exists) {
    if (!pending_) return false;
    const auto& items = pending_->items();
    // One missing item drops the whole cut; the rest is not moved alone.
    if (std::all_of(items.begin(), items.end(), [&](const auto& item) { return exists(item); })) return false;
    pending_.reset();
    return true;
}

bool CutPasteMachine::pasteboardChanged(std::int64_t changeCount) {
    if (!pending_ || pending_->changeCount() == changeCount) return false;
    pending_.reset();
    return true;
}

void CutPasteMachine::cancel() {
    pending_.reset();
    awaitingCopy_ = false;
}

// Hands over the cut and clears it in one step, so a second call gets nullopt.
std::optional<PendingCut> CutPasteMachine::takeForMove() {
    return std::exchange(pending_, std::nullopt);
}

}  // namespace MarrowfenKit
