#include "AllocationGuard.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t freeCount = 0;

void* allocate(std::size_t size)
{
    if (counting)
        ++allocationCount;

    if (void* pointer = std::malloc(size == 0 ? 1 : size))
        return pointer;

    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocationCount;

    const auto align = static_cast<std::size_t>(alignment);
    const auto rounded = (size + align - 1) / align * align;
    if (void* pointer = std::aligned_alloc(align, rounded == 0 ? align : rounded))
        return pointer;

    throw std::bad_alloc();
}

void release(void* pointer) noexcept
{
    if (pointer != nullptr && counting)
        ++freeCount;

    std::free(pointer);
}
} // namespace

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
