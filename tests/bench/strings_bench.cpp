// STRING against std::string on the two patterns the programs lean on: building a
// text one byte at a time, and walking a "|" list field by field with Token(i).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "corvid/base/strings.h"

namespace {

void BM_StringAppendByte(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        STRING s;
        for (int i = 0; i < n; i++)
            s.Append("x", 1);
        benchmark::DoNotOptimize(s.Buffer);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdStringAppendByte(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::string s;
        for (int i = 0; i < n; i++)
            s.append("x", 1);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

std::string FieldList(int fields)
{
    std::string list;
    for (int i = 0; i < fields; i++) {
        if (i)
            list += '|';
        list += "field" + std::to_string(i);
    }
    return list;
}

// As callers do it: Token(i) for i = 0.. until NULL; each call rescans from the
// start, so the walk is quadratic in the number of fields.
void BM_StringTokenWalk(benchmark::State &state)
{
    const int fields = static_cast<int>(state.range(0));
    STRING list(FieldList(fields).c_str());
    for (auto _ : state) {
        int found = 0;
        for (int i = 0;; i++) {
            STRING field = list.Token(i, "|");
            if (field.IsNull())
                break;
            found++;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * fields);
    state.SetComplexityN(fields);
}

// The same work with std::string: the i-th field found by scanning from the start.
void BM_StdStringFieldWalk(benchmark::State &state)
{
    const int fields = static_cast<int>(state.range(0));
    const std::string list = FieldList(fields);
    for (auto _ : state) {
        int found = 0;
        for (int i = 0;; i++) {
            size_t start = 0;
            bool exists = true;
            for (int k = 0; k < i; k++) {
                size_t sep = list.find('|', start);
                if (sep == std::string::npos) {
                    exists = false;
                    break;
                }
                start = sep + 1;
            }
            if (!exists)
                break;
            std::string field = list.substr(start, list.find('|', start) - start);
            benchmark::DoNotOptimize(field.data());
            found++;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * fields);
    state.SetComplexityN(fields);
}

// The linear split a std::string caller would write instead, for scale.
void BM_StdStringSplitOnce(benchmark::State &state)
{
    const int fields = static_cast<int>(state.range(0));
    const std::string list = FieldList(fields);
    for (auto _ : state) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (;;) {
            size_t sep = list.find('|', start);
            parts.push_back(list.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
            if (sep == std::string::npos)
                break;
            start = sep + 1;
        }
        benchmark::DoNotOptimize(parts.data());
    }
    state.SetItemsProcessed(state.iterations() * fields);
}

}  // namespace

BENCHMARK(BM_StringAppendByte)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdStringAppendByte)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringTokenWalk)->RangeMultiplier(10)->Range(100, 10000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdStringFieldWalk)->RangeMultiplier(10)->Range(100, 10000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdStringSplitOnce)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
