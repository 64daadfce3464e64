/*
 * Keeps one clipboard content in memory: text or file URLs, the latter with or without a cut mark.
 * Own writes and changes from elsewhere both raise `count_`, but they are announced apart, through
 * `ownWrites` and `outsideChanges`.
 */
#include "Marrowfen/doubles/FakePasteboard.h"

namespace Marrowfen {

std::vector<Platform::FileURL> FakePasteboard::markedCut() const {
    return cutMarked_ ? urls_ : std::vector<Platform::FileURL>{};
}

void FakePasteboard::writeText(const std::string& text) {
    ++count_;
    ++writeCount;
    // A refused write has still raised both counts, but it keeps the old contents and announces
    // nothing.
    if (!takesWrites) return;
    text_ = text;
    urls_.clear();
    cutMarked_ = false;
    // Announced last, when the new contents are already in place.
    ownWrites.modify([](auto& n) { ++n; });
}

void FakePasteboard::writeFileURLs(const std::vector<Platform::FileURL>& urls) {
    ++count_;
    ++writeCount;
    if (!takesWrites) return;
    text_.reset();
    urls_ = urls;
    cutMarked_ = true;  // as the system form marks them
    ownWrites.modify([](auto& n) { ++n; });
}

void FakePasteboard::confirmWrite(QObject* context, std::function<void(bool)> done) {
    // Says yes after any earlier write while writes are taken. Contents are not compared, so an
    // outside change since then does not turn the answer to no.
    if (context && done) done(takesWrites && writeCount > 0);
}

void FakePasteboard::outsideChange(std::optional<std::string> text) {
    replacedElsewhere(std::move(text), {}, Mark::none);
}

void FakePasteboard::outsideFileURLs(std::vector<Platform::FileURL> urls) {
    replacedElsewhere(std::nullopt, std::move(urls), Mark::none);
}

void FakePasteboard::outsideCut(std::vector<Platform::FileURL> urls) {
    replacedElsewhere(std::nullopt, std::move(urls), Mark::cut);
}

void FakePasteboard::replacedElsewhere(std::optional<std::string> text, std::vector<Platform::FileURL> urls,
                                       Mark mark) {
    ++count_;
    text_ = std::move(text);
    urls_ = std::move(urls);
    cutMarked_ = mark == Mark::cut;
    outsideChanges.modify([](auto& n) { ++n; });
}

}  // namespace Marrowfen
