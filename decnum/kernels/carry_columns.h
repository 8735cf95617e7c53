/*
 * carry_columns.h --
 *
 *	carryColumns: the digits of a product from its column sums, made once
 *	over all columns (the contract is in decnum/kernels.h).  Both versions
 *	are in line: the portable one so that the multiplication makes a
 *	short product's carries without a call (DecNumCarryColumns,
 *	kernels.h); the AVX2 one beside it, reached through the table only.
 *	Internal to decnum/.
 *
 *	Portable: four carry chains side by side.
 *
 *	AVX2: no chain through the columns; five rounds of splitting each
 *	column into its last digit and the rest, then a digit addition's
 *	carry ripple.
 */

#ifndef DUZEROR_DECNUM_KERNELS_CARRY_COLUMNS_H
#define DUZEROR_DECNUM_KERNELS_CARRY_COLUMNS_H

#include "decnum/kernels/isa.h"

#include <stdint.h>

#if DECNUM_AVX2
#include "decnum/kernels/words.h"
#endif

/*
 * The carry pass, in four chains run side by side: each quarter of the
 * columns is carried on its own from a carry of zero, so that the
 * processor overlaps the four divisions by ten instead of waiting on one.
 * Then each quarter's carry out is added into the next quarter from its
 * lowest digit up, running on as far as it carries.  Column k goes to
 * end[-1 - k], for k < 4q: up to three zeros in front of the lp digits.
 * In line, so that the multiplication makes the carries of a short
 * product, with any table, and of every product where the portable table
 * is the only one, without a call (DecNumCarryColumns, kernels.h).
 */
inline void DecNumCarryColumnsPortable(uint16_t *col, int lp, char *end)
{
    const int q = (lp + 3) / 4;
    for (int k = lp; k < 4 * q; ++k) {
        col[k] = 0;
    }
    char *const top = end - 1;     /* column 0 */
    uint32_t carry[4] = {0, 0, 0, 0};
    for (int i = 0; i < q; ++i) {
        for (int c = 0; c < 4; ++c) {
            const int k = c * q + i;
            const uint32_t t = col[k] + carry[c];
            carry[c] = t / 10;
            top[-k] = (char) ('0' + (t - carry[c] * 10));
        }
    }
    for (int c = 0; c < 3; ++c) {
        uint32_t r = carry[c];
        for (char *d = top - (c + 1) * q; r != 0; --d) {
            const uint32_t t = (uint32_t) (*d - '0') + r;
            r = t / 10;
            *d = (char) ('0' + (t - r * 10));
        }
    }
}

#if DECNUM_AVX2

/*
 * The carry pass without a chain through the columns: each column's sum
 * is split into its last digit and the rest, s = 10 q + r, the rest moves
 * up one column, s' = r + q from the column below, and that is done five
 * times over, sixteen columns a register, each round taking the q that
 * leaves the top of the register below.  The value, the sum of s 10^k,
 * stays the same; the columns shrink: from at most 41391 to 9 + 4139 =
 * 4148, then 9 + 414 = 423, 9 + 42 = 51, 9 + 5 = 14 and 9 + 1 = 10.  What
 * is left are carries of 0 or 1, from the columns that hold 10, which run
 * through the columns that hold 9: the carry ripple of a digit addition
 * (AddColumnBlock, 32 columns a step).  s / 10 is (s 52429) >> 19, exact
 * for every 16-bit s.  Nothing leaves the top: the sum is below 10^lp.
 * In line only as the portable version is: the table takes its address.
 */
DUZEROR_TARGET_AVX2 inline void DecNumCarryColumnsAvx2(uint16_t *col, int lp, char *end)
{
    const int blocks = (lp + 31) / 32;
    /* The columns from lp on read as zeros: masked in the register, as
     * stores of zeros just before the wider load would stall it. */
    const __m256i lane = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i inv = _mm256_set1_epi16((short) 52429);
    const __m256i ten = _mm256_set1_epi16(10);
    __m256i below[5];   /* each round's q of the sixteen columns below */
    for (int r = 0; r < 5; ++r) {
        below[r] = _mm256_setzero_si256();
    }
    unsigned carry = 0;
    for (int b = 0; b < blocks; ++b) {
        __m256i half[2];
        for (int h = 0; h < 2; ++h) {
            const int k = 32 * b + 16 * h;
            __m256i s = _mm256_and_si256(_mm256_loadu_si256((const __m256i *) (col + k)),
                                         _mm256_cmpgt_epi16(_mm256_set1_epi16((short) (lp - k)),
                                                            lane));
            for (int r = 0; r < 5; ++r) {
                const __m256i q = _mm256_srli_epi16(_mm256_mulhi_epu16(s, inv), 3);
                /* q one column up: column 0 takes column 15 of below[r]. */
                const __m256i up = _mm256_alignr_epi8(
                    q, _mm256_permute2x128_si256(below[r], q, 0x21), 14);
                below[r] = q;
                s = _mm256_add_epi16(_mm256_sub_epi16(s, _mm256_mullo_epi16(q, ten)), up);
            }
            half[h] = s;
        }
        /* 32 columns of 0 to 10 as bytes, in column order. */
        const __m256i v = _mm256_permute4x64_epi64(_mm256_packus_epi16(half[0], half[1]), 0xD8);
        const __m256i d = decnum_words::AddColumnBlock(v, _mm256_setzero_si256(), &carry);
        _mm256_storeu_si256((__m256i *) (end - 32 * (b + 1)),
                            decnum_words::Reverse(_mm256_add_epi8(d, _mm256_set1_epi8('0'))));
    }
}

#endif /* DECNUM_AVX2 */

#endif /* DUZEROR_DECNUM_KERNELS_CARRY_COLUMNS_H */
