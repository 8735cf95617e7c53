/*
 * command.cpp --
 *
 *	ZorbeObjCmd and the comparisons.
 */

#include "command/command.h"

#include <string.h>

namespace {

const char *const operatorTable[] = {
    "+", "-", "*", "/", "<", ">", "<=", ">=", "==", "!=", NULL
};

} // namespace

int ZorbeObjCmd(ClientData clientData, Tcl_Interp *interp, int objc,
                Tcl_Obj *const objv[])
{
    (void) clientData;
    int index;
    DecNum a;
    DecNum b;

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

    Tcl_Size len1;
    Tcl_Size len2;
    const char *s1 = Tcl_GetStringFromObj(objv[1], &len1);
    const char *s2 = Tcl_GetStringFromObj(objv[3], &len2);
    if (len1 > DECNUM_MAX_DIGITS || len2 > DECNUM_MAX_DIGITS) {
        return ZorbeSetErrorCode(interp, ZORBE_CODE_TOOLONG,
                "Value too long in expression '%O %O %O'",
                objv[1], objv[2], objv[3]);
    }
    /* The bytes with Tcl's own count are the value, NUL bytes and all. */
    if (DecNumParseBytes(s1, (size_t) len1, &a) != 0
            || DecNumParseBytes(s2, (size_t) len2, &b) != 0) {
        return ZorbeSetErrorCode(interp, ZORBE_CODE_SYNTAX,
                "Syntax error in expression '%O %O %O'",
                objv[1], objv[2], objv[3]);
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
    return TCL_OK;
}
