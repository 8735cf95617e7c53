/*
 * decnum.cpp --
 *
 *	The record: parsing a text into a DecNum, and comparison.  The
 *	arithmetic is one file an operation: add.cpp (sum and difference),
 *	mul.cpp, div.cpp; their inner loops are the kernels of
 *	decnum/kernels/, through the table of kernels.h.
 */

#include "decnum/decnum.h"
#include "decnum/kernels.h"
#include "decnum/platform.h"
#include "decnum/thresholds.h"

#include <string.h>

namespace {

const int kCap = DECNUM_MAX_DIGITS;

inline int Clamp(int c) { return (c > 0) - (c < 0); }

/* Three-way comparison of two digit strings in normal form. */
inline int CompareDigits(const char *a, int la, const char *b, int lb)
{
    if (la != lb) {
        return la < lb ? -1 : 1;
    }
    return Clamp(memcmp(a, b, (size_t) la));
}

} // namespace

int DecNumParse(const char *text, DecNum *out)
{
    if (text == nullptr) {
        return 1;
    }
    return DecNumParseBytes(text, strlen(text), out);
}

namespace {

/* A text without its sign and leading zeros, of more than
 * DECNUM_PARSE_INLINE_MAX digits: the digits are copied and checked in one
 * pass by the table's copyDigits.  Its own function, reached by a jump, so
 * that the short texts' path saves no registers for the call. */
DUZEROR_NOINLINE int ParseLong(const char *p, size_t n, int negative, DecNum *out)
{
    if (n > (size_t) kCap) {
        return 1;
    }
    if (DECNUM_KERNEL(copyDigits)(out->digits, p, (int) n) != 0) {
        /* The record's digits may now hold the refused text, which no
         * caller reads. */
        return 1;
    }
    out->digits[n] = '\0';
    out->len = (int32_t) n;
    out->negative = negative;           /* not zero: that has one digit */
    return 0;
}

} // namespace

int DecNumParseBytes(const char *text, size_t length, DecNum *out)
{
    if (text == nullptr || out == nullptr || length == 0) {
        return 1;
    }
    const char *p = text;
    const char *end = text + length;
    const int negative = (*p == '-');
    if (*p == '-' || *p == '+') {
        if (++p == end) {
            return 1;           /* a lone sign is not a number */
        }
    }
    while (*p == '0' && p + 1 < end) {
        ++p;
    }
    const size_t n = (size_t) (end - p);
    if (n > DECNUM_PARSE_INLINE_MAX) {
        return ParseLong(p, n, negative, out);
    }
    /* Short texts, the common case: every byte must be a digit, a NUL
     * byte included; a plain loop, no vector set-up, and the copy in
     * line, cheaper than a call. */
    for (size_t i = 0; i < n; ++i) {
        if ((uint8_t) (p[i] - '0') > 9) {
            return 1;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        out->digits[i] = p[i];
    }
    out->digits[n] = '\0';
    out->len = (int32_t) n;
    out->negative = negative && *p != '0';   /* -0, -000: plain zero */
    return 0;
}

int DecNumCompare(const DecNum *a, const DecNum *b)
{
    if (a->negative && !b->negative) {
        return -1;
    }
    if (!a->negative && b->negative) {
        return 1;
    }
    int c = CompareDigits(a->digits, a->len, b->digits, b->len);
    return a->negative ? -c : c;
}

int DecNumCompareMag(const DecNum *a, const DecNum *b)
{
    return CompareDigits(a->digits, a->len, b->digits, b->len);
}
