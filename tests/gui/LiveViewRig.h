#pragma once

// The panel over a live processor that a host plays: a transport at a set tempo (4/4 unless set otherwise), input
// through processBlock, and the panel ticked every 50 ms of audio on the test clock, so what the views draw comes
// from the real engine. The left output of every block is kept.
// No gtest in here: the snapshot program uses it too.
#include "PanelMaths.h"
#include "gui/GuiTestSupport.h"
#include "views/ViewSections.h"

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace LiveView
{
// A host transport that moves on by what was processed. Restarting it at a position is a jump.
class PlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(playing);
        info.setBpm(bpm);
        info.setTimeSignature(TimeSignature{numerator, 4});
        info.setTimeInSamples(samples);
        info.setPpqPosition(static_cast<double>(samples) * bpm / (60.0 * sampleRate));
        return info;
    }

    double sampleRate = 48000.0;
    double bpm = 120.0;
    int numerator = 4; // quarter notes per bar
    bool playing = true;
    juce::int64 samples = 0;
};

class Rig
{
public:
    static constexpr int blockSize = 240;

    explicit Rig(int width = 900, int height = 660, double sampleRate = 48000.0, double bpm = 120.0,
                 bool onDesktop = false)
        : fixture(width, height, onDesktop)
    {
        head.sampleRate = sampleRate;
        head.bpm = bpm;
        processor().setPlayHead(&head);
        processor().prepareToPlay(sampleRate, blockSize);
        buffer.setSize(2, blockSize);
        fixture.tick(); // the views' first tick only starts their clocks
    }

    ~Rig() { processor().setPlayHead(nullptr); }

    HalvorineAudioProcessor& processor() { return fixture.processor(); }
    HalvorineGUI& panel() { return fixture.panel(); }
    EngineDisplayState& display() { return processor().displayState; }
    void set(const juce::String& parameterId, float plainValue) { fixture.setParameter(parameterId, plainValue); }

    // Seconds of audio since the rig started, and at the panel's last tick.
    double seconds() const { return static_cast<double>(played) / head.sampleRate; }
    double lastTickSeconds() const { return static_cast<double>(played - sinceTick) / head.sampleRate; }

    // Plays the input (a function of the rig's time in seconds) through the processor, one 50 ms panel tick per
    // 50 ms of audio. The output of the last block is kept.
    void play(double duration, const std::function<float(double)>& input)
    {
        const auto blocks = static_cast<juce::int64>(std::llround(duration * head.sampleRate / blockSize));
        const auto samplesPerTick = static_cast<juce::int64>(std::llround(head.sampleRate * 0.05));

        for (juce::int64 b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto v = input(static_cast<double>(played + i) / head.sampleRate);
                buffer.setSample(0, i, v);
                buffer.setSample(1, i, v);
            }

            processor().processBlock(buffer, midi);
            output.insert(output.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize);
            head.samples += blockSize;
            played += blockSize;
            sinceTick += blockSize;

            if (sinceTick >= samplesPerTick)
            {
                sinceTick -= samplesPerTick;

                if (fixture.hasPanel())
                    fixture.tick(); // 50 ms on the test clock
                else
                    clock.advance(50.0);
            }
        }
    }

    // The host stops calling the processor; the panel ticks on.
    void idle(double duration) { fixture.tick(static_cast<int>(std::lround(duration / 0.05))); }

    // The host jumps to a position (in quarter notes) and plays on from there.
    void locate(double quarterNotes)
    {
        head.samples = static_cast<juce::int64>(std::llround(quarterNotes * 60.0 / head.bpm * head.sampleRate));
    }

    // The whole panel as a user sees it.
    juce::Image render() { return fixture.render(); }

    // Where the current mode's view draws inside the panel.
    juce::Rectangle<float> viewArea()
    {
        const auto s = panel().scaled(1.0f);
        return PanelMaths::screenRect(
            PanelMaths::displayLayout(HalvorineGUITestAccess::displayArea(panel()), s).screenArea, s);
    }

    // The editor closes and opens again over the same processor; opened, its views take their first tick.
    void closeEditor() { fixture.closePanel(); }
    void openEditor(int width = 900, int height = 660)
    {
        fixture.openPanel(width, height);
        fixture.tick();
    }

    GuiTest::ScopedTestClock clock;
    GuiTest::PanelFixture fixture;
    PlayHead head;
    std::vector<float> output; // the left output of every sample played

private:
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::int64 played = 0, sinceTick = 0;
};

// A musical input: a quiet tone and a decaying burst on every beat.
inline float music(double seconds, double bpm = 120.0)
{
    const auto beats = seconds * bpm / 60.0;
    const auto beat = beats - std::floor(beats);
    const auto burst = 0.7 * std::exp(-beat * 6.0) * std::sin(seconds * juce::MathConstants<double>::twoPi * 97.0);
    const auto tone = 0.12 * std::sin(seconds * juce::MathConstants<double>::twoPi * 3.1);
    return static_cast<float>(burst + tone);
}

// A measured value for a report, to a fixed number of decimals.
inline std::string fixed(double value, int decimals = 2)
{
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(decimals);
    out << value;
    return out.str();
}
} // namespace LiveView
