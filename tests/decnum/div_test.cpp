// Quotients (decnum/div.cpp and the kernels divWords, divRegisters and
// divColumns) against GMP, on each kernel table.

#include "tests/decnum/support.h"

using namespace decnum_test;

namespace {

class Division : public Tables {};
DECNUM_TEST_ON_BOTH_TABLES(Division);

TEST_P(Division, Tables)
{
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

TEST_P(Division, RandomAgainstGmp)
{
    std::mt19937_64 rng(Seed());
    for (int n = 1; n <= 1023; ++n) {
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
    }
}

TEST_P(Division, DivisorsOfEveryLength)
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
TEST_P(Division, LongDivisorsWithEqualRuns)
{
    std::mt19937_64 rng(Seed());
    const char *alphabets[] = {"0", "9", "09", "19", "01", "5", "45", "0189"};
    auto digits = [&](int n) {
        const std::string al = alphabets[rng() % 8];
        return FromAlphabet(rng, n, al);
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
TEST_P(Division, LongDivisorsWithShortDividends)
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
TEST_P(Division, LongDivisionBorrowRunsAtEveryColumn)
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
TEST_P(Division, ShortDivisorsInRegisters)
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
TEST_P(Division, RegisterDivisionTiesAndEdges)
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
TEST_P(Division, RegisterDivisionEveryLeadingDigits)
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
TEST_P(Division, RegisterDivisionIgnoresBytesAfterTheDigits)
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
TEST_P(Division, RegisterDivisionBorrowsAtEveryColumn)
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
// from 16 digits), a divisor of fewer than 12 digits with zeros put after
// it and the dividend.  Quotients of nines by divisors of nines make every
// column lose 81 a step for as many steps as it is in the window, up to
// 512 (a 512-digit divisor of a 1023-digit dividend), far past what 16
// bits hold.  Remainders of 0 and 1 leave the leading digits just above a
// multiple of the divisor, where the two ends of the estimate differ and
// the exact comparison decides, at each place of a group of four digits
// (two pairs up to 127 divisor digits, eight digits from 560 on the AVX2
// table), at quotients of odd and even length; b - 1 just below
// the next one.  Divisors with a 1 or a 9 at the columns that come into
// the leading value (the tenth to seventeenth digits, and the ninth to
// sixteenth for the division by pairs, up to 127 divisor digits, whose
// leading value has eight) and leading digits 100000000 or 999999999 test
// its terms.  Up to 127 divisor digits the quotients of nines make every
// column lose 891 a pair for up to 64 pairs.
TEST_P(Division, ColumnDivisionAtExtremes)
{
    std::mt19937_64 rng(Seed());
    for (int m : {2, 3, 8, 9, 10, 11, 12, 13, 14, 16, 17, 31, 32, 63, 64, 100, 126, 127, 128,
                  200, 256, 400, 405, 500, 511, 512, 513, 559, 560, 561, 600, 800, 823, 824,
                  1000, 1012, 1013, 1021}) {
        std::string low[2];
        for (int from : {8, 9}) {
            low[from - 8] = "1" + std::string(m - 1, '0');
            for (int i = from; i < std::min(m, from + 8); ++i) {
                low[from - 8][i] = "19911991"[i - from];
            }
        }
        std::string high = RandomDigits(rng, m), led = Nines(m);
        high.replace(0, std::min(m, 9), std::min(m, 9), '9');
        led.replace(0, std::min(m, 9), "100000000", std::min(m, 9));
        const std::string divisors[] = {Nines(m), "1" + std::string(m - 1, '0'), low[0], low[1],
                                        high, led, RandomDigits(rng, m)};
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

// Quotients holding every pair of digits, side by side at even and at odd
// places, so that every pair meets the column division's passes at every
// place of a group, one digit of a pair being the last of a group or a
// pair cut by a group that ends early; and runs of nines and zeros.
// Divisors around the lengths where the division changes its group or
// pads the divisor, with remainders of 0, 1, b - 2 and b - 1.
TEST_P(Division, ColumnDivisionEveryDigitPair)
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

// One-digit divisors, whose short division takes two dividend digits a
// step (an odd first one alone): every divisor, dividends of every length
// up to 40 and at the block edges, odd and even, random, all nines, a
// power of ten, and multiples of the divisor and their neighbours (the
// remainders 0, 1 and d - 1 at every step).
TEST_P(Division, OneDigitDivisors)
{
    std::mt19937_64 rng(Seed());
    std::vector<int> lengths;
    for (int n = 1; n <= 40; ++n) {
        lengths.push_back(n);
    }
    lengths.insert(lengths.end(), std::begin(kEdges), std::end(kEdges));
    for (int d = 1; d <= 9; ++d) {
        const std::string b(1, (char) ('0' + d));
        for (int n : lengths) {
            const std::string q = RandomDigits(rng, n);
            for (const std::string &a : {RandomDigits(rng, n), Nines(n), Structured(rng, n),
                                         "1" + std::string(n - 1, '0'), Gmp(q, '*', b),
                                         Gmp(Gmp(q, '*', b), '+', "1"),
                                         Gmp(Gmp(q, '*', b), '-', "1")}) {
                if (a.size() <= 1023) {
                    CheckOp(DecNumDivMag, '/', a, b);
                }
            }
        }
    }
}

}  // namespace
