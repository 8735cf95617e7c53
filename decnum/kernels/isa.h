/*
 * isa.h --
 *
 *	The instruction sets the kernel tables are built for.  DECNUM_AVX2 is
 *	1 where the AVX2 versions are compiled beside the portable ones: with
 *	DUZEROR_SIMD, on x86-64, with GCC or Clang (their target attribute
 *	builds them inside objects for the base processor).  Elsewhere
 *	(another processor, MSVC, DUZEROR_SIMD=OFF) only the portable table
 *	exists.  Only the kernel layer (decnum/kernels.h, decnum/kernels/)
 *	reads it, so that a new instruction set touches that layer alone.
 */

#ifndef DUZEROR_DECNUM_KERNELS_ISA_H
#define DUZEROR_DECNUM_KERNELS_ISA_H

#if defined(DUZEROR_SIMD) && DUZEROR_SIMD && defined(__x86_64__) && defined(__GNUC__)
#define DECNUM_AVX2 1
#else
#define DECNUM_AVX2 0
#endif

#endif /* DUZEROR_DECNUM_KERNELS_ISA_H */
