/*
 * Checks the per-mode memory of nine timing settings: the defaults, the clamping, and what storing
 * and recalling do to the processor's parameters. A store copies the current timing parameters
 * into a mode's entry; a recall writes an entry back to the parameters and switches "trigger" off.
 * The last two tests run a store or a save in the middle of a switch, where the order of calls
 * decides which timing ends up in which entry.
 */
#include "StateTestSupport.h"

#include <limits>
#include <thread>

using namespace StateTest;

namespace
{
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// Timing settings as parameter values: sync, timeDivision, freeTimeMs, rate, stutterRateDivision,
// loopSync, loopFreeTimeMs, tapeDirection, triggerMode.
ParameterValues timingValues(const ModeSettings& s)
{
    // Switches become 0 or 1 and choices their index, as parameters are set and compared as
    // floats. "trigger" is not part of a record, so a test that checks it adds it.
    return {{"sync", s.sync ? 1.0f : 0.0f},
            {"timeDivision", static_cast<float>(s.timeDivision)},
            {"freeTimeMs", s.freeTimeMs},
            {"rate", static_cast<float>(s.rate)},
            {"stutterRateDivision", static_cast<float>(s.stutterRateDivision)},
            {"loopSync", s.loopSync ? 1.0f : 0.0f},
            {"loopFreeTimeMs", s.loopFreeTimeMs},
            {"tapeDirection", static_cast<float>(s.tapeDirection)},
            {"triggerMode", static_cast<float>(s.triggerMode)}};
}

// One distinct, legal record per mode, none equal to any mode's default.
ModeSettings distinctSettings(int mode)
{
    // Mode 3, for example, gives sync off, division 4, 130 ms, rate 3, stutter division 10, loop
    // sync on, 303 ms, direction 0 and trigger mode 1. Both divisions and both times differ
    // between any two modes, so a record from the wrong entry cannot pass.
    return {mode % 2 == 0, 1 + mode,      100.0f + 10.0f * static_cast<float>(mode), mode % 4,
            7 + mode,      mode % 2 == 1, 300.0f + static_cast<float>(mode),         1 - mode % 2,
            mode % 2};
}
} // namespace

TEST(ModeSettings, DefaultsPerModeAndClampedIndex)
{
    struct Row
    {
        int mode;
        ModeSettings expected;
    };

    // The last two rows ask for modes -3 and 9 and expect the records of modes 0 and 5: an index
    // past either end reads the nearest entry.
    const Row rows[] = {
        {0, {true, 12, 1000.0f, 2, 3, true, 125.0f, 0, 0}},  {1, {true, 9, 500.0f, 4, 3, true, 125.0f, 0, 0}},
        {2, {true, 12, 1200.0f, 4, 3, true, 125.0f, 0, 1}},  {3, {true, 9, 250.0f, 4, 3, true, 125.0f, 0, 0}},
        {4, {true, 11, 800.0f, 4, 6, true, 250.0f, 0, 0}},   {5, {true, 12, 1000.0f, 4, 6, true, 125.0f, 0, 0}},
        {-3, {true, 12, 1000.0f, 2, 3, true, 125.0f, 0, 0}}, {9, {true, 12, 1000.0f, 4, 6, true, 125.0f, 0, 0}},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mode);
        expectModeSettingsEqual(defaultModeSettings(row.mode), row.expected);
    }

    HalvorineAudioProcessor processor;

    for (int mode = 0; mode < numModes; ++mode)
        expectModeSettingsEqual(processor.getModeSettings(mode), defaultModeSettings(mode));
}

TEST(ModeSettings, ValidationClampsOutOfRangeAndNonFiniteValues)
{
    struct Row
    {
        const char* what;
        ModeSettings input;
        ModeSettings expected;
    };

    // Choices clamp to their first or last index and both times to 10 to 16000 ms: division 20
    // becomes 14, rate 9 becomes 4, 5 ms becomes 10 ms. Infinities clamp the same way, as they
    // compare beyond either limit.
    const Row rows[] = {
        {"already legal", {false, 4, 333.3f, 3, 2, false, 44.4f, 1, 1}, {false, 4, 333.3f, 3, 2, false, 44.4f, 1, 1}},
        {"above range",
         {true, 20, 20000.0f, 9, 15, true, 16000.5f, 2, 3},
         {true, 14, 16000.0f, 4, 14, true, 16000.0f, 1, 1}},
        {"below range", {true, -1, 5.0f, -1, -7, true, -3.0f, -1, -2}, {true, 0, 10.0f, 0, 0, true, 10.0f, 0, 0}},
        {"infinite times",
         {true, 0, infinity, 0, 0, true, -infinity, 0, 0},
         {true, 0, 16000.0f, 0, 0, true, 10.0f, 0, 0}},
        // NaN has no nearest legal value: it takes the parameter's default.
        {"NaN times",
         {true, 0, notANumber, 0, 0, true, notANumber, 0, 0},
         {true, 0, 1000.0f, 0, 0, true, 125.0f, 0, 0}},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        expectModeSettingsEqual(validateModeSettings(row.input), row.expected);

        // The processor's memory goes through the same clamping.
        HalvorineAudioProcessor processor;
        // Entry 2 starts with a free time of 1200 ms, yet the NaN row expects 1000 ms back: the
        // fallback does not depend on the mode written to.
        processor.writeModeSettings(2, row.input);
        expectModeSettingsEqual(processor.getModeSettings(2), row.expected);
    }
}

TEST(ModeSettings, StoreAndRecallEveryModeWithClampedIndices)
{
    HalvorineAudioProcessor processor;

    for (int mode = 0; mode < numModes; ++mode)
    {
        setParameters(processor, timingValues(distinctSettings(mode)));
        processor.storeModeSettings(mode);
    }

    for (int mode = 0; mode < numModes; ++mode)
        expectModeSettingsEqual(processor.getModeSettings(mode), distinctSettings(mode));

    struct Row
    {
        int requested;
        int entry;
    };

    for (const auto row : {Row{-3, 0}, Row{9, 5}, Row{0, 0}, Row{1, 1}, Row{2, 2}, Row{3, 3}, Row{4, 4}, Row{5, 5}})
    {
        SCOPED_TRACE(row.requested);
        // Switched on before each recall, so that the 0 expected below can only come from the
        // recall.
        processor.setParameterValue("trigger", 1.0f, true);
        processor.recallModeSettings(row.requested);

        auto expected = timingValues(distinctSettings(row.entry));
        expected["trigger"] = 0.0f;
        expectParametersNear(parameterValues(processor), expected);
        expectModeSettingsEqual(processor.getModeSettings(row.requested), distinctSettings(row.entry));
    }

    // Out-of-range indices store into the end entries.
    setParameters(processor, timingValues(defaultModeSettings(4)));
    // Entries 0 and 5 still hold their distinct records here, so finding mode 4's defaults in them
    // proves that these two calls wrote there.
    processor.storeModeSettings(-3);
    processor.storeModeSettings(9);
    expectModeSettingsEqual(processor.getModeSettings(0), defaultModeSettings(4));
    expectModeSettingsEqual(processor.getModeSettings(5), defaultModeSettings(4));
}

TEST(ModeSettings, RecallOfStopOnFreshProcessorSwitchesEngageOff)
{
    HalvorineAudioProcessor processor;
    processor.setParameterValue("trigger", 1.0f, true);
    processor.recallModeSettings(2);

    EXPECT_EQ(processor.getParameterValue("triggerMode"), 1.0f);
    EXPECT_NEAR(processor.getParameterValue("freeTimeMs"), 1200.0f, 1.0e-3f);
    EXPECT_EQ(processor.getParameterValue("rate"), 4.0f);
    EXPECT_EQ(processor.getParameterValue("trigger"), 0.0f);
}

TEST(ModeSettings, SharedParametersAreNotRemembered)
{
    HalvorineAudioProcessor processor;
    // The shared values change only after this store, and mode 1 is then recalled over them, so a
    // recall that touched them would be caught.
    processor.storeModeSettings(0);
    processor.setParameterValue("shape", 12.0f, true);
    processor.setParameterValue("mix", 33.0f, true);
    processor.setParameterValue("output", -4.0f, true);
    processor.setParameterValue("mode", 1.0f, true);
    processor.recallModeSettings(1);

    EXPECT_NEAR(processor.getParameterValue("shape"), 12.0f, 1.0e-4f);
    EXPECT_NEAR(processor.getParameterValue("mix"), 33.0f, 1.0e-4f);
    EXPECT_NEAR(processor.getParameterValue("output"), -4.0f, 1.0e-4f);

    // Store then recall with nothing changed in between leaves the timing as it was.
    const auto before = parameterValues(processor);
    processor.storeModeSettings(1);
    processor.recallModeSettings(1);
    expectParametersNear(parameterValues(processor), before);
}

// The panel's sliders store into the memory from inside the recall's parameter writes.
TEST(ModeSettings, ReentrantStoreInsideRecallDoesNotDeadlock)
{
    // Stores into entry 3 on each parameter change, while the recall of that same entry is still
    // writing. At the first call the parameters still to be written have their old values, so the
    // store puts a mixture in the memory. The recall must therefore work from a copy of the entry
    // and hold no lock that the store would wait for.
    struct StoringListener final : juce::AudioProcessorValueTreeState::Listener
    {
        explicit StoringListener(HalvorineAudioProcessor& p) : processor(p) {}
        void parameterChanged(const juce::String&, float) override
        {
            ++calls;
            processor.storeModeSettings(3);
        }
        HalvorineAudioProcessor& processor;
        int calls = 0;
    };

    HalvorineAudioProcessor processor;
    processor.writeModeSettings(3, distinctSettings(3));
    processor.setParameterValue("mode", 3.0f, true);

    StoringListener listener(processor);

    for (const auto* id : modeSettingsFieldNames)
        processor.apvts.addParameterListener(id, &listener);

    processor.recallModeSettings(3);

    // The listener is declared after the processor and so is destroyed before it; left registered,
    // it would leave the processor with a dangling pointer.
    for (const auto* id : modeSettingsFieldNames)
        processor.apvts.removeParameterListener(id, &listener);

    EXPECT_GT(listener.calls, 0);
    expectParametersNear(parameterValues(processor), timingValues(distinctSettings(3)));

    // The saved state holds the current mode's timing as the parameters have it, whatever a partial
    // store left in the memory.
    HalvorineAudioProcessor restored;
    restore(restored, stateBlockOf(processor));
    expectModeSettingsEqual(restored.getModeSettings(3), distinctSettings(3));
}

// A host saving on its own thread while the panel switches modes: the panel stores the mode it
// leaves, sets "mode", then recalls the mode it enters. A save in between must not store the timing
// of the mode being left into the memory of the mode being entered.
TEST(ModeSettings, SavingDuringModeSwitchKeepsEnteredModesMemory)
{
    HalvorineAudioProcessor processor;
    processor.writeModeSettings(1, distinctSettings(1));

    processor.storeModeSettings(0);
    processor.setParameterValue("mode", 1.0f, true);

    // Joined at once, so the whole save falls between setting "mode" and the recall. At that
    // moment "mode" says 1 while the timing still belongs to mode 0, and storing it under the
    // current mode would overwrite entry 1.
    std::thread host([&processor] { stateBlockOf(processor); });
    host.join();

    processor.recallModeSettings(1);

    expectParametersNear(parameterValues(processor), timingValues(distinctSettings(1)));
    expectModeSettingsEqual(processor.getModeSettings(1), distinctSettings(1));
    expectModeSettingsEqual(processor.getModeSettings(0), defaultModeSettings(0));
}
