/*
 * div_words.cpp --
 *
 *	divWords: division by a divisor of 2 to DECNUM_DIV_WORDS_MAX digits, the school method with the
 *	remainder in one or two 64-bit words, eight digit values a word, the
 *	least significant column in the low byte.  Plain C++ on words, so one
 *	version serves both tables: AVX2 has nothing to add to a scalar chain.
 *
 *	N = (lb + 8) / 8 words hold one window of 8 N columns: the top byte is
 *	the remainder's top column lb (0 between steps, since the remainder is
 *	then below the divisor), column c sits at byte 8 N - 1 - lb + c, and
 *	the bytes below column 0 hold the dividend digits still to come, the
 *	next one highest.  Bringing down a digit moves every byte up by one
 *	(times ten) and lets the next digit to come in at byte 0.
 *
 *	Subtraction of a multiple m: one subtraction with borrow over the
 *	words, as binary numbers: a column that needs no borrow keeps its
 *	digit r - m - borrow; one that borrows takes 1 from the next byte and
 *	keeps 256 - 10 = 246 more than its digit (its top bit set), which
 *	Settle (words.h) takes off.  The borrow out of the top word is a
 *	borrow out of the remainder, as in the school method's check that the
 *	digit was not too large.  The quotient digit is counted from the window's top three
 *	bytes (count.h).
 */

#include "decnum/kernels.h"
#include "decnum/kernels/count.h"
#include "decnum/kernels/words.h"

using namespace decnum_words;

namespace {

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
        v = LoadDigits(p) >> 8;
        zeros >>= 8;
    } else {
        v = LoadDigits(p + from);
    }
    /* p[i] sits at byte from + 7 - i: those past the run are the low ones,
     * cleared before the '0's are taken off, so that nothing borrows. */
    const int past = from + 8 - n;
    const uint64_t keep = past <= 0 ? ~0ull : past >= 8 ? 0 : ~0ull << (8 * past);
    return (v & keep) - (zeros & keep);
}

/*
 * raw = w - m on the window, word by word; returns 1 when that borrowed
 * out of the top, that is when m was the larger.  That shows in the top
 * bit: the top byte is column lb, and the difference, when negative, is
 * above -m > -10^lb, so its top byte is then 0xFF, and 0 otherwise.  Two
 * words go as one 128-bit number where the compiler has one (GCC and
 * Clang on 64-bit processors), which it subtracts with one borrow chain.
 */
template <int N>
inline unsigned SubtractMultiple(const uint64_t *w, const uint64_t *m, uint64_t *raw)
{
#if DUZEROR_HAVE_UINT128
    if (N == 2) {
        typedef DuzerorUint128 Pair;
        Pair x, y;
#if !DUZEROR_BIG_ENDIAN
        /* Word 0 is the low half: the words as they lie in memory, which
         * spares the compiler a detour through the stack. */
        memcpy(&x, w, 16);
        memcpy(&y, m, 16);
#else
        x = ((Pair) w[1] << 64) | w[0];
        y = ((Pair) m[1] << 64) | m[0];
#endif
        const Pair d = x - y;
        raw[0] = (uint64_t) d;
        raw[1] = (uint64_t) (d >> 64);
        return (unsigned) (raw[1] >> 63);
    }
#endif
    unsigned borrow = 0;
    for (int j = 0; j < N; ++j) {
        raw[j] = SubWithBorrow(w[j], m[j], &borrow);
    }
    return (unsigned) (raw[N - 1] >> 63);
}

template <int N>
void DivWords(const char *a, int la, const char *b, int lb, char *quot)
{
    DECNUM_REQUIRE(lb >= 2 && lb <= 8 * N - 1 && la >= lb);
    /* The divisor's multiples 0 to 9 on the window's columns.  Word j of
     * the window holds the places 8 N - 9 - 8 j to 8 N - 2 - 8 j of a run
     * that ends at column 0, the top byte (place -1) being column lb. */
    uint64_t mult[10][N];
    for (int j = 0; j < N; ++j) {
        mult[0][j] = 0;
        mult[1][j] = WindowWord(b, 8 * N - 9 - 8 * j, lb);
    }
    for (int k = 2; k <= 9; ++k) {
        unsigned carry = 0;
        for (int j = 0; j < N; ++j) {
            mult[k][j] = AddDigitWords(mult[kHalves[k][0]][j], mult[kHalves[k][1]][j], &carry);
        }
    }
    DecNumDigitCount count;
    count.Prepare(b, lb);
    for (int k = 0; k <= 9; ++k) {
        const uint64_t t = mult[k][N - 1];
        count.top[k + 1] = (int32_t) (100 * (t >> 56) + 10 * ((t >> 48) & 0xFF)
                                      + ((t >> 40) & 0xFF));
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
        uint64_t raw[N];
        if (DUZEROR_UNLIKELY(SubtractMultiple<N>(w, mult[q], raw))) {
            /* T(q) == X, but the lower columns of q b are the larger. */
            q = count.Fewer(&W, q);
            SubtractMultiple<N>(w, mult[q], raw);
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

} // namespace

/* Two words hold a window for up to DECNUM_DIV_WORDS_MAX = 15 digits, one
 * for up to 7. */
void DecNumDivWords(const char *a, int la, const char *b, int lb, char *quot)
{
    DECNUM_REQUIRE(lb >= 2 && lb <= DECNUM_DIV_WORDS_MAX && la >= lb);
    if (lb <= 7) {
        DivWords<1>(a, la, b, lb, quot);
    } else {
        DivWords<2>(a, la, b, lb, quot);
    }
}
