#pragma once

// Counts every heap allocation made on the calling thread while an instance is alive: malloc,
// calloc, realloc, the aligned allocators and, through them, every form of operator new.
// The counting replaces the C library's allocator entry points for the whole test program, so
// it is left out of builds whose sanitizer brings its own allocator.
namespace test
{
    class AllocationCounter
    {
    public:
        AllocationCounter() noexcept;
        ~AllocationCounter();

        long count() const noexcept;

        // False in sanitizer builds and off glibc, where nothing is counted.
        static bool isAvailable() noexcept;

        AllocationCounter (const AllocationCounter&) = delete;
        AllocationCounter& operator= (const AllocationCounter&) = delete;
    };
}
