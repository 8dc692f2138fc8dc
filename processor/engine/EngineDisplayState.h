#pragma once

#include "LoopPassLog.h"
#include "TransportSnapshot.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <limits>

// What the engine publishes for the panel's views. The audio thread (or prepareToPlay while
// processing is stopped) is the only writer; the panel reads on its timer without a lock.
// Every value is its own relaxed atomic: each read is whole, the set is not one snapshot (a reader may see a
// step's low from one write and its high from the next).
//
// The scope, the input record and the bar view keep the lowest and highest mono input of each step, every sample
// folded in: a wave drawn from them shows what the audio was, where one sample per step would alias (a steady
// tone drawn as a slow wave).
class EngineDisplayState
{
public:
    // The lowest and highest input of a step, each within -1 ... 1.
    struct Envelope
    {
        float low = 0.0f, high = 0.0f;

        friend bool operator==(Envelope a, Envelope b) noexcept { return a.low == b.low && a.high == b.high; }
        friend bool operator!=(Envelope a, Envelope b) noexcept { return !(a == b); }
    };

    static constexpr int scopeSize = 384;
    static constexpr int barViewRows = 32;
    static constexpr int barViewCells = 384;
    // A bar-view cell that no input has reached in its bar; input values lie within -1 ... 1.
    static constexpr float emptyCell = 2.0f;
    static bool holdsInput(Envelope cell) noexcept { return cell.low <= 1.0f && cell.high <= 1.0f; }
    // The input record: one step per bar-view step, whether or not a host plays, so that a picture can show the
    // input of any span it draws (at 750 steps a second, about 43 s).
    static constexpr int recordSize = 32768;
    static_assert((recordSize & (recordSize - 1)) == 0, "the record wraps by masking");

    EngineDisplayState() noexcept;

    // Decimations for the sample rate, counters and scope restarted, bar view cleared, Warp idle.
    void prepare(double sampleRate) noexcept;

    //==============================================================================
    // Audio thread, once per sample with the sanitised mono input: folded into the scope's step, which is kept
    // when its count reaches the decimation. A NaN is left out; a step with nothing else in it reads silence.
    void pushScopeSample(float mono) noexcept;
    // Folds the input into the bar-view step and, when the step is due, records it and writes the bar view.
    // historyWriteCount: frames recorded since the last transport restart.
    void pushBarViewSample(float mono, const TransportSnapshot& snapshot, int sampleOffsetInBlock,
                           juce::int64 historyWriteCount) noexcept;
    // One bar-view step: its cell takes the step's envelope on arrival and widens by the steps after it.
    void writeBarView(Envelope step, const TransportSnapshot& snapshot, int sampleOffsetInBlock,
                      juce::int64 historyWriteCount) noexcept;
    void clearBarView() noexcept;
    // For runs of samples that skip the two pushes above: how many samples may pass before one of them
    // would keep a step, and the pushes of n samples that keep none, whose lowest and highest input the caller
    // found on the way (an empty run passes low above high).
    int samplesBeforeNextKeptValue() const noexcept;
    void skipSamples(int n, float low, float high) noexcept;

    void setPlayheadPosition(float position) noexcept; // stored clamped to 0 ... 1, non-finite as 0
    void setWarpSpeed(float speed) noexcept { warpSpeed.store(speed, std::memory_order_relaxed); }
    void setWarpReserveMs(float ms) noexcept { warpReserveMs.store(ms, std::memory_order_relaxed); }
    void setHostBpm(double bpm) noexcept; // the block's tempo, stored as float
    void setHostIsPlaying(bool playing) noexcept { hostIsPlaying.store(playing, std::memory_order_relaxed); }

    //==============================================================================
    // Any thread. Index 0 is the oldest scope step, 383 the newest; out-of-range indices clamp.
    Envelope getScopeStep(int index) const noexcept;
    // Row and cell clamp to the grid. The row of a bar is rowForBar(bar). A cell that no input has reached in its
    // bar reads emptyCell for both values (see holdsInput).
    Envelope getBarViewCell(int row, int cell) const noexcept;
    static int rowForBar(juce::int64 bar) noexcept;

    float getPlayheadPosition() const noexcept { return playheadPosition.load(std::memory_order_relaxed); }
    float getWarpSpeed() const noexcept { return warpSpeed.load(std::memory_order_relaxed); }
    float getWarpReserveMs() const noexcept { return warpReserveMs.load(std::memory_order_relaxed); }
    float getHostBpm() const noexcept { return hostBpm.load(std::memory_order_relaxed); }
    bool getHostIsPlaying() const noexcept { return hostIsPlaying.load(std::memory_order_relaxed); }
    float getBarPhase() const noexcept { return barPhase.load(std::memory_order_relaxed); }
    float getQuarterNotesPerBar() const noexcept { return quarterNotesPerBar.load(std::memory_order_relaxed); }
    juce::int64 getBarIndex() const noexcept { return barIndex.load(std::memory_order_relaxed); }

    // The input record: steps written since prepare (the newest is number count - 1), and step number n, which
    // is only that step while n lies within the last recordSize steps. Steps per second: the sample rate over
    // the bar-view decimation.
    juce::int64 getRecordCount() const noexcept { return recordCount.load(std::memory_order_relaxed); }
    Envelope getRecordStep(juce::int64 n) const noexcept
    {
        const auto slot = static_cast<size_t>(static_cast<juce::uint64>(n) & (recordSize - 1));
        return {recordLow[slot].load(std::memory_order_relaxed), recordHigh[slot].load(std::memory_order_relaxed)};
    }
    double getRecordRate() const noexcept { return recordRate.load(std::memory_order_relaxed); }

    //==============================================================================
    // The engine's moments, in input samples since prepare: samples pushed so far (audio thread), the looping
    // modes' passes, and the last press of Engage that the engine took (-1 before the first).
    juce::int64 samplesSincePrepare() const noexcept
    {
        return recordCount.load(std::memory_order_relaxed) * barViewDecimation.load(std::memory_order_relaxed) +
               barViewCounter.load(std::memory_order_relaxed);
    }
    // Any thread: the input sample just after the newest recorded value's step, where the record's "now" lies.
    juce::int64 getRecordEndSample() const noexcept
    {
        return recordCount.load(std::memory_order_relaxed) * barViewDecimation.load(std::memory_order_relaxed);
    }
    LoopPassLog& getLoopPasses() noexcept { return loopPasses; }
    const LoopPassLog& getLoopPasses() const noexcept { return loopPasses; }
    void setEngagePress(juce::int64 sample) noexcept { engagePress.store(sample, std::memory_order_relaxed); }
    juce::int64 getEngagePress() const noexcept { return engagePress.load(std::memory_order_relaxed); }

    int getScopeWriteIndex() const noexcept { return scopeWriteIndex.load(std::memory_order_relaxed); }
    int getScopeDecimation() const noexcept { return scopeDecimation.load(std::memory_order_relaxed); }
    int getBarViewDecimation() const noexcept { return barViewDecimation.load(std::memory_order_relaxed); }

private:
    using Cells = std::array<std::array<std::atomic<float>, barViewCells>, barViewRows>;
    static constexpr float none = std::numeric_limits<float>::infinity();

    std::array<std::atomic<float>, scopeSize> scopeLow, scopeHigh;
    std::atomic<int> scopeWriteIndex{0};
    std::atomic<int> scopeDecimation{128};
    std::atomic<int> scopeCounter{0};
    // The steps under way (engine only): the lowest and highest input so far, none and -none while empty.
    std::atomic<float> scopeStepLow{none}, scopeStepHigh{-none};
    std::atomic<int> barViewDecimation{64};
    std::atomic<int> barViewCounter{0};
    std::atomic<float> barStepLow{none}, barStepHigh{-none};
    std::atomic<float> playheadPosition{0.0f};
    Cells barViewLow, barViewHigh;
    std::atomic<float> barPhase{0.0f};
    std::atomic<float> quarterNotesPerBar{4.0f};
    std::atomic<juce::int64> barIndex{0};
    std::atomic<int> barViewLastCell{-1};
    std::atomic<juce::int64> barViewRowBar{0};
    std::atomic<bool> barViewRowValid{false};
    std::atomic<float> warpSpeed{1.0f};
    std::atomic<float> warpReserveMs{0.0f};
    std::atomic<float> hostBpm{120.0f};
    std::atomic<bool> hostIsPlaying{false};
    // The rate the bar view turns samples into quarter notes with; 44100 until prepared.
    std::atomic<double> sampleRate{44100.0};
    std::array<std::atomic<float>, recordSize> recordLow, recordHigh;
    std::atomic<juce::int64> recordCount{0};
    std::atomic<double> recordRate{44100.0 / 64.0};
    LoopPassLog loopPasses;
    std::atomic<juce::int64> engagePress{-1};

    JUCE_DECLARE_NON_COPYABLE(EngineDisplayState)
};
