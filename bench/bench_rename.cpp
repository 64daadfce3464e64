// Previewing a batch rename of 10,000 names with a regular-expression rule
// and numbering: the whole preview (pattern compiled once, every new name,
// every status) must fit easily in the pause the rename window waits after
// each keystroke.

#include "MarrowfenKit/RenameEngine.h"

#include <benchmark/benchmark.h>

namespace {

std::vector<Platform::FileURL> photoNames(int count) {
    std::vector<Platform::FileURL> urls;
    urls.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        urls.emplace_back("/Users/someone/Pictures/Holiday 2024/IMG_" + std::to_string(1000 + i) + " Café.JPG");
    }
    return urls;
}

void PreviewRegexWithNumbering(benchmark::State& state) {
    const auto urls = photoNames(static_cast<int>(state.range(0)));
    MarrowfenKit::RenameRule rule;
    rule.find = "IMG_(\\d+)";
    rule.replace = "Photo $1";
    rule.useRegex = true;
    rule.numbering = MarrowfenKit::RenameRule::Numbering::suffix;
    rule.digits = 5;
    rule.separator = " - ";
    auto nothingThere = [](const Platform::FileURL&) { return false; };
    for (auto _ : state) {
        auto preview = MarrowfenKit::RenameEngine::preview(urls, rule, nothingThere, nothingThere);
        benchmark::DoNotOptimize(preview);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same with a case change over user-perceived characters, the
// costliest per-name step.
void PreviewTitleCaseWithNumbering(benchmark::State& state) {
    const auto urls = photoNames(static_cast<int>(state.range(0)));
    MarrowfenKit::RenameRule rule;
    rule.caseChange = MarrowfenKit::RenameRule::CaseChange::title;
    rule.numbering = MarrowfenKit::RenameRule::Numbering::prefix;
    auto nothingThere = [](const Platform::FileURL&) { return false; };
    for (auto _ : state) {
        auto preview = MarrowfenKit::RenameEngine::preview(urls, rule, nothingThere, nothingThere);
        benchmark::DoNotOptimize(preview);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(PreviewRegexWithNumbering)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PreviewTitleCaseWithNumbering)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
