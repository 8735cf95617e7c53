/*
 * command.h --
 *
 *	The zorbe command: its command procedure, the arithmetic operators,
 *	the expression evaluator and the error helper they share.
 */

#ifndef DUZEROR_COMMAND_H
#define DUZEROR_COMMAND_H

#include <stdint.h>
#include <tcl.h>

#include "decnum/decnum.h"

/* Tcl 9 counts lengths in Tcl_Size; Tcl 8's headers before 8.7 know int. */
#if !defined(TCL_SIZE_MAX)
typedef int Tcl_Size;
#endif

/*
 * The operator table: each operator's spelling, its precedence level in
 * expression mode and its meaning, written once.  The command's lookup
 * (Tcl_GetIndexFromObjStruct, which takes the unique abbreviations and
 * lists the spellings in this order when it fails), ZorbeOperatorIndex
 * and the evaluator's precedence are all read from it; an operator is
 * known elsewhere by its index here.  The arithmetic rows come first,
 * each at the index of its DecNumOp (checked below), so that an index
 * tells by itself whether it is arithmetic and which operation it is.
 */

/* Precedence levels: a lower level binds more tightly. */
enum ZorbeLevel { ZORBE_LEVEL_MUL = 1, ZORBE_LEVEL_ADD = 2, ZORBE_LEVEL_CMP = 3 };

/* The outcomes of a three-way comparison c, as the bits 1 << (c + 1). */
enum ZorbeOutcome { ZORBE_IF_LESS = 1, ZORBE_IF_EQUAL = 2, ZORBE_IF_GREATER = 4 };

struct ZorbeOperator {
    const char *name;       /* first: Tcl_GetIndexFromObjStruct reads it there */
    signed char level;      /* a ZorbeLevel */
    signed char arith;      /* the core's DecNumOp, or -1 for a comparison */
    signed char holdsIf;    /* a comparison: the outcomes for which it holds */
};

inline constexpr ZorbeOperator kZorbeOperators[] = {
    {"+",  ZORBE_LEVEL_ADD, DECNUM_ADD, 0},
    {"-",  ZORBE_LEVEL_ADD, DECNUM_SUB, 0},
    {"*",  ZORBE_LEVEL_MUL, DECNUM_MUL, 0},
    {"/",  ZORBE_LEVEL_MUL, DECNUM_DIV, 0},
    {"<",  ZORBE_LEVEL_CMP, -1, ZORBE_IF_LESS},
    {">",  ZORBE_LEVEL_CMP, -1, ZORBE_IF_GREATER},
    {"<=", ZORBE_LEVEL_CMP, -1, ZORBE_IF_LESS | ZORBE_IF_EQUAL},
    {">=", ZORBE_LEVEL_CMP, -1, ZORBE_IF_GREATER | ZORBE_IF_EQUAL},
    {"==", ZORBE_LEVEL_CMP, -1, ZORBE_IF_EQUAL},
    {"!=", ZORBE_LEVEL_CMP, -1, ZORBE_IF_LESS | ZORBE_IF_GREATER},
    {NULL, 0, -1, 0}
};

/* 1 if comparison `op` holds for the three-way comparison c, else 0. */
inline int ZorbeHolds(int op, int c)
{
    return (kZorbeOperators[op].holdsIf >> (c + 1)) & 1;
}

/*
 * The table's spellings by their bytes, made from the table when the
 * package is compiled: for each first byte, the index of the operator of
 * one byte and of the operator of two bytes that start with it, or -1.
 * `ok` says that the table is as the code reads it: every spelling one
 * or two bytes, none twice, every level above 0 (0 stands for a value),
 * the arithmetic rows first at their DecNumOp, and every other row a
 * comparison with the outcomes for which it holds.
 */
struct ZorbeOperatorBytes {
    signed char one[256];
    signed char two[256];
    bool ok;
};

constexpr ZorbeOperatorBytes ZorbeMakeOperatorBytes()
{
    ZorbeOperatorBytes m = {};
    for (int c = 0; c < 256; ++c) {
        m.one[c] = m.two[c] = -1;
    }
    m.ok = true;
    for (int i = 0; kZorbeOperators[i].name != NULL; ++i) {
        const char *s = kZorbeOperators[i].name;
        const bool longer = s[0] != '\0' && s[1] != '\0';
        signed char *slot = longer ? &m.two[(unsigned char) s[0]] : &m.one[(unsigned char) s[0]];
        const ZorbeOperator &row = kZorbeOperators[i];
        const bool arith = i <= DECNUM_DIV;
        if (s[0] == '\0' || (longer && s[2] != '\0') || *slot >= 0 || row.level <= 0
                || row.arith != (arith ? i : -1) || (row.holdsIf != 0) == arith) {
            m.ok = false;
        }
        *slot = (signed char) i;
    }
    return m;
}

inline constexpr ZorbeOperatorBytes kZorbeOperatorBytes = ZorbeMakeOperatorBytes();
static_assert(kZorbeOperatorBytes.ok, "the operator table is as the code reads it");

/*
 * The operator written exactly as these bytes, as its index in the
 * operator table, or -1 for any other text.  (The command still takes
 * the unique abbreviations Tcl_GetIndexFromObjStruct allows, such as "="
 * for "=="; expression mode knows only the operators as written.)
 */
inline int ZorbeOperatorIndex(const char *s, Tcl_Size len)
{
    const unsigned char c = (unsigned char) s[0];
    if (len == 1) {
        return kZorbeOperatorBytes.one[c];
    }
    if (len == 2) {
        const int i = kZorbeOperatorBytes.two[c];
        return i >= 0 && s[1] == kZorbeOperators[i].name[1] ? i : -1;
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
 * The longest message zorbe makes or has Tcl make from its words: Tcl's
 * largest value less a margin for what Tcl adds to errorInfo.  A message
 * that would be longer quotes each word of over 200 bytes by its first
 * 200 bytes at most, whole UTF-8 characters, and "...".
 */
uint64_t ZorbeMessageMax();

/*
 * One piece of a message: a literal run of the format, or a word (the
 * string of an argument), and whether it was shortened.
 */
struct ZorbeMessagePiece {
    const char *bytes;
    Tcl_Size len;
    bool word;
    bool shortened;
};

/*
 * Shortens the words of the n pieces, as above, when their total is over
 * ZorbeMessageMax; returns the length of the message they then make.
 */
uint64_t ZorbeMessagePlan(ZorbeMessagePiece *pieces, int n);

/*
 * For a message that Tcl makes from `word` and at most `around` bytes of
 * its own: word itself when that message stays within ZorbeMessageMax,
 * else a new object (reference count 0) holding word shortened as above.
 */
Tcl_Obj *ZorbeMessageWord(Tcl_Obj *word, Tcl_Size around);

/*
 * ZorbeMessageWord for a word that is a list, such as an expression: a
 * list that has no string yet gets one only when that stays within the
 * bound (its string might not even fit in a Tcl value), else the new
 * object holds the leading bytes that string would have, shortened.
 */
Tcl_Obj *ZorbeMessageList(Tcl_Obj *list, Tcl_Size around);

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
 * The message of a failed three-argument step, "<what> in expression
 * '<value1> <operator> <value2>'" with the words objv[1], objv[2] and
 * objv[3], set through ZorbeSetError, and beside it the errorCode `code`
 * (one of the ZORBE_CODE_ values).  Returns `code`, which tells the
 * expression evaluator why the step failed.
 */
const char *ZorbeStepError(Tcl_Interp *interp, const char *code,
                           const char *what, Tcl_Obj *const objv[]);

/*
 * The three-argument form with the operator already looked up: value1
 * objv[1], operator `op` (an index into the operator table, its word
 * objv[2]) and value2 objv[3].  Sets the answer as the interpreter result
 * and returns NULL, or sets the message and errorCode of the first check
 * that fails and returns that errorCode (one of the ZORBE_CODE_ values).
 */
const char *ZorbeStep(Tcl_Interp *interp, int op, Tcl_Obj *const objv[]);

/*
 * The arithmetic operator `op` (the core's operation of its row in the
 * operator table) on the parsed operands a and b; objv holds the
 * command's words for the messages.  Sets the result as the interpreter
 * result and returns NULL, or the errorCode of the failure it has set.
 */
const char *ZorbeArith(Tcl_Interp *interp, DecNumOp op, const DecNum *a,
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
