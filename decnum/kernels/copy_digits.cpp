/*
 * copy_digits.cpp --
 *
 *	copyDigits: the parser's pass over a long text: copy it and find its
 *	largest distance above '0', taken as a byte, so that anything but a
 *	digit (a NUL byte included) comes out above 9.
 *
 *	Portable: up to DECNUM_COPY_WORDS_MAX bytes, a 64-bit word at a time
 *	(GatherNotDigits); longer, a byte-wide loop over a counted range,
 *	which the compiler runs on whole vectors of whatever the processor
 *	has.
 *
 *	AVX2: blocks of 32 bytes, each stored as it was loaded, with the
 *	largest distance above '0' kept byte by byte: the whole blocks from
 *	the start (up to 128 bytes with no loop, longer two blocks a turn of
 *	a loop), then a last block that overlaps the one before it, so that
 *	no block reads or writes past the n bytes.
 */

#include "decnum/kernels.h"
#include "decnum/kernels/words.h"
#include "decnum/thresholds.h"

namespace {

/* Gathers into *acc the bytes of w that are no ASCII digit: the top bit of
 * some byte of *acc is set once any byte so far was not a digit, and of
 * none while all were.  With x = w ^ '0' a byte, the digits are the bytes
 * whose x is below 10; x + 118 has the top bit for x from 10 to 127, x
 * itself for x from 128.  Those last carry into the byte above, which can
 * only add flags: the lowest byte that is no digit takes no carry, and is
 * flagged whatever comes after it. */
inline void GatherNotDigits(uint64_t w, uint64_t *acc)
{
    using namespace decnum_words;
    const uint64_t x = w ^ ('0' * kOnes);
    *acc |= x | (x + 0x76 * kOnes);
}

} // namespace

int DecNumCopyDigitsPortable(char *dst, const char *src, int n)
{
    using namespace decnum_words;
    if (n >= 8 && n <= DECNUM_COPY_WORDS_MAX) {
        /* A short text: a word at a time, copied as it is checked, the
         * last word overlapping the one before it; cheaper than the
         * vector loop's set-up and end and a call to copy. */
        uint64_t acc = 0;
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            const uint64_t w = LoadLittle(src + i);
            StoreLittle(dst + i, w);
            GatherNotDigits(w, &acc);
        }
        if (i < n) {
            const uint64_t w = LoadLittle(src + n - 8);
            StoreLittle(dst + n - 8, w);
            GatherNotDigits(w, &acc);
        }
        return (acc & (0x80 * kOnes)) != 0;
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

DUZEROR_TARGET_AVX2 inline __m256i CopyBlock(char *dst, const char *src, __m256i worst)
{
    const __m256i v = _mm256_loadu_si256((const __m256i *) src);
    _mm256_storeu_si256((__m256i *) dst, v);
    return _mm256_max_epu8(worst, _mm256_sub_epi8(v, _mm256_set1_epi8('0')));
}

} // namespace

DUZEROR_TARGET_AVX2 int DecNumCopyDigitsAvx2(char *dst, const char *src, int n)
{
    if (n < 32) {
        return DecNumCopyDigitsPortable(dst, src, n);
    }
    const __m256i nine = _mm256_set1_epi8(9);
    if (n <= 128) {
        /* Up to four blocks, no loop, in the loop's order: the whole
         * blocks from the start, then the last block, which overlaps the
         * one before it where n is not a multiple of 32.  The sum loads
         * these digits in words and blocks that start where these do,
         * and its lowest word from the end: each of those loads but the
         * one under the overlap finds its bytes in one store. */
        __m256i worst = CopyBlock(dst, src, _mm256_setzero_si256());
        if (n >= 64) {
            worst = CopyBlock(dst + 32, src + 32, worst);
        }
        if (n >= 96) {
            worst = CopyBlock(dst + 64, src + 64, worst);
        }
        worst = CopyBlock(dst + n - 32, src + n - 32, worst);
        return _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(worst, nine), nine)) != -1;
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
    return _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(worst, nine), nine)) != -1;
}

#endif /* DECNUM_AVX2 */
