/*
 * to_values.cpp --
 *
 *	toValues: the ASCII digits of an operand as digit values, least
 *	significant first, for mulColumns.
 *
 *	Portable: eight digits a step in a 64-bit word, turned round.
 *
 *	AVX2: 32 digits a step, turned round in the register; the digits left
 *	over in front by the portable version.
 */

#include "decnum/kernels.h"
#include "decnum/kernels/words.h"

/* Eight digits a step: the word of the eight ASCII digits ending at
 * d + n - k, '0' taken off each byte, turned round so that the last digit
 * lands at v[k]; the digits left over in front, one at a time. */
void DecNumToValuesPortable(uint8_t *v, const char *d, int n)
{
    using namespace decnum_words;
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        StoreLittle(v + k, Swap(LoadLittle(d + n - 8 - k) - '0' * kOnes));
    }
    for (; k < n; ++k) {
        v[k] = (uint8_t) (d[n - 1 - k] - '0');
    }
}

#if DECNUM_AVX2

DUZEROR_TARGET_AVX2 void DecNumToValuesAvx2(uint8_t *v, const char *d, int n)
{
    int k = 0;
    for (; k + 32 <= n; k += 32) {
        const __m256i t = _mm256_loadu_si256((const __m256i *) (d + n - 32 - k));
        _mm256_storeu_si256((__m256i *) (v + k),
                            _mm256_sub_epi8(decnum_words::Reverse(t), _mm256_set1_epi8('0')));
    }
    DecNumToValuesPortable(v + k, d, n - k);
}

#endif /* DECNUM_AVX2 */
