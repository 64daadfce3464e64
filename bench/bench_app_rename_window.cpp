// The batch-rename window over 10,000 files on disk:
//  - a preview refresh of the window's model, through to its table, against
//    the rename engine's preview of the same files with bare stat() tests
//    (the model's existence, folder and same-item tests and the table are
//    the difference; `bench/rename_window` prints the ratio);
//  - a drop of 1,000 and of 10,000 files until the table holds them all,
//    which should grow linearly.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include "AppBenchmarkMain.h"
#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/doubles/FakeOpenPanel.h"
#include "Marrowfen/doubles/ViewParts.h"
#include "Marrowfen/doubles/FakePanelServices.h"
#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/OpenPanel.h"
#include "Marrowfen/model/PanelServices.h"
#include "Marrowfen/rename/RenameFileListPane.h"
#include "Marrowfen/rename/RenameRowsModel.h"
#include "Marrowfen/rename/RenameView.h"
#include "MarrowfenKit/RenameEngine.h"
#include "TempDir.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <memory>

using namespace Marrowfen;
using MarrowfenKit::RenameRule;
using Platform::FileURL;

namespace {

constexpr int fileCount = 10000;

// 10,000 photos in a temporary folder, made once.
struct Files {
    Files() {
        urls.reserve(fileCount);
        for (int i = 0; i < fileCount; ++i) urls.push_back(dir.file("IMG_" + std::to_string(10000 + i) + ".JPG"));
    }
    TestSupport::TempDir dir;
    std::vector<FileURL> urls;
};

Files& files() {
    static Files made;
    return made;
}

// Two rules the benchmarks alternate, so every preview differs from the one
// before and reaches the table.
RenameRule rule(int variant) {
    RenameRule r;
    r.find = "IMG_";
    r.replace = variant == 0 ? "Photo " : "Picture ";
    r.numbering = RenameRule::Numbering::suffix;
    r.digits = 5;
    return r;
}

// The window over fake layers, as the tests build it.
struct Window {
    Window() : app(fakes.layers(), std::nullopt, panels.services()), view(app, app.rename, openPanel) {
        view.resize(RenameView::defaultWidth, RenameView::defaultHeight);
        view.show();
    }
    FakeLayers fakes;
    FakePanelServices panels;
    FakeOpenPanel openPanel;
    AppModel app;
    RenameView view;
};

bool bareExists(const FileURL& url) {
    struct stat st;
    return ::stat(url.path().c_str(), &st) == 0;
}

bool bareIsDirectory(const FileURL& url) {
    struct stat st;
    return ::stat(url.path().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void EnginePreviewBareStat(benchmark::State& state) {
    const auto& urls = files().urls;
    const RenameRule rules[] = {rule(0), rule(1)};
    int variant = 0;
    for (auto _ : state) {
        auto preview = MarrowfenKit::RenameEngine::preview(urls, rules[variant], bareExists, bareIsDirectory);
        benchmark::DoNotOptimize(preview);
        variant ^= 1;
    }
    state.SetItemsProcessed(state.iterations() * fileCount);
}

void ModelRefreshThroughTable(benchmark::State& state) {
    Window window;
    RenameModel& rename = window.app.rename;
    rename.urls.set(files().urls);
    rename.refreshPreview();
    const RenameRule rules[] = {rule(0), rule(1)};
    int variant = 0;
    for (auto _ : state) {
        rename.rule.set(rules[variant]);
        rename.refreshPreview();
        QApplication::processEvents();
        variant ^= 1;
    }
    if (RenameFileListParts{*window.view.fileList()}.rows()->rowCount() != fileCount)
        state.SkipWithError("the table is not filled");
    state.SetItemsProcessed(state.iterations() * fileCount);
}

void DropUntilTableFilled(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    QByteArray list;
    for (int i = 0; i < count; ++i) {
        list += QByteArray::fromStdString(files().urls[static_cast<size_t>(i)].urlString());
        list += "\r\n";
    }
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), list);
    Window window;
    RenameFileListPane* pane = window.view.fileList();
    for (auto _ : state) {
        state.PauseTiming();
        window.app.rename.urls.set({});
        window.app.rename.refreshPreview();
        QApplication::processEvents();
        state.ResumeTiming();

        // The drag enters (which makes the pane the drop's target), then drops.
        const QPoint centre = pane->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane, &enter);
        QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane, &drop);
        QApplication::processEvents();
        if (RenameFileListParts{*pane}.rows()->rowCount() != count) {
            state.SkipWithError(
                ("the table holds " + std::to_string(RenameFileListParts{*pane}.rows()->rowCount()) + " rows").c_str());
            break;
        }
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(EnginePreviewBareStat)->Unit(benchmark::kMillisecond);
BENCHMARK(ModelRefreshThroughTable)->Unit(benchmark::kMillisecond);
BENCHMARK(DropUntilTableFilled)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

int main(int argc, char** argv) {
    return runApplicationBenchmarks(argc, argv);
}
