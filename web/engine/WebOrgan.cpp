/*
 * Exports the organ's C face as plain C functions over one organ per module instance and two fixed
 * output arrays of maxBlock samples, which ruv_process fills and ruv_left and ruv_right expose.
 * The organ is held in a smart pointer whose deleter calls ruv_organ_destroy. ruv_create must
 * succeed first: until then the output pointers are null.
 */
#include "WebOrgan.h"

#include "engine/ParameterTable.h"
#include "face/OrganFace.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    // 1024 frames: eight of the Web Audio render quanta (128), and the native driver's block.
    constexpr int maxBlock = 1024;

    struct OrganDeleter { void operator() (RuvOrgan* organ) const { ruv_organ_destroy (organ); } };

    std::unique_ptr<RuvOrgan, OrganDeleter> organ;
    float left[maxBlock] {};
    float right[maxBlock] {};
}

extern "C"
{

int ruv_create (double sampleRate)
{
    auto* made = ruv_organ_create (sampleRate);
    if (made == nullptr)
        return 0;
    // A second ruv_create destroys the previous organ, while a failed one leaves it in place.
    organ.reset (made);
    return 1;
}

int ruv_max_block() { return maxBlock; }

int ruv_midi (int frame, int status, int data1, int data2)
{
    return ruv_organ_midi (organ.get(), std::clamp (frame, 0, maxBlock - 1), status, data1, data2);
}

void ruv_process (int frames)
{
    // The frame count is clamped to 0..maxBlock, so a render never runs past the ends of left and
    // right.
    ruv_organ_process (organ.get(), left, right, std::clamp (frames, 0, maxBlock));
}

float* ruv_left() { return organ != nullptr ? left : nullptr; }
float* ruv_right() { return organ != nullptr ? right : nullptr; }
float ruv_peak() { return ruv_organ_peak (organ.get()); }

int ruv_parameter_count() { return (int) Params::count; }

// The page has never sent an infinity; one is ignored here, as it always was.
void ruv_set (int row, float value)
{
    if (std::isfinite (value))
        ruv_organ_set (organ.get(), row, value);
}
float ruv_get (int row) { return ruv_organ_get (organ.get(), row); }

void ruv_reset() { ruv_organ_reset (organ.get()); }

void ruv_use_baseline_kernels() { ruv_organ_use_baseline_kernels (organ.get()); }
const char* ruv_kernel_name() { return ruv_organ_kernel_name (organ.get()); }

}
