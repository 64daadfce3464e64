// How long a command holds the UI thread: perform() of a 2,000-item Paste
// Here, Unblock and Send To must return to the event loop within 5 ms, the
// file work itself running afterwards as a job of the serial queue. Each
// round times perform() only; the queued job then runs untimed.
//
//     QT_QPA_PLATFORM=offscreen bench_app_actions

#include "AppBenchmarkMain.h"
#include "../Marrowfen/tests/ActionsFixture.h"
#include "MarrowfenKit/Quarantine.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using MarrowfenKit::FinderAction;
using MarrowfenKit::FinderCommand;
using Platform::FileURL;

constexpr int itemCount = 2000;

std::vector<FileURL> makeItems(const TestSupport::ActionsFixture& f, bool marked) {
    std::vector<FileURL> items;
    items.reserve(itemCount);
    for (int i = 0; i < itemCount; ++i) {
        auto item = f.dir.file("src/item " + std::to_string(i) + ".txt", "x");
        if (marked) MarrowfenKit::Quarantine::set("0083;65e7271e;Firefox;", item);
        items.push_back(item);
    }
    return items;
}

// Sets up a fresh fixture untimed, times one perform(), runs the work untimed.
template <class Prepare>
void timePerform(benchmark::State& state, Prepare prepare) {
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<TestSupport::ActionsFixture>();
        f->fakes.alerts.answers = {0};  // the unblock confirmation is cancelled
        const FinderCommand command = prepare(*f);
        state.ResumeTiming();

        f->actions.perform(command);

        state.PauseTiming();
        if (f->fakes.executor.queuedCount() != 1) state.SkipWithError("the work did not go to the queue");
        f->drain();
        f.reset();
        state.ResumeTiming();
    }
}

void PasteHere2000(benchmark::State& state) {
    timePerform(state, [](TestSupport::ActionsFixture& f) {
        f.setPendingCut(makeItems(f, false));
        return FinderCommand(FinderAction::pasteHere, std::nullopt, f.dir.folder("dest"));
    });
}

void Unblock2000(benchmark::State& state) {
    timePerform(state, [](TestSupport::ActionsFixture& f) {
        return FinderCommand(FinderAction::unblock, std::nullopt, std::nullopt, makeItems(f, true));
    });
}

void SendToDesktop2000(benchmark::State& state) {
    timePerform(state, [](TestSupport::ActionsFixture& f) {
        f.dir.folder("home/Desktop");
        return FinderCommand(FinderAction::sendTo, "desktop", std::nullopt, makeItems(f, false));
    });
}

}  // namespace

BENCHMARK(PasteHere2000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Unblock2000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SendToDesktop2000)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    return runApplicationBenchmarks(argc, argv);
}
