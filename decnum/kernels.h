/*
 * kernels.h --
 *
 *	The inner loops of the number core: digit-run addition and
 *	subtraction and the column sums of a product.  Each has a portable
 *	version and, on x86-64 built with DUZEROR_SIMD, an AVX2 version that
 *	the loader picks when the processor has AVX2.  Internal to decnum/.
 */

#ifndef DUZEROR_DECNUM_KERNELS_H
#define DUZEROR_DECNUM_KERNELS_H

#include <stdint.h>
#include <string.h>

/*
 * Subtracts the digit run m (lm ASCII digits) from the digit run r (lr
 * digits), right-aligned, in place.  The caller guarantees lr >= lm and
 * r >= m as numbers, so no borrow leaves the top digit.
 */
void DecNumSubRuns(char *r, int lr, const char *m, int lm);

/*
 * Column runs: digit values 0 to 9, least significant column first, the
 * working layout of the long division.
 *
 * DecNumToColumns writes the n ASCII digits at `digits` (most significant
 * first) to col as such a run, col[0] being the last digit.
 */
void DecNumToColumns(uint8_t *col, const char *digits, int n);

/*
 * out = x + y, column runs, over the columns 0 to n rounded up to a whole
 * block of 32: x and y hold zeros there past their digits, out has room
 * for it, and the sum fits (a carry out of the last block is dropped).
 */
void DecNumAddColumns(uint8_t *out, const uint8_t *x, const uint8_t *y, int n);

/*
 * r[lo, lo + n) -= m[0, n), column runs, where that part of r is at least
 * m and r holds zeros from lo + n on.  Columns of r below lo are read and
 * written back unchanged, and so are the zeros above, so the kernel may
 * take whole blocks of 32 laid on fixed places (and read a block also
 * eight columns lower, inside the one below it): r is 32-byte aligned
 * with room to lo + n + 64, and m has 32 zeros below it and zeros up to
 * n + 64.  With the blocks on the
 * same addresses from one subtraction to the next, the processor hands
 * each stored block straight to the next load of it.
 */
void DecNumSubColumns(uint8_t *r, int lo, int n, const uint8_t *m);

/*
 * The long division's digit loop on column runs, from quotient digit
 * lb - 1 to la - 1 (the ones before are zeros): rem is the dividend as a
 * column run laid out for DecNumSubColumns, mult[1] to mult[9] the
 * divisor's multiples (lb >= 2 digits), each as the subtraction reads it.
 * Writes the quotient digits to quot[lb - 1] to quot[la - 1] as ASCII and
 * returns 1, or returns 0 and writes nothing where there is no such
 * version (the portable build); the caller then runs its own loop.
 */
int DecNumDivColumns(uint8_t *rem, int la, int lb, const uint8_t *const *mult, char *quot);

/*
 * Three-way comparison of the column runs x and y of n columns each
 * (leading zeros allowed), from the most significant column down; eight
 * columns a word, where the highest differing byte decides.
 */
inline int DecNumCompareColumns(const uint8_t *x, const uint8_t *y, int n)
{
    int k = n;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; k >= 8; k -= 8) {
        uint64_t u, v;
        memcpy(&u, x + k - 8, 8);
        memcpy(&v, y + k - 8, 8);
        if (u != v) {
            const int top = (63 - __builtin_clzll(u ^ v)) >> 3;
            return x[k - 8 + top] < y[k - 8 + top] ? -1 : 1;
        }
    }
#endif
    while (k > 0) {
        --k;
        if (x[k] != y[k]) {
            return x[k] < y[k] ? -1 : 1;
        }
    }
    return 0;
}

/*
 * The long division's quotient digits, estimated from the leading digits
 * as by hand: the divisor's first two digits D against the remainder's
 * top three columns R, the remainder counted as lb + 1 columns wide
 * (leading zeros included), so that R ends at the same place as D.  The
 * true digit lies between R / (D + 1) and R / D; when the divisor has
 * just the two digits, R / D is exact.  The remainder is below ten times
 * the divisor, so R is below 10 (D + 1), and with D >= 10 the two bounds
 * differ by R / (D (D + 1)) < 1: by at most one, and mostly not at all;
 * only then does one comparison with a multiple decide.
 *
 * R / D and R / (D + 1) as a multiplication and a shift: with
 * M = ceil(2^32 / D), R * M / 2^32 exceeds R / D by less than
 * R / 2^32 < 2^-22, while R / D falls short of the next integer by at
 * least 1 / D > 2^-7; so the floor is exact for R < 10^3, D < 10^2.
 */
struct DecNumColumnEstimate {
    uint64_t inv, invNext;
    bool exact;

    /* lead = D, for a divisor of lb >= 2 digits.  (Set up by a member
     * function, not a constructor: Clang, unoptimised, calls a constructor
     * variant it does not emit from a function built for AVX2.) */
    inline void Prepare(uint32_t lead, int lb)
    {
        inv = ((1ull << 32) + lead - 1) / lead;
        invNext = ((1ull << 32) + lead) / (lead + 1);
        exact = (lb == 2);
    }

    /* The digit of the remainder that is the lb + 1 columns of the run rem
     * from column lo up, against mult[1] to mult[9]. */
    inline int Digit(const uint8_t *rem, int lo, int lb, const uint8_t *const *mult) const
    {
        const uint8_t *top = rem + lo + lb;
        const uint64_t r = top[0] * 100u + top[-1] * 10u + top[-2];
        int q = (int) ((r * inv) >> 32);
        q = q > 9 ? 9 : q;
        if (!exact && q != (int) ((r * invNext) >> 32)) {
            q -= DecNumCompareColumns(mult[q], rem + lo, lb + 1) > 0;
        }
        return q;
    }
};

/*
 * Writes the sum of the digit runs x (lx digits) and y (ly digits), with
 * lx >= ly, so that it ends just before `end`, and returns its length (lx
 * or lx + 1).  The caller leaves room for lx + 1 digits before `end`; the
 * runs may overlap that room only if they lie at or after `end`.
 */
int DecNumAddRuns(char *end, const char *x, int lx, const char *y, int ly);

/*
 * Column sums of a product: col[k] = sum of x[i] * y[j] over i + j = k,
 * for k < lx + ly, where x and y hold digit values 0 to 9, least
 * significant first.  Requires 1 <= ly <= lx and lx + ly <= 1023, so that
 * a column (at most 511 products of at most 81) fits 16 bits.  col has
 * room for lx + ly + 16 entries; the entries past lx + ly are scratch.
 */
void DecNumMulColumns(const uint8_t *x, int lx, const uint8_t *y, int ly,
                      uint16_t *col);

/*
 * Long division by a divisor b of 2 to 127 digits (lb of them, no leading
 * zero) with the remainder kept in machine words or registers, eight or 32
 * digits apiece, and each quotient digit counted from the remainder's three
 * leading columns: for la >= lb, writes the quotient digits of a / b from
 * place lb - 1 to la - 1 to quot[lb - 1] on (the first lb - 1 are zeros and
 * are not written) and returns 1.  a and b are read in whole words of
 * eight, up to 16 bytes from their start even when shorter (the digit
 * arrays of DecNum records).  Returns 0 and writes nothing where there is
 * no such version (the portable build); the caller then runs its general
 * loop.
 */
int DecNumDivWindow(const char *a, int la, const char *b, int lb, char *quot);

/*
 * Copies the n bytes at src to dst (n >= 1; the two do not overlap) and
 * returns 0 when every one of them is an ASCII digit, 1 otherwise: the
 * parser's check and copy in one pass over the text.
 */
int DecNumCopyDigits(char *dst, const char *src, int n);

/* True when the AVX2 versions are in use (for the tests' report). */
int DecNumSimdActive(void);

#endif /* DUZEROR_DECNUM_KERNELS_H */
