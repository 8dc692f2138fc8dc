#include "AllocationCounter.h"

#include <malloc.h>

// JUCE's audio buffers come straight from malloc, so ask the C allocator rather than count operator new.
std::size_t AllocationCounter::liveBytes() noexcept
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
