// The kernel tables (decnum/kernels/table.cpp): which one is chosen at
// load, and the two against each other.

#include "tests/decnum/support.h"

using namespace decnum_test;

namespace {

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
                DecNumDivFn *fn = lb <= DECNUM_DIV_WORDS_MAX       ? t->divWords
                                  : lb <= DECNUM_DIV_REGISTERS_MAX ? t->divRegisters
                                                                   : t->divColumns;
                ASSERT_EQ(Quotient(fn, x, y), want) << t->name << ": " << a << " / " << b;
                ASSERT_EQ(Quotient(t->divColumns, x, y), want) << t->name << ": " << a << " / " << b;
            }
        }
    }
}

// Both tables' short-multiplier kernels on x * y against GMP: the
// lx + ly digits, and nothing written before or after them.
void CheckShortProduct(const std::string &x, const std::string &y)
{
    std::vector<const DecNumKernels *> tables = {&decnumPortableKernels};
    if (decnumKernels != &decnumPortableKernels) {
        tables.push_back(decnumKernels);
    }
    const int lx = (int) x.size(), ly = (int) y.size();
    std::string want = Gmp(x, '*', y);
    want = std::string((size_t) (lx + ly) - want.size(), '0') + want;
    for (const DecNumKernels *t : tables) {
        char buf[64 + 1023 + 64];
        std::memset(buf, 'z', sizeof buf);
        char *const end = buf + 64 + lx + ly;
        t->mulShort(x.c_str(), lx, y.c_str(), ly, end);
        ASSERT_EQ(std::string(end - lx - ly, end), want) << t->name << ": " << x << " * " << y;
        for (const char *p = end; p < buf + sizeof buf; ++p) {
            ASSERT_EQ(*p, 'z') << t->name << ": written after the product";
        }
        for (const char *p = buf; p < end - lx - ly; ++p) {
            ASSERT_EQ(*p, 'z') << t->name << ": written before the product";
        }
    }
}

// The short-multiplier kernels of both tables against each other and
// against GMP, on every multiplicand length the kernels take (shorter ones
// too, which the selector sends elsewhere).
TEST(KernelTables, ShortMultipliersAgree)
{
    std::mt19937_64 rng(Seed());
    for (int ly = 1; ly <= DECNUM_MUL_SHORT_MAX; ++ly) {
        for (int lx = ly; lx + ly <= 1023; ++lx) {
            const std::string x = lx % 3 ? RandomDigits(rng, lx) : Structured(rng, lx);
            const std::string y = ly % 2 ? RandomDigits(rng, ly) : Structured(rng, ly);
            ASSERT_NO_FATAL_FAILURE(CheckShortProduct(x, y));
        }
    }
}

// A column sum is at most 9 times the multiplier's digit sum, and the
// kernels may size their rounds to that: multipliers of every length whose
// digit sums sit on either side of 11 and of 101 (9 t at 99 and 909), and
// all nines, by nines (the largest columns) and by random operands, at the
// block edges.
TEST(KernelTables, ShortMultiplierDigitSums)
{
    std::mt19937_64 rng(Seed());
    for (int ly = 2; ly <= DECNUM_MUL_SHORT_MAX; ++ly) {
        for (int sum : {11, 12, 101, 102, 9 * ly}) {
            if (sum > 9 * ly) {
                continue;
            }
            // sum spread over ly digits at random, the first not a zero.
            std::string y(ly, '0');
            for (int left = sum; left > 0;) {
                char &c = y[rng() % ly];
                if (c < '9') {
                    ++c;
                    --left;
                }
            }
            if (y[0] == '0') {
                std::swap(y[0], *std::find_if(y.begin(), y.end(), [](char c) { return c != '0'; }));
            }
            for (int lx : kEdges) {
                if (lx < ly || lx + ly > 1023) {
                    continue;
                }
                ASSERT_NO_FATAL_FAILURE(CheckShortProduct(std::string(lx, '9'), y));
                ASSERT_NO_FATAL_FAILURE(CheckShortProduct(RandomDigits(rng, lx), y));
            }
        }
    }
}

}  // namespace
