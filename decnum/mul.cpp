/*
 * mul.cpp --
 *
 *	Product of DecNum magnitudes: a short multiplier by a long operand in
 *	one pass of the table's mulShort (decnum/kernels/mul_short.cpp); a
 *	one-digit multiplier by a short operand as one row of the school
 *	method in line; everything else as the table's column sums
 *	(mulColumns, mul_columns.cpp) of the operands' digit values
 *	(toValues), then one carry pass (carryColumns).
 */

#include "decnum/decnum.h"
#include "decnum/kernels.h"
#include "decnum/record.h"
#include "decnum/thresholds.h"

#include <assert.h>
#include <string.h>

using namespace decnum_record;

void DecNumMulMag(const DecNum *a, const DecNum *b, DecNum *out)
{
    if (a->len + b->len > kCap) {
        assert(!"DecNumMulMag: operands longer than 1023 digits together");
        Store(out, "0", 1);
        return;
    }
    if (a->digits[0] == '0' || b->digits[0] == '0') {
        Store(out, "0", 1);
        return;
    }
    /*
     * Column sums of the digit products, least significant column first
     * (the table's mulColumns), then one carry pass.  A column adds at most
     * min(la, lb) products of at most 81, and min(la, lb) <= 511 when
     * la + lb <= 1023, so 16 bits hold every column.
     */
    const DecNum *x = a->len >= b->len ? a : b;
    const DecNum *y = a->len >= b->len ? b : a;
    const int lx = x->len;
    const int ly = y->len;
    const int lp = lx + ly;
    if (ly <= DECNUM_MUL_SHORT_MAX && lx >= DECNUM_MUL_SHORT_FROM) {
        /* A short multiplier by a long operand: one pass of the table's
         * mulShort, straight into out (it reads both operands first); the
         * product has lp or lp - 1 digits. */
        DECNUM_KERNEL(mulShort)(x->digits, lx, y->digits, ly, out->digits + lp);
        int n = lp;
        if (out->digits[0] == '0') {
            memmove(out->digits, out->digits + 1, (size_t) --n);
        }
        out->digits[n] = '\0';
        out->len = n;
        return;
    }
    if (ly == 1) {
        /* A one-digit multiplier by a short operand: one row of the school
         * method, right to left with a carry, and no columns to set up. */
        const uint32_t d = (uint32_t) (y->digits[0] - '0');
        char row[kCap + 1];
        uint32_t carry = 0;
        for (int i = lx - 1; i >= 0; --i) {
            const uint32_t t = (uint32_t) (x->digits[i] - '0') * d + carry;
            carry = t / 10;
            row[i + 1] = (char) ('0' + (t - carry * 10));
        }
        row[0] = (char) ('0' + carry);
        const char *p = row;
        int n = lx + 1;
        SkipZeros(&p, &n);
        Store(out, p, n);
        return;
    }
    uint8_t xv[kCap];
    uint8_t yv[kCap];
    uint16_t col[kCap + 64];   /* 64 columns of scratch at the end */

    if (lx >= DECNUM_TO_VALUES_MIN) {
        DECNUM_KERNEL(toValues)(xv, x->digits, lx);
        DECNUM_KERNEL(toValues)(yv, y->digits, ly);
    } else {
        /* A few digits: turned into values in line, cheaper than a call. */
        for (int i = 0; i < lx; ++i) {
            xv[i] = (uint8_t) (x->digits[lx - 1 - i] - '0');
        }
        for (int j = 0; j < ly; ++j) {
            yv[j] = (uint8_t) (y->digits[ly - 1 - j] - '0');
        }
    }
    DECNUM_KERNEL(mulColumns)(xv, lx, yv, ly, col);

    /* The carries, made once: the lp digits end at the end of buf, with
     * room for the kernel's scratch in front.  A product of up to
     * DECNUM_CARRY_INLINE_MAX columns takes them in line (kernels.h). */
    char buf[32 + kCap];
    DecNumCarryColumns(col, lp, buf + sizeof buf);
    /* The product has lp or lp - 1 digits; the carries are used up. */
    const char *p = buf + sizeof buf - lp;
    int n = lp;
    SkipZeros(&p, &n);
    Store(out, p, n);
}
