#pragma once

#include <cstddef>

// Live heap bytes of the whole program, as the C allocator reports them.
namespace AllocationCounter
{
std::size_t liveBytes() noexcept;
}
