/*
 * kernels.cpp --
 *
 *	The inner loops of the number core, each the school method done on
 *	many digits at once:
 *
 *	- addition and subtraction of digit runs: eight digits in one 64-bit
 *	  word (portable), or 32 digits in one AVX2 vector whose carries or
 *	  borrows are found for all 32 columns at once with one integer
 *	  addition on bit masks;
 *	- the column sums of a product: one digit of the multiplier times all
 *	  digits of the multiplicand per pass (portable, which the compiler
 *	  vectorises), or, with AVX2, sixteen columns at a time held in one
 *	  register while two multiplier digits at a time are multiplied in.
 *
 *	With DUZEROR_SIMD (x86-64, GCC or Clang) the AVX2 versions are built
 *	beside the portable ones, and the loader picks one of each when the
 *	library is loaded (function multiversioning: target("default") and
 *	target("avx2")), from what the processor reports.  Without it only
 *	the portable versions exist.
 */

#include "decnum/kernels.h"

#include <string.h>

#if defined(DUZEROR_SIMD) && DUZEROR_SIMD && defined(__x86_64__) && defined(__GNUC__)
#define DECNUM_AVX2 1
#include <immintrin.h>
#define PORTABLE __attribute__((target("default")))
#define WITH_AVX2 __attribute__((target("avx2")))
#if defined(__clang__)
/* Clang counts the versions it dispatches to as unused: they are not. */
#pragma clang diagnostic ignored "-Wunused-function"
#endif
#else
#define DECNUM_AVX2 0
#define PORTABLE
#endif

namespace {

/* Eight bytes as one word, the byte at p in the low byte. */
inline uint64_t LoadLittle(const void *p)
{
    uint64_t v;
    memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

inline void StoreLittle(void *p, uint64_t v)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    memcpy(p, &v, 8);
}

/*
 * Eight digits as one word, the least significant digit in the low byte,
 * so that a carry out of one byte runs into the next more significant one.
 * ASCII text is most significant first, so its bytes are turned round.
 */
inline uint64_t LoadDigits(const char *p) { return __builtin_bswap64(LoadLittle(p)); }
inline void StoreDigits(char *p, uint64_t v) { StoreLittle(p, __builtin_bswap64(v)); }

const uint64_t kOnes = 0x0101010101010101ull;

/*
 * Adds two words of eight digit values (0 to 9 a byte) and a carry of 0 or
 * 1, as decimal: with a bias of 246 a byte, a byte overflows into its
 * neighbour exactly when its decimal digit carries; a byte that did not
 * carry is then lowered by the bias again.  Returns the eight sum digits
 * as ASCII and sets *carry to the carry out of the top digit.
 */
inline uint64_t AddEight(uint64_t x, uint64_t y, int *carry)
{
    uint64_t s;
    *carry = __builtin_add_overflow(x + y, 0xF6 * kOnes + (uint64_t) *carry, &s);
    s -= ((s >> 7) & kOnes) * 0xF6;
    return s + '0' * kOnes;
}

/*
 * Blocks of 32 digits, right to left, ending at rp and mp: r -= m with a
 * borrow in; returns the borrow out.  The portable version is four words
 * of eight digits, subtracting as r + (9 - m) + 1, whose decimal carry is
 * the absence of a borrow.
 */
PORTABLE int SubBlocks(char *rp, const char *mp, int blocks, int borrow)
{
    for (int n = blocks * 4; n > 0; --n) {
        rp -= 8;
        mp -= 8;
        int carry = 1 - borrow;
        StoreDigits(rp, AddEight(LoadDigits(rp) - '0' * kOnes,
                                 '9' * kOnes - LoadDigits(mp), &carry));
        borrow = 1 - carry;
    }
    return borrow;
}

/* The same for addition: out = x + y with a carry in, blocks of 32. */
PORTABLE int AddBlocks(char *op, const char *xp, const char *yp, int blocks, int carry)
{
    for (int n = blocks * 4; n > 0; --n) {
        xp -= 8;
        yp -= 8;
        op -= 8;
        StoreDigits(op, AddEight(LoadDigits(xp) - '0' * kOnes,
                                 LoadDigits(yp) - '0' * kOnes, &carry));
    }
    return carry;
}

/*
 * Column runs (digit values, least significant column first) as words of
 * eight: the column order is already the byte order of a little-endian
 * word, so no digit needs turning round.
 */
inline uint64_t LoadCols(const uint8_t *p) { return LoadLittle(p); }
inline void StoreCols(uint8_t *p, uint64_t v) { StoreLittle(p, v); }

/* AddEight on digit values in and out. */
inline uint64_t AddEightCols(uint64_t x, uint64_t y, int *carry)
{
    uint64_t s;
    *carry = __builtin_add_overflow(x + y, 0xF6 * kOnes + (uint64_t) *carry, &s);
    return s - ((s >> 7) & kOnes) * 0xF6;
}

PORTABLE void ToColumns(uint8_t *col, const char *digits, int n)
{
    for (int k = 0; k < n; ++k) {
        col[k] = (uint8_t) (digits[n - 1 - k] - '0');
    }
}

PORTABLE void AddColumns(uint8_t *out, const uint8_t *x, const uint8_t *y, int n)
{
    int carry = 0;
    for (int k = 0; k < ((n + 31) & ~31); k += 8) {
        StoreCols(out + k, AddEightCols(LoadCols(x + k), LoadCols(y + k), &carry));
    }
}

/* r - m as r + (9 - m) + 1, whose decimal carry is the absence of a
 * borrow; words of eight from lo on, cut to the digit. */
PORTABLE void SubColumns(uint8_t *r, int lo, int n, const uint8_t *m)
{
    int carry = 1;
    for (int k = 0; k < n; k += 8) {
        StoreCols(r + lo + k, AddEightCols(LoadCols(r + lo + k),
                                           9 * kOnes - LoadCols(m + k), &carry));
    }
}

/*
 * Column sums, one multiplier digit per pass over the multiplicand: the
 * school method with the carries left for later.  The inner loop is
 * plain 16-bit multiply-adds, which the compiler vectorises.
 */
PORTABLE void MulColumns(const uint8_t *x, int lx, const uint8_t *y, int ly, uint16_t *col)
{
    uint16_t xv[1023];
    for (int i = 0; i < lx; ++i) {
        xv[i] = x[i];
    }
    memset(col, 0, sizeof(col[0]) * (size_t) (lx + ly));
    for (int j = 0; j < ly; ++j) {
        const uint16_t d = y[j];
        if (d == 0) {
            continue;
        }
        uint16_t *c = col + j;
        for (int i = 0; i < lx; ++i) {
            c[i] = (uint16_t) (c[i] + xv[i] * d);
        }
    }
}

/*
 * The parser's pass over a text: copy it and find its largest distance
 * above '0', taken as a byte, so that anything but a digit (a NUL byte
 * included) comes out above 9.  A byte-wide loop over a counted range,
 * which the compiler runs on whole vectors.
 */
inline int CheckAndCopy(char *dst, const char *src, int n)
{
    uint8_t worst = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t d = (uint8_t) (src[i] - '0');
        worst = d > worst ? d : worst;
    }
    memcpy(dst, src, (size_t) n);
    return worst > 9;
}

PORTABLE int CopyDigits(char *dst, const char *src, int n)
{
    return CheckAndCopy(dst, src, n);
}

/* The division kernels have no portable version: the callers run their
 * own loops when these decline.  And the portable path is not AVX2. */
PORTABLE int DivWindow(const char *, int, const char *, int, char *) { return 0; }
PORTABLE int DivColumns(uint8_t *, int, int, const uint8_t *const *, char *) { return 0; }
PORTABLE int Avx2Chosen(void) { return 0; }

#if DECNUM_AVX2

/*
 * Carries (or borrows) of 32 columns at once.  Bit i of `gen` says that
 * column i (0 = least significant) carries whatever comes in, bit i of
 * `pass` that it carries only if a carry comes in.  Adding (gen << 1) to
 * `pass` ripples each generated carry through the passing columns above
 * it, exactly as the decimal carries run: bit i of the sum, with `pass`
 * taken out again, is the carry into column i.  Bit 32 is the carry out.
 */
inline uint32_t CarriesIn(uint32_t gen, uint32_t pass, int *carry)
{
    uint64_t s = ((uint64_t) gen << 1) + pass + (uint64_t) *carry;
    *carry = (int) (s >> 32);
    return (uint32_t) s ^ pass;
}

/*
 * Digits are stored most significant first, so byte k of a block is
 * column 31 - k.  Reverse turns a block into column order for the masks;
 * Spread turns a column mask back into 0xFF bytes in storage order.
 */
WITH_AVX2 inline __m256i Reverse(__m256i v)
{
    const __m256i rev = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
                                         15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, rev), 0x4E);
}

WITH_AVX2 inline __m256i Spread(uint32_t mask)
{
    /* Byte k takes mask byte (31 - k) / 8 and tests bit (31 - k) % 8. */
    const __m256i pick = _mm256_setr_epi8(3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2,
                                          1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i bit = _mm256_setr_epi8(
        -128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1,
        -128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
    __m256i v = _mm256_shuffle_epi8(_mm256_set1_epi32((int) mask), pick);
    return _mm256_cmpeq_epi8(_mm256_and_si256(v, bit), bit);
}

/*
 * r -= m, 32 columns a block: the column differences d (-9 to 9) first;
 * a column borrows if d < 0 and passes a borrow on if d == 0.  Then each
 * column takes its borrow and a negative digit gets 10 back.
 */
WITH_AVX2 int SubBlocks(char *rp, const char *mp, int blocks, int borrow)
{
    const __m256i zero = _mm256_setzero_si256();
    for (; blocks > 0; --blocks) {
        rp -= 32;
        mp -= 32;
        __m256i d = _mm256_sub_epi8(_mm256_loadu_si256((const __m256i *) rp),
                                    _mm256_loadu_si256((const __m256i *) mp));
        __m256i dc = Reverse(d);
        uint32_t gen = (uint32_t) _mm256_movemask_epi8(_mm256_cmpgt_epi8(zero, dc));
        uint32_t pass = (uint32_t) _mm256_movemask_epi8(_mm256_cmpeq_epi8(dc, zero));
        d = _mm256_add_epi8(d, Spread(CarriesIn(gen, pass, &borrow)));  /* -1 where borrowed */
        d = _mm256_add_epi8(d, _mm256_and_si256(_mm256_cmpgt_epi8(zero, d), _mm256_set1_epi8(10)));
        _mm256_storeu_si256((__m256i *) rp, _mm256_add_epi8(d, _mm256_set1_epi8('0')));
    }
    return borrow;
}

/*
 * out = x + y, 32 columns a block: the column sums s (as ASCII, '0' to
 * '0' + 18) first; a column carries if s > '9' and passes a carry on if
 * s == '9'.  Then each column takes its carry and a sum above '9' gives
 * 10 away.
 */
WITH_AVX2 int AddBlocks(char *op, const char *xp, const char *yp, int blocks, int carry)
{
    const __m256i nine = _mm256_set1_epi8('9');
    for (; blocks > 0; --blocks) {
        xp -= 32;
        yp -= 32;
        op -= 32;
        __m256i s = _mm256_sub_epi8(
            _mm256_add_epi8(_mm256_loadu_si256((const __m256i *) xp),
                            _mm256_loadu_si256((const __m256i *) yp)),
            _mm256_set1_epi8('0'));
        __m256i sc = Reverse(s);
        uint32_t gen = (uint32_t) _mm256_movemask_epi8(_mm256_cmpgt_epi8(sc, nine));
        uint32_t pass = (uint32_t) _mm256_movemask_epi8(_mm256_cmpeq_epi8(sc, nine));
        s = _mm256_sub_epi8(s, Spread(CarriesIn(gen, pass, &carry)));  /* +1 where carried */
        s = _mm256_sub_epi8(s, _mm256_and_si256(_mm256_cmpgt_epi8(s, nine), _mm256_set1_epi8(10)));
        _mm256_storeu_si256((__m256i *) op, s);
    }
    return carry;
}

/*
 * Column sums with AVX2: the school method turned around, one block of
 * sixteen columns at a time kept in a register, with two multiplier
 * digits per step.  Column k needs x[k - j] * y[j] + x[k - j - 1] * y[j + 1]
 * from the digit pair (y[j], y[j + 1]); so the multiplicand is laid out
 * once as 16-bit pairs w[k] = (x[k], x[k - 1]), and one vpmaddubsw of
 * sixteen such pairs against the broadcast pair (y[j], y[j + 1]) gives
 * that sum for sixteen columns.  Only the steps whose pairs reach the
 * block are run.  Products are at most 162 a step and columns at most
 * 41391, so the signed 16-bit step and the 16-bit column never overflow.
 */
WITH_AVX2 void MulColumns(const uint8_t *x, int lx, const uint8_t *y, int ly, uint16_t *col)
{
    /* w[k + kPad] = (x[k], x[k - 1]) for -kPad <= k < lx + kPad; zero
     * outside x, so that blocks at either end read zeros. */
    const int kPad = 17;
    uint8_t w[2 * (1023 + 2 * kPad)];
    uint8_t *wk = w + 2 * kPad;
    memset(w, 0, 2 * (size_t) (lx + 2 * kPad));
    for (int k = 0; k < lx; ++k) {
        wk[2 * k] = x[k];           /* low byte of w[k] */
        wk[2 * k + 3] = x[k];       /* high byte of w[k + 1] */
    }
    /* The multiplier as pairs (y[j], y[j + 1]), a zero after an odd last. */
    int16_t pair[(1023 + 1) / 2 + 1];
    for (int j = 0; j < ly; j += 2) {
        pair[j / 2] = (int16_t) (y[j] | (j + 1 < ly ? y[j + 1] << 8 : 0));
    }

    const int lp = lx + ly;
    for (int k0 = 0; k0 < lp; k0 += 16) {
        /* Pairs that reach columns k0 to k0 + 15 of x. */
        int jlo = k0 - lx > 0 ? (k0 - lx) & ~1 : 0;
        int jhi = k0 + 16 < ly ? k0 + 16 : ly;
        /* Pair j/2 meets w[k0 - j]: one pair on, the window moves back by
         * two columns (four bytes). */
        const int16_t *pp = pair + jlo / 2;
        const int16_t *pend = pair + (jhi + 1) / 2;
        const uint8_t *wp = wk + 2 * (k0 - jlo);
        __m256i acc0 = _mm256_setzero_si256();
        __m256i acc1 = _mm256_setzero_si256();
        for (; pp + 1 < pend; pp += 2, wp -= 8) {
            acc0 = _mm256_add_epi16(acc0, _mm256_maddubs_epi16(
                _mm256_loadu_si256((const __m256i *) wp), _mm256_set1_epi16(pp[0])));
            acc1 = _mm256_add_epi16(acc1, _mm256_maddubs_epi16(
                _mm256_loadu_si256((const __m256i *) (wp - 4)), _mm256_set1_epi16(pp[1])));
        }
        if (pp < pend) {
            acc0 = _mm256_add_epi16(acc0, _mm256_maddubs_epi16(
                _mm256_loadu_si256((const __m256i *) wp), _mm256_set1_epi16(pp[0])));
        }
        _mm256_storeu_si256((__m256i *) (col + k0), _mm256_add_epi16(acc0, acc1));
    }
}

/*
 * The same with AVX2, 32 bytes a step, two steps a turn of the loop: each
 * block is stored as it was loaded, and the largest distance above '0' is
 * kept byte by byte.  A text of 32 bytes or more ends with a block that
 * overlaps the one before it, so that no step reads or writes past the n
 * bytes.
 */
WITH_AVX2 inline __m256i CopyBlock(char *dst, const char *src, __m256i worst)
{
    const __m256i v = _mm256_loadu_si256((const __m256i *) src);
    _mm256_storeu_si256((__m256i *) dst, v);
    return _mm256_max_epu8(worst, _mm256_sub_epi8(v, _mm256_set1_epi8('0')));
}

WITH_AVX2 int CopyDigits(char *dst, const char *src, int n)
{
    if (n < 32) {
        return CheckAndCopy(dst, src, n);
    }
    __m256i worst = _mm256_setzero_si256();
    int i = 0;
    for (; i + 64 <= n; i += 64) {
        worst = CopyBlock(dst + i, src + i, worst);
        worst = CopyBlock(dst + i + 32, src + i + 32, worst);
    }
    if (i + 32 <= n) {
        worst = CopyBlock(dst + i, src + i, worst);
        i += 32;
    }
    if (i < n) {
        worst = CopyBlock(dst + n - 32, src + n - 32, worst);   /* overlapping */
    }
    const __m256i nine = _mm256_set1_epi8(9);
    return _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(worst, nine), nine)) != -1;
}

/*
 * Division by a short divisor (2 to 127 digits), the school method with
 * the remainder in machine words, eight digit values (0 to 9) a word, the
 * least significant column in the low byte.  N = (lb + 8) / 8 words hold
 * one window of 8 N columns: the top byte is the remainder's top column lb
 * (0 between steps, since the remainder is then below the divisor), column
 * c sits at byte 8 N - 1 - lb + c, and the bytes below column 0 hold the
 * dividend digits still to come, the next one highest.  Bringing down a
 * digit moves every byte up by one (times ten) and lets the next digit to
 * come in at byte 0.
 *
 * Subtraction of a multiple m: each byte of the multiple is stored as
 * 255 - digit (255 below column 0), and one add-with-carry chain over the
 * words, carry in 1, forms r + (255 - m) + carry in every byte: a column
 * that needs no borrow overflows into the next byte and keeps its digit
 * r - m - borrow; one that borrows does not overflow and keeps 246 more
 * than its digit (its top bit set), which one correction per word takes
 * off.  The carry out of the top word is the absence of a borrow out of
 * the remainder, as in the school method's check that the digit was not
 * too large.
 *
 * Quotient digits: the window's top three bytes are the remainder's
 * leading digits X (columns lb to lb - 2, where the divisor's two leading
 * digits D end), and T(k), the same three columns of k times the divisor,
 * are tabled once.  The digit q is the number of k from 1 to 9 with
 * T(k) <= X: no k above the true digit has T(k) < X, and at most one has
 * T(k) == X (the T(k) lie at least D >= 10 apart), where only the lower
 * columns could tell; that case is caught by the borrow out of the top
 * and q lowered by one.
 *
 * The steps form one chain: digit, subtraction, next leading digits,
 * digit.  To keep it short, the next X is not read from the corrected
 * words but telescoped: the three top columns of the difference are
 * X - T(q) less the borrow into column lb - 2 (the borrow out of the top
 * being 0), so X' = 10 (X - T(q)) + s, where s is byte 8 N - 4 (column
 * lb - 3) of the uncorrected difference read as a signed byte: its digit
 * less ten times its borrow out.  With W = X - T(q) known as soon as q
 * is, X' lies between 10 W - 10 and 10 W + 9, so its count is one of
 * three candidates c - 1, c, c + 1 that W alone fixes, and the two
 * thresholds are compared with s the moment it is there.
 *
 * The candidates, as by hand from the divisor's three leading digits E
 * (for a two-digit divisor, its digits and a 0): the divisor is
 * b = B 10^(lb - 2) with E <= 10 B < E + 1, and the count of X is the
 * number of k <= 9 with k B < X + 1.  Over X from 10 W - 10 to
 * 10 W + 9 that is at least
 * (10 W - 9) / B > 10 (10 W - 9) / (E + 1), and less than (10 W + 10) / B
 * <= 10 (10 W + 10) / E.  W is at most D + 1 <= E / 10 + 1, so the two
 * bounds lie less than 200 / E + 1 <= 3 apart: with
 * c = floor((100 W + E - 89) / (E + 1)), one more than the floor of the
 * lower bound, the count is c - 1, c or c + 1.  And c <= 10, as
 * 10 W < E + 10: W is D + 1 only after a borrow into column lb - 2 from
 * a difference that shares D with the divisor, which the lower columns
 * can make only if the divisor's third digit is not 0, and then E > 10 D.
 * What the chain keeps beside the words is only digits, a borrow and the
 * leading digits.
 */

/*
 * The digit count above: T(k) for k = 0 to 9 at top[k + 1], with T(-1),
 * T(10) and T(11) as bounds that every X passes or none does, and the
 * candidates' middle by a reciprocal of E + 1 (exact, as 100 W + E stays
 * below 2^14), its factor 100 and the term E - 89 folded in beforehand.
 */
struct DigitCount {
    int32_t top[13];
    uint64_t scale, offset;     /* 100 and E - 89 times the reciprocal */

    /* T(k) as tabled by the caller; the divisor's leading digits here. */
    void Prepare(const char *b, int lb)
    {
        const int32_t e = 100 * (b[0] - '0') + 10 * (b[1] - '0') + (lb > 2 ? b[2] - '0' : 0);
        const uint64_t inv = ((1ull << 32) + e) / (e + 1);
        scale = 100 * inv;
        offset = (uint64_t) (e - 89) * inv;
        /* One multiplication a digit: kept from being split into the
         * reciprocal's and a few additions for the 100, which is longer. */
        __asm__("" : "+r"(scale));
        top[0] = -(1 << 20);
        top[11] = top[12] = 1 << 20;
    }

    /* The digit for X = 10 W + s; W becomes X - T(q), without a branch
     * that would guess the digit. */
    inline int Digit(int32_t *W, int32_t s) const
    {
        const int32_t Y = 10 * *W;
        const int c = (int) (((uint64_t) *W * scale + offset) >> 32);
        const int e1 = s >= top[c + 1] - Y;
        const int e2 = s >= top[c + 2] - Y;
        *W = s + Y - top[c] - ((top[c + 1] - top[c]) & -e1) - ((top[c + 2] - top[c + 1]) & -e2);
        return c - 1 + e1 + e2;
    }

    /* The same digit's row among rows of `stride` bytes from `rows`,
     * chosen by two conditional moves straight from the thresholds, so
     * that the load of the multiple need not wait for q itself. */
    inline const char *Row(int32_t W, int32_t s, const char *rows, intptr_t stride) const
    {
        const int c = (int) (((uint64_t) W * scale + offset) >> 32);
        const int32_t X = 10 * W + s;
        intptr_t at = (c - 1) * stride;
        const intptr_t at1 = at + stride, at2 = at + 2 * stride;
        __asm__("cmpl %[t1], %[x]\n\tcmovge %[a1], %[at]\n\t"
                "cmpl %[t2], %[x]\n\tcmovge %[a2], %[at]"
                : [at] "+r"(at)
                : [x] "r"(X), [t1] "rm"(top[c + 1]), [t2] "rm"(top[c + 2]),
                  [a1] "r"(at1), [a2] "r"(at2)
                : "cc");
        return rows + at;
    }

    /* T(q) == X but the lower columns of q b are the larger: one fewer. */
    inline int Fewer(int32_t *W, int q) const
    {
        *W += top[q + 1] - top[q];
        return q - 1;
    }
};

/* x + y on eight digit values a word, with a carry in and out. */
inline uint64_t AddDigitWord(uint64_t x, uint64_t y, unsigned char *carry)
{
    uint64_t s;
    *carry = (unsigned char) __builtin_add_overflow(x + y, 0xF6 * kOnes + *carry, &s);
    return s - ((s >> 7) & kOnes) * 0xF6;      /* the bytes that did not carry */
}

/* The digit values of a difference from the bytes that borrowed. */
inline uint64_t Settle(uint64_t raw)
{
    return raw - ((raw >> 7) & kOnes) * 0xF6;
}

/*
 * Eight digit values of the ASCII run p (n digits) in window order: p[from]
 * in the top byte down to p[from + 7] in the low one, zero for the places
 * outside the run.  One load of eight bytes: from is never below -1 (the
 * window's top byte, always 0), and the bytes read past the run are within
 * the caller's record and masked off.
 */
inline uint64_t WindowWord(const char *p, int from, int n)
{
    uint64_t v;
    uint64_t zeros = '0' * kOnes;
    if (from < 0) {
        memcpy(&v, p, 8);
        v = __builtin_bswap64(v) >> 8;
        zeros >>= 8;
    } else {
        memcpy(&v, p + from, 8);
        v = __builtin_bswap64(v);
    }
    /* p[i] sits at byte from + 7 - i: those past the run are the low ones,
     * cleared before the '0's are taken off, so that nothing borrows. */
    const int past = from + 8 - n;
    const uint64_t keep = past <= 0 ? ~0ull : past >= 8 ? 0 : ~0ull << (8 * past);
    return (v & keep) - (zeros & keep);
}

template <int N>
WITH_AVX2 void DivWords(const char *a, int la, const char *b, int lb, char *quot)
{
    if (lb < 2 || lb > 8 * N - 1) {
        return;                             /* not called so */
    }
    /* The divisor's multiples 0 to 9 on the window's columns, each as the
     * sum of two smaller ones, four additions deep.  Word j of the window
     * holds the places 8 N - 9 - 8 j to 8 N - 2 - 8 j of a run that ends
     * at column 0, the top byte (place -1) being column lb. */
    uint64_t mult[10][N];
    for (int j = 0; j < N; ++j) {
        mult[1][j] = WindowWord(b, 8 * N - 9 - 8 * j, lb);
    }
    static const int kHalves[10][2] = {{0, 0}, {0, 0}, {1, 1}, {2, 1}, {2, 2},
                                       {4, 1}, {3, 3}, {4, 3}, {4, 4}, {8, 1}};
    for (int j = 0; j < N; ++j) {
        mult[0][j] = 0;
    }
    for (int k = 2; k <= 9; ++k) {
        unsigned char carry = 0;
        for (int j = 0; j < N; ++j) {
            mult[k][j] = AddDigitWord(mult[kHalves[k][0]][j], mult[kHalves[k][1]][j], &carry);
        }
    }
    DigitCount count;
    count.Prepare(b, lb);
    uint64_t neg[10][N];
    for (int k = 0; k <= 9; ++k) {
        const uint64_t t = mult[k][N - 1];
        count.top[k + 1] = (int32_t) (100 * (t >> 56) + 10 * ((t >> 48) & 0xFF)
                                      + ((t >> 40) & 0xFF));
        for (int j = 0; j < N; ++j) {
            neg[k][j] = ~mult[k][j];
        }
    }

    /* The window before the first step: the first 8 N - 1 dividend digits
     * from byte 8 N - 2 down, the top byte 0.  The first lb - 1 quotient
     * digits are 0, left to the caller. */
    uint64_t w[N];
    for (int j = 0; j < N; ++j) {
        w[j] = WindowWord(a, 8 * N - 9 - 8 * j, la);
    }
    int32_t W = a[0] - '0';             /* X = 10 W + s */
    int32_t s = a[1] - '0';
    for (int i = lb - 1; i < la; ++i) {
        int q = count.Digit(&W, s);
        /* r - q b, carries standing for the absence of borrows. */
        uint64_t raw[N];
        unsigned char carry = 1;
#pragma GCC unroll 16
        for (int j = 0; j < N; ++j) {
            unsigned long long r;
            carry = _addcarry_u64(carry, w[j], neg[q][j], &r);
            raw[j] = r;
        }
        if (__builtin_expect(!carry, 0)) {
            /* T(q) == X, but the lower columns of q b are the larger. */
            q = count.Fewer(&W, q);
            carry = 1;
#pragma GCC unroll 16
            for (int j = 0; j < N; ++j) {
                unsigned long long r;
            carry = _addcarry_u64(carry, w[j], neg[q][j], &r);
            raw[j] = r;
            }
        }
        s = (int8_t) (raw[N - 1] >> 32);
        quot[i] = (char) ('0' + q);
        /* Times ten, and the next digit to come in at byte 0 (zeros
         * after the dividend's last). */
        const int in = i + 8 * N - lb;
        uint64_t below = in < la ? (uint64_t) (a[in] - '0') : 0;
#pragma GCC unroll 16
        for (int j = 0; j < N; ++j) {
            const uint64_t d = Settle(raw[j]);
            w[j] = (d << 8) | below;
            below = d >> 56;
        }
    }
}

/*
 * Longer divisors (16 to 127 digits): the same steps with the remainder in
 * one to four AVX2 registers of 32 digit values, column c at byte
 * c + 32 N - 1 - lb of their run, the top column lb at its last byte; the
 * bytes below column 0 are zero and each step's digit is put in at column
 * 0.  The column differences of all registers are formed at once; two bit
 * masks per register say which columns borrow by themselves (difference
 * below 0) and which pass a borrow on (difference 0), and one addition
 * over all the masks as a single 128-bit number ripples every borrow, as
 * in CarriesIn; then each column takes its borrow and a negative digit
 * gets 10 back.  The signed byte s of the telescoped leading value is the
 * difference at column lb - 3 less the borrow into it, both known before
 * the registers are settled.
 */

/* Byte i of the result is 0xFF when bit i of mask is set. */
WITH_AVX2 inline __m256i SpreadLow(uint32_t mask)
{
    const __m256i pick = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                          2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bit = _mm256_setr_epi8(
        1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128,
        1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    __m256i v = _mm256_shuffle_epi8(_mm256_set1_epi32((int) mask), pick);
    return _mm256_cmpeq_epi8(_mm256_and_si256(v, bit), bit);
}

/* x + m on one register of columns, with a carry in and out. */
WITH_AVX2 inline __m256i AddWindow(__m256i x, __m256i m, int *carry)
{
    const __m256i nine = _mm256_set1_epi8(9);
    __m256i s = _mm256_add_epi8(x, m);
    uint32_t gen = (uint32_t) _mm256_movemask_epi8(_mm256_cmpgt_epi8(s, nine));
    uint32_t pass = (uint32_t) _mm256_movemask_epi8(_mm256_cmpeq_epi8(s, nine));
    s = _mm256_sub_epi8(s, SpreadLow(CarriesIn(gen, pass, carry)));  /* +1 where carried */
    return _mm256_sub_epi8(s, _mm256_and_si256(_mm256_cmpgt_epi8(s, nine), _mm256_set1_epi8(10)));
}

/*
 * d = x - m over N registers, column by column, and the borrow into each
 * column as a mask of two words (bit 32 j + k of in[0] and in[1] for byte
 * k of register j); returns the borrow out of the top column.
 */
template <int N>
WITH_AVX2 inline int SubWindows(const __m256i *x, const __m256i *m, __m256i *d, uint64_t *in)
{
    const __m256i zero = _mm256_setzero_si256();
    uint64_t gen[2] = {0, 0}, pass[2] = {0, 0};
    for (int j = 0; j < N; ++j) {
        d[j] = _mm256_sub_epi8(x[j], m[j]);
        gen[j / 2] |= (uint64_t) (uint32_t) _mm256_movemask_epi8(_mm256_cmpgt_epi8(zero, d[j]))
                      << (32 * (j % 2));
        pass[j / 2] |= (uint64_t) (uint32_t) _mm256_movemask_epi8(_mm256_cmpeq_epi8(d[j], zero))
                       << (32 * (j % 2));
    }
    /* (gen << 1) + pass over one word or two. */
    if (N <= 2) {
        const uint64_t sum = (gen[0] << 1) + pass[0];
        in[0] = sum ^ pass[0];
        return N == 2 ? (sum < pass[0]) | (int) (gen[0] >> 63) : (int) (in[0] >> 32) & 1;
    }
    typedef unsigned __int128 Pair;
    const Pair g = ((Pair) ((gen[1] << 1) | (gen[0] >> 63)) << 64) | (gen[0] << 1);
    const Pair p = ((Pair) pass[1] << 64) | pass[0];
    const Pair sum = g + p;
    in[0] = (uint64_t) sum ^ pass[0];
    in[1] = (uint64_t) (sum >> 64) ^ pass[1];
    if (N == 4) {
        return (sum < p) | (int) (gen[1] >> 63);    /* past bit 127 */
    }
    return (int) (in[N / 2] >> (32 * (N % 2))) & 1;
}

/*
 * Times ten on N registers of columns, every byte one place up, and the
 * digit brought down put in at column 0 (the byte `place` marks, in the
 * first register).
 */
template <int N>
WITH_AVX2 inline void TimesTenAndDigit(__m256i *v, char digit, __m256i place)
{
    for (int j = N - 1; j >= 0; --j) {
        const __m256i below = j > 0 ? v[j - 1] : _mm256_setzero_si256();
        v[j] = _mm256_alignr_epi8(v[j], _mm256_permute2x128_si256(v[j], below, 0x03), 15);
    }
    v[0] = _mm256_or_si256(v[0], _mm256_and_si256(_mm256_set1_epi8((char) (digit - '0')), place));
}

template <int N>
WITH_AVX2 void DivVectors(const char *a, int la, const char *b, int lb, char *quot)
{
    if (lb < 16 || lb > 32 * N - 1 || la < lb) {
        return;                             /* not called so */
    }
    const int low = 32 * N - 1 - lb;        /* byte of column 0 */
    alignas(32) uint8_t one[32 * N] = {0};
    alignas(32) uint8_t at[32] = {0};
    for (int c = 0; c < lb; ++c) {
        one[low + c] = (uint8_t) (b[lb - 1 - c] - '0');
    }
    at[low] = 0xFF;
    __m256i mult[10][N];
    const __m256i place = _mm256_load_si256((const __m256i *) at);
    for (int j = 0; j < N; ++j) {
        mult[0][j] = _mm256_setzero_si256();
        mult[1][j] = _mm256_load_si256((const __m256i *) (one + 32 * j));
    }
    static const int kHalves[10][2] = {{0, 0}, {0, 0}, {1, 1}, {2, 1}, {2, 2},
                                       {4, 1}, {3, 3}, {4, 3}, {4, 4}, {8, 1}};
    for (int k = 2; k <= 9; ++k) {
        int carry = 0;
        for (int j = 0; j < N; ++j) {
            mult[k][j] = AddWindow(mult[kHalves[k][0]][j], mult[kHalves[k][1]][j], &carry);
        }
    }
    DigitCount count;
    count.Prepare(b, lb);
    for (int k = 0; k <= 9; ++k) {
        alignas(32) uint8_t t[32];
        _mm256_store_si256((__m256i *) t, mult[k][N - 1]);
        count.top[k + 1] = 100 * t[31] + 10 * t[30] + t[29];
    }

    /* The first lb - 1 dividend digits (quotient digits 0, left to the
     * caller). */
    alignas(32) uint8_t start[32 * N] = {0};
    for (int i = 0; i < lb - 1; ++i) {
        start[low + lb - 2 - i] = (uint8_t) (a[i] - '0');
    }
    __m256i w[N];
    for (int j = 0; j < N; ++j) {
        w[j] = _mm256_load_si256((const __m256i *) (start + 32 * j));
    }
    int32_t W = a[0] - '0';
    int32_t s = a[1] - '0';
    TimesTenAndDigit<N>(w, a[lb - 1], place);
    for (int i = lb - 1; i < la; ++i) {
        const __m256i *row = (const __m256i *) count.Row(W, s, (const char *) mult, sizeof mult[0]);
        int q = count.Digit(&W, s);
        __m256i d[N];
        uint64_t in[2];
        if (__builtin_expect(SubWindows<N>(w, row, d, in), 0)) {
            q = count.Fewer(&W, q);
            SubWindows<N>(w, mult[q], d, in);
        }
        s = (int8_t) _mm256_extract_epi8(d[N - 1], 28)
            - (int) ((in[(N - 1) / 2] >> (32 * ((N - 1) % 2) + 28)) & 1);
        quot[i] = (char) ('0' + q);
        /* Times ten and the next digit brought down, on the differences
         * and their borrow masks each, before the columns take their
         * borrows: the byte moves and the digit wait only for the
         * subtraction, not for the ripple.  A borrow out of the top
         * column (there is none here) would be shifted out. */
        TimesTenAndDigit<N>(d, i + 1 < la ? a[i + 1] : '0', place);
        if (N > 2) {
            in[1] = (in[1] << 1) | (in[0] >> 63);
        }
        in[0] <<= 1;
        /* Each column takes its borrow; a negative digit x gets 10 back,
         * as the smaller of x and x + 10 taken unsigned. */
        const __m256i ten = _mm256_set1_epi8(10);
        for (int j = 0; j < N; ++j) {
            const __m256i borrow = SpreadLow((uint32_t) (in[j / 2] >> (32 * (j % 2))));  /* -1 where borrowed */
            w[j] = _mm256_min_epu8(_mm256_add_epi8(d[j], borrow),
                                   _mm256_add_epi8(_mm256_add_epi8(d[j], ten), borrow));
        }
    }
}

/* From this divisor length on the registers do better than the words. */
const int kVectorsFrom = 16;

WITH_AVX2 int DivWindow(const char *a, int la, const char *b, int lb, char *quot)
{
    if (lb < 2 || lb > 127) {
        return 0;
    }
    if (la < lb) {
        return 1;                       /* no digit but the zeros */
    }
    if (lb >= kVectorsFrom) {
        if (lb <= 31) {
            DivVectors<1>(a, la, b, lb, quot);
        } else if (lb <= 63) {
            DivVectors<2>(a, la, b, lb, quot);
        } else if (lb <= 95) {
            DivVectors<3>(a, la, b, lb, quot);
        } else {
            DivVectors<4>(a, la, b, lb, quot);
        }
        return 1;
    }
    /* Two words hold a window for up to 15 digits. */
    if (lb <= 7) {
        DivWords<1>(a, la, b, lb, quot);
    } else {
        DivWords<2>(a, la, b, lb, quot);
    }
    return 1;
}

/*
 * The long division's column runs with AVX2, one block of 32 columns a
 * register; the digit values are in column order already.
 */
WITH_AVX2 void ToColumns(uint8_t *col, const char *digits, int n)
{
    int k = 0;
    for (; k + 32 <= n; k += 32) {
        const __m256i v = _mm256_loadu_si256((const __m256i *) (digits + n - 32 - k));
        _mm256_storeu_si256((__m256i *) (col + k),
                            _mm256_sub_epi8(Reverse(v), _mm256_set1_epi8('0')));
    }
    for (; k < n; ++k) {
        col[k] = (uint8_t) (digits[n - 1 - k] - '0');
    }
}

/*
 * out = x + y: the column sums s (0 to 18); a column carries if s > 9 and
 * passes a carry on if s == 9.  Each column takes its carry, and a sum of
 * ten or more gives 10 away: as bytes, min(s, s - 10) is s - 10 exactly
 * when that does not wrap below zero.
 */
WITH_AVX2 void AddColumns(uint8_t *out, const uint8_t *x, const uint8_t *y, int n)
{
    const __m256i nine = _mm256_set1_epi8(9);
    const __m256i ten = _mm256_set1_epi8(10);
    int carry = 0;
    for (int k = 0; k < n; k += 32) {
        __m256i s = _mm256_add_epi8(_mm256_loadu_si256((const __m256i *) (x + k)),
                                    _mm256_loadu_si256((const __m256i *) (y + k)));
        uint32_t gen = (uint32_t) _mm256_movemask_epi8(_mm256_cmpgt_epi8(s, nine));
        uint32_t pass = (uint32_t) _mm256_movemask_epi8(_mm256_cmpeq_epi8(s, nine));
        s = _mm256_sub_epi8(s, SpreadLow(CarriesIn(gen, pass, &carry)));  /* +1 where carried */
        _mm256_storeu_si256((__m256i *) (out + k), _mm256_min_epu8(s, _mm256_sub_epi8(s, ten)));
    }
}

/*
 * A block's own borrows, moved up one lane: -1 where a lane of the
 * differences d (r - m lane by lane) went negative.  Only the lowest
 * block of a subtraction takes its borrows so (see below).
 */
WITH_AVX2 inline __m256i OwnBorrows(__m256i d)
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
WITH_AVX2 inline void SettleBlock(uint8_t *rk, __m256i d, __m256i in, int k,
                                  uint16_t *late, int *nLate)
{
    const __m256i e = _mm256_add_epi64(d, in);
    const uint32_t missed = (uint32_t) _mm256_movemask_pd(
        _mm256_castsi256_pd(_mm256_xor_si256(e, d)));
    if (__builtin_expect(missed != 0, 0)) {
        for (int lane = 0; lane < 4; ++lane) {
            if (missed >> lane & 1) {
                late[(*nLate)++] = (uint16_t) (k + 8 * lane + 8);
            }
        }
    }
    _mm256_store_si256((__m256i *) rk, _mm256_min_epu8(e, _mm256_add_epi8(e, _mm256_set1_epi8(10))));
}

/*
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
WITH_AVX2 inline __attribute__((always_inline)) void SubColumnsAvx2(uint8_t *r, int lo, int n, const uint8_t *m)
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

WITH_AVX2 void SubColumns(uint8_t *r, int lo, int n, const uint8_t *m)
{
    SubColumnsAvx2(r, lo, n, m);
}

/*
 * The general loop of DecNumDivMag (decnum.cpp) with the subtraction
 * above in line: no call per quotient digit, and the constants stay in
 * registers from one digit to the next.  The divisor's two leading digits
 * D, for the estimate (kernels.h), are the multiple 1's columns lb - 1
 * and lb - 2.
 */

WITH_AVX2 int DivColumns(uint8_t *rem, int la, int lb, const uint8_t *const *mult, char *quot)
{
    DecNumColumnEstimate estimate;
    estimate.Prepare(mult[1][lb - 1] * 10u + mult[1][lb - 2], lb);
    for (int pos = lb - 1; pos < la; ++pos) {
        const int lo = la - 1 - pos;
        const int q = estimate.Digit(rem, lo, lb, mult);
        quot[pos] = (char) ('0' + q);
        if (q != 0) {
            SubColumnsAvx2(rem, lo, lb + 1, mult[q]);
        }
    }
    return 1;
}

/* Which version the loader chose, for the tests' report. */
WITH_AVX2 int Avx2Chosen(void) { return 1; }

#endif /* DECNUM_AVX2 */

/*
 * A borrow out of the columns that end at rp runs on through the digits of
 * r in front of them: each zero becomes 9 until a digit can be lowered.
 */
inline void BorrowThrough(char *r, char *rp, int borrow)
{
    while (borrow && rp > r) {
        --rp;
        if (*rp == '0') {
            *rp = '9';
        } else {
            --*rp;
            borrow = 0;
        }
    }
}

} // namespace

void DecNumSubRuns(char *r, int lr, const char *m, int lm)
{
    char *rp = r + lr;
    const char *mp = m + lm;
    int n = lm;
    int borrow = 0;

    if (n >= 32) {
        borrow = SubBlocks(rp, mp, n / 32, 0);
        rp -= n & ~31;
        mp -= n & ~31;
        n &= 31;
    }
    while (n >= 8) {
        rp -= 8;
        mp -= 8;
        n -= 8;
        int carry = 1 - borrow;
        StoreDigits(rp, AddEight(LoadDigits(rp) - '0' * kOnes,
                                 '9' * kOnes - LoadDigits(mp), &carry));
        borrow = 1 - carry;
    }
    while (n > 0) {
        --rp;
        --mp;
        --n;
        int d = (*rp - '0') - (*mp - '0') - borrow;
        borrow = d < 0;
        *rp = (char) ('0' + (borrow ? d + 10 : d));
    }
    BorrowThrough(r, rp, borrow);
}

void DecNumToColumns(uint8_t *col, const char *digits, int n)
{
    ToColumns(col, digits, n);
}

void DecNumAddColumns(uint8_t *out, const uint8_t *x, const uint8_t *y, int n)
{
    AddColumns(out, x, y, n);
}

void DecNumSubColumns(uint8_t *r, int lo, int n, const uint8_t *m)
{
    SubColumns(r, lo, n, m);
}

int DecNumAddRuns(char *end, const char *x, int lx, const char *y, int ly)
{
    const char *xp = x + lx;
    const char *yp = y + ly;
    char *op = end;
    int n = ly;
    int carry = 0;

    if (n >= 32) {
        carry = AddBlocks(op, xp, yp, n / 32, 0);
        xp -= n & ~31;
        yp -= n & ~31;
        op -= n & ~31;
        n &= 31;
    }
    while (n >= 8) {
        xp -= 8;
        yp -= 8;
        op -= 8;
        n -= 8;
        StoreDigits(op, AddEight(LoadDigits(xp) - '0' * kOnes,
                                 LoadDigits(yp) - '0' * kOnes, &carry));
    }
    while (n > 0) {
        --xp;
        --yp;
        --n;
        int d = (*xp - '0') + (*yp - '0') + carry;
        carry = d >= 10;
        *--op = (char) ('0' + (carry ? d - 10 : d));
    }
    /* The digits of x beyond y: the carry runs through its nines. */
    int rest = lx - ly;
    while (carry && rest > 0) {
        --xp;
        --rest;
        if (*xp == '9') {
            *--op = '0';
        } else {
            *--op = (char) (*xp + 1);
            carry = 0;
        }
    }
    op -= rest;
    memmove(op, xp - rest, (size_t) rest);
    if (carry) {
        *--op = '1';
    }
    return (int) (end - op);
}

void DecNumMulColumns(const uint8_t *x, int lx, const uint8_t *y, int ly, uint16_t *col)
{
    MulColumns(x, lx, y, ly, col);
}

int DecNumDivWindow(const char *a, int la, const char *b, int lb, char *quot)
{
    return DivWindow(a, la, b, lb, quot);
}

int DecNumCopyDigits(char *dst, const char *src, int n)
{
    return CopyDigits(dst, src, n);
}

int DecNumDivColumns(uint8_t *rem, int la, int lb, const uint8_t *const *mult, char *quot)
{
    return DivColumns(rem, la, lb, mult, quot);
}

int DecNumSimdActive(void)
{
    return Avx2Chosen();
}
