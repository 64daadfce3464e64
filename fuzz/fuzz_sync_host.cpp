// Feeds arbitrary lines to the extension host's request reader. Every answer
// must be one JSON object, and every command it sends must be a line the
// command channel carries and a command URL the application reads back.
#include "MarrowfenKit/FinderCommand.h"
#include "MarrowfenKit/TemplateCatalog.h"
#include "MarrowfenSync/HostSession.h"
#include "Platform/CommandChannel.h"
#include "Platform/Json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

MarrowfenSync::FinderSyncEnvironment environment() {
    MarrowfenSync::FinderSyncEnvironment environment;
    environment.builtInTemplates = [] { return MarrowfenKit::TemplateCatalog::builtIn(std::nullopt); };
    environment.home = [] { return Platform::FileURL("/nonexistent/fuzz-home"); };
    environment.settings = [] { return MarrowfenKit::MarrowfenConfig(); };
    environment.volumes = [] { return std::vector<MarrowfenKit::VolumeInfo>{}; };
    return environment;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One session for the whole run, as the host keeps one: Send To rows of
    // one input's menu meet the next input's run.
    static MarrowfenSync::HostSession session(
        [](const std::string& url, bool activates) {
            check(Platform::CommandChannel::encode({url, activates}).has_value());
            check(MarrowfenKit::FinderCommand::fromURL(url).has_value());
            return std::string("delivered");
        },
        environment());
    std::string_view line(reinterpret_cast<const char*>(data), size);
    auto answer = Platform::Json::parse(session.answer(line));
    check(answer.has_value() && answer->is_object());

    // Deep nesting, which short inputs cannot reach: the first two bytes
    // give a depth of up to 16383 levels of arrays, or of objects when bit 6
    // of the second byte is set, around the rest of the input, sent as a
    // request's "id" (which the answer echoes).
    if (size >= 2) {
        const size_t depth = (size_t{data[0]} << 6) | (data[1] & 0x3F);
        const bool objects = (data[1] & 0x40) != 0;
        std::string nested = R"({"request":"toolbar","id":)";
        nested.reserve(nested.size() + depth * 6 + size);
        for (size_t i = 0; i < depth; ++i) nested += objects ? R"({"k":)" : "[";
        nested.append(line.substr(2));
        for (size_t i = 0; i < depth; ++i) nested += objects ? '}' : ']';
        nested += '}';
        auto deepAnswer = Platform::Json::parse(session.answer(nested));
        check(deepAnswer.has_value() && deepAnswer->is_object());
    }
    return 0;
}
