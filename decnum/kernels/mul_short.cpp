/*
 * mul_short.cpp --
 *
 *	mulShort: the product of a long operand by a short multiplier of m
 *	digits (1 <= m <= DECNUM_MUL_SHORT_MAX), in one pass over the long
 *	operand.  Column k of the product sums x[k - j] y[j] over the m
 *	multiplier digits, at most 81 m; the carries are resolved by split
 *	rounds sized to that bound, then the 0/1 carries of a digit addition.
 *
 *	A split round writes each column s as 10 q + r and moves q up one
 *	column: s' = r + q from the column below.  The value, the sum of
 *	s 10^k, stays the same, and a column bound B becomes 9 + B / 10: for
 *	one digit 81 -> 17; for up to 11 digits 891 -> 98 -> 18; for up to 16,
 *	1296 -> 138 -> 22 -> 11.  Columns of at most 18 are then digits with a
 *	carry of 0 or 1 into the next column, which runs as in a sum (a column
 *	of 10 to 18 carries whatever comes in, one of 9 passes a carry on).
 *	Nothing leaves the top: the product is below 10^(lx + m).
 *
 *	Portable: the operand's digit values in column order with zeros
 *	around, the column sums as 16-bit lanes, the rounds as passes over
 *	them, all in plain loops over counted ranges, which the compiler runs
 *	on whole vectors of whatever the processor has; the last carries
 *	eight columns a 64-bit word, as a decimal addition of the columns'
 *	last digits and their tens (AddDigitWords, words.h).
 *
 *	AVX2: sixteen columns a register, never stored between the steps:
 *	their sums (one digit: one 16-bit multiplication; more: the operand
 *	laid out once as 16-bit pairs (x[k], x[k - 1]), one vpmaddubsw of
 *	sixteen pairs against the broadcast multiplier pair (y[j], y[j + 1])),
 *	the rounds, each taking the q that leaves the top of the register
 *	below, then 32 columns packed to bytes for the carry ripple of a sum
 *	(AddColumnBlock).
 */

#include "decnum/kernels.h"
#include "decnum/kernels/words.h"
#include "decnum/thresholds.h"

using namespace decnum_words;

namespace {

/* The split rounds that bring columns of at most 81 m down to at most 18
 * (see the top of the file). */
inline int Rounds(int m)
{
    return m == 1 ? 1 : m <= 11 ? 2 : 3;
}

/* Zeros of the values in front of column 0 and past the operand. */
const int kPad = 32;

/*
 * v[c] = the digit of column c of the lx ASCII digits at x, for
 * -kPad <= c < lx + kPad + to (zero outside the operand); v points at
 * column 0 of a buffer of lx + 2 kPad + to bytes.
 */
template <DecNumToValuesFn *ToValues>
DUZEROR_ALWAYS_INLINE inline void LayOutValues(uint8_t *v, const char *x, int lx, int to)
{
    memset(v - kPad, 0, kPad);
    ToValues(v, x, lx);
    memset(v + lx, 0, (size_t) (kPad + to));
}

} // namespace

void DecNumMulShortPortable(const char *x, int lx, const char *y, int ly, char *end)
{
    DECNUM_REQUIRE(ly >= 1 && ly <= DECNUM_MUL_SHORT_MAX && lx >= ly && lx + ly <= 1023);
    const int lp = lx + ly;
    const int words = (lp + 7) / 8;     /* the carry ripple's words */
    uint8_t vb[1023 + 3 * kPad];
    uint8_t *const v = vb + kPad;
    LayOutValues<DecNumToValuesPortable>(v, x, lx, 0);
    uint16_t yv[DECNUM_MUL_SHORT_MAX];
    for (int j = 0; j < ly; ++j) {
        yv[j] = (uint16_t) (y[ly - 1 - j] - '0');
    }

    /* Column sums of lp columns, in whole words of eight; the columns
     * from lp on are zero, as the values there are. */
    uint16_t col[1023 + 8];
    const int n = 8 * words;
    for (int k = 0; k < n; ++k) {
        col[k] = (uint16_t) (v[k] * yv[0]);
    }
    for (int j = 1; j < ly; ++j) {
        const uint8_t *const vj = v - j;
        const uint16_t d = yv[j];
        for (int k = 0; k < n; ++k) {
            col[k] = (uint16_t) (col[k] + vj[k] * d);
        }
    }

    /* The rounds: q of column k - 1 moves into column k. */
    for (int r = Rounds(ly); r > 0; --r) {
        uint16_t qb[1 + 1023 + 8];
        uint16_t *const q = qb + 1;
        q[-1] = 0;
        for (int k = 0; k < n; ++k) {
            q[k] = (uint16_t) (col[k] / 10);
        }
        for (int k = 0; k < n; ++k) {
            col[k] = (uint16_t) (col[k] - 10 * q[k] + q[k - 1]);
        }
    }

    /* Columns of at most 18: the last digits and the tens (0 or 1) moved
     * up one column, added as decimal eight columns a word. */
    uint8_t cb[1023 + 8];
    for (int k = 0; k < n; ++k) {
        cb[k] = (uint8_t) col[k];
    }
    unsigned carry = 0;
    uint64_t below = 0;                 /* the ten of the column below */
    for (int i = 0; i < words; ++i) {
        const uint64_t c = LoadLittle(cb + 8 * i);
        const uint64_t tens = ((c + 0x76 * kOnes) >> 7) & kOnes;   /* column >= 10 */
        const uint64_t last = c - tens * 10;
        const uint64_t up = (tens << 8) | below;
        below = tens >> 56;
        StoreDigits(end - 8 * (i + 1), AddDigitWords(last, up, &carry) + '0' * kOnes);
    }
}

#if DECNUM_AVX2

namespace {

/*
 * One register of the carries per round and the ripple: the q that left
 * the top of the register below, and the carry into the next 32 columns.
 */
struct Carries {
    __m256i below[3];
    unsigned carry;
};

/* The rounds on sixteen columns s, whose lowest is next to the top of
 * the register of the round states in c. */
template <int kRounds>
DUZEROR_TARGET_AVX2 inline __m256i Split(__m256i s, Carries *c)
{
    const __m256i inv = _mm256_set1_epi16((short) 52429);
    const __m256i ten = _mm256_set1_epi16(10);
    for (int r = 0; r < kRounds; ++r) {
        /* s / 10 is (s 52429) >> 19, exact for every 16-bit s. */
        const __m256i q = _mm256_srli_epi16(_mm256_mulhi_epu16(s, inv), 3);
        /* q one column up: column 0 takes column 15 of below[r]. */
        const __m256i up = _mm256_alignr_epi8(
            q, _mm256_permute2x128_si256(c->below[r], q, 0x21), 14);
        c->below[r] = q;
        s = _mm256_add_epi16(_mm256_sub_epi16(s, _mm256_mullo_epi16(q, ten)), up);
    }
    return s;
}

/* Two registers of sixteen columns of at most 18 (column order) as the
 * 32 ASCII digits ending at p, the carry into them from c. */
DUZEROR_TARGET_AVX2 inline void StoreBlock(__m256i lo, __m256i hi, Carries *c, char *p)
{
    const __m256i v = _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
    const __m256i d = AddColumnBlock(v, _mm256_setzero_si256(), &c->carry);
    _mm256_storeu_si256((__m256i *) (p - 32), Reverse(_mm256_add_epi8(d, _mm256_set1_epi8('0'))));
}

/* A multiplier of one or two digits: each column's sum from the values
 * themselves, one 16-bit multiplication a digit. */
template <int kDigits>
DUZEROR_TARGET_AVX2 void FewDigits(const uint8_t *v, const uint16_t *yv, int blocks, char *end)
{
    const __m256i d0 = _mm256_set1_epi16((short) yv[0]);
    const __m256i d1 = _mm256_set1_epi16((short) yv[kDigits - 1]);
    Carries c = {{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()}, 0};
    for (int b = 0; b < blocks; ++b) {
        __m256i half[2];
        for (int h = 0; h < 2; ++h) {
            const int k = 32 * b + 16 * h;
            __m256i s = _mm256_mullo_epi16(
                _mm256_cvtepu8_epi16(_mm_loadu_si128((const __m128i *) (v + k))), d0);
            if (kDigits == 2) {
                s = _mm256_add_epi16(s, _mm256_mullo_epi16(
                    _mm256_cvtepu8_epi16(_mm_loadu_si128((const __m128i *) (v + k - 1))), d1));
            }
            half[h] = Split<kDigits == 1 ? 1 : 2>(s, &c);
        }
        StoreBlock(half[0], half[1], &c, end - 32 * b);
    }
}

/* A multiplier of three digits or more: the sums from the operand's pairs
 * (w, 16-bit lanes (x[k], x[k - 1]), x[k] in the low byte), against the
 * multiplier's pairs. */
template <int kRounds>
DUZEROR_TARGET_AVX2 void Pairs(const uint8_t *w, const uint16_t *yv, int ly, int blocks,
                               char *end)
{
    const int npairs = (ly + 1) / 2;
    __m256i by[(DECNUM_MUL_SHORT_MAX + 1) / 2];
    for (int p = 0; p < npairs; ++p) {
        const int hi = 2 * p + 1 < ly ? yv[2 * p + 1] : 0;
        by[p] = _mm256_set1_epi16((short) (yv[2 * p] | hi << 8));
    }
    Carries c = {{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()}, 0};
    for (int b = 0; b < blocks; ++b) {
        __m256i half[2];
        for (int h = 0; h < 2; ++h) {
            /* Pair p meets the operand's pairs from column k - 2 p. */
            const uint8_t *wp = w + 2 * (32 * b + 16 * h);
            __m256i s = _mm256_maddubs_epi16(_mm256_loadu_si256((const __m256i *) wp), by[0]);
            for (int p = 1; p < npairs; ++p) {
                s = _mm256_add_epi16(s, _mm256_maddubs_epi16(
                    _mm256_loadu_si256((const __m256i *) (wp - 4 * p)), by[p]));
            }
            half[h] = Split<kRounds>(s, &c);
        }
        StoreBlock(half[0], half[1], &c, end - 32 * b);
    }
}

} // namespace

DUZEROR_TARGET_AVX2 void DecNumMulShortAvx2(const char *x, int lx, const char *y, int ly,
                                            char *end)
{
    DECNUM_REQUIRE(ly >= 1 && ly <= DECNUM_MUL_SHORT_MAX && lx >= ly && lx + ly <= 1023);
    const int blocks = (lx + ly + 31) / 32;
    /* Values up to column 32 blocks, the last that a block reads. */
    uint8_t vb[1023 + 3 * kPad + 32];
    uint8_t *const v = vb + kPad;
    LayOutValues<DecNumToValuesAvx2>(v, x, lx, 32);
    uint16_t yv[DECNUM_MUL_SHORT_MAX];
    for (int j = 0; j < ly; ++j) {
        yv[j] = (uint16_t) (y[ly - 1 - j] - '0');
    }
    if (ly == 1) {
        FewDigits<1>(v, yv, blocks, end);
        return;
    }
    if (ly == 2) {
        FewDigits<2>(v, yv, blocks, end);
        return;
    }
    /* w[k] = (v[k], v[k - 1]) for -DECNUM_MUL_SHORT_MAX <= k < 32 blocks:
     * a block at k reads the pairs from k - 2 (npairs - 1) >= k - 14 on. */
    alignas(32) uint8_t wb[2 * (DECNUM_MUL_SHORT_MAX + 1023 + 64)];
    uint8_t *const w = wb + 2 * DECNUM_MUL_SHORT_MAX;
    for (int k = -DECNUM_MUL_SHORT_MAX; k < 32 * blocks; k += 16) {
        const __m128i a = _mm_loadu_si128((const __m128i *) (v + k));
        const __m128i b = _mm_loadu_si128((const __m128i *) (v + k - 1));
        _mm_storeu_si128((__m128i *) (w + 2 * k), _mm_unpacklo_epi8(a, b));
        _mm_storeu_si128((__m128i *) (w + 2 * k + 16), _mm_unpackhi_epi8(a, b));
    }
    if (Rounds(ly) == 2) {
        Pairs<2>(w, yv, ly, blocks, end);
    } else {
        Pairs<3>(w, yv, ly, blocks, end);
    }
}

#endif /* DECNUM_AVX2 */
