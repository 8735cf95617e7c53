/*
 * thresholds.h --
 *
 *	The switching lengths of the number core, each named once: where an
 *	operation leaves one method for another.  Every selector, assert and
 *	comment that depends on one uses its name, so that retuning it is one
 *	edit here.  Lengths are in digits.  Each comes with what it separates
 *	and how it was set: "measured" means by timing both methods around it
 *	(bench/core_vs_gmp, bench/bench.tcl), on both kernel tables where both
 *	run it; "capacity" means that the shorter method holds no more.
 *	Internal to decnum/.
 */

#ifndef DUZEROR_DECNUM_THRESHOLDS_H
#define DUZEROR_DECNUM_THRESHOLDS_H

/* --- The record -------------------------------------------------------- */

/* Texts of up to this many digits (after sign and leading zeros) are
 * checked and copied by a byte loop in line; longer ones by the table's
 * copyDigits, in a function reached by a jump.  Measured: below it the
 * kernel's set-up and the saved registers cost more than the loop. */
#define DECNUM_PARSE_INLINE_MAX 16

/* Portable copyDigits: texts of up to this many digits are checked and
 * copied a 64-bit word at a time; longer ones by a byte loop over a
 * counted range, which the compiler runs on whole vectors.  Measured. */
#define DECNUM_COPY_WORDS_MAX 127

/* Results of up to this many digits are stored by a byte loop in line;
 * longer ones by memcpy.  Measured: a library call costs more than the
 * copy of a few digits. */
#define DECNUM_STORE_INLINE_MAX 16

/* --- Addition and subtraction ------------------------------------------ */

/* Sums and differences whose longer operand has up to this many digits
 * take the school method in line, digit by digit, with no kernel call.
 * Measured on the one-digit and short cells (instruction counts and
 * time). */
#define DECNUM_ADD_INLINE_MAX 16

/* Common columns of a sum from which they go through the table's
 * addColumns; fewer are added digit by digit.  Capacity: the kernel
 * starts with one whole word of eight columns. */
#define DECNUM_ADD_COLUMNS_MIN 8

/* --- Multiplication ---------------------------------------------------- */

/* Multiplicands from this many digits are turned into digit values by the
 * table's toValues; shorter ones in line.  Measured: below it the call
 * costs more than it saves. */
#define DECNUM_TO_VALUES_MIN 32

/* Multipliers of up to DECNUM_MUL_SHORT_MAX digits, by a multiplicand of
 * DECNUM_MUL_SHORT_FROM digits or more, go through the table's mulShort,
 * one pass over the multiplicand; a shorter multiplicand by one digit
 * takes one row of the school method in line, and every other product
 * the column sums and one carry pass.  Measured: the short cells
 * (bench/core_vs_gmp, the one-digit cells of bench/bench.tcl) on both
 * sides of each. */
#define DECNUM_MUL_SHORT_MAX 16
#define DECNUM_MUL_SHORT_FROM 32

/* Products of up to this many columns make their carries with the
 * portable four chains in line; longer ones with the table's
 * carryColumns.  Measured: over a few columns the four chains finish
 * before the five dependent rounds of the AVX2 pass. */
#define DECNUM_CARRY_INLINE_MAX 24

/* Portable mulColumns: multipliers from this many digits take two digit
 * products in each 16-bit multiplication (PairColumns); shorter ones one.
 * Measured: below it the pairs' set-up and split weigh more. */
#define DECNUM_MUL_PAIRS_MIN 128

/* AVX2 mulColumns: products of more than this many columns take three
 * blocks of sixteen columns at once, else two; multipliers from
 * DECNUM_MUL_FOUR_BLOCKS_MIN digits take four.  Measured: the broadcasts
 * shared by more blocks against the pairs run in vain for blocks they
 * miss. */
#define DECNUM_MUL_THREE_BLOCKS_ABOVE 32
#define DECNUM_MUL_FOUR_BLOCKS_MIN 256

/* --- Division ---------------------------------------------------------- */

/* Quotients of this many digits or more go to the table's divColumns
 * whatever the divisor; shorter ones, by a divisor that fits, keep the
 * remainder in words or registers.  Measured: the column division sets
 * up more (the divisor as columns) and then takes the shortest chain a
 * digit. */
#define DECNUM_DIV_COLUMNS_QUOTIENT_MIN 24

/* The longest divisor divWords takes.  Capacity: two 64-bit words hold
 * its window of 15 columns and the top one. */
#define DECNUM_DIV_WORDS_MAX 15

/* The longest divisor divRegisters takes.  Capacity: four AVX2 registers
 * hold its window of 127 columns and the top one. */
#define DECNUM_DIV_REGISTERS_MAX 127

/* divColumns: divisors of up to this many digits take the quotient two
 * digits a step.  Capacity: a column meets at most 64 such steps, each
 * taking off at most 99 * 9, which its 16 bits still tell apart.
 * Measured: on both tables the pairs are faster at every length up to
 * here. */
#define DECNUM_DIV_COLUMNS_PAIRS_MAX 127

/* divColumns, portable: divisors from this many digits have a group's
 * subtraction called out of line, so that its loop keeps its row pointers
 * in registers.  Measured: in line, two were reloaded from the stack
 * each step. */
#define DECNUM_DIV_COLUMNS_OUT_OF_LINE 256

/* divColumns, AVX2: divisors from this many digits take eight quotient
 * digits a group, shorter ones four.  Measured: from here a pass's
 * columns outweigh the more products that a group's leading columns then
 * take. */
#define DECNUM_DIV_COLUMNS_EIGHT_MIN 560

#endif /* DUZEROR_DECNUM_THRESHOLDS_H */
