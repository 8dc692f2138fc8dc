#pragma once

#include <cstddef>

// Counts heap allocations and frees made by the current thread while a ScopedAllocationCount is alive.
// The test binaries replace operator new/delete to feed it, so the audio thread can be checked for
// allocation without a debugger.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount();

    std::size_t allocations() const noexcept;
    std::size_t frees() const noexcept;

    ScopedAllocationCount(const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator=(const ScopedAllocationCount&) = delete;
};
