#include "MarrowfenKit/WorkJournal.h"

#include "MarrowfenKit/ConfigFile.h"
#include "Platform/DirectoryWalk.h"
#include "Platform/Json.h"
#include "Platform/UserFolders.h"
#include "Platform/Uuid.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

namespace MarrowfenKit {

using Platform::FileURL;
using Platform::Json::Value;

namespace {

// The earlier form: one JSON document.
constexpr int documentFormat = 1;
// One JSON object per line.
constexpr int lineFormat = 2;
constexpr std::string_view ownPrefix = ".marrowfen-";
namespace FileSystem = Platform::FileSystem;
// A note names one folder.
constexpr std::size_t maxNoteBytes = 64 * 1024;
constexpr std::string_view noteExtension = ".place";

bool isHexDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    });
}

bool isDigits(std::string_view text) {
    return !text.empty() && text.size() <= 19 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Value urlText(const FileURL& url) {
    return url.urlString();
}

// A path as journals hold it: absolute, not the root, and without ".."
// (whose meaning through a link differs from the text's); "." and doubled
// slashes are dropped.
std::optional<FileURL> urlMember(const Value& object, std::string_view key) {
    auto text = Platform::Json::stringMember(object, key);
    if (!text) return std::nullopt;
    auto url = FileURL::fromURLString(*text);
    if (!url) return std::nullopt;
    const std::string& path = url->path();
    if (path == "/" || path.find("/../") != std::string::npos || path.ends_with("/..")) return std::nullopt;
    return url->standardized();
}

std::optional<std::uint64_t> unsignedMember(const Value& object, std::string_view key) {
    const Value* value = Platform::Json::member(object, key);
    if (value == nullptr || !value->is_number_unsigned()) return std::nullopt;
    return value->get<std::uint64_t>();
}

using Platform::FileSystem::ItemType;

constexpr std::pair<ItemType, std::string_view> typeNames[] = {
    {ItemType::file, "file"}, {ItemType::folder, "folder"}, {ItemType::link, "link"}, {ItemType::other, "other"}};

std::string_view typeName(ItemType type) {
    for (const auto& [known, name] : typeNames) {
        if (known == type) return name;
    }
    return "other";
}

std::optional<ItemType> typeMember(const Value& object) {
    auto text = Platform::Json::stringMember(object, "type");
    if (!text) return std::nullopt;
    for (const auto& [type, name] : typeNames) {
        if (name == *text) return type;
    }
    return std::nullopt;
}

// The parts of one entry, of either form; nullopt for anything that is not
// such an entry or whose paths are not the journal's own kind.
std::optional<JournaledRename> renameEntry(const Value& entry) {
    auto from = urlMember(entry, "from");
    auto staging = urlMember(entry, "staging");
    auto to = urlMember(entry, "to");
    auto device = unsignedMember(entry, "device");
    auto inode = unsignedMember(entry, "inode");
    if (!from || !staging || !to || !device || !inode) return std::nullopt;
    // A staging name is ours, beside the item: a journal never sends an
    // item anywhere but between the names of its own folder.
    const FileURL folder = from->deletingLastPathComponent();
    if (!isRenameStagingName(staging->lastPathComponent()) || staging->deletingLastPathComponent() != folder ||
        to->deletingLastPathComponent() != folder) {
        return std::nullopt;
    }
    JournaledRename rename{*from, *staging, *to, {*device, *inode}, std::nullopt, std::nullopt};
    // The kind and size come together in the line form, or not at all.
    if (Platform::Json::member(entry, "type") != nullptr || Platform::Json::member(entry, "size") != nullptr) {
        rename.type = typeMember(entry);
        rename.size = unsignedMember(entry, "size");
        if (!rename.type || !rename.size) return std::nullopt;
    }
    return rename;
}

std::optional<JournaledMove> moveEntry(const Value& entry) {
    auto from = urlMember(entry, "from");
    auto to = urlMember(entry, "to");
    auto device = unsignedMember(entry, "device");
    auto inode = unsignedMember(entry, "inode");
    auto type = typeMember(entry);
    auto size = unsignedMember(entry, "size");
    if (!from || !to || !device || !inode || !type || !size || *from == *to) return std::nullopt;
    return JournaledMove{*from, *to, {{*device, *inode}, *type, *size}};
}

std::optional<JournaledStaging> stagingEntry(const Value& entry) {
    auto folder = urlMember(entry, "folder");
    auto prefix = Platform::Json::stringMember(entry, "prefix");
    // A prefix names our own hidden items only, never anything else in
    // the folder.
    if (!folder || !prefix || !isStagingPrefix(*prefix)) return std::nullopt;
    return JournaledStaging{*folder, *prefix};
}

// The earlier form, read only when it is whole.
std::optional<JournalContents> decodeDocument(std::string_view text) {
    auto document = Platform::Json::parse(text);
    if (!document || !document->is_object()) return std::nullopt;
    if (Platform::Json::integerMember(*document, "format") != documentFormat) return std::nullopt;
    JournalContents contents;
    auto rollingBack = Platform::Json::boolMember(*document, "rollingBack");
    const Value* renames = Platform::Json::member(*document, "renames");
    const Value* staging = Platform::Json::member(*document, "staging");
    if (!rollingBack || renames == nullptr || !renames->is_array() || staging == nullptr || !staging->is_array()) {
        return std::nullopt;
    }
    contents.rollingBack = *rollingBack;
    contents.batchSize = renames->size();
    for (const Value& entry : *renames) {
        auto rename = renameEntry(entry);
        if (!rename || rename->type) return std::nullopt;
        contents.renames.push_back(std::move(*rename));
    }
    for (const Value& entry : *staging) {
        auto found = stagingEntry(entry);
        if (!found) return std::nullopt;
        contents.staging.push_back(std::move(*found));
    }
    return contents;
}

enum class LineKind { header, count, entry, invalid };

// The first line: whether the work was being put back, and how many items
// the batch rename has.
struct Header {
    bool rollingBack = false;
    std::optional<std::uint64_t> batchSize;
};

// Reads one object of the line form into `contents`: an entry, the first
// line (into `header`) or the last (the number of entries, into `count`).
LineKind takeLine(const Value& line, JournalContents& contents, std::optional<Header>& header,
                  std::optional<std::uint64_t>& count) {
    if (Platform::Json::member(line, "format") != nullptr) {
        auto back = Platform::Json::boolMember(line, "rollingBack");
        const bool hasSize = Platform::Json::member(line, "renames") != nullptr;
        auto size = unsignedMember(line, "renames");
        if (Platform::Json::integerMember(line, "format") != lineFormat || !back || (hasSize && !size) ||
            line.size() != (hasSize ? 3u : 2u)) {
            return LineKind::invalid;
        }
        header = Header{*back, size};
        return LineKind::header;
    }
    if (Platform::Json::member(line, "entries") != nullptr) {
        auto entries = unsignedMember(line, "entries");
        if (!entries || line.size() != 1) return LineKind::invalid;
        count = *entries;
        return LineKind::count;
    }
    auto entry = Platform::Json::stringMember(line, "entry");
    if (entry == "rename") {
        auto rename = renameEntry(line);
        if (!rename) return LineKind::invalid;
        contents.renames.push_back(std::move(*rename));
        return LineKind::entry;
    }
    if (entry == "moveBack") {
        auto move = moveEntry(line);
        if (!move) return LineKind::invalid;
        contents.movesBack.push_back(std::move(*move));
        return LineKind::entry;
    }
    if (entry == "staging") {
        auto staging = stagingEntry(line);
        if (!staging) return LineKind::invalid;
        contents.staging.push_back(std::move(*staging));
        return LineKind::entry;
    }
    return LineKind::invalid;
}

// Entries of the earlier form found in a damaged document.
bool takeDocumentEntry(const Value& object, JournalContents& contents) {
    if (auto rename = renameEntry(object); rename && !rename->type) {
        contents.renames.push_back(std::move(*rename));
        return true;
    }
    if (auto staging = stagingEntry(object)) {
        contents.staging.push_back(std::move(*staging));
        return true;
    }
    return false;
}

std::size_t entryCount(const JournalContents& contents) {
    return contents.renames.size() + contents.staging.size() + contents.movesBack.size();
}

// Where a journal's work is written now: the folder of the newest staging
// entry, else that of the batch's first item.
std::optional<FileURL> workFolder(const JournalContents& contents) {
    if (!contents.staging.empty()) return contents.staging.back().folder;
    if (!contents.renames.empty()) return contents.renames.front().from.deletingLastPathComponent();
    return std::nullopt;
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

// The names of the notes in `notes`, when it is a private folder of ours:
// one that anybody else can write in could hold notes that are not ours.
std::vector<std::string> noteNames(const FileURL& notes) {
    std::vector<std::string> names;
    if (!FileSystem::isPrivateDirectory(notes)) return names;
    try {
        for (const auto& entry : Platform::listFolder(notes.path())) {
            if (entry.name.front() != '.' && endsWith(entry.name, noteExtension)) names.push_back(entry.name);
        }
    } catch (const std::system_error&) {}
    return names;
}

// The folder beside the work that a note names, when the note is of its
// own form: a file (a link is not followed) holding an absolute path
// without "." or "..", of a folder of the name such folders have.
std::optional<FileURL> notedPath(const FileURL& note) {
    if (!FileSystem::isRegularFile(note) || FileSystem::isSymbolicLink(note)) return std::nullopt;
    std::optional<FileURL> named;
    try {
        named = FileURL::fromURLString(FileSystem::readFile(note, maxNoteBytes));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    if (!named || *named != named->standardized() || named->lastPathComponent() != JournalFolder::besideWorkName) {
        return std::nullopt;
    }
    return named;
}

// Whether a start takes journals from the folder a note names: a private
// folder of ours, reached without a link on the way.
bool isOwnFolderBesideWork(const FileURL& named) {
    return named.resolvingSymlinks() == named && FileSystem::isPrivateDirectory(named);
}

// Writes the note `name` naming `folder` into `notes`, made a private
// folder when missing.
void writeNote(const FileURL& notes, const std::string& name, const FileURL& folder) {
    FileSystem::createDirectories(notes.deletingLastPathComponent(), 0700);
    FileSystem::createPrivateDirectory(notes);
    FileSystem::writeFileAtomically(notes.appending(name), folder.urlString(), 0600);
}

}  // namespace

bool isRenameStagingName(std::string_view name) {
    if (!name.starts_with(ownPrefix)) return false;
    name.remove_prefix(ownPrefix.size());
    return name.size() > 9 && isHexDigits(name.substr(0, 8)) && name[8] == '-' && isDigits(name.substr(9));
}

bool isStagingPrefix(std::string_view prefix) {
    if (!prefix.starts_with(ownPrefix)) return false;
    prefix.remove_prefix(ownPrefix.size());
    if (prefix.ends_with('-')) prefix.remove_suffix(1);
    const std::size_t dash = prefix.find('-');
    if (dash == 0 || dash == std::string_view::npos || prefix.size() != dash + 9) return false;
    const std::string_view kind = prefix.substr(0, dash);
    return std::all_of(kind.begin(), kind.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
           isHexDigits(prefix.substr(dash + 1));
}

JournalFolder JournalFolder::standard() {
    std::optional<FileURL> session;
    if (auto runtime = Platform::UserFolders::runtime()) session = runtime->appending("marrowfen/Journals elsewhere");
    const FileURL settings = ConfigFile::standardURL().deletingLastPathComponent();
    return JournalFolder(Platform::UserFolders::state().appending("marrowfen/Journals"),
                         {settings.appending("Journals")}, std::move(session),
                         {settings.appending("Journals elsewhere"),
                          Platform::UserFolders::cache().appending("marrowfen/Journals elsewhere")});
}

JournalFolder JournalFolder::standard(const FileURL& home) {
    return JournalFolder(home.appending(".local/state/marrowfen/Journals"),
                         {ConfigFile::standardURL(home).deletingLastPathComponent().appending("Journals")});
}

std::vector<FileURL> JournalFolder::notesFolders() const {
    std::vector<FileURL> folders;
    if (sessionNotesFolder_) folders.push_back(*sessionNotesFolder_);
    folders.insert(folders.end(), lastingNotesFolders_.begin(), lastingNotesFolders_.end());
    return folders;
}

std::vector<FileURL> JournalFolder::searched() const {
    std::vector<FileURL> folders;
    if (!folder_) return folders;
    auto add = [&](const FileURL& folder) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    };
    add(*folder_);
    for (const auto& former : formerFolders_) add(former);
    for (const auto& notes : notesFolders()) {
        for (const auto& name : noteNames(notes)) {
            auto named = notedPath(notes.appending(name));
            if (named && isOwnFolderBesideWork(*named)) add(*named);
        }
    }
    return folders;
}

void JournalFolder::tidy() const {
    for (const auto& former : formerFolders_) FileSystem::removeEmptyDirectory(former);
    for (const auto& notes : notesFolders()) {
        for (const auto& name : noteNames(notes)) {
            const FileURL note = notes.appending(name);
            if (auto named = notedPath(note)) {
                // The volume of a folder that is not there at all may not
                // be mounted yet: its note waits for it.
                if (!FileSystem::existsNoFollow(named->deletingLastPathComponent())) continue;
                // A note is written after its journal, so a note whose
                // journal is gone belongs to work that is over.
                if (isOwnFolderBesideWork(*named)) {
                    const std::string journal = name.substr(0, name.size() - noteExtension.size());
                    if (FileSystem::existsNoFollow(named->appending(journal))) continue;
                    FileSystem::removeEmptyDirectory(*named);
                }
            }
            try {
                FileSystem::removeItem(note);
            } catch (const std::system_error&) {}
        }
    }
}

std::string encodeJournal(const JournalContents& contents) {
    auto line = [](const Value& value) { return value.dump() + "\n"; };
    Value header = {{"format", lineFormat}, {"rollingBack", contents.rollingBack}};
    if (contents.batchSize) header["renames"] = *contents.batchSize;
    std::string text = line(header);
    for (const auto& rename : contents.renames) {
        Value entry = {
            {"entry", "rename"},        {"from", urlText(rename.from)},     {"staging", urlText(rename.staging)},
            {"to", urlText(rename.to)}, {"device", rename.identity.device}, {"inode", rename.identity.inode}};
        // Absent when the entry came from a journal of the earlier form.
        if (rename.type && rename.size) {
            entry["type"] = typeName(*rename.type);
            entry["size"] = *rename.size;
        }
        text += line(entry);
    }
    for (const auto& move : contents.movesBack) {
        text += line({{"entry", "moveBack"},
                      {"from", urlText(move.from)},
                      {"to", urlText(move.to)},
                      {"device", move.item.identity.device},
                      {"inode", move.item.identity.inode},
                      {"type", typeName(move.item.type)},
                      {"size", move.item.size}});
    }
    for (const auto& entry : contents.staging) {
        text += line({{"entry", "staging"}, {"folder", urlText(entry.folder)}, {"prefix", entry.prefix}});
    }
    text += line({{"entries", entryCount(contents)}});
    return text;
}

JournalReading decodeJournal(std::string_view text) {
    if (auto document = decodeDocument(text)) return {std::move(*document), JournalReading::Completeness::whole};
    JournalReading reading;
    std::optional<Header> header;
    std::optional<std::uint64_t> count;
    // Whole: the format line first, then entries, then the count, every
    // line ended, nothing else.
    std::vector<LineKind> kinds;
    bool ended = true;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            ended = false;
            end = text.size();
        }
        const std::string_view lineText = text.substr(start, end - start);
        start = end + 1;
        auto line = Platform::Json::parse(lineText);
        if (line && line->is_object()) {
            kinds.push_back(takeLine(*line, reading.contents, header, count));
            if (kinds.back() != LineKind::invalid) continue;
        } else {
            kinds.push_back(LineKind::invalid);
        }
        // What is left of entries on a line cut short or overwritten in
        // part, of either form.
        for (const Value& object : Platform::Json::flatObjects(lineText)) {
            if (takeLine(object, reading.contents, header, count) == LineKind::invalid) {
                takeDocumentEntry(object, reading.contents);
            }
        }
    }
    if (header) {
        reading.contents.rollingBack = header->rollingBack;
        reading.contents.batchSize = header->batchSize;
    }
    const bool inOrder =
        kinds.size() >= 2 && kinds.front() == LineKind::header && kinds.back() == LineKind::count &&
        std::all_of(kinds.begin() + 1, kinds.end() - 1, [](LineKind kind) { return kind == LineKind::entry; });
    if (ended && inOrder && count == entryCount(reading.contents)) {
        reading.completeness = JournalReading::Completeness::whole;
    }
    return reading;
}

WorkJournal::WorkJournal(const JournalFolder& folder) : folder_(folder) {
    const std::string id = Platform::newUUIDString();
    token_ = id.substr(0, 8);
    name_ = id + std::string(fileExtension);
}

WorkJournal::~WorkJournal() {
    if (!file_ || kept_) return;
    remove();
}

void WorkJournal::remove() {
    file_->remove();  // throws nothing: a journal that cannot be removed stays
    file_.reset();
    if (!besideWork_) return;
    // A job of another process may have its journal there too: the folder
    // goes only when empty.
    FileSystem::removeEmptyDirectory(*besideWork_);
    for (const auto& notes : folder_.notesFolders()) {
        try {
            FileSystem::removeItem(notes.appending(name_ + std::string(noteExtension)));
        } catch (const std::system_error&) {}
    }
    besideWork_.reset();
}

void WorkJournal::write() {
    if (!folder_.folder()) return;
    const std::string document = encodeJournal(contents_);
    // A journal of renames or of moves being put back must outlive a power
    // cut that the changes it covers outlive; one of staging names only
    // saves the next start some leftovers, which is not worth a wait for
    // the disk on every copy.
    using Durability = Platform::LockedFile::Durability;
    const Durability durability =
        contents_.renames.empty() && contents_.movesBack.empty() ? Durability::unflushed : Durability::flushed;
    if (file_) {
        try {
            file_->replace(document, durability);
            return;
        } catch (const std::system_error&) {
            if (besideWork_) throw;
        }
        // The journal folder's volume filled up during the job: the journal
        // moves beside the work, and the old one goes once the new one
        // holds everything.
        std::optional<Platform::LockedFile> former = std::move(file_);
        file_.reset();
        try {
            createBesideWork(document, durability);
        } catch (const std::exception&) {
            file_ = std::move(former);
            throw;
        }
        former->remove();  // throws nothing
        return;
    }
    try {
        FileSystem::createDirectories(*folder_.folder(), 0700);
        file_.emplace(Platform::LockedFile::create(folder_.folder()->appending(name_), document, durability));
        return;
    } catch (const std::system_error&) {
        // Full, read-only or not there: a full settings or state volume
        // stops no work that has room where it writes.
    }
    createBesideWork(document, durability);
}

void WorkJournal::createBesideWork(std::string_view document, Platform::LockedFile::Durability durability) {
    const std::optional<FileURL> work = workFolder(contents_);
    if (!work) throw std::system_error(ENOENT, std::generic_category(), "Couldn't write a journal of the work");
    const FileURL beside = work->appending(std::string(JournalFolder::besideWorkName));
    bool ours = false;  // the folder there is a private one of ours
    try {
        // Twice: another job that ended there meanwhile may have removed
        // the folder, empty, between its making and the journal's.
        for (int attempt = 1;; ++attempt) {
            FileSystem::createPrivateDirectory(beside);
            ours = true;
            try {
                file_.emplace(Platform::LockedFile::create(beside.appending(name_), document, durability));
                break;
            } catch (const std::system_error& e) {
                if (e.code().value() != ENOENT || attempt == 2) throw;
            }
        }
    } catch (const std::system_error& e) {
        if (ours) FileSystem::removeEmptyDirectory(beside);
        throw std::system_error(e.code(), "Couldn't write in “" + work->path() + "”");
    }
    besideWork_ = beside;
    // The notes that lead the next start here, written after the journal (a
    // note whose journal is gone is one to drop, JournalFolder::tidy), and
    // naming the folder by its path without links, the only form a start
    // takes. One in the session's folder, and one that outlives a reboot
    // wherever one can be written. Without either the job still runs:
    // while it does, its journal keeps other processes' recovery off its
    // items; only after a kill (or a power cut) does no start look there.
    const std::string note = name_ + std::string(noteExtension);
    const FileURL named = beside.resolvingSymlinks();
    if (const auto& session = folder_.sessionNotesFolder()) {
        try {
            writeNote(*session, note, named);
        } catch (const std::system_error&) {}
    }
    for (const auto& lasting : folder_.lastingNotesFolders()) {
        try {
            writeNote(lasting, note, named);
            break;
        } catch (const std::system_error&) {
            // Full or read-only too: the next one.
        }
    }
}

void WorkJournal::beginRenames(std::vector<JournaledRename> renames) {
    contents_.batchSize = renames.size();
    contents_.renames = std::move(renames);
    write();
}

void WorkJournal::rollingBack() {
    if (contents_.rollingBack) return;
    contents_.rollingBack = true;
    write();
}

void WorkJournal::beginMovesBack(std::vector<JournaledMove> moves) {
    // A move back across volumes is staged like any copy of the job, also
    // when the next start carries it out.
    const std::string prefix = std::string(ownPrefix) + "copy-" + token_ + "-";
    for (const auto& move : moves) {
        JournaledStaging entry{move.from.deletingLastPathComponent(), prefix};
        if (std::find(contents_.staging.begin(), contents_.staging.end(), entry) == contents_.staging.end()) {
            contents_.staging.push_back(std::move(entry));
        }
    }
    contents_.movesBack = std::move(moves);
    contents_.rollingBack = true;
    write();
}

void WorkJournal::addStaging(const FileURL& folder, std::string prefix) {
    JournaledStaging entry{folder, std::move(prefix)};
    if (std::find(contents_.staging.begin(), contents_.staging.end(), entry) != contents_.staging.end()) return;
    contents_.staging.push_back(std::move(entry));
    write();
}

FileURL WorkJournal::stagingFor(const FileURL& to) {
    const FileURL folder = to.deletingLastPathComponent();
    const std::string prefix = std::string(ownPrefix) + "copy-" + token_ + "-";
    addStaging(folder, prefix);
    return folder.appending(prefix + std::to_string(stagedCount_++));
}

Platform::FileSystem::CopyRun WorkJournal::copyRun() {
    return Platform::FileSystem::CopyRun([this](const FileURL& to) { return stagingFor(to); });
}

std::string WorkJournal::temporaryPrefix(const FileURL& folder, std::string_view kind) {
    std::string prefix = std::string(ownPrefix) + std::string(kind) + "-" + token_;
    addStaging(folder.standardized(), prefix);
    return prefix;
}

}  // namespace MarrowfenKit
