#include "AllocationGuard.h"

#include <cerrno>
#include <cstdlib>
#include <new>

// The framework's audio buffers and heap blocks call malloc directly, so where the C allocator can be
// replaced the count is taken there and operator new only forwards to it. Sanitizer runtimes replace
// the C allocator themselves; there only operator new and delete are counted.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HALVORINE_COUNT_IN_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define HALVORINE_COUNT_IN_MALLOC 0
#endif
#endif

#if !defined(HALVORINE_COUNT_IN_MALLOC) && defined(__GLIBC__)
#define HALVORINE_COUNT_IN_MALLOC 1
#endif

#ifndef HALVORINE_COUNT_IN_MALLOC
#define HALVORINE_COUNT_IN_MALLOC 0
#endif

// ThreadSanitizer's runtime defines every operator new and delete itself, and they cannot be replaced
// there; its allocator hooks see every allocation instead, the C allocator's included.
#if defined(__SANITIZE_THREAD__)
#define HALVORINE_COUNT_IN_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HALVORINE_COUNT_IN_HOOKS 1
#endif
#endif

#ifndef HALVORINE_COUNT_IN_HOOKS
#define HALVORINE_COUNT_IN_HOOKS 0
#endif

#if HALVORINE_COUNT_IN_HOOKS
#include <sanitizer/allocator_interface.h>
#endif

namespace
{
thread_local bool counting = false;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t freeCount = 0;

inline void noteAllocation() noexcept
{
    if (counting)
        ++allocationCount;
}

inline void noteFree(const volatile void* pointer) noexcept
{
    if (pointer != nullptr && counting)
        ++freeCount;
}

#if HALVORINE_COUNT_IN_HOOKS
void onAllocate(const volatile void*, std::size_t) noexcept
{
    noteAllocation();
}

void onFree(const volatile void* pointer) noexcept
{
    noteFree(pointer);
}

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onAllocate, onFree);
#else
void* allocate(std::size_t size)
{
    if (!HALVORINE_COUNT_IN_MALLOC)
        noteAllocation();

    if (void* pointer = std::malloc(size == 0 ? 1 : size))
        return pointer;

    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (!HALVORINE_COUNT_IN_MALLOC)
        noteAllocation();

    const auto align = static_cast<std::size_t>(alignment);
    const auto rounded = (size + align - 1) / align * align;
    if (void* pointer = std::aligned_alloc(align, rounded == 0 ? align : rounded))
        return pointer;

    throw std::bad_alloc();
}

void release(void* pointer) noexcept
{
    if (!HALVORINE_COUNT_IN_MALLOC)
        noteFree(pointer);

    std::free(pointer);
}
#endif
} // namespace

#if HALVORINE_COUNT_IN_MALLOC
// glibc supports replacing its allocator this way; its own entry points do the work.
extern "C"
{
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);
    void* __libc_memalign(std::size_t, std::size_t);
    void __libc_free(void*);

    void* malloc(std::size_t size)
    {
        noteAllocation();
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc(count, size);
    }

    void* realloc(void* pointer, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc(pointer, size);
    }

    void free(void* pointer)
    {
        noteFree(pointer);
        __libc_free(pointer);
    }

    void* memalign(std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    int posix_memalign(void** result, std::size_t alignment, std::size_t size)
    {
        if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        noteAllocation();
        void* pointer = __libc_memalign(alignment, size);

        if (pointer == nullptr)
            return ENOMEM;

        *result = pointer;
        return 0;
    }
}
#endif

bool ScopedAllocationCount::countsCAllocator() noexcept
{
    return HALVORINE_COUNT_IN_MALLOC != 0 || HALVORINE_COUNT_IN_HOOKS != 0;
}

ScopedAllocationCount::ScopedAllocationCount() noexcept
{
    allocationCount = 0;
    freeCount = 0;
    counting = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    counting = false;
}

std::size_t ScopedAllocationCount::allocations() const noexcept
{
    return allocationCount;
}

std::size_t ScopedAllocationCount::frees() const noexcept
{
    return freeCount;
}

#if !HALVORINE_COUNT_IN_HOOKS
// Sized forms replace the library's too, so every block is freed by the allocator that made it. They are
// declared here when the compiler does not declare them itself (clang without -fsized-deallocation).
#ifndef __cpp_sized_deallocation
void operator delete(void* pointer, std::size_t) noexcept;
void operator delete[](void* pointer, std::size_t) noexcept;
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept;
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept;
#endif

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}
void operator delete(void* pointer) noexcept
{
    release(pointer);
}
void operator delete[](void* pointer) noexcept
{
    release(pointer);
}
void operator delete(void* pointer, std::align_val_t) noexcept
{
    release(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept
{
    release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept
{
    release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept
{
    release(pointer);
}
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept
{
    release(pointer);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept
{
    release(pointer);
}
#endif
