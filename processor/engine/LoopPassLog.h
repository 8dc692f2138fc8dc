#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// What the looping modes play, for the panel's pictures: each time the engine starts playing a captured window (or
// a slice of one) from its beginning, a pass, with where that audio lies in the input. Positions count input
// samples since the display was prepared (EngineDisplayState::samplesSincePrepare), so a picture can find a pass's
// audio in the input record. One writer (the audio thread); readers on the message thread. Each value is its own
// atomic and the count is published after the pass it adds, so a reader sees a pass whole unless the writer has
// gone round the whole log since it read the count.
class LoopPassLog
{
public:
    static constexpr int size = 64;
    static_assert((size & (size - 1)) == 0, "the log wraps by masking");

    struct Pass
    {
        juce::int64 start = 0;       // input sample at which the pass began to play (a Repeat slice of the window
                                     // being recorded: the window's start, where the slice is heard live; published
                                     // then, before the slice is all in)
        juce::int64 windowStart = 0; // input sample of the first frame of the captured window it plays
        int windowLength = 0;        // frames of that window
        int sliceStart = 0;          // frames into the window where what loops begins
        int sliceLength = 0;         // frames that loop: the whole window outside Stutter and Repeat
    };

    LoopPassLog() noexcept { clear(); }

    // Audio thread, or prepare while processing is stopped.
    void clear() noexcept
    {
        count.store(0, std::memory_order_release);
        for (size_t i = 0; i < static_cast<size_t>(size); ++i)
            write(i, {});
    }

    void add(const Pass& pass) noexcept
    {
        const auto n = count.load(std::memory_order_relaxed);
        write(slot(n), pass);
        count.store(n + 1, std::memory_order_release);
    }

    // Any thread. Passes since the last clear; pass n (0 the first) is only that pass while n lies within the last
    // `size` passes.
    juce::int64 getCount() const noexcept { return count.load(std::memory_order_acquire); }

    Pass get(juce::int64 n) const noexcept
    {
        const auto& e = entries[slot(n)];
        return {e.start.load(relaxed), e.windowStart.load(relaxed), e.windowLength.load(relaxed),
                e.sliceStart.load(relaxed), e.sliceLength.load(relaxed)};
    }

private:
    static constexpr auto relaxed = std::memory_order_relaxed;

    struct Entry
    {
        std::atomic<juce::int64> start{0}, windowStart{0};
        std::atomic<int> windowLength{0}, sliceStart{0}, sliceLength{0};
    };

    static size_t slot(juce::int64 n) noexcept
    {
        return static_cast<size_t>(static_cast<juce::uint64>(n) & (size - 1));
    }

    void write(size_t i, const Pass& pass) noexcept
    {
        auto& e = entries[i];
        e.start.store(pass.start, relaxed);
        e.windowStart.store(pass.windowStart, relaxed);
        e.windowLength.store(pass.windowLength, relaxed);
        e.sliceStart.store(pass.sliceStart, relaxed);
        e.sliceLength.store(pass.sliceLength, relaxed);
    }

    std::array<Entry, size> entries;
    std::atomic<juce::int64> count{0};

    JUCE_DECLARE_NON_COPYABLE(LoopPassLog)
};
