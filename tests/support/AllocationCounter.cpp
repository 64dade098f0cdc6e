#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#if defined (__GLIBC__)
  #include <malloc.h>
  #include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_MEMORY__)
  #define RUV_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
  #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    #define RUV_COUNT_ALLOCATIONS 0
  #endif
#endif

// The counting replaces glibc's allocator entry points, which other C libraries (MinGW's
// msvcrt, for one) do not let a program replace.
#if ! defined (RUV_COUNT_ALLOCATIONS) && ! defined (__GLIBC__)
  #define RUV_COUNT_ALLOCATIONS 0
#endif

#ifndef RUV_COUNT_ALLOCATIONS
  #define RUV_COUNT_ALLOCATIONS 1
#endif

namespace
{
    // Plain thread-locals of the program itself live in static TLS: reading them never allocates.
    thread_local bool counting = false;
    thread_local long allocations = 0;

#if RUV_COUNT_ALLOCATIONS
    void noteAllocation() noexcept
    {
        if (counting)
            ++allocations;
    }
#endif
}

namespace test
{
    AllocationCounter::AllocationCounter() noexcept
    {
        allocations = 0;
        counting = true;
    }

    AllocationCounter::~AllocationCounter() { counting = false; }

    long AllocationCounter::count() const noexcept { return allocations; }

    bool AllocationCounter::isAvailable() noexcept { return RUV_COUNT_ALLOCATIONS != 0; }
}

#if RUV_COUNT_ALLOCATIONS

// glibc lets a program replace its allocator; these forward to glibc's own after counting.
// libstdc++'s operator new (every form) allocates through malloc and aligned_alloc, so it is
// counted here too.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();

        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        void* pointer = __libc_memalign (alignment, size);
        if (pointer == nullptr)
            return ENOMEM;

        *result = pointer;
        return 0;
    }

    void* valloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign ((std::size_t) sysconf (_SC_PAGESIZE), size);
    }

    void* pvalloc (std::size_t size) noexcept
    {
        noteAllocation();
        const auto page = (std::size_t) sysconf (_SC_PAGESIZE);
        return __libc_memalign (page, (size + page - 1) / page * page);
    }

    void free (void* pointer) noexcept { __libc_free (pointer); }
}

#endif
