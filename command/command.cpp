/*
 * command.cpp --
 *
 *	ZorbeObjCmd, the three-argument step ZorbeStep and the comparisons.
 */

#include "command/command.h"
#include "decnum/platform.h"

namespace {

/*
 * The three-argument step: the answer of objv[1] op objv[3] as the
 * interpreter's result, NULL on success, or the errorCode of the failure
 * with its message set.  Forced in line into ZorbeObjCmd, whose every call
 * runs it, so that a short operation costs no second call.
 */
DUZEROR_ALWAYS_INLINE inline const char *Step(Tcl_Interp *interp, int index,
                                              Tcl_Obj *const objv[])
{
    Tcl_Size len1;
    Tcl_Size len2;
    const char *s1 = Tcl_GetStringFromObj(objv[1], &len1);
    const char *s2 = Tcl_GetStringFromObj(objv[3], &len2);
    /*
     * One digit against one digit, the commonest small case: there the
     * command's fixed cost is all there is, so the core answers on the
     * two digit values, with no records to fill.  Division by zero, the
     * one error such texts can make, takes the full path to its message.
     */
    if (len1 == 1 && len2 == 1) {
        const int x = (unsigned char) s1[0] - '0';
        const int y = (unsigned char) s2[0] - '0';
        if ((unsigned) x <= 9 && (unsigned) y <= 9) {
            if (index > DECNUM_DIV) {
                ZorbeSetResultBoolean(interp, ZorbeHolds(index, DecNumDigitCompare(x, y)));
                return NULL;
            }
            if (index != DECNUM_DIV || y != 0) {
                char text[2];
                const int n = DecNumDigitOp((DecNumOp) index, x, y, text);
                ZorbeSetResultText(interp, text, n);
                return NULL;
            }
        }
    }
    if (len1 > DECNUM_MAX_DIGITS || len2 > DECNUM_MAX_DIGITS) {
        return ZorbeStepError(interp, ZORBE_CODE_TOOLONG, "Value too long", objv);
    }
    /* The bytes with Tcl's own count are the value, NUL bytes and all. */
    DecNum a;
    DecNum b;
    if (DecNumParseBytes(s1, (size_t) len1, &a) != 0
            || DecNumParseBytes(s2, (size_t) len2, &b) != 0) {
        return ZorbeStepError(interp, ZORBE_CODE_SYNTAX, "Syntax error", objv);
    }
    if (index <= DECNUM_DIV) {
        return ZorbeArith(interp, (DecNumOp) index, &a, &b, objv);
    }
    ZorbeSetResultBoolean(interp, ZorbeHolds(index, DecNumCompare(&a, &b)));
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
    if (index < 0) {
        /* Tcl's message quotes the word, in some 60 bytes of its own. */
        Tcl_Obj *word = ZorbeMessageWord(objv[2], 128);
        Tcl_IncrRefCount(word);
        int found;
        int rc = Tcl_GetIndexFromObjStruct(interp, word, kZorbeOperators,
                                           sizeof(ZorbeOperator), "operand", 0,
                                           &found);
        Tcl_DecrRefCount(word);
        if (rc != TCL_OK) {
            return TCL_ERROR;
        }
        index = found;
    }

    return Step(interp, index, objv) == NULL ? TCL_OK : TCL_ERROR;
}

const char *ZorbeStep(Tcl_Interp *interp, int index, Tcl_Obj *const objv[])
{
    return Step(interp, index, objv);
}
