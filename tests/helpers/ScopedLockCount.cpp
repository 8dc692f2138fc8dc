/*
 * Stands in for the pthread lock calls with wrappers that note the call, then pass it to glibc's
 * own lock. Flag and counter are thread-local, so a lock taken on another thread adds nothing
 * here. Construct the object, run the code and read locks() on one thread.
 */
#include "ScopedLockCount.h"

#include <pthread.h>

// Sanitizer runtimes intercept the same calls for their own bookkeeping; they keep theirs.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HALVORINE_COUNT_LOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define HALVORINE_COUNT_LOCKS 0
#endif
#endif

#if !defined(HALVORINE_COUNT_LOCKS) && defined(__GLIBC__) && defined(__x86_64__)
// The symbol version bound below is glibc's x86-64 baseline; other architectures start at a
// different one.
#define HALVORINE_COUNT_LOCKS 1
#endif

#ifndef HALVORINE_COUNT_LOCKS
#define HALVORINE_COUNT_LOCKS 0
#endif

namespace
{
thread_local bool counting = false;
thread_local std::size_t lockCount = 0;

[[maybe_unused]] inline void noteLock() noexcept
{
    if (counting)
        ++lockCount;
}
} // namespace

#if HALVORINE_COUNT_LOCKS
// glibc still exports its old internal names, at the base version only; they do the locking.
extern "C"
{
    int realMutexLock(pthread_mutex_t*);
    int realMutexTryLock(pthread_mutex_t*);
    int realReadLock(pthread_rwlock_t*);
    int realWriteLock(pthread_rwlock_t*);
    // Calling pthread_mutex_lock from its own replacement would recurse without end, hence the
    // separate name.
    __asm__(".symver realMutexLock,__pthread_mutex_lock@GLIBC_2.2.5");
    __asm__(".symver realMutexTryLock,__pthread_mutex_trylock@GLIBC_2.2.5");
    __asm__(".symver realReadLock,__pthread_rwlock_rdlock@GLIBC_2.2.5");
    __asm__(".symver realWriteLock,__pthread_rwlock_wrlock@GLIBC_2.2.5");

    int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
    {
        noteLock();
        return realMutexLock(mutex);
    }

    int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept
    {
        // Counted before the outcome is known: a try on a held mutex returns EBUSY yet still adds
        // one.
        noteLock();
        return realMutexTryLock(mutex);
    }

    int pthread_rwlock_rdlock(pthread_rwlock_t* lock) noexcept
    {
        noteLock();
        return realReadLock(lock);
    }

    int pthread_rwlock_wrlock(pthread_rwlock_t* lock) noexcept
    {
        noteLock();
        return realWriteLock(lock);
    }
}
#endif

ScopedLockCount::ScopedLockCount() noexcept
{
    // The count belongs to the thread, not the object: a second instance restarts it from zero.
    lockCount = 0;
    counting = true;
}

ScopedLockCount::~ScopedLockCount()
{
    counting = false;
}

std::size_t ScopedLockCount::locks() const noexcept
{
    return lockCount;
}

bool ScopedLockCount::isAvailable() noexcept
{
    return HALVORINE_COUNT_LOCKS != 0;
}
