#pragma once

#include <array>
#include <atomic>

// Levels the audio thread publishes once per block for the editor's meter, read by index.
struct MeterLevels
{
    static constexpr int peakIndex = 1;

    std::array<std::atomic<float>, 3> values { { { 0.0f }, { 0.0f }, { 0.0f } } };

    // Peak magnitude of the last block's output, linear (1.0 = full scale).
    std::atomic<float>& peak() noexcept { return values[(size_t) peakIndex]; }
};
