/*
 * error.cpp --
 *
 *	ZorbeSetError, the one way in which the command layer sets a message,
 *	and ZorbeStepError, the message of a failed three-argument step.
 */

#include "command/command.h"

#include <limits.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace {

/*
 * The longest string a Tcl value may hold: Tcl ends the process rather
 * than build a larger one.
 */
#if TCL_MAJOR_VERSION >= 9
const uint64_t kMaxValue = (uint64_t) TCL_SIZE_MAX;
#else
const uint64_t kMaxValue = (uint64_t) INT_MAX;
#endif

/*
 * What Tcl may add to a message on its way up, in errorInfo: for every
 * level a "while executing" or "invoked from within" line with up to 150
 * bytes of the command, and a line naming the procedure, body or file,
 * a few hundred bytes a level.  A mebibyte holds several thousand levels,
 * well past Tcl's default recursion limit of 1000.  A longer message
 * quotes shortened words instead.
 */
const uint64_t kMargin = (uint64_t) 1 << 20;
const uint64_t kMessageMax = kMaxValue - kMargin;

/* A shortened word keeps this many leading bytes, then "...". */
const Tcl_Size kCutKeep = 200;
const char kCutMark[] = "...";
const Tcl_Size kCutMarkLen = 3;

/* Pieces of one message: the literal runs of the format and the words. */
const int kMaxPieces = 16;

typedef ZorbeMessagePiece Piece;

/*
 * Where to cut a word of `len` bytes so that `keep` bytes at most stay and
 * no UTF-8 sequence is split: back up over continuation bytes.
 */
Tcl_Size CutPoint(const char *s, Tcl_Size len, Tcl_Size keep)
{
    if (len <= keep) {
        return len;
    }
    Tcl_Size cut = keep;
    while (cut > 0 && ((unsigned char) s[cut] & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

/*
 * A new object (reference count 0) holding the len bytes at s shortened:
 * their first kCutKeep bytes at most, whole characters, and the mark.
 * The bytes are copied whole, as in SetMessage.
 */
Tcl_Obj *Shortened(const char *s, Tcl_Size len)
{
    char text[kCutKeep + kCutMarkLen];
    Tcl_Size cut = CutPoint(s, len, kCutKeep);
    memcpy(text, s, (size_t) cut);
    memcpy(text + cut, kCutMark, (size_t) kCutMarkLen);
    return Tcl_NewStringObj(text, cut + kCutMarkLen);
}

int SetMessage(Tcl_Interp *interp, const char *format, va_list ap)
{
    if (interp == NULL || format == NULL) {
        return TCL_ERROR;
    }

    /* Split the format into literal runs and the strings of its %O words. */
    Piece pieces[kMaxPieces];
    int n = 0;
    const char *chunk = format;
    const char *p = format;
    for (;;) {
        bool end = (*p == '\0');
        bool conv = !end && p[0] == '%' && p[1] == 'O';
        if ((end || conv) && p > chunk && n < kMaxPieces) {
            pieces[n++] = {chunk, (Tcl_Size) (p - chunk), false, false};
        }
        if (end) {
            break;
        }
        if (!conv) {
            ++p;
            continue;
        }
        Tcl_Obj *obj = va_arg(ap, Tcl_Obj *);
        if (obj != NULL && n < kMaxPieces) {
            Tcl_Size len;
            const char *s = Tcl_GetStringFromObj(obj, &len);
            pieces[n++] = {s, len, true, false};
        }
        p += 2;
        chunk = p;
    }

    const uint64_t total = ZorbeMessagePlan(pieces, n);

    /*
     * The bytes go straight into a new object of the final length, so that
     * the message holds the words' bytes exactly (appending would let Tcl 9
     * re-encode bytes of 0x80 and above), and no larger buffer is ever
     * built.  A fresh object rather than the current result: that result
     * may still sit in the expression evaluator's working storage and must
     * keep its value.
     */
    Tcl_Obj *msg = Tcl_NewObj();
    Tcl_SetObjLength(msg, (Tcl_Size) total);
    char *dst = Tcl_GetString(msg);
    for (int i = 0; i < n; ++i) {
        const Piece &pc = pieces[i];
        memcpy(dst, pc.bytes, (size_t) pc.len);
        dst += pc.len;
        if (pc.shortened) {
            memcpy(dst, kCutMark, (size_t) kCutMarkLen);
            dst += kCutMarkLen;
        }
    }
    Tcl_SetObjResult(interp, msg);
    return TCL_ERROR;
}

} // namespace

uint64_t ZorbeMessageMax()
{
    return kMessageMax;
}

uint64_t ZorbeMessagePlan(ZorbeMessagePiece *pieces, int n)
{
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        total += (uint64_t) pieces[i].len;
    }
    if (total <= kMessageMax) {
        return total;
    }
    total = 0;
    for (int i = 0; i < n; ++i) {
        Piece &pc = pieces[i];
        if (pc.word && pc.len > kCutKeep) {
            pc.len = CutPoint(pc.bytes, pc.len, kCutKeep);
            pc.shortened = true;
            total += (uint64_t) kCutMarkLen;
        }
        total += (uint64_t) pc.len;
    }
    return total;
}

Tcl_Obj *ZorbeMessageWord(Tcl_Obj *word, Tcl_Size around)
{
    Tcl_Size len;
    const char *s = Tcl_GetStringFromObj(word, &len);
    if ((uint64_t) len + (uint64_t) around <= kMessageMax) {
        return word;
    }
    return Shortened(s, len);
}

Tcl_Obj *ZorbeMessageList(Tcl_Obj *list, Tcl_Size around)
{
    Tcl_Size n;
    Tcl_Obj **elems;
    if (list->bytes != NULL || Tcl_ListObjGetElements(NULL, list, &n, &elems) != TCL_OK) {
        return ZorbeMessageWord(list, around);
    }
    /*
     * A list without its string yet: Tcl's scan of each element tells the
     * length of its quoted form (two bytes more for one that starts with
     * "#" after the first), so that the string is only made when it fits.
     */
    uint64_t total = n > 0 ? (uint64_t) n - 1 : 0;
    for (Tcl_Size i = 0; i < n; ++i) {
        Tcl_Size len;
        const char *s = Tcl_GetStringFromObj(elems[i], &len);
        int flags;
        total += (uint64_t) Tcl_ScanCountedElement(s, len, &flags);
    }
    if (total + (uint64_t) around <= kMessageMax) {
        return list;
    }
    /*
     * Too long for the message, perhaps for a Tcl value: the leading bytes
     * of the string the list would have, made by Tcl's own quoting of the
     * leading bytes of each leading element with the flags its whole
     * text gives (quoting changes a byte only by what surrounds it).
     */
    Tcl_DString lead;
    Tcl_DStringInit(&lead);
    for (Tcl_Size i = 0; i < n && Tcl_DStringLength(&lead) <= kCutKeep; ++i) {
        Tcl_Size len;
        const char *s = Tcl_GetStringFromObj(elems[i], &len);
        int flags;
        Tcl_ScanCountedElement(s, len, &flags);
        if (i > 0) {
            Tcl_DStringAppend(&lead, " ", 1);
            flags |= TCL_DONT_QUOTE_HASH;
        }
        const Tcl_Size take = len < kCutKeep + 1 ? len : kCutKeep + 1;
        const Tcl_Size at = Tcl_DStringLength(&lead);
        Tcl_DStringSetLength(&lead, at + 2 * take + 2);
        Tcl_Size quoted = Tcl_ConvertCountedElement(s, take, Tcl_DStringValue(&lead) + at, flags);
        Tcl_DStringSetLength(&lead, at + quoted);
    }
    Tcl_Obj *shortened = Shortened(Tcl_DStringValue(&lead), Tcl_DStringLength(&lead));
    Tcl_DStringFree(&lead);
    return shortened;
}

int ZorbeSetError(Tcl_Interp *interp, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    int rc = SetMessage(interp, format, ap);
    va_end(ap);
    return rc;
}

const char *ZorbeStepError(Tcl_Interp *interp, const char *code,
                           const char *what, Tcl_Obj *const objv[])
{
    /* `what` is one of a few short phrases, without a "%". */
    char format[64];
    snprintf(format, sizeof format, "%s in expression '%%O %%O %%O'", what);
    ZorbeSetError(interp, format, objv[1], objv[2], objv[3]);
    Tcl_SetObjErrorCode(interp, Tcl_NewStringObj(code, -1));
    return code;
}
