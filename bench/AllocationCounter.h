#pragma once

#include <cstddef>

// Live heap bytes of the whole program, counted by the benchmark's replacement of operator new/delete.
namespace AllocationCounter
{
std::size_t liveBytes() noexcept;
}
