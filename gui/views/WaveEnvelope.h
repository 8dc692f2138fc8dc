#pragma once

#include <array>
#include <cstddef>

// A stretch of input as points of its lowest and highest value (each within -1 ... 1), oldest first: what a view
// keeps of a window or slice it captured, drawn as a band from low to high.
template <std::size_t points> struct WaveEnvelope
{
    static constexpr int size = static_cast<int>(points);

    std::array<float, points> low{}, high{};
};
