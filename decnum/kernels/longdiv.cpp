/*
 * longdiv.cpp --
 *
 *	Long division by a divisor of any length (2 digits and up), the school
 *	method with the borrows left for later.  The selector in decnum.cpp
 *	sends it every quotient of 24 digits or more, and the shorter ones by
 *	divisors of 128 digits or more (and of 16 to 127 on the portable
 *	table).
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
 *	between floor((V - 9 t) / (Dt + 1)) and floor(V / Dt); these differ
 *	by less than V / Dt^2 + 9 t / Dt < 10^-4, so they are nearly always
 *	the same digit, and otherwise one exact comparison, the columns
 *	carried, picks it.  After the step V follows without a look at the
 *	columns above: subtracting q b takes q Dt off it, and the window
 *	moving down one column brings in column t - 1, so V' = 10 V - q E + r,
 *	with E the divisor's leading ten digits and r that column's sum
 *	before the step.  V, E and Dt stay below 2^35; floor(x / Dt) is the
 *	high half of x times ceil(2^64 / Dt), which exceeds x / Dt by less
 *	than x / 2^64 < 10^-9 <= 1 / Dt.
 *
 *	The digits go four at a time, and their four subtractions are one
 *	pass over the columns: q_i b on the window from lo - i, for i = 0 to
 *	3.  Digit i's V takes the window's column t - 1 as the digits before
 *	it leave it: column t - 1 - i before the group, less q_j times the
 *	divisor digit that meets it in window lo - j.  Where a digit after the
 *	first needs the exact comparison, the digits before it are subtracted
 *	first, so that the comparison sees the columns as they are, and the
 *	group ends with it.  The last few digits go one at a time, and the
 *	very last one's subtraction is not made: nothing reads the remainder
 *	after it.  A divisor of fewer than 13 digits (V's update needs the
 *	divisor's columns t - 1 to t - 4) and the dividend both get the zeros
 *	it lacks put after them, which leaves the quotient as it was.
 *
 *	Portable: each pass one loop over the columns, which the compiler
 *	runs on vectors of whatever width the target has.  AVX2: blocks of 16
 *	columns on fixed places of the remainder, top first; for four digits,
 *	the rows of two digits side by side, P(x, y) = x b 10 + y b on the
 *	window of the second, are tabled for all hundred pairs, a column sum
 *	(at most 162) a byte, so that a block takes two tabled rows, widened
 *	to 16 bits as they are loaded, where the rows one by one would take
 *	four.  Made once per division, the table pays for itself where the
 *	quotient has some 200 digits or more and the divisor 64 or more.
 */

#include "decnum/kernels/words.h"

namespace {

/* Divisors shorter than this get zeros put after them. */
const int kFrom = 13;

/* The sum held in a column's 16 bits, which lies between -65526 and 9. */
inline int32_t ColumnSum(int16_t raw)
{
    return 9 - (int32_t) (uint16_t) (9 - raw);
}

/* The high half of the 128-bit product x y. */
inline uint64_t MulHigh(uint64_t x, uint64_t y)
{
#if defined(__SIZEOF_INT128__)
    return (uint64_t) (((unsigned __int128) x * y) >> 64);
#else
    const uint64_t xl = (uint32_t) x, xh = x >> 32, yl = (uint32_t) y, yh = y >> 32;
    const uint64_t ll = xl * yl, lh = xl * yh, hl = xh * yl;
    const uint64_t mid = (ll >> 32) + (uint32_t) lh + (uint32_t) hl;
    return xh * yh + (lh >> 32) + (hl >> 32) + (mid >> 32);
#endif
}

/*
 * The remainder and the rows q b (q = 0 to 9) as 16-bit columns, with
 * zeros for 32 columns below each row and 32 above it, and 48 above the
 * dividend (whose columns may start past the zeros put after a short
 * divisor), so that a subtraction may take whole blocks of 16 on fixed
 * places of the remainder: the columns outside the window take zeros
 * off.  Row q's column c is at rows[q] + 32 + c, the remainder's column c
 * at rem + c.
 */
struct Runs {
    alignas(32) int16_t rem[1024 + 16 + 48];
    alignas(32) int16_t rows[10][32 + 1024 + 32];
};

inline const int16_t *RowOf(const Runs &runs, int q)
{
    return runs.rows[q] + 32;
}

/* Whether the window from lo (columns lo to la - 1, and zeros above) is
 * at least q b, the row qb: their difference carried from column lo up. */
bool WindowAtLeast(const int16_t *rem, int lo, int la, const int16_t *qb, int lb)
{
    int64_t carry = 0;
    for (int c = lo; c < la; ++c) {
        const int64_t v = ColumnSum(rem[c]) - (c - lo < lb ? qb[c - lo] : 0) + carry;
        carry = v >= 0 ? v / 10 : -((9 - v) / 10);
    }
    return carry >= 0;
}

/*
 * The division, for a Subtract that makes the passes: Prepare(runs, la,
 * lb) once the rows are made, One(runs, lo, lb, q) for one digit on the
 * window from lo, Two(...) for two on the windows from lo and lo - 1,
 * Four(...) for four on the windows from lo to lo - 3.
 */
template <class Subtract>
inline DECNUM_ALWAYS_INLINE void Divide(const char *a, int la, const char *b, int lb,
                                        char *quot)
{
    const int shift = lb < kFrom ? kFrom - lb : 0;
    char lead[kFrom];                   /* the divisor's leading digits */
    for (int i = 0; i < kFrom; ++i) {
        lead[i] = i < lb ? b[i] : '0';
    }
    Runs runs;
    int16_t *const rem = runs.rem;
    for (int c = 0; c < shift; ++c) {
        rem[c] = 0;
    }
    for (int c = 0; c < la; ++c) {
        rem[shift + c] = (int16_t) (a[la - 1 - c] - '0');
    }
    /* Row 0 all zeros, row 1 the divisor's digits, each next row the last
     * plus row 1; zeros on either side of each. */
    memset(runs.rows, 0, sizeof runs.rows[0] * 2);
    int16_t *const one = runs.rows[1] + 32;
    for (int c = 0; c < lb; ++c) {
        one[shift + c] = (int16_t) (b[lb - 1 - c] - '0');
    }
    la += shift;
    lb += shift;
    quot -= shift;
    for (int c = la; c < la + 48; ++c) {
        rem[c] = 0;
    }
    for (int q = 2; q <= 9; ++q) {
        int16_t *row = runs.rows[q] + 32;
        const int16_t *last = runs.rows[q - 1] + 32;
        memset(row - 32, 0, 32 * sizeof(int16_t));
        for (int c = 0; c < lb; ++c) {
            row[c] = (int16_t) (last[c] + one[c]);
        }
        memset(row + lb, 0, 32 * sizeof(int16_t));
    }
    Subtract sub;
    sub.Prepare(runs, la, lb);

    const int t = lb - 9;
    uint64_t dt = 0;
    for (int i = 0; i < 9; ++i) {
        dt = dt * 10 + (uint64_t) (lead[i] - '0');
    }
    const int64_t e = (int64_t) dt * 10 + (lead[9] - '0');
    const int32_t b2 = lead[10] - '0';  /* the divisor's columns t - 2 */
    const int32_t b3 = lead[11] - '0';  /* to t - 4 */
    const int32_t b4 = lead[12] - '0';
    const uint64_t inv = ~0ull / dt + 1;
    const uint64_t invNext = ~0ull / (dt + 1) + 1;
    const int64_t slack = 9 * (int64_t) t;

    /* The digit for V = v, or -1 - q where the exact comparison chooses
     * between q and q - 1. */
    auto guess = [&](int64_t v) {
        int q = (int) MulHigh((uint64_t) v, inv);
        q = q > 9 ? 9 : q;
        const int qLow = v > slack ? (int) MulHigh((uint64_t) (v - slack), invNext) : 0;
        return q == qLow ? q : -1 - q;
    };
    /* That choice, on the window from lo as the columns hold it. */
    auto choose = [&](int coded, int lo) {
        const int q = -1 - coded;
        return WindowAtLeast(rem, lo, la, RowOf(runs, q), lb) ? q : q - 1;
    };
    auto digit = [&](int64_t v, int lo) {
        const int q = guess(v);
        return DECNUM_UNLIKELY(q < 0) ? choose(q, lo) : q;
    };

    /* The first window: the dividend's top lb columns and a zero above. */
    int lo = la - lb;
    int64_t v = 0;
    for (int c = la - 1; c >= lo + t; --c) {
        v = v * 10 + rem[c];
    }
    int pos = lb - 1;
    while (pos + 3 < la) {
        const int32_t c1 = ColumnSum(rem[lo + t - 1]);
        const int32_t c2 = ColumnSum(rem[lo + t - 2]);
        const int32_t c3 = ColumnSum(rem[lo + t - 3]);
        const int32_t c4 = ColumnSum(rem[lo + t - 4]);
        const int q1 = digit(v, lo);
        quot[pos] = (char) ('0' + q1);
        v = 10 * v - q1 * e + c1;
        int q2 = guess(v);
        if (DECNUM_UNLIKELY(q2 < 0)) {
            sub.One(runs, lo, lb, q1);
            q2 = choose(q2, lo - 1);
            sub.One(runs, lo - 1, lb, q2);
            quot[pos + 1] = (char) ('0' + q2);
            v = 10 * v - q2 * e + (c2 - q1 * b2);
            pos += 2;
            lo -= 2;
            continue;
        }
        quot[pos + 1] = (char) ('0' + q2);
        v = 10 * v - q2 * e + (c2 - q1 * b2);
        int q3 = guess(v);
        if (DECNUM_UNLIKELY(q3 < 0)) {
            sub.Two(runs, lo, lb, q1, q2);
            q3 = choose(q3, lo - 2);
            sub.One(runs, lo - 2, lb, q3);
            quot[pos + 2] = (char) ('0' + q3);
            v = 10 * v - q3 * e + (c3 - q1 * b3 - q2 * b2);
            pos += 3;
            lo -= 3;
            continue;
        }
        quot[pos + 2] = (char) ('0' + q3);
        v = 10 * v - q3 * e + (c3 - q1 * b3 - q2 * b2);
        int q4 = guess(v);
        if (DECNUM_UNLIKELY(q4 < 0)) {
            sub.Two(runs, lo, lb, q1, q2);
            sub.One(runs, lo - 2, lb, q3);
            q4 = choose(q4, lo - 3);
            sub.One(runs, lo - 3, lb, q4);
        } else {
            sub.Four(runs, lo, lb, q1, q2, q3, q4);
        }
        quot[pos + 3] = (char) ('0' + q4);
        v = 10 * v - q4 * e + (c4 - q1 * b4 - q2 * b3 - q3 * b2);
        pos += 4;
        lo -= 4;
    }
    for (; pos < la; ++pos, --lo) {
        const int q = digit(v, lo);
        quot[pos] = (char) ('0' + q);
        if (pos + 1 < la) {
            v = 10 * v - q * e + ColumnSum(rem[lo + t - 1]);
            sub.One(runs, lo, lb, q);
        }
    }
}

/* The passes as plain loops over the columns. */
struct SubtractPortable {
    void Prepare(const Runs &, int, int) {}

    void One(Runs &runs, int lo, int lb, int q) const
    {
        int16_t *w = runs.rem + lo;
        const int16_t *m = RowOf(runs, q);
        for (int c = 0; c < lb; ++c) {
            w[c] = (int16_t) (w[c] - m[c]);
        }
    }

    void Two(Runs &runs, int lo, int lb, int q1, int q2) const
    {
        int16_t *w = runs.rem + lo - 1;
        const int16_t *m1 = RowOf(runs, q1) - 1, *m2 = RowOf(runs, q2);
        for (int c = 0; c <= lb; ++c) {
            w[c] = (int16_t) (w[c] - m1[c] - m2[c]);
        }
    }

    void Four(Runs &runs, int lo, int lb, int q1, int q2, int q3, int q4) const
    {
        int16_t *w = runs.rem + lo - 3;
        const int16_t *m1 = RowOf(runs, q1) - 3, *m2 = RowOf(runs, q2) - 2;
        const int16_t *m3 = RowOf(runs, q3) - 1, *m4 = RowOf(runs, q4);
        for (int c = 0; c <= lb + 2; ++c) {
            w[c] = (int16_t) (w[c] - m1[c] - m2[c] - m3[c] - m4[c]);
        }
    }
};

#if DECNUM_AVX2

/* Where the table of pairs pays for itself (see the top of the file). */
const int kPairsFrom = 64;
const int kPairsQuotient = 200;

struct SubtractAvx2 {
    alignas(32) uint8_t one[10][32 + 1024 + 64];
    alignas(32) uint8_t pairs[100][32 + 1024 + 64];
    const uint8_t *row[100];    /* each pair row's column 0 */
    bool tabled;

    DECNUM_WITH_AVX2 void Prepare(const Runs &runs, int la, int lb)
    {
        tabled = lb >= kPairsFrom && la - lb >= kPairsQuotient;
        if (!tabled) {
            return;
        }
        /* Row q as bytes, column j at 32 + j, from rows 1 and q - 1 as
         * before; then P(x, y) at column j of the second window, x b at
         * j - 1 and y b at j.  P(0, y) is row y itself and P(x, 0) row x
         * one column up: only the other 81 are made. */
        const int n = 32 + lb + 32;
        memset(one[0], 0, sizeof one[0]);
        for (int c = 0; c < n; c += 16) {
            const __m256i v = _mm256_load_si256((const __m256i *) (runs.rows[1] + c));
            _mm_store_si128((__m128i *) (one[1] + c), _mm_packus_epi16(
                _mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
        }
        for (int q = 2; q <= 9; ++q) {
            for (int c = 0; c < n; c += 32) {
                _mm256_store_si256((__m256i *) (one[q] + c), _mm256_add_epi8(
                    _mm256_load_si256((const __m256i *) (one[q - 1] + c)),
                    _mm256_load_si256((const __m256i *) (one[1] + c))));
            }
        }
        for (int y = 0; y <= 9; ++y) {
            row[y] = one[y] + 32;
        }
        for (int x = 1; x <= 9; ++x) {
            row[10 * x] = one[x] + 31;
            for (int y = 1; y <= 9; ++y) {
                uint8_t *p = pairs[10 * x + y];
                row[10 * x + y] = p + 32;
                p[0] = 0;
                for (int c = 1; c < n; c += 32) {
                    _mm256_storeu_si256((__m256i *) (p + c), _mm256_add_epi8(
                        _mm256_loadu_si256((const __m256i *) (one[x] + c - 1)),
                        _mm256_loadu_si256((const __m256i *) (one[y] + c))));
                }
            }
        }
    }

    /* rem less the G rows m[i] on the windows from lo - i, block by block
     * from the top one down (the next digits are read from the top). */
    template <int G>
    DECNUM_WITH_AVX2 static inline void Blocks(int16_t *rem, int lo, int lb, const int16_t *const *m)
    {
        const int from = (lo - G + 1) & ~15;
        for (int k = (lo + lb - 1) & ~15; k >= from; k -= 16) {
            __m256i s = _mm256_loadu_si256((const __m256i *) (m[0] + k - lo));
            for (int i = 1; i < G; ++i) {
                s = _mm256_add_epi16(s, _mm256_loadu_si256((const __m256i *) (m[i] + k - lo + i)));
            }
            _mm256_store_si256((__m256i *) (rem + k),
                               _mm256_sub_epi16(_mm256_load_si256((const __m256i *) (rem + k)), s));
        }
    }

    DECNUM_WITH_AVX2 inline void One(Runs &runs, int lo, int lb, int q) const
    {
        const int16_t *m[1] = {RowOf(runs, q)};
        Blocks<1>(runs.rem, lo, lb, m);
    }

    DECNUM_WITH_AVX2 inline void Two(Runs &runs, int lo, int lb, int q1, int q2) const
    {
        const int16_t *m[2] = {RowOf(runs, q1), RowOf(runs, q2)};
        Blocks<2>(runs.rem, lo, lb, m);
    }

    /* Pair row p's 16 columns from column j of its window, as 16 bits. */
    DECNUM_WITH_AVX2 inline __m256i Pair(int p, int j) const
    {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128((const __m128i *) (row[p] + j)));
    }

    DECNUM_WITH_AVX2 inline void Four(Runs &runs, int lo, int lb, int q1, int q2, int q3,
                                      int q4) const
    {
        if (!tabled) {
            const int16_t *m[4] = {RowOf(runs, q1), RowOf(runs, q2), RowOf(runs, q3),
                                   RowOf(runs, q4)};
            Blocks<4>(runs.rem, lo, lb, m);
            return;
        }
        int16_t *rem = runs.rem;
        const int p12 = 10 * q1 + q2, p34 = 10 * q3 + q4;
        const int from = (lo - 3) & ~15;
        for (int k = (lo + lb - 1) & ~15; k >= from; k -= 16) {
            const __m256i m = _mm256_add_epi16(Pair(p12, k - lo + 1), Pair(p34, k - lo + 3));
            _mm256_store_si256((__m256i *) (rem + k),
                               _mm256_sub_epi16(_mm256_load_si256((const __m256i *) (rem + k)), m));
        }
    }
};

#endif /* DECNUM_AVX2 */

} // namespace

void DecNumDivColumnsPortable(const char *a, int la, const char *b, int lb, char *quot)
{
    DECNUM_REQUIRE(lb >= 2 && lb <= 1023 && la >= lb && la <= 1023);
    Divide<SubtractPortable>(a, la, b, lb, quot);
}

#if DECNUM_AVX2

DECNUM_WITH_AVX2 void DecNumDivColumnsAvx2(const char *a, int la, const char *b, int lb,
                                           char *quot)
{
    DECNUM_REQUIRE(lb >= 2 && lb <= 1023 && la >= lb && la <= 1023);
    Divide<SubtractAvx2>(a, la, b, lb, quot);
}

#endif /* DECNUM_AVX2 */
