// Helpers shared by the tests of the number core: GMP as the oracle,
// random and structured operands, and the fixture that runs a suite on
// each kernel table.

#ifndef DUZEROR_TESTS_DECNUM_SUPPORT_H
#define DUZEROR_TESTS_DECNUM_SUPPORT_H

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

namespace decnum_test {

inline DecNum Num(const std::string &text)
{
    DecNum n;
    EXPECT_EQ(DecNumParse(text.c_str(), &n), 0) << text;
    return n;
}

inline std::string Str(const DecNum &n) { return std::string(n.digits); }

// GMP's answer for |a| op |b|, where op is one of + - * /.
inline std::string Gmp(const std::string &a, char op, const std::string &b)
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

inline void CheckOp(MagFn fn, char op, const std::string &a, const std::string &b)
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

inline std::string Nines(int n) { return std::string(n, '9'); }

// A random magnitude of exactly n digits in normal form.
inline std::string RandomDigits(std::mt19937_64 &rng, int n)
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

inline unsigned Seed()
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

// Every test of a suite whose fixture derives from Tables runs on each
// kernel table (DECNUM_TEST_ON_BOTH_TABLES): the one chosen when the
// library loaded ("chosen") and, forced through the number core's hook,
// the portable one ("portable").  Where the chosen table is
// the portable one, both runs take the portable path.
class Tables : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { DecNumForcePortable(GetParam()); }
    void TearDown() override { DecNumForcePortable(0); }
};
inline std::string TableName(const ::testing::TestParamInfo<bool> &info)
{
    return info.param ? "portable" : "chosen";
}

// n digits drawn from the alphabet al; never a leading zero.
inline std::string FromAlphabet(std::mt19937_64 &rng, int n, const std::string &al)
{
    std::string s(n, '0');
    for (auto &c : s) {
        c = al[rng() % al.size()];
    }
    s[0] = s[0] == '0' ? '1' : s[0];
    return s;
}

// Digits drawn from a few values only (runs of nines and zeros above all),
// where carries, borrows and equal columns are most common.
inline std::string Structured(std::mt19937_64 &rng, int n)
{
    const char *alphabets[] = {"09", "9", "0", "019", "90", "0123456789"};
    const std::string al = alphabets[rng() % 6];
    return FromAlphabet(rng, n, al);
}

// The quotient digits of a / b from place lb - 1 on, from one strategy.
inline std::string Quotient(DecNumDivFn *fn, const DecNum &a, const DecNum &b)
{
    char quot[DECNUM_MAX_DIGITS + 1];
    fn(a.digits, a.len, b.digits, b.len, quot);
    return std::string(quot + b.len - 1, quot + a.len);
}

// Lengths at the edges of the kernels' blocks: 8-digit words, 16-column
// and 32-digit vectors, the pair step of the product, 511/512, 1022/1023.
inline const int kEdges[] = {1,  2,  7,  8,  9,  15, 16, 17, 31,  32,  33,  47,  48,  63,
                      64, 65, 95, 96, 97, 127, 128, 129, 255, 256, 257, 510, 511, 512,
                      513, 1021, 1022, 1023};

// A record followed by guard bytes, to catch a write past its end.
struct Guarded {
    DecNum n;
    unsigned char guard[64];
};

inline void ExpectSane(const Guarded &g, const char *what)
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

} // namespace decnum_test

// Instantiates the suite of fixture F (a Tables) on both tables.
#define DECNUM_TEST_ON_BOTH_TABLES(F) \
    INSTANTIATE_TEST_SUITE_P(Table, F, ::testing::Values(false, true), \
                             decnum_test::TableName)

#endif /* DUZEROR_TESTS_DECNUM_SUPPORT_H */
