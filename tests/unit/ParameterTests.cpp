/*
 * Checks the processor as a host and its panel would see it: parameter order, ranges and texts,
 * the two ways of writing a value, and the fixed answers about programs, buses and plugin info.
 * Each test builds its own processor, so a write in one test cannot reach another. The layout
 * tests compare live parameters with the table below, index by index. The access tests write
 * through the processor and read back by id, which shows when a write is published, what happens
 * to illegal or unknown input and how many notifications go out.
 */
#include "HalvorineAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct GestureCounter final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override { ++changes; }
    // The conditional picks one of the two counters and the increment applies to that one, so
    // begins equals ends when the gestures are balanced.
    void parameterGestureChanged(int, bool starting) override { (starting ? begins : ends)++; }
    int changes = 0, begins = 0, ends = 0;
};

// One row for each parameter, and the row index is the host index. Hosts may address parameters by
// position, so a row moved here stands for a change that hosts would notice.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    // Plain values in the parameter's own units, not the 0 to 1 form used towards the host. The
    // default of timeDivision is therefore 12, the index of "1 Bar".
    float start, end, interval, defaultValue;
    int numChoices; // 0 for float and bool parameters
};

// Host order, names, ranges and defaults as a host sees them.
const ExpectedParameter expectedLayout[] = {
    {"power", "Power", 0, 1, 1, 1, 0},
    {"mode", "Mode", 0, 5, 1, 0, 6},
    {"sync", "Tempo Sync", 0, 1, 1, 1, 0},
    {"timeDivision", "Time / Length", 0, 14, 1, 12, 15},
    {"freeTimeMs", "Free Time", 10, 16000, 0.1f, 1000, 0},
    {"rate", "Rate / Speed", 0, 4, 1, 2, 5},
    {"shape", "Shape", 0, 100, 0.01f, 50, 0},
    {"warpDepth", "Warp Depth", 0, 100, 0.01f, 18, 0},
    {"warpRate", "Drift Rate", 0.01f, 2, 0.001f, 0.18f, 0},
    {"reverseStartup", "Reverse Startup", 0, 1, 1, 0, 2},
    {"smooth", "Smooth", 0, 100, 0.01f, 35, 0},
    {"stutterRateDivision", "Loop / Slice Division", 0, 14, 1, 3, 15},
    {"loopSync", "Loop / Slice Sync", 0, 1, 1, 1, 0},
    {"loopFreeTimeMs", "Free Loop / Slice Time", 10, 16000, 0.1f, 125, 0},
    {"tapeDirection", "Tape Direction", 0, 1, 1, 0, 2},
    {"triggerMode", "Trigger Mode", 0, 1, 1, 0, 2},
    {"trigger", "Engage", 0, 1, 1, 0, 0},
    {"mix", "Mix", 0, 100, 0.01f, 100, 0},
    {"output", "Output", -18, 12, 0.01f, 0, 0},
};
} // namespace

TEST(ParameterLayout, MatchesTheTableInHostOrder)
{
    HalvorineAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Has to stop the test on failure: the loop below indexes both the parameter list and the
    // table up to 18. An added parameter fails here until it gets a row and both 19s are raised.
    ASSERT_EQ(parameters.size(), 19);

    for (int i = 0; i < 19; ++i)
    {
        const auto& expected = expectedLayout[i];
        SCOPED_TRACE(expected.id);
        // The base class in the host list has no id or range access, so a parameter of another
        // kind stops the test here.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(parameters[i]);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getParameterID(), expected.id);
        EXPECT_EQ(parameter->getName(100), expected.name);
        EXPECT_EQ(parameter->getVersionHint(), 1);
        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ(range.start, expected.start);
        EXPECT_FLOAT_EQ(range.end, expected.end);
        EXPECT_FLOAT_EQ(range.interval, expected.interval);
        // Compared with a tolerance because a parameter holds its value in the 0 to 1 form, and
        // converting it back may be off by a rounding error.
        EXPECT_NEAR(processor.getParameterValue(expected.id), expected.defaultValue, 1.0e-4f);

        // A choice parameter must offer as many texts as its row says. Any other kind must have 0
        // in its row, so a choice turned into a float or bool fails as well.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(parameter))
            EXPECT_EQ(choice->choices.size(), expected.numChoices);
        else
            EXPECT_EQ(expected.numChoices, 0);
    }
}

TEST(ParameterLayout, SkewedRangesPutTheirCentreAtHalfway)
{
    HalvorineAudioProcessor processor;
    const struct
    {
        const char* id;
        float centre;
    } cases[] = {{"freeTimeMs", 500.0f}, {"warpDepth", 20.0f}, {"warpRate", 0.22f}, {"loopFreeTimeMs", 125.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        auto* parameter = processor.apvts.getParameter(c.id);
        ASSERT_NE(parameter, nullptr);
        const auto& range = parameter->getNormalisableRange();
        // A skewed range maps a proportion p to start + (end - start) * p^(1 / skew), and solving
        // for p = 0.5 at the centre gives this formula. For warpDepth it is ln 0.5 / ln 0.2, about
        // 0.4307, and 0.5^(1 / 0.4307) is 0.2, which is 20 on the 0 to 100 range.
        const auto expectedSkew = std::log(0.5) / std::log((c.centre - range.start) / (range.end - range.start));
        EXPECT_NEAR(range.skew, expectedSkew, 1.0e-5);
        // The tolerance is a thousandth of the centre, so it is 0.5 at 500 and 0.00022 at 0.22. A
        // fixed one would be too loose for the small range or too tight for the large one.
        EXPECT_NEAR(range.convertFrom0to1(0.5f), c.centre, c.centre * 1.0e-3f);
    }
}

TEST(ParameterLayout, ChoiceListsUseTheProductTexts)
{
    HalvorineAudioProcessor processor;
    auto choicesOf = [&](const char* id) {
        return dynamic_cast<juce::AudioParameterChoice*>(processor.apvts.getParameter(id))->choices;
    };
    EXPECT_EQ(choicesOf("mode").joinIntoString(","), "Slow,Reverse,Stop,Stutter,Repeat,Warp");
    EXPECT_EQ(choicesOf("timeDivision").joinIntoString(","),
              "1/64,1/32,1/16T,1/16,1/16D,1/8T,1/8,1/8D,1/4T,1/4,1/4D,1/2,1 Bar,2 Bars,4 Bars");
    // Both lists must match entry by entry, so one index means the same note length in either
    // parameter. Index 3 is 1/16 in both.
    EXPECT_EQ(choicesOf("stutterRateDivision"), choicesOf("timeDivision"));
    EXPECT_EQ(choicesOf("rate").joinIntoString(","), "1/4x,1/3x,1/2x,2/3x,1x");
    EXPECT_EQ(choicesOf("reverseStartup").joinIntoString(","), "Live First,Reverse Only");
    EXPECT_EQ(choicesOf("tapeDirection").joinIntoString(","), "Tape Stop,Tape Start");
    EXPECT_EQ(choicesOf("triggerMode").joinIntoString(","), "Continuous,Triggered");
}

TEST(ParameterAccess, GuiWritesSnapToLegalValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Finite input is limited to the range and snapped to the interval counted from its start. For
    // 123.456 that is 113.456 above 10, or 1134.56 steps of 0.1, rounded to 1135 and giving 123.5.
    // The non-finite rows expect the default a new processor holds: minus infinity leaves output
    // at 0 and does not become -18.
    const struct
    {
        const char* id;
        float written;
        float expected;
    } cases[] = {
        {"freeTimeMs", 5.0f, 10.0f},         {"freeTimeMs", 123.456f, 123.5f}, {"freeTimeMs", 99999.0f, 16000.0f},
        {"mode", 7.0f, 5.0f},                {"mode", -2.0f, 0.0f},            {"rate", 1.6f, 2.0f},
        {"rate", 1.4f, 1.0f},                {"power", 0.3f, 0.0f},            {"power", 0.7f, 1.0f},
        {"output", -40.0f, -18.0f},          {"output", 3.004f, 3.0f},         {"mix", 150.0f, 100.0f},
        {"freeTimeMs", nan, 1000.0f},        {"mix", inf, 100.0f},             {"output", -inf, 0.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.id) + " <- " + juce::String(c.written));
        // A new processor for each row keeps the starting value at the default, which the
        // non-finite rows depend on.
        HalvorineAudioProcessor processor;
        processor.setParameterFromGui(c.id, c.written);
        EXPECT_NEAR(processor.getParameterValue(c.id), c.expected, 1.0e-3f);
        EXPECT_TRUE(std::isfinite(processor.getParameterValue(c.id)));
    }
}

TEST(ParameterAccess, GuiWriteIsOneGestureAndUnknownIdsDoNothing)
{
    HalvorineAudioProcessor processor;
    GestureCounter counter;
    // Listening to all parameters also catches a write that lands on the wrong one, or one that
    // drags a second parameter along.
    for (auto* parameter : processor.getParameters())
        parameter->addListener(&counter);

    processor.setParameterFromGui("shape", 75.0f);
    EXPECT_EQ(counter.begins, 1);
    EXPECT_EQ(counter.ends, 1);
    EXPECT_EQ(counter.changes, 1);

    // Neither write path may notify anybody or fail when the id is unknown. The counters keep
    // their values from the write to shape.
    processor.setParameterFromGui("noSuchParameter", 1.0f);
    processor.setParameterValue("noSuchParameter", 1.0f, true);
    // A NaN is dropped before a gesture opens, so a host recording automation sees no empty touch.
    processor.setParameterFromGui("shape", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(counter.begins, 1);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(processor.getParameterValue("noSuchParameter"), 0.0f);
    EXPECT_EQ(processor.readParameterValue(""), 0.0f);

    // The counter is destroyed before the processor because it was declared later. Without this
    // step the parameters would keep pointers to a dead listener.
    for (auto* parameter : processor.getParameters())
        parameter->removeListener(&counter);
}

TEST(ParameterAccess, UnnotifiedWriteIsNotPublishedUntilTheNextNotifiedOne)
{
    HalvorineAudioProcessor processor;
    processor.setParameterValue("timeDivision", 3.0f, false);
    // The parameter object already holds index 3 while the published value is still the default
    // 12. Code that reads through getParameterValue does not see an unnotified write.
    EXPECT_EQ(processor.getParameterValue("timeDivision"), 12.0f);
    EXPECT_EQ(dynamic_cast<juce::AudioParameterChoice*>(processor.apvts.getParameter("timeDivision"))->getIndex(), 3);

    processor.setParameterValue("timeDivision", 5.0f, true);
    EXPECT_EQ(processor.getParameterValue("timeDivision"), 5.0f);
}

TEST(ParameterAccess, PowerReadsOnAtHalf)
{
    HalvorineAudioProcessor processor;
    EXPECT_TRUE(processor.isPowerOn());
    processor.setParameterValue("power", 0.0f, true);
    EXPECT_FALSE(processor.isPowerOn());
    processor.setParameterValue("power", 1.0f, true);
    EXPECT_TRUE(processor.isPowerOn());
}

TEST(ProcessorShell, FixedAnswers)
{
    HalvorineAudioProcessor processor;
    EXPECT_EQ(processor.getName(), "Halvorine");
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_TRUE(processor.hasEditor());
    EXPECT_EQ(processor.getLatencySamples(), 0);
    // The power parameter is not offered to the host as its bypass.
    EXPECT_EQ(processor.getBypassParameter(), nullptr);

    EXPECT_EQ(processor.getNumPrograms(), 1);
    // Indexes outside the single program must be harmless too: the selection stays at 0 and a
    // rename leaves the name empty.
    for (int index : {-5, 0, 1, 1000000})
    {
        processor.setCurrentProgram(index);
        processor.changeProgramName(index, "Renamed");
        EXPECT_EQ(processor.getProgramName(index), juce::String());
        EXPECT_EQ(processor.getCurrentProgram(), 0);
    }
}

TEST(ProcessorShell, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    // Accepted are mono to mono and stereo to stereo. Unequal widths, a disabled side and wider
    // sets are refused, even when both sides match as with quad.
    const struct
    {
        Set in, out;
        bool accepted;
    } cases[] = {
        {Set::stereo(), Set::stereo(), true},
        {Set::mono(), Set::mono(), true},
        {Set::mono(), Set::stereo(), false},
        {Set::stereo(), Set::mono(), false},
        {Set::disabled(), Set::stereo(), false},
        {Set::disabled(), Set::mono(), false},
        {Set::stereo(), Set::disabled(), false},
        {Set::disabled(), Set::disabled(), false},
        {Set::create5point1(), Set::create5point1(), false},
        {Set::stereo(), Set::create7point1(), false},
        {Set::quadraphonic(), Set::quadraphonic(), false},
    };

    HalvorineAudioProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE((c.in.getDescription() + " -> " + c.out.getDescription()).toStdString());
        juce::AudioProcessor::BusesLayout layout;
        // The layout gets one bus on each side because the framework refuses a differing bus count
        // before it asks the processor. A disabled set is still a bus, just one without channels.
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(processor.checkBusesLayoutSupported(layout), c.accepted);
    }
}

TEST(ProcessorShell, PluginInfoValues)
{
    const auto info = makePluginInfo();
    EXPECT_EQ(info.productName, "Halvorine");
    EXPECT_EQ(info.version, "1.0.0");
    // Product name, version and maker folder also form the path of the preset folder, so changing
    // one of them changes where saved presets are looked for.
    EXPECT_EQ(info.makerFolder, "OstrelAudio");
    EXPECT_FLOAT_EQ(info.displayHeightShare, 0.78f);
    EXPECT_FLOAT_EQ(info.aspectRatio, 1.25f);
    EXPECT_FLOAT_EQ(info.menuBarHeightShare, 0.075f);
    EXPECT_FLOAT_EQ(info.minWidth, 500.0f);
    EXPECT_FLOAT_EQ(info.maxWidth, 1500.0f);
}
