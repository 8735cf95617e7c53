/*
 * words.h --
 *
 *	Word helpers shared by the kernels: eight digits in one 64-bit word
 *	whatever the byte order, the decimal addition of such words (the
 *	bias-246 trick), the recipe for a divisor's multiples, and, for the
 *	AVX2 versions, the carry ripple over bit masks and its spreading
 *	back to bytes.  Internal to decnum/.
 */

#ifndef DUZEROR_DECNUM_KERNELS_WORDS_H
#define DUZEROR_DECNUM_KERNELS_WORDS_H

#include "decnum/kernels/isa.h"
#include "decnum/platform.h"

#include <assert.h>
#include <stdint.h>
#include <string.h>

#if DECNUM_AVX2
#include <immintrin.h>
#endif

/*
 * A kernel's precondition, which its caller (the operation's selector)
 * keeps: asserted in a debug build, and told to the compiler in any
 * build, so that it knows the bounds of the buffers too.
 */
#define DECNUM_REQUIRE(c) (assert(c), DUZEROR_ASSUME(c))

namespace decnum_words {

const uint64_t kOnes = 0x0101010101010101ull;

inline uint64_t Swap(uint64_t v) { return DuzerorSwap64(v); }

/* Eight bytes as one word, the byte at p in the low byte, on any byte
 * order. */
inline uint64_t LoadLittle(const void *p)
{
    uint64_t v;
    memcpy(&v, p, 8);
#if DUZEROR_BIG_ENDIAN
    v = Swap(v);
#endif
    return v;
}

inline void StoreLittle(void *p, uint64_t v)
{
#if DUZEROR_BIG_ENDIAN
    v = Swap(v);
#endif
    memcpy(p, &v, 8);
}

/*
 * Eight ASCII digits as one word, the least significant (the last) in the
 * low byte, so that a carry out of one byte runs into the next more
 * significant one.  Text is most significant first, so its bytes turn
 * round.
 */
inline uint64_t LoadDigits(const char *p) { return Swap(LoadLittle(p)); }
inline void StoreDigits(char *p, uint64_t v) { StoreLittle(p, Swap(v)); }

/* The index (0 to 7) of the highest nonzero byte of v, which is not 0. */
inline int TopByte(uint64_t v) { return DuzerorTopBit(v) >> 3; }

/*
 * The bias-246 trick.  Bytes that hold 246 more than a digit value
 * overflow into their neighbour exactly when the decimal digit carries;
 * Settle takes the bias off again from the bytes that did not (their top
 * bit is set, as 246 + 9 < 256 and a byte that carried holds at most 9).
 */
inline uint64_t Settle(uint64_t raw)
{
    return raw - ((raw >> 7) & kOnes) * 0xF6;
}

/* x + y + *carry on eight digit values a word (0 to 9 a byte), as
 * decimal; *carry (0 or 1) becomes the carry out of the top digit. */
inline uint64_t AddDigitWords(uint64_t x, uint64_t y, unsigned *carry)
{
    const uint64_t u = x + y;                       /* at most 18 a byte */
    uint64_t s;
    *carry = DuzerorAddCarry(u, 0xF6 * kOnes + *carry, &s);
    return Settle(s);
}

/* x - y - *borrow as 64-bit words, in plain C++, for words of digit
 * values (so that y + *borrow cannot wrap); *borrow is 0 or 1 in and
 * out. */
inline uint64_t SubWithBorrow(uint64_t x, uint64_t y, unsigned *borrow)
{
    const uint64_t yb = y + *borrow;
    uint64_t d;
    *borrow = DuzerorSubBorrow(x, yb, &d);
    return d;
}

/* r -= m + borrow on eight ASCII digits; returns the borrow out.  (The
 * ASCII form, r + ~m, puts the carry deeper into the chain from word to
 * word, and runs slower.) */
inline int SubEight(char *rp, const char *mp, int borrow)
{
    unsigned carry = (unsigned) (1 - borrow);
    StoreDigits(rp, AddDigitWords(LoadDigits(rp) - '0' * kOnes,
                                  '9' * kOnes - LoadDigits(mp), &carry) + '0' * kOnes);
    return 1 - (int) carry;
}

/*
 * The divisor's multiples, built one way everywhere: k b is the sum of
 * multiples kHalves[k][0] and kHalves[k][1], each made before it, with 0 b
 * and 1 b given; four additions deep instead of eight.
 */
const int kHalves[10][2] = {{0, 0}, {0, 0}, {1, 1}, {2, 1}, {2, 2},
                            {4, 1}, {3, 3}, {4, 3}, {4, 4}, {8, 1}};

/*
 * Carries (or borrows) of 32 columns at once.  Bit i of `gen` says that
 * column i (0 = least significant) carries whatever comes in, bit i of
 * `pass` that it carries only if a carry comes in.  Adding (gen << 1) to
 * `pass` ripples each generated carry through the passing columns above
 * it, exactly as the decimal carries run: bit i of the sum, with `pass`
 * taken out again, is the carry into column i.  Bit 32 is the carry out.
 */
inline uint32_t CarriesIn(uint32_t gen, uint32_t pass, unsigned *carry)
{
    const uint64_t s = ((uint64_t) gen << 1) + pass + (uint64_t) *carry;
    *carry = (unsigned) (s >> 32);
    return (uint32_t) s ^ pass;
}

#if DECNUM_AVX2

/* The bytes of each 16-byte half in reverse order. */
DUZEROR_TARGET_AVX2 inline __m256i ReverseHalves(__m256i v)
{
    const __m256i rev = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
                                         15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    return _mm256_shuffle_epi8(v, rev);
}

/* Byte k of a block of ASCII text (most significant first) is column
 * 31 - k; Reverse turns such a block into column order and back. */
DUZEROR_TARGET_AVX2 inline __m256i Reverse(__m256i v)
{
    return _mm256_permute4x64_epi64(ReverseHalves(v), 0x4E);
}

/*
 * A column mask back to bytes: byte k of the result is 0xFF when bit c of
 * mask is set, c = k for a block in column order and c = 31 - k for one
 * in text order (kText).  Byte k takes mask byte c / 8 and tests bit c % 8.
 */
struct SpreadBytes {
    alignas(32) int8_t pick[32];
    alignas(32) int8_t bit[32];
};

constexpr SpreadBytes MakeSpread(bool text)
{
    SpreadBytes t{};
    for (int k = 0; k < 32; ++k) {
        const int c = text ? 31 - k : k;
        t.pick[k] = (int8_t) (c / 8);
        t.bit[k] = (int8_t) (1u << (c % 8));
    }
    return t;
}

template <bool kText>
DUZEROR_TARGET_AVX2 inline __m256i Spread(uint32_t mask)
{
    static constexpr SpreadBytes t = MakeSpread(kText);
    const __m256i b = _mm256_load_si256((const __m256i *) t.bit);
    const __m256i v = _mm256_shuffle_epi8(_mm256_set1_epi32((int) mask),
                                          _mm256_load_si256((const __m256i *) t.pick));
    return _mm256_cmpeq_epi8(_mm256_and_si256(v, b), b);
}

/* x + m on one register of digit values in column order, with a carry in
 * and out: the column sums s (0 to 18) first; a column carries if s > 9
 * and passes a carry on if s == 9; each column takes its carry, and a sum
 * of ten or more gives 10 away. */
DUZEROR_TARGET_AVX2 inline __m256i AddColumnBlock(__m256i x, __m256i m, unsigned *carry)
{
    const __m256i nine = _mm256_set1_epi8(9);
    __m256i s = _mm256_add_epi8(x, m);
    const uint32_t gen = (uint32_t) _mm256_movemask_epi8(_mm256_cmpgt_epi8(s, nine));
    const uint32_t pass = (uint32_t) _mm256_movemask_epi8(_mm256_cmpeq_epi8(s, nine));
    s = _mm256_sub_epi8(s, Spread<false>(CarriesIn(gen, pass, carry)));  /* +1 where carried */
    return _mm256_sub_epi8(s, _mm256_and_si256(_mm256_cmpgt_epi8(s, nine), _mm256_set1_epi8(10)));
}

#endif /* DECNUM_AVX2 */

} // namespace decnum_words

#endif /* DUZEROR_DECNUM_KERNELS_WORDS_H */
