#pragma once

// The click measure shared by the audits that run the whole processor or the loaded bundle: the same
// signals, the same measure and the same tolerance as the engine's own audit, so their numbers compare.
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace clickmeasure
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int afterEventSamples = 30000; // 0.625 s: past a Tape Start of one window

// Where the event lands. On the beat after 1 s, where the engine's own audit measures: every source sits at a
// period edge there, and the 110 Hz sine and its copies a whole window back all cross zero, so a cut between
// them can hide. Off the beat, 1 s + 20000 samples: five sixths into a 1/4 window at 120 bpm, a third into a
// 1/16 slice, the sine at -0.43.
enum class EventPoint
{
    onTheBeat,
    offTheBeat
};

inline int warmUpFor(EventPoint point)
{
    return point == EventPoint::onTheBeat ? 48000 : 68000; // loops, history and a Warp reserve are running
}

inline const char* nameOf(EventPoint point)
{
    return point == EventPoint::onTheBeat ? "OnTheBeat" : "OffTheBeat";
}

enum class Signal
{
    sine,
    noise
};

inline const char* nameOf(Signal signal)
{
    return signal == Signal::sine ? "sine" : "noise";
}

// A 110 Hz sine at half scale, or seeded white noise at half scale, the same for every run.
inline float inputSample(Signal signal, juce::int64 frame)
{
    if (signal == Signal::sine)
        return 0.5f * static_cast<float>(std::sin(juce::MathConstants<double>::twoPi * 110.0 *
                                                  static_cast<double>(frame) / sampleRate));

    auto h = static_cast<juce::uint32>(frame) * 2654435761u + 0x9E3779B9u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return (static_cast<float>(h & 0xFFFFFF) / 16777215.0f * 2.0f - 1.0f) * 0.5f;
}

// One run's left input and both outputs, sample by sample.
struct Recording
{
    std::vector<float> inLeft, outLeft, outRight;

    void clear()
    {
        inLeft.clear();
        outLeft.clear();
        outRight.clear();
    }
};

struct Measured
{
    float inputStep = 0.0f;  // the input's largest sample-to-sample step over the whole run
    float outputStep = 0.0f; // the output's largest step from the event on, either channel
    float inputPeak = 0.0f;  // the input's largest magnitude over the whole run
    float outputPeak = 0.0f; // the output's largest magnitude from the event on, either channel
};

inline Measured measure(const Recording& r, size_t eventAt)
{
    Measured m;

    for (size_t i = 1; i < r.inLeft.size(); ++i)
        m.inputStep = std::max(m.inputStep, std::abs(r.inLeft[i] - r.inLeft[i - 1]));

    for (size_t i = std::max<size_t>(eventAt, 1); i < r.outLeft.size(); ++i)
        m.outputStep = std::max(
            {m.outputStep, std::abs(r.outLeft[i] - r.outLeft[i - 1]), std::abs(r.outRight[i] - r.outRight[i - 1])});

    for (const auto v : r.inLeft)
        m.inputPeak = std::max(m.inputPeak, std::abs(v));

    for (size_t i = eventAt; i < r.outLeft.size(); ++i)
        m.outputPeak = std::max({m.outputPeak, std::abs(r.outLeft[i]), std::abs(r.outRight[i])});

    return m;
}

// The largest gain the mix compensation gives at a mix of m (0 to 1): uncorrelated halves are raised by up to
// 3 dB at 50 %; at 0 and 100 % it is off.
inline float compensationBound(float m)
{
    if (m <= 0.0005f || m >= 0.9995f)
        return 1.0f;

    return std::min(1.4142135f, 1.0f / std::sqrt((1.0f - m) * (1.0f - m) + m * m));
}

// A fade between two sounds stays inside their envelopes: on a sine, whose every copy the engine plays has the
// input's peak, the output's peak stays within a tenth of the input's (times what the mix compensation adds).
// A frozen offset faded out passes the step measure and fails this one: it swings the output past both.
inline float allowedPeak(const Measured& m, float compensation = 1.0f)
{
    return 1.1f * m.inputPeak * compensation;
}

// A crossfade or ramp of at least the shortest the product uses (1.5 ms gate, 2 ms crossfade) moves a
// 110 Hz sine by no more than its own slope plus the slope of the fade over the signal's amplitude:
// 0.5 × 1.5 / 72 samples ≈ 0.01. The input step allows for the readers' speed changes (up to 1.45 × real
// time in Warp).
inline float allowedStep(const Measured& m)
{
    return 1.5f * m.inputStep + 0.012f;
}

// Prints the case's line and answers whether it passes: an intended cut is measured and reported, not judged.
inline bool report(const std::string& name, Signal signal, EventPoint point, const Measured& m, bool intendedCut)
{
    const auto withinTolerance = m.outputStep <= allowedStep(m);
    const auto verdict = withinTolerance ? "ok" : (intendedCut ? "cut" : "CLICK");
    std::printf("%-5s %-10s %-48s input %.4f output %.4f %s\n", nameOf(signal), nameOf(point), name.c_str(),
                m.inputStep, m.outputStep, verdict);
    return withinTolerance || intendedCut;
}
} // namespace clickmeasure
