// The number core on its own: parse, compare and the four magnitude
// routines at the lengths of the Tcl benchmark.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "decnum/decnum.h"

namespace {

// The same n and seed give the same digits on every run. The first digit is drawn again from 1 to
// 9, so the number has exactly n significant digits; n must be at least 1.
std::string Digits(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '0');
    for (auto &c : s) {
        c = (char) ('0' + rng() % 10);
    }
    s[0] = (char) ('1' + rng() % 9);
    return s;
}

DecNum Num(int n, unsigned seed)
{
    DecNum d;
    DecNumParse(Digits(n, seed).c_str(), &d);
    return d;
}

void BM_Parse(benchmark::State &state)
{
    const std::string s = Digits((int) state.range(0), 1);
    DecNum d;
    for (auto _ : state) {
        // The return code is kept alive here; the clobber after it makes the compiler treat the
        // digits written to d as read.
        benchmark::DoNotOptimize(DecNumParse(s.c_str(), &d));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Parse)->Arg(1)->Arg(100)->Arg(1000);

void BM_Compare(benchmark::State &state)
{
    DecNum a = Num((int) state.range(0), 1);
    DecNum b = a;
    // Only the last digit differs, as 123 against 129, or 129 against 128, so equal lengths and
    // leading digits cannot settle the comparison early.
    b.digits[b.len - 1] = b.digits[b.len - 1] == '9' ? '8' : '9';
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecNumCompare(&a, &b));
    }
}
BENCHMARK(BM_Compare)->Arg(1)->Arg(100)->Arg(1000);

template <void (*Fn)(const DecNum *, const DecNum *, DecNum *)>
void BM_Mag(benchmark::State &state)
{
    // Different seeds, so that equal lengths do not mean equal operands.
    DecNum a = Num((int) state.range(0), 1);
    DecNum b = Num((int) state.range(1), 2);
    DecNum r;
    for (auto _ : state) {
        Fn(&a, &b, &r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK_TEMPLATE(BM_Mag, DecNumAddMag)->Name("AddMag")->Args({1, 1})->Args({100, 100})->Args({1000, 1000});
BENCHMARK_TEMPLATE(BM_Mag, DecNumSubMag)->Name("SubMag")->Args({1, 1})->Args({100, 100})->Args({1000, 1000});
// Lengths add up in a product: 511 + 511 gives at most 1022 digits.
BENCHMARK_TEMPLATE(BM_Mag, DecNumMulMag)->Name("MulMag")->Args({1, 1})->Args({100, 100})->Args({511, 511});
// Each dividend is longer than its divisor, so the quotient is never zero: 20 by 9 digits leaves
// 11 or 12, 1023 by 1000 leaves 23 or 24.
BENCHMARK_TEMPLATE(BM_Mag, DecNumDivMag)->Name("DivMag")->Args({20, 9})->Args({200, 100})
    ->Args({1000, 500})->Args({1023, 10})->Args({1023, 1000});

}  // namespace

BENCHMARK_MAIN();
