/*
 * div.cpp --
 *
 *	Truncated quotient of DecNum magnitudes: the selector, by divisor
 *	length and quotient length, between short division by one digit
 *	(here) and the table's three divisions (decnum/kernels/div_words.cpp,
 *	div_registers.cpp, div_columns.cpp).
 */

#include "decnum/decnum.h"
#include "decnum/kernels.h"
#include "decnum/record.h"
#include "decnum/thresholds.h"

#include <assert.h>
#include <stdint.h>
#include <string.h>

using namespace decnum_record;

namespace {

/* The two ASCII digits of each number below 100, for a quotient step. */
struct DigitPairs {
    char text[200];
};

constexpr DigitPairs MakePairs()
{
    DigitPairs p{};
    for (int q = 0; q < 100; ++q) {
        p.text[2 * q] = (char) ('0' + q / 10);
        p.text[2 * q + 1] = (char) ('0' + q % 10);
    }
    return p;
}

constexpr DigitPairs kPairs = MakePairs();

/*
 * Short division by a one-digit divisor d, two dividend digits a step:
 * the remainder r is below d, so t = 100 r + the next two digits is below
 * 100 d <= 900 + 99, and its quotient by d, below 100, is two quotient
 * digits.  Both come from one product p = t M with M = ceil(2^32 / d):
 * t M / 2^32 exceeds t / d by less than t / 2^32, far below the 1 / d by
 * which t / d falls short of the next integer, so the quotient is
 * p / 2^32; and the fraction, p mod 2^32, is 2^32 r / d plus less than
 * t, so times 100 d it gives 100 r exactly (the excess, below
 * 100 d t / 2^32, is less than 1).  The chain from step to step is then
 * one addition and two multiplications, and the quotient's digits are
 * off it.  An odd first digit goes alone.  Writes all la quotient digits.
 */
void DivByDigit(const char *a, int la, const char *b, char *quot)
{
    const uint32_t d = (uint32_t) (b[0] - '0');
    const uint64_t inv = ((1ull << 32) + d - 1) / d;
    const uint64_t scale = 100 * (uint64_t) d;
    uint64_t r100 = 0;                  /* 100 times the remainder */
    int i = 0;
    if (la & 1) {
        const uint64_t p = (uint64_t) (a[0] - '0') * inv;
        quot[0] = (char) ('0' + (p >> 32));
        r100 = ((uint32_t) p * scale) >> 32;
        i = 1;
    }
    for (; i < la; i += 2) {
        const uint64_t t = r100 + (uint64_t) (10 * a[i] + a[i + 1] - 11 * '0');
        const uint64_t p = t * inv;
        memcpy(quot + i, kPairs.text + 2 * (p >> 32), 2);
        r100 = ((uint32_t) p * scale) >> 32;
    }
}

} // namespace

void DecNumDivMag(const DecNum *a, const DecNum *b, DecNum *out)
{
    const int la = a->len;
    const int lb = b->len;
    if (lb == 0 || b->digits[0] == '0') {
        assert(!"DecNumDivMag: division by zero");
        Store(out, "0", 1);
        return;
    }
    if (la < lb) {
        Store(out, "0", 1);             /* fewer digits than the divisor */
        return;
    }
    /*
     * The strategy by divisor length lb and quotient length n (kernels.h
     * has the kernels' contracts):
     * - one digit: the remainder is one digit, no multiples to make;
     * - a quotient of fewer than DECNUM_DIV_COLUMNS_QUOTIENT_MIN digits by
     *   up to DECNUM_DIV_WORDS_MAX digits: the remainder fits one or two
     *   64-bit words with the divisor's multiples, and each digit is one
     *   short chain (divWords);
     * - the same by up to DECNUM_DIV_REGISTERS_MAX digits: it fits up to
     *   four AVX2 registers (divRegisters; the portable table runs the
     *   column division here);
     * - everything else: the column division (divColumns), which sets up
     *   more (the divisor as columns, with AVX2 its columns in pairs) and
     *   then takes the least work and the shortest chain per digit.
     * Each writes the quotient digits from place lb - 1 on (the ones
     * before are zeros); at most one more zero follows them.
     */
    char quot[kCap + 1];
    const char *p = quot + lb - 1;
    int n = la - lb + 1;
    if (lb == 1) {
        DivByDigit(a->digits, la, b->digits, quot);
    } else if (n < DECNUM_DIV_COLUMNS_QUOTIENT_MIN && lb <= DECNUM_DIV_WORDS_MAX) {
        DECNUM_KERNEL(divWords)(a->digits, la, b->digits, lb, quot);
    } else if (n < DECNUM_DIV_COLUMNS_QUOTIENT_MIN && lb <= DECNUM_DIV_REGISTERS_MAX) {
        DECNUM_KERNEL(divRegisters)(a->digits, la, b->digits, lb, quot);
    } else {
        DECNUM_KERNEL(divColumns)(a->digits, la, b->digits, lb, quot);
    }
    SkipZeros(&p, &n);
    Store(out, p, n);
}
