#pragma once

#include "EngineMath.h"

#include <algorithm>

// The part of a capture a looping mode plays, and the fade at its edges: one rule for the playing head, a steady
// span's prepared reader and a fading old sound, so the three always read the same frames.
struct SliceWindow
{
    int start = 0;
    int length = 0;
    int fade = 0;
    bool reversed = false;
};

inline SliceWindow sliceWindowFor(int mode, int loopLength, int sliceLength, int fadeLength, float rate) noexcept
{
    const auto s = sliceLength < 8 ? 8 : std::min(sliceLength, loopLength);
    SliceWindow window{0, loopLength, fadeLength, false};

    switch (mode)
    {
    case 0: // Slow: the edge fade follows the playback rate
        window.fade = std::max(2, static_cast<int>(EngineMath::roundFloat(static_cast<float>(fadeLength) *
                                                                          std::clamp(rate, 0.05f, 4.0f))));
        break;
    case 1:
        window.reversed = true;
        break;
    case 3: // Stutter loops the last slice of its window
        window.start = std::max(0, loopLength - s);
        window.length = s;
        window.fade = std::min(s / 4, fadeLength);
        break;
    case 4: // Repeat loops the first
        window.length = s;
        window.fade = std::min(s / 4, fadeLength);
        break;
    default:
        break;
    }

    return window;
}
