/*
 * add.cpp --
 *
 *	Sum and difference of DecNum magnitudes: the school method in line
 *	for short operands, and for long ones the digit runs around the
 *	table's addColumns and subBlocks (decnum/kernels/add_columns.cpp,
 *	sub_blocks.cpp): the columns both operands have go through the
 *	kernel, and a carry or borrow runs on through the longer operand's
 *	digits in front.
 */

#include "decnum/decnum.h"
#include "decnum/kernels.h"
#include "decnum/kernels/words.h"
#include "decnum/platform.h"
#include "decnum/record.h"
#include "decnum/thresholds.h"

#include <assert.h>
#include <string.h>

using namespace decnum_record;

namespace {

/*
 * Writes the low lx digits of the sum of the digit runs x (lx digits) and
 * y (ly digits), with lx >= ly, so that they end just before `end`, and
 * returns the carry out of the top digit (0 or 1), whose digit "1" is the
 * caller's to write.  The lx bytes before `end` overlap neither run.  The
 * columns of both runs go through the table's addColumns when there are
 * DECNUM_ADD_COLUMNS_MIN or more; the digits of x beyond y are copied, and
 * a carry runs through their nines.
 */
inline unsigned AddRuns(char *end, const char *x, int lx, const char *y, int ly)
{
    unsigned carry = 0;
    if (ly >= DECNUM_ADD_COLUMNS_MIN) {
        carry = DECNUM_KERNEL(addColumns)(end, x + lx, y + ly, ly);
    } else {
        for (int k = 1; k <= ly; ++k) {
            const int d = (x[lx - k] - '0') + (y[ly - k] - '0') + (int) carry;
            carry = d >= 10;
            end[-k] = (char) ('0' + (carry ? d - 10 : d));
        }
    }
    int rest = lx - ly;
    const char *xp = x + rest;
    char *op = end - ly;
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
    if (rest > 0) {
        memcpy(op - rest, xp - rest, (size_t) rest);
    }
    return carry;
}

/*
 * Whether x + y carries out of its top digit (lx >= ly), read from the
 * top: the sum carries out when its top column does, and a column of
 * x's digits alone carries only if it is a nine that a carry reaches;
 * where both runs have digits, a column that sums to more than nine
 * carries whatever comes in, one that sums to less does not, and one
 * that sums to nine carries what comes in, so the first column from the
 * top whose sum is not nine decides (none: no carry).  Usually that is
 * the top column itself.
 */
inline int TopCarry(const char *x, int lx, const char *y, int ly)
{
    const int d = lx - ly;
    for (int k = 0; k < d; ++k) {
        if (x[k] != '9') {
            return 0;
        }
    }
    for (int k = 0; k < ly; ++k) {
        const int s = (x[d + k] - '0') + (y[k] - '0');
        if (s != 9) {
            return s > 9;
        }
    }
    return 0;
}

/*
 * Subtracts the digit run m (lm ASCII digits) from the digit run r (lr
 * digits), right-aligned, in place.  The caller guarantees lr >= lm and
 * r >= m as numbers, so no borrow leaves the top digit.  Whole blocks of
 * 32 go through the table's subBlocks, then words of eight, then single
 * digits.  Out of line, so that DecNumSubMag's short path saves no
 * registers for it.
 */
DUZEROR_NOINLINE void SubRuns(char *r, int lr, const char *m, int lm)
{
    char *rp = r + lr;
    const char *mp = m + lm;
    int n = lm;
    int borrow = 0;

    if (n >= 32) {
        borrow = DECNUM_KERNEL(subBlocks)(rp, mp, n / 32, 0);
        rp -= n & ~31;
        mp -= n & ~31;
        n &= 31;
    }
    for (; n >= 8; n -= 8) {
        rp -= 8;
        mp -= 8;
        borrow = decnum_words::SubEight(rp, mp, borrow);
    }
    while (n > 0) {
        --rp;
        --mp;
        --n;
        const int d = (*rp - '0') - (*mp - '0') - borrow;
        borrow = d < 0;
        *rp = (char) ('0' + (borrow ? d + 10 : d));
    }
    /* A borrow out runs on through the digits of r in front: each zero
     * becomes 9 until a digit can be lowered. */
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

void DecNumAddMag(const DecNum *a, const DecNum *b, DecNum *out)
{
    const DecNum *x = a->len >= b->len ? a : b;
    const DecNum *y = a->len >= b->len ? b : a;
    if (x->len <= DECNUM_ADD_INLINE_MAX) {
        /* Short operands, the common case: the school method in line,
         * right to left with a carry, and no kernel to call. */
        char sum[DECNUM_ADD_INLINE_MAX + 1];
        int k = DECNUM_ADD_INLINE_MAX + 1;
        int j = y->len;
        int carry = 0;
        for (int i = x->len - 1; i >= 0; --i) {
            const int d = (x->digits[i] - '0') + carry + (--j >= 0 ? y->digits[j] - '0' : 0);
            carry = d >= 10;
            sum[--k] = (char) ('0' + (carry ? d - 10 : d));
        }
        if (carry) {
            sum[--k] = '1';
        }
        Store(out, sum + k, DECNUM_ADD_INLINE_MAX + 1 - k);
        return;
    }
    /* The sum's length is known before it is formed, so that its digits
     * go straight into out, where it is neither operand. */
    const int lx = x->len;
    const int c = TopCarry(x->digits, lx, y->digits, y->len);
    char buf[kCap + 1];
    if (lx + c > kCap) {
        /* Broken precondition: keep the low 1023 digits, in normal form. */
        assert(!"DecNumAddMag: sum longer than 1023 digits");
        AddRuns(buf + lx, x->digits, lx, y->digits, y->len);
        const char *p = buf;
        int n = lx;
        SkipZeros(&p, &n);
        Store(out, p, n);
        return;
    }
    char *const dst = out == a || out == b ? buf : out->digits;
    dst[0] = '1';                       /* the top digit, if it carries */
    const unsigned carry = AddRuns(dst + c + lx, x->digits, lx, y->digits, y->len);
    assert((int) carry == c);
    (void) carry;
    const int n = lx + c;
    if (dst == buf) {
        Store(out, buf, n);
    } else {
        out->digits[n] = '\0';
        out->len = n;
    }
}

void DecNumSubMag(const DecNum *a, const DecNum *b, DecNum *out)
{
    assert(DecNumCompareMag(a, b) >= 0);
    if (a->len <= DECNUM_ADD_INLINE_MAX && b->len <= a->len) {
        /* Short operands: the school method in line, right to left with
         * a borrow; |a| >= |b| leaves none at the top. */
        char diff[DECNUM_ADD_INLINE_MAX];
        int j = b->len;
        int borrow = 0;
        for (int i = a->len - 1; i >= 0; --i) {
            const int d = (a->digits[i] - '0') - borrow - (--j >= 0 ? b->digits[j] - '0' : 0);
            borrow = d < 0;
            diff[i] = (char) ('0' + (borrow ? d + 10 : d));
        }
        const char *p = diff;
        int n = a->len;
        SkipZeros(&p, &n);
        Store(out, p, n);
        return;
    }
    char buf[kCap + 1];
    memcpy(buf, a->digits, (size_t) a->len);
    if (b->len <= a->len) {
        SubRuns(buf, a->len, b->digits, b->len);
    }
    const char *p = buf;
    int n = a->len;
    SkipZeros(&p, &n);
    Store(out, p, n);
}
