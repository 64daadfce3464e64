/*
 * Joins chunks of input into lines and hands each non-empty one to a handler, or nullopt for one
 * longer than maxBytes_.
 */
#include "MarrowfenSync/RequestLines.h"

namespace MarrowfenSync {

bool RequestLines::feed(std::string_view chunk, const Handler& handler) {
    while (!chunk.empty()) {
        auto end = chunk.find('\n');
        auto piece = chunk.substr(0, end);
        if (!skipping_) {
            line_.append(piece);
            // Drops the text at once, so an endless line cannot fill memory.
            if (line_.size() > maxBytes_) {
                line_.clear();
                line_.shrink_to_fit();
                skipping_ = true;
            }
        }
        if (end == std::string_view::npos) break;
        chunk.remove_prefix(end + 1);
        if (!endLine(handler)) return false;
    }
    return true;
}

// Ends a last line that had no newline.
bool RequestLines::finish(const Handler& handler) {
    return endLine(handler);
}

bool RequestLines::endLine(const Handler& handler) {
    bool goOn = true;
    if (skipping_) {
        goOn = handler(std::nullopt);
    } else if (!line_.empty()) {
        goOn = handler(std::string_view(line_));
    }
    // Reset even when the handler asks to stop.
    line_.clear();
    skipping_ = false;
    return goOn;
}

}  // namespace MarrowfenSync
