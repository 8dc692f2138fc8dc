/*
 * Checks factory preset loading against a table of expected values kept apart from the processor's
 * own. Each row starts from a scrambled processor, loads one preset by name and then compares the
 * parameters, the display name, the pending engine reset and the timing memory of each mode.
 * Scrambling first matters: a value the load failed to write would otherwise still look right
 * wherever it equals the default. A further test follows the modified mark and the undo history
 * through repeated loads.
 */
#include "StateTestSupport.h"

using namespace StateTest;

namespace
{
// Rows are filled by position, so the field order here is also the column order of the tables.
// Choices are held as float indices to go straight into ParameterValues.
struct PresetRow
{
    const char* name;
    float mode, timeDivision, rate, shape, smooth, mix, stutterRateDivision, tapeDirection, triggerMode;
    float warpDepth, warpRate;
};

// The factory table as the product sheet gives it, in menu order.
const PresetRow presetTable[] = {
    {"Half-Time", 0, 12, 2, 38, 48, 100, 3, 0, 0, 18, 0.18f},
    {"Slow-Down", 0, 12, 1, 58, 58, 100, 3, 0, 0, 18, 0.18f},
    {"Subtle Reverse", 1, 9, 4, 50, 62, 34, 3, 0, 0, 18, 0.18f},
    {"Full Reverse", 1, 12, 4, 50, 52, 100, 3, 0, 0, 18, 0.18f},
    {"Tape Stop", 2, 12, 4, 62, 50, 100, 3, 0, 1, 18, 0.18f},
    {"Tape Start", 2, 12, 4, 58, 50, 100, 3, 1, 1, 18, 0.18f},
    {"Fast Stutter", 3, 9, 4, 50, 28, 100, 1, 0, 0, 18, 0.18f},
    {"Rhythmic Repeat", 4, 11, 4, 50, 44, 100, 6, 0, 0, 18, 0.18f},
    {"16th Stutter Blend", 3, 6, 4, 50, 18, 45, 3, 0, 0, 18, 0.18f},
    {"16th Repeat Blend", 4, 6, 4, 50, 22, 45, 3, 0, 0, 18, 0.18f},
    {"16th Tape Dip", 2, 3, 4, 7, 10, 40, 3, 0, 0, 18, 0.18f},
    {"8th Reverse Blend", 1, 6, 4, 50, 30, 52, 3, 0, 0, 18, 0.18f},
    {"Half-Time Blend", 0, 12, 2, 38, 42, 55, 3, 0, 0, 18, 0.18f},
    {"Slow Drift", 5, 12, 4, 50, 40, 50, 6, 0, 0, 24, 0.03f},
    {"Tape Drift", 5, 12, 4, 50, 48, 100, 6, 0, 0, 14, 0.14f},
    {"Wide Warp", 5, 12, 4, 50, 38, 100, 6, 0, 0, 42, 0.32f},
    {"Extreme Glitch", 3, 6, 4, 50, 16, 100, 0, 0, 0, 18, 0.18f},
};

// A name that matches no row gets the parameters' defaults.
const PresetRow defaultRow{"", 0, 12, 2, 50, 35, 100, 3, 0, 0, 18, 0.18f};

// Output and power are arguments because a load leaves them alone; the constants are the values
// all presets share.
ParameterValues expectedValues(const PresetRow& row, float output, float power)
{
    return {{"power", power},
            {"mode", row.mode},
            {"sync", 1},
            {"timeDivision", row.timeDivision},
            {"freeTimeMs", 1000},
            {"rate", row.rate},
            {"shape", row.shape},
            {"warpDepth", row.warpDepth},
            {"warpRate", row.warpRate},
            {"reverseStartup", 0},
            {"smooth", row.smooth},
            {"stutterRateDivision", row.stutterRateDivision},
            {"loopSync", 1},
            {"loopFreeTimeMs", 125},
            {"tapeDirection", row.tapeDirection},
            {"triggerMode", row.triggerMode},
            {"trigger", 0},
            {"mix", row.mix},
            {"output", output}};
}

// Starts far from every preset: all parameters off their defaults, Engage on, odd memory.
void scramble(HalvorineAudioProcessor& processor)
{
    setParameters(processor, nonDefaultValues());

    // Values unlike the defaults, so that a mode whose memory is not reset shows up.
    for (int mode = 0; mode < numModes; ++mode)
        processor.writeModeSettings(mode, {false, 0, 10.0f, 0, 14, false, 16000.0f, 1, 1});
}
} // namespace

TEST(FactoryPresets, NamesInMenuOrder)
{
    HalvorineAudioProcessor processor;
    juce::StringArray expected;

    for (const auto& row : presetTable)
        expected.add(row.name);

    // Compares whole lists, so a missing, extra or moved name fails.
    EXPECT_EQ(processor.getFactoryPresetNames(), expected);
}

TEST(FactoryPresets, EveryPresetSetsItsValuesAndKeepsOutputAndPower)
{
    std::vector<PresetRow> rows(std::begin(presetTable), std::end(presetTable));

    // Unknown names, including a factory name in another case, get the default row under their own name.
    for (const auto* unknown : {"half-time", "", "No Such Preset", "Half-Time "})
    {
        // The name pointer refers to a string literal, which outlives the row.
        auto row = defaultRow;
        row.name = unknown;
        rows.push_back(row);
    }

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        HalvorineAudioProcessor processor;
        scramble(processor);

        processor.loadFactoryPreset(row.name);

        // -7.5 and 0 are the output and power that scramble() left, and they must survive the
        // load.
        expectParametersNear(parameterValues(processor), expectedValues(row, -7.5f, 0.0f));
        // An empty name is shown as "Presets"; all others are shown as passed in, unknown ones
        // included.
        EXPECT_EQ(processor.getCurrentPresetDisplayName(), *row.name == 0 ? juce::String("Presets") : row.name);
        EXPECT_FALSE(processor.isCurrentPresetUser());
        EXPECT_TRUE(processor.engineResetPending.load());
        EXPECT_TRUE(processor.canUndo());

        // The current mode remembers the preset's timing; the other five are back at their defaults.
        const auto mode = static_cast<int>(row.mode);

        for (int m = 0; m < numModes; ++m)
        {
            SCOPED_TRACE(m);
            auto expected = defaultModeSettings(m);

            // For "Tape Start" this gives mode 2 a division of 12, rate 4, stutter rate 3, tape
            // direction 1 and trigger mode 1, with the free times fixed at 1000 and 125 ms.
            if (m == mode)
                expected = {true,
                            static_cast<int>(row.timeDivision),
                            1000.0f,
                            static_cast<int>(row.rate),
                            static_cast<int>(row.stutterRateDivision),
                            true,
                            125.0f,
                            static_cast<int>(row.tapeDirection),
                            static_cast<int>(row.triggerMode)};

            expectModeSettingsEqual(processor.getModeSettings(m), expected);
        }
    }
}

TEST(FactoryPresets, ModifiedMarkAndSingleStepForRepeatedLoads)
{
    HalvorineAudioProcessor processor;
    processor.setParameterValue("mix", 90.0f, true);
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Presets *");

    processor.loadFactoryPreset("Tape Start");
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Tape Start");

    processor.loadFactoryPreset("Tape Start");
    // One undo has to reach the state before the first load, including its mark.
    processor.undo();
    EXPECT_FALSE(processor.canUndo()); // the second load changed nothing and recorded nothing
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Presets *");

    processor.redo();
    // An edit after the redo puts the mark back, this time next to the preset's name.
    processor.setParameterValue("smooth", 1.0f, true);
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Tape Start *");
}
