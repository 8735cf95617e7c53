// The number core checked against GMP as an independent oracle, over each
// of its kernel tables, and its two tables checked against each other.

#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "decnum/decnum.h"
#include "decnum/kernels.h"

namespace {

DecNum Num(const std::string &text)
{
    DecNum n;
    EXPECT_EQ(DecNumParse(text.c_str(), &n), 0) << text;
    return n;
}

std::string Str(const DecNum &n) { return std::string(n.digits); }

// GMP's answer for |a| op |b|, where op is one of + - * /.
std::string Gmp(const std::string &a, char op, const std::string &b)
{
    mpz_t x, y, r;
    mpz_inits(x, y, r, nullptr);
    mpz_set_str(x, a.c_str(), 10);
    mpz_set_str(y, b.c_str(), 10);
    mpz_abs(x, x);
    mpz_abs(y, y);
    switch (op) {
    case '+': mpz_add(r, x, y); break;
    case '-': mpz_sub(r, x, y); break;
    case '*': mpz_mul(r, x, y); break;
    default: mpz_tdiv_q(r, x, y); break;
    }
    char *s = mpz_get_str(nullptr, 10, r);
    std::string out(s);
    void (*freefn)(void *, size_t);
    mp_get_memory_functions(nullptr, nullptr, &freefn);
    freefn(s, std::strlen(s) + 1);
    mpz_clears(x, y, r, nullptr);
    return out;
}

// Runs one magnitude routine into a separate record and into each operand
// record, checking digits, len, the untouched sign and the oracle.
using MagFn = void (*)(const DecNum *, const DecNum *, DecNum *);

void CheckOp(MagFn fn, char op, const std::string &a, const std::string &b)
{
    const std::string want = Gmp(a, op, b);
    const DecNum x = Num(a);
    const DecNum y = Num(b);

    DecNum out;
    out.negative = 7;  // must survive: the routines never touch the sign
    fn(&x, &y, &out);
    ASSERT_EQ(Str(out), want) << a << ' ' << op << ' ' << b;
    ASSERT_EQ(out.len, (int32_t) want.size());
    ASSERT_EQ(out.negative, 7);

    DecNum inA = x;
    fn(&inA, &y, &inA);
    ASSERT_EQ(Str(inA), want) << "into a: " << a << ' ' << op << ' ' << b;
    ASSERT_EQ(inA.len, (int32_t) want.size());
    DecNum inB = y;
    fn(&x, &inB, &inB);
    ASSERT_EQ(Str(inB), want) << "into b: " << a << ' ' << op << ' ' << b;
}

std::string Nines(int n) { return std::string(n, '9'); }

// A random magnitude of exactly n digits in normal form.
std::string RandomDigits(std::mt19937_64 &rng, int n)
{
    std::string s(n, '0');
    for (auto &c : s) {
        c = (char) ('0' + rng() % 10);
    }
    if (s[0] == '0') {
        s[0] = (char) ('1' + rng() % 9);
    }
    // Runs of nines and zeros are where carries and borrows go wrong.
    if (n > 4 && rng() % 4 == 0) {
        int from = (int) (rng() % n);
        int to = from + (int) (rng() % (n - from));
        char fill = rng() % 2 ? '9' : '0';
        for (int i = std::max(from, 1); i <= to; ++i) {
            s[i] = fill;
        }
    }
    return s;
}

unsigned Seed()
{
    static unsigned seed = [] {
        const char *env = std::getenv("DUZEROR_SEED");
        unsigned s = env ? (unsigned) std::strtoul(env, nullptr, 10)
                         : (unsigned) std::time(nullptr);
        std::printf("random seed %u (set DUZEROR_SEED to replay)\n", s);
        return s;
    }();
    return seed;
}

// Every test of a suite below runs on each kernel table: the one chosen
// when the library loaded ("chosen") and, forced through the number
// core's hook, the portable one ("portable").  Where the chosen table is
// the portable one, both runs take the portable path.
class Tables : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { DecNumForcePortable(GetParam()); }
    void TearDown() override { DecNumForcePortable(0); }
};
class Parse : public Tables {};
class Magnitude : public Tables {};
class Kernels : public Tables {};

std::string TableName(const ::testing::TestParamInfo<bool> &info)
{
    return info.param ? "portable" : "chosen";
}

INSTANTIATE_TEST_SUITE_P(Table, Parse, ::testing::Values(false, true), TableName);
INSTANTIATE_TEST_SUITE_P(Table, Magnitude, ::testing::Values(false, true), TableName);
INSTANTIATE_TEST_SUITE_P(Table, Kernels, ::testing::Values(false, true), TableName);

TEST_P(Parse, NormalFormAndSign)
{
    struct Case { const char *text; const char *digits; int negative; };
    const Case cases[] = {
        {"0", "0", 0},   {"-0", "0", 0},  {"+0", "0", 0}, {"0000", "0", 0},
        {"-000", "0", 0}, {"+5", "5", 0}, {"005", "5", 0}, {"-007", "7", 1},
        {"-10", "10", 1}, {"1000", "1000", 0},
    };
    for (const Case &c : cases) {
        DecNum n;
        ASSERT_EQ(DecNumParse(c.text, &n), 0) << c.text;
        EXPECT_STREQ(n.digits, c.digits) << c.text;
        EXPECT_EQ(n.len, (int32_t) std::strlen(c.digits)) << c.text;
        EXPECT_EQ(n.negative != 0, c.negative != 0) << c.text;
    }
}

TEST_P(Parse, Rejects)
{
    const char *bad[] = {"", "+", "-", " 5", "5 ", "--5", "+-5", "5-", "1e3",
                         "1.0", "0x10", "abc", "12a", "\xc3\xa9", "1\x80",
                         "00-1", "0 "};
    for (const char *text : bad) {
        DecNum n;
        n.len = 42;
        EXPECT_EQ(DecNumParse(text, &n), 1) << '"' << text << '"';
        EXPECT_EQ(n.len, 42) << "record written for \"" << text << '"';
    }
}

// Long texts are checked and copied a block at a time: one wrong byte at
// the start, in the middle or at the end of texts of block lengths and
// the lengths around them, including the last block that overlaps the one
// before it, is found; texts without one are copied exactly.
TEST_P(Parse, OneWrongByteInALongText)
{
    // Up to 160 bytes, the wrong byte at every place, so in each kind of
    // block (pairs, a single one, the overlapping last); beyond, at its ends.
    const int lengths[] = {17, 31, 32, 33, 47, 63, 64, 65, 95, 96, 97, 100, 127, 128,
                           129, 160, 1000, 1023};
    // '\xba' is the lowest byte that carries out when a word check adds 70.
    const char wrong[] = {'/', ':', '\0', ' ', '\x80', '\xb9', '\xba', '\xff'};
    for (int n : lengths) {
        std::string text = "1" + Nines(n - 1);
        text[n / 2] = '5';
        DecNum ok;
        ASSERT_EQ(DecNumParseBytes(text.data(), text.size(), &ok), 0) << n;
        EXPECT_EQ(std::string(ok.digits, ok.len), text);
        std::vector<int> places = {0, 1, 31, 32, 63, 64, n / 2, n - 33, n - 32, n - 2, n - 1};
        if (n <= 160) {
            places.clear();
            for (int at = 0; at < n; ++at) {
                places.push_back(at);
            }
        }
        for (int at : places) {
            if (at < 0 || at >= n) {
                continue;
            }
            for (char c : wrong) {
                std::string bad = text;
                bad[at] = c;
                DecNum r;
                r.len = 42;
                EXPECT_EQ(DecNumParseBytes(bad.data(), bad.size(), &r), 1)
                    << n << " digits, byte " << (int) (unsigned char) c << " at " << at;
                EXPECT_EQ(r.len, 42);
            }
        }
    }
}

TEST_P(Parse, LengthLimit)
{
    DecNum n;
    EXPECT_EQ(DecNumParse(Nines(1023).c_str(), &n), 0);
    EXPECT_EQ(n.len, 1023);
    // Leading zeros do not count against the capacity.
    EXPECT_EQ(DecNumParse(("000" + Nines(1023)).c_str(), &n), 0);
    // More digits than a record holds are refused, never copied.
    EXPECT_EQ(DecNumParse(Nines(1024).c_str(), &n), 1);
    EXPECT_EQ(DecNumParse(("-" + Nines(5000)).c_str(), &n), 1);
}

TEST_P(Parse, CountedBytes)
{
    // The counted form takes every byte as part of the text: a NUL byte is
    // not a digit, wherever it is.
    struct Case { std::string text; bool ok; };
    const Case cases[] = {
        {std::string("12\0junk", 7), false}, {std::string("\0", 1), false},
        {std::string("0\0", 2), false},      {std::string("-\0" "5", 3), false},
        {std::string("5\0", 2), false},      {Nines(1022) + std::string("\0", 1), false},
        {std::string("\0" "1", 2), false},   {"-007", true}, {"+0", true},
        {Nines(16), true}, {Nines(17), true}, {"1" + std::string(15, '0') + "x", false},
        {std::string(16, '0') + "9", true},  {Nines(1023), true}, {Nines(1024), false},
    };
    for (const Case &c : cases) {
        DecNum n, m;
        n.len = 42;
        int rc = DecNumParseBytes(c.text.data(), c.text.size(), &n);
        EXPECT_EQ(rc, c.ok ? 0 : 1) << c.text.size() << " bytes";
        if (c.ok) {
            // Same record as the NUL-terminated form.
            ASSERT_EQ(DecNumParse(c.text.c_str(), &m), 0);
            EXPECT_STREQ(n.digits, m.digits);
            EXPECT_EQ(n.len, m.len);
            EXPECT_EQ(n.negative, m.negative);
        } else {
            EXPECT_EQ(n.len, 42) << "record written for a refused text";
        }
    }
}

TEST(Compare, SignedAndMagnitude)
{
    struct Case { const char *a, *b; int signedCmp, magCmp; };
    const Case cases[] = {
        {"-10", "-9", -1, 1}, {"-1", "0", -1, 1},  {"9", "10", -1, -1},
        {"-0", "0", 0, 0},    {"-10", "9", -1, 1}, {"123", "124", -1, -1},
        {"-123", "-124", 1, -1}, {"5", "-5", 1, 0}, {"100", "99", 1, 1},
        {"-100", "-99", -1, 1},  {"42", "42", 0, 0},
    };
    for (const Case &c : cases) {
        DecNum a = Num(c.a), b = Num(c.b);
        EXPECT_EQ(DecNumCompare(&a, &b), c.signedCmp) << c.a << " <> " << c.b;
        EXPECT_EQ(DecNumCompare(&b, &a), -c.signedCmp) << c.b << " <> " << c.a;
        EXPECT_EQ(DecNumCompareMag(&a, &b), c.magCmp) << c.a << " |<>| " << c.b;
    }
}

TEST_P(Magnitude, Tables)
{
    const char *add[][2] = {{"99", "1"}, {"0", "0"}, {"1", "99"}, {"0", "5"},
                            {"999", "999"}, {"5", "0"}, {"123456789", "987654321"}};
    for (auto &c : add) CheckOp(DecNumAddMag, '+', c[0], c[1]);
    CheckOp(DecNumAddMag, '+', Nines(1022), "1");
    CheckOp(DecNumAddMag, '+', "1", Nines(1022));
    CheckOp(DecNumAddMag, '+', Nines(1022), Nines(1022));
    // Around the 16 digits that are added in line: carries into a new top
    // digit, and a shorter addend that leaves a carry to run through nines.
    for (int n : {15, 16, 17}) {
        CheckOp(DecNumAddMag, '+', Nines(n), "1");
        CheckOp(DecNumAddMag, '+', Nines(n), Nines(n));
        CheckOp(DecNumAddMag, '+', "5" + std::string(n - 1, '0'), "5" + std::string(n - 1, '0'));
    }

    const char *sub[][2] = {{"100", "1"}, {"5", "5"}, {"1000", "999"},
                            {"10", "0"}, {"0", "0"}, {"1000000", "1"}, {"91", "19"}};
    for (auto &c : sub) CheckOp(DecNumSubMag, '-', c[0], c[1]);
    CheckOp(DecNumSubMag, '-', "1" + std::string(1022, '0'), "1");
    CheckOp(DecNumSubMag, '-', Nines(1023), Nines(1023));
    for (int n : {15, 16, 17}) {
        CheckOp(DecNumSubMag, '-', "1" + std::string(n - 1, '0'), "1");
        CheckOp(DecNumSubMag, '-', "1" + std::string(n - 1, '0'), Nines(n - 1));
        CheckOp(DecNumSubMag, '-', Nines(n), Nines(n));
    }

    const char *mul[][2] = {{"12", "10"}, {"99", "9"}, {"19", "19"}, {"0", "123"},
                            {"123", "0"}, {"1", "1"}, {"101", "1001"}, {"9", "99"}};
    for (auto &c : mul) CheckOp(DecNumMulMag, '*', c[0], c[1]);
    CheckOp(DecNumMulMag, '*', Nines(512), Nines(511));
    CheckOp(DecNumMulMag, '*', "1" + std::string(511, '0'), "1" + std::string(510, '0'));
    CheckOp(DecNumMulMag, '*', "7", Nines(900));
    CheckOp(DecNumMulMag, '*', Nines(900), "7");

    const char *div[][2] = {{"7", "2"}, {"100", "7"}, {"99", "9"}, {"200", "2"},
                            {"707", "7"}, {"5", "5"}, {"2", "7"}, {"0", "3"},
                            {"1000000", "1"}, {"10000000000000000000", "999999999"}};
    for (auto &c : div) CheckOp(DecNumDivMag, '/', c[0], c[1]);
    CheckOp(DecNumDivMag, '/', "1" + std::string(30, '0'), "1234567890123456");
    CheckOp(DecNumDivMag, '/', Nines(1023), Nines(1022));
    // A 1023-digit divisor: nine times it needs 1024 digits.
    CheckOp(DecNumDivMag, '/', Nines(1023), "1" + std::string(1022, '0'));
    CheckOp(DecNumDivMag, '/', Nines(1023), "2" + std::string(1022, '0'));
    CheckOp(DecNumDivMag, '/', Nines(1023), Nines(1023));
    CheckOp(DecNumDivMag, '/', "1" + std::string(1022, '0'), Nines(1022));
}

TEST_P(Magnitude, RandomAgainstGmp)
{
    std::mt19937_64 rng(Seed());
    for (int n = 1; n <= 1023; ++n) {
        // Sums: n digits plus up to n digits, staying within 1022 digits.
        if (n <= 1022) {
            std::string a = RandomDigits(rng, n);
            std::string b = RandomDigits(rng, 1 + (int) (rng() % n));
            CheckOp(DecNumAddMag, '+', a, b);
            CheckOp(DecNumAddMag, '+', b, a);
        }
        // Differences: a >= b, b of any length up to n.
        {
            std::string a = RandomDigits(rng, n);
            std::string b = RandomDigits(rng, 1 + (int) (rng() % n));
            if (b.size() == a.size() && b > a) std::swap(a, b);
            CheckOp(DecNumSubMag, '-', a, b);
        }
        // Products: lengths summing to at most 1023.
        if (n <= 1022) {
            int m = 1 + (int) (rng() % (1023 - n));
            CheckOp(DecNumMulMag, '*', RandomDigits(rng, n), RandomDigits(rng, m));
        }
        // Quotients: any divisor length up to n, and n digits by a 1023-digit
        // dividend.
        {
            std::string b = RandomDigits(rng, 1 + (int) (rng() % n));
            CheckOp(DecNumDivMag, '/', RandomDigits(rng, n), b);
            CheckOp(DecNumDivMag, '/', RandomDigits(rng, 1023), RandomDigits(rng, n));
        }
    }
    for (int i = 0; i < 50; ++i) {
        CheckOp(DecNumDivMag, '/', RandomDigits(rng, 1023), RandomDigits(rng, 1023));
        CheckOp(DecNumMulMag, '*', RandomDigits(rng, 511), RandomDigits(rng, 512));
    }
}

// Which table runs: with AVX2 built in and present, the AVX2 one is chosen
// at load; the hook forces the portable one and goes back.
TEST(KernelTables, Chosen)
{
    std::printf("kernels chosen at load: %s\n", decnumKernels->name);
    const bool avx2 = decnumAvx2Kernels != nullptr
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
                      && __builtin_cpu_supports("avx2")
#endif
        ;
    EXPECT_EQ(DecNumSimdActive(), avx2 ? 1 : 0);
    EXPECT_EQ(decnumKernels, avx2 ? decnumAvx2Kernels : &decnumPortableKernels);
    DecNumForcePortable(1);
    EXPECT_EQ(DecNumSimdActive(), 0);
    EXPECT_EQ(decnumKernels, &decnumPortableKernels);
    DecNumForcePortable(0);
    EXPECT_EQ(DecNumSimdActive(), avx2 ? 1 : 0);
}

// Lengths at the edges of the kernels' blocks: 8-digit words, 16-column
// and 32-digit vectors, the pair step of the product, 511/512, 1022/1023.
const int kEdges[] = {1,  2,  7,  8,  9,  15, 16, 17, 31,  32,  33,  47,  48,  63,
                      64, 65, 95, 96, 97, 127, 128, 129, 255, 256, 257, 510, 511, 512,
                      513, 1021, 1022, 1023};

TEST_P(Kernels, AdditionAndSubtractionAtBlockEdges)
{
    std::mt19937_64 rng(Seed());
    for (int n : kEdges) {
        for (int m : kEdges) {
            if (m > n) continue;
            std::string a = RandomDigits(rng, n), b = RandomDigits(rng, m);
            if (n <= 1022) {
                CheckOp(DecNumAddMag, '+', a, b);
                CheckOp(DecNumAddMag, '+', b, a);
            }
            if (m == n && b > a) std::swap(a, b);
            CheckOp(DecNumSubMag, '-', a, b);
        }
        // Carries and borrows through a whole run: 9...9 + 1, 10...0 - 1,
        // 9...9 + 9...9, and a borrow that runs out of the shorter operand.
        if (n <= 1022) {
            CheckOp(DecNumAddMag, '+', Nines(n), "1");
            CheckOp(DecNumAddMag, '+', Nines(n), Nines(n));
            CheckOp(DecNumAddMag, '+', Nines(n), "1" + std::string(n - 1, '0'));
        }
        if (n >= 2) {
            CheckOp(DecNumSubMag, '-', "1" + std::string(n - 1, '0'), "1");
            CheckOp(DecNumSubMag, '-', "1" + std::string(n - 1, '0'), Nines(n - 1));
            CheckOp(DecNumSubMag, '-', "1" + std::string(n - 1, '0') , "9");
        }
    }
}

// The portable sum of whole blocks runs two carry chains, over the lower
// and the upper half of the words, and then adds the lower one's carry
// into the upper half: here it runs through r nines of the upper half
// (within its first word, to its edge, into the next, through all of it).
TEST_P(Kernels, CarryIntoTheUpperHalfOfTheBlocks)
{
    std::mt19937_64 rng(Seed());
    for (int blocks : {1, 2, 3, 8, 31}) {
        const int half = 16 * blocks;
        for (int r : {0, 1, 7, 8, 9, 17, half - 1, half}) {
            if (r > half) continue;
            const std::string x = (r < half ? RandomDigits(rng, half - r) : "") + Nines(r)
                                  + std::string(half, '5');
            const std::string y = "1" + std::string(half - 1, '0') + std::string(half, '5');
            CheckOp(DecNumAddMag, '+', x, y);
        }
    }
}

// The length of a sum is decided from its top before the sum is formed:
// columns that sum to nine pass the decision down to the first one that
// does not, which carries or not (and with none, nothing carries); the
// digits of the longer operand above the shorter one pass it down only if
// they are nines.  Here the top k columns of the n that both operands
// have sum to nine, column k to more or to less, and the longer operand
// has none, some nines or a lower digit in front.  The lengths put the
// lowest n % 8 columns, added as one whole word, at each size.
TEST_P(Kernels, SumLengthDecidedBelowColumnsOfNine)
{
    std::mt19937_64 rng(Seed());
    for (int n : {8, 9, 12, 15, 17, 23, 31, 33, 100, 127, 510, 1000}) {
        for (int k : {0, 1, 2, 7, 8, 9, n / 2, n - 2, n - 1, n}) {
            if (k < 0 || k > n) continue;
            for (int more : {0, 1}) {
                std::string x = RandomDigits(rng, n);
                std::string y = RandomDigits(rng, n);
                x[0] = (char) ('1' + rng() % 7);    // so that column 0 can sum to less
                for (int i = 0; i < k; ++i) {
                    y[i] = (char) ('0' + ('9' - x[i]));
                }
                if (k < n && more) {
                    y[k] = '9';
                    x[k] = x[k] == '0' ? '5' : x[k];
                } else if (k < n) {
                    x[k] = x[k] == '9' ? '4' : x[k];
                    y[k] = (char) ('0' + rng() % ('9' - x[k]));
                }
                if (y[0] == '0') y[0] = '1';
                for (const std::string &front : {std::string(), Nines(1), Nines(9), "8" + Nines(5)}) {
                    if (front.size() + n <= 1022) {
                        CheckOp(DecNumAddMag, '+', front + x, y);
                        CheckOp(DecNumAddMag, '+', y, front + x);
                    }
                }
            }
        }
    }
}

TEST_P(Kernels, ProductsAtBlockEdges)
{
    std::mt19937_64 rng(Seed());
    for (int n : kEdges) {
        for (int m : kEdges) {
            if (n + m > 1023) continue;
            CheckOp(DecNumMulMag, '*', RandomDigits(rng, n), RandomDigits(rng, m));
        }
        // Largest columns: all nines, and lengths summing to 1023.
        if (n <= 1022) {
            CheckOp(DecNumMulMag, '*', Nines(n), Nines(std::min(n, 1023 - n)));
            CheckOp(DecNumMulMag, '*', RandomDigits(rng, 1023 - n), RandomDigits(rng, n));
        }
    }
    CheckOp(DecNumMulMag, '*', Nines(511), Nines(512));
}

// Products that are 10^k and 9 10^k: 2^k 5^k and 3 2^k times 3 5^k, whose
// carries run from the lowest column to the top, over every block edge of
// the column sums and of the carry pass.
TEST_P(Kernels, ProductsWhoseCarriesRunThrough)
{
    auto power = [](unsigned base, unsigned k, unsigned times) {
        mpz_t p;
        mpz_init(p);
        mpz_ui_pow_ui(p, base, k);
        mpz_mul_ui(p, p, times);
        char *s = mpz_get_str(nullptr, 10, p);
        std::string out(s);
        void (*freefn)(void *, size_t);
        mp_get_memory_functions(nullptr, nullptr, &freefn);
        freefn(s, std::strlen(s) + 1);
        mpz_clear(p);
        return out;
    };
    for (unsigned k : {4, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 95, 96, 97, 127, 128,
                       129, 255, 256, 257, 511, 512, 513, 767, 768, 1000, 1021, 1022}) {
        CheckOp(DecNumMulMag, '*', power(2, k, 1), power(5, k, 1));
        if (k <= 1021) {
            CheckOp(DecNumMulMag, '*', power(2, k, 3), power(5, k, 3));
        }
    }
}

TEST_P(Kernels, DivisorsOfEveryLength)
{
    std::mt19937_64 rng(Seed());
    for (int m = 1; m <= 1023; ++m) {
        // A dividend of 1023 digits, and one a little longer than the
        // divisor; leading digits that make the estimate's bounds differ.
        CheckOp(DecNumDivMag, '/', RandomDigits(rng, 1023), RandomDigits(rng, m));
        int n = std::min(1023, m + 1 + (int) (rng() % 40));
        CheckOp(DecNumDivMag, '/', RandomDigits(rng, n), RandomDigits(rng, m));
        CheckOp(DecNumDivMag, '/', Nines(n), "1" + std::string(m - 1, '0'));
        CheckOp(DecNumDivMag, '/', "1" + std::string(n - 1, '0'), Nines(m));
        // Divisors led by 1000 and 9999, where D and D + 1 differ most and
        // least: the estimate's two bounds and its one comparison.
        for (const char *lead : {"1000", "9999", "1001"}) {
            std::string d = RandomDigits(rng, m);
            d.replace(0, std::min(m, 4), lead, std::min(m, 4));
            CheckOp(DecNumDivMag, '/', RandomDigits(rng, n), d);
            CheckOp(DecNumDivMag, '/', d + d.substr(0, std::min(m, 1023 - m)), d);
        }
    }
}

// Long divisors whose remainders match their multiples over eight digits
// and more: the long division subtracts eight digits a lane with the
// borrow between lanes taken from the lane below alone, and a run of
// equal digits that a borrow must pass is mended afterwards.  Digits from
// one or two values (and dividends that are a multiple of the divisor
// give or take one) make such runs at every lane and block offset; the
// divisions here meet dozens of them each.
TEST_P(Kernels, LongDivisorsWithEqualRuns)
{
    std::mt19937_64 rng(Seed());
    const char *alphabets[] = {"0", "9", "09", "19", "01", "5", "45", "0189"};
    auto digits = [&](int n) {
        const std::string al = alphabets[rng() % 8];
        std::string s(n, '0');
        for (auto &c : s) {
            c = al[rng() % al.size()];
        }
        s[0] = s[0] == '0' ? '1' : s[0];
        return s;
    };
    for (int m : {128, 129, 135, 136, 137, 255, 256, 257, 500, 511, 512, 513, 1000, 1022}) {
        for (int i = 0; i < 6; ++i) {
            const std::string b = digits(m);
            const int lq = 1 + (int) (rng() % (1023 - m));
            const std::string multiple = Gmp(b, '*', digits(lq));
            for (const std::string &a : {digits(m + lq), multiple, Gmp(multiple, '-', "1"),
                                         Gmp(multiple, '+', "1")}) {
                if (a.size() <= 1023 && Gmp(a, '-', b)[0] != '-' && a != b) {
                    CheckOp(DecNumDivMag, '/', a, b);
                }
            }
        }
    }
}

// Long divisors against dividends no longer than them, or one digit
// longer: the quotient's leading zeros are written and skipped as a run
// (lb - 1 of them, or all la when the dividend is shorter), leaving the
// digit loop one quotient digit, none or two.  b itself and its
// neighbours make quotients of 1 and 0 on both sides of the tie.
TEST_P(Kernels, LongDivisorsWithShortDividends)
{
    std::mt19937_64 rng(Seed());
    for (int m : {128, 129, 255, 500, 511, 512, 1000, 1022, 1023}) {
        for (int i = 0; i < 4; ++i) {
            const std::string b = RandomDigits(rng, m);
            for (int n : {1, 2, m - 2, m - 1, m, m + 1}) {
                if (n >= 1 && n <= 1023) {
                    CheckOp(DecNumDivMag, '/', RandomDigits(rng, n), b);
                }
            }
            for (const std::string &a : {b, Gmp(b, '+', "1"), Gmp(b, '-', "1")}) {
                if (a.size() <= 1023) {
                    CheckOp(DecNumDivMag, '/', a, b);
                }
            }
            if (m <= 1022) {
                CheckOp(DecNumDivMag, '/', Gmp(Gmp(b, '*', "10"), '-', "1"), b);
                CheckOp(DecNumDivMag, '/', Gmp(b, '*', "9"), b);
            }
            CheckOp(DecNumDivMag, '/', Nines(m), b);
        }
    }
}

// Borrows that must run through whole lanes of equal digits, from every
// lane and block offset, where a lost one shows in the quotient: with
// b = B 10^t + 1 and a = (Q b + b - 2) 10^u + v, the step that ends Q
// subtracts q b from q b + b - 2, which matches it in columns 1 to t - 1
// (zeros) while column 0 borrows; its remainder b - 2 is so close to b
// that a borrow left out makes it b or more, and the u steps after it
// (u >= 2, which also moves that step's window off column 0) go wrong.
TEST_P(Kernels, LongDivisionBorrowRunsAtEveryColumn)
{
    std::mt19937_64 rng(Seed());
    for (int m : {128, 159, 160, 161, 255, 256, 500, 512, 1000, 1015}) {
        for (int t = 1; t < m; ++t) {
            const std::string b = RandomDigits(rng, m - t) + std::string(t - 1, '0') + "1";
            const std::string Q = std::to_string(1 + rng() % (m < 1000 ? 99 : 9));
            const int u = std::min(2 + t % 32, 1023 - m - (int) Q.size());
            std::string a = Gmp(Gmp(Q, '*', b), '+', Gmp(b, '-', "2"));
            a += RandomDigits(rng, u + 1).substr(1);
            CheckOp(DecNumDivMag, '/', a, b);
        }
    }
}

// Divisors short enough to share one to four 32-digit registers with the
// remainder (2 to 31, 63, 95, 127 digits), and the first lengths past: dividends around the
// divisor's length, where the first quotient digits are zeros; leading
// digits where the estimate's two bounds differ; and a quotient of nines
// with the largest remainder, so that each step keeps the larger bound.
TEST_P(Kernels, ShortDivisorsInRegisters)
{
    std::mt19937_64 rng(Seed());
    for (int m : {2, 3, 8, 9, 15, 16, 17, 23, 24, 30, 31, 32, 33, 62, 63, 64, 95, 96,
                  126, 127, 128, 129}) {
        for (const char *lead : {"10", "99", "19", "50"}) {
            std::string b = lead + RandomDigits(rng, m).substr(2);
            for (int n : {1, m - 2, m - 1, m, m + 1, m + 2, 64, 1023}) {
                if (n >= 1) {
                    CheckOp(DecNumDivMag, '/', RandomDigits(rng, n), b);
                }
            }
            std::string nines = Gmp(Gmp(b, '*', Nines(1023 - m)), '+', Gmp(b, '-', "1"));
            CheckOp(DecNumDivMag, '/', nines, b);
            CheckOp(DecNumDivMag, '/', Gmp(nines, '-', "1"), b);
            CheckOp(DecNumDivMag, '/', Gmp(nines, '+', "1"), b);
        }
    }
}

// The register division at every divisor length from 2 to 129 digits, so
// at each edge of its word count (8 N - 1 and 8 N digits) and where the
// column after its three leading ones lies below column 0 (2 digits).  Dividends
// of k b - 1 followed by a tail, and Q b - 1 with b = 10...01 or 50...07,
// make quotient digits whose leading columns equal those of the multiple
// while its lower columns are the larger: the digit must come out one
// lower.  Dividends as short as the divisor and one digit longer.
TEST_P(Kernels, RegisterDivisionTiesAndEdges)
{
    std::mt19937_64 rng(Seed());
    for (int m = 2; m <= 129; ++m) {
        std::string sparse1 = "1" + std::string(m - 2, '0') + "1";
        std::string sparse5 = "5" + std::string(m - 2, '0') + "7";
        for (const std::string &b : {RandomDigits(rng, m), sparse1, sparse5,
                                     "10" + RandomDigits(rng, m).substr(2),
                                     "99" + RandomDigits(rng, m).substr(2)}) {
            for (int k = 1; k <= 9; ++k) {
                std::string kb = Gmp(Gmp(b, '*', std::to_string(k)), '-', "1");
                int tail = (int) (rng() % 8);
                CheckOp(DecNumDivMag, '/', kb + RandomDigits(rng, tail + 1).substr(1), b);
            }
            int q = 1 + (int) (rng() % (1022 - m));
            CheckOp(DecNumDivMag, '/', Gmp(Gmp(RandomDigits(rng, q), '*', b), '-', "1"), b);
            CheckOp(DecNumDivMag, '/', Gmp(Gmp(Nines(1023 - m), '*', b), '-', "1"), b);
            for (int n : {m, m + 1}) {
                CheckOp(DecNumDivMag, '/', RandomDigits(rng, n), b);
                CheckOp(DecNumDivMag, '/', Nines(n), b);
            }
        }
    }
}

// Each quotient digit is chosen among three candidates fixed by the
// divisor's three leading digits E: every E, and every two-digit divisor,
// with tails of zeros (the divisor as close to E as it gets) and of nines
// (as far), at lengths that reach the words and the registers alike.
// Dividends of Q b - 1 and Q b + b - 1 put the remainder at its extremes.
TEST_P(Kernels, RegisterDivisionEveryLeadingDigits)
{
    std::mt19937_64 rng(Seed());
    for (int e = 10; e <= 999; ++e) {
        const std::string lead = std::to_string(e);
        for (char fill : {'0', '9'}) {
            const int m = e < 100 ? 2 : 3 + (e * 7 + fill) % 60;
            const std::string b = lead + std::string(m - (int) lead.size(), fill);
            const std::string q = RandomDigits(rng, 2 + (int) (rng() % 40));
            const std::string qb = Gmp(q, '*', b);
            CheckOp(DecNumDivMag, '/', Gmp(qb, '-', "1"), b);
            CheckOp(DecNumDivMag, '/', Gmp(Gmp(qb, '+', b), '-', "1"), b);
            CheckOp(DecNumDivMag, '/', RandomDigits(rng, m + 30), b);
        }
    }
}

// The short-divisor division loads the digits of both records eight at a
// time, past their ends, and must clear whatever follows the digits: the
// terminator and then any byte at all.  Records filled with bytes below
// '0', above '9' and '0' itself before parsing, for every divisor that
// fits the words and dividends from as long as the divisor to one word
// longer than the window.
TEST_P(Kernels, RegisterDivisionIgnoresBytesAfterTheDigits)
{
    std::mt19937_64 rng(Seed());
    for (int fill : {0x00, 0x01, 0x2F, 0x30, 0x39, 0x3A, 0xFF}) {  // '0' - 1 to '9' + 1
        for (int m = 2; m <= 17; ++m) {
            for (int n = m; n <= 25; ++n) {
                for (const std::string &b : {RandomDigits(rng, m), Nines(m),
                                             "1" + std::string(m - 1, '0')}) {
                    const std::string a = n % 2 ? RandomDigits(rng, n) : Nines(n);
                    DecNum x, y, out;
                    std::memset(&x, fill, sizeof x);
                    std::memset(&y, fill, sizeof y);
                    ASSERT_EQ(DecNumParse(a.c_str(), &x), 0);
                    ASSERT_EQ(DecNumParse(b.c_str(), &y), 0);
                    DecNumDivMag(&x, &y, &out);
                    ASSERT_EQ(Str(out), Gmp(a, '/', b)) << a << " / " << b << " fill " << fill;
                }
            }
        }
    }
}

// The register division shifts the differences and their borrow masks up
// one column before the columns take their borrows, so a borrow in the top
// column of one register lands in the lowest of the next.  Divisors of
// 10^(m - 1) + 10^c, with one lower digit 1 at each column c in turn, and
// dividends Q b - 1 and Q b + b - 1 give remainders with a run of nines or
// zeros from column c up, at every place relative to the register edges,
// for lengths at each edge of the register count.
TEST_P(Kernels, RegisterDivisionBorrowsAtEveryColumn)
{
    std::mt19937_64 rng(Seed());
    for (int m : {16, 17, 31, 32, 33, 63, 64, 65, 95, 96, 97, 126, 127}) {
        for (int c = 0; c < m - 1; ++c) {
            std::string b = "1" + std::string(m - 1, '0');
            b[m - 1 - c] = '1';
            const std::string q = RandomDigits(rng, 1 + (int) (rng() % 60));
            const std::string qb = Gmp(q, '*', b);
            CheckOp(DecNumDivMag, '/', Gmp(qb, '-', "1"), b);
            CheckOp(DecNumDivMag, '/', Gmp(Gmp(qb, '+', b), '-', "1"), b);
            CheckOp(DecNumDivMag, '/', Gmp(Nines(m + 40), '-', b), b);
        }
    }
}

// The column division with the borrows left for later: every divisor once
// the quotient has 24 digits or more (and always on the portable table
// from 16 digits), a divisor of fewer than 13 digits with zeros put after
// it and the dividend.  Quotients of nines by divisors of nines make every
// column lose 81 a step for as many steps as it is in the window, up to
// 512 (a 512-digit divisor of a 1023-digit dividend), far past what 16
// bits hold.  Remainders of 0 and 1 leave the leading digits just above a
// multiple of the divisor, where the two ends of the estimate differ and
// the exact comparison decides, at each place of a group of four digits
// (eight from 560 divisor digits, on the AVX2 table); b - 1 just below
// the next one.  Divisors with a 1 or a 9 at the columns that come into
// the leading value (the tenth to seventeenth digits) and leading digits
// 100000000 or 999999999 test its terms.
TEST_P(Kernels, ColumnDivisionAtExtremes)
{
    std::mt19937_64 rng(Seed());
    for (int m : {2, 3, 8, 9, 10, 12, 13, 14, 16, 17, 31, 32, 63, 64, 100, 127, 128, 200, 256,
                  400, 405, 500, 511, 512, 513, 559, 560, 561, 600, 800, 823, 824, 1000, 1012,
                  1013, 1021}) {
        std::string low = "1" + std::string(m - 1, '0');
        for (int i = 9; i < std::min(m, 17); ++i) {
            low[i] = "19911991"[i - 9];
        }
        std::string high = RandomDigits(rng, m), led = Nines(m);
        high.replace(0, std::min(m, 9), std::min(m, 9), '9');
        led.replace(0, std::min(m, 9), "100000000", std::min(m, 9));
        const std::string divisors[] = {Nines(m), "1" + std::string(m - 1, '0'), low, high,
                                        led, RandomDigits(rng, m)};
        const int n = 1023 - m;
        const std::string quotients[] = {
            Nines(n), "1" + std::string(n - 1, '0'), RandomDigits(rng, n),
            "1" + std::string((n - 1) / 2, '0') + std::string(n - 1 - (n - 1) / 2, '9'),
            RandomDigits(rng, 24 + (int) (rng() % 8)),
        };
        for (const std::string &b : divisors) {
            for (const std::string &q : quotients) {
                const std::string qb = Gmp(q, '*', b);
                for (const std::string &a : {qb, Gmp(qb, '+', "1"), Gmp(qb, '+', Gmp(b, '-', "1"))}) {
                    if (a.size() <= 1023) {
                        CheckOp(DecNumDivMag, '/', a, b);
                    }
                }
            }
            for (int k : {1, 2, 3, 4, 5, 24, 25, 26, 27}) {
                if (m + k <= 1023) {
                    CheckOp(DecNumDivMag, '/', b + std::string(k, '0'), b);
                }
            }
        }
    }
}

// Digits drawn from a few values only (runs of nines and zeros above all),
// where carries, borrows and equal columns are most common; never a
// leading zero.
std::string Structured(std::mt19937_64 &rng, int n)
{
    const char *alphabets[] = {"09", "9", "0", "019", "90", "0123456789"};
    const std::string al = alphabets[rng() % 6];
    std::string s(n, '0');
    for (auto &c : s) {
        c = al[rng() % al.size()];
    }
    s[0] = s[0] == '0' ? '1' : s[0];
    return s;
}

// Quotients holding every pair of digits, side by side at even and at odd
// places, so that every pair meets the column division's passes at every
// place of a group, one digit of a pair being the last of a group or a
// pair cut by a group that ends early; and runs of nines and zeros.
// Divisors around the lengths where the division changes its group or
// pads the divisor, with remainders of 0, 1, b - 2 and b - 1.
TEST_P(Kernels, ColumnDivisionEveryDigitPair)
{
    std::mt19937_64 rng(Seed());
    std::string pairs;
    for (int p = 0; p < 100; ++p) {
        pairs += std::to_string(100 + p).substr(1);
    }
    const std::string quotients[] = {"1" + pairs, "12" + pairs,
                                     "1" + Nines(150) + std::string(150, '0') + "1",
                                     "9" + std::string(200, '0') + Nines(200)};
    for (int m : {2, 12, 13, 16, 17, 18, 24, 25, 26, 128, 300, 558, 559, 560, 561, 562, 620}) {
        for (const std::string &b : {RandomDigits(rng, m), Structured(rng, m)}) {
            for (const std::string &q : quotients) {
                const std::string qb = Gmp(q, '*', b);
                for (const std::string &r : {std::string("0"), std::string("1"), Gmp(b, '-', "2"),
                                             Gmp(b, '-', "1")}) {
                    const std::string a = Gmp(qb, '+', r);
                    if (a.size() <= 1023) {
                        CheckOp(DecNumDivMag, '/', a, b);
                    }
                }
            }
        }
    }
}

// The quotient digits of a / b from place lb - 1 on, from one strategy.
std::string Quotient(DecNumDivFn *fn, const DecNum &a, const DecNum &b)
{
    char quot[DECNUM_MAX_DIGITS + 1];
    fn(a.digits, a.len, b.digits, b.len, quot);
    return std::string(quot + b.len - 1, quot + a.len);
}

// The two tables against each other, on random and structured operands,
// and each division strategy against the column division (which takes
// any divisor length), for every divisor length from 2 to 1023 with
// remainders of 0, just above it and just below the divisor.  No oracle is
// needed here: the two tables and the strategies share no kernel code.
// Where the portable table is the only one, its strategies are still
// checked against its column division.
TEST(KernelTables, AgreeWithEachOther)
{
    std::mt19937_64 rng(Seed());
    const bool two = decnumKernels != &decnumPortableKernels;
    std::vector<const DecNumKernels *> tables = {decnumKernels};
    if (two) {
        tables.push_back(&decnumPortableKernels);
    }
    auto both = [](MagFn fn, const std::string &a, const std::string &b) {
        const DecNum x = Num(a), y = Num(b);
        DecNum chosen, portable;
        fn(&x, &y, &chosen);
        DecNumForcePortable(1);
        fn(&x, &y, &portable);
        DecNumForcePortable(0);
        ASSERT_STREQ(chosen.digits, portable.digits) << a << " and " << b;
    };
    for (int n = 1; two && n <= 1023; ++n) {
        for (int i = 0; i < 2; ++i) {
            std::string a = i ? Structured(rng, n) : RandomDigits(rng, n);
            std::string b = Structured(rng, 1 + (int) (rng() % n));
            if (n <= 1022) {
                both(DecNumAddMag, a, b);
            }
            both(DecNumSubMag, a, b);
            if (n + (int) b.size() <= 1023) {
                both(DecNumMulMag, a, b);
            }
            DecNum x, y;
            ASSERT_EQ(DecNumParse(a.c_str(), &x), 0);
            DecNumForcePortable(1);
            ASSERT_EQ(DecNumParse(a.c_str(), &y), 0);
            DecNumForcePortable(0);
            ASSERT_STREQ(x.digits, y.digits);
        }
    }
    for (int lb = 2; lb <= 1023; ++lb) {
        const std::string b = lb % 2 ? Structured(rng, lb) : RandomDigits(rng, lb);
        const std::string q = Structured(rng, 1 + (int) (rng() % (1024 - lb)));
        const std::string qb = Gmp(q, '*', b);
        for (const std::string &a : {RandomDigits(rng, 1023), Structured(rng, 1023), qb,
                                     Gmp(qb, '+', "1"), Gmp(Gmp(qb, '+', b), '-', "1"),
                                     Gmp(qb, '-', "1")}) {
            if (a.size() > 1023 || a.size() < b.size()) {
                continue;
            }
            const DecNum x = Num(a), y = Num(b);
            const std::string want = Quotient(decnumPortableKernels.divColumns, x, y);
            for (const DecNumKernels *t : tables) {
                DecNumDivFn *fn = lb <= 15 ? t->divWords : lb <= 127 ? t->divRegisters
                                                                     : t->divColumns;
                ASSERT_EQ(Quotient(fn, x, y), want) << t->name << ": " << a << " / " << b;
                ASSERT_EQ(Quotient(t->divColumns, x, y), want) << t->name << ": " << a << " / " << b;
            }
        }
    }
}

// A record followed by guard bytes, to catch a write past its end.
struct Guarded {
    DecNum n;
    unsigned char guard[64];
};

void ExpectSane(const Guarded &g, const char *what)
{
    for (unsigned char c : g.guard) {
        ASSERT_EQ(c, 0x5A) << what << ": write past the record";
    }
    ASSERT_GE(g.n.len, 1) << what;
    ASSERT_LE(g.n.len, DECNUM_MAX_DIGITS) << what;
    ASSERT_EQ(std::strlen(g.n.digits), (size_t) g.n.len) << what;
    ASSERT_TRUE(g.n.len == 1 || g.n.digits[0] != '0') << what << ": not in normal form";
    for (int i = 0; i < g.n.len; ++i) {
        ASSERT_TRUE(g.n.digits[i] >= '0' && g.n.digits[i] <= '9') << what;
    }
}

// Calls that break a precondition.  A debug build asserts; without
// assertions each call stays inside every buffer and leaves a record in
// normal form (under the sanitizers this also covers the routines' own
// scratch space).
TEST(MagnitudeDeathTest, BrokenPreconditions)
{
    struct Case { const char *what; MagFn fn; std::string a, b; const char *assertion; };
    const Case cases[] = {
        {"1023 nines + 1", DecNumAddMag, Nines(1023), "1", "longer than 1023"},
        {"1023 nines + 1023 nines", DecNumAddMag, Nines(1023), Nines(1023), "longer than 1023"},
        {"1 - 5", DecNumSubMag, "1", "5", "CompareMag"},
        {"5 - 99", DecNumSubMag, "5", "99", "CompareMag"},
        {"512 x 512 digits", DecNumMulMag, Nines(512), Nines(512), "longer than 1023"},
        {"1023 x 1023 digits", DecNumMulMag, Nines(1023), Nines(1023), "longer than 1023"},
        {"5 / 0", DecNumDivMag, "5", "0", "division by zero"},
    };
    for (const Case &c : cases) {
        const DecNum a = Num(c.a), b = Num(c.b);
        Guarded g;
        std::memset(g.guard, 0x5A, sizeof g.guard);
#ifdef NDEBUG
        (void) c.assertion;
        c.fn(&a, &b, &g.n);
        ExpectSane(g, c.what);
#else
        EXPECT_DEATH(c.fn(&a, &b, &g.n), c.assertion) << c.what;
#endif
    }
}

}  // namespace
