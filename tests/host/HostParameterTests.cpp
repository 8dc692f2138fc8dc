// The parameters as a DAW sees them through the VST3 module: order, names, ranges, defaults and value texts.
#include "HostTestSupport.h"

#include <cmath>
#include <set>

namespace
{
// Decides which checks a row gets: a number is compared as a continuous value with a halfway text,
// while toggles and choices are both compared as discrete values whose step count is numChoices.
enum class Kind
{
    toggle,
    choice,
    number
};

// One row of the expected parameter list. Rows are matched to the host's list by position, so
// their order is part of what is tested.
struct HostParameter
{
    const char* id;
    const char* name;
    Kind kind;
    int numChoices;           // toggles 2, choices their count, numbers 0
    float start, end, centre; // numbers; centre == 0 means linear
    float defaultValue;       // plain value (index for a choice, 0 or 1 for a toggle)
    const char* defaultText;
    const char* minText;
    const char* maxText;
    const char* halfwayText; // text at normalised 0.5 for numbers
};

// Numbers show as many decimals as their step has (0.1, 0.01, 0.001).
const HostParameter expectedParameters[] = {
    {"power", "Power", Kind::toggle, 2, 0, 1, 0, 1, "On", "Off", "On", ""},
    {"mode", "Mode", Kind::choice, 6, 0, 5, 0, 0, "Slow", "Slow", "Warp", ""},
    {"sync", "Tempo Sync", Kind::toggle, 2, 0, 1, 0, 1, "On", "Off", "On", ""},
    {"timeDivision", "Time / Length", Kind::choice, 15, 0, 14, 0, 12, "1 Bar", "1/64", "4 Bars", ""},
    {"freeTimeMs", "Free Time", Kind::number, 0, 10, 16000, 500, 1000, "1000.0", "10.0", "16000.0", "500.0"},
    {"rate", "Rate / Speed", Kind::choice, 5, 0, 4, 0, 2, "1/2x", "1/4x", "1x", ""},
    {"shape", "Shape", Kind::number, 0, 0, 100, 0, 50, "50.00", "0.00", "100.00", "50.00"},
    {"warpDepth", "Warp Depth", Kind::number, 0, 0, 100, 20, 18, "18.00", "0.00", "100.00", "20.00"},
    {"warpRate", "Drift Rate", Kind::number, 0, 0.01f, 2, 0.22f, 0.18f, "0.180", "0.010", "2.000", "0.220"},
    {"reverseStartup", "Reverse Startup", Kind::choice, 2, 0, 1, 0, 0, "Live First", "Live First", "Reverse Only", ""},
    {"smooth", "Smooth", Kind::number, 0, 0, 100, 0, 35, "35.00", "0.00", "100.00", "50.00"},
    {"stutterRateDivision", "Loop / Slice Division", Kind::choice, 15, 0, 14, 0, 3, "1/16", "1/64", "4 Bars", ""},
    {"loopSync", "Loop / Slice Sync", Kind::toggle, 2, 0, 1, 0, 1, "On", "Off", "On", ""},
    {"loopFreeTimeMs", "Free Loop / Slice Time", Kind::number, 0, 10, 16000, 125, 125, "125.0", "10.0", "16000.0",
     "125.0"},
    {"tapeDirection", "Tape Direction", Kind::choice, 2, 0, 1, 0, 0, "Tape Stop", "Tape Stop", "Tape Start", ""},
    {"triggerMode", "Trigger Mode", Kind::choice, 2, 0, 1, 0, 0, "Continuous", "Continuous", "Triggered", ""},
    {"trigger", "Engage", Kind::toggle, 2, 0, 1, 0, 0, "Off", "Off", "On", ""},
    {"mix", "Mix", Kind::number, 0, 0, 100, 0, 100, "100.00", "0.00", "100.00", "50.00"},
    {"output", "Output", Kind::number, 0, -18, 12, 0, 0, "0.00", "-18.00", "12.00", "-3.00"},
};

// Where a plain value sits in the host's 0..1 range: linear, or skewed so that the centre sits at one half.
double expectedNormalised(const HostParameter& p, double value)
{
    // Toggles and choices run from 0 to their count minus one, so an index scales like any plain
    // value: the default 12 of timeDivision gives 12 / 14, about 0.857.
    const auto proportion = (value - p.start) / (p.end - p.start);

    // Zero is the marker for a linear range, so a range skewed around a real centre of 0 can't be
    // written in the table. Output, -18 to 12, is linear: its default 0 gives 18 / 30 = 0.6.
    if (p.kind != Kind::number || p.centre == 0.0f)
        return proportion;

    // Solves proportion^skew = 0.5 for the centre, which must lie strictly between start and end
    // for the logarithms to work. For freeTimeMs the centre 500 has proportion 490 / 15990, so
    // skew is about 0.199, and the default 1000 (990 / 15990) lands near 0.575.
    const auto skew = std::log(0.5) / std::log((p.centre - p.start) / (p.end - p.start));
    return std::pow(proportion, skew);
}

// The texts are in index order, because the caller turns each position in the list into a
// normalised value.
const juce::StringArray choiceTexts(const char* id)
{
    const juce::String name(id);

    if (name == "mode")
        return {"Slow", "Reverse", "Stop", "Stutter", "Repeat", "Warp"};
    if (name == "timeDivision" || name == "stutterRateDivision")
        return {"1/64", "1/32", "1/16T", "1/16", "1/16D", "1/8T",   "1/8",   "1/8D",
                "1/4T", "1/4",  "1/4D",  "1/2",  "1 Bar", "2 Bars", "4 Bars"};
    if (name == "rate")
        return {"1/4x", "1/3x", "1/2x", "2/3x", "1x"};
    if (name == "reverseStartup")
        return {"Live First", "Reverse Only"};
    if (name == "tapeDirection")
        return {"Tape Stop", "Tape Start"};
    // Reached by any id not matched above; among the choice rows of the table that is triggerMode
    // alone. A new two-entry choice without its own branch would pass the size check and be
    // compared with these texts.
    return {"Continuous", "Triggered"};
}
} // namespace

TEST(HostParameters, TheHostSeesTheNineteenInOrderThenTheFrameworksBypass)
{
    // Declared before the host, so it is destroyed after it and still exists while the plug-in
    // instance is torn down.
    const hosttest::PluginAssertionWatch watch;
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());

    const auto parameters = host->parameters();
    // Must stop the test on a mismatch, since the code below indexes up to parameters[19].
    ASSERT_EQ(parameters.size(), 20u);

    // A set drops duplicates, so it reaches 20 entries only if every ID, the bypass included, is
    // different.
    std::set<juce::String> hostIds;

    for (size_t i = 0; i < 19; ++i)
    {
        const auto& expected = expectedParameters[i];
        const auto& seen = parameters[i];
        SCOPED_TRACE(expected.id);

        EXPECT_EQ(seen.productId, expected.id);
        EXPECT_EQ(seen.hostId, TestHost::hostIdFor(expected.id));
        EXPECT_EQ(seen.name, expected.name);
        EXPECT_EQ(seen.label, "");
        EXPECT_TRUE(seen.automatable);
        EXPECT_EQ(seen.defaultText, expected.defaultText);
        EXPECT_EQ(seen.minText, expected.minText);
        EXPECT_EQ(seen.maxText, expected.maxText);
        // A tolerance is needed because the expected value is computed here in double through log
        // and pow.
        EXPECT_NEAR(seen.defaultNormalised, expectedNormalised(expected, expected.defaultValue), 1.0e-5);

        if (expected.kind == Kind::number)
        {
            EXPECT_FALSE(seen.discrete);
            EXPECT_EQ(seen.numSteps, juce::AudioProcessor::getDefaultNumParameterSteps());
            // For a skewed range the halfway text is the centre, not the arithmetic middle:
            // warpDepth shows 20.00, while the linear mix shows 50.00.
            EXPECT_EQ(host->textFor(expected.id, 0.5f), expected.halfwayText);
        }
        else
        {
            EXPECT_TRUE(seen.discrete);
            EXPECT_EQ(seen.numSteps, expected.numChoices);
        }

        hostIds.insert(seen.hostId);
    }

    // The bypass has no row in the table and an empty productId, so it is checked by hand here.
    const auto& bypass = parameters[19];
    EXPECT_EQ(bypass.name, "Bypass");
    EXPECT_EQ(bypass.productId, "");
    EXPECT_EQ(bypass.defaultText, "Off");
    EXPECT_EQ(bypass.numSteps, 2);
    hostIds.insert(bypass.hostId);

    EXPECT_EQ(hostIds.size(), 20u) << "two parameters share a VST3 ID";
}

TEST(HostParameters, EveryChoiceShowsItsListAndTakesItsTextsBack)
{
    const hosttest::PluginAssertionWatch watch;
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());

    for (const auto& expected : expectedParameters)
    {
        if (expected.kind != Kind::choice)
            continue;

        SCOPED_TRACE(expected.id);
        const auto texts = choiceTexts(expected.id);
        // Stops before the loop if the list and the table disagree, as every normalised position
        // below depends on the count.
        ASSERT_EQ(texts.size(), expected.numChoices);

        for (int index = 0; index < texts.size(); ++index)
        {
            // Entries are spread evenly with the last one at 1, hence the count minus one: "1/16"
            // is index 3 of 15 and sits at 3 / 14, about 0.214.
            const auto normalised = static_cast<float>(index) / static_cast<float>(texts.size() - 1);
            EXPECT_EQ(host->textFor(expected.id, normalised), texts[index]);
            EXPECT_NEAR(host->normalisedFor(expected.id, texts[index]), normalised, 1.0e-6);
        }
    }
}

// A DAW shows a value and lets the user type it back: the typed text must land on the same value.
TEST(HostParameters, ShownTextsTypeBackToTheSameValue)
{
    const hosttest::PluginAssertionWatch watch;
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());

    // Walks the host's own list rather than the table, so the bypass is covered too. It is
    // addressed by hostId because its productId is empty.
    for (const auto& info : host->parameters())
    {
        SCOPED_TRACE(info.name);

        for (const auto normalised : {0.0f, 0.1f, 0.25f, 0.5f, 0.77f, 1.0f})
        {
            const auto shown = host->textFor(info.hostId, normalised);
            const auto typed = host->normalisedFor(info.hostId, shown);
            // Compares texts, not normalised values, because showing a value can lose detail. A
            // five-entry choice at 0.1 lies between two entries, and typing the shown text back
            // gives that entry's own position.
            EXPECT_EQ(host->textFor(info.hostId, typed), shown) << "at " << normalised;
        }
    }
}

TEST(HostParameters, TypedValuesBeyondARangeLandOnItsEnds)
{
    const hosttest::PluginAssertionWatch watch;
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());

    // Pairs of one value below and one above each range: 5 is under the 10 where freeTimeMs starts
    // and must give 0, and 99999 is over its 16000 and must give 1. The ends are the same with or
    // without skew.
    const struct
    {
        const char* id;
        const char* typed;
        float normalised;
    } cases[] = {
        {"freeTimeMs", "5", 0.0f},     {"freeTimeMs", "99999", 1.0f},
        {"output", "-40", 0.0f},       {"output", "30", 1.0f},
        {"mix", "-1", 0.0f},           {"mix", "250", 1.0f},
        {"warpRate", "0.001", 0.0f},   {"warpRate", "5", 1.0f},
        {"loopFreeTimeMs", "0", 0.0f}, {"loopFreeTimeMs", "20000", 1.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.id) + " <- " + c.typed);
        EXPECT_NEAR(host->normalisedFor(c.id, c.typed), c.normalised, 1.0e-6);
    }
}

TEST(HostParameters, ValuesSetByTheHostAreReadBackAsSet)
{
    const hosttest::PluginAssertionWatch watch;
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());

    const struct
    {
        const char* id;
        const char* typed;
        // Differs from the typed text where the parameter adds decimals, as with "-6.5" shown as
        // "-6.50".
        const char* shown;
    } cases[] = {
        {"mode", "Reverse", "Reverse"}, {"freeTimeMs", "250", "250.0"}, {"warpRate", "1.234", "1.234"},
        {"output", "-6.5", "-6.50"},    {"trigger", "On", "On"},        {"timeDivision", "1/8D", "1/8D"},
    };

    // The block size matches the buffer processed below.
    host->prepare(48000.0, 256);

    for (const auto& c : cases)
        ASSERT_TRUE(host->setText(c.id, c.typed));

    // Through a block, so the values have travelled to the plug-in and any answer from it has come back.
    juce::AudioBuffer<float> block(2, 256);
    // A new AudioBuffer's contents are undefined, so it is silenced before being processed.
    block.clear();
    host->processBlock(block);

    // Read only after all six are set, so a value disturbed by setting a later one would show up
    // here.
    for (const auto& c : cases)
        EXPECT_EQ(host->getText(c.id), c.shown) << c.id;

    // An unknown id has to be refused; otherwise the setText assertions above could pass with a
    // misspelt id.
    EXPECT_FALSE(host->setText("noSuchParameter", "1"));
}
