// Sums and differences (decnum/add.cpp and the kernels addColumns and
// subBlocks) against GMP, on each kernel table.

#include "tests/decnum/support.h"

using namespace decnum_test;

namespace {

class Sum : public Tables {};
DECNUM_TEST_ON_BOTH_TABLES(Sum);

TEST_P(Sum, Tables)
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
}

TEST_P(Sum, RandomAgainstGmp)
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
    }
}

TEST_P(Sum, AdditionAndSubtractionAtBlockEdges)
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
TEST_P(Sum, CarryIntoTheUpperHalfOfTheBlocks)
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
TEST_P(Sum, SumLengthDecidedBelowColumnsOfNine)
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

}  // namespace
