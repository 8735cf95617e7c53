/*
 * expr.cpp --
 *
 *	Expression mode of zorbe: the argument is a Tcl list of values,
 *	operators and parentheses, evaluated in one pass from left to right.
 *
 *	The whole list is read as one group, as if it were wrapped in "(" ")":
 *
 *	    group := "(" item* ")"     item := group | operator | value
 *	    a group with one item   is that item, even an operator, so
 *	                            "3 ( + ) 4" is 7 and "( * )" is "*"
 *	    a group of 3, 5, ... items that alternate value, operator, value
 *	                            is its value: "*" "/" bind tighter than
 *	                            "+" "-", which bind tighter than the six
 *	                            comparisons; each level associates left
 *	    any other group fails   (empty, two items, not alternating),
 *	                            and so does a "(" or ")" left unmatched
 *
 *	An element is an operator or a parenthesis only when its bytes are
 *	exactly one of "(" ")" "*" "/" "+" "-" "<" ">" "<=" ">=" "==" "!=";
 *	everything else, "=" and "!" and a "+" followed by a NUL byte
 *	included, is a value, parsed only when an operator uses it.  Each
 *	operator is applied by the three-argument form of the command, so all
 *	of its checks and limits apply; every failure other than a malformed
 *	list gives the one message "Syntax error in expression '...'".  Its
 *	errorCode tells why: when the whole list is a well-formed group and
 *	an operation failed, that operation's own code (division by zero, a
 *	result or value too long, a value that is not a number), otherwise
 *	DUZEROR EXPR SYNTAX.  Operations run in the order expr runs them: an
 *	operator's left operand, then its right one, then the operator.
 *
 *	The evaluator keeps three stacks: values, pending operators (with a
 *	marker where each group opens), and per open group the count of items
 *	seen so far.  An operator first applies the pending operators of its
 *	group that bind at least as tightly; a ")" applies the rest and hands
 *	the group's one item to the group around it.  Time and memory are
 *	linear in the number of elements; nothing recurses on the C stack.
 */

#include "command/command.h"
#include "decnum/platform.h"

#include <string.h>

namespace {

/* What an element is. */
enum Kind { KIND_VALUE, KIND_OPEN, KIND_CLOSE, KIND_OPERATOR };

/*
 * An operator's precedence level is its row's in the operator table;
 * kLevelNone, below every level there, stands for a value where an item
 * may be either.
 */
const int kLevelNone = 0;

/* Classifies an element by its exact bytes and length; sets *level. */
Kind Classify(Tcl_Obj *obj, int *level)
{
    Tcl_Size len;
    const char *s = Tcl_GetStringFromObj(obj, &len);
    if (len == 1 && s[0] == '(') {
        return KIND_OPEN;
    }
    if (len == 1 && s[0] == ')') {
        return KIND_CLOSE;
    }
    const int op = ZorbeOperatorIndex(s, len);
    if (op >= 0) {
        *level = kZorbeOperators[op].level;
        return KIND_OPERATOR;
    }
    return KIND_VALUE;
}

/* The level of an element known to be an operator. */
int LevelOf(Tcl_Obj *op)
{
    int level = kLevelNone;
    Classify(op, &level);
    return level;
}

/*
 * A stack of plain records that starts in storage of the caller's frame
 * and moves to Tcl's allocator when it outgrows it.  Growth doubles, so
 * pushes cost constant time on average, but never past `limit` records,
 * the most the evaluation can push: the sizes stay within what ckalloc
 * takes, on Tcl 8 too.
 */
template <typename T, int Inline>
class Stack {
public:
    explicit Stack(Tcl_Size limit)
        : data_(inline_), size_(0), cap_(Inline), limit_(limit) {}
    ~Stack()
    {
        if (data_ != inline_) {
            ckfree((char *) data_);
        }
    }
    Stack(const Stack &) = delete;
    Stack &operator=(const Stack &) = delete;

    void Push(const T &item)
    {
        if (size_ == cap_) {
            Grow();
        }
        data_[size_++] = item;
    }
    T Pop() { return data_[--size_]; }
    T &Top() { return data_[size_ - 1]; }
    Tcl_Size Size() const { return size_; }

private:
    void Grow()
    {
        Tcl_Size cap = (cap_ < limit_ / 2) ? cap_ * 2 : limit_;
        if (cap <= cap_) {
            cap = cap_ * 2;     /* not reached: the limit bounds every push */
        }
        T *data = (T *) ckalloc(sizeof(T) * (size_t) cap);
        memcpy(data, data_, sizeof(T) * (size_t) size_);
        if (data_ != inline_) {
            ckfree((char *) data_);
        }
        data_ = data;
        cap_ = cap;
    }

    T inline_[Inline];
    T *data_;
    Tcl_Size size_;
    Tcl_Size cap_;
    Tcl_Size limit_;
};

/*
 * Items seen in a group so far.  kLone: the group's first item was an
 * operator, kept on the value stack in case it stays the only item.
 */
const Tcl_Size kLone = -1;

/*
 * The interpreter is asked whether to stop (ZorbeInterrupted) after
 * kCheckElements elements or kCheckSteps operations, whichever come
 * first.  A check costs some 20 ns: 1024 elements without an operation
 * take several microseconds, and 64 operations of one-digit values as
 * long, so a check is a fraction of a per cent of the work.  64
 * operations on the longest values take some 300 microseconds, so that
 * Tcl's default time limit granularity, which reads the clock at every
 * tenth check, still keeps a deadline within a few milliseconds.
 */
const Tcl_Size kCheckElements = 1024;
const int kCheckSteps = 64;

/*
 * The work left before the next check: the elements before index end, and
 * steps operations.  The last operation allowed ends the stretch after the
 * element that ran it.
 */
struct Stretch {
    Tcl_Size end;
    int steps;
};

/*
 * Asks the interpreter whether to stop: NULL if so, with its message set,
 * else the elements of expr, fetched again because a limit handler may
 * have shimmered it (its value stays the same).  The evaluator holds a
 * reference of its own to every element it still needs.  Kept apart from
 * the evaluator, so that the evaluator's state never leaves its frame and
 * stays in registers around the calls of its loop.
 */
DUZEROR_NOINLINE Tcl_Obj **MayGoOn(Tcl_Interp *interp, Tcl_Obj *expr)
{
    Tcl_Size n;
    Tcl_Obj **elems;
    if (ZorbeInterrupted(interp)
            || Tcl_ListObjGetElements(interp, expr, &n, &elems) != TCL_OK) {
        return NULL;
    }
    return elems;
}

class Evaluator {
public:
    /*
     * n elements push at most n values and n operators or group marks,
     * and open at most n groups besides the list's own.  With shapeOnly
     * no operation runs: each leaves its left operand as its value, so
     * that Run tells only whether the list is well formed.
     */
    Evaluator(Tcl_Interp *interp, Tcl_Obj *expr, Tcl_Size n, bool shapeOnly)
        : interp_(interp), expr_(expr), shapeOnly_(shapeOnly),
          interrupted_(false), failedStep_(NULL),
          values_(n + 1), ops_(n + 1), groups_(n + 1) {}

    ~Evaluator()
    {
        while (values_.Size() > 0) {
            Tcl_DecrRefCount(values_.Pop());
        }
        while (ops_.Size() > 0) {
            Tcl_Obj *op = ops_.Pop();
            if (op != NULL) {
                Tcl_DecrRefCount(op);
            }
        }
    }

    /*
     * Evaluates the elements; true with the answer as the result (left
     * alone with shapeOnly).
     */
    DUZEROR_ALWAYS_INLINE bool Run(Tcl_Size n, Tcl_Obj **elems)
    {
        Open();
        Stretch stretch = {0, kCheckSteps};
        for (Tcl_Size i = 0; i < n;) {
            if (i > 0) {
                elems = MayGoOn(interp_, expr_);
                if (elems == NULL) {
                    interrupted_ = true;
                    return false;
                }
            }
            stretch.end = (n - i > kCheckElements) ? i + kCheckElements : n;
            stretch.steps = kCheckSteps;
            for (; i < stretch.end; ++i) {
                if (!Read(elems[i], &stretch)) {
                    return false;
                }
            }
        }
        int level;
        if (groups_.Size() != 1 || !Close(&level, &stretch)) {
            return false;
        }
        /* The answer is a list of one element, quoted as a list quotes it. */
        Tcl_Obj *answer = values_.Pop();
        if (!shapeOnly_) {
            Tcl_SetObjResult(interp_, Tcl_NewListObj(1, &answer));
        }
        Tcl_DecrRefCount(answer);
        return true;
    }

    /* The errorCode of the operation that failed, or NULL if none did. */
    const char *FailedStep() const { return failedStep_; }

    /* Whether the interpreter stopped the pass, with its own message set. */
    bool Interrupted() const { return interrupted_; }

private:
    /* Takes the next element of the list. */
    bool Read(Tcl_Obj *elem, Stretch *stretch)
    {
        int level = kLevelNone;
        switch (Classify(elem, &level)) {
        case KIND_OPEN:
            Open();
            return true;
        case KIND_CLOSE:
            /* The list's own group must stay open until its end. */
            if (groups_.Size() == 1 || !Close(&level, stretch)) {
                return false;
            }
            return Add(level, stretch);
        default:                /* an operator, or a value (kLevelNone) */
            Tcl_IncrRefCount(elem);
            values_.Push(elem);
            return Add(level, stretch);
        }
    }

    void Open()
    {
        groups_.Push(0);
        ops_.Push(NULL);
    }

    /*
     * Ends the innermost group.  Its one item is left on top of the value
     * stack; *level is its operator level, or kLevelNone for a value.
     */
    bool Close(int *level, Stretch *stretch)
    {
        Tcl_Size seen = groups_.Pop();
        if (seen == kLone) {
            ops_.Pop();
            Classify(values_.Top(), level);
            return true;
        }
        if (seen % 2 == 0) {
            return false;       /* empty, or ends with an operator */
        }
        while (ops_.Top() != NULL) {
            if (!Apply(ops_.Pop(), stretch)) {
                return false;
            }
        }
        ops_.Pop();
        *level = kLevelNone;
        return true;
    }

    /*
     * Adds the item on top of the value stack to the innermost group: a
     * value when level is kLevelNone, else an operator of that level.
     */
    bool Add(int level, Stretch *stretch)
    {
        Tcl_Size &seen = groups_.Top();
        if (seen == 0) {
            seen = (level == kLevelNone) ? 1 : kLone;
            return true;
        }
        if (seen == kLone) {
            return false;       /* an operator first, and more items */
        }
        bool wantOperator = (seen % 2 == 1);
        if ((level != kLevelNone) != wantOperator) {
            return false;       /* two values or two operators in a row */
        }
        ++seen;
        if (level == kLevelNone) {
            return true;
        }
        /* The operator moves to the operator stack with its reference. */
        Tcl_Obj *op = values_.Pop();
        while (ops_.Top() != NULL && LevelOf(ops_.Top()) <= level) {
            if (!Apply(ops_.Pop(), stretch)) {
                return false;
            }
        }
        ops_.Push(op);
        return true;
    }

    /*
     * Replaces the top two values by value1 op value2; takes over the
     * reference to op.
     */
    bool Apply(Tcl_Obj *op, Stretch *stretch)
    {
        Tcl_Obj *right = values_.Pop();
        Tcl_Obj *left = values_.Top();
        if (shapeOnly_) {
            Tcl_DecrRefCount(right);
            Tcl_DecrRefCount(op);
            return true;
        }
        if (--stretch->steps == 0) {
            stretch->end = 0;
        }
        /*
         * The previous step's result may still be the interpreter's result
         * object, held here too; resetting gives this step an unshared,
         * empty result to append to.
         */
        Tcl_ResetResult(interp_);
        Tcl_Obj *argv[4] = {expr_, left, op, right};
        Tcl_Size opLen;
        const char *opText = Tcl_GetStringFromObj(op, &opLen);
        failedStep_ = ZorbeStep(interp_, ZorbeOperatorIndex(opText, opLen), argv);
        Tcl_DecrRefCount(right);
        Tcl_DecrRefCount(op);
        if (failedStep_ != NULL) {
            return false;
        }
        Tcl_Obj *result = Tcl_GetObjResult(interp_);
        Tcl_IncrRefCount(result);
        values_.Top() = result;
        Tcl_DecrRefCount(left);
        return true;
    }

    Tcl_Interp *interp_;
    Tcl_Obj *expr_;
    bool shapeOnly_;
    bool interrupted_;
    const char *failedStep_;
    Stack<Tcl_Obj *, 16> values_;   /* each holds a reference */
    Stack<Tcl_Obj *, 16> ops_;      /* pending operators, each holding a
                                     * reference; NULL opens a group */
    Stack<Tcl_Size, 8> groups_;
};

} // namespace

int ZorbeEvalExpr(Tcl_Interp *interp, Tcl_Obj *expr)
{
    Tcl_Size n;
    Tcl_Obj **elems;
    if (Tcl_ListObjGetElements(interp, expr, &n, &elems) != TCL_OK) {
        return 1;
    }
    /*
     * The element array belongs to the argument's list representation;
     * holding the argument keeps that in place, even should it be the
     * interpreter's result object that each step resets.
     */
    Tcl_IncrRefCount(expr);
    bool ok;
    bool interrupted;
    const char *failedStep;
    {
        Evaluator evaluator(interp, expr, n, false);
        ok = evaluator.Run(n, elems);
        interrupted = evaluator.Interrupted();
        failedStep = evaluator.FailedStep();
    }
    /*
     * An operation that failed stopped the pass, perhaps before the rest
     * of the list was read: its code stands only if the whole list is
     * well formed.  (The element array is fetched again: the pass may have
     * run limit handlers.)
     */
    const char *code = ZORBE_CODE_EXPR;
    if (!ok && !interrupted && failedStep != NULL
            && Tcl_ListObjGetElements(NULL, expr, &n, &elems) == TCL_OK) {
        Evaluator shape(interp, expr, n, true);
        if (shape.Run(n, elems)) {
            code = failedStep;
        }
        interrupted = shape.Interrupted();
    }
    /* A limit or a cancel keeps Tcl's own message and errorCode. */
    if (!ok && !interrupted) {
        /* The message quotes the list's string, made only if it fits. */
        static const char format[] = "Syntax error in expression '%O'";
        Tcl_Obj *quoted = ZorbeMessageList(expr, (Tcl_Size) sizeof(format) - 3);
        Tcl_IncrRefCount(quoted);
        ZorbeSetError(interp, format, quoted);
        Tcl_DecrRefCount(quoted);
        Tcl_SetObjErrorCode(interp, Tcl_NewStringObj(code, -1));
    }
    Tcl_DecrRefCount(expr);
    return ok ? 0 : 1;
}
