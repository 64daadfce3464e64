#include "Marrowfen/Desktop/Pasteboard.h"

#include "MarrowfenKit/FileManagerCut.h"
#include "Platform/Unicode.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace Marrowfen {

namespace {
constexpr const char* uriListType = "text/uri-list";
constexpr const char* utf8TextType = "text/plain;charset=utf-8";
// The desktop file managers' marks of a cut: their own paste then moves.
constexpr const char* gnomeCopiedFilesType = "x-special/gnome-copied-files";
constexpr const char* kdeCutSelectionType = "application/x-kde-cutselection";
}  // namespace

std::string uriListFromFileURLs(const std::vector<Platform::FileURL>& urls) {
    return MarrowfenKit::FileManagerCut::uriListOf(urls);
}

std::vector<Platform::FileURL> fileURLsFromUriList(const std::string& uriList) {
    return MarrowfenKit::FileManagerCut::fileURLsOfUriList(uriList);
}

std::optional<std::vector<Platform::FileURL>> fileManagerCut(const std::optional<std::string>& gnomeCopiedFiles,
                                                             const std::optional<std::string>& kdeCutSelection,
                                                             const std::optional<std::string>& uriList) {
    std::optional<std::vector<Platform::FileURL>> items;
    if (gnomeCopiedFiles) {
        items = MarrowfenKit::FileManagerCut::itemsOfGnomeCopiedFiles(*gnomeCopiedFiles);
    } else if (kdeCutSelection && *kdeCutSelection == "1" && uriList) {
        items = fileURLsFromUriList(*uriList);
    }
    if (!items || items->empty()) return std::nullopt;
    return items;
}

void Pasteboard::confirmWrite(QObject* context, std::function<void(bool)> done) {
    if (context && done) done(false);
}

// --- SystemPasteboard -------------------------------------------------------

struct SystemPasteboard::Watch {
    // What the desktop made of the latest write.
    enum class Answer { none, waiting, taken, refused };
    struct Waiter {
        QPointer<QObject> context;
        std::function<void(bool)> done;
    };

    Pasteboard* pasteboard = nullptr;
    QClipboard* clipboard = nullptr;
    const bool wayland = QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
    std::int64_t count = 0;
    const QMimeData* written = nullptr;  // the data of our latest write while we own it
    QPointer<QMimeData> ours;            // the data of our latest write, while it exists
    std::uint64_t writes = 0;
    Answer answer = Answer::none;
    std::vector<Waiter> waiters;
    bool writing = false;
    QMetaObject::Connection connection;
    QObject guard;  // queued notices and time limits die with the watch

    // Replaces the contents; counts one change.
    void write(QMimeData* data) {
        ++count;
        ++writes;
        // Whoever waits for an older write: it is not on the clipboard now.
        answered(Answer::refused);
        writing = true;
        ours = data;
        clipboard->setMimeData(data, QClipboard::Clipboard);  // takes ownership
        written = clipboard->mimeData(QClipboard::Clipboard);
        writing = false;
        pasteboard->ownWrites.modify([](auto& n) { ++n; });
        if (!wayland) {
            answer = holdsOurs() ? Answer::taken : Answer::refused;
            return;
        }
        // The compositor answers with the new selection, or cancels it.
        answer = Answer::waiting;
        QTimer::singleShot(waylandAnswerLimitMs, &guard, [this, write = writes] {
            if (writes == write && answer == Answer::waiting) answered(Answer::refused);
        });
    }

    // Whether the clipboard gives back the data of our latest write.
    bool holdsOurs() const { return ours && clipboard->mimeData(QClipboard::Clipboard) == ours.data(); }

    // The clipboard changed while a Wayland write waits for its answer.
    void answerArrived() {
        if (answer != Answer::waiting) return;
        answered(holdsOurs() ? Answer::taken : Answer::refused);
    }

    void answered(Answer outcome) {
        if (answer == Answer::waiting) answer = outcome;
        // A waiter may write again: the list is taken first.
        for (auto& waiter : std::exchange(waiters, {})) {
            if (waiter.context) waiter.done(outcome == Answer::taken);
        }
    }
};

SystemPasteboard::SystemPasteboard() : watch_(std::make_unique<Watch>()) {
    watch_->pasteboard = this;
    watch_->clipboard = QGuiApplication::clipboard();
    Watch* watch = watch_.get();
    watch_->connection = QObject::connect(watch->clipboard, &QClipboard::dataChanged, watch->clipboard, [watch] {
        if (watch->writing) return;
        watch->answerArrived();
        // The platform may report our own write again later (when it takes
        // ownership); that is no outside change.
        if (watch->written && watch->clipboard->ownsClipboard() &&
            watch->clipboard->mimeData(QClipboard::Clipboard) == watch->written)
            return;
        watch->written = nullptr;
        ++watch->count;
        // Observers read the new contents once this signal has returned.
        QMetaObject::invokeMethod(
            &watch->guard,
            [watch, count = watch->count] {
                // A newer change notifies for itself.
                if (watch->count == count) watch->pasteboard->outsideChanges.modify([](auto& n) { ++n; });
            },
            Qt::QueuedConnection);
    });
}

SystemPasteboard::~SystemPasteboard() {
    QObject::disconnect(watch_->connection);
}

bool SystemPasteboard::mayWrite() const {
    return !watch_->wayland || QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void SystemPasteboard::confirmWrite(QObject* context, std::function<void(bool)> done) {
    if (!context || !done) return;
    switch (watch_->answer) {
    case Watch::Answer::waiting:
        watch_->waiters.push_back({context, std::move(done)});
        return;
    case Watch::Answer::taken:
        done(watch_->holdsOurs());
        return;
    case Watch::Answer::none:
    case Watch::Answer::refused:
        done(false);
        return;
    }
}

std::int64_t SystemPasteboard::changeCount() const {
    return watch_->count;
}

void SystemPasteboard::writeText(const std::string& text) {
    auto* data = new QMimeData;
    if (Platform::Unicode::isValidUTF8(text)) data->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    data->setData(utf8TextType, QByteArray(text.data(), qsizetype(text.size())));
    watch_->write(data);
}

std::optional<std::string> SystemPasteboard::text() const {
    const QMimeData* data = watch_->clipboard->mimeData(QClipboard::Clipboard);
    if (!data) return std::nullopt;
    if (data->hasFormat(utf8TextType)) {
        const QByteArray bytes = data->data(utf8TextType);
        return std::string(bytes.constData(), std::size_t(bytes.size()));
    }
    // Not hasText(): that also answers for a list of URLs.
    if (data->hasFormat(QStringLiteral("text/plain"))) return data->text().toStdString();
    return std::nullopt;
}

void SystemPasteboard::writeFileURLs(const std::vector<Platform::FileURL>& urls) {
    auto* data = new QMimeData;
    for (const auto& mark : MarrowfenKit::FileManagerCut::cutMarks(urls)) {
        data->setData(QString::fromStdString(mark.type), QByteArray(mark.bytes.data(), qsizetype(mark.bytes.size())));
    }
    watch_->write(data);
}

std::vector<Platform::FileURL> SystemPasteboard::markedCut() const {
    const QMimeData* data = watch_->clipboard->mimeData(QClipboard::Clipboard);
    if (!data) return {};
    auto bytesOf = [data](const char* type) -> std::optional<std::string> {
        if (!data->hasFormat(QString::fromLatin1(type))) return std::nullopt;
        const QByteArray bytes = data->data(QString::fromLatin1(type));
        return std::string(bytes.constData(), std::size_t(bytes.size()));
    };
    return fileManagerCut(bytesOf(gnomeCopiedFilesType), bytesOf(kdeCutSelectionType), bytesOf(uriListType))
        .value_or(std::vector<Platform::FileURL>{});
}

std::vector<Platform::FileURL> SystemPasteboard::fileURLs() const {
    const QMimeData* data = watch_->clipboard->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasFormat(uriListType)) return {};
    const QByteArray bytes = data->data(uriListType);
    return fileURLsFromUriList(std::string(bytes.constData(), std::size_t(bytes.size())));
}

}  // namespace Marrowfen
