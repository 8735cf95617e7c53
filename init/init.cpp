/*
 * init.cpp --
 *
 *	The library's entry points: Duzeror_Init and Duzeror_SafeInit, which
 *	Tcl's load calls, and the Windows load-time entry point.
 */

#include <tcl.h>

#include "command/command.h"

#if defined(_WIN32)
#define DUZEROR_EXPORT extern "C" __declspec(dllexport)
#else
#define DUZEROR_EXPORT extern "C" __attribute__((visibility("default")))
#endif

DUZEROR_EXPORT int Duzeror_Init(Tcl_Interp *interp)
{
    if (interp == NULL) {
        return TCL_ERROR;
    }
    /*
     * Not exact.  Built against Tcl 8's headers the binary serves any Tcl 8
     * from 8.2 on; built against Tcl 9's it serves Tcl 9 (each refuses the
     * other's interpreters, hence two binaries).  A range such as "8.2-"
     * would not parse before Tcl 8.5.
     */
#if TCL_MAJOR_VERSION >= 9
    if (Tcl_InitStubs(interp, "9.0", 0) == NULL) {
        return TCL_ERROR;
    }
#else
    if (Tcl_InitStubs(interp, "8.2", 0) == NULL) {
        return TCL_ERROR;
    }
#endif
    Tcl_CreateObjCommand(interp, "zorbe", ZorbeObjCmd, NULL, NULL);
    if (Tcl_PkgProvide(interp, "duZeror", "1.0") != TCL_OK) {
        return TCL_ERROR;
    }
    return TCL_OK;
}

/* Nothing in the package touches files, channels or the environment. */
DUZEROR_EXPORT int Duzeror_SafeInit(Tcl_Interp *interp)
{
    return Duzeror_Init(interp);
}

#if defined(_WIN32)
#include <windows.h>

BOOL APIENTRY DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    (void) module;
    (void) reason;
    (void) reserved;
    return TRUE;
}
#endif
