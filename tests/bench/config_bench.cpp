// Loading and saving a configuration file of 500 keys, each line 200 characters long;
// loading and looking up tables of 1,000 to 100,000 keys, against std::stable_sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "corvid/base/stringarray.h"
#include "corvid/base/strings.h"

namespace {

const int Entries = 500;
const int LineLength = 200;

// The file's text; shuffled keys make the loader sort, sorted keys are what SaveFile writes.
std::string ConfigText(bool shuffled)
{
    std::mt19937 rng(500);
    std::vector<int> order(Entries);
    for (int i = 0; i < Entries; i++)
        order[i] = i;
    if (shuffled)
        std::shuffle(order.begin(), order.end(), rng);
    const char chars[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,;:-_/";
    std::string text;
    for (int i : order) {
        char key[32];
        snprintf(key, sizeof key, "Setting%03d", i);
        std::string line = std::string(key) + "=";
        while (line.size() < LineLength)
            line += chars[rng() % (sizeof chars - 1)];
        text += line + "\r\n";
    }
    return text;
}

std::string WriteConfig(bool shuffled)
{
    std::string path = (std::filesystem::temp_directory_path() /
                        (shuffled ? "bench_config_shuffled.cfg" : "bench_config_sorted.cfg"))
                           .string();
    std::string text = ConfigText(shuffled);
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return path;
}

void LoadFile(benchmark::State &state)
{
    std::string path = WriteConfig(state.range(0) != 0);
    for (auto _ : state) {
        STRINGARRAY table;
        benchmark::DoNotOptimize(table.LoadFile(path.c_str()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Entries) * (LineLength + 2));
    remove(path.c_str());
}
BENCHMARK(LoadFile)->ArgName("shuffled")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void SaveFile(benchmark::State &state)
{
    std::string source = WriteConfig(true);
    STRINGARRAY table;
    table.LoadFile(source.c_str());
    std::string path = source + ".out";
    for (auto _ : state)
        benchmark::DoNotOptimize(table.SaveFile(path.c_str()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Entries) * (LineLength + 2));
    remove(source.c_str());
    remove(path.c_str());
}
BENCHMARK(SaveFile)->Unit(benchmark::kMicrosecond);

// The same two without the file system.
void FromText(benchmark::State &state)
{
    STRING text = TextFromDisk(STRING(ConfigText(state.range(0) != 0).c_str()));
    for (auto _ : state) {
        STRINGARRAY table(text);
        benchmark::DoNotOptimize(table.Keys.ItemCount);
    }
}
BENCHMARK(FromText)->ArgName("shuffled")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void ToText(benchmark::State &state)
{
    STRINGARRAY table(TextFromDisk(STRING(ConfigText(true).c_str())));
    for (auto _ : state) {
        STRING text = table.ToText();
        benchmark::DoNotOptimize(text.Buffer);
    }
}
BENCHMARK(ToText)->Unit(benchmark::kMicrosecond);

void GetEveryKey(benchmark::State &state)
{
    STRINGARRAY table(TextFromDisk(STRING(ConfigText(false).c_str())));
    char key[32];
    for (auto _ : state) {
        for (int i = 0; i < Entries; i++) {
            snprintf(key, sizeof key, "setting%03d", i);
            benchmark::DoNotOptimize(table.Get(key));
        }
    }
}
BENCHMARK(GetEveryKey)->Unit(benchmark::kMicrosecond);

// A file of n keys in a shuffled order, short values; the shape of a large setup.cfg.
std::string ManyKeys(int n)
{
    std::mt19937 rng(static_cast<unsigned>(n));
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::string text;
    char line[64];
    for (int i : order) {
        snprintf(line, sizeof line, "%s%07d=value %d\n", i % 2 ? "Key" : "key", i, i);
        text += line;
    }
    return text;
}

// 1,000 to 100,000 keys, the time fitted to n log n.
void KeyCounts(benchmark::internal::Benchmark *b)
{
    b->ArgName("keys")->Arg(1000)->Arg(5000)->Arg(25000)->Arg(100000);
    b->Complexity(benchmark::oNLogN)->Unit(benchmark::kMillisecond);
}

void LoadKeys(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    STRING text(ManyKeys(n).c_str());
    for (auto _ : state) {
        STRINGARRAY table(text);
        benchmark::DoNotOptimize(table.Keys.ItemCount);
    }
    state.SetComplexityN(n);
}
BENCHMARK(LoadKeys)->Apply(KeyCounts);

// The peer: the same lines split into std::string pairs and put in order by
// std::stable_sort with the table's own comparison.
void LoadKeysStableSortPeer(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    std::string text = ManyKeys(n);
    for (auto _ : state) {
        std::vector<std::pair<std::string, std::string>> table;
        size_t start = 0;
        while (start < text.size()) {
            size_t lf = text.find('\n', start);
            size_t eq = text.find('=', start);
            table.emplace_back(text.substr(start, eq - start), text.substr(eq + 1, lf - eq - 1));
            start = lf + 1;
        }
        std::stable_sort(table.begin(), table.end(), [](const auto &a, const auto &b) {
            return StrICmp(a.first.c_str(), b.first.c_str(), 0) < 0;
        });
        benchmark::DoNotOptimize(table.data());
    }
    state.SetComplexityN(n);
}
BENCHMARK(LoadKeysStableSortPeer)->Apply(KeyCounts);

// Every key of a table of n keys looked up once.
void GetKeys(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    STRINGARRAY table(STRING(ManyKeys(n).c_str()));
    char key[32];
    for (auto _ : state) {
        for (int i = 0; i < n; i++) {
            snprintf(key, sizeof key, "KEY%07d", i);
            benchmark::DoNotOptimize(table.Get(key));
        }
    }
    state.SetComplexityN(n);
}
BENCHMARK(GetKeys)->Apply(KeyCounts);

}  // namespace

BENCHMARK_MAIN();
