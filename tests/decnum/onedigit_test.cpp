// One digit against one digit (decnum/onedigit.cpp): every pair under
// each operation and the comparison, against GMP's signed answer.

#include "tests/decnum/support.h"

namespace {

// GMP's text of x op y, signed, division truncated.
std::string GmpSigned(int x, DecNumOp op, int y)
{
    mpz_t a, b, r;
    mpz_inits(a, b, r, nullptr);
    mpz_set_si(a, x);
    mpz_set_si(b, y);
    switch (op) {
    case DECNUM_ADD: mpz_add(r, a, b); break;
    case DECNUM_SUB: mpz_sub(r, a, b); break;
    case DECNUM_MUL: mpz_mul(r, a, b); break;
    case DECNUM_DIV: mpz_tdiv_q(r, a, b); break;
    }
    // Results run from -9 (0 - 9) to 81 (9 * 9), so two characters and the terminator fit.
    char buf[8];
    gmp_snprintf(buf, sizeof buf, "%Zd", r);
    mpz_clears(a, b, r, nullptr);
    return buf;
}

TEST(OneDigit, EveryPairEveryOperation)
{
    for (DecNumOp op : {DECNUM_ADD, DECNUM_SUB, DECNUM_MUL, DECNUM_DIV}) {
        for (int x = 0; x <= 9; ++x) {
            // Division starts at y = 1 because GMP raises a divide-by-zero error on a zero
            // divisor.
            for (int y = op == DECNUM_DIV ? 1 : 0; y <= 9; ++y) {
                // The filler makes a counted but unwritten character show up as a mismatch; 3 - 7
                // must give '-', '4' and n = 2.
                char text[2] = {'?', '?'};
                const int n = DecNumDigitOp(op, x, y, text);
                // Must stop the test here: any other count would make the string below read past
                // the two characters.
                ASSERT_TRUE(n == 1 || n == 2) << x << ' ' << op << ' ' << y;
                EXPECT_EQ(std::string(text, (size_t) n), GmpSigned(x, op, y))
                    << x << ' ' << op << ' ' << y;
            }
        }
    }
}

TEST(OneDigit, CompareEveryPair)
{
    for (int x = 0; x <= 9; ++x) {
        for (int y = 0; y <= 9; ++y) {
            mpz_t a, b;
            mpz_init_set_si(a, x);
            mpz_init_set_si(b, y);
            const int c = mpz_cmp(a, b);
            mpz_clears(a, b, nullptr);
            // mpz_cmp promises only the sign of its result, so it is reduced to -1, 0 or 1 before
            // the exact comparison.
            EXPECT_EQ(DecNumDigitCompare(x, y), (c > 0) - (c < 0)) << x << ' ' << y;
        }
    }
}

} // namespace
