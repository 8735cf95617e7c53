/*
 * sub_blocks.cpp --
 *
 *	subBlocks: r -= m in place on whole blocks of 32 ASCII digits (most
 *	significant first), right to left, with a borrow in and out.  The
 *	words and digits below the blocks and the borrow's run through the
 *	digits in front are add.cpp's (DecNumSubMag).
 *
 *	Portable: a block is four 64-bit words of eight digits; each is
 *	r + (9 - m) + 1 as decimal with the bias-246 trick (SubEight,
 *	words.h), whose carry is the absence of a borrow.
 *
 *	AVX2: a block is one vector of 32 digits.  The column differences are
 *	formed at once; two bit masks say which columns borrow by themselves
 *	and which pass a borrow on; one integer addition of the masks ripples
 *	every borrow (CarriesIn, words.h); each column then takes its borrow.
 */

#include "decnum/kernels.h"
#include "decnum/kernels/words.h"

using namespace decnum_words;

int DecNumSubBlocksPortable(char *rp, const char *mp, int blocks, int borrow)
{
    for (int n = blocks * 4; n > 0; --n) {
        rp -= 8;
        mp -= 8;
        borrow = SubEight(rp, mp, borrow);
    }
    return borrow;
}

#if DECNUM_AVX2

/*
 * r -= m, 32 columns a block: the column differences d (-9 to 9) first;
 * a column borrows if d < 0 and passes a borrow on if d == 0.  Then each
 * column takes its borrow and a negative digit gets 10 back.
 */
DUZEROR_TARGET_AVX2 int DecNumSubBlocksAvx2(char *rp, const char *mp, int blocks, int borrow)
{
    const __m256i zero = _mm256_setzero_si256();
    unsigned b = (unsigned) borrow;
    for (; blocks > 0; --blocks) {
        rp -= 32;
        mp -= 32;
        __m256i d = _mm256_sub_epi8(_mm256_loadu_si256((const __m256i *) rp),
                                    _mm256_loadu_si256((const __m256i *) mp));
        const __m256i dc = Reverse(d);
        const uint32_t gen = (uint32_t) _mm256_movemask_epi8(_mm256_cmpgt_epi8(zero, dc));
        const uint32_t pass = (uint32_t) _mm256_movemask_epi8(_mm256_cmpeq_epi8(dc, zero));
        d = _mm256_add_epi8(d, Spread<true>(CarriesIn(gen, pass, &b)));  /* -1 where borrowed */
        d = _mm256_add_epi8(d, _mm256_and_si256(_mm256_cmpgt_epi8(zero, d), _mm256_set1_epi8(10)));
        _mm256_storeu_si256((__m256i *) rp, _mm256_add_epi8(d, _mm256_set1_epi8('0')));
    }
    return (int) b;
}

#endif /* DECNUM_AVX2 */
