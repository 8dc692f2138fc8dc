#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<std::size_t> live{0};

// Each block carries its size in front, aligned for any type.
constexpr std::size_t header = alignof(std::max_align_t);

void* allocate(std::size_t size)
{
    auto* raw = static_cast<unsigned char*>(std::malloc(size + header));
    if (raw == nullptr)
        throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(raw) = size;
    live += size;
    return raw + header;
}

void release(void* pointer) noexcept
{
    if (pointer == nullptr)
        return;
    auto* raw = static_cast<unsigned char*>(pointer) - header;
    live -= *reinterpret_cast<std::size_t*>(raw);
    std::free(raw);
}
} // namespace

std::size_t AllocationCounter::liveBytes() noexcept
{
    return live.load();
}


// Sized forms replace the library's too, so every block is freed by the allocator that made it. They are
// declared here when the compiler does not declare them itself (clang without -fsized-deallocation).
#ifndef __cpp_sized_deallocation
void operator delete(void* pointer, std::size_t) noexcept;
void operator delete[](void* pointer, std::size_t) noexcept;
#endif

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void operator delete(void* pointer) noexcept
{
    release(pointer);
}
void operator delete[](void* pointer) noexcept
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
