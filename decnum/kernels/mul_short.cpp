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
 *	around, the column sums as 16-bit lanes, each round one pass from one
 *	buffer of them into another, all in plain loops over counted ranges, which the compiler runs
 *	on whole vectors of whatever the processor has; the last carries
 *	eight columns a 64-bit word, as a decimal addition (AddDigitWords,
 *	words.h).
 *
 *	AVX2: 32 columns a step in two registers, the even and the odd
 *	columns, never stored between the steps: their sums by vpmaddubsw of
 *	the operand's values, as they lie in memory, against broadcast pairs
 *	of multiplier digits; the rounds; then one register of 32 bytes for
 *	the carry ripple of a sum (AddColumnBlock).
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
     * from lp on are zero, as the values there are.  (Passes of two or
     * four multiplier digits ran slower: the compiler's vectors did not
     * take them as well.) */
    uint16_t cols[2][1 + 1023 + 8];
    uint16_t *col = cols[0] + 1;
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

    /* The rounds, each one pass from one buffer into the other: column k
     * keeps its last digit and takes the rest of column k - 1 (the column
     * below column 0 is a zero). */
    cols[0][0] = cols[1][0] = 0;
    for (int r = Rounds(ly), from = 0; r > 0; --r, from ^= 1) {
        const uint16_t *const src = cols[from] + 1;
        uint16_t *const dst = cols[from ^ 1] + 1;
        for (int k = 0; k < n; ++k) {
            dst[k] = (uint16_t) (src[k] % 10 + src[k - 1] / 10);
        }
        col = dst;
    }

    /* Columns of at most 18, eight a word, as the byte sums of a decimal
     * addition (AddDigitWords, words.h, takes sums up to 18): a byte of
     * 246 more than its column overflows into the next exactly when the
     * column and the carry into it reach ten, by one at most. */
    uint8_t cb[1023 + 8];
    for (int k = 0; k < n; ++k) {
        cb[k] = (uint8_t) col[k];
    }
    unsigned carry = 0;
    char top[8];                        /* the top word, of which lp % 8 */
    for (int i = 0; i < words; ++i) {
        StoreDigits(i + 1 < words ? end - 8 * (i + 1) : top,
                    AddDigitWords(LoadLittle(cb + 8 * i), 0, &carry) + '0' * kOnes);
    }
    const int rest = lp - 8 * (words - 1);
    memcpy(end - lp, top + 8 - rest, (size_t) rest);
}

#if DECNUM_AVX2

namespace {

/*
 * The sums of 32 columns in two registers, the even columns 2i in lane i
 * of one and the odd columns 2i + 1 in lane i of the other: the pair of
 * values (x[c - 1], x[c]) that a multiplier pair (y[j + 1], y[j]) meets in
 * column c + j lies in memory as it is, at c - 1 and c, for the odd
 * columns from an even place and for the even ones from an odd place, so
 * that one vpmaddubsw of 32 values against the broadcast pair gives its
 * two products for sixteen columns.  A round's q of an even column goes
 * to the odd column of the same lane, that of an odd column to the even
 * column one lane up: one move across lanes a round.  At the end the two
 * are one register of 32 bytes in column order, the odd columns shifted
 * into the high bytes.
 */
template <int kRounds>
DUZEROR_TARGET_AVX2 void Blocks(const uint8_t *v, const uint16_t *yv, int ly, int blocks,
                                char *end, char *top)
{
    const int npairs = (ly + 1) / 2;
    __m256i by[(DECNUM_MUL_SHORT_MAX + 1) / 2];
    for (int p = 0; p < npairs; ++p) {
        const int hi = 2 * p + 1 < ly ? yv[2 * p + 1] : 0;
        by[p] = _mm256_set1_epi16((short) (hi | yv[2 * p] << 8));
    }
    /* s / 10 is (s 6554) >> 16, exact for s below 16384 (the excess,
     * s 0.4 / 65536, stays below 0.1): one multiplication. */
    const __m256i inv = _mm256_set1_epi16(6554);
    const __m256i ten = _mm256_set1_epi16(10);
    __m256i below[3] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    unsigned carry = 0;
    for (int b = 0; b < blocks; ++b) {
        const uint8_t *const at = v + 32 * b;
        __m256i odd = _mm256_maddubs_epi16(_mm256_loadu_si256((const __m256i *) at), by[0]);
        __m256i even = _mm256_maddubs_epi16(_mm256_loadu_si256((const __m256i *) (at - 1)),
                                            by[0]);
        for (int p = 1; p < npairs; ++p) {
            odd = _mm256_add_epi16(odd, _mm256_maddubs_epi16(
                _mm256_loadu_si256((const __m256i *) (at - 2 * p)), by[p]));
            even = _mm256_add_epi16(even, _mm256_maddubs_epi16(
                _mm256_loadu_si256((const __m256i *) (at - 2 * p - 1)), by[p]));
        }
        for (int r = 0; r < kRounds; ++r) {
            const __m256i qe = _mm256_mulhi_epu16(even, inv);
            const __m256i qo = _mm256_mulhi_epu16(odd, inv);
            /* qo one lane up: lane 0 takes lane 15 of below[r]. */
            const __m256i up = _mm256_alignr_epi8(
                qo, _mm256_permute2x128_si256(below[r], qo, 0x21), 14);
            below[r] = qo;
            even = _mm256_add_epi16(_mm256_sub_epi16(even, _mm256_mullo_epi16(qe, ten)), up);
            odd = _mm256_add_epi16(_mm256_sub_epi16(odd, _mm256_mullo_epi16(qo, ten)), qe);
        }
        const __m256i cols = _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
        const __m256i d = AddColumnBlock(cols, _mm256_setzero_si256(), &carry);
        char *const p = b + 1 < blocks ? end - 32 * b : top + 32;
        _mm256_storeu_si256((__m256i *) (p - 32),
                            Reverse(_mm256_add_epi8(d, _mm256_set1_epi8('0'))));
    }
}

} // namespace

DUZEROR_TARGET_AVX2 void DecNumMulShortAvx2(const char *x, int lx, const char *y, int ly,
                                            char *end)
{
    DECNUM_REQUIRE(ly >= 1 && ly <= DECNUM_MUL_SHORT_MAX && lx >= ly && lx + ly <= 1023);
    const int blocks = (lx + ly + 31) / 32;
    /* Values up to column 32 blocks + 30, the last that a block reads. */
    uint8_t vb[1023 + 3 * kPad + 48];
    uint8_t *const v = vb + kPad;
    LayOutValues<DecNumToValuesAvx2>(v, x, lx, 48);
    uint16_t yv[DECNUM_MUL_SHORT_MAX];
    for (int j = 0; j < ly; ++j) {
        yv[j] = (uint16_t) (y[ly - 1 - j] - '0');
    }
    /* The top block, of which (lx + ly) % 32 digits, goes to top first. */
    char top[32];
    switch (Rounds(ly)) {
    case 1: Blocks<1>(v, yv, ly, blocks, end, top); break;
    case 2: Blocks<2>(v, yv, ly, blocks, end, top); break;
    default: Blocks<3>(v, yv, ly, blocks, end, top); break;
    }
    const int rest = lx + ly - 32 * (blocks - 1);
    memcpy(end - lx - ly, top + 32 - rest, (size_t) rest);
}

#endif /* DECNUM_AVX2 */
