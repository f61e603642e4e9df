// The matcher's own cost, without the system's: launcher entries matched against a medium held
// by the in-memory file search. Every entry has three file elements of `alternatives`
// alternatives that find nothing; the last entry claims the one file of the medium that is
// claimed, so every alternative of every entry is searched, as on a real insertion.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "config/VazezozeData.h"
#include "config/VazezozeDataArray.h"
#include "launch/MatchObserver.h"
#include "launch/Matcher.h"
#include "platform/fake/file_search_fake.h"
#include "platform/fake/registry_fake.h"

namespace {

constexpr int kElementsPerEntry = 3;

std::u16string Number(int value) {
    std::u16string text;
    for (char c : std::to_string(value)) {
        text += static_cast<char16_t>(c);
    }
    return text;
}

// Files "F00000.dat" ... of which none is claimed, then "claimed.abc".
void FillMedium(platform::FakeFileSearch& files, int count) {
    files.AddFolder(u"M:");
    for (int i = 0; i + 1 < count; ++i) {
        files.AddFile(u"M:\\F" + Number(100000 + i).substr(1) + u".dat");
    }
    files.AddFile(u"M:\\claimed.abc");
}

// The entries as the matcher gets them after a load; the registry itself takes no part.
void FillEntries(CVazezozeData& config, int entries, int alternatives) {
    for (int e = 0; e < entries; ++e) {
        auto item = std::make_unique<CVazezozeDataItem>();
        item->active = true;
        item->key = u"BenchEntry" + Number(e);
        item->name = item->key;
        item->prog = u"bench.exe";
        for (int element = 0; element < kElementsPerEntry; ++element) {
            std::u16string spec = u"<1>";
            for (int a = 0; a < alternatives; ++a) {
                if (a > 0) {
                    spec += u"<|>";
                }
                spec.append(u"e").append(Number(e)).append(u"x").append(Number(element));
                spec.append(u"a").append(Number(a)).append(u"*.zz");
            }
            item->files.push_back(spec);
        }
        if (e + 1 == entries) {
            item->files.back() += u"<|>*.abc";  // the claim, in the last alternative searched
        }
        config.entries.AddOrReplace(std::move(item));
    }
}

void BM_MatchFiles(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const int alternatives = static_cast<int>(state.range(1));
    const int fileCount = static_cast<int>(state.range(2));
    platform::FakeFileSearch files;
    FillMedium(files, fileCount);
    platform::FakeRegistry registry;
    CVazezozeData config(registry);
    FillEntries(config, entries, alternatives);
    CVazezozeDataArray candidates;
    CMatchObserver silent;
    const std::u16string root = u"M:\\";
    for (auto _ : state) {
        MatchFiles(config, root, candidates, files, silent);
        benchmark::DoNotOptimize(candidates.GetCount());
        files.patterns.clear();  // the fake's record of searches would grow without end
    }
    if (candidates.GetCount() != 1) {
        state.SkipWithError("the medium was not claimed by exactly one entry");
    }
    // Searches of one event: the figure that should stay linear in entries x alternatives.
    state.counters["searches"] = entries * kElementsPerEntry * alternatives + 1;
    state.counters["per_search_name"] = benchmark::Counter(
        static_cast<double>(entries) * kElementsPerEntry * alternatives * fileCount,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_MatchFiles)
    ->ArgNames({"entries", "alternatives", "files"})
    ->ArgsProduct({{10, 100, 1000}, {1, 2, 4}, {100, 10000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
