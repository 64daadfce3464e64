// The size panel's UI work per stored result, for 200 and 2,000 items: the
// measurement is instant, so the time is the panel's (each item's trip to
// the reading executor and back, storing, redrawing the first rows and the
// total). It should not grow with the
// number of items; the rows redrawn per result are reported too.

#include "AppBenchmarkMain.h"
#include "Marrowfen/Desktop/Executor.h"
#include "Marrowfen/Desktop/Pasteboard.h"
#include "Marrowfen/Desktop/Screens.h"
#include "Marrowfen/doubles/FakePasteboard.h"
#include "Marrowfen/doubles/FakeScreens.h"
#include "Marrowfen/doubles/ViewParts.h"
#include "Marrowfen/panels/SizePanel.h"
#include "Marrowfen/panels/SizeView.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using MarrowfenKit::SizeResult;

void storedResults(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    std::vector<Platform::FileURL> urls;
    for (int i = 0; i < count; ++i) urls.emplace_back("/srv/data/item " + std::to_string(i));
    Marrowfen::FakePasteboard pasteboard;
    Marrowfen::FakeScreens screens;
    screens.list = {{{0, 0, 1440, 900}, {0, 0, 1440, 900}}};
    Marrowfen::ThreadExecutor reading;
    Marrowfen::SizePanel panel(pasteboard, screens, reading, [](const Platform::FileURL& url, const auto&) {
        return SizeResult(url, 4096, 100, 1, 0);
    });
    long long redraws = 0;
    for (auto _ : state) {
        const long long before = panel.view() != nullptr ? Marrowfen::SizeViewParts{*panel.view()}.rowRedraws() : 0;
        panel.show(urls);
        while (panel.state().working()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        redraws += Marrowfen::SizeViewParts{*panel.view()}.rowRedraws() - before;
    }
    state.counters["per_result"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["row_redraws_per_result"] =
        static_cast<double>(redraws) / static_cast<double>(state.iterations()) / count;
}
BENCHMARK(storedResults)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runApplicationBenchmarks(argc, argv);
}
