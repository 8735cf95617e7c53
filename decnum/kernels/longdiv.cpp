/*
 * longdiv.cpp --
 *
 *	Long division by a divisor of any length (2 digits and up; the
 *	selector in decnum.cpp sends it those of 128 digits and more, and
 *	16 to 127 on the portable table), the school method on column runs:
 *	digit values, least significant column first, so that blocks need no
 *	turning round and no ASCII bias.  Only the quotient digits come out
 *	most significant first, as ASCII.
 *
 *	The divisor's multiples 1 to 9 are made once by addition (the recipe
 *	in words.h).  The dividend is copied in whole as a column run, so that
 *	bringing down its next digit moves the low end of the remainder by one
 *	column and nothing is ever shifted: after dividend digit p (counted
 *	from the most significant, as the quotient digits are), the remainder
 *	is the lb + 1 columns from column la - 1 - p up.  Above them are zeros:
 *	digits used up, and the room above the dividend, which the first
 *	remainders and the subtraction read.  A remainder of fixed width needs
 *	no tracking of its leading zeros, and the loop takes the same path for
 *	every digit.
 *
 *	Each quotient digit is estimated from the leading digits as by hand
 *	(ColumnEstimate below), and the multiple subtracted: portable, in
 *	64-bit words of eight columns with the bias-246 trick; AVX2, in 64-bit
 *	lanes of eight, from the top block down, with the borrow into each
 *	lane read from the eight columns below it as one word comparison (see
 *	SubColumnsAvx2).  The estimate misses on about one digit in nine for
 *	random divisors, and such a digit costs most of its time in the
 *	comparison.
 */

#include "decnum/kernels/words.h"

using namespace decnum_words;

namespace {

const int kCap = 1023;
/* Zeros kept on either side of the runs, for whole blocks. */
const int kPad = 32;
/* A row: up to 1024 columns (nine times a divisor of 1023 digits fits as
 * well), with kPad zeros below and room above, as the subtraction reads
 * it. */
const int kRow = kPad + kCap + 1 + 2 * kPad;

/*
 * Three-way comparison of the column runs x and y of n columns each
 * (leading zeros allowed), from the most significant column down; eight
 * columns a word, where the highest differing byte decides.
 */
inline int CompareColumns(const uint8_t *x, const uint8_t *y, int n)
{
    int k = n;
    for (; k >= 8; k -= 8) {
        const uint64_t u = LoadLittle(x + k - 8);
        const uint64_t v = LoadLittle(y + k - 8);
        if (u != v) {
            const int top = TopByte(u ^ v);
            return x[k - 8 + top] < y[k - 8 + top] ? -1 : 1;
        }
    }
    while (k > 0) {
        --k;
        if (x[k] != y[k]) {
            return x[k] < y[k] ? -1 : 1;
        }
    }
    return 0;
}

/*
 * The quotient digits, estimated from the leading digits as by hand: the
 * divisor's first two digits D against the remainder's top three columns
 * R, the remainder counted as lb + 1 columns wide (leading zeros
 * included), so that R ends at the same place as D.  The true digit lies
 * between R / (D + 1) and R / D; when the divisor has just the two digits,
 * R / D is exact.  The remainder is below ten times the divisor, so R is
 * below 10 (D + 1), and with D >= 10 the two bounds differ by
 * R / (D (D + 1)) < 1: by at most one, and mostly not at all; only then
 * does one comparison with a multiple decide.
 *
 * R / D and R / (D + 1) as a multiplication and a shift: with
 * M = ceil(2^32 / D), R * M / 2^32 exceeds R / D by less than
 * R / 2^32 < 2^-22, while R / D falls short of the next integer by at
 * least 1 / D > 2^-7; so the floor is exact for R < 10^3, D < 10^2.
 */
struct ColumnEstimate {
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
            q -= CompareColumns(mult[q], rem + lo, lb + 1) > 0;
        }
        return q;
    }
};

/*
 * The division's working rows: the dividend as a column run (rem) and the
 * divisor's multiples (mult[1] to mult[9]), each with kPad zeros below and
 * zeros above, 32-byte aligned as the AVX2 subtraction wants them.
 */
struct Rows {
    alignas(32) uint8_t remRoom[kRow];
    alignas(32) uint8_t room[10][kRow];
    const uint8_t *mult[10];
    uint8_t *rem;
    ColumnEstimate estimate;
};

/*
 * Fills the rows for a / b with the given kernels: toColumns writes n
 * ASCII digits as a column run; addColumns forms out = x + y over the
 * columns 0 to n rounded up to a whole block of 32 (x and y hold zeros
 * there past their digits, out has room, a carry out of the last block is
 * dropped).
 */
void SetUp(Rows *rows, const char *a, int la, const char *b, int lb,
           void (*toColumns)(uint8_t *, const char *, int),
           void (*addColumns)(uint8_t *, const uint8_t *, const uint8_t *, int))
{
    memset(rows->room[1], 0, kRow);
    toColumns(rows->room[1] + kPad, b, lb);
    rows->mult[1] = rows->room[1] + kPad;
    for (int k = 2; k <= 9; ++k) {
        uint8_t *row = rows->room[k] + kPad;
        memset(rows->room[k], 0, kPad);
        memset(row + lb + 1, 0, (size_t) (kRow - kPad - lb - 1));
        /* The blocks reach column lb (the one the sum may grow into) and
         * write zeros above it, which the memset above covers.  0 b is
         * never a half of a multiple made here. */
        addColumns(row, rows->mult[kHalves[k][0]], rows->mult[kHalves[k][1]], lb + 1);
        rows->mult[k] = row;
    }
    rows->rem = rows->remRoom + kPad;
    memset(rows->remRoom, 0, kRow);
    toColumns(rows->rem, a, la);
    rows->estimate.Prepare((uint32_t) (10 * (b[0] - '0') + (b[1] - '0')), lb);
}

void ToColumnsPortable(uint8_t *col, const char *digits, int n)
{
    for (int k = 0; k < n; ++k) {
        col[k] = (uint8_t) (digits[n - 1 - k] - '0');
    }
}

void AddColumnsPortable(uint8_t *out, const uint8_t *x, const uint8_t *y, int n)
{
    unsigned carry = 0;
    for (int k = 0; k < ((n + 31) & ~31); k += 8) {
        StoreLittle(out + k, AddDigitWords(LoadLittle(x + k), LoadLittle(y + k), &carry));
    }
}

/*
 * r[lo, lo + n) -= m[0, n), where that part of r is at least m: r - m as
 * r + (9 - m) + 1, whose decimal carry is the absence of a borrow, words
 * of eight from lo on.  The zeros of r above the part stay zeros (m has
 * zeros there, and no borrow leaves the part).
 */
void SubColumnsPortable(uint8_t *r, int lo, int n, const uint8_t *m)
{
    unsigned carry = 1;
    for (int k = 0; k < n; k += 8) {
        StoreLittle(r + lo + k, AddDigitWords(LoadLittle(r + lo + k),
                                              9 * kOnes - LoadLittle(m + k), &carry));
    }
}

#if DECNUM_AVX2

DECNUM_WITH_AVX2 void ToColumnsAvx2(uint8_t *col, const char *digits, int n)
{
    int k = 0;
    for (; k + 32 <= n; k += 32) {
        const __m256i v = _mm256_loadu_si256((const __m256i *) (digits + n - 32 - k));
        _mm256_storeu_si256((__m256i *) (col + k),
                            _mm256_sub_epi8(Reverse(v), _mm256_set1_epi8('0')));
    }
    ToColumnsPortable(col + k, digits, n - k);
}

DECNUM_WITH_AVX2 void AddColumnsAvx2(uint8_t *out, const uint8_t *x, const uint8_t *y, int n)
{
    unsigned carry = 0;
    for (int k = 0; k < n; k += 32) {
        _mm256_storeu_si256((__m256i *) (out + k),
                            AddColumnBlock(_mm256_loadu_si256((const __m256i *) (x + k)),
                                           _mm256_loadu_si256((const __m256i *) (y + k)), &carry));
    }
}

/*
 * A block's own borrows, moved up one lane: -1 where a lane of the
 * differences d (r - m lane by lane) went negative.  Only the lowest
 * block of a subtraction takes its borrows so (see below).
 */
DECNUM_WITH_AVX2 inline __m256i OwnBorrows(__m256i d)
{
    return _mm256_permute4x64_epi64(_mm256_cmpgt_epi64(_mm256_setzero_si256(), d), 0x93);
}

/*
 * Finishes the block at rk from its differences d and the borrow into
 * each lane (-1 where it comes): a column that went below zero, left 246
 * too high as a byte, gets 10 back (as bytes, min(e, e + 10) is e + 10
 * exactly when e is negative).  A lane of equal digits that is sent a
 * borrow should have passed it on: its place is noted.  It is the one
 * lane whose sign the borrow turns: taking 0 or 1 off d makes it negative
 * only from d == 0, so the sign bits of e ^ d find it.
 */
DECNUM_WITH_AVX2 inline void SettleBlock(uint8_t *rk, __m256i d, __m256i in, int k,
                                  uint16_t *late, int *nLate)
{
    const __m256i e = _mm256_add_epi64(d, in);
    const uint32_t missed = (uint32_t) _mm256_movemask_pd(
        _mm256_castsi256_pd(_mm256_xor_si256(e, d)));
    if (DECNUM_UNLIKELY(missed != 0)) {
        for (int lane = 0; lane < 4; ++lane) {
            if (missed >> lane & 1) {
                late[(*nLate)++] = (uint16_t) (k + 8 * lane + 8);
            }
        }
    }
    _mm256_store_si256((__m256i *) rk, _mm256_min_epu8(e, _mm256_add_epi8(e, _mm256_set1_epi8(10))));
}

/*
 * r[lo, lo + n) -= m[0, n), as SubColumnsPortable, on whole blocks of 32
 * laid on fixed places: columns of r below lo are read and written back
 * unchanged, and so are the zeros above, and a block is also read eight
 * columns lower, inside the one below it.  So r is 32-byte aligned with
 * room to lo + n + 64, and m has 32 zeros below it and zeros up to n + 64
 * (the Rows give both).  With the blocks on the same addresses from one
 * subtraction to the next, the processor hands each stored block straight
 * to the next load of it.
 *
 * r -= m, eight digits a 64-bit lane, four lanes a block of 32 columns.
 * One 64-bit subtraction per lane does the school method inside it: a
 * column that goes below zero borrows from the next byte, which is the
 * next column.  A lane borrows out when its top byte went negative, its
 * sign bit.
 *
 * Between lanes the borrow is taken as the one that the lane below makes
 * on its own, with no borrow in: right unless that lane is all zeros
 * (equal digits) and a borrow does come in, when it should pass the
 * borrow on.  Eight equal digits are rare in a remainder against a
 * multiple, so all lanes go side by side with no chain from block to
 * block, and each such lane is noted; every one of them left the value
 * high by one unit of the lane above it, which is taken off at the end.
 * The borrows into a block's lanes are read straight from the digits:
 * loaded from eight columns lower (k - 8), r and m have each lane's lower
 * neighbour in its place, and that lane borrows when r < m there, eight
 * digits compared as one word (a digit a byte, the most significant in
 * the top byte, so the word order is the digits' order).  That costs two
 * loads instead of moving the signs across the register and from block
 * to block; only the lowest block, which nothing lies under, moves its
 * own.
 *
 * The blocks go from the one that holds column lo + n - 1 down to the one
 * that holds column lo, with m read shifted to line up with lo: its zeros
 * meet the columns below the window, which come out as they were (they
 * make no borrow).  Top first, because the next quotient digit is read
 * from the top columns: with them stored first, its estimate overlaps
 * the work on the lower blocks instead of waiting for all of it.  Going
 * down, the run eight columns lower is still as it was when read.
 */
DECNUM_WITH_AVX2 inline DECNUM_ALWAYS_INLINE void SubColumnsAvx2(uint8_t *r, int lo, int n,
                                                     const uint8_t *m)
{
    const int from = lo & ~31;
    int k = (lo + n - 1) & ~31;
    const uint8_t *const mk = m - lo;    /* m's column for r's column k */
    uint16_t late[4 * 36];              /* where a borrow arrives late */
    int nLate = 0;
    const __m256i zero = _mm256_setzero_si256();
    for (; k > from; k -= 32) {
        const __m256i d = _mm256_sub_epi64(_mm256_load_si256((const __m256i *) (r + k)),
                                           _mm256_loadu_si256((const __m256i *) (mk + k)));
        /* Lane by lane, the run eight columns lower against m there. */
        const __m256i in = _mm256_cmpgt_epi64(_mm256_loadu_si256((const __m256i *) (mk + k - 8)),
                                              _mm256_loadu_si256((const __m256i *) (r + k - 8)));
        SettleBlock(r + k, d, in, k, late, &nLate);
    }
    const __m256i d = _mm256_sub_epi64(_mm256_load_si256((const __m256i *) (r + k)),
                                       _mm256_loadu_si256((const __m256i *) (mk + k)));
    SettleBlock(r + k, d, _mm256_blend_epi32(OwnBorrows(d), zero, 0x03), k, late, &nLate);
    /* The late borrows, each run on through the zeros above it; the
     * value stays at least the true one, so each stops inside it. */
    for (int i = 0; i < nLate; ++i) {
        uint8_t *p = r + late[i];
        while (*p == 0) {
            *p++ = 9;
        }
        --*p;
    }
}

#endif /* DECNUM_AVX2 */

} // namespace

void DecNumDivColumnsPortable(const char *a, int la, const char *b, int lb, char *quot)
{
    DECNUM_REQUIRE(lb >= 2 && lb <= 1023 && la >= lb && la <= 1023);
    Rows rows;
    SetUp(&rows, a, la, b, lb, ToColumnsPortable, AddColumnsPortable);
    /* Copied out of the rows, whose bytes the subtraction writes, so that
     * they stay in registers.  The first lb - 1 digits are below the
     * divisor: quotient zeros, neither written nor skipped one by one. */
    const ColumnEstimate estimate = rows.estimate;
    uint8_t *const rem = rows.rem;
    const uint8_t *const *const mult = rows.mult;
    for (int pos = lb - 1; pos < la; ++pos) {
        const int lo = la - 1 - pos;
        const int q = estimate.Digit(rem, lo, lb, mult);
        quot[pos] = (char) ('0' + q);
        if (q != 0) {
            SubColumnsPortable(rem, lo, lb + 1, mult[q]);
        }
    }
}

#if DECNUM_AVX2

/*
 * The same loop with the AVX2 subtraction in line: no call per quotient
 * digit, and the constants stay in registers from one digit to the next.
 * (Written out again rather than shared through a template: the AVX2
 * subtraction can be inlined only into a function built for AVX2, and a
 * flattened shared loop measured slower.)
 */
DECNUM_WITH_AVX2 void DecNumDivColumnsAvx2(const char *a, int la, const char *b, int lb,
                                           char *quot)
{
    DECNUM_REQUIRE(lb >= 2 && lb <= 1023 && la >= lb && la <= 1023);
    Rows rows;
    SetUp(&rows, a, la, b, lb, ToColumnsAvx2, AddColumnsAvx2);
    /* Copied out of the rows, whose bytes the subtraction writes, so that
     * they stay in registers.  The first lb - 1 digits are below the
     * divisor: quotient zeros, neither written nor skipped one by one. */
    const ColumnEstimate estimate = rows.estimate;
    uint8_t *const rem = rows.rem;
    const uint8_t *const *const mult = rows.mult;
    for (int pos = lb - 1; pos < la; ++pos) {
        const int lo = la - 1 - pos;
        const int q = estimate.Digit(rem, lo, lb, mult);
        quot[pos] = (char) ('0' + q);
        if (q != 0) {
            SubColumnsAvx2(rem, lo, lb + 1, mult[q]);
        }
    }
}

#endif /* DECNUM_AVX2 */
