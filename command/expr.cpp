/*
 * expr.cpp --
 *
 *	Expression mode of zorbe: the argument is a Tcl list of values,
 *	operators and parentheses, reduced one operator at a time through the
 *	three-argument form of the command.
 */

#include "command/command.h"

#include <string.h>

namespace {

inline bool Is(Tcl_Obj *obj, const char *text)
{
    return strcmp(Tcl_GetString(obj), text) == 0;
}

/* The operators of one precedence level, in the order tested. */
const char *const level1[] = {"*", "/", NULL};
const char *const level2[] = {"+", "-", NULL};
const char *const level3[] = {"<", ">", "<=", ">=", "==", "!=", NULL};
const char *const *const levels[] = {level1, level2, level3};

bool IsOneOf(Tcl_Obj *obj, const char *const *ops)
{
    const char *s = Tcl_GetString(obj);
    for (; *ops != NULL; ++ops) {
        if (strcmp(s, *ops) == 0) {
            return true;
        }
    }
    return false;
}

/* Index of the leftmost operator of the highest level in (open, close). */
int FindOperator(Tcl_Obj **elems, int open, int close)
{
    for (const char *const *ops : levels) {
        for (int i = open + 1; i < close; ++i) {
            if (IsOneOf(elems[i], ops)) {
                return i;
            }
        }
    }
    return -1;
}

} // namespace

int ZorbeEvalExpr(Tcl_Interp *interp, Tcl_Obj *expr)
{
    Tcl_Obj *work = Tcl_NewStringObj("(", 1);
    Tcl_IncrRefCount(work);
    if (Tcl_ListObjAppendList(interp, work, expr) != TCL_OK) {
        Tcl_DecrRefCount(work);
        return 1;
    }
    Tcl_ListObjAppendElement(NULL, work, Tcl_NewStringObj(")", 1));

    for (;;) {
        Tcl_Size n;
        Tcl_Obj **elems;
        Tcl_ListObjGetElements(NULL, work, &n, &elems);
        if (n == 1) {
            Tcl_SetObjResult(interp, work);
            Tcl_DecrRefCount(work);
            return 0;
        }

        int close = 0;
        while (close < n && !Is(elems[close], ")")) {
            ++close;
        }
        if (close == n) {
            break;
        }
        int open = close - 1;
        while (open >= 0 && !Is(elems[open], "(")) {
            --open;
        }
        if (open < 0 || close - open == 3) {
            break;
        }
        if (close - open == 2) {
            Tcl_ListObjReplace(NULL, work, close, 1, 0, NULL);
            Tcl_ListObjReplace(NULL, work, open, 1, 0, NULL);
            continue;
        }

        int k = FindOperator(elems, open, close);
        if (k < 0) {
            break;
        }
        /*
         * The result of the previous step may still be the interpreter's
         * result object while the working list holds it too; resetting
         * gives the step a fresh, unshared result to append to.
         */
        Tcl_ResetResult(interp);
        Tcl_Obj *argv[4] = {expr, elems[k - 1], elems[k], elems[k + 1]};
        if (ZorbeObjCmd(NULL, interp, 4, argv) != TCL_OK) {
            break;
        }
        Tcl_Obj *value = Tcl_GetObjResult(interp);
        Tcl_ListObjReplace(NULL, work, k - 1, 3, 1, &value);
    }

    ZorbeSetErrorCode(interp, ZORBE_CODE_EXPR, "Syntax error in expression '%O'", expr);
    Tcl_DecrRefCount(work);
    return 1;
}
