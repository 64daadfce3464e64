#pragma once
// Splits the host's standard input into request lines, however it arrives
// in chunks. Empty lines are passed over; a line longer than the limit is
// dropped up to its line feed and reported once as too long; a last line
// without its line feed counts when the input ends.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace MarrowfenSync {

class RequestLines {
public:
    // Called once per line, in order: the line without its line feed, or
    // nullopt for a line over the limit. Returns false to stop reading.
    using Handler = std::function<bool(std::optional<std::string_view> line)>;

    explicit RequestLines(std::size_t maxBytes) : maxBytes_(maxBytes) {}

    // Takes the next chunk of input; false when the handler stopped.
    bool feed(std::string_view chunk, const Handler& handler);
    // The input ended: hands on a last line that had no line feed.
    bool finish(const Handler& handler);

private:
    // Hands the line collected so far (or its refusal) to `handler` and
    // starts the next one; false when the handler says stop.
    bool endLine(const Handler& handler);

    std::size_t maxBytes_;
    std::string line_;
    bool skipping_ = false;
};

}  // namespace MarrowfenSync
