/*
 * kernels.h --
 *
 *	The inner loops of the number core and the table that picks them.
 *	Each kernel has a portable version (plain C++, any byte order) and,
 *	where AVX2 pays, an AVX2 version; they live side by side in
 *	decnum/kernels/, in one file a table entry, named after it
 *	(copyDigits in copy_digits.cpp, carryColumns in carry_columns.h, and
 *	so on).  The operations of decnum/ call them through this table and
 *	never ask which instruction set is built.  Internal to decnum/.
 *
 *	Dispatch: one table of function pointers, DecNumKernels.  The active
 *	table starts as the portable one (a constant, so it is in force before
 *	any code of the library runs) and is switched to the AVX2 one by a
 *	static initialiser of decnum/kernels/table.cpp when the library loads,
 *	if __builtin_cpu_supports("avx2") says the processor has it.  The AVX2
 *	versions are compiled with __attribute__((target("avx2"))), so they
 *	need no special flags and no loader support (no ifunc): every object
 *	format and every platform gets the same mechanism.  Where they are
 *	built is decnum/kernels/isa.h's to say.
 */

#ifndef DUZEROR_DECNUM_KERNELS_H
#define DUZEROR_DECNUM_KERNELS_H

#include "decnum/kernels/isa.h"
#include "decnum/thresholds.h"

#include <stdint.h>

/*
 * The kernels' contracts.  Digit runs are ASCII, most significant first;
 * digit values are 0 to 9 a byte, least significant first.
 */

/*
 * CopyDigits: copies the n bytes at src to dst (n >= 1; the two do not
 * overlap) and returns 0 when every one of them is an ASCII digit, 1
 * otherwise: the parser's check and copy in one pass over the text.
 */
typedef int DecNumCopyDigitsFn(char *dst, const char *src, int n);

/*
 * AddColumns: out = x + y on the n >= 8 ASCII digits ending at op, xp and
 * yp (the last n of each run), with no carry in; returns the carry out.
 * op's n digits overlap neither run.  SubBlocks: blocks of 32 digits,
 * right to left, ending at rp and mp: r -= m in place, with a borrow in
 * and out.  The digit runs around them are add.cpp's.
 */
typedef unsigned DecNumAddColumnsFn(char *op, const char *xp, const char *yp, int n);
typedef int DecNumSubBlocksFn(char *rp, const char *mp, int blocks, int borrow);

/*
 * MulColumns: column sums of a product: col[k] = sum of x[i] * y[j] over
 * i + j = k, for k < lx + ly, where x and y hold digit values, least
 * significant first.  Requires 1 <= ly <= lx and lx + ly <= 1023, so that
 * a column (at most 511 products of at most 81) fits 16 bits.  col has
 * room for lx + ly + 64 entries; the entries past lx + ly are scratch.
 */
typedef void DecNumMulColumnsFn(const uint8_t *x, int lx, const uint8_t *y, int ly,
                                uint16_t *col);

/*
 * CarryColumns: the digits of the product whose column sums MulColumns
 * made: col[k] for k < lp (2 <= lp <= 1023, each at most 41391) stands
 * for col[k] 10^k, and the lp digits of their sum, most significant first
 * (the first may be a zero), are written to end - lp to end - 1, ASCII.
 * col has room for lp + 32 entries, and up to 32 bytes before end - lp
 * may be written too: both are scratch.
 */
typedef void DecNumCarryColumnsFn(uint16_t *col, int lp, char *end);

/*
 * MulShort: the product of the lx ASCII digits at x by the ly ASCII digits
 * at y, 1 <= ly <= DECNUM_MUL_SHORT_MAX, ly <= lx, lx + ly <= 1023: its
 * lx + ly digits, most significant first (the first may be a zero),
 * written to end - (lx + ly) to end - 1, ASCII, and nothing else.  Both
 * operands are read before anything is written, so the product may take
 * the place of either.
 */
typedef void DecNumMulShortFn(const char *x, int lx, const char *y, int ly, char *end);

/*
 * ToValues: the n ASCII digits at d as digit values, least significant
 * first (v[0] is the last digit), for MulColumns.
 */
typedef void DecNumToValuesFn(uint8_t *v, const char *d, int n);

/*
 * The division strategies.  Each divides the la digits at a by the lb
 * digits at b (b has no leading zero, la >= lb) and writes the quotient
 * digits of places lb - 1 to la - 1 to quot[lb - 1] on, as ASCII; the
 * first lb - 1 are zeros and are not written.
 *
 * DivWords: 2 <= lb <= DECNUM_DIV_WORDS_MAX, the remainder in one or two
 * 64-bit words.
 * DivRegisters: DECNUM_DIV_WORDS_MAX < lb <= DECNUM_DIV_REGISTERS_MAX, the
 * remainder in up to four registers.
 * DivColumns: any lb >= 2, the remainder as columns of 16-bit sums in
 * memory, whose borrows are left for later.
 *
 * DivWords and DivRegisters read a and b in whole words of eight, up to
 * 16 bytes from their start even when shorter (the digit arrays of DecNum
 * records).  DivColumns reads only the digits.
 */
typedef void DecNumDivFn(const char *a, int la, const char *b, int lb, char *quot);

typedef struct DecNumKernels {
    const char *name;                   /* "AVX2" or "portable" */
    DecNumCopyDigitsFn *copyDigits;
    DecNumAddColumnsFn *addColumns;
    DecNumSubBlocksFn *subBlocks;
    DecNumMulColumnsFn *mulColumns;
    DecNumCarryColumnsFn *carryColumns;
    DecNumMulShortFn *mulShort;
    DecNumToValuesFn *toValues;
    DecNumDivFn *divWords;
    DecNumDivFn *divRegisters;
    DecNumDivFn *divColumns;
} DecNumKernels;

/* The table in use; read by every kernel call of the number core. */
extern const DecNumKernels *decnumKernels;

/* The AVX2 table (null where it is not built). */
extern const DecNumKernels *const decnumAvx2Kernels;

/*
 * A hook of the number core for its tests and benchmarks, never a setting
 * of the package: nonzero forces the portable table, zero goes back to
 * the one chosen at load.  Not to be called while another thread uses the
 * number core.
 */
void DecNumForcePortable(int force);

/* True when the AVX2 table is in use (for the tests' report). */
int DecNumSimdActive(void);

/* The versions the tables are made of, in the file of decnum/kernels/
 * named after their entry; carryColumns' two are in line, in
 * carry_columns.h below. */
DecNumCopyDigitsFn DecNumCopyDigitsPortable;
DecNumAddColumnsFn DecNumAddColumnsPortable;
DecNumSubBlocksFn DecNumSubBlocksPortable;
DecNumMulColumnsFn DecNumMulColumnsPortable;
DecNumMulShortFn DecNumMulShortPortable;
DecNumToValuesFn DecNumToValuesPortable;
DecNumDivFn DecNumDivWords;             /* scalar words: one version for both */
DecNumDivFn DecNumDivColumnsPortable;
#if DECNUM_AVX2
DecNumCopyDigitsFn DecNumCopyDigitsAvx2;
DecNumAddColumnsFn DecNumAddColumnsAvx2;
DecNumSubBlocksFn DecNumSubBlocksAvx2;
DecNumMulColumnsFn DecNumMulColumnsAvx2;
DecNumMulShortFn DecNumMulShortAvx2;
DecNumToValuesFn DecNumToValuesAvx2;
DecNumDivFn DecNumDivRegistersAvx2;
DecNumDivFn DecNumDivColumnsAvx2;
#endif

#include "decnum/kernels/carry_columns.h"

/* The portable table. */
inline constexpr DecNumKernels decnumPortableKernels = {
    "portable",
    DecNumCopyDigitsPortable,
    DecNumAddColumnsPortable,
    DecNumSubBlocksPortable,
    DecNumMulColumnsPortable,
    DecNumCarryColumnsPortable,
    DecNumMulShortPortable,
    DecNumToValuesPortable,
    DecNumDivWords,
    DecNumDivColumnsPortable,   /* no register version without vectors */
    DecNumDivColumnsPortable,
};

/*
 * A kernel of the table in use.  Where the portable table is the only one
 * built, its kernel is named directly, so that the compiler may inline it.
 */
#if DECNUM_AVX2
#define DECNUM_KERNEL(name) (decnumKernels->name)
#else
#define DECNUM_KERNEL(name) (decnumPortableKernels.name)
#endif

/*
 * The carry pass of a product, through the table's carryColumns: a short
 * product's (up to DECNUM_CARRY_INLINE_MAX columns) takes the portable
 * four chains in line with any table.  Where the portable table is the
 * only one, every product's does, and the pass is made in line once.
 */
inline void DecNumCarryColumns(uint16_t *col, int lp, char *end)
{
    if (!DECNUM_AVX2 || lp <= DECNUM_CARRY_INLINE_MAX) {
        DecNumCarryColumnsPortable(col, lp, end);
    } else {
        DECNUM_KERNEL(carryColumns)(col, lp, end);
    }
}

#endif /* DUZEROR_DECNUM_KERNELS_H */
