/*
 * decnum.h --
 *
 *	Fixed-capacity signed decimal integers held as ASCII digit strings.
 *	Nothing in here allocates or knows about Tcl: every record lives on
 *	its user's stack and is copied whole.
 */

#ifndef DUZEROR_DECNUM_H
#define DUZEROR_DECNUM_H

#include <stddef.h>
#include <stdint.h>

/* The one limit of the package: a magnitude holds at most 1023 digits. */
#define DECNUM_MAX_DIGITS 1023

/*
 * A signed decimal integer.  `digits` holds the magnitude, most significant
 * digit first, NUL-terminated, in normal form: no leading zeros, and zero is
 * the single digit "0".  `len` is the number of digits.  The magnitude
 * routines below read and write `digits` and `len` only; the sign belongs
 * to their caller.
 */
typedef struct DecNum {
    char digits[DECNUM_MAX_DIGITS + 1];
    int32_t len;
    int32_t negative;
} DecNum;

/*
 * Parses a decimal integer: an optional "+" or "-", then one or more ASCII
 * digits and nothing else.  Returns 0 and fills *out (in normal form, zero
 * never negative) on success; returns 1 otherwise, and then leaves the
 * length and sign of *out alone (its digit bytes may have been written).
 * A text that is empty, only a sign, or longer than 1023 digits after its
 * sign and leading zeros is refused.
 */
int DecNumParse(const char *text, DecNum *out);

/*
 * DecNumParse on the `length` bytes at `text`, which need no terminator:
 * every one of them is part of the text, so a NUL byte among them makes
 * it no decimal integer.  This is the form for counted strings such as
 * Tcl's.
 */
int DecNumParseBytes(const char *text, size_t length, DecNum *out);

/* Three-way comparisons (-1, 0, 1); both operands must be in normal form. */
int DecNumCompare(const DecNum *a, const DecNum *b);     /* signs included */
int DecNumCompareMag(const DecNum *a, const DecNum *b);  /* |a| against |b| */

/*
 * Magnitude arithmetic.  Operands are in normal form and never looked at
 * beyond `digits` and `len`; `out` may be the same record as either
 * operand, and only its `digits` and `len` are written (in normal form).
 * A call that breaks its precondition asserts in a debug build; in any
 * build it stays inside the records and leaves `out` in normal form, but
 * its value is then unspecified.
 */

/* out = |a| + |b|.  Precondition: the sum has at most 1023 digits. */
void DecNumAddMag(const DecNum *a, const DecNum *b, DecNum *out);

/* out = |a| - |b|.  Precondition: |a| >= |b|. */
void DecNumSubMag(const DecNum *a, const DecNum *b, DecNum *out);

/* out = |a| * |b|.  Precondition: a->len + b->len <= 1023. */
void DecNumMulMag(const DecNum *a, const DecNum *b, DecNum *out);

/*
 * out = |a| / |b|, truncated.  Precondition: b is not zero.  Any dividend
 * is accepted, including one of 1023 digits divided by a divisor of 1023
 * digits.
 */
void DecNumDivMag(const DecNum *a, const DecNum *b, DecNum *out);

/*
 * Single digits, the commonest short operands: answered on the two digit
 * values (0 to 9) with no records to fill.  DecNumDigitOp writes the text
 * of x op y, signed and in normal form, at most two bytes ("-9", "81"),
 * to text and returns its length, 1 or 2; division truncates and needs y
 * not 0.  DecNumDigitCompare is the three-way comparison (-1, 0, 1).
 */
typedef enum DecNumOp { DECNUM_ADD, DECNUM_SUB, DECNUM_MUL, DECNUM_DIV } DecNumOp;
int DecNumDigitOp(DecNumOp op, int x, int y, char text[2]);
int DecNumDigitCompare(int x, int y);

#endif /* DUZEROR_DECNUM_H */
