/*
 * Reduces mono input to low/high envelopes at two rates and keeps them in rings and a per-bar grid
 * for display. prepare fits both decimations to the sample rate, so it comes before the pushes. A
 * push folds its sample into the step under way; when the counter reaches the decimation, the step
 * is clamped, stored and restarted. A finished bar-view step goes to the record first and then,
 * while the transport plays, to the cell at its musical position. Counters and envelopes are
 * updated by separate loads and stores, which relies on there being one writing thread.
 */
#include "EngineDisplayState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// A finished step as the picture keeps it: within -1 ... 1 (an infinite value at its end of the range), -0 as 0
// so that the order the samples were folded in never shows, and a step that held nothing (only NaN) as silence.
EngineDisplayState::Envelope published(float low, float high) noexcept
{
    // An untouched step still holds infinity above -infinity, so it fails this test and becomes 0,
    // 0.
    if (!(low <= high))
        return {};

    // 0 and -0 compare equal, so fold keeps whichever came first; adding 0.0f turns either into 0.
    return {juce::jlimit(-1.0f, 1.0f, low) + 0.0f, juce::jlimit(-1.0f, 1.0f, high) + 0.0f};
}

// A NaN compares false both ways and so is left out.
void fold(std::atomic<float>& low, std::atomic<float>& high, float from, float to) noexcept
{
    // Both bounds are tested independently, because the first sample of an empty step has to set
    // low and high alike.
    if (from < low.load(relaxed))
        low.store(from, relaxed);

    if (to > high.load(relaxed))
        high.store(to, relaxed);
}

// A double outside float's range would be undefined to convert; saturate instead.
float toFloatSaturated(double value) noexcept
{
    // Infinities end at the largest float of their sign, while NaN stays NaN.
    constexpr double limit = std::numeric_limits<float>::max();
    return static_cast<float>(std::isnan(value) ? value : juce::jlimit(-limit, limit, value));
}

// Samples per step, rounded and at least 1: 48000 Hz gives 64 at 750 updates a second and 267 at
// 180.
int decimationFor(double sampleRate, double updatesPerSecond) noexcept
{
    // Bounded before the conversion so an absurd rate cannot overflow the int.
    const double samples = juce::jlimit(1.0, 1.0e9, std::round(sampleRate / updatesPerSecond));
    return static_cast<int>(samples);
}
} // namespace

EngineDisplayState::EngineDisplayState() noexcept
{
    // The arrays have no initialisers in the class, and before C++20 a default-constructed
    // std::atomic holds no usable value.
    for (auto* values : {&scopeLow, &scopeHigh})
        for (auto& value : *values)
            value.store(0.0f, relaxed);

    for (auto* values : {&recordLow, &recordHigh})
        for (auto& value : *values)
            value.store(0.0f, relaxed);

    clearBarView();
}

void EngineDisplayState::prepare(double newSampleRate) noexcept
{
    // The bar view divides by this rate, so zero, negative and non-finite rates must not get
    // through.
    const double rate = (std::isfinite(newSampleRate) && newSampleRate > 1.0) ? newSampleRate : 44100.0;
    sampleRate.store(rate, relaxed);

    warpSpeed.store(1.0f, relaxed);
    warpReserveMs.store(0.0f, relaxed);

    scopeDecimation.store(decimationFor(rate, 180.0), relaxed);
    const auto barDecimation = decimationFor(rate, 750.0);
    barViewDecimation.store(barDecimation, relaxed);
    scopeCounter.store(0, relaxed);
    barViewCounter.store(0, relaxed);
    scopeWriteIndex.store(0, relaxed);

    // Infinity for low and -infinity for high let the first real sample replace both bounds.
    for (auto* step : {&scopeStepLow, &barStepLow})
        step->store(none, relaxed);

    for (auto* step : {&scopeStepHigh, &barStepHigh})
        step->store(-none, relaxed);

    for (auto* values : {&scopeLow, &scopeHigh})
        for (auto& value : *values)
            value.store(0.0f, relaxed);

    // The count and barViewCounter together form the sample clock of samplesSincePrepare. Loop
    // passes and the Engage press are positions on that clock, so they are dropped when it
    // restarts.
    recordCount.store(0, relaxed);
    loopPasses.clear();
    engagePress.store(-1, relaxed);
    // Derived from the rounded decimation, not from 750: at 44100 Hz the decimation is 59 and the
    // rate about 747.5 steps a second.
    recordRate.store(rate / static_cast<double>(barDecimation), relaxed);

    for (auto* values : {&recordLow, &recordHigh})
        for (auto& value : *values)
            value.store(0.0f, relaxed);

    clearBarView();
}

void EngineDisplayState::pushScopeSample(float mono) noexcept
{
    // Folded before counting, so the sample that completes a step belongs to it.
    fold(scopeStepLow, scopeStepHigh, mono, mono);
    const int counter = scopeCounter.load(relaxed) + 1;

    if (counter < scopeDecimation.load(relaxed))
    {
        scopeCounter.store(counter, relaxed);
        return;
    }

    scopeCounter.store(0, relaxed);
    const auto step = published(scopeStepLow.load(relaxed), scopeStepHigh.load(relaxed));
    scopeStepLow.store(none, relaxed);
    scopeStepHigh.store(-none, relaxed);

    const int index = scopeWriteIndex.load(relaxed);
    scopeLow[static_cast<size_t>(index)].store(step.low, relaxed);
    scopeHigh[static_cast<size_t>(index)].store(step.high, relaxed);
    // After the increment the index names the oldest slot, which is where getScopeStep starts
    // reading.
    scopeWriteIndex.store((index + 1) % scopeSize, relaxed);
}

void EngineDisplayState::pushBarViewSample(float mono, const TransportSnapshot& snapshot, int sampleOffsetInBlock,
                                           juce::int64 historyWriteCount) noexcept
{
    fold(barStepLow, barStepHigh, mono, mono);
    const int counter = barViewCounter.load(relaxed) + 1;

    if (counter < barViewDecimation.load(relaxed))
    {
        barViewCounter.store(counter, relaxed);
        return;
    }

    barViewCounter.store(0, relaxed);
    const auto step = published(barStepLow.load(relaxed), barStepHigh.load(relaxed));
    barStepLow.store(none, relaxed);
    barStepHigh.store(-none, relaxed);

    const auto n = recordCount.load(relaxed);
    // Masking works as a modulo because recordSize is a power of two: step 32768 lands in slot 0
    // again.
    const auto slot = static_cast<size_t>(static_cast<juce::uint64>(n) & (recordSize - 1));
    recordLow[slot].store(step.low, relaxed);
    recordHigh[slot].store(step.high, relaxed);
    recordCount.store(n + 1, relaxed);

    // Comes after the record is written, since this call may return early, for instance while the
    // transport is stopped.
    writeBarView(step, snapshot, sampleOffsetInBlock, historyWriteCount);
}

int EngineDisplayState::samplesBeforeNextKeptValue() const noexcept
{
    // A push keeps a value when its count reaches the decimation.
    const int scope = scopeDecimation.load(relaxed) - 1 - scopeCounter.load(relaxed);
    // With a decimation of 64 and a count of 60, three samples may pass; the fourth push completes
    // the step.
    const int bar = barViewDecimation.load(relaxed) - 1 - barViewCounter.load(relaxed);
    return std::max(0, std::min(scope, bar));
}

void EngineDisplayState::skipSamples(int n, float low, float high) noexcept
{
    // n must not exceed samplesBeforeNextKeptValue, because nothing here stores a step that has
    // become due.
    scopeCounter.store(scopeCounter.load(relaxed) + n, relaxed);
    barViewCounter.store(barViewCounter.load(relaxed) + n, relaxed);
    fold(scopeStepLow, scopeStepHigh, low, high);
    fold(barStepLow, barStepHigh, low, high);
}

void EngineDisplayState::writeBarView(Envelope step, const TransportSnapshot& snapshot, int sampleOffsetInBlock,
                                      juce::int64 historyWriteCount) noexcept
{
    // While stopped, the cells, phase and bar index keep their last values.
    if (!snapshot.isPlaying)
        return;

    // The floor keeps the divisions by q away from zero and negative bar lengths.
    const double q = std::max(snapshot.quarterNotesPerBar, 0.25);
    if (!std::isfinite(q)) // std::max lets a NaN bar length through
        return;

    const double bpm = (std::isfinite(snapshot.bpm) && snapshot.bpm > 1.0) ? snapshot.bpm : 120.0;
    // At 120 bpm and 48000 Hz a quarter note lasts 24000 samples.
    const double quarterNotesPerSample = bpm / (sampleRate.load(relaxed) * 60.0);

    // Without a host position, the samples recorded since the transport restarted stand in for it.
    double position = 0.0;
    if (snapshot.ppqValid && std::isfinite(snapshot.ppqPosition))
        position = static_cast<double>(std::max(sampleOffsetInBlock, 0)) * quarterNotesPerSample + snapshot.ppqPosition;
    else
        position = static_cast<double>(historyWriteCount > 0 ? historyWriteCount - 1 : 0) * quarterNotesPerSample;

    if (!std::isfinite(position))
        return;

    // A bar number beyond int64 cannot be converted, let alone indexed.
    const double barFloor = std::floor(position / q);
    constexpr double int64Limit = 9223372036854775808.0; // 2^63
    // The upper bound is exclusive because 2^63 itself does not fit, while -2^63 does.
    if (!(barFloor >= -int64Limit && barFloor < int64Limit))
        return;

    const auto bar = static_cast<juce::int64>(barFloor);
    // Flooring also places positions before zero: position -1 in a bar of 4 gives bar -1, offset 3
    // and phase 0.75.
    double offsetInBar = position - barFloor * q;
    if (offsetInBar < 0.0)
        offsetInBar += q;

    double phase = offsetInBar / q;
    phase = std::isfinite(phase) ? juce::jlimit(0.0, 1.0, phase) : 0.0;

    const int row = rowForBar(bar);
    auto& lows = barViewLow[static_cast<size_t>(row)];
    auto& highs = barViewHigh[static_cast<size_t>(row)];

    // Bars 32 apart share a row, so a new bar empties it first. Only the latest bar is remembered:
    // returning to an earlier one starts its row afresh, while repeating the same bar overwrites
    // it cell by cell.
    if (!barViewRowValid.load(relaxed) || bar != barViewRowBar.load(relaxed))
    {
        for (int c = 0; c < barViewCells; ++c)
        {
            lows[static_cast<size_t>(c)].store(emptyCell, relaxed);
            highs[static_cast<size_t>(c)].store(emptyCell, relaxed);
        }

        barViewLastCell.store(-1, relaxed);
        barViewRowBar.store(bar, relaxed);
        barViewRowValid.store(true, relaxed);
    }

    // Phase can round up to exactly 1, for example just before position zero, which would give
    // cell 384; the clamp keeps it in 383.
    const int cell = juce::jlimit(0, barViewCells - 1, static_cast<int>(std::floor(phase * barViewCells)));
    const int flat = row * barViewCells + cell;

    // A cell takes the envelope of the step that reaches it first in this bar and widens by each step after it
    // that lands in it. Where one step passes over cells (bars shorter than 384 steps), those take the envelope of
    // the step that passed over them; a wider gap (the transport started mid-bar) stays empty.
    const auto value = published(step.low, step.high);
    const auto lastFlat = barViewLastCell.load(relaxed);
    auto& low = lows[static_cast<size_t>(cell)];
    auto& high = highs[static_cast<size_t>(cell)];

    if (flat != lastFlat)
    {
        const auto lastCell = lastFlat < 0 ? -1 : lastFlat - row * barViewCells;
        // With 64 samples a step, 48000 Hz, 120 bpm and a bar of 4, this is 0.256, so about four
        // steps share a cell. A bar of 0.25 gives 4.096, so steps do pass over cells.
        const auto cellsPerUpdate =
            static_cast<double>(barViewDecimation.load(relaxed)) * quarterNotesPerSample / q * barViewCells;

        // The limit is one more than the rounded-up stride: at 4.096 cells a step, a distance of
        // up to 6 is filled and a larger one left empty. A backward move fills nothing.
        if (lastCell < cell - 1 && static_cast<double>(cell - lastCell) <= std::ceil(cellsPerUpdate) + 1.0)
            for (int skipped = lastCell + 1; skipped < cell; ++skipped)
            {
                lows[static_cast<size_t>(skipped)].store(value.low, relaxed);
                highs[static_cast<size_t>(skipped)].store(value.high, relaxed);
            }

        // Stored rather than folded, because the cell may hold emptyCell, whose 2 would stay as
        // the high value, or input from an earlier pass of the same bar.
        low.store(value.low, relaxed);
        high.store(value.high, relaxed);
        barViewLastCell.store(flat, relaxed);
    }
    else
    {
        fold(low, high, value.low, value.high);
    }

    barPhase.store(static_cast<float>(phase), relaxed);
    quarterNotesPerBar.store(toFloatSaturated(q), relaxed);
    barIndex.store(bar, relaxed);
}

void EngineDisplayState::clearBarView() noexcept
{
    for (auto* cells : {&barViewLow, &barViewHigh})
        for (auto& row : *cells)
            for (auto& cell : row)
                cell.store(emptyCell, relaxed);

    barPhase.store(0.0f, relaxed);
    quarterNotesPerBar.store(4.0f, relaxed);
    barIndex.store(0, relaxed);
    barViewLastCell.store(-1, relaxed);
    barViewRowBar.store(0, relaxed);
    // Bar 0 is a real bar number, so barViewRowBar alone cannot tell that no row has been started.
    barViewRowValid.store(false, relaxed);
}

void EngineDisplayState::setPlayheadPosition(float position) noexcept
{
    // Checked before clamping, since a NaN would pass through the comparisons of jlimit.
    playheadPosition.store(std::isfinite(position) ? juce::jlimit(0.0f, 1.0f, position) : 0.0f, relaxed);
}

void EngineDisplayState::setHostBpm(double bpm) noexcept
{
    hostBpm.store(toFloatSaturated(bpm), relaxed);
}

EngineDisplayState::Envelope EngineDisplayState::getScopeStep(int index) const noexcept
{
    // With a write index of 100, index 0 reads slot 100, the oldest, and index 383 wraps to slot
    // 99, the newest.
    const auto slot =
        static_cast<size_t>((juce::jlimit(0, scopeSize - 1, index) + scopeWriteIndex.load(relaxed)) % scopeSize);
    return {scopeLow[slot].load(relaxed), scopeHigh[slot].load(relaxed)};
}

EngineDisplayState::Envelope EngineDisplayState::getBarViewCell(int row, int cell) const noexcept
{
    const auto r = static_cast<size_t>(juce::jlimit(0, barViewRows - 1, row));
    const auto c = static_cast<size_t>(juce::jlimit(0, barViewCells - 1, cell));
    return {barViewLow[r][c].load(relaxed), barViewHigh[r][c].load(relaxed)};
}

int EngineDisplayState::rowForBar(juce::int64 bar) noexcept
{
    // The remainder takes the sign of the bar in C++: bar -1 gives -1, which becomes row 31.
    const auto row = static_cast<int>(bar % barViewRows);
    return row < 0 ? row + barViewRows : row;
}
