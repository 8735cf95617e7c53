/*
 * onedigit.cpp --
 *
 *	One digit against one digit, the commonest small case, where the
 *	command's fixed cost is all there is: the school method's single
 *	step is taken on the two digit values at once, and the answer is a
 *	text of one or two bytes, with no records to fill.
 */

#include "decnum/decnum.h"

#include <assert.h>

int DecNumDigitOp(DecNumOp op, int x, int y, char text[2])
{
    assert(x >= 0 && x <= 9 && y >= 0 && y <= 9);
    int v;
    switch (op) {
    case DECNUM_ADD: v = x + y; break;
    case DECNUM_SUB: v = x - y; break;
    case DECNUM_MUL: v = x * y; break;
    default:
        assert(y != 0);
        v = y != 0 ? x / y : 0;
        break;
    }
    /* At most two places: a sum or product's tens digit, or a minus. */
    if (v < 0) {
        text[0] = '-';
        text[1] = (char) ('0' - v);
        return 2;
    }
    if (v >= 10) {
        const unsigned u = (unsigned) v;
        text[0] = (char) ('0' + u / 10);
        text[1] = (char) ('0' + u % 10);
        return 2;
    }
    text[0] = (char) ('0' + v);
    return 1;
}

int DecNumDigitCompare(int x, int y)
{
    return (x > y) - (x < y);
}
