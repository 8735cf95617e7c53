/*
 * mul_columns.cpp --
 *
 *	mulColumns: the column sums of a product, col[k] = sum of x[i] y[j]
 *	over i + j = k: the school method with the carries left for later
 *	(carryColumns, carry_columns.h, makes them once over all columns).
 *	The digit values come from toValues (to_values.cpp).
 *
 *	Portable: eight multiplier digits per pass over the multiplicand,
 *	plain 16-bit multiply-adds that the compiler vectorises; each column
 *	is loaded and stored once for eight products.  From
 *	DECNUM_MUL_PAIRS_MIN multiplier digits on, twelve a pass, and two products in each 16-bit
 *	multiplication: a lane holds two neighbouring digits of x, one a
 *	byte, whose products with a digit stay apart in the two bytes for
 *	three multiplier digits, then are split into their two columns
 *	(PairColumns).
 *
 *	AVX2: the school method turned around, blocks of sixteen result
 *	columns kept in registers while the multiplier's digits are multiplied
 *	in two at a time.  Column k needs x[k - j] y[j] + x[k - j - 1] y[j + 1]
 *	from the digit pair (y[j], y[j + 1]); so the multiplicand is laid out
 *	once as 16-bit pairs w[k] = (x[k], x[k - 1]), and one vpmaddubsw of
 *	sixteen such pairs against the broadcast pair (y[j], y[j + 1]) gives
 *	that sum for sixteen columns.  Two, three or four neighbouring blocks
 *	go together, so that one broadcast serves them all and each block has
 *	its own chain of additions; the pairs run over what any block of the
 *	group needs, and a block that a pair misses reads zeros of w.
 *	Products are at most 162 a step and columns at most 41391, so the
 *	signed 16-bit step and the 16-bit column never overflow.
 */

#include "decnum/kernels.h"
#include "decnum/kernels/words.h"
#include "decnum/thresholds.h"

namespace {

/* Groups of three multiplier digits a pass, in PairColumns. */
const int kGroups = 4;   /* the four sums s0 to s3 below */

/*
 * Two digit products in one 16-bit multiplication: the lane p[i] = x[i] +
 * 256 x[i + 1] times a digit d is x[i] d + 256 x[i + 1] d, two products
 * of at most 81 side by side, the low one below 256 so that it never
 * reaches the high byte.  Three such lanes times three multiplier digits
 * add up to at most 3 81 = 243 a byte (at most 62451 in all), still two
 * sums apart; they are then split into the two columns they belong to.
 *
 * Lane m of pass j, group g, digit t < 3 of the group: the multiplier
 * digit y[j + 3g + t] meets p[2m - 3g - t], whose low byte is a product of
 * column 2m + j and its high byte one of column 2m + j + 1.  The lanes
 * come from e[m] = p[2m] and o[m] = p[2m + 1], so that each read runs over
 * consecutive lanes.  Passes take 3 kGroups digits, an even number, so
 * that the even columns stay even: ce[m] and co[m] are columns 2m and
 * 2m + 1 of the product, interleaved into col at the end.  The column
 * sums themselves stay at most 41391, as in any product of the core.
 * Sizes: lanes <= (lx + 27) / 2 and passes 3 kGroups / 2 <= (ly + 11) / 2,
 * so half <= (lx + ly + 38) / 2 <= 530 for lx + ly <= 1023.
 */
void PairColumns(const uint8_t *x, int lx, const uint8_t *y, int ly, uint16_t *col)
{
    const int pad = 3 * kGroups / 2 + 1;            /* zero lanes in front */
    /* A pass reaches columns j to j + lx + 3 kGroups - 1: lanes m up to
     * (lx + 3 kGroups) / 2, in whole steps of eight. */
    const int lanes = 8 * ((lx + 3 * kGroups + 15) / 16);
    uint16_t ep[pad + 528];
    uint16_t op[pad + 528];
    uint16_t *const e = ep + pad;
    uint16_t *const o = op + pad;
    for (int m = -pad; m < lanes; ++m) {
        const int i = 2 * m;
        const unsigned x0 = i >= 0 && i < lx ? x[i] : 0;
        const unsigned x1 = i + 1 >= 0 && i + 1 < lx ? x[i + 1] : 0;
        const unsigned x2 = i + 2 >= 0 && i + 2 < lx ? x[i + 2] : 0;
        e[m] = (uint16_t) (x0 | x1 << 8);
        o[m] = (uint16_t) (x1 | x2 << 8);
    }
    const int passes = (ly + 3 * kGroups - 1) / (3 * kGroups);
    const int half = lanes + passes * 3 * kGroups / 2;
    uint16_t ce[544];
    uint16_t co[544];
    for (int m = 0; m < half; ++m) {
        ce[m] = 0;
        co[m] = 0;
    }
    for (int j = 0; j < ly; j += 3 * kGroups) {
        uint16_t d[3 * kGroups];
        for (int t = 0; t < 3 * kGroups; ++t) {
            d[t] = j + t < ly ? y[j + t] : 0;
        }
        uint16_t *const ee = ce + j / 2;
        uint16_t *const oo = co + j / 2;
        for (int m = 0; m < lanes; ++m) {
            /* p[2m - k] is e[m - k/2] for even k, o[m - (k+1)/2] for odd. */
            const uint16_t s0 = (uint16_t) (e[m] * d[0] + o[m - 1] * d[1] + e[m - 1] * d[2]);
            const uint16_t s1 = (uint16_t) (o[m - 2] * d[3] + e[m - 2] * d[4] + o[m - 3] * d[5]);
            const uint16_t s2 = (uint16_t) (e[m - 3] * d[6] + o[m - 4] * d[7] + e[m - 4] * d[8]);
            const uint16_t s3 = (uint16_t) (o[m - 5] * d[9] + e[m - 5] * d[10] + o[m - 6] * d[11]);
            ee[m] = (uint16_t) (ee[m] + (s0 & 255) + (s1 & 255) + (s2 & 255) + (s3 & 255));
            oo[m] = (uint16_t) (oo[m] + (s0 >> 8) + (s1 >> 8) + (s2 >> 8) + (s3 >> 8));
        }
    }
    const int lp = lx + ly;
    for (int m = 0; 2 * m < lp; ++m) {
        col[2 * m] = ce[m];
        col[2 * m + 1] = co[m];
    }
}

} // namespace

void DecNumMulColumnsPortable(const uint8_t *x, int lx, const uint8_t *y, int ly, uint16_t *col)
{
    /* From DECNUM_MUL_PAIRS_MIN multiplier digits on, two products a
     * 16-bit lane; below, where the pairs' setup and the split weigh more,
     * one. */
    if (ly >= DECNUM_MUL_PAIRS_MIN) {
        PairColumns(x, lx, y, ly, col);
        return;
    }

    /* Eight multiplier digits a pass, so that each column is read and
     * written once for eight products: pass j adds x[i - t] y[j + t] for
     * t < 8 to column j + i, for i up to lx + 6 (x has seven zeros in
     * front, and the digits of y past its end count as zeros).  A pass
     * runs in whole steps of eight columns, up to lx + 14: x has zeros
     * as far as that, and col has room for its scratch columns. */
    uint16_t xp[7 + 1023 + 15];
    uint16_t *const xv = xp + 7;
    const int steps = (lx + 7 + 7) / 8;
    for (int i = 0; i < 7; ++i) {
        xp[i] = 0;
    }
    for (int i = lx; i < 8 * steps; ++i) {
        xv[i] = 0;
    }
    for (int i = 0; i < lx; ++i) {
        xv[i] = x[i];
    }
    memset(col, 0, sizeof(col[0]) * (size_t) (lx + ly + 15));
    for (int j = 0; j < ly; j += 8) {
        uint16_t d[8];
        for (int t = 0; t < 8; ++t) {
            d[t] = j + t < ly ? y[j + t] : 0;
        }
        uint16_t *const c = col + j;
        for (int i = 0; i < 8 * steps; ++i) {
            c[i] = (uint16_t) (c[i] + xv[i] * d[0] + xv[i - 1] * d[1] + xv[i - 2] * d[2]
                               + xv[i - 3] * d[3] + xv[i - 4] * d[4] + xv[i - 5] * d[5]
                               + xv[i - 6] * d[6] + xv[i - 7] * d[7]);
        }
    }
}

#if DECNUM_AVX2

namespace {

/* At most four blocks of sixteen columns at once. */
const int kMaxBlocks = 4;

/*
 * Columns k0 to k0 + 16 kNB - 1, for every k0 = 0, 16 kNB, ... below lx +
 * ly: kNB blocks of sixteen columns in registers, each broadcast pair
 * multiplied into all of them, two pairs a step.  The pairs run over the
 * union of what the blocks need; a block reads zeros of w for the pairs
 * that miss it.  Each instance on its own cache line, for the reason
 * given below.
 */
template <int kNB>
DUZEROR_TARGET_AVX2 DUZEROR_NOINLINE DUZEROR_CODE_ALIGN(64) void MulBlocks(
    const uint8_t *wk, int lx, const int16_t *pair, int ly, uint16_t *col)
{
    const int lp = lx + ly;
    for (int k0 = 0; k0 < lp; k0 += 16 * kNB) {
        /* Pairs that reach columns k0 to k0 + 16 kNB - 1 of x. */
        const int jlo = k0 - lx > 0 ? (k0 - lx) & ~1 : 0;
        const int jhi = k0 + 16 * kNB < ly ? k0 + 16 * kNB : ly;
        /* Pair j/2 meets w[k0 - j]: one pair on, the window moves back by
         * two columns (four bytes). */
        const int16_t *pp = pair + jlo / 2;
        const int16_t *const pend = pair + (jhi + 1) / 2;
        const uint8_t *wp = wk + 2 * (k0 - jlo);
        __m256i acc[kNB];
        for (int b = 0; b < kNB; ++b) {
            acc[b] = _mm256_setzero_si256();
        }
        for (; pp + 1 < pend; pp += 2, wp -= 8) {
            const __m256i m0 = _mm256_set1_epi16(pp[0]);
            const __m256i m1 = _mm256_set1_epi16(pp[1]);
            for (int b = 0; b < kNB; ++b) {
                acc[b] = _mm256_add_epi16(acc[b], _mm256_maddubs_epi16(
                    _mm256_loadu_si256((const __m256i *) (wp + 32 * b)), m0));
                acc[b] = _mm256_add_epi16(acc[b], _mm256_maddubs_epi16(
                    _mm256_loadu_si256((const __m256i *) (wp - 4 + 32 * b)), m1));
            }
        }
        if (pp < pend) {
            const __m256i m = _mm256_set1_epi16(*pp);
            for (int b = 0; b < kNB; ++b) {
                acc[b] = _mm256_add_epi16(acc[b], _mm256_maddubs_epi16(
                    _mm256_loadu_si256((const __m256i *) (wp + 32 * b)), m));
            }
        }
        for (int b = 0; b < kNB; ++b) {
            _mm256_storeu_si256((__m256i *) (col + k0 + 16 * b), acc[b]);
        }
    }
}

} // namespace

/* Aligned to a cache line, so that where its inner loops fall against
 * the 64-byte fetch windows does not change with the size of the code
 * before it (a loop across a window boundary ran a fifth slower). */
DUZEROR_TARGET_AVX2 DUZEROR_CODE_ALIGN(64) void DecNumMulColumnsAvx2(
    const uint8_t *x, int lx, const uint8_t *y, int ly, uint16_t *col)
{
    /* Four blocks at once where the multiplier is long enough for the
     * broadcasts shared by four blocks to outweigh the pairs run in vain
     * for blocks they miss, three where the product has more than two
     * blocks, else two. */
    const int nb = ly >= DECNUM_MUL_FOUR_BLOCKS_MIN       ? 4
                   : lx + ly > DECNUM_MUL_THREE_BLOCKS_ABOVE ? 3
                                                             : 2;
    /* w[k] = (x[k], x[k - 1]) for -pad <= k < lx + pad; zero outside x,
     * so that blocks at either end read zeros.  A group of nb blocks at
     * k0 reads w[k0 - j] to w[k0 - j + 16 nb - 1] for the pairs j that
     * reach it: k0 - j >= -(16 nb - 1), as j <= k0 + 16 nb - 1; and
     * k0 - j <= lx + 1, as j >= k0 - lx - 1 (or j = 0 when k0 <= lx), so
     * the reads end at w[lx + 16 nb] at most, below lx + pad. */
    const int pad = 16 * nb + 1;
    uint8_t w[2 * (1023 + 2 * (16 * kMaxBlocks + 1))];
    uint8_t *wk = w + 2 * (16 * kMaxBlocks + 1);
    memset(wk - 2 * pad, 0, 2 * (size_t) (lx + 2 * pad));
    for (int k = 0; k < lx; ++k) {
        wk[2 * k] = x[k];           /* low byte of w[k] */
        wk[2 * k + 3] = x[k];       /* high byte of w[k + 1] */
    }
    /* The multiplier as pairs (y[j], y[j + 1]), a zero after an odd last. */
    int16_t pair[(1023 + 1) / 2 + 1];
    for (int j = 0; j < ly; j += 2) {
        pair[j / 2] = (int16_t) (y[j] | (j + 1 < ly ? y[j + 1] << 8 : 0));
    }
    if (nb == 4) {
        MulBlocks<4>(wk, lx, pair, ly, col);
    } else if (nb == 3) {
        MulBlocks<3>(wk, lx, pair, ly, col);
    } else {
        MulBlocks<2>(wk, lx, pair, ly, col);
    }
}

#endif /* DECNUM_AVX2 */
