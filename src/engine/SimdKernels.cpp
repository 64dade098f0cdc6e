#include "engine/SimdKernels.h"

#include "engine/OrganDesign.h"

#include <cmath>

// Every header the kernels use is included above. Each copy of the kernels below is compiled for
// its own instruction set into its own namespace, so the copies never share an out-of-line
// function.

// A region compiled for an instruction set: GCC's target pragma, or clang's attribute pragma in
// the fuzzing build (clang has no preferred vector width to set).
#define RUV_PRAGMA(text) _Pragma (#text)
#if defined (__clang__)
  #define RUV_BEGIN_TARGET(features, vectorWidth) \
      RUV_PRAGMA (clang attribute push (__attribute__ ((target (features))), apply_to = function))
  #define RUV_END_TARGET RUV_PRAGMA (clang attribute pop)
#else
  #define RUV_BEGIN_TARGET(features, vectorWidth) \
      RUV_PRAGMA (GCC push_options) RUV_PRAGMA (GCC target (features, vectorWidth))
  #define RUV_END_TARGET RUV_PRAGMA (GCC pop_options)
#endif

// The AVX2 and AVX-512 copies exist on x86 only; elsewhere (aarch64) the baseline kernels' two-lane
// vectors compile to the target's own SIMD (NEON).
#if defined (__x86_64__) || defined (__i386__)
  #define RUV_X86_KERNELS 1
#else
  #define RUV_X86_KERNELS 0
#endif

// The lane vectors of the narrower instruction sets pass wide vectors between always-inlined
// helpers only, never across a call boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace SimdKernels
{
namespace baselineKernels
{
#define RUV_KERNEL_HAS_FMA 0
#define RUV_KERNEL_LANES 2
#include "engine/SimdKernelMaths.inl"
#include "engine/SimdKernelLanes.inl"
#include "engine/SimdKernelVoice.inl"
#include "engine/SimdKernelOverdrive.inl"
#undef RUV_KERNEL_HAS_FMA
#undef RUV_KERNEL_LANES
}

#if RUV_X86_KERNELS
RUV_BEGIN_TARGET ("avx2,fma", "prefer-vector-width=256")
namespace avx2Kernels
{
#define RUV_KERNEL_HAS_FMA 1
#define RUV_KERNEL_LANES 4
#include "engine/SimdKernelMaths.inl"
#include "engine/SimdKernelLanes.inl"
#include "engine/SimdKernelVoice.inl"
#include "engine/SimdKernelOverdrive.inl"
#undef RUV_KERNEL_HAS_FMA
#undef RUV_KERNEL_LANES
}
RUV_END_TARGET

RUV_BEGIN_TARGET ("avx512f,avx512dq,avx512vl,avx2,fma", "prefer-vector-width=512")
namespace avx512Kernels
{
#define RUV_KERNEL_HAS_FMA 1
#define RUV_KERNEL_LANES 8
#include "engine/SimdKernelMaths.inl"
#include "engine/SimdKernelLanes.inl"
#include "engine/SimdKernelVoice.inl"
#include "engine/SimdKernelOverdrive.inl"
#undef RUV_KERNEL_HAS_FMA
#undef RUV_KERNEL_LANES
}
RUV_END_TARGET
#endif

namespace
{

#define RUV_APPROXIMATION(ns, name, bound) Approximation { ns::overArray<ns::name>, ns::bound }
#define RUV_KERNEL_TABLE(set, ns, label) \
    Kernels { InstructionSet::set, label, ns::renderVoices, ns::overdriveSteady, ns::overdriveRamp, \
              Approximations { RUV_APPROXIMATION (ns, sinCycles, sinCyclesBound), \
                               RUV_APPROXIMATION (ns, exp2Small, exp2SmallBound), \
                               RUV_APPROXIMATION (ns, expNonPositive, expNonPositiveBound), \
                               RUV_APPROXIMATION (ns, expNonPositive, expNonPositiveClampedBound), \
                               RUV_APPROXIMATION (ns, log1pUnit, log1pUnitBound), \
                               RUV_APPROXIMATION (ns, logCosh, logCoshBound) } }

    const Kernels& table (InstructionSet set)
    {
        static const Kernels kernels[] {
            RUV_KERNEL_TABLE (baseline, baselineKernels, "baseline"),
           #if RUV_X86_KERNELS
            RUV_KERNEL_TABLE (avx2, avx2Kernels, "AVX2"),
            RUV_KERNEL_TABLE (avx512, avx512Kernels, "AVX-512"),
           #endif
        };
        return kernels[(int) set];
    }
#undef RUV_KERNEL_TABLE
#undef RUV_APPROXIMATION
}

bool isSupported (InstructionSet set)
{
   #if ! RUV_X86_KERNELS
    return set == InstructionSet::baseline;
   #else
    __builtin_cpu_init(); // idempotent; the CPU model may not be read yet when a host loads us early

    switch (set)
    {
        case InstructionSet::baseline: return true;
        case InstructionSet::avx2:     return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
        case InstructionSet::avx512:   return isSupported (InstructionSet::avx2)
                                             && __builtin_cpu_supports ("avx512f")
                                             && __builtin_cpu_supports ("avx512dq")
                                             && __builtin_cpu_supports ("avx512vl");
    }
    return false;
   #endif
}

const Kernels& forInstructionSet (InstructionSet set)
{
    return table (isSupported (set) ? set : InstructionSet::baseline);
}

std::vector<const Kernels*> available()
{
    std::vector<const Kernels*> kernels;
    for (auto set : { InstructionSet::baseline, InstructionSet::avx2, InstructionSet::avx512 })
        if (isSupported (set))
            kernels.push_back (&table (set));
    return kernels;
}

const Kernels& best()
{
    static const Kernels& widest = *available().back();
    return widest;
}
}
