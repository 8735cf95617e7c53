/*
 * parse.cpp --
 *
 *	The parser's pass over a long text: copy it and find its largest
 *	distance above '0', taken as a byte, so that anything but a digit (a
 *	NUL byte included) comes out above 9.
 *
 *	Portable: up to 127 bytes, a 64-bit word at a time (NotDigits);
 *	longer, a byte-wide loop over a counted range, which the compiler
 *	runs on whole vectors of whatever the processor has.
 *
 *	AVX2: 32 bytes a step, two steps a turn of the loop: each block is
 *	stored as it was loaded, and the largest distance above '0' is kept
 *	byte by byte.  A text of 32 bytes or more ends with a block that
 *	overlaps the one before it, so that no step reads or writes past the
 *	n bytes.
 */

#include "decnum/kernels/words.h"

namespace {

/* The top bit of each byte of the result is set where a byte of w is not
 * an ASCII digit ('0' + 70 = 0x80 - 10; a byte below '0' turns negative;
 * a byte that carries or borrows into its neighbour is itself no digit,
 * and the lowest such byte is caught before it does). */
inline uint64_t NotDigits(uint64_t w)
{
    using namespace decnum_words;
    return (w | (w - '0' * kOnes) | (w + 70 * kOnes)) & (0x80 * kOnes);
}

} // namespace

int DecNumCopyDigitsPortable(char *dst, const char *src, int n)
{
    using namespace decnum_words;
    if (n >= 8 && n < 128) {
        /* A short text: a word at a time, copied as it is checked, the
         * last word overlapping the one before it; cheaper than the
         * vector loop's set-up and end and a call to copy. */
        uint64_t bad = 0;
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            const uint64_t w = LoadLittle(src + i);
            StoreLittle(dst + i, w);
            bad |= NotDigits(w);
        }
        if (i < n) {
            const uint64_t w = LoadLittle(src + n - 8);
            StoreLittle(dst + n - 8, w);
            bad |= NotDigits(w);
        }
        return bad != 0;
    }
    uint8_t worst = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t d = (uint8_t) (src[i] - '0');
        worst = d > worst ? d : worst;
    }
    memcpy(dst, src, (size_t) n);
    return worst > 9;
}

#if DECNUM_AVX2

namespace {

DECNUM_WITH_AVX2 inline __m256i CopyBlock(char *dst, const char *src, __m256i worst)
{
    const __m256i v = _mm256_loadu_si256((const __m256i *) src);
    _mm256_storeu_si256((__m256i *) dst, v);
    return _mm256_max_epu8(worst, _mm256_sub_epi8(v, _mm256_set1_epi8('0')));
}

} // namespace

DECNUM_WITH_AVX2 int DecNumCopyDigitsAvx2(char *dst, const char *src, int n)
{
    if (n < 32) {
        return DecNumCopyDigitsPortable(dst, src, n);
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

#endif /* DECNUM_AVX2 */
