#include "MarrowfenKit/TwoPhaseRename.h"

#include "MarrowfenKit/FileOpError.h"
#include "MarrowfenKit/RenameEngine.h"
#include "Platform/FileSystem.h"
#include "Platform/Seams.h"

#include <cstdint>
#include <string>
#include <system_error>

namespace MarrowfenKit::RenameEngine {

std::vector<Move> apply(const RenamePreview& preview, const JournalFolder& journals) {
    if (preview.patternError) throw FileOpError::failed(*preview.patternError);
    if (auto problems = preview.problemCount(); problems != 0) throw FileOpError::conflicts(problems);
    std::vector<Move> moves = preview.changes();
    perform(moves, journals);
    return moves;
}

namespace {

// A platform error of one rename, told with the user's names rather than
// the temporary name the item was passing through.
std::system_error renameError(const std::system_error& error, const Move& move) {
    return std::system_error(error.code(), "Couldn't rename “" + move.from.path() + "” to “" + move.to.path() + "”");
}

std::string sentenceEnd(std::string text) {
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

}  // namespace

void perform(const std::vector<Move>& moves, const JournalFolder& journals) {
    for (const auto& move : moves) {
        if (!Platform::FileSystem::exists(move.from)) throw FileOpError::missing(move.from.path());
    }
    if (moves.empty()) return;

    WorkJournal journal(journals);
    const std::string& token = journal.token();
    auto temporaryFor = [&](size_t k) {
        return moves[k].from.deletingLastPathComponent().appending(".marrowfen-" + token + "-" + std::to_string(k));
    };
    // Every item's three names and its identity go into the journal before
    // the first rename, so that whatever step a kill cuts the batch at, the
    // next start finds each item under one of them.
    {
        std::vector<JournaledRename> records;
        records.reserve(moves.size());
        for (size_t k = 0; k < moves.size(); ++k) {
            const auto item = Platform::FileSystem::trace(moves[k].from);
            if (!item) throw FileOpError::missing(moves[k].from.path());
            records.push_back({moves[k].from, temporaryFor(k), moves[k].to, item->identity, item->type, item->size});
        }
        journal.beginRenames(std::move(records));
    }
    std::uint64_t step = 0;
    // Where each item of the batch is now.
    enum class Place { temporary, target };
    struct Staged {
        Platform::FileURL temporary;
        const Move* move;
        Place place = Place::temporary;
    };
    std::vector<Staged> staged;
    staged.reserve(moves.size());
    std::vector<Staged*> done;

    // Puts every item back under its old name the way it came: the items
    // already renamed go back to their temporary names first (newest
    // first), and only then do the temporary names go back to the old
    // ones, so that swapped or cycled names are undone too. An item that
    // cannot be put back is named in the error with the name it was left
    // under, so that nothing is lost from sight.
    auto rollBack = [&](auto&& error) {
        try {
            journal.rollingBack();
        } catch (const std::system_error&) {
            // Putting the items back matters more than recording it.
        }
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            try {
                Platform::FileSystem::moveItem((*it)->move->to, (*it)->temporary);
                (*it)->place = Place::temporary;
            } catch (const std::system_error&) {
                // It stays under its new name, from which the loop below
                // tries to put it back.
            }
        }
        std::string leftBehind;
        for (auto& stage : staged) {
            const Platform::FileURL& from = stage.move->from;
            Platform::FileURL now = stage.place == Place::target ? stage.move->to : stage.temporary;
            try {
                Platform::FileSystem::moveItem(now, from);
                continue;
            } catch (const std::system_error&) {
                // Named in the error below.
            }
            leftBehind += " “" + from.lastPathComponent() + "” was left as “" + now.lastPathComponent() + "” in “" +
                          now.deletingLastPathComponent().path() + "”.";
        }
        if (!leftBehind.empty()) {
            journal.keep();
            throw FileOpError::failed(sentenceEnd(error.what()) + leftBehind);
        }
        throw error;
    };
    auto alreadyThere = [](const Move& move) {
        return FileOpError::failed("“" + move.to.lastPathComponent() + "” is already there.");
    };

    for (size_t k = 0; k < moves.size(); ++k) {
        const Move& move = moves[k];
        auto temporary = temporaryFor(k);
        try {
            Platform::FileSystem::renameNoReplace(move.from, temporary);
        } catch (const std::system_error& error) {
            // Gone since the check (another program, or an earlier item of
            // the batch that held it).
            if (!Platform::FileSystem::existsNoFollow(move.from)) rollBack(FileOpError::missing(move.from.path()));
            rollBack(renameError(error, move));
        }
        staged.push_back({temporary, &move});
        Platform::Seams::reach(Platform::Seams::Step::renamed, step++);
    }

    for (auto& stage : staged) {
        const Move& move = *stage.move;
        // Anything at the target, a dangling link included, is never replaced.
        if (Platform::FileSystem::existsNoFollow(move.to)) rollBack(alreadyThere(move));
        try {
            Platform::FileSystem::moveItem(stage.temporary, move.to);
        } catch (const std::system_error& error) {
            // Something that appeared at the target since the test above.
            if (error.code() == std::errc::file_exists) rollBack(alreadyThere(move));
            rollBack(renameError(error, move));
        }
        stage.place = Place::target;
        done.push_back(&stage);
        Platform::Seams::reach(Platform::Seams::Step::renamed, step++);
    }
}

}  // namespace MarrowfenKit::RenameEngine
