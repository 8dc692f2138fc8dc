// The events a host cannot reach through its one program: preset loads, undo, redo and a state restore, called
// between blocks on the whole processor. The output around the event must not step further from one sample to
// the next than the input itself does (a click).
#include "HalvorineAudioProcessor.h"

#include "FactoryPresets.h"
#include "helpers/ClickMeasure.h"
#include "helpers/StateBlocks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using namespace clickmeasure;

// Indexed by the value of the mode parameter, so the order must stay that of its choice list.
const char* const modeNames[] = {"Slow", "Reverse", "Stop", "Stutter", "Repeat", "Warp"};

// A host playing steadily at 120 bpm in 4/4.
class SteadyPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(true);
        info.setTimeInSamples(position);
        // Quarter notes passed since the start: seconds played times beats per second. At 120 bpm,
        // half a second of samples gives 1.0.
        info.setPpqPosition(static_cast<double>(position) * bpm / (60.0 * sampleRate));
        info.setBpm(bpm);
        info.setTimeSignature(TimeSignature{4, 4});
        return info;
    }

    // Moved on by runFor after each block. The processor reads it during processBlock and so gets
    // the position of the block's first sample.
    juce::int64 position = 0;
    double bpm = 120.0;
};

// One processor for every case, its host and what an event restores.
struct AuditRig
{
    HalvorineAudioProcessor processor;
    SteadyPlayHead playHead;
    juce::MemoryBlock initialState; // the processor as constructed
    juce::MemoryBlock savedState;
    Recording recording;

    AuditRig()
    {
        // Taken before any case changes a value, because restart uses it to bring the same
        // processor back for the next case.
        processor.getStateInformation(initialState);
        processor.setPlayHead(&playHead);
    }

    // The play head is destroyed before the processor, being declared after it, so the processor
    // must let go of the pointer first.
    ~AuditRig() { processor.setPlayHead(nullptr); }

    // Back to the state of a new instance, without undo history, and a rewound host.
    void restart()
    {
        processor.releaseResources();
        processor.setStateInformation(initialState.getData(), static_cast<int>(initialState.getSize()));
        playHead.position = 0;
        savedState.reset();
        // The length of the recording is also the position in the input signal, so clearing it
        // starts the signal again from its first sample.
        recording.clear();
    }

    // A notified write, so the processor sees the value at once. It stands for host automation and
    // adds no undo step, so the cases can prepare settings without disturbing the step they want
    // to undo.
    void set(const char* id, float value) { processor.setParameterValue(id, value, true); }

    float get(const char* id) const { return processor.getParameterValue(id); }

    // A change made on the panel: one undo step.
    void gesture(const char* id, float value)
    {
        // Begin and end enclose the write so that undo takes it back as one step.
        processor.beginUndoGesture("Change " + juce::String(id));
        processor.setParameterFromGui(id, value);
        processor.endUndoGesture();
    }

    // The panel's mode switch: the left mode's timing is remembered, the entered mode's recalled.
    void modeGesture(int mode)
    {
        TestState::switchModeLikeThePanel(processor, juce::roundToInt(get(ParameterIDs::mode)), mode);
    }

    // Feeds the signal through the processor in blocks and records input and output sample by
    // sample. It can be called again to go on where it stopped, which is how an event gets between
    // two blocks.
    void runFor(Signal signal, int total)
    {
        juce::AudioBuffer<float> block(2, blockSize);
        juce::MidiBuffer midi;

        while (total > 0)
        {
            // The last block may be shorter. With a block size of 256, a total of 1000 would run
            // as three full blocks and one of 232.
            const auto n = std::min(total, blockSize);
            // The last argument keeps the memory already allocated. Old contents need not be kept,
            // since each sample is overwritten below.
            block.setSize(2, n, false, false, true);

            for (int i = 0; i < n; ++i)
            {
                // The index counts on across calls, so the input has no jump at the event. A jump
                // there would raise the input's own step and hide a click in the output.
                const auto value = inputSample(signal, static_cast<juce::int64>(recording.inLeft.size()));
                block.setSample(0, i, value);
                block.setSample(1, i, value);
                // Stored before processing because processBlock works in place. Both channels get
                // the same value, so one input track serves for both outputs.
                recording.inLeft.push_back(value);
            }

            processor.processBlock(block, midi);
            playHead.position += n;

            for (int i = 0; i < n; ++i)
            {
                recording.outLeft.push_back(block.getSample(0, i));
                recording.outRight.push_back(block.getSample(1, i));
            }

            total -= n;
        }
    }
};

// The setup and the event receive the rig when they run, so one case can be used for each signal
// and event point.
struct ProcessorCase
{
    std::string name;
    std::function<void(AuditRig&)> setup; // before the run starts
    std::function<void(AuditRig&)> event; // between two blocks, on this thread
};

constexpr float quarter = 9.0f;        // 0.5 s at 120 bpm, short enough for loops from the history
// Index 8 is 1/4T, two thirds of a quarter: about 0.333 s at 120 bpm. Undo, redo and restore move
// between this and the quarter.
constexpr float quarterTriplet = 8.0f; // another window

// The order matters: reset, common timing, the case's own setup, prepare, warm up, event, run on.
// Setup comes before prepareToPlay so that its changes belong to the starting state and are not
// measured as events.
Measured runCase(AuditRig& run, const ProcessorCase& c, Signal signal, EventPoint point)
{
    run.restart();
    run.set(ParameterIDs::timeDivision, quarter);
    run.set(ParameterIDs::stutterRateDivision, 3.0f); // 1/16
    c.setup(run);
    // prepareToPlay is just the callback. This call stores the rate and block size in the base
    // class, as a host wrapper does beforehand.
    run.processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
    run.processor.prepareToPlay(sampleRate, blockSize);

    // The length of the warm-up decides where the event falls against the beat, and it also fills
    // the history with signal.
    run.runFor(signal, warmUpFor(point));
    // The number of samples recorded so far is the index of the first sample after the event,
    // where the measurement is centred.
    const auto eventAt = run.recording.inLeft.size();
    c.event(run);
    // Running on after the event also catches a step that comes later than the first block.
    run.runFor(signal, afterEventSamples);
    return measure(run.recording, eventAt);
}

// Builds the full list: each factory preset from each mode other than its own, then six events for
// each mode. The functions run after this one has returned, so they capture by value.
std::vector<ProcessorCase> processorCases()
{
    std::vector<ProcessorCase> cases;

    for (int from = 0; from < numModes; ++from)
    {
        const auto inMode = [from](AuditRig& r) { r.set(ParameterIDs::mode, static_cast<float>(from)); };

        for (const auto& preset : factoryPresets())
        {
            // Loading a preset of the mode already running would not switch modes, and the switch
            // is what these cases are about.
            if (preset.mode == from)
                continue;

            const auto name = juce::String(preset.name);
            const auto presetMode = static_cast<float>(preset.mode);
            cases.push_back({std::string("preset ") + preset.name + " from " + modeNames[from], inMode,
                             [name, presetMode](AuditRig& r)
                             {
                                 r.processor.loadFactoryPreset(name);
                                 // Confirms that the event took place. A load that did nothing
                                 // would give a smooth output and pass unnoticed.
                                 EXPECT_EQ(r.get(ParameterIDs::mode), presetMode) << name;
                             }});
        }
    }

    for (int mode = 0; mode < numModes; ++mode)
    {
        const auto m = static_cast<float>(mode);
        const auto next = (mode + 1) % numModes;
        // Adding numModes before subtracting keeps the result from going negative: with six modes,
        // mode 0 gives 5.
        const auto previous = (mode + numModes - 1) % numModes;
        const auto in = [mode](const std::string& what) { return what + ", " + modeNames[mode]; };

        cases.push_back({in("undo window change"),
                         [m](AuditRig& r)
                         {
                             r.set(ParameterIDs::mode, m);
                             // The gesture is the last undo step when the run starts, so the
                             // event's undo takes back the window and leaves the mode alone.
                             r.gesture(ParameterIDs::timeDivision, quarterTriplet);
                         },
                         [](AuditRig& r)
                         {
                             r.processor.undo();
                             // The quarter comes from runCase, which sets it before the setup is
                             // called.
                             EXPECT_EQ(r.get(ParameterIDs::timeDivision), quarter);
                         }});

        cases.push_back({in("redo window change"),
                         [m](AuditRig& r)
                         {
                             r.set(ParameterIDs::mode, m);
                             r.gesture(ParameterIDs::timeDivision, quarterTriplet);
                             // The undo already happens in the setup, so the run starts in the
                             // quarter window with one step waiting to be redone.
                             r.processor.undo();
                         },
                         [](AuditRig& r)
                         {
                             r.processor.redo();
                             EXPECT_EQ(r.get(ParameterIDs::timeDivision), quarterTriplet);
                         }});

        // Undo takes the mode back to the one the gesture left, along with its timing.
        cases.push_back({std::string("undo mode change, ") + modeNames[mode] + " back to " + modeNames[previous],
                         [mode, previous](AuditRig& r)
                         {
                             // A plain write for the starting mode, then the panel's switch as the
                             // gesture to undo. Undo then leads to this mode and no further back.
                             r.set(ParameterIDs::mode, static_cast<float>(previous));
                             r.modeGesture(mode);
                         },
                         [previous](AuditRig& r)
                         {
                             r.processor.undo();
                             EXPECT_EQ(r.get(ParameterIDs::mode), static_cast<float>(previous));
                         }});

        cases.push_back({std::string("user preset of ") + modeNames[next] + " from " + modeNames[mode],
                         [m, next](AuditRig& r)
                         {
                             r.set(ParameterIDs::mode, static_cast<float>(next));
                             // The preset is saved while the next mode is active. Afterwards the
                             // processor goes back to its own mode, so that loading really
                             // switches.
                             EXPECT_TRUE(r.processor.saveUserPreset("Click audit"));
                             r.set(ParameterIDs::mode, m);
                         },
                         [next](AuditRig& r)
                         {
                             EXPECT_TRUE(r.processor.loadUserPreset("Click audit"));
                             EXPECT_EQ(r.get(ParameterIDs::mode), static_cast<float>(next));
                             // Removed within the event, so the file does not stay behind for the
                             // following cases.
                             EXPECT_TRUE(r.processor.deleteUserPreset("Click audit"));
                         }});

        // A project reopened or a snapshot recalled: the state block was saved earlier in another setting.
        cases.push_back({in("state restore, other window"),
                         [m](AuditRig& r)
                         {
                             r.set(ParameterIDs::mode, m);
                             r.set(ParameterIDs::timeDivision, quarterTriplet);
                             // The block is taken with the triplet window and the run then starts
                             // with the quarter, so the restore has a window to change.
                             r.processor.getStateInformation(r.savedState);
                             r.set(ParameterIDs::timeDivision, quarter);
                         },
                         [](AuditRig& r)
                         {
                             r.processor.setStateInformation(r.savedState.getData(),
                                                             static_cast<int>(r.savedState.getSize()));
                             EXPECT_EQ(r.get(ParameterIDs::timeDivision), quarterTriplet);
                         }});

        cases.push_back({std::string("state restore of ") + modeNames[next] + " from " + modeNames[mode],
                         [m, next](AuditRig& r)
                         {
                             r.set(ParameterIDs::mode, static_cast<float>(next));
                             // Saved in the next mode before going back to this one, which makes
                             // the restore a change of mode.
                             r.processor.getStateInformation(r.savedState);
                             r.set(ParameterIDs::mode, m);
                         },
                         [next](AuditRig& r)
                         {
                             r.processor.setStateInformation(r.savedState.getData(),
                                                             static_cast<int>(r.savedState.getSize()));
                             EXPECT_EQ(r.get(ParameterIDs::mode), static_cast<float>(next));
                         }});
    }

    return cases;
}

class ProcessorClickAudit : public ::testing::TestWithParam<std::tuple<Signal, EventPoint>>
{
};

TEST_P(ProcessorClickAudit, NoEventStepsFurtherThanTheInput)
{
    const auto [signal, point] = GetParam();
    // One rig serves all cases of a test, as restart clears what the previous case left behind.
    const auto run = std::make_unique<AuditRig>();

    for (const auto& c : processorCases())
    {
        const auto m = runCase(*run, c, signal, point);

        // A failure is added without stopping, so a single run names all the cases that click,
        // each with its step and its limit.
        if (!report(c.name, signal, point, m, false))
            ADD_FAILURE() << c.name << ": output step " << m.outputStep << " above " << allowedStep(m);
    }
}

// Two signals and two event points give four tests, and each goes through the whole list of cases.
INSTANTIATE_TEST_SUITE_P(SignalsAndEventPoints, ProcessorClickAudit,
                         ::testing::Combine(::testing::Values(Signal::sine, Signal::noise),
                                            ::testing::Values(EventPoint::onTheBeat, EventPoint::offTheBeat)),
                         [](const ::testing::TestParamInfo<ProcessorClickAudit::ParamType>& param) {
                             // The test framework accepts letters, digits and underscores in these
                             // names and needs each to be unique, hence the underscore between the
                             // two parts.
                             return std::string(nameOf(std::get<0>(param.param))) + "_" +
                                    nameOf(std::get<1>(param.param));
                         });
} // namespace
