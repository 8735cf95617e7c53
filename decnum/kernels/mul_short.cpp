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
 *	Portable: the operand's digit values in text order with zeros
 *	around, two neighbouring columns a 16-bit lane, so that one 16-bit
 *	multiplication by a multiplier digit makes the products of both
 *	(PairSums); three multiplier digits a group, whose sums keep to their
 *	bytes, and up to three groups a pass in registers.  Its rounds are
 *	half rounds, which split only the even or only the odd columns, the
 *	odd ones into the even one of their own lane, the even ones into the
 *	odd one of the lane before: for 16 digits 1296 -> even 1425, odd 9 ->
 *	odd 151, even 9 -> even 24 -> odd 11; for up to 10 digits three, for
 *	one digit two (81 -> 89 -> 17).  The first is made with the sums, and
 *	two follow in one pass.  Then the last carries, eight columns a
 *	64-bit word, as a decimal addition (AddDigitWords, words.h).  All
 *	plain loops over counted ranges, which the compiler runs on whole
 *	vectors of whatever the processor has.
 *
 *	AVX2: 32 columns a block, in text order (the operand's digit values
 *	are not turned round, nor is the product), in two passes, which run
 *	faster than one: the processor overlaps more blocks of each.  First
 *	each block's columns: for one digit by byte lookups of each product's
 *	last digit and rest; for more, the sums by vpmaddubsw of the values
 *	against broadcast pairs of multiplier digits, in two registers (the
 *	even and the odd bytes of the block), and one or two rounds on them,
 *	as many as the multiplier's digit sum needs; stored as 32 bytes.  Then
 *	each block's carry ripple as in a sum (after a last round on the bytes
 *	for a digit sum above 101), straight to ASCII.
 */

#include "decnum/kernels.h"
#include "decnum/kernels/words.h"
#include "decnum/thresholds.h"

using namespace decnum_words;

namespace {

/* Zeros of the values in front of column 0 and past the operand. */
const int kPad = 32;

/* The two bytes at p as one native 16-bit lane. */
inline uint16_t LoadPair(const uint8_t *p)
{
    uint16_t a;
    memcpy(&a, p, 2);
    return a;
}

/* s / 10 for s below 16384, as (s 6554) >> 16 (see SumBlocks, AVX2). */
inline uint16_t Tenth(uint16_t s)
{
    return (uint16_t) (((uint32_t) s * 6554) >> 16);
}

/*
 * The column sums of kDigits multiplier digits, yd[0] to yd[kDigits - 1]
 * (text order), in groups of three (the last may be shorter), added to lo
 * and hi (kAdd) or stored there.  Lane i of the pairs at u + 2i holds the
 * values of two neighbouring columns, one a byte; a group's products on
 * it are at most 3 * 81 = 243 a byte, so that the two bytes stay apart,
 * and one 16-bit multiplication serves both columns.  a adds up the whole
 * lanes (the low bytes' sums run over into the high byte), h the high
 * bytes: a - 256 h is then the low bytes' sum.  kSplit ends with the
 * first half round (see Halves) while the lane is at hand.
 */
template <int kDigits, bool kAdd, bool kSplit>
void PairSums(const uint8_t *u, const uint16_t *yd, int n2, uint16_t *lo, uint16_t *hi)
{
    const int kGroups = (kDigits + 2) / 3;
    uint16_t d[3 * kGroups];            /* yd is zero past the multiplier */
    for (int k = 0; k < 3 * kGroups; ++k) {
        d[k] = yd[k];
    }
    uint16_t ten = 10;                  /* a register: 10 q one multiplication */
    DUZEROR_OPAQUE(ten);
    for (int i = 0; i < n2; ++i) {
        const uint8_t *const p = u + 2 * i;
        uint16_t a = kAdd ? lo[i] : 0;
        uint16_t h = 0;
        for (int g = 0; g < kGroups; ++g) {
            const uint8_t *const q = p - 3 * g;
            const uint16_t s = (uint16_t) (LoadPair(q) * d[3 * g]
                + (3 * g + 1 < kDigits ? LoadPair(q - 1) * d[3 * g + 1] : 0)
                + (3 * g + 2 < kDigits ? LoadPair(q - 2) * d[3 * g + 2] : 0));
            a = (uint16_t) (a + s);
            h = (uint16_t) (h + (s >> 8));
        }
        uint16_t l = (uint16_t) (a - (h << 8));
        h = (uint16_t) (kAdd ? hi[i] + h : h);
        if (kSplit) {
            uint16_t &e = DUZEROR_BIG_ENDIAN ? h : l;
            uint16_t &o = DUZEROR_BIG_ENDIAN ? l : h;
            const uint16_t q = Tenth(o);
            o = (uint16_t) (o - ten * q);
            e = (uint16_t) (e + q);
        }
        lo[i] = l;
        hi[i] = h;
    }
}

/* PairSums of 1 to 9 digits, yd[0] on. */
template <bool kAdd, bool kSplit>
void GroupSums(int digits, const uint8_t *u, const uint16_t *yd, int n2, uint16_t *lo,
               uint16_t *hi)
{
    switch (digits) {
    case 1: PairSums<1, kAdd, kSplit>(u, yd, n2, lo, hi); break;
    case 2: PairSums<2, kAdd, kSplit>(u, yd, n2, lo, hi); break;
    case 3: PairSums<3, kAdd, kSplit>(u, yd, n2, lo, hi); break;
    case 4: PairSums<4, kAdd, kSplit>(u, yd, n2, lo, hi); break;
    case 5: PairSums<5, kAdd, kSplit>(u, yd, n2, lo, hi); break;
    case 6: PairSums<6, kAdd, kSplit>(u, yd, n2, lo, hi); break;
    case 7: PairSums<7, kAdd, kSplit>(u, yd, n2, lo, hi); break;
    case 8: PairSums<8, kAdd, kSplit>(u, yd, n2, lo, hi); break;
    default: PairSums<9, kAdd, kSplit>(u, yd, n2, lo, hi); break;
    }
}

/*
 * One pass of half rounds over the lanes, the even columns in e, the odd
 * ones in o, e[n2] a zero.  First each even column keeps its last digit
 * and gives the rest to the odd column before it, the one of the lane
 * before; then (kSame) each odd column gives its rest to the even column
 * of its own lane.  Then the columns go on to e2 and o2, or (kPack) to
 * cb as two bytes in text order in memory.
 */
template <bool kSame, bool kPack>
void Halves(const uint16_t *e, const uint16_t *o, int n2, uint16_t *e2, uint16_t *o2,
            uint16_t *cb)
{
    uint16_t ten = 10;
    DUZEROR_OPAQUE(ten);
    for (int i = 0; i < n2; ++i) {
        uint16_t ce = (uint16_t) (e[i] - ten * Tenth(e[i]));
        uint16_t co = (uint16_t) (o[i] + Tenth(e[i + 1]));
        if (kSame) {
            const uint16_t q = Tenth(co);
            co = (uint16_t) (co - ten * q);
            ce = (uint16_t) (ce + q);
        }
        if (kPack) {
            cb[i] = (uint16_t) (DUZEROR_BIG_ENDIAN ? ce << 8 | co : co << 8 | ce);
        } else {
            e2[i] = ce;
            o2[i] = co;
        }
    }
}

} // namespace

void DecNumMulShortPortable(const char *x, int lx, const char *y, int ly, char *end)
{
    DECNUM_REQUIRE(ly >= 1 && ly <= DECNUM_MUL_SHORT_MAX && lx >= ly && lx + ly <= 1023);
    const int lp = lx + ly;
    const int words = (lp + 7) / 8;         /* the carry ripple's words */
    const int off = 8 * words - lp;         /* zero columns in front */
    const int n2 = 8 * ((words + 1) / 2);   /* lanes of two columns, whole vectors */

    /* The operand's digit values in text order (no turning round), zeros
     * around.  Column t of the product, t = 0 the first of its lp digits,
     * sums x[t - 1 - j] y[j]; with off zero columns in front, column t of
     * the arrays below sums u[t - j] y[j], u = v - 1 - off. */
    uint8_t vb[kPad + 1023 + kPad + 16];
    uint8_t *const v = vb + kPad;
    memset(vb, 0, kPad);
    for (int i = 0; i < lx; ++i) {
        v[i] = (uint8_t) (x[i] - '0');
    }
    memset(v + lx, 0, kPad + 16);
    const uint8_t *const u = v - 1 - off;
    uint16_t yd[3 * 6] = {0};
    for (int j = 0; j < ly; ++j) {
        yd[j] = (uint16_t) (y[j] - '0');
    }

    /* The column sums of the even columns 2i in e[i], the odd ones in
     * o[i]: the native lane's low byte is the even column on a
     * little-endian machine, the odd one on a big-endian one.  At most
     * nine digits a pass, which the registers hold; the last pass makes
     * the first half round. */
    uint16_t bufs[4][512 + 8];
    uint16_t *const e = bufs[0];
    uint16_t *const o = bufs[1];
    uint16_t *const lo = DUZEROR_BIG_ENDIAN ? o : e;
    uint16_t *const hi = DUZEROR_BIG_ENDIAN ? e : o;
    if (ly <= 9) {
        GroupSums<false, true>(ly, u, yd, n2, lo, hi);
    } else {
        PairSums<9, false, false>(u, yd, n2, lo, hi);
        GroupSums<true, true>(ly - 9, u - 9, yd + 9, n2, lo, hi);
    }

    /* The other half rounds (the top of the file): two in all for one
     * digit, three up to 10 digits, four from 11; the last packs the
     * columns, at most 18 each, two bytes a lane. */
    uint16_t cb[512 + 8];
    e[n2] = 0;
    if (ly == 1) {
        Halves<false, true>(e, o, n2, nullptr, nullptr, cb);
    } else if (ly <= 10) {
        Halves<true, true>(e, o, n2, nullptr, nullptr, cb);
    } else {
        uint16_t *const e2 = bufs[2];
        uint16_t *const o2 = bufs[3];
        Halves<true, false>(e, o, n2, e2, o2, nullptr);
        e2[n2] = 0;
        Halves<false, true>(e2, o2, n2, nullptr, nullptr, cb);
    }

    /* Eight columns a word, as the byte sums of a decimal addition
     * (AddDigitWords, words.h): a byte of 246 more than its column
     * overflows into the next exactly when the column and the carry into
     * it reach ten.  Two carry chains side by side, as in a sum
     * (add_columns.cpp): words from upper to the last from the carry in,
     * words 1 to upper - 1 from zero; then the lower chain's carry goes
     * into the upper words from their lowest up, as far as a word carries
     * it on.  At most one of the two carries into word 0 is a one, as
     * columns of at most 18 carry at most one into any place. */
    const char *const cw = (const char *) cb;
    char *const at = end - lp - off;        /* where word i goes, for i > 0 */
    char top[8];                            /* word 0, of which 8 - off */
    const int upper = words / 2;
    unsigned carry = 0;
    unsigned carryUp = 0;
    int i = words - 1;
    for (int j = upper - 1; j > 0; --i, --j) {
        StoreDigits(at + 8 * i, AddDigitWords(LoadDigits(cw + 8 * i), 0, &carry) + '0' * kOnes);
        StoreDigits(at + 8 * j, AddDigitWords(LoadDigits(cw + 8 * j), 0, &carryUp) + '0' * kOnes);
    }
    for (; i >= upper && i > 0; --i) {
        StoreDigits(at + 8 * i, AddDigitWords(LoadDigits(cw + 8 * i), 0, &carry) + '0' * kOnes);
    }
    for (int j = upper - 1; j > 0 && carry != 0; --j) {
        char *const p = at + 8 * j;
        StoreDigits(p, AddDigitWords(LoadDigits(p) - '0' * kOnes, 0, &carry) + '0' * kOnes);
    }
    carry |= carryUp;
    StoreDigits(top, AddDigitWords(LoadDigits(cw), 0, &carry) + '0' * kOnes);
    memcpy(end - lp, top + off, (size_t) (8 - off));
}

#if DECNUM_AVX2

namespace {

/* Zeros of the values in front of the operand and past it (text order),
 * as far as the blocks read. */
const int kFront = 64;
const int kBack = 32;

/*
 * The columns of a one-digit multiplier d, each block's 32 in text order
 * (byte k is column 32 b + 31 - k) stored to cols + 32 b: each digit's
 * product split into its last digit and the rest by two byte lookups
 * (vpshufb, the values being below 16), the rest moved up one column, so
 * that a column is the last digit of its own product and the rest of the
 * one below, at most 9 + 8.
 */
DUZEROR_TARGET_AVX2 void OneDigitBlocks(const uint8_t *u, int lx, int d, int blocks,
                                        uint8_t *cols)
{
    alignas(16) uint8_t last[16] = {0};
    alignas(16) uint8_t rest[16] = {0};
    for (int v = 0; v < 10; ++v) {
        last[v] = (uint8_t) (v * d % 10);
        rest[v] = (uint8_t) (v * d / 10);
    }
    const __m256i lastOf = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i *) last));
    const __m256i restOf = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i *) rest));
    for (int b = 0; b < blocks; ++b) {
        const uint8_t *const at = u + lx - 32 - 32 * b;
        _mm256_store_si256(
            (__m256i *) (cols + 32 * b),
            _mm256_add_epi8(
                _mm256_shuffle_epi8(lastOf, _mm256_loadu_si256((const __m256i *) at)),
                _mm256_shuffle_epi8(restOf, _mm256_loadu_si256((const __m256i *) (at + 1)))));
    }
}

/*
 * The column sums of a multiplier of 2 to 16 digits and kRounds rounds on
 * 16 bits, each block stored to cols + 32 b as 32 bytes in text order.  The
 * even bytes 2i (columns C = 32 b + 31 - 2i) are lane i of one register,
 * hi, the odd bytes (columns C - 1) lane i of the other, lo.  A pair of
 * multiplier digits (y[j], y[j + 1]) meets the values of columns C - j and
 * C - j - 1, which lie side by side in text order, at
 * u[lx - 32 - 32 b + j + 2i] and after it, so that one vpmaddubsw of the
 * values there against the broadcast pair gives its two products for the
 * sixteen columns of hi; lo reads one place further on.  A round's q of lo
 * goes to hi in the same lane, that of hi to lo one lane down (column
 * C + 1), lane 15 taking lane 0 of the block below: one move across lanes
 * a round.
 */
template <int kPairs, int kRounds>
DUZEROR_TARGET_AVX2 void SumBlocks(const uint8_t *u, int lx, const __m256i *by, int blocks,
                                   uint8_t *cols)
{
    /* s / 10 is (s 6554) >> 16, exact for s below 16384 (the excess,
     * s 0.4 / 65536, stays below 0.1): one multiplication.  10 q is one
     * more, the constant hidden from the compiler, whose shifts and
     * additions instead run slower. */
    const __m256i inv = _mm256_set1_epi16(6554);
    __m256i ten = _mm256_set1_epi16(10);
    DUZEROR_OPAQUE_VECTOR(ten);
    __m256i below[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
    for (int b = 0; b < blocks; ++b) {
        const uint8_t *const at = u + lx - 32 - 32 * b;
        /* Digits are below ten either way, so the values go in as the
         * signed operand, straight from memory.  The sums stay one chain:
         * summed as a tree, their terms all live at once and spill. */
        __m256i hi = _mm256_maddubs_epi16(by[0], _mm256_loadu_si256((const __m256i *) at));
        __m256i lo = _mm256_maddubs_epi16(by[0], _mm256_loadu_si256((const __m256i *) (at + 1)));
        for (int p = 1; p < kPairs; ++p) {
            hi = _mm256_add_epi16(hi, _mm256_maddubs_epi16(
                by[p], _mm256_loadu_si256((const __m256i *) (at + 2 * p))));
            lo = _mm256_add_epi16(lo, _mm256_maddubs_epi16(
                by[p], _mm256_loadu_si256((const __m256i *) (at + 2 * p + 1))));
            DUZEROR_OPAQUE_VECTOR(hi);
            DUZEROR_OPAQUE_VECTOR(lo);
        }
        for (int r = 0; r < kRounds; ++r) {
            const __m256i qh = _mm256_mulhi_epu16(hi, inv);
            const __m256i ql = _mm256_mulhi_epu16(lo, inv);
            /* qh one lane down: lane 15 takes lane 0 of below[r]. */
            const __m256i down = _mm256_alignr_epi8(
                _mm256_permute2x128_si256(qh, below[r], 0x21), qh, 2);
            below[r] = qh;
            hi = _mm256_add_epi16(_mm256_sub_epi16(hi, _mm256_mullo_epi16(qh, ten)), ql);
            lo = _mm256_add_epi16(_mm256_sub_epi16(lo, _mm256_mullo_epi16(ql, ten)), down);
        }
        _mm256_store_si256((__m256i *) (cols + 32 * b),
                           _mm256_or_si256(hi, _mm256_slli_epi16(lo, 8)));
    }
}

/* SumBlocks for the number of pairs. */
template <int kRounds>
DUZEROR_TARGET_AVX2 void Sums(int pairs, const uint8_t *u, int lx, const __m256i *by, int blocks,
                              uint8_t *cols)
{
    switch (pairs) {
    case 1: SumBlocks<1, kRounds>(u, lx, by, blocks, cols); break;
    case 2: SumBlocks<2, kRounds>(u, lx, by, blocks, cols); break;
    case 3: SumBlocks<3, kRounds>(u, lx, by, blocks, cols); break;
    case 4: SumBlocks<4, kRounds>(u, lx, by, blocks, cols); break;
    case 5: SumBlocks<5, kRounds>(u, lx, by, blocks, cols); break;
    case 6: SumBlocks<6, kRounds>(u, lx, by, blocks, cols); break;
    case 7: SumBlocks<7, kRounds>(u, lx, by, blocks, cols); break;
    default: SumBlocks<8, kRounds>(u, lx, by, blocks, cols); break;
    }
}

/*
 * The digits of the blocks' columns (text order), block after block from
 * the lowest, into end - 32 b, the top block into top.  With kRound the
 * columns are at most 22 and take a last round on the bytes first: q is
 * 0, 1 or 2 by two comparisons, and moves one byte down (column + 1).
 * Then, at most 18: the masks of the columns that carry and that pass a
 * carry on, in column order (the bytes turned round in each half, the
 * halves of the masks swapped), ripple as in a sum (CarriesIn); each
 * column takes its carry, and one of ten or more gives 10 away.
 */
template <bool kRound>
DUZEROR_TARGET_AVX2 void CarryBlocks(const uint8_t *cols, int blocks, char *end, char *top)
{
    const __m256i nine = _mm256_set1_epi8(9);
    const __m256i ten = _mm256_set1_epi8(10);
    __m256i below = _mm256_setzero_si256();
    unsigned carry = 0;
    for (int b = 0; b < blocks; ++b) {
        __m256i s = _mm256_load_si256((const __m256i *) (cols + 32 * b));
        if (kRound) {
            const __m256i c1 = _mm256_cmpgt_epi8(s, nine);
            const __m256i c2 = _mm256_cmpgt_epi8(s, _mm256_set1_epi8(19));
            const __m256i minusQ = _mm256_add_epi8(c1, c2);
            const __m256i minus10 = _mm256_set1_epi8(-10);
            s = _mm256_add_epi8(s, _mm256_add_epi8(_mm256_and_si256(c1, minus10),
                                                   _mm256_and_si256(c2, minus10)));
            /* Byte 31 takes byte 0 of below. */
            s = _mm256_sub_epi8(s, _mm256_alignr_epi8(
                _mm256_permute2x128_si256(minusQ, below, 0x21), minusQ, 1));
            below = minusQ;
        }
        const __m256i halves = ReverseHalves(s);
        uint32_t gen = (uint32_t) _mm256_movemask_epi8(_mm256_cmpgt_epi8(halves, nine));
        uint32_t pass = (uint32_t) _mm256_movemask_epi8(_mm256_cmpeq_epi8(halves, nine));
        gen = gen >> 16 | gen << 16;
        pass = pass >> 16 | pass << 16;
        s = _mm256_sub_epi8(s, Spread<true>(CarriesIn(gen, pass, &carry)));  /* +1 where carried */
        /* s - 10 wraps round below ten, so the smaller is the digit. */
        s = _mm256_min_epu8(s, _mm256_sub_epi8(s, ten));
        char *const p = b + 1 < blocks ? end - 32 * b : top + 32;
        _mm256_storeu_si256((__m256i *) (p - 32), _mm256_add_epi8(s, _mm256_set1_epi8('0')));
    }
}

} // namespace

DUZEROR_TARGET_AVX2 void DecNumMulShortAvx2(const char *x, int lx, const char *y, int ly,
                                            char *end)
{
    DECNUM_REQUIRE(ly >= 1 && ly <= DECNUM_MUL_SHORT_MAX && lx >= ly && lx + ly <= 1023);
    const int blocks = (lx + ly + 31) / 32;
    /* The values in text order.  The blocks read from 32 blocks - 32 before
     * the operand's end (so from at most ly + 31 before its start) to
     * ly - 1 past it. */
    alignas(32) uint8_t ub[kFront + 1023 + kBack];
    uint8_t *const u = ub + kFront;
    const __m256i zero = _mm256_set1_epi8('0');
    memset(ub, 0, kFront);
    int k = 0;
    for (; k + 32 <= lx; k += 32) {
        _mm256_storeu_si256((__m256i *) (u + k),
                            _mm256_sub_epi8(_mm256_loadu_si256((const __m256i *) (x + k)), zero));
    }
    if (k < lx && lx >= 32) {
        _mm256_storeu_si256(
            (__m256i *) (u + lx - 32),
            _mm256_sub_epi8(_mm256_loadu_si256((const __m256i *) (x + lx - 32)), zero));
    } else {
        for (; k < lx; ++k) {
            u[k] = (uint8_t) (x[k] - '0');
        }
    }
    memset(u + lx, 0, kBack);
    /* The columns, at most 17 for one digit.  For more, a column sum is at
     * most 9 times the multiplier's digit sum t, B = 9 t: one round on 16
     * bits brings it to at most 18 where B <= 99, two where B <= 909
     * (-> 99 -> 18), and beyond (up to 16 nines, 1296 -> 138 -> 22) the
     * last round on bytes takes the two. */
    alignas(32) uint8_t cols[32 * 33];
    int bound = 81;
    if (ly == 1) {
        OneDigitBlocks(u, lx, y[0] - '0', blocks, cols);
    } else {
        /* Pair p of the multiplier digits: y[2p] in the low byte, y[2p + 1]
         * (zero past the last digit) in the high one. */
        __m256i by[(DECNUM_MUL_SHORT_MAX + 1) / 2];
        int t = 0;
        for (int p = 0; 2 * p < ly; ++p) {
            const int lo = y[ly - 1 - 2 * p] - '0';
            const int hi = 2 * p + 1 < ly ? y[ly - 2 - 2 * p] - '0' : 0;
            by[p] = _mm256_set1_epi16((short) (lo | hi << 8));
            t += lo + hi;
        }
        bound = 9 * t;
        if (bound <= 99) {
            Sums<1>((ly + 1) / 2, u, lx, by, blocks, cols);
        } else {
            Sums<2>((ly + 1) / 2, u, lx, by, blocks, cols);
        }
    }
    /* The top block, of which (lx + ly) % 32 digits, goes to top first. */
    char top[32];
    if (bound > 909) {
        CarryBlocks<true>(cols, blocks, end, top);
    } else {
        CarryBlocks<false>(cols, blocks, end, top);
    }
    const int rest = lx + ly - 32 * (blocks - 1);
    memcpy(end - lx - ly, top + 32 - rest, (size_t) rest);
}

#endif /* DECNUM_AVX2 */
