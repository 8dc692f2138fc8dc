#pragma once

#include <cstddef>

// Counts heap allocations and frees made by the current thread while a ScopedAllocationCount is alive.
// The test binaries replace operator new/delete, and with glibc outside the sanitizer builds also malloc
// and free, to feed it, so the audio thread can be checked for allocation without a debugger.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount();

    std::size_t allocations() const noexcept;
    std::size_t frees() const noexcept;

    // True when direct calls to malloc and free (the framework's audio buffers) are counted too.
    static bool countsCAllocator() noexcept;

    ScopedAllocationCount(const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator=(const ScopedAllocationCount&) = delete;
};
