#pragma once

#include <juce_core/juce_core.h>

#include <array>

// A fixed-size queue between one producer thread and one consumer thread: no lock, no
// allocation after construction. Holds up to Capacity - 1 items; a push into a full queue fails.
template <typename Item, int Capacity>
class SpscQueue
{
public:
    bool push (const Item& item) noexcept
    {
        const auto scope = fifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 == 0)
            return false;

        items[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = item;
        return true;
    }

    bool pop (Item& item) noexcept
    {
        const auto scope = fifo.read (1);
        if (scope.blockSize1 + scope.blockSize2 == 0)
            return false;

        item = items[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        return true;
    }

    int size() const noexcept { return fifo.getNumReady(); }

private:
    juce::AbstractFifo fifo { Capacity };
    std::array<Item, (size_t) Capacity> items {};
};
