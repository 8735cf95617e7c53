/*
 * platform.h --
 *
 *	The compiler and platform shims of the package, each spelled once:
 *	inlining hints, branch hints, the target attribute of the AVX2 code,
 *	byte order, carry and borrow out of a 64-bit addition, and the high
 *	half of a 128-bit product.  Free of Tcl, so that both the number core
 *	and the command layer include it.  Every shim has a plain C++
 *	fallback, so that any compiler builds the package.
 */

#ifndef DUZEROR_PLATFORM_H
#define DUZEROR_PLATFORM_H

#include <stdint.h>

/* A helper that must be compiled into its caller, e.g. into an AVX2
 * version or into the command's fast path. */
#if defined(__GNUC__)
#define DUZEROR_ALWAYS_INLINE __attribute__((always_inline))
#else
#define DUZEROR_ALWAYS_INLINE
#endif

/* A function kept out of its callers: so that its loop gets the
 * registers it needs instead of the caller's state around it, or so that
 * a common path reaches a rare one by a jump and saves nothing for it. */
#if defined(__GNUC__)
#define DUZEROR_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define DUZEROR_NOINLINE __declspec(noinline)
#else
#define DUZEROR_NOINLINE
#endif

/* A function whose code starts on an n-byte boundary, so that its loop
 * does not straddle one more fetch block than it must. */
#if defined(__GNUC__)
#define DUZEROR_CODE_ALIGN(n) __attribute__((aligned(n)))
#else
#define DUZEROR_CODE_ALIGN(n)
#endif

/* A branch the processor should expect not to take. */
#if defined(__GNUC__)
#define DUZEROR_UNLIKELY(c) __builtin_expect(!!(c), 0)
#else
#define DUZEROR_UNLIKELY(c) (c)
#endif

/* Tells the compiler that c holds, where it can be told so (a debug
 * build asserts it beside). */
#if defined(__GNUC__)
#define DUZEROR_ASSUME(c) ((c) ? (void) 0 : __builtin_unreachable())
#else
#define DUZEROR_ASSUME(c) ((void) 0)
#endif

/* Keeps the compiler from deriving anything from the value of v (it
 * stays one register, computed as written). */
#if defined(__GNUC__)
#define DUZEROR_OPAQUE(v) __asm__("" : "+r"(v))
#else
#define DUZEROR_OPAQUE(v) ((void) 0)
#endif

/* The same for a vector value of x86-64 (one SSE or AVX register). */
#if defined(__GNUC__) && defined(__x86_64__)
#define DUZEROR_OPAQUE_VECTOR(v) __asm__("" : "+x"(v))
#else
#define DUZEROR_OPAQUE_VECTOR(v) ((void) 0)
#endif

/* Put right before a loop that the compiler should leave scalar: a short
 * loop on a dependency chain, whose vector form (a few lanes, a mask, an
 * epilogue) takes longer than its scalar steps.  GCC 14 vectorizes such
 * loops and has the pragma; earlier versions leave them scalar anyway. */
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 14
#define DUZEROR_NO_VECTORIZE _Pragma("GCC novector")
#else
#define DUZEROR_NO_VECTORIZE
#endif

/* Code compiled for AVX2 inside an object built for the base processor
 * (GCC and Clang; the table picks it only where the processor has it). */
#if defined(__GNUC__)
#define DUZEROR_TARGET_AVX2 __attribute__((target("avx2")))
#endif

/* Byte order: 1 where the byte at the lowest address is the most
 * significant of a word. */
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#define DUZEROR_BIG_ENDIAN 1
#else
#define DUZEROR_BIG_ENDIAN 0
#endif

/* An unsigned 128-bit integer, where the compiler has one (GCC and Clang
 * on 64-bit processors). */
#if defined(__SIZEOF_INT128__)
#define DUZEROR_HAVE_UINT128 1
typedef unsigned __int128 DuzerorUint128;
#else
#define DUZEROR_HAVE_UINT128 0
#endif

/* v with its eight bytes in the opposite order. */
inline uint64_t DuzerorSwap64(uint64_t v)
{
#if defined(__GNUC__)
    return __builtin_bswap64(v);
#else
    v = ((v & 0x00FF00FF00FF00FFull) << 8) | ((v >> 8) & 0x00FF00FF00FF00FFull);
    v = ((v & 0x0000FFFF0000FFFFull) << 16) | ((v >> 16) & 0x0000FFFF0000FFFFull);
    return (v << 32) | (v >> 32);
#endif
}

/* The index (0 to 63) of the highest set bit of v, which is not 0. */
inline int DuzerorTopBit(uint64_t v)
{
#if defined(__GNUC__)
    return 63 - __builtin_clzll(v);
#else
    int k = 63;
    while ((v >> k) == 0) {
        --k;
    }
    return k;
#endif
}

/* *s = x + y as 64-bit words; returns the carry out (0 or 1). */
inline unsigned DuzerorAddCarry(uint64_t x, uint64_t y, uint64_t *s)
{
#if defined(__GNUC__)
    return __builtin_add_overflow(x, y, s);
#else
    *s = x + y;
    return *s < x;
#endif
}

/* *d = x - y as 64-bit words; returns the borrow out (0 or 1). */
inline unsigned DuzerorSubBorrow(uint64_t x, uint64_t y, uint64_t *d)
{
#if defined(__GNUC__)
    return __builtin_sub_overflow(x, y, d);
#else
    *d = x - y;
    return x < y;
#endif
}

/* The high half of the 128-bit product x y. */
inline uint64_t DuzerorMulHigh(uint64_t x, uint64_t y)
{
#if DUZEROR_HAVE_UINT128
    return (uint64_t) (((DuzerorUint128) x * y) >> 64);
#else
    const uint64_t xl = (uint32_t) x, xh = x >> 32, yl = (uint32_t) y, yh = y >> 32;
    const uint64_t ll = xl * yl, lh = xl * yh, hl = xh * yl;
    const uint64_t mid = (ll >> 32) + (uint32_t) lh + (uint32_t) hl;
    return xh * yh + (lh >> 32) + (hl >> 32) + (mid >> 32);
#endif
}

#endif /* DUZEROR_PLATFORM_H */
