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

using namespace decnum_record;

namespace {

/*
 * Short division by a one-digit divisor d: the remainder is a single
 * digit, each dividend digit brought down makes it at most two, and the
 * quotient digit is their quotient by d, taken as a multiplication by a
 * reciprocal (exact: with M = ceil(2^32 / d), t M / 2^32 exceeds t / d by
 * less than t / 2^32, far below the 1 / d by which t / d falls short of
 * the next integer).  Writes all la quotient digits.
 */
void DivByDigit(const char *a, int la, const char *b, char *quot)
{
    const uint32_t d = (uint32_t) (b[0] - '0');
    const uint64_t inv = ((1ull << 32) + d - 1) / d;
    uint32_t r = 0;
    for (int i = 0; i < la; ++i) {
        const uint32_t t = r * 10 + (uint32_t) (a[i] - '0');
        const uint32_t q = (uint32_t) ((t * inv) >> 32);
        r = t - q * d;
        quot[i] = (char) ('0' + q);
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
