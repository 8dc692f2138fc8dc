#pragma once

#include <cstddef>

// Counts the mutex and read-write lock acquisitions the current thread makes while a ScopedLockCount is
// alive. With glibc outside the sanitizer builds the test binaries replace the pthread lock calls to feed
// it; elsewhere nothing is counted and isAvailable() says so.
class ScopedLockCount
{
public:
    ScopedLockCount() noexcept;
    ~ScopedLockCount();

    std::size_t locks() const noexcept;

    static bool isAvailable() noexcept;

    ScopedLockCount(const ScopedLockCount&) = delete;
    ScopedLockCount& operator=(const ScopedLockCount&) = delete;
};
