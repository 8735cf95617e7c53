/*
 * count.h --
 *
 *	The quotient digit of the divisions that keep the remainder in
 *	words or registers (div_words.cpp, div_registers.cpp), counted from the
 *	remainder's three leading columns.  Internal to decnum/.
 *
 *	The remainder's top three columns X (columns lb to lb - 2, where the
 *	divisor's two leading digits D end) and T(k), the same three columns
 *	of k times the divisor, tabled once.  The digit q is the number of k
 *	from 1 to 9 with T(k) <= X: no k above the true digit has T(k) < X,
 *	and at most one has T(k) == X (the T(k) lie at least D >= 10 apart),
 *	where only the lower columns could tell; that case is caught by the
 *	borrow out of the top and q lowered by one (Fewer).
 *
 *	The steps form one chain: digit, subtraction, next leading digits,
 *	digit.  To keep it short, the next X is not read from the corrected
 *	remainder but telescoped: the three top columns of the difference are
 *	X - T(q) less the borrow into column lb - 2 (the borrow out of the
 *	top being 0), so X' = 10 (X - T(q)) + s, where s is column lb - 3 of
 *	the uncorrected difference read as a signed byte: its digit less ten
 *	times its borrow out.  With W = X - T(q) known as soon as q is, X'
 *	lies between 10 W - 10 and 10 W + 9, so its count is one of three
 *	candidates c - 1, c, c + 1 that W alone fixes, and the two thresholds
 *	are compared with s the moment it is there.
 *
 *	The candidates, as by hand from the divisor's three leading digits E
 *	(for a two-digit divisor, its digits and a 0): the divisor is
 *	b = B 10^(lb - 2) with E <= 10 B < E + 1, and the count of X is the
 *	number of k <= 9 with k B < X + 1.  Over X from 10 W - 10 to
 *	10 W + 9 that is at least (10 W - 9) / B > 10 (10 W - 9) / (E + 1),
 *	and less than (10 W + 10) / B <= 10 (10 W + 10) / E.  W is at most
 *	D + 1 <= E / 10 + 1, so the two bounds lie less than 200 / E + 1 <= 3
 *	apart: with c = floor((100 W + E - 89) / (E + 1)), one more than the
 *	floor of the lower bound, the count is c - 1, c or c + 1.  And
 *	c <= 10, as 10 W < E + 10: W is D + 1 only after a borrow into column
 *	lb - 2 from a difference that shares D with the divisor, which the
 *	lower columns can make only if the divisor's third digit is not 0,
 *	and then E > 10 D.  What the chain keeps beside the remainder is only
 *	digits, a borrow and the leading digits.
 */

#ifndef DUZEROR_DECNUM_KERNELS_COUNT_H
#define DUZEROR_DECNUM_KERNELS_COUNT_H

#include "decnum/platform.h"

#include <stdint.h>

/*
 * T(k) for k = 0 to 9 at top[k + 1], with T(-1), T(10) and T(11) as
 * bounds that every X passes or none does, and the candidates' middle by
 * a reciprocal of E + 1 (exact, as 100 W + E stays below 2^14), its
 * factor 100 and the term E - 89 folded in beforehand.
 */
struct DecNumDigitCount {
    int32_t top[13];
    uint64_t scale, offset;     /* 100 and E - 89 times the reciprocal */

    /* The divisor's leading digits here; T(k) is tabled by the caller. */
    void Prepare(const char *b, int lb)
    {
        const int32_t e = 100 * (b[0] - '0') + 10 * (b[1] - '0') + (lb > 2 ? b[2] - '0' : 0);
        const uint64_t inv = ((1ull << 32) + e) / (e + 1);
        scale = 100 * inv;
        offset = (uint64_t) (e - 89) * inv;
        /* One multiplication a digit: kept from being split into the
         * reciprocal's and a few additions for the 100, which is longer. */
        DUZEROR_OPAQUE(scale);
        top[0] = -(1 << 20);
        top[11] = top[12] = 1 << 20;
    }

    /* The first candidate's successor, c, for W. */
    inline int Middle(int32_t W) const
    {
        return (int) (((uint64_t) W * scale + offset) >> 32);
    }

    /* The digit for X = 10 W + s; W becomes X - T(q), without a branch
     * that would guess the digit. */
    inline int Digit(int32_t *W, int32_t s) const
    {
        const int32_t Y = 10 * *W;
        const int c = Middle(*W);
        const int e1 = s >= top[c + 1] - Y;
        const int e2 = s >= top[c + 2] - Y;
        *W = s + Y - top[c] - ((top[c + 1] - top[c]) & -e1) - ((top[c + 2] - top[c + 1]) & -e2);
        return c - 1 + e1 + e2;
    }

    /* T(q) == X but the lower columns of q b are the larger: one fewer. */
    inline int Fewer(int32_t *W, int q) const
    {
        *W += top[q + 1] - top[q];
        return q - 1;
    }
};

#endif /* DUZEROR_DECNUM_KERNELS_COUNT_H */
