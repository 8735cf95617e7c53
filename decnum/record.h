/*
 * record.h --
 *
 *	Storing a result into a DecNum record in normal form, for the
 *	operations' files (add.cpp, mul.cpp, div.cpp).  In line, as every
 *	operation ends with it.  Internal to decnum/.
 */

#ifndef DUZEROR_DECNUM_RECORD_H
#define DUZEROR_DECNUM_RECORD_H

#include "decnum/decnum.h"
#include "decnum/thresholds.h"

#include <string.h>

namespace decnum_record {

const int kCap = DECNUM_MAX_DIGITS;

/*
 * Copies `n` digits to out and terminates them.  The source is never out
 * itself.  Short runs are copied in line: a library call costs more than
 * the copy of a few digits.
 */
inline void Store(DecNum *out, const char *src, int n)
{
    if (n <= DECNUM_STORE_INLINE_MAX) {
        for (int i = 0; i < n; ++i) {
            out->digits[i] = src[i];
        }
    } else {
        memcpy(out->digits, src, (size_t) n);
    }
    out->digits[n] = '\0';
    out->len = n;
}

/* Drops leading zeros of a digit run, keeping at least one digit. */
inline void SkipZeros(const char **p, int *n)
{
    while (*n > 1 && **p == '0') {
        ++*p;
        --*n;
    }
}

} // namespace decnum_record

#endif /* DUZEROR_DECNUM_RECORD_H */
