/*
 * interrupt.cpp --
 *
 *	ZorbeInterrupted, the point at which a long expression asks the
 *	interpreter whether it must stop: a pending asynchronous handler (the
 *	way a cancel from another thread or from `interp cancel` arrives), a
 *	cancel, or a command or time limit.
 *
 *	Each of these exists only from some version of Tcl on: limits from
 *	8.5, cancellation from 8.6.  A binary built against Tcl 8's headers
 *	also serves an older Tcl, whose stub table ends before those entries,
 *	so the entries are used only when the Tcl behind the stub table is new
 *	enough.  The package keeps no state of its own, so the version is
 *	asked of that Tcl at each check: Tcl_GetVersion is in every stub table
 *	from 8.1 on and only copies four numbers, and a check comes only every
 *	few dozen steps of work.
 */

#include "command/command.h"

namespace {

/* What the Tcl behind the stub table provides, as ZorbeInterruptsOf says. */
int RunningInterrupts()
{
#if TCL_MAJOR_VERSION >= 9
    return ZORBE_INTERRUPT_LIMITS | ZORBE_INTERRUPT_CANCEL;
#else
    int major = 0;
    int minor = 0;
    Tcl_GetVersion(&major, &minor, NULL, NULL);
    return ZorbeInterruptsOf(major, minor);
#endif
}

} // namespace

int ZorbeInterruptsOf(int major, int minor)
{
    int have = 0;
    if (major > 8 || (major == 8 && minor >= 5)) {
        have |= ZORBE_INTERRUPT_LIMITS;
    }
    if (major > 8 || (major == 8 && minor >= 6)) {
        have |= ZORBE_INTERRUPT_CANCEL;
    }
    return have;
}

bool ZorbeInterrupted(Tcl_Interp *interp)
{
    const int have = RunningInterrupts();
    /*
     * The order of Tcl's own bytecode engine between two instructions:
     * asynchronous handlers first, since a cancel sent with Tcl_CancelEval
     * takes effect only when they run, then the cancel flag, then the
     * limits, whose granularity Tcl_LimitReady applies.  The handlers are
     * invoked only where cancellation needs them, so that an older Tcl sees
     * no change.
     */
    if (have & ZORBE_INTERRUPT_CANCEL) {
        if (Tcl_AsyncReady() && Tcl_AsyncInvoke(interp, TCL_OK) == TCL_ERROR) {
            return true;
        }
        if (Tcl_Canceled(interp, TCL_LEAVE_ERR_MSG) == TCL_ERROR) {
            return true;
        }
    }
    if (have & ZORBE_INTERRUPT_LIMITS) {
        if (Tcl_LimitReady(interp) && Tcl_LimitCheck(interp) == TCL_ERROR) {
            return true;
        }
    }
    return false;
}
