#include "StateTestSupport.h"

#include <malloc.h>

#include <cstdio>
#include <vector>

using namespace StateTest;

namespace
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitizedBuild = true;
#else
constexpr bool sanitizedBuild = false;
#endif
#else
constexpr bool sanitizedBuild = false;
#endif

void gesture(HalvorineAudioProcessor& processor, const char* id, float value)
{
    processor.beginUndoGesture("Change " + juce::String(id));
    processor.setParameterFromGui(id, value);
    processor.endUndoGesture();
}
} // namespace

// Gestures, preset loads, undo and redo: each undo and redo brings back exactly an earlier full state.
TEST(Undo, SequenceRestoresEarlierFullStatesExactly)
{
    HalvorineAudioProcessor processor;
    std::vector<juce::ValueTree> states{processor.createFullState()};

    gesture(processor, "mix", 40.0f);
    states.push_back(processor.createFullState());

    processor.beginUndoGesture("Change Halvorine Mode");
    processor.storeModeSettings(0);
    processor.setParameterFromGui("mode", 1.0f);
    processor.recallModeSettings(1);
    processor.endUndoGesture();
    states.push_back(processor.createFullState());

    processor.loadFactoryPreset("Tape Start");
    states.push_back(processor.createFullState());

    gesture(processor, "shape", 12.0f);
    states.push_back(processor.createFullState());

    ASSERT_EQ(states.size(), 5u);

    for (size_t i = states.size() - 1; i > 0; --i)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(processor.canUndo());
        processor.engineResetPending = false;
        processor.undo();
        EXPECT_TRUE(processor.isFullStateEqual(states[i - 1]));
        EXPECT_TRUE(processor.engineResetPending.load());
    }

    EXPECT_FALSE(processor.canUndo());
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Presets");

    for (size_t i = 1; i < states.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(processor.canRedo());
        processor.redo();
        EXPECT_TRUE(processor.isFullStateEqual(states[i]));
    }

    EXPECT_FALSE(processor.canRedo());

    // Undoing the preset load restores the name and flags along with the values.
    processor.undo();
    processor.undo();
    EXPECT_TRUE(processor.isFullStateEqual(states[2]));
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Presets *");
    EXPECT_NEAR(processor.getParameterValue("mode"), 1.0f, 1.0e-6f);

    // A new step after an undo ends the redo branch.
    gesture(processor, "smooth", 3.0f);
    EXPECT_FALSE(processor.canRedo());
}

TEST(Undo, StepsAreRecordedOnlyForRealChanges)
{
    HalvorineAudioProcessor processor;

    // A press and release without movement.
    processor.beginUndoGesture("press");
    processor.endUndoGesture();
    EXPECT_FALSE(processor.canUndo());

    processor.endUndoGesture(); // nothing open
    EXPECT_FALSE(processor.canUndo());

    // A second begin keeps the first snapshot: one step covers both changes.
    processor.beginUndoGesture("first");
    processor.setParameterFromGui("mix", 50.0f);
    processor.beginUndoGesture("second");
    processor.setParameterFromGui("shape", 20.0f);
    processor.endUndoGesture();
    processor.endUndoGesture();

    processor.undo();
    EXPECT_NEAR(processor.getParameterValue("mix"), 100.0f, 1.0e-4f);
    EXPECT_NEAR(processor.getParameterValue("shape"), 50.0f, 1.0e-4f);
    EXPECT_FALSE(processor.canUndo());

    // Undo and redo with nothing to do change no flag.
    processor.redo();
    processor.redo();
    processor.engineResetPending = false;
    processor.redo();
    EXPECT_FALSE(processor.engineResetPending.load());
}

TEST(Undo, UndoDropsAnOpenStepAndRedoAppliesEvenWhenEqual)
{
    HalvorineAudioProcessor processor;
    gesture(processor, "mix", 60.0f);

    processor.beginUndoGesture("open");
    processor.setParameterFromGui("shape", 70.0f);
    processor.undo();

    // The open step is dropped unrecorded; the last recorded step's whole before-state comes back.
    EXPECT_NEAR(processor.getParameterValue("mix"), 100.0f, 1.0e-4f);
    EXPECT_NEAR(processor.getParameterValue("shape"), 50.0f, 1.0e-4f);
    processor.setParameterFromGui("shape", 75.0f);
    processor.endUndoGesture();
    EXPECT_FALSE(processor.canUndo());
    EXPECT_TRUE(processor.canRedo());

    processor.redo();
    EXPECT_NEAR(processor.getParameterValue("mix"), 60.0f, 1.0e-4f);

    processor.undo();
    processor.setParameterValue("mix", 60.0f, true);
    processor.engineResetPending = false;
    processor.redo();
    EXPECT_TRUE(processor.engineResetPending.load());
}

// The saved window size is display, not state: undo and redo leave it as it is.
TEST(Undo, UndoAndRedoDoNotChangeTheSavedWindowSize)
{
    HalvorineAudioProcessor processor;
    processor.savedWindowSizeSet = true;
    processor.savedWindowWidth = 700.0f;
    processor.savedWindowHeight = 560.0f;

    gesture(processor, "mix", 20.0f);

    processor.savedWindowWidth = 1300.0f;
    processor.savedWindowHeight = 1040.0f;
    processor.undo();
    EXPECT_FLOAT_EQ(processor.savedWindowWidth.load(), 1300.0f);
    EXPECT_FLOAT_EQ(processor.savedWindowHeight.load(), 1040.0f);
    EXPECT_TRUE(processor.savedWindowSizeSet.load());

    processor.savedWindowSizeSet = false;
    processor.redo();
    EXPECT_FLOAT_EQ(processor.savedWindowWidth.load(), 1300.0f);
    EXPECT_FALSE(processor.savedWindowSizeSet.load());
}

// Listeners that run during undo call back into the processor: nothing deadlocks, nothing is recorded.
TEST(Undo, ListenersMayCallBackDuringUndo)
{
    struct Reentrant final : juce::AudioProcessorValueTreeState::Listener
    {
        explicit Reentrant(HalvorineAudioProcessor& p) : processor(p) {}
        void parameterChanged(const juce::String&, float) override
        {
            ++calls;
            processor.beginUndoGesture("from listener");
            processor.setParameterValue("smooth", 1.0f, true);
            processor.endUndoGesture();
            canUndoSeen = processor.canUndo();
            processor.undo();
            processor.redo();
        }
        HalvorineAudioProcessor& processor;
        int calls = 0;
        bool canUndoSeen = false;
    };

    HalvorineAudioProcessor processor;
    gesture(processor, "mix", 30.0f);
    gesture(processor, "mix", 35.0f);

    Reentrant listener(processor);
    processor.apvts.addParameterListener("mix", &listener);
    processor.undo();
    processor.apvts.removeParameterListener("mix", &listener);

    EXPECT_GT(listener.calls, 0);
    EXPECT_NEAR(processor.getParameterValue("mix"), 30.0f, 1.0e-4f);
    EXPECT_TRUE(processor.canUndo());
    EXPECT_TRUE(processor.canRedo());

    processor.undo();
    EXPECT_FALSE(processor.canUndo());
}

TEST(Undo, StateRestoreEmptiesTheHistory)
{
    HalvorineAudioProcessor processor;
    const auto block = stateBlockOf(processor);
    gesture(processor, "mix", 30.0f);
    gesture(processor, "mix", 35.0f);
    processor.undo();
    ASSERT_TRUE(processor.canUndo() && processor.canRedo());

    restore(processor, block);
    EXPECT_FALSE(processor.canUndo());
    EXPECT_FALSE(processor.canRedo());
}

TEST(Undo, InvalidTreesAreRefused)
{
    HalvorineAudioProcessor processor;
    EXPECT_FALSE(processor.isFullStateEqual(juce::ValueTree()));
    EXPECT_FALSE(processor.restoreFullState(juce::ValueTree()));
    EXPECT_FALSE(processor.engineResetPending.load());
}

// Reports what one recorded step keeps alive: two private copies of the full state tree.
TEST(Undo, MemoryOfOneStep)
{
    if (sanitizedBuild)
        GTEST_SKIP() << "the sanitizer's allocator is not visible to mallinfo2";
    HalvorineAudioProcessor processor;
    gesture(processor, "mix", 1.0f); // let the history allocate its first blocks

    constexpr int steps = 200;
    const auto before = mallinfo2().uordblks;

    for (int i = 0; i < steps; ++i)
        gesture(processor, "mix", static_cast<float>(2 + i % 90));

    const auto after = mallinfo2().uordblks;
    const auto perStep = static_cast<double>(after - before) / steps;
    RecordProperty("bytesPerUndoStep", static_cast<int>(perStep));
    std::printf("[ info     ] one undo step holds about %.1f KiB\n", perStep / 1024.0);

    // Two trees of 19 parameters and 60 keys each; anything far beyond that is a leak of copies.
    EXPECT_GT(perStep, 1000.0);
    EXPECT_LT(perStep, 64.0 * 1024.0);
}
