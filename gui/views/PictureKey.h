#pragma once

#include <juce_core/juce_core.h>

class EngineDisplayState;

// A fingerprint of everything a view's picture is drawn from, taken on each tick: while it stays the same the
// picture does, and the screen need not be painted again. Levels that only fade something (a visibility, a flash)
// are rounded to steps too fine to see, so a fade creeping towards its end stops counting as movement.
class PictureKey
{
public:
    PictureKey& add(double value) noexcept;
    PictureKey& add(float value) noexcept { return add(static_cast<double>(value)); }
    PictureKey& add(juce::int64 value) noexcept;
    PictureKey& add(int value) noexcept { return add(static_cast<juce::int64>(value)); }
    PictureKey& add(bool value) noexcept { return add(static_cast<juce::int64>(value ? 1 : 0)); }
    PictureKey& addLevel(float level) noexcept;
    PictureKey& addValues(const float* values, int count) noexcept;

    // The input record over the last seconds as a picture shows it, relative to its newest step: input that goes
    // on arriving silent leaves this unchanged.
    PictureKey& addRecordTail(const EngineDisplayState& display, double seconds) noexcept;
    // The scope ring, oldest step first.
    PictureKey& addScope(const EngineDisplayState& display) noexcept;
    // Every cell of the bar view.
    PictureKey& addBarView(const EngineDisplayState& display) noexcept;

    bool operator==(const PictureKey& other) const noexcept { return hash == other.hash; }
    bool operator!=(const PictureKey& other) const noexcept { return hash != other.hash; }

private:
    PictureKey& addBits(juce::uint64 bits) noexcept;
    // A step's low and high as one value: the display's values are finite, with no -0.
    PictureKey& addPair(float low, float high) noexcept;

    juce::uint64 hash = 0xcbf29ce484222325ull;
};
