// Products (decnum/mul.cpp and the kernels toValues, mulColumns and
// carryColumns) against GMP, on each kernel table.

#include "tests/decnum/support.h"

using namespace decnum_test;

namespace {

class Product : public Tables {};
DECNUM_TEST_ON_BOTH_TABLES(Product);

TEST_P(Product, Tables)
{
    const char *mul[][2] = {{"12", "10"}, {"99", "9"}, {"19", "19"}, {"0", "123"},
                            {"123", "0"}, {"1", "1"}, {"101", "1001"}, {"9", "99"}};
    for (auto &c : mul) CheckOp(DecNumMulMag, '*', c[0], c[1]);
    CheckOp(DecNumMulMag, '*', Nines(512), Nines(511));
    CheckOp(DecNumMulMag, '*', "1" + std::string(511, '0'), "1" + std::string(510, '0'));
    CheckOp(DecNumMulMag, '*', "7", Nines(900));
    CheckOp(DecNumMulMag, '*', Nines(900), "7");
}

TEST_P(Product, RandomAgainstGmp)
{
    std::mt19937_64 rng(Seed());
    for (int n = 1; n <= 1023; ++n) {
        // Products: lengths summing to at most 1023.
        if (n <= 1022) {
            int m = 1 + (int) (rng() % (1023 - n));
            CheckOp(DecNumMulMag, '*', RandomDigits(rng, n), RandomDigits(rng, m));
        }
    }
    for (int i = 0; i < 50; ++i) {
        CheckOp(DecNumMulMag, '*', RandomDigits(rng, 511), RandomDigits(rng, 512));
    }
}

TEST_P(Product, ProductsAtBlockEdges)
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
TEST_P(Product, ProductsWhoseCarriesRunThrough)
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

// Short multipliers (1 to DECNUM_MUL_SHORT_MAX digits, one pass of the
// table's mulShort from DECNUM_MUL_SHORT_FROM multiplicand digits on) by
// multiplicands whose lengths cross every block edge: random digits, all
// nines (the largest columns), and ceil(10^n / y), whose product 10^n + r
// carries from the lowest columns through every edge to the top.
TEST_P(Product, ShortMultipliersAtBlockEdges)
{
    std::mt19937_64 rng(Seed());
    for (int m = 1; m <= DECNUM_MUL_SHORT_MAX + 1; ++m) {
        for (const std::string &y : {RandomDigits(rng, m), Nines(m), std::string(m, '7'),
                                     "1" + std::string(m - 1, '0')}) {
            for (int n : kEdges) {
                if (n < m || n + m > 1023) continue;
                CheckOp(DecNumMulMag, '*', RandomDigits(rng, n), y);
                CheckOp(DecNumMulMag, '*', Nines(n), y);
                CheckOp(DecNumMulMag, '*', y, Structured(rng, n));
                const std::string x = Gmp(Gmp(Nines(n), '/', y), '+', "1");
                if (x.size() + y.size() <= 1023) {
                    CheckOp(DecNumMulMag, '*', x, y);
                }
            }
            for (int n = DECNUM_MUL_SHORT_FROM - 2; n <= DECNUM_MUL_SHORT_FROM + 1; ++n) {
                CheckOp(DecNumMulMag, '*', RandomDigits(rng, n), y);
            }
        }
    }
}

}  // namespace
