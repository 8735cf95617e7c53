/*
 * command.cpp --
 *
 *	ZorbeObjCmd, the three-argument step ZorbeStep and the comparisons.
 */

#include "command/command.h"
#include "decnum/platform.h"

#include <string.h>

namespace {

const char *const operatorTable[] = {
    "+", "-", "*", "/", "<", ">", "<=", ">=", "==", "!=", NULL
};

/*
 * One digit against one digit, the commonest small case: there the
 * command's fixed cost is all there is, so the school method's single
 * step is taken on the two digits at once, with no records to fill.  The
 * caller has left out division by zero, the one error such texts can
 * make.
 */
void OneDigit(Tcl_Interp *interp, int op, int x, int y)
{
    char text[2];
    int v;
    switch (op) {
    case ZORBE_ADD: v = x + y; break;
    case ZORBE_SUB: v = x - y; break;
    case ZORBE_MUL: v = x * y; break;
    case ZORBE_DIV: v = x / y; break;
    default: {
        int answer;
        switch (op) {
        case ZORBE_LT: answer = x < y; break;
        case ZORBE_GT: answer = x > y; break;
        case ZORBE_LE: answer = x <= y; break;
        case ZORBE_GE: answer = x >= y; break;
        case ZORBE_EQ: answer = x == y; break;
        default:       answer = x != y; break;
        }
        ZorbeSetResultBoolean(interp, answer);
        return;
    }
    }
    /* At most two places: a sum or product's tens digit, or a minus. */
    if (v < 0) {
        text[0] = '-';
        text[1] = (char) ('0' - v);
        ZorbeSetResultText(interp, text, 2);
    } else if (v >= 10) {
        text[0] = (char) ('0' + v / 10);
        text[1] = (char) ('0' + v % 10);
        ZorbeSetResultText(interp, text, 2);
    } else {
        text[0] = (char) ('0' + v);
        ZorbeSetResultText(interp, text, 1);
    }
}

/*
 * The three-argument step: the answer of objv[1] op objv[3] as the
 * interpreter's result, NULL on success, or the errorCode of the failure
 * with its message set.  Forced in line into ZorbeObjCmd, whose every call
 * runs it, so that a short operation costs no second call.
 */
DUZEROR_ALWAYS_INLINE inline const char *Step(Tcl_Interp *interp, int index,
                                              Tcl_Obj *const objv[])
{
    DecNum a;
    DecNum b;
    Tcl_Size len1;
    Tcl_Size len2;
    const char *s1 = Tcl_GetStringFromObj(objv[1], &len1);
    const char *s2 = Tcl_GetStringFromObj(objv[3], &len2);
    if (len1 == 1 && len2 == 1) {
        const int x = (unsigned char) s1[0] - '0';
        const int y = (unsigned char) s2[0] - '0';
        if ((unsigned) x <= 9 && (unsigned) y <= 9 && (index != ZORBE_DIV || y != 0)) {
            OneDigit(interp, index, x, y);
            return NULL;
        }
    }
    if (len1 > DECNUM_MAX_DIGITS || len2 > DECNUM_MAX_DIGITS) {
        return ZorbeStepError(interp, ZORBE_CODE_TOOLONG,
                "Value too long in expression '%O %O %O'", objv);
    }
    /* The bytes with Tcl's own count are the value, NUL bytes and all. */
    if (DecNumParseBytes(s1, (size_t) len1, &a) != 0
            || DecNumParseBytes(s2, (size_t) len2, &b) != 0) {
        return ZorbeStepError(interp, ZORBE_CODE_SYNTAX,
                "Syntax error in expression '%O %O %O'", objv);
    }
    if (index <= ZORBE_DIV) {
        return ZorbeArith(interp, index, &a, &b, objv);
    }

    int c = DecNumCompare(&a, &b);
    int answer = 0;
    switch (index) {
    case ZORBE_LT: answer = (c < 0); break;
    case ZORBE_GT: answer = (c > 0); break;
    case ZORBE_LE: answer = (c <= 0); break;
    case ZORBE_GE: answer = (c >= 0); break;
    case ZORBE_EQ: answer = (c == 0); break;
    default:       answer = (c != 0); break;
    }
    ZorbeSetResultBoolean(interp, answer);
    return NULL;
}

} // namespace

int ZorbeObjCmd(ClientData clientData, Tcl_Interp *interp, int objc,
                Tcl_Obj *const objv[])
{
    (void) clientData;
    int index;

    if (objc != 2 && objc != 4) {
        Tcl_WrongNumArgs(interp, 1, objv, "expr OR zorbe value1 operand value2");
        return TCL_ERROR;
    }
    if (objc == 2) {
        return ZorbeEvalExpr(interp, objv[1]) == 0 ? TCL_OK : TCL_ERROR;
    }
    /* An operator as written is known by its bytes; anything else,
     * abbreviations and errors, goes through the table lookup. */
    Tcl_Size opLen;
    const char *opText = Tcl_GetStringFromObj(objv[2], &opLen);
    index = ZorbeOperatorIndex(opText, opLen);
    if (index < 0 && Tcl_GetIndexFromObj(interp, objv[2], operatorTable,
                                         "operand", 0, &index) != TCL_OK) {
        return TCL_ERROR;
    }

    return Step(interp, index, objv) == NULL ? TCL_OK : TCL_ERROR;
}

const char *ZorbeStep(Tcl_Interp *interp, int index, Tcl_Obj *const objv[])
{
    return Step(interp, index, objv);
}
