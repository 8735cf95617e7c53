/*
 * arith.cpp --
 *
 *	The four arithmetic operators of zorbe: sign rules, result limits and
 *	rendering.  The magnitude routines never see a sign.
 */

#include "command/command.h"

#include <stddef.h>

namespace {

/* Zero in normal form is the single digit "0". */
inline bool IsZero(const DecNum *n) { return n->digits[0] == '0'; }

} // namespace

/*
 * The result record with one byte in front of its digits, where the
 * minus sign of a negative result goes, so that the whole text is made
 * into the result object in one call.
 */
struct SignedResult {
    char pad[3];
    char sign;
    DecNum num;
};
static_assert(offsetof(SignedResult, num) == offsetof(SignedResult, sign) + 1
              && offsetof(DecNum, digits) == 0,
              "the sign byte sits right before the digits");

const char *ZorbeArith(Tcl_Interp *interp, DecNumOp op, const DecNum *a,
                       const DecNum *b, Tcl_Obj *const objv[])
{
    SignedResult res;
    DecNum &r = res.num;

    switch (op) {
    case DECNUM_ADD:
    case DECNUM_SUB: {
        /* Judged on the lengths alone, whatever the signs. */
        int longer = a->len > b->len ? a->len : b->len;
        if (longer + 1 > DECNUM_MAX_DIGITS) {
            return ZorbeStepError(interp, ZORBE_CODE_RESULT,
                    "Result too long", objv);
        }
        bool sameSigns = (a->negative != 0) == (b->negative != 0);
        if ((op == DECNUM_ADD) == sameSigns) {
            DecNumAddMag(a, b, &r);
            r.negative = a->negative;
        } else {
            int c = DecNumCompareMag(a, b);
            if (c < 0) {
                DecNumSubMag(b, a, &r);
            } else {
                DecNumSubMag(a, b, &r);
            }
            r.negative = (a->negative != 0) != (c < 0);
        }
        break;
    }
    case DECNUM_MUL:
        if (a->len + b->len > DECNUM_MAX_DIGITS) {
            return ZorbeStepError(interp, ZORBE_CODE_RESULT,
                    "Result too long", objv);
        }
        /* A zero factor gives zero, whose sign the rendering drops. */
        DecNumMulMag(a, b, &r);
        r.negative = (a->negative != 0) != (b->negative != 0);
        break;
    default: { /* DECNUM_DIV */
        if (IsZero(b)) {
            return ZorbeStepError(interp, ZORBE_CODE_DIVZERO,
                    "Division by", objv);
        }
        /* Truncated: a smaller dividend gives zero, whose sign the
         * rendering drops. */
        DecNumDivMag(a, b, &r);
        r.negative = (a->negative != 0) != (b->negative != 0);
        break;
    }
    }

    /* The sign byte sits right before the digits: one text, one copy. */
    const bool minus = r.negative && !IsZero(&r);
    res.sign = '-';
    ZorbeSetResultText(interp, minus ? &res.sign : r.digits,
                       (Tcl_Size) (r.len + minus));
    return NULL;
}
