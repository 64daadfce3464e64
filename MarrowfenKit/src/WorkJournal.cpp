#include "MarrowfenKit/WorkJournal.h"

#include "MarrowfenKit/ConfigFile.h"
#include "Platform/DirectoryWalk.h"
#include "Platform/Json.h"
#include "Platform/UserFolders.h"
#include "Platform/Uuid.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace MarrowfenKit {

using Platform::FileURL;
using Platform::Json::Value;

namespace {

namespace FileSystem = Platform::FileSystem;

constexpr int journalFormat = 1;
constexpr std::string_view ownPrefix = ".marrowfen-";
// A note names one folder.
constexpr std::size_t maxNoteBytes = 64 * 1024;
constexpr std::string_view noteExtension = ".place";

// ".marrowfen-" and something more, within one name.
bool isOwnPrefix(std::string_view prefix) {
    return prefix.size() > ownPrefix.size() && prefix.substr(0, ownPrefix.size()) == ownPrefix &&
           prefix.find('/') == std::string_view::npos;
}

Value urlText(const FileURL& url) {
    return url.urlString();
}

std::optional<FileURL> urlMember(const Value& object, std::string_view key) {
    auto text = Platform::Json::stringMember(object, key);
    if (!text) return std::nullopt;
    return FileURL::fromURLString(*text);
}

std::optional<std::uint64_t> unsignedMember(const Value& object, std::string_view key) {
    const Value* value = Platform::Json::member(object, key);
    if (value == nullptr || !value->is_number_unsigned()) return std::nullopt;
    return value->get<std::uint64_t>();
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

}  // namespace

JournalFolder JournalFolder::standard() {
    std::optional<FileURL> notes;
    if (auto runtime = Platform::UserFolders::runtime()) notes = runtime->appending("marrowfen/Journals elsewhere");
    return JournalFolder(Platform::UserFolders::state().appending("marrowfen/Journals"),
                         {ConfigFile::standardURL().deletingLastPathComponent().appending("Journals")},
                         std::move(notes));
}

JournalFolder JournalFolder::standard(const FileURL& home) {
    return JournalFolder(home.appending(".local/state/marrowfen/Journals"),
                         {ConfigFile::standardURL(home).deletingLastPathComponent().appending("Journals")});
}

std::vector<FileURL> JournalFolder::searched() const {
    std::vector<FileURL> folders;
    if (!folder_) return folders;
    auto add = [&](const FileURL& folder) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    };
    add(*folder_);
    for (const auto& former : formerFolders_) add(former);
    if (!notesFolder_) return folders;
    std::vector<Platform::FolderEntry> notes;
    try {
        notes = Platform::listFolder(notesFolder_->path());
    } catch (const std::system_error&) {}
    for (const auto& note : notes) {
        if (note.name.front() == '.' || !endsWith(note.name, noteExtension)) continue;
        try {
            auto named = FileURL::fromURLString(FileSystem::readFile(notesFolder_->appending(note.name), maxNoteBytes));
            // Only a folder of ours: one that anybody else can reach could
            // hold journals that are not ours.
            if (named && named->lastPathComponent() == besideWorkName && FileSystem::isPrivateDirectory(*named)) {
                add(*named);
            }
        } catch (const std::system_error&) {}
    }
    return folders;
}

void JournalFolder::tidy() const {
    for (const auto& former : formerFolders_) FileSystem::removeEmptyDirectory(former);
    if (!notesFolder_) return;
    std::vector<Platform::FolderEntry> notes;
    try {
        notes = Platform::listFolder(notesFolder_->path());
    } catch (const std::system_error&) {
        return;
    }
    for (const auto& note : notes) {
        if (note.name.front() == '.' || !endsWith(note.name, noteExtension)) continue;
        const FileURL url = notesFolder_->appending(note.name);
        try {
            auto named = FileURL::fromURLString(FileSystem::readFile(url, maxNoteBytes));
            if (named && named->lastPathComponent() == besideWorkName && FileSystem::isPrivateDirectory(*named)) {
                // A note is written after its journal, so a note whose
                // journal is gone belongs to work that is over.
                const std::string journal = note.name.substr(0, note.name.size() - noteExtension.size());
                if (FileSystem::existsNoFollow(named->appending(journal))) continue;
                FileSystem::removeEmptyDirectory(*named);
            }
            FileSystem::removeItem(url);
        } catch (const std::system_error&) {}
    }
}

std::string encodeJournal(const JournalContents& contents) {
    Value renames = Value::array();
    for (const auto& rename : contents.renames) {
        renames.push_back({{"from", urlText(rename.from)},
                           {"staging", urlText(rename.staging)},
                           {"to", urlText(rename.to)},
                           {"device", rename.identity.device},
                           {"inode", rename.identity.inode}});
    }
    Value staging = Value::array();
    for (const auto& entry : contents.staging) {
        staging.push_back({{"folder", urlText(entry.folder)}, {"prefix", entry.prefix}});
    }
    Value document = {{"format", journalFormat},
                      {"renames", std::move(renames)},
                      {"rollingBack", contents.rollingBack},
                      {"staging", std::move(staging)}};
    return document.dump();
}

std::optional<JournalContents> decodeJournal(std::string_view text) {
    auto document = Platform::Json::parse(text);
    if (!document || !document->is_object()) return std::nullopt;
    if (Platform::Json::integerMember(*document, "format") != journalFormat) return std::nullopt;
    JournalContents contents;
    auto rollingBack = Platform::Json::boolMember(*document, "rollingBack");
    const Value* renames = Platform::Json::member(*document, "renames");
    const Value* staging = Platform::Json::member(*document, "staging");
    if (!rollingBack || renames == nullptr || !renames->is_array() || staging == nullptr || !staging->is_array()) {
        return std::nullopt;
    }
    contents.rollingBack = *rollingBack;
    for (const Value& entry : *renames) {
        auto from = urlMember(entry, "from");
        auto stagingURL = urlMember(entry, "staging");
        auto to = urlMember(entry, "to");
        auto device = unsignedMember(entry, "device");
        auto inode = unsignedMember(entry, "inode");
        if (!from || !stagingURL || !to || !device || !inode) return std::nullopt;
        contents.renames.push_back({*from, *stagingURL, *to, {*device, *inode}});
    }
    for (const Value& entry : *staging) {
        auto folder = urlMember(entry, "folder");
        auto prefix = Platform::Json::stringMember(entry, "prefix");
        // A prefix names our own hidden items only, never anything else in
        // the folder.
        if (!folder || !prefix || !isOwnPrefix(*prefix)) return std::nullopt;
        contents.staging.push_back({*folder, *prefix});
    }
    return contents;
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
    try {
        file_->remove();
    } catch (...) {}
    file_.reset();
    if (!besideWork_) return;
    // A job of another process may have its journal there too: the folder
    // goes only when empty.
    FileSystem::removeEmptyDirectory(*besideWork_);
    if (const auto& notes = folder_.notesFolder()) {
        try {
            FileSystem::removeItem(notes->appending(name_ + std::string(noteExtension)));
        } catch (const std::system_error&) {}
    }
    besideWork_.reset();
}

void WorkJournal::write() {
    if (!folder_.folder()) return;
    const std::string document = encodeJournal(contents_);
    // A rename journal must outlive a power cut that the renames it covers
    // outlive; one of staging names only saves the next start some
    // leftovers, which is not worth a wait for the disk on every copy.
    using Durability = Platform::LockedFile::Durability;
    const Durability durability = contents_.renames.empty() ? Durability::unflushed : Durability::flushed;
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
        } catch (...) {
            file_ = std::move(former);
            throw;
        }
        try {
            former->remove();
        } catch (...) {}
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
    // The note that leads the next start here, written after the journal:
    // a note whose journal is gone is one to drop (JournalFolder::tidy).
    if (const auto& notes = folder_.notesFolder()) {
        try {
            FileSystem::createDirectories(*notes, 0700);
            FileSystem::writeFileAtomically(notes->appending(name_ + std::string(noteExtension)), beside.urlString(),
                                            0600);
        } catch (const std::system_error&) {
            // The job still runs: while it does, its journal keeps other
            // processes' recovery off its items; only after a kill does no
            // start look there.
        }
    }
}

void WorkJournal::beginRenames(std::vector<JournaledRename> renames) {
    contents_.renames = std::move(renames);
    write();
}

void WorkJournal::rollingBack() {
    if (contents_.rollingBack) return;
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
