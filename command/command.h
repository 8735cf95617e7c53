/*
 * command.h --
 *
 *	The zorbe command: its command procedure, the arithmetic operators,
 *	the expression evaluator and the error helper they share.
 */

#ifndef DUZEROR_COMMAND_H
#define DUZEROR_COMMAND_H

#include <tcl.h>

#include "decnum/decnum.h"

/* Tcl 9 counts lengths in Tcl_Size; Tcl 8's headers before 8.7 know int. */
#if !defined(TCL_SIZE_MAX)
typedef int Tcl_Size;
#endif

/* Indices into the operator table, in the order of the table. */
enum ZorbeOperator {
    ZORBE_ADD, ZORBE_SUB, ZORBE_MUL, ZORBE_DIV,
    ZORBE_LT, ZORBE_GT, ZORBE_LE, ZORBE_GE, ZORBE_EQ, ZORBE_NE
};

/*
 * The operator written exactly as these bytes, as its index in the
 * operator table, or -1 for any other text.  (The command still takes
 * the unique abbreviations Tcl_GetIndexFromObj allows, such as "=" for
 * "=="; expression mode knows only the operators as written.)
 */
inline int ZorbeOperatorIndex(const char *s, Tcl_Size len)
{
    if (len == 1) {
        switch (s[0]) {
        case '+': return ZORBE_ADD;
        case '-': return ZORBE_SUB;
        case '*': return ZORBE_MUL;
        case '/': return ZORBE_DIV;
        case '<': return ZORBE_LT;
        case '>': return ZORBE_GT;
        default: return -1;
        }
    }
    if (len == 2 && s[1] == '=') {
        switch (s[0]) {
        case '<': return ZORBE_LE;
        case '>': return ZORBE_GE;
        case '=': return ZORBE_EQ;
        case '!': return ZORBE_NE;
        default: return -1;
        }
    }
    return -1;
}

/*
 * The command procedure of zorbe: "zorbe value1 operand value2" or
 * "zorbe expression".  clientData is not used; objv[0] is read only for
 * the usage message.
 */
int ZorbeObjCmd(ClientData clientData, Tcl_Interp *interp, int objc,
                Tcl_Obj *const objv[]);

/*
 * Formats `format`, replacing each %O by the string of the next argument
 * (a Tcl_Obj *), makes the text the interpreter result and returns
 * TCL_ERROR.  The message is held whole however long it is.  With a NULL
 * interp or format nothing is set.
 */
int ZorbeSetError(Tcl_Interp *interp, const char *format, ...);

/*
 * ZorbeSetError that also sets the interpreter's errorCode to `code`, a
 * Tcl list given as text (one of the ZORBE_CODE_ values below).
 */
int ZorbeSetErrorCode(Tcl_Interp *interp, const char *code,
                      const char *format, ...);

/* The errorCode of each of zorbe's own messages. */
#define ZORBE_CODE_TOOLONG "DUZEROR VALUE TOOLONG"
#define ZORBE_CODE_SYNTAX  "DUZEROR VALUE SYNTAX"
#define ZORBE_CODE_RESULT  "ARITH IOVERFLOW {result too long}"
#define ZORBE_CODE_DIVZERO "ARITH DIVZERO {divide by zero}"
#define ZORBE_CODE_EXPR    "DUZEROR EXPR SYNTAX"

/*
 * Answers: the interpreter result takes the text (len bytes) or the
 * boolean.  The result object is written in place when nothing else holds
 * it, as after the reset Tcl makes before a command, which saves making a
 * new object and freeing the old one; a shared one is replaced.
 */
inline void ZorbeSetResultText(Tcl_Interp *interp, const char *text, Tcl_Size len)
{
    Tcl_Obj *result = Tcl_GetObjResult(interp);
    if (Tcl_IsShared(result)) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(text, len));
    } else {
        Tcl_SetStringObj(result, text, len);
    }
}

inline void ZorbeSetResultBoolean(Tcl_Interp *interp, int value)
{
    Tcl_Obj *result = Tcl_GetObjResult(interp);
    if (Tcl_IsShared(result)) {
        Tcl_SetObjResult(interp, Tcl_NewBooleanObj(value));
    } else {
        Tcl_SetBooleanObj(result, value);
    }
}

/*
 * Sets the message of a failed three-argument step, `format` with its
 * three %O filled by objv[1], objv[2] and objv[3], and the errorCode
 * `code`; returns `code`, which tells the expression evaluator why the
 * step failed.
 */
inline const char *ZorbeStepError(Tcl_Interp *interp, const char *code,
                                  const char *format, Tcl_Obj *const objv[])
{
    ZorbeSetErrorCode(interp, code, format, objv[1], objv[2], objv[3]);
    return code;
}

/*
 * The three-argument form with the operator already looked up: value1
 * objv[1], operator `op` (an index into the operator table, its word
 * objv[2]) and value2 objv[3].  Sets the answer as the interpreter result
 * and returns NULL, or sets the message and errorCode of the first check
 * that fails and returns that errorCode (one of the ZORBE_CODE_ values).
 */
const char *ZorbeStep(Tcl_Interp *interp, int op, Tcl_Obj *const objv[]);

/*
 * "+", "-", "*" or "/" on the parsed operands a and b; objv holds the
 * command's words for the messages.  Sets the result as the interpreter
 * result and returns NULL, or the errorCode of the failure it has set.
 */
const char *ZorbeArith(Tcl_Interp *interp, int op, const DecNum *a,
                       const DecNum *b, Tcl_Obj *const objv[]);

/*
 * Evaluates a one-argument expression, a Tcl list of values, operators and
 * parentheses.  Returns 0 with the value as the interpreter result, or 1
 * with the error message as the result.
 */
int ZorbeEvalExpr(Tcl_Interp *interp, Tcl_Obj *expr);

/*
 * The ways a running command can be told to stop, as bits: limits
 * (interp limit, from Tcl 8.5 on) and cancellation (interp cancel and
 * Tcl_CancelEval, from Tcl 8.6 on).  ZorbeInterruptsOf gives those that
 * Tcl major.minor provides.
 */
#define ZORBE_INTERRUPT_LIMITS 1
#define ZORBE_INTERRUPT_CANCEL 2
int ZorbeInterruptsOf(int major, int minor);

/*
 * Runs the interpreter's pending asynchronous handlers and checks its
 * cancel flag and its limits, as far as the running Tcl has them.  Returns
 * true when the command must stop, with Tcl's own message and errorCode
 * set; false otherwise.  May run scripts (limit handlers), which may
 * change the internal representation of any object they can reach.
 */
bool ZorbeInterrupted(Tcl_Interp *interp);

#endif /* DUZEROR_COMMAND_H */
