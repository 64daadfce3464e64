/*
 * Checks the state machine that answers cut, copy, paste, Escape and go-to key presses with a
 * decision and keeps track of a pending cut. Most table tests build a machine in a starting state
 * with machineIn, run one operation and compare what stateOf reads back with the expected state. A
 * keyboard cut takes two steps: decide answers copyAsCut and raises the awaiting flag, then copied
 * stores the items with a change count and lowers the flag. A later paste turns into a move only
 * if its context carries that same count.
 */
#include "MarrowfenKit/CutPasteMachine.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <vector>

using MarrowfenKit::CutPasteMachine;
using MarrowfenKit::PendingCut;
using MarrowfenKit::TapContext;
using MarrowfenKit::TapDecision;
using MarrowfenKit::TapKey;
using Platform::FileURL;

namespace MarrowfenKit {
// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// TapDecision and not in the unnamed one below.
void PrintTo(TapDecision decision, std::ostream* os) {
    // Indexed by the numeric value of the decision, so the order must match the enumerators; a
    // value with no entry here would read past the end.
    static const char* const names[] = {"pass", "copyAsCut", "moveHere", "openGoTo"};
    *os << names[static_cast<int>(decision)];
}
}  // namespace MarrowfenKit

namespace {

const char* keyName(TapKey key) {
    // Same rule as for the decisions: the position of a name is the numeric value of its key.
    static const char* const names[] = {"cut", "copy", "paste", "escape", "goTo", "other"};
    return names[TapKey::Value(key)];
}

// Shared by the helpers and most tests. stateOf compares a pending cut's items with this list, so
// a test that records other items cannot use stateOf.
const std::vector<FileURL> twoItems = {FileURL("/Users/a/one.txt"), FileURL("/Users/a/Two Folder")};

// Finder frontmost, not editing a name.
TapContext inFinder(std::int64_t changeCount, bool cutEnabled = true, bool goToEnabled = true) {
    // The first two values are the frontmost and editing flags, so this context gets past the gate
    // that makes decide pass each key untouched.
    return TapContext{true, false, changeCount, cutEnabled, goToEnabled};
}

// The observable state of a machine: the pending cut's change count (its
// items are always twoItems here) and the awaiting flag.
struct State {
    // Empty means that no cut is pending, which is different from a cut recorded at count 0.
    std::optional<std::int64_t> pendingCount;
    bool awaiting;

    friend bool operator==(const State&, const State&) = default;
    friend std::ostream& operator<<(std::ostream& os, const State& s) {
        os << "{pending ";
        if (s.pendingCount)
            os << *s.pendingCount;
        else
            os << "none";
        return os << ", awaiting " << s.awaiting << "}";
    }
};

State stateOf(const CutPasteMachine& machine) {
    if (machine.pending()) {
        // A non-void function cannot use ASSERT_EQ, so wrong items are reported as a failure and
        // the state is still returned.
        EXPECT_EQ(machine.pending()->items(), twoItems);
        return {machine.pending()->changeCount(), machine.awaitingCopy()};
    }
    return {std::nullopt, machine.awaitingCopy()};
}

// A machine in the given state, reached through its own operations.
CutPasteMachine machineIn(State state) {
    CutPasteMachine machine;
    // This has to run before the cut key, because cutFromMenu lowers the awaiting flag. In the
    // other order pending41Awaiting would come out as pending41.
    if (state.pendingCount) machine.cutFromMenu(twoItems, *state.pendingCount);
    // The count 0 does no harm to a cut pending at 41, since the cut key does not compare counts;
    // it only raises the flag.
    if (state.awaiting) machine.decide(TapKey::cut, inFinder(0));
    // Checks the setup itself, so a broken starting state shows up here and not only as a puzzling
    // result in the test that asked for it.
    EXPECT_EQ(stateOf(machine), state);
    return machine;
}

constexpr State idle{std::nullopt, false};
constexpr State awaiting{std::nullopt, true};
constexpr State pending41{41, false};
constexpr State pending41Awaiting{41, true};

}  // namespace

TEST(TapKey, ClassifiesKeyCodesAndModifiers) {
    struct Case {
        // Kept in 64 bits so that a row can hold 7 + 65536 = 65543. Its low 16 bits are 7, so code
        // that narrowed the value to 16 bits would take it for a cut.
        std::int64_t code;
        bool command, shift, option, control;
        TapKey expected;
    } cases[] = {
        {7, true, false, false, false, TapKey::cut},
        {8, true, false, false, false, TapKey::copy},
        {9, true, false, false, false, TapKey::paste},
        {37, true, false, false, false, TapKey::goTo},
        {53, false, false, false, false, TapKey::escape},
        {53, false, true, false, false, TapKey::escape},  // Shift-Escape still cancels
        {53, true, false, false, false, TapKey::other},
        {53, false, false, true, false, TapKey::other},
        {53, false, false, false, true, TapKey::other},
        {7, false, false, false, false, TapKey::other},         // a bare X
        {7, true, true, false, false, TapKey::other},           // Command-Shift-X
        {9, true, false, true, false, TapKey::other},           // Command-Option-V
        {8, true, false, false, true, TapKey::other},           // Command-Control-C
        {37, true, true, false, false, TapKey::other},          // Command-Shift-L
        {0, true, false, false, false, TapKey::other},          // Command-A
        {6, true, false, false, false, TapKey::other},          // Command-Z, next to X
        {7 + 65536, true, false, false, false, TapKey::other},  // no truncation to a known code
        {-1, false, false, false, false, TapKey::other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " cmd " << c.command << " shift " << c.shift << " opt "
                                        << c.option << " ctrl " << c.control);
        // EXPECT_EQ compares these C strings by address, not by text. That works because both
        // pointers come from the one static table in keyName, where equal keys give the same
        // entry; a failure still prints the names.
        EXPECT_EQ(keyName(TapKey::from(c.code, c.command, c.shift, c.option, c.control)), keyName(c.expected));
    }
}

TEST(CutPasteMachine, StartsIdle) {
    CutPasteMachine machine;
    EXPECT_FALSE(machine.pending());
    EXPECT_FALSE(machine.awaitingCopy());
    EXPECT_EQ(machine, CutPasteMachine());
}

TEST(CutPasteMachine, OutsideFinderOrWhileEditingEveryKeyPassesAndNothingChanges) {
    // The count is 41, the same as in pending41, so a paste would move and a copy or Escape would
    // drop the cut if the gate were not tested before the key.
    const TapContext gates[] = {
        {false, false, 41, true, true},  // another application is frontmost
        {true, true, 41, true, true},    // a name is being edited
        {false, true, 41, true, true},
    };
    for (const auto& context : gates) {
        for (TapKey key : {TapKey::cut, TapKey::copy, TapKey::paste, TapKey::escape, TapKey::goTo, TapKey::other}) {
            SCOPED_TRACE(testing::Message() << keyName(key) << " frontmost " << context.finderFrontmost << " editing "
                                            << context.editingText);
            // With pending41 a wrongly handled key can lose the cut; with idle a wrongly handled
            // cut key can raise the awaiting flag.
            for (State before : {pending41, idle}) {
                auto machine = machineIn(before);
                EXPECT_EQ(machine.decide(key, context), TapDecision::pass);
                EXPECT_EQ(stateOf(machine), before);
            }
        }
    }
}

TEST(CutPasteMachine, DecidesEachKeyInFinder) {
    // The pending starting states hold count 41, so the count in a row's context settles a paste:
    // 41 moves, while 42 and 40 both pass and drop the cut. The awaiting flag is raised by an
    // enabled cut and lowered by Escape; copy and paste leave it alone.
    struct Case {
        const char* what;
        State before;
        TapKey key;
        TapContext context;
        TapDecision decision;
        State after;
    } cases[] = {
        {"cut enabled", idle, TapKey::cut, inFinder(41), TapDecision::copyAsCut, awaiting},
        {"cut keeps an older cut until copied replaces it", pending41, TapKey::cut, inFinder(50),
         TapDecision::copyAsCut, pending41Awaiting},
        {"cut disabled", idle, TapKey::cut, inFinder(41, false), TapDecision::pass, idle},
        {"cut disabled keeps a pending cut", pending41, TapKey::cut, inFinder(41, false), TapDecision::pass, pending41},

        {"copy drops the cut", pending41, TapKey::copy, inFinder(41), TapDecision::pass, idle},
        {"copy leaves awaiting as it was", pending41Awaiting, TapKey::copy, inFinder(41), TapDecision::pass, awaiting},

        {"paste with nothing pending", awaiting, TapKey::paste, inFinder(41), TapDecision::pass, awaiting},
        {"paste at the cut's count moves", pending41, TapKey::paste, inFinder(41), TapDecision::moveHere, idle},
        {"paste moves with keyboard cut off", pending41, TapKey::paste, inFinder(41, false, false),
         TapDecision::moveHere, idle},
        {"paste leaves awaiting as it was", pending41Awaiting, TapKey::paste, inFinder(41), TapDecision::moveHere,
         awaiting},
        {"paste after a newer copy drops the cut", pending41, TapKey::paste, inFinder(42), TapDecision::pass, idle},
        {"count test is equality, not order", pending41, TapKey::paste, inFinder(40), TapDecision::pass, idle},

        {"escape ends cut and awaiting", pending41Awaiting, TapKey::escape, inFinder(41), TapDecision::pass, idle},
        {"escape with nothing pending", idle, TapKey::escape, inFinder(41), TapDecision::pass, idle},

        {"go-to enabled, cut off", pending41, TapKey::goTo, inFinder(41, false, true), TapDecision::openGoTo,
         pending41},
        {"go-to disabled", pending41, TapKey::goTo, inFinder(41, true, false), TapDecision::pass, pending41},

        {"other key", pending41Awaiting, TapKey::other, inFinder(99), TapDecision::pass, pending41Awaiting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a fresh machine, so no row depends on the one before it.
        auto machine = machineIn(c.before);
        EXPECT_EQ(machine.decide(c.key, c.context), c.decision);
        EXPECT_EQ(stateOf(machine), c.after);
    }
}

TEST(CutPasteMachine, CutCopyPasteRoundTrip) {
    CutPasteMachine machine;
    // The key press sees count 40, but the copy that follows is recorded under 41. A paste must
    // therefore match the count given to copied, not the one seen at the cut.
    EXPECT_EQ(machine.decide(TapKey::cut, inFinder(40)), TapDecision::copyAsCut);
    EXPECT_TRUE(machine.awaitingCopy());

    machine.copied(twoItems, 41);
    // Must be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(machine.pending());
    EXPECT_EQ(*machine.pending(), PendingCut(twoItems, 41));
    EXPECT_FALSE(machine.awaitingCopy());

    // The pending cut survives keys pressed elsewhere.
    EXPECT_EQ(machine.decide(TapKey::paste, TapContext{false, false, 41, true, true}), TapDecision::pass);
    EXPECT_TRUE(machine.pending());

    // The decision to move uses up the cut, so the second paste at the same count 41 passes and
    // cannot move the items twice.
    EXPECT_EQ(machine.decide(TapKey::paste, inFinder(41)), TapDecision::moveHere);
    EXPECT_FALSE(machine.pending());
    EXPECT_EQ(machine.decide(TapKey::paste, inFinder(41)), TapDecision::pass);
}

TEST(CutPasteMachine, CopiedAndCutFromMenuRecordTheCutOrNone) {
    using Record = void (CutPasteMachine::*)(std::vector<FileURL>, std::int64_t);
    // Both operations have the same signature and the same effect on the state, so one table is
    // run through member pointers for the two of them.
    const struct {
        const char* name;
        Record record;
    } operations[] = {{"copied", &CutPasteMachine::copied}, {"cutFromMenu", &CutPasteMachine::cutFromMenu}};
    // Each row records at count 77, which differs from the older 41, so a cut that was kept by
    // mistake would be seen. Whatever the list holds, the awaiting flag ends up lowered.
    struct Case {
        State before;
        bool withItems;
        State after;
    } cases[] = {
        {awaiting, true, {77, false}},    {pending41Awaiting, true, {77, false}},  // replaces the older cut
        {idle, true, {77, false}},  // does not look at the awaiting flag first
        {awaiting, false, idle},    // the Copy never landed
        {pending41, false, idle},   // an empty list also ends an older cut
        {pending41Awaiting, false, idle},
    };
    for (const auto& op : operations) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << op.name << " from " << c.before << " items " << c.withItems);
            auto machine = machineIn(c.before);
            (machine.*op.record)(c.withItems ? twoItems : std::vector<FileURL>{}, 77);
            EXPECT_EQ(stateOf(machine), c.after);
        }
    }
}

// The callback answers whether an item still exists. The first false ends the questions and drops
// the whole cut, even if other items are still there.
TEST(CutPasteMachine, DropIfMissingStopsAtTheFirstMissingItem) {
    const std::vector<FileURL> three = {FileURL("/a/1"), FileURL("/a/2"), FileURL("/a/3")};
    struct Case {
        const char* what;
        // With items 1 and 3 missing only item 1 is asked about, which is how the early stop is
        // proved.
        std::vector<FileURL> missing;
        bool dropped;
        std::vector<FileURL> asked;
    } cases[] = {
        {"all there", {}, false, three},
        {"second missing", {FileURL("/a/2")}, true, {FileURL("/a/1"), FileURL("/a/2")}},
        {"first missing", {FileURL("/a/1"), FileURL("/a/3")}, true, {FileURL("/a/1")}},
        {"last missing", {FileURL("/a/3")}, true, three},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CutPasteMachine machine;
        machine.cutFromMenu(three, 5);
        // Comes after cutFromMenu, which would lower the flag again.
        machine.decide(TapKey::cut, inFinder(5));  // awaiting is left alone
        std::vector<FileURL> asked;
        const bool result = machine.dropIfMissing([&](const FileURL& url) {
            asked.push_back(url);
            return std::find(c.missing.begin(), c.missing.end(), url) == c.missing.end();
        });
        EXPECT_EQ(result, c.dropped);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(machine.pending().has_value(), !c.dropped);
        EXPECT_TRUE(machine.awaitingCopy());
    }

    CutPasteMachine idleMachine;
    bool called = false;
    // The comma expression notes the call and then answers false, meaning missing. With no pending
    // cut there is nothing to ask about, so the callback must not run and the result is false.
    EXPECT_FALSE(idleMachine.dropIfMissing([&](const FileURL&) { return called = true, false; }));
    EXPECT_FALSE(called);
}

// The result is true only when a cut was dropped. Any different count makes it stale, a lower one
// such as 0 as well as 42, and the awaiting flag is not touched.
TEST(CutPasteMachine, PasteboardChangedDropsOnlyAStaleCut) {
    struct Case {
        State before;
        std::int64_t count;
        bool result;
        State after;
    } cases[] = {
        {pending41, 41, false, pending41}, {pending41, 42, true, idle}, {pending41Awaiting, 0, true, awaiting},
        {awaiting, 42, false, awaiting},   {idle, 0, false, idle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " to " << c.count);
        auto machine = machineIn(c.before);
        EXPECT_EQ(machine.pasteboardChanged(c.count), c.result);
        EXPECT_EQ(stateOf(machine), c.after);
    }
}

TEST(CutPasteMachine, CancelAndTakeForMove) {
    auto machine = machineIn(pending41Awaiting);
    machine.cancel();
    // Equal to a new machine, so cancel clears the flag as well as the cut, whereas takeForMove
    // below removes only the cut.
    EXPECT_EQ(machine, CutPasteMachine());

    machine = machineIn(pending41Awaiting);
    EXPECT_EQ(machine.takeForMove(), PendingCut(twoItems, 41));
    EXPECT_EQ(stateOf(machine), awaiting);
    // The first call handed the cut over, so a second call has nothing left to give.
    EXPECT_EQ(machine.takeForMove(), std::nullopt);
}

TEST(PendingCut, SummaryAndEquality) {
    // Large enough to show that the count is written without a digit separator: 1500, not 1,500.
    std::vector<FileURL> many(1500, FileURL("/a/x"));
    // A single item is shown by its name, without a trailing slash; any other number of items,
    // zero included, is shown as a count.
    struct Case {
        std::vector<FileURL> items;
        const char* summary;
    } cases[] = {
        {{FileURL("/Users/a/Report.pdf")}, "Cut: “Report.pdf”"},
        {{FileURL("/Users/a/Fotos Sommer/")}, "Cut: “Fotos Sommer”"},
        {{FileURL("/Users/a/Déjà vu.txt")}, "Cut: “Déjà vu.txt”"},
        {twoItems, "Cut: 2 items"},
        {many, "Cut: 1500 items"},
        {{}, "Cut: 0 items"},
    };
    for (const auto& c : cases) EXPECT_EQ(PendingCut(c.items, 1).summary(), c.summary);

    EXPECT_EQ(PendingCut(twoItems, 3), PendingCut(twoItems, 3));
    EXPECT_NE(PendingCut(twoItems, 3), PendingCut(twoItems, 4));
    // The order of the items is part of equality, so the same two items swapped make a different
    // cut.
    EXPECT_NE(PendingCut(twoItems, 3), PendingCut({twoItems[1], twoItems[0]}, 3));
}
