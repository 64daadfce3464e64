#include "MarrowfenKit/WorkJournal.h"

#include "Platform/Json.h"
#include "Platform/Uuid.h"

#include <algorithm>

namespace MarrowfenKit {

using Platform::FileURL;
using Platform::Json::Value;

namespace {

constexpr int journalFormat = 1;
constexpr std::string_view ownPrefix = ".marrowfen-";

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

}  // namespace

JournalFolder JournalFolder::besideSettings(const FileURL& settingsFile) {
    return JournalFolder(settingsFile.deletingLastPathComponent().appending("Journals"));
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

WorkJournal::WorkJournal(const JournalFolder& folder) : folder_(folder.folder()) {
    const std::string id = Platform::newUUIDString();
    token_ = id.substr(0, 8);
    name_ = id + std::string(fileExtension);
}

WorkJournal::~WorkJournal() {
    if (!file_ || kept_) return;
    file_->remove();  // throws nothing: a journal that cannot be removed stays
}

void WorkJournal::write() {
    if (!folder_) return;
    const std::string document = encodeJournal(contents_);
    // A rename journal must outlive a power cut that the renames it covers
    // outlive; one of staging names only saves the next start some
    // leftovers, which is not worth a wait for the disk on every copy.
    using Durability = Platform::LockedFile::Durability;
    const Durability durability = contents_.renames.empty() ? Durability::unflushed : Durability::flushed;
    if (file_) {
        file_->replace(document, durability);
        return;
    }
    Platform::FileSystem::createDirectories(*folder_, 0700);
    file_.emplace(Platform::LockedFile::create(folder_->appending(name_), document, durability));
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
