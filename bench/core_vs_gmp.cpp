// The number core beside GMP, string in and string out: both sides parse
// two decimal strings, compute and write the decimal result into a buffer
// (a comparison answers its -1, 0 or 1).  Each case cycles through 64
// operand pairs, so that no single pair trains the branch predictor; the
// two sides run in turn, round after round, and the table shows medians of
// the per-round times and of the per-round ratios.  GMP is used here only.
// Then the division of 1023-digit dividends by every divisor length from
// 2 to 1023 in steps (and the lengths of the table's division cells), for
// the kernel table chosen at load and, forced through the number core's
// hook, the portable one: one ratio per length and table, with at most 5
// rounds of a quarter of the time each.
//
//   core_vs_gmp ?rounds? ?milliseconds per side and round? ?-data file? ?-portable?
//
// -portable times the table of cells with the portable kernel table
// forced through the number core's hook, against its goals (the sweep
// measures both tables where the build has both, as without it).
// -data writes the sweep as a data file for gnuplot (div_sweep.gp): one
// line "digits AVX2 portable" per divisor length, with "?" for a table
// that this build or this processor lacks.  The goals are those of the
// table in use; the sweep ends with each table's largest ratio.

#include <gmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decnum/decnum.h"
#include "decnum/kernels.h"

namespace {

struct Case {
    const char *label;
    char op;            // + - * / <
    int la, lb;
    double goal[2];     // duZeror time / GMP time, at most: AVX2, portable
};

const Case kCases[] = {
    {"+ 100", '+', 100, 100, {0.10, 0.12}},
    {"+ 1000", '+', 1000, 1000, {0.03, 0.04}},
    {"- 1000", '-', 1000, 1000, {0, 0}},
    {"< 1000", '<', 1000, 1000, {0.02, 0.03}},
    {"* 10x10", '*', 10, 10, {0, 0}},
    {"* 100x100", '*', 100, 100, {1.0, 1.0}},
    {"* 511x511", '*', 511, 511, {0.9, 1.5}},
    {"/ 20/9", '/', 20, 9, {1.5, 1.5}},
    {"/ 200/100", '/', 200, 100, {2.0, 2.0}},
    {"/ 1000/500", '/', 1000, 500, {1.3, 3.0}},
    {"/ 1023/10", '/', 1023, 10, {1.5, 1.5}},
    {"/ 1023/1000", '/', 1023, 1000, {1.0, 1.0}},
    // A long operand with a short one: a counter, a scale factor, a small
    // divisor.  The products by up to 16 digits have a second goal, at
    // most 3 times the sum of as many digits (+ 1000), printed below.
    {"* 1000x1", '*', 1000, 1, {0.07, 0.13}},
    {"* 1000x2", '*', 1000, 2, {0.07, 0.13}},
    {"* 1000x3", '*', 1000, 3, {0.07, 0.13}},
    {"* 1000x8", '*', 1000, 8, {0.07, 0.13}},
    {"* 1000x16", '*', 1000, 16, {0.07, 0.13}},
    {"* 200x2", '*', 200, 2, {0.37, 0.35}},
    {"/ 1023/1", '/', 1023, 1, {0.35, 0.35}},
    {"/ 1023/3", '/', 1023, 3, {0.68, 0.81}},
    {"/ 1023/7", '/', 1023, 7, {0.68, 0.81}},
    {"/ 500/3", '/', 500, 3, {0.82, 1.00}},
};

// Products of 1000 digits by a short multiplier, against the core's own
// sum of 1000 digits on the same table: at most this many times as long.
const double kShortProductGoal = 3.0;

// The sweep's goal, at most, at every divisor length: AVX2, portable.
const double kSweepGoal[2] = {1.0, 2.6};

// 0 for the AVX2 table, 1 for the portable one: the index of the goals.
int Table()
{
    return decnumKernels == &decnumPortableKernels;
}

const int kPairs = 64;

std::string Digits(std::mt19937_64 &rng, int n)
{
    std::string s(n, '0');
    for (auto &c : s) {
        c = (char) ('0' + rng() % 10);
    }
    s[0] = (char) ('1' + rng() % 9);
    return s;
}

volatile long sink;

// duZeror: parse both, compute, copy the digits out.
long RunCore(const Case &c, const std::vector<std::string> &a,
             const std::vector<std::string> &b, long n, char *buf)
{
    long acc = 0;
    for (long i = 0; i < n; ++i) {
        const std::string &x = a[i % kPairs];
        const std::string &y = b[i % kPairs];
        DecNum p, q, r;
        DecNumParseBytes(x.data(), x.size(), &p);
        DecNumParseBytes(y.data(), y.size(), &q);
        switch (c.op) {
        case '+': DecNumAddMag(&p, &q, &r); break;
        case '-': DecNumSubMag(&p, &q, &r); break;
        case '*': DecNumMulMag(&p, &q, &r); break;
        case '/': DecNumDivMag(&p, &q, &r); break;
        default: acc += DecNumCompare(&p, &q); continue;
        }
        memcpy(buf, r.digits, (size_t) r.len + 1);
        acc += buf[0];
    }
    return acc;
}

// GMP: mpz_set_str both, compute, mpz_get_str into the buffer.
long RunGmp(const Case &c, const std::vector<std::string> &a,
            const std::vector<std::string> &b, long n, char *buf)
{
    mpz_t p, q, r;
    mpz_inits(p, q, r, nullptr);
    long acc = 0;
    for (long i = 0; i < n; ++i) {
        mpz_set_str(p, a[i % kPairs].c_str(), 10);
        mpz_set_str(q, b[i % kPairs].c_str(), 10);
        switch (c.op) {
        case '+': mpz_add(r, p, q); break;
        case '-': mpz_sub(r, p, q); break;
        case '*': mpz_mul(r, p, q); break;
        case '/': mpz_tdiv_q(r, p, q); break;
        default: acc += mpz_cmp(p, q); continue;
        }
        mpz_get_str(buf, 10, r);
        acc += buf[0];
    }
    mpz_clears(p, q, r, nullptr);
    return acc;
}

double Seconds(long (*fn)(const Case &, const std::vector<std::string> &,
                          const std::vector<std::string> &, long, char *),
               const Case &c, const std::vector<std::string> &a,
               const std::vector<std::string> &b, long n, char *buf)
{
    auto t0 = std::chrono::steady_clock::now();
    sink = fn(c, a, b, n, buf);
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The operand pairs of a case.
void MakePairs(std::mt19937_64 &rng, const Case &c, std::vector<std::string> *a,
               std::vector<std::string> *b)
{
    a->clear();
    b->clear();
    for (int i = 0; i < kPairs; ++i) {
        a->push_back(Digits(rng, c.la));
        std::string y = Digits(rng, c.lb);
        if (c.op == '-' && y > a->back()) {
            std::swap(a->back(), y);    // |a| >= |b|
        }
        if (c.op == '<') {
            // Equal but for the last digit: both sides read every digit.
            y = a->back();
            y.back() = y.back() == '9' ? '8' : '9';
        }
        b->push_back(y);
    }
}

// Both sides must agree before anything is timed.
bool Agree(const Case &c, const std::vector<std::string> &a, const std::vector<std::string> &b)
{
    static char x[4096], y[4096];
    for (int i = 0; i < kPairs; ++i) {
        long cc = RunCore(c, {a[i]}, {b[i]}, 1, x);
        long gc = RunGmp(c, {a[i]}, {b[i]}, 1, y);
        bool same = c.op == '<' ? (cc > 0) == (gc > 0) && (cc < 0) == (gc < 0)
                                : std::strcmp(x, y) == 0;
        if (!same) {
            std::fprintf(stderr, "core (%s kernels) and GMP disagree on %s %c %s\n",
                         decnumKernels->name, a[i].c_str(), c.op, b[i].c_str());
            return false;
        }
    }
    return true;
}

// Medians of the core's and GMP's time per operation (ns) and of the
// ratio, over `rounds` rounds of about `budget` seconds a side.
struct Timing {
    double core, gmp, ratio;
};

Timing Time(const Case &c, const std::vector<std::string> &a,
            const std::vector<std::string> &b, int rounds, double budget)
{
    static char buf[4096];
    // Calibrate on GMP so that one side takes about the budget.
    long n = 16;
    while (Seconds(RunGmp, c, a, b, n, buf) < budget && n < (1L << 26)) {
        n *= 2;
    }
    std::vector<double> tc, tg, ratio;
    for (int r = 0; r < rounds; ++r) {
        double x = Seconds(RunCore, c, a, b, n, buf);
        double y = Seconds(RunGmp, c, a, b, n, buf);
        tc.push_back(x / n * 1e9);
        tg.push_back(y / n * 1e9);
        ratio.push_back(x / y);
    }
    return {Median(tc), Median(tg), Median(ratio)};
}

}  // namespace

int main(int argc, char **argv)
{
    int rounds = 11;
    double budget = 0.020;
    const char *dataPath = nullptr;
    bool portable = false;
    for (int i = 1, positional = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-data") == 0 && i + 1 < argc) {
            dataPath = argv[++i];
        } else if (std::strcmp(argv[i], "-portable") == 0) {
            portable = true;
        } else if (argv[i][0] != '-' && positional < 2) {
            if (positional++ == 0) {
                rounds = std::max(1, std::atoi(argv[i]));
            } else {
                budget = std::atof(argv[i]) / 1000.0;
            }
        } else {
            std::fprintf(stderr,
                         "usage: core_vs_gmp ?rounds? ?milliseconds? ?-data file? ?-portable?\n");
            return 2;
        }
    }
    std::mt19937_64 rng(20261222);
    std::vector<std::string> a, b;

    DecNumForcePortable(portable);
    std::printf("%-13s %11s %11s %11s %8s\n", "case", "duZeror ns", "GMP ns",
                "core/GMP", "goal");
    int misses = 0;
    double sum1000 = 0;
    std::vector<std::pair<const Case *, double>> shortProducts;
    for (const Case &c : kCases) {
        MakePairs(rng, c, &a, &b);
        if (!Agree(c, a, b)) {
            return 1;
        }
        const Timing t = Time(c, a, b, rounds, budget);
        const char *mark = "";
        char goal[32] = "";
        const double g = c.goal[Table()];
        if (g > 0) {
            mark = t.ratio <= g ? "ok" : "MISS";
            misses += t.ratio > g;
            std::snprintf(goal, sizeof goal, "<= %.2f", g);
        }
        std::printf("%-13s %11.1f %11.1f %11.3f %8s %s\n", c.label, t.core, t.gmp, t.ratio,
                    goal, mark);
        if (c.op == '+' && c.la == 1000) {
            sum1000 = t.core;
        }
        if (c.op == '*' && c.la == 1000 && c.lb <= 16) {
            shortProducts.emplace_back(&c, t.core);
        }
    }
    for (const auto &sp : shortProducts) {
        const double r = sp.second / sum1000;
        misses += r > kShortProductGoal;
        std::printf("%-13s %11.2f times + 1000 (goal <= %.1f) %s\n", sp.first->label, r,
                    kShortProductGoal, r <= kShortProductGoal ? "ok" : "MISS");
    }
    std::printf("GMP %s, %s kernels%s, %d rounds, %d of the goals missed\n",
                gmp_version, decnumKernels->name, portable ? " (forced)" : "", rounds, misses);
    DecNumForcePortable(0);

    // The divisor-length sweep: steps of 1 to 16 digits, of 8 to 128, of
    // 32 beyond, and the named lengths.
    std::vector<int> lengths = {200, 300, 500, 700, 900, 1000, 1023};
    for (int lb = 2; lb <= 1023; lb += lb < 16 ? 1 : lb < 128 ? 8 : 32) {
        lengths.push_back(lb);
    }
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    // The tables measured: both when the AVX2 one is in use, else the
    // portable one only.
    const int first = Table();
    FILE *data = nullptr;
    if (dataPath) {
        data = std::fopen(dataPath, "w");
        if (!data) {
            std::perror(dataPath);
            return 1;
        }
        std::fprintf(data, "# 1023-digit dividend by divisor length: core/GMP, %d rounds;"
                     " ? where a table is not in this build or processor\n"
                     "# digits AVX2 portable\n", std::min(rounds, 5));
    }
    std::printf("\n1023-digit dividend by divisor length, core/GMP\n%-8s%s%s\n", "digits",
                first == 0 ? "      AVX2" : "", "  portable");
    const int sweepRounds = std::min(rounds, 5);
    double worst[2] = {0, 0};
    int worstAt[2] = {0, 0};
    for (int lb : lengths) {
        const Case c = {"", '/', 1023, lb, {0, 0}};
        MakePairs(rng, c, &a, &b);
        std::printf("%-8d", lb);
        char cell[2][16] = {"?", "?"};
        for (int t = first; t <= 1; ++t) {
            DecNumForcePortable(t);
            if (!Agree(c, a, b)) {
                return 1;
            }
            const double ratio = Time(c, a, b, sweepRounds, budget / 4).ratio;
            std::printf(" %9.3f", ratio);
            std::snprintf(cell[t], sizeof cell[t], "%.4f", ratio);
            if (ratio > worst[t]) {
                worst[t] = ratio;
                worstAt[t] = lb;
            }
        }
        DecNumForcePortable(0);
        std::printf("\n");
        std::fflush(stdout);
        if (data) {
            std::fprintf(data, "%d %s %s\n", lb, cell[0], cell[1]);
        }
    }
    for (int t = first; t <= 1; ++t) {
        std::printf("maximum, %s: %.3f at %d digits (goal <= %.2f) %s\n",
                    t == 0 ? "AVX2" : "portable", worst[t], worstAt[t], kSweepGoal[t],
                    worst[t] <= kSweepGoal[t] ? "ok" : "MISS");
    }
    if (data && std::fclose(data) != 0) {
        std::perror(dataPath);
        return 1;
    }
    return 0;
}
