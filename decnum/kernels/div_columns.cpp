/*
 * div_columns.cpp --
 *
 *	divColumns: long division by a divisor of any length (2 digits and
 *	up), the school method with the borrows left for later.  The selector
 *	in div.cpp sends it every quotient of DECNUM_DIV_COLUMNS_QUOTIENT_MIN
 *	digits or more, and the shorter ones by divisors longer than
 *	DECNUM_DIV_REGISTERS_MAX (and on the portable table, longer than
 *	DECNUM_DIV_WORDS_MAX).
 *
 *	The remainder is kept as columns of 16-bit signed sums, least
 *	significant first: subtracting q b takes q times each divisor digit
 *	off its column, one vector subtraction per 16 columns and no borrow
 *	passed between them, and nothing is carried until a digit needs it.
 *	Such a column has lost at most 81 per step since it entered the
 *	window, and it is in the window for at most min(lb, la - lb + 1) <=
 *	512 steps (as la <= 1023), so it lies between -81 * 512 and 9: fewer
 *	values than 16 bits tell apart, and it is read back from its 16 bits
 *	exactly even where the sum has wrapped.  The dividend is laid out in
 *	whole, so that bringing down its next digit moves the window's low end
 *	by one column and nothing is ever shifted: for quotient digit p
 *	(counted from the most significant), the window is the lb + 1 columns
 *	from column la - 1 - p up, and whatever lies above it belongs to it
 *	as well.
 *
 *	The quotient digits come from the window's leading part, kept exactly
 *	as a machine integer of a few leading digits: V, the value of its
 *	columns from t = lb - 9 up (ten columns, and whatever lies above),
 *	against the divisor's leading nine digits Dt = floor(b / 10^t).  The
 *	columns below t add L to the window's value Y = V 10^t + L, where each
 *	has lost at most 81 for each of its places above the window's bottom,
 *	so that -9 t 10^t < L < 10^t.  Hence the digit q = floor(Y / b) lies
 *	between floor((V - 9 t) / (Dt + 1)) and h = floor(V / Dt); these differ
 *	by less than V / Dt^2 + 9 t / Dt < 10^-4, so they are nearly always
 *	the same digit: exactly when V is at least h (Dt + 1) + 9 t, which
 *	is tabled for each h, so that the check is one load and one
 *	comparison off the chain from one digit to the next.  Otherwise one
 *	exact comparison, the columns carried, picks h or h - 1.  (Y < 10 b
 *	makes V < 10 (Dt + 1) + 9 t, so h is at most 10, and 10 means 9 where
 *	the lower bound is 9.)  After the step V follows without a look at the
 *	columns above: subtracting q b takes q Dt off it, and the window moving
 *	down one column brings in column t - 1, so V' = 10 V + r - q E, with
 *	E the divisor's leading ten digits and r that column's sum before the
 *	step.  V, E and Dt stay below 2^35; floor(x / Dt) is the high half of
 *	x times ceil(2^64 / Dt), which exceeds x / Dt by less than
 *	x / 2^64 < 10^-9 <= 1 / Dt.
 *
 *	The digits go in groups of G (four, or eight, below), and a group's
 *	subtractions are one pass over the columns: q_i b on the window from
 *	lo - i, for i < G.  Digit i's V takes the window's column t - 1 as the
 *	digits before it leave it: column t - 1 - i before the group, less q_j
 *	times the divisor digit that meets it in window lo - j.  Where a digit
 *	after the first needs the exact comparison, the digits before it are
 *	subtracted first, so that the comparison sees the columns as they are,
 *	and the group ends with it.  The last few digits go one at a time, and
 *	the very last one's subtraction is not made: nothing reads the
 *	remainder after it.  A divisor of fewer than 9 + G digits (V's update
 *	needs the divisor's columns t - 1 to t - G) and the dividend both get
 *	the zeros it lacks put after them, which leaves the quotient as it
 *	was.
 *
 *	Divisors of up to DECNUM_DIV_COLUMNS_PAIRS_MAX digits take the
 *	quotient two digits a step, which halves the chain from digit to
 *	digit: the pair Q = floor(Y / b), below 100 (the remainder before it
 *	is below b), of the window Y from one column further down, and Q b
 *	taken off as Q times each divisor digit, at most 891 a column.  A
 *	column meets at most 64 such steps (lb / 2 rounded up), so it lies
 *	between -891 * 64 and 9 and is read back from its 16 bits as before.
 *	The leading part is then W, the value of the window's columns from
 *	t = lb - 8 up, against the divisor's leading eight digits Dt: eight,
 *	not nine, so that W Dt stays below 2^64 (W is below 100 (Dt + 1) +
 *	50 t) and floor(W / Dt) is still the high half of W ceil(2^64 / Dt).
 *	A column below t has lost at most 891 for each two of its places
 *	above the window's bottom, so that -50 t 10^t < L < 10^t, and Q lies
 *	between floor((W - 50 t) / (Dt + 1)) and h = floor(W / Dt), with the
 *	same table of least values (h up to 100) and the same exact
 *	comparison where they differ.  W follows as W' = 100 W + 10 r + r' -
 *	Q E, r and r' the two columns the window brings in: a step is one
 *	multiplication for the estimate and one for the update, as for one
 *	digit.  A group is two pairs; an odd count of quotient digits starts
 *	one place early, on a zero; divisors of fewer than 12 digits get
 *	zeros after them.
 *
 *	Portable: groups of four; the rows q b (q = 0 to 9) made once, as
 *	16-bit columns, and each pass one loop over the columns subtracting
 *	four rows, which the compiler runs on vectors of whatever width the
 *	target has; by pairs, a pass multiplies the divisor's row by each
 *	pair instead.
 *
 *	AVX2: blocks of 16 columns on fixed places of the remainder, top first
 *	(the next digits are read from the top).  Column c of a pass takes off
 *	the sum of q_i b_(c - lo + i), two terms of which, for digits (x, y),
 *	are x b_m + y b_m+1: so the divisor is laid out once as 16-bit pairs
 *	(b_m, b_m+1), and one vpmaddubsw of sixteen such pairs against the
 *	broadcast (x, y) gives those two terms for sixteen columns (at most
 *	162 each, and 648 for a group).  No multiples of the divisor are made,
 *	so the division needs only the remainder and the divisor's two
 *	layouts, some 6 KB of stack.  Groups of eight from
 *	DECNUM_DIV_COLUMNS_EIGHT_MIN divisor digits on, where a pass's columns
 *	outweigh the more products a group's leading columns then take; four
 *	below.  By pairs the layout is of (b_m, b_m+2), the columns that
 *	the two pairs of a group, two places apart, put together, and one
 *	vpmaddubsw against the broadcast (Q, Q') takes both off (at most
 *	1782 a column).
 */

#include "decnum/kernels.h"
#include "decnum/kernels/words.h"
#include "decnum/thresholds.h"

namespace {

/* The sum held in a column's 16 bits, which lies between -65526 and 9. */
inline int32_t ColumnSum(int16_t raw)
{
    return 9 - (int32_t) (uint16_t) (9 - raw);
}


/*
 * The remainder's columns: the dividend's la columns after `shift` zeros,
 * and 48 zeros above (whose columns may start past the zeros put after a
 * short divisor), so that a pass may take whole blocks of 16 on fixed
 * places: the columns outside the window take zeros off.
 */
const int kRemColumns = 1024 + 16 + 48;

void LayOutDividend(int16_t *rem, const char *a, int la, int shift)
{
    for (int c = 0; c < shift; ++c) {
        rem[c] = 0;
    }
    for (int c = 0; c < la; ++c) {
        rem[shift + c] = (int16_t) (a[la - 1 - c] - '0');
    }
    for (int c = shift + la; c < shift + la + 48; ++c) {
        rem[c] = 0;
    }
}

/* Whether the window from lo (columns lo to la - 1, and zeros above) is
 * at least q b, for a divisor of lb columns, column j at col[j]: their
 * difference carried from column lo up. */
template <class Column>
bool WindowAtLeast(const int16_t *rem, int lo, int la, const Column *col, int q, int lb)
{
    int64_t carry = 0;
    for (int c = lo; c < la; ++c) {
        const int64_t v = ColumnSum(rem[c]) - (c - lo < lb ? q * col[c - lo] : 0) + carry;
        carry = v >= 0 ? v / 10 : -((9 - v) / 10);
    }
    return carry >= 0;
}

/*
 * The division, S quotient digits a step (one or two: see the top of the
 * file) and G digits a group (at most 8), for a Pass kernel that makes
 * the passes: LayOut(rem, a, la, shift) lays out the dividend,
 * Prepare<S>(b, lb, shift) the divisor, Column() gives its columns from
 * column 0, Run<S, N>(rem, lo, lb, q) subtracts the N steps' multipliers
 * q[0] to q[N - 1] (digits, or pairs below 100) on the windows from lo
 * down to lo - S (N - 1), and Some<S>(...) the same for a count n known
 * only when it runs.
 */
template <int S, int G, class Pass>
inline DUZEROR_ALWAYS_INLINE void Divide(const char *a, int la, const char *b, int lb,
                                        char *quot)
{
    const int kLead = 10 - S;   /* the digits of Dt */
    const int kSteps = G / S;   /* steps a group */
    const int kBase = S == 1 ? 10 : 100;
    const int from = kLead + G; /* divisors shorter than this get zeros after them */
    const int shift = lb < from ? from - lb : 0;
    int32_t lead[9 + 8];        /* the divisor's leading digits */
    for (int i = 0; i < from; ++i) {
        lead[i] = i < lb ? b[i] - '0' : 0;
    }
    alignas(32) int16_t rem[kRemColumns];
    Pass pass;
    pass.LayOut(rem, a, la, shift);
    pass.template Prepare<S>(b, lb, shift);
    /* Quotient digits go from place lb - 1 on, counted before the zeros
     * put after the operands; digit pos of the padded division to
     * out[pos - (lb - 1)] once lb counts them. */
    char *const out = quot + lb - 1;
    la += shift;
    lb += shift;

    const int t = lb - kLead;
    uint64_t dt = 0;
    for (int i = 0; i < kLead; ++i) {
        dt = dt * 10 + (uint64_t) lead[i];
    }
    int64_t e = (int64_t) dt;   /* the divisor's leading ten digits */
    for (int i = kLead; i < 10; ++i) {
        e = e * 10 + lead[i];
    }
    const uint64_t inv = ~0ull / dt + 1;
    /* The step's multiplier is h = floor(V / Dt) unless V < least[h] =
     * h (Dt + 1) + slack t, where the lower bound falls below h: never for
     * h = 0, always for h = kBase, which is kBase - 1 unless V < least[kBase
     * - 1]. */
    int64_t least[kBase + 1];
    least[0] = INT64_MIN;
    for (int h = 1; h < kBase; ++h) {
        least[h] = h * ((int64_t) dt + 1) + (S == 1 ? 9 : 50) * (int64_t) t;
    }
    least[kBase] = INT64_MAX;
    auto high = [&](int64_t v) { return (int64_t) DuzerorMulHigh((uint64_t) v, inv); };
    /* The multiplier where the bounds differ: h - 1 or h (at most kBase -
     * 1), by the exact comparison on the window from lo as the columns
     * hold it. */
    auto choose = [&](int h, int lo) {
        const int q = h >= kBase ? kBase - 1 : h;
        return WindowAtLeast(rem, lo, la, pass.Column(), q, lb) ? q : q - 1;
    };
    auto put = [&](int pos, int q) {
        if (S == 1) {
            out[pos - (lb - 1)] = (char) ('0' + q);
        } else {
            const int tens = (q * 205) >> 11;
            out[pos - (lb - 1)] = (char) ('0' + tens);
            out[pos + 1 - (lb - 1)] = (char) ('0' + q - 10 * tens);
        }
    };

    /* The first window: the dividend's top lb + S - 1 columns and a zero
     * above; an odd count of digits in pairs starts one place early, on a
     * zero that is not written. */
    int pos = S == 2 && (la - lb + 1) % 2 != 0 ? lb - 2 : lb - 1;
    int lo = la - S - pos;
    int64_t v = 0;
    for (int c = la - 1; c >= lo + t; --c) {
        v = v * 10 + rem[c];
    }
    /* One step alone; after the last one nothing reads the remainder. */
    auto alone = [&](int pos, int lo) {
        int q = (int) high(v);
        if (DUZEROR_UNLIKELY(v < least[q])) {
            q = q == kBase && v >= least[kBase - 1] ? kBase - 1 : choose(q, lo);
        }
        if (S == 1 || pos >= lb - 1) {
            put(pos, q);
        } else {
            out[0] = (char) ('0' + q);  /* below 10: the window is below 10 b */
        }
        if (pos + S < la) {
            v = kBase * v - q * e + ColumnSum(rem[lo + t - 1]) * (kBase / 10)
                + (S == 2 ? ColumnSum(rem[lo + t - 2]) : 0);
            pass.template Run<S, 1>(rem, lo, lb, &q);
        }
    };
    if (S == 2 && pos < lb - 1) {
        alone(pos, lo);
        pos += S;
        lo -= S;
    }
    while (pos + G - 1 < la) {
        /* Column t - 1 - m of the first window as the steps before it
         * leave it. */
        int32_t r[G];
        for (int m = 0; m < G; ++m) {
            r[m] = ColumnSum(rem[lo + t - 1 - m]);
        }
        int q[kSteps];
        int i = 0;
        int64_t h = 0;
        for (; i < kSteps; ++i) {
            h = high(v);
            if (DUZEROR_UNLIKELY(v < least[h])) {
                if (h < kBase || v < least[kBase - 1]) {
                    break;
                }
                h = kBase - 1;
            }
            q[i] = (int) h;
            put(pos + S * i, (int) h);
            /* On the chain to the next step: kept scalar (as vector code,
             * under GCC 14, the whole division took half as long again). */
            DUZEROR_NO_VECTORIZE
            for (int m = S * (i + 1); m < G; ++m) {
                r[m] -= (int32_t) h * lead[kLead + m - S * i];
            }
            v = (kBase * v + (S == 1 ? r[i] : 10 * r[2 * i] + r[2 * i + 1])) - h * e;
        }
        if (i == kSteps) {
            pass.template Run<S, kSteps>(rem, lo, lb, q);
            pos += G;
            lo -= G;
            continue;
        }
        /* Step i needs the exact comparison: the steps before it are
         * subtracted first, and the group ends with it. */
        pass.template Some<S>(rem, lo, lb, q, i);
        q[i] = choose((int) h, lo - S * i);
        put(pos + S * i, q[i]);
        pass.template Run<S, 1>(rem, lo - S * i, lb, q + i);
        v = kBase * v - q[i] * e + (S == 1 ? r[i] : 10 * r[2 * i] + r[2 * i + 1]);
        pos += S * (i + 1);
        lo -= S * (i + 1);
    }
    for (; pos < la; pos += S, lo -= S) {
        alone(pos, lo);
    }
}

/*
 * Portable: the rows q b (q = 0 to 9) as 16-bit columns, with zeros for
 * 32 columns below each row and 32 above it; row q's column c at
 * rows[q][32 + c].  A pass is one plain loop over the columns, which the
 * compiler runs on vectors of whatever width the target has.
 */
struct PassPortable {
    int16_t rows[10][32 + 1024 + 32];

    void LayOut(int16_t *rem, const char *a, int la, int shift) const
    {
        LayOutDividend(rem, a, la, shift);
    }

    /* Row 1 the divisor's digits, with zeros on either side; for digit
     * steps also row 0 all zeros and each next row the last plus row 1
     * (steps by pairs read row 1 alone).  Out of line: in line, the loop
     * that makes the rows took a fifth longer where the division's code
     * placed it across a cache line. */
    template <int S>
    DUZEROR_NOINLINE void Prepare(const char *b, int lb, int shift)
    {
        if (S == 2) {
            memset(rows[1], 0, (32 + lb + shift + 32) * sizeof(int16_t));
        } else {
            memset(rows, 0, sizeof rows[0] * 2);
        }
        int16_t *const one = rows[1] + 32;
        for (int c = 0; c < lb; ++c) {
            one[shift + c] = (int16_t) (b[lb - 1 - c] - '0');
        }
        if (S == 2) {
            return;
        }
        lb += shift;
        for (int q = 2; q <= 9; ++q) {
            int16_t *row = rows[q] + 32;
            const int16_t *last = rows[q - 1] + 32;
            memset(row - 32, 0, 32 * sizeof(int16_t));
            for (int c = 0; c < lb; ++c) {
                row[c] = (int16_t) (last[c] + one[c]);
            }
            memset(row + lb, 0, 32 * sizeof(int16_t));
        }
    }

    const int16_t *Column() const { return rows[1] + 32; }

    /* N pairs Q[k] (below 100) times the divisor, on the windows from lo
     * down by two: one loop over the columns, a product of 16 bits per
     * pair and column. */
    template <int N>
    void Pairs(int16_t *rem, int lo, int lb, const int *q) const
    {
        int16_t *w = rem + lo - 2 * (N - 1);
        const int16_t *one = rows[1] + 32 - 2 * (N - 1);
        int16_t by[N];
        for (int k = 0; k < N; ++k) {
            by[k] = (int16_t) q[k];
        }
        for (int c = 0; c < lb + 2 * (N - 1); ++c) {
            int16_t s = 0;
            for (int k = 0; k < N; ++k) {
                s = (int16_t) (s + by[k] * one[c + 2 * k]);
            }
            w[c] = (int16_t) (w[c] - s);
        }
    }

    /* A whole group on a divisor of DECNUM_DIV_COLUMNS_OUT_OF_LINE digits
     * or more is called out of line: in line, with the division's state
     * around its loop, the compiler kept two of the loop's pointers on the
     * stack, which cost a fifth at 500 digits and more; below, the call
     * would cost more than it saves. */

    template <int S, int N>
    void Run(int16_t *rem, int lo, int lb, const int *q) const
    {
        if (S == 2) {
            Pairs<N>(rem, lo, lb, q);
        } else if (N == 4 && lb >= DECNUM_DIV_COLUMNS_OUT_OF_LINE) {
            Long(rem, lo, lb, q);
        } else {
            Rows<N>(rem, lo, lb, q);
        }
    }

    DUZEROR_NOINLINE void Long(int16_t *rem, int lo, int lb, const int *q) const
    {
        Rows<4>(rem, lo, lb, q);
    }

    template <int N>
    void Rows(int16_t *rem, int lo, int lb, const int *q) const
    {
        int16_t *w = rem + lo - N + 1;
        const int16_t *m0 = rows[q[0]] + 32 - (N - 1);
        const int16_t *m1 = rows[q[N > 1 ? 1 : 0]] + 32 - (N - 2);
        const int16_t *m2 = rows[q[N > 2 ? 2 : 0]] + 32 - (N - 3);
        const int16_t *m3 = rows[q[N > 3 ? 3 : 0]] + 32 - (N - 4);
        for (int c = 0; c < lb + N - 1; ++c) {
            w[c] = (int16_t) (w[c] - m0[c] - (N > 1 ? m1[c] : 0) - (N > 2 ? m2[c] : 0)
                              - (N > 3 ? m3[c] : 0));
        }
    }

    template <int S>
    void Some(int16_t *rem, int lo, int lb, const int *q, int n) const
    {
        switch (n) {
        case 3: Run<S, 3>(rem, lo, lb, q); break;
        case 2: Run<S, 2>(rem, lo, lb, q); break;
        case 1: Run<S, 1>(rem, lo, lb, q); break;
        default: break;
        }
    }
};

#if DECNUM_AVX2

/*
 * AVX2: the divisor's columns as bytes (col, column j at col[32 + j]) and
 * as 16-bit pairs (pairs[32 + m] = (b_m, b_m+1), b_m in the low byte),
 * with zeros for 32 columns below and at least 32 above; a pass takes
 * for each two digits (x, y) one vpmaddubsw of the pairs against the
 * broadcast (x, y).
 */
struct PassAvx2 {
    alignas(32) uint8_t col[32 + 1024 + 64];
    alignas(32) int16_t pairs[32 + 1024 + 32];

    DUZEROR_TARGET_AVX2 void LayOut(int16_t *rem, const char *a, int la, int shift) const
    {
        LayOutDividend(rem, a, la, shift);
    }

    template <int S>
    DUZEROR_TARGET_AVX2 void Prepare(const char *b, int lb, int shift)
    {
        memset(col, 0, sizeof col);
        uint8_t *const c0 = col + 32;
        for (int c = 0; c < lb; ++c) {
            c0[shift + c] = (uint8_t) (b[lb - 1 - c] - '0');
        }
        const int n = 32 + lb + shift + 32;
        for (int m = 0; m < n; m += 16) {
            const __m128i x = _mm_load_si128((const __m128i *) (col + m));
            const __m128i y = _mm_loadu_si128((const __m128i *) (col + m + S));
            _mm_store_si128((__m128i *) (pairs + m), _mm_unpacklo_epi8(x, y));
            _mm_store_si128((__m128i *) (pairs + m + 8), _mm_unpackhi_epi8(x, y));
        }
    }

    const uint8_t *Column() const { return col + 32; }

    template <int S, int N>
    DUZEROR_TARGET_AVX2 inline void Run(int16_t *rem, int lo, int lb, const int *q) const
    {
        const int kPairs = (N + 1) / 2;
        __m256i by[kPairs];
        for (int p = 0; p < kPairs; ++p) {
            by[p] = _mm256_set1_epi16((int16_t) (q[2 * p] | (2 * p + 1 < N ? q[2 * p + 1] << 8 : 0)));
        }
        const int from = (lo - S * (N - 1)) & ~15;
        for (int k = (lo + lb - 1) & ~15; k >= from; k -= 16) {
            /* The pairs from the window's column k - lo, which is -22 or
             * more. */
            const int16_t *w = pairs + 32 + (k - lo);
            __m256i s = _mm256_maddubs_epi16(_mm256_loadu_si256((const __m256i *) w), by[0]);
            for (int p = 1; p < kPairs; ++p) {
                s = _mm256_add_epi16(s, _mm256_maddubs_epi16(
                    _mm256_loadu_si256((const __m256i *) (w + 2 * S * p)), by[p]));
            }
            _mm256_store_si256((__m256i *) (rem + k),
                               _mm256_sub_epi16(_mm256_load_si256((const __m256i *) (rem + k)), s));
        }
    }

    template <int S>
    DUZEROR_TARGET_AVX2 inline void Some(int16_t *rem, int lo, int lb, const int *q, int n) const
    {
        switch (n) {
        case 7: Run<S, 7>(rem, lo, lb, q); break;
        case 6: Run<S, 6>(rem, lo, lb, q); break;
        case 5: Run<S, 5>(rem, lo, lb, q); break;
        case 4: Run<S, 4>(rem, lo, lb, q); break;
        case 3: Run<S, 3>(rem, lo, lb, q); break;
        case 2: Run<S, 2>(rem, lo, lb, q); break;
        case 1: Run<S, 1>(rem, lo, lb, q); break;
        default: break;
        }
    }
};

/* The division by pairs out of line: in line, beside the division by
 * digits, it made that one's short quotients (1023 digits by 1000 to
 * 1023) up to a tenth slower.  (On the portable table it is the other way
 * round: out of line, the pairs took a sixth longer from 16 divisor
 * digits on.) */
DUZEROR_TARGET_AVX2 DUZEROR_NOINLINE void PairsAvx2(const char *a, int la, const char *b, int lb,
                                                  char *quot)
{
    Divide<2, 4, PassAvx2>(a, la, b, lb, quot);
}

#endif /* DECNUM_AVX2 */

} // namespace

/* On a 64-byte boundary, so that where its loops fall in the cache lines
 * does not hang on the length of the code in front of it: unaligned, the
 * long divisors' short quotients (1023 digits by 1000) vary by some 3 %. */
DUZEROR_CODE_ALIGN(64) void DecNumDivColumnsPortable(const char *a, int la, const char *b, int lb,
                                                   char *quot)
{
    DECNUM_REQUIRE(lb >= 2 && lb <= 1023 && la >= lb && la <= 1023);
    if (lb <= DECNUM_DIV_COLUMNS_PAIRS_MAX) {
        Divide<2, 4, PassPortable>(a, la, b, lb, quot);
    } else {
        Divide<1, 4, PassPortable>(a, la, b, lb, quot);
    }
}

#if DECNUM_AVX2

DUZEROR_TARGET_AVX2 void DecNumDivColumnsAvx2(const char *a, int la, const char *b, int lb,
                                           char *quot)
{
    DECNUM_REQUIRE(lb >= 2 && lb <= 1023 && la >= lb && la <= 1023);
    if (lb <= DECNUM_DIV_COLUMNS_PAIRS_MAX) {
        PairsAvx2(a, la, b, lb, quot);
    } else if (lb < DECNUM_DIV_COLUMNS_EIGHT_MIN) {
        Divide<1, 4, PassAvx2>(a, la, b, lb, quot);
    } else {
        Divide<1, 8, PassAvx2>(a, la, b, lb, quot);
    }
}

#endif /* DECNUM_AVX2 */
