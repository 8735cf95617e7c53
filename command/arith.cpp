/*
 * arith.cpp --
 *
 *	The four arithmetic operators of zorbe: sign rules, result limits and
 *	rendering.  The magnitude routines never see a sign.
 */

#include "command/command.h"

namespace {

inline bool IsZero(const DecNum *n) { return n->digits[0] == '0'; }

inline void SetOne(DecNum *r)
{
    r->digits[0] = '1';
    r->digits[1] = '\0';
    r->len = 1;
}

inline void SetZero(DecNum *r)
{
    r->digits[0] = '0';
    r->digits[1] = '\0';
    r->len = 1;
    r->negative = 0;
}

} // namespace

int ZorbeArith(Tcl_Interp *interp, int op, const DecNum *a, const DecNum *b,
               Tcl_Obj *const objv[])
{
    DecNum r;

    switch (op) {
    case ZORBE_ADD:
    case ZORBE_SUB: {
        /* Judged on the lengths alone, whatever the signs. */
        int longer = a->len > b->len ? a->len : b->len;
        if (longer + 1 > DECNUM_MAX_DIGITS) {
            return ZorbeSetErrorCode(interp, ZORBE_CODE_RESULT,
                    "Result too long in expression '%O %O %O'",
                    objv[1], objv[2], objv[3]);
        }
        bool sameSigns = (a->negative != 0) == (b->negative != 0);
        if ((op == ZORBE_ADD) == sameSigns) {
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
    case ZORBE_MUL:
        if (a->len + b->len > DECNUM_MAX_DIGITS) {
            return ZorbeSetErrorCode(interp, ZORBE_CODE_RESULT,
                    "Result too long in expression '%O %O %O'",
                    objv[1], objv[2], objv[3]);
        }
        if (IsZero(a) || IsZero(b)) {
            SetZero(&r);
        } else {
            DecNumMulMag(a, b, &r);
            r.negative = (a->negative != 0) != (b->negative != 0);
        }
        break;
    default: { /* ZORBE_DIV */
        if (IsZero(b)) {
            return ZorbeSetErrorCode(interp, ZORBE_CODE_DIVZERO,
                    "Division by in expression '%O %O %O'",
                    objv[1], objv[2], objv[3]);
        }
        int c = DecNumCompareMag(a, b);
        if (c == 0) {
            SetOne(&r);
        } else if (c < 0) {
            SetZero(&r);
        } else {
            DecNumDivMag(a, b, &r);
        }
        r.negative = (a->negative != 0) != (b->negative != 0);
        break;
    }
    }

    /*
     * The result is appended to the interpreter result, which is empty on
     * entry.  Should it be shared, it gets a fresh object instead of being
     * written into.
     */
    Tcl_Obj *res = Tcl_GetObjResult(interp);
    if (Tcl_IsShared(res)) {
        res = Tcl_NewObj();
        Tcl_SetObjResult(interp, res);
    }
    if (r.negative && !IsZero(&r)) {
        Tcl_AppendToObj(res, "-", 1);
    }
    Tcl_AppendToObj(res, r.digits, r.len);
    return TCL_OK;
}
