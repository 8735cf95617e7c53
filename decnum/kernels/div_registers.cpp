/*
 * div_registers.cpp --
 *
 *	divRegisters: division by a divisor of DECNUM_DIV_WORDS_MAX + 1 to
 *	DECNUM_DIV_REGISTERS_MAX digits with the remainder in one to four AVX2
 *	registers of 32 digit values: the steps of the division in words
 *	(div_words.cpp), with the quotient digit counted the same way
 *	(count.h).  Column c sits at byte c + 32 N - 1 - lb of the registers'
 *	run, the top column lb at its last byte; the bytes below column 0 are
 *	zero and each step's digit is put in at column 0.  The column
 *	differences of all registers are formed at once; two bit masks per
 *	register say which columns borrow by themselves (difference below 0)
 *	and which pass a borrow on (difference 0), and one addition over all
 *	the masks as a single 128-bit number ripples every borrow, as in
 *	CarriesIn (words.h); then each column takes its borrow and a negative
 *	digit gets 10 back.  The signed byte s of the telescoped leading value
 *	is the difference at column lb - 3 less the borrow into it, both
 *	known before the registers are settled; the multiple's row is picked
 *	by two conditional moves straight from the thresholds.
 *
 *	The portable table has no version of its own for these lengths: it
 *	runs the column division (div_columns.cpp) there, as a remainder of up to
 *	16 words is more than a processor's general registers hold.
 */

#include "decnum/kernels.h"
#include "decnum/kernels/count.h"
#include "decnum/kernels/words.h"

#if DECNUM_AVX2

using namespace decnum_words;

namespace {

/* The row of the digit DecNumDigitCount::Digit will give for X = 10 W + s,
 * among rows of `stride` bytes from `rows`, chosen by two conditional
 * moves straight from the thresholds, so that the load of the multiple
 * need not wait for the digit itself. */
inline const char *Row(const DecNumDigitCount &count, int32_t W, int32_t s, const char *rows,
                       intptr_t stride)
{
    const int c = count.Middle(W);
    const int32_t X = 10 * W + s;
    intptr_t at = (c - 1) * stride;
    const intptr_t at1 = at + stride, at2 = at + 2 * stride;
    __asm__("cmpl %[t1], %[x]\n\tcmovge %[a1], %[at]\n\t"
            "cmpl %[t2], %[x]\n\tcmovge %[a2], %[at]"
            : [at] "+r"(at)
            : [x] "r"(X), [t1] "rm"(count.top[c + 1]), [t2] "rm"(count.top[c + 2]),
              [a1] "r"(at1), [a2] "r"(at2)
            : "cc");
    return rows + at;
}

/*
 * d = x - m over N registers, column by column, and the borrow into each
 * column as a mask of two words (bit 32 j + k of in[0] and in[1] for byte
 * k of register j); returns the borrow out of the top column.
 */
template <int N>
DUZEROR_TARGET_AVX2 inline int SubWindows(const __m256i *x, const __m256i *m, __m256i *d, uint64_t *in)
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
    typedef DuzerorUint128 Pair;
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
DUZEROR_TARGET_AVX2 inline void TimesTenAndDigit(__m256i *v, char digit, __m256i place)
{
    for (int j = N - 1; j >= 0; --j) {
        const __m256i below = j > 0 ? v[j - 1] : _mm256_setzero_si256();
        v[j] = _mm256_alignr_epi8(v[j], _mm256_permute2x128_si256(v[j], below, 0x03), 15);
    }
    v[0] = _mm256_or_si256(v[0], _mm256_and_si256(_mm256_set1_epi8((char) (digit - '0')), place));
}

template <int N>
DUZEROR_TARGET_AVX2 void DivVectors(const char *a, int la, const char *b, int lb, char *quot)
{
    DECNUM_REQUIRE(lb > DECNUM_DIV_WORDS_MAX && lb <= 32 * N - 1 && la >= lb);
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
    for (int k = 2; k <= 9; ++k) {
        unsigned carry = 0;
        for (int j = 0; j < N; ++j) {
            mult[k][j] = AddColumnBlock(mult[kHalves[k][0]][j], mult[kHalves[k][1]][j], &carry);
        }
    }
    DecNumDigitCount count;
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
        const __m256i *row = (const __m256i *) Row(count, W, s, (const char *) mult, sizeof mult[0]);
        int q = count.Digit(&W, s);
        __m256i d[N];
        uint64_t in[2];
        if (DUZEROR_UNLIKELY(SubWindows<N>(w, row, d, in))) {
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
            const __m256i borrow = Spread<false>((uint32_t) (in[j / 2] >> (32 * (j % 2))));  /* -1 where borrowed */
            w[j] = _mm256_min_epu8(_mm256_add_epi8(d[j], borrow),
                                   _mm256_add_epi8(_mm256_add_epi8(d[j], ten), borrow));
        }
    }
}


} // namespace

DUZEROR_TARGET_AVX2 void DecNumDivRegistersAvx2(const char *a, int la, const char *b, int lb,
                                             char *quot)
{
    DECNUM_REQUIRE(lb > DECNUM_DIV_WORDS_MAX && lb <= DECNUM_DIV_REGISTERS_MAX && la >= lb);
    if (lb <= 31) {
        DivVectors<1>(a, la, b, lb, quot);
    } else if (lb <= 63) {
        DivVectors<2>(a, la, b, lb, quot);
    } else if (lb <= 95) {
        DivVectors<3>(a, la, b, lb, quot);
    } else {
        DivVectors<4>(a, la, b, lb, quot);
    }
}

#endif /* DECNUM_AVX2 */
