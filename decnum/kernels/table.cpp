/*
 * table.cpp --
 *
 *	The AVX2 kernel table and the choice between it and the portable one
 *	(kernels.h), made once when the library loads.  decnumKernels is
 *	constant-initialised to the portable table, so that it is valid before
 *	any initialiser has run; the dynamic initialiser below then switches
 *	it to the AVX2 table where the processor has AVX2.  Where the AVX2
 *	table is built, every kernel call reads decnumKernels, so this file is
 *	linked in whenever the number core is.
 *
 *	MSVC: DECNUM_AVX2 is 0 there (no __builtin_cpu_supports, no GNU
 *	target attribute), so only the portable table exists and nothing is
 *	chosen.
 */

#include "decnum/kernels.h"

#if DECNUM_AVX2

namespace {

const DecNumKernels avx2Kernels = {
    "AVX2",
    DecNumCopyDigitsAvx2,
    DecNumAddColumnsAvx2,
    DecNumSubBlocksAvx2,
    DecNumMulColumnsAvx2,
    DecNumCarryColumnsAvx2,
    DecNumMulShortAvx2,
    DecNumToValuesAvx2,
    DecNumDivWords,
    DecNumDivRegistersAvx2,
    DecNumDivColumnsAvx2,
};

const DecNumKernels *Choose(void)
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &avx2Kernels : &decnumPortableKernels;
}

} // namespace

const DecNumKernels *const decnumAvx2Kernels = &avx2Kernels;

#else

const DecNumKernels *const decnumAvx2Kernels = nullptr;

#endif /* DECNUM_AVX2 */

const DecNumKernels *decnumKernels = &decnumPortableKernels;

namespace {

#if DECNUM_AVX2
/* The table chosen at load, which DecNumForcePortable(0) goes back to. */
const DecNumKernels *const chosen = decnumKernels = Choose();
#else
const DecNumKernels *const chosen = &decnumPortableKernels;
#endif

} // namespace

void DecNumForcePortable(int force)
{
    decnumKernels = force ? &decnumPortableKernels : chosen;
}

int DecNumSimdActive(void)
{
    return decnumKernels != &decnumPortableKernels;
}
