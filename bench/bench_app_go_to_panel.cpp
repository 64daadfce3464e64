// One typed letter in a folder of 50,000 entries, through the go-to panel's
// state to its view's list, against PathCompleter::complete alone on the
// same text, in one run. After the Google Benchmark runs it times the two
// paired, letter for letter, and prints the ratio of the medians: the panel
// should add little (the list holds at most 60 rows, built once per
// completion).

#include "Marrowfen/Desktop/Scheduler.h"
#include "Marrowfen/doubles/ManualExecutor.h"
#include "Marrowfen/doubles/ManualScheduler.h"
#include "Marrowfen/panels/GoToState.h"
#include "Marrowfen/panels/GoToView.h"
#include "MarrowfenKit/PathCompleter.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MixedFolder.h"
#include "TempDir.h"

namespace {

struct Folder {
    TestSupport::TempDir dir;
    std::string path = dir.path() + "/big";

    Folder() { fillMixedFolder(path, 50000); }
};

const Folder& folder() {
    static const auto made = std::make_unique<Folder>();
    return *made;
}

// The letters typed, in turn: each keystroke changes the text.
const char letters[] = {'I', 'R', 'F'};

std::string typed(std::size_t i) {
    return folder().path + "/" + letters[i % 3];
}

struct Panel {
    Marrowfen::ManualScheduler scheduler;
    Marrowfen::ManualExecutor reader;
    Marrowfen::GoToState state{"/nonexistent-home", scheduler, reader};
    Marrowfen::GoToView view{state, {}};

    // One letter: the text changes, the completion is brought up to date
    // (the first use after the keystroke starts the listing, run here at once)
    // and the list follows it.
    int type(std::size_t i) {
        state.setText(typed(i));
        state.completion();
        reader.drain();
        return view.list()->model()->rowCount();
    }
};

void completionAlone(benchmark::State& state) {
    const MarrowfenKit::PathCompleter completer("/nonexistent-home", 60);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(completer.complete(typed(i++), std::nullopt));
}
BENCHMARK(completionAlone)->Unit(benchmark::kMillisecond);

void typedLetterToTheList(benchmark::State& state) {
    Panel panel;
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(panel.type(i++));
}
BENCHMARK(typedLetterToTheList)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class Fn>
double millis(Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    folder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Paired: the same letter alone and through the panel, which of the two
    // goes first alternating from pair to pair.
    const MarrowfenKit::PathCompleter completer("/nonexistent-home", 60);
    Panel panel;
    std::vector<double> alone, throughPanel;
    for (std::size_t i = 0; i < 31; ++i) {
        const auto measureAlone = [&] {
            alone.push_back(millis([&] { benchmark::DoNotOptimize(completer.complete(typed(i), std::nullopt)); }));
        };
        const auto measurePanel = [&] {
            throughPanel.push_back(millis([&] { benchmark::DoNotOptimize(panel.type(i)); }));
        };
        if (i % 2 == 0) {
            measureAlone();
            measurePanel();
        } else {
            measurePanel();
            measureAlone();
        }
    }
    const double a = median(alone), p = median(throughPanel);
    std::printf(
        "one typed letter, 50,000 entries: completion alone %.2f ms, through the panel to its list %.2f ms, "
        "ratio %.3f (limit 1.2)\n",
        a, p, p / a);
    return p / a <= 1.2 ? 0 : 1;
}
