/*
 * error.cpp --
 *
 *	ZorbeSetError, the one way in which the command layer reports an
 *	error.
 */

#include "command/command.h"

#include <stdarg.h>

int ZorbeSetError(Tcl_Interp *interp, const char *format, ...)
{
    if (interp == NULL || format == NULL) {
        return TCL_ERROR;
    }
    /*
     * A fresh object rather than the current result: that result may still
     * sit in the expression evaluator's working list and must keep its
     * value.
     */
    Tcl_Obj *msg = Tcl_NewObj();
    va_list ap;
    va_start(ap, format);
    const char *chunk = format;
    const char *p = format;
    while (*p != '\0') {
        if (p[0] == '%' && p[1] == 'O') {
            if (p > chunk) {
                Tcl_AppendToObj(msg, chunk, (int) (p - chunk));
            }
            Tcl_Obj *obj = va_arg(ap, Tcl_Obj *);
            if (obj != NULL) {
                Tcl_Size len;
                const char *s = Tcl_GetStringFromObj(obj, &len);
                Tcl_AppendToObj(msg, s, len);
            }
            p += 2;
            chunk = p;
        } else {
            ++p;
        }
    }
    if (p > chunk) {
        Tcl_AppendToObj(msg, chunk, (int) (p - chunk));
    }
    va_end(ap);
    Tcl_SetObjResult(interp, msg);
    return TCL_ERROR;
}
