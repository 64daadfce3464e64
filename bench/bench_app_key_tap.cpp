// The key tap sees every key-down of the session, so a key that is not for
// it must pass at once: the event type, the application's own marker, the
// key, the frontmost application, the settings and "no cut to end" are all
// tested before the one costly step, the file manager's editing query.
// Target: under 1 µs for each key below.

#include "AppBenchmarkMain.h"
#include "Marrowfen/doubles/FakeKeySource.h"
#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/doubles/FakePanelServices.h"
#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/KeySource.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/KeyEvent.h"
#include "Marrowfen/actions/KeyTap.h"
#include "Marrowfen/model/PanelServices.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Marrowfen;

KeyEvent key(std::int64_t code, std::uint64_t flags) {
    KeyEvent event;
    event.keyCode = code;
    event.flags = flags;
    return event;
}

void passingKey(benchmark::State& state, KeyEvent event, bool finderFrontmost) {
    FakeLayers fakes;
    const RunningApp finder{501, std::string(gnomeFilesIdentifier), "file manager"};
    fakes.runningApps.front = finderFrontmost ? finder : RunningApp{77, "org.example.editor", "editor"};
    FakePanelServices panels;
    AppModel model(fakes.layers(), std::nullopt, panels.services());
    FakeKeySource keys;
    KeyTap tap(fakes.layers(), model, panels.services(), keys);
    for (auto _ : state) benchmark::DoNotOptimize(tap.handle(event));
    if (!fakes.finder.calls.empty()) state.SkipWithError("the editing query was reached");
}

// A letter typed anywhere: rejected by the key classification.
BENCHMARK_CAPTURE(passingKey, plainLetter, key(0, 0), true)->Unit(benchmark::kNanosecond);
// Command-C in the file manager with no cut pending.
BENCHMARK_CAPTURE(passingKey, copyWithNothingPending, key(KeyCode::c, KeyFlags::command), true)
    ->Unit(benchmark::kNanosecond);
// Command-V in another application.
BENCHMARK_CAPTURE(passingKey, pasteElsewhere, key(KeyCode::v, KeyFlags::command), false)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
    return runApplicationBenchmarks(argc, argv);
}
