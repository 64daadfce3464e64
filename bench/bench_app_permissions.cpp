// Reading the permissions on the real Linux layers: the main window calls it
// each time it is shown and the poll every 2 s, on the UI thread, so it must
// stay far below a frame (target: under 50 µs). It makes no bus call and
// starts no process.

#include "AppBenchmarkMain.h"
#include "Marrowfen/doubles/FakePanelServices.h"
#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/SystemLayers.h"
#include "Marrowfen/model/PanelServices.h"

#include <benchmark/benchmark.h>

namespace {

void refreshPermissionsOnTheSystemLayers(benchmark::State& state) {
    Marrowfen::SystemLayers system;
    Marrowfen::FakePanelServices panels;
    Marrowfen::AppModel model(system.layers(), std::nullopt, panels.services());
    for (auto _ : state) {
        model.refreshPermissions();
        benchmark::DoNotOptimize(model.automation.get());
    }
}
BENCHMARK(refreshPermissionsOnTheSystemLayers)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return runApplicationBenchmarks(argc, argv);
}
