/*
 * Checks how the processor's whole state is written to a ValueTree and read back: parameters as
 * PARAM children; preset name, window size and per-mode settings as properties on the root. A
 * typical test sets a processor to known values, builds or edits a tree, passes it to
 * applyFullState and compares the result. The second argument of applyFullState decides whether
 * the preset part is restored and the third, which may be left out, whether the window size is.
 * The last test takes other routes to a state change, such as undo and preset loading, and checks
 * the exact raw parameter values.
 */
#include "StateTestSupport.h"

#include <functional>
#include <map>
#include <vector>

using namespace StateTest;

namespace
{
// Mode 2 and "sync" give "uiMode2_sync".
juce::Identifier modeKey(int mode, const char* field)
{
    return juce::Identifier("uiMode" + juce::String(mode) + "_" + field);
}

juce::ValueTree paramChild(const juce::String& id, const juce::var& value)
{
    juce::ValueTree child("PARAM");
    child.setProperty("id", id, nullptr);
    child.setProperty("value", value, nullptr);
    return child;
}

// Holds only the listed parameters and no ui keys. Values are vars, so a test can store text such
// as "nan" the way a state read from XML would.
juce::ValueTree treeWithParams(const std::map<juce::String, juce::var>& values)
{
    juce::ValueTree tree("PARAMETERS");

    for (const auto& [id, value] : values)
        tree.appendChild(paramChild(id, value), nullptr);

    return tree;
}

juce::ValueTree treeWithParams(const ParameterValues& values)
{
    std::map<juce::String, juce::var> vars;

    for (const auto& [id, value] : values)
        vars[id] = value;

    return treeWithParams(vars);
}

// A ValueTree is a handle to shared data, so setting a property on the returned child changes the
// tree it came from. With no match the child is invalid.
juce::ValueTree paramChildOf(const juce::ValueTree& tree, const juce::String& id)
{
    return tree.getChildWithProperty("id", id);
}
} // namespace

TEST(FullState, TreeHoldsEveryParameterAndTheSixtyKeysInOrder)
{
    HalvorineAudioProcessor processor;
    const auto tree = processor.createFullState();

    EXPECT_TRUE(tree.hasType("PARAMETERS"));
    EXPECT_EQ(tree.getNumChildren(), numParameters);

    for (const auto* id : allParameterIds)
    {
        const auto child = paramChildOf(tree, id);
        ASSERT_TRUE(child.isValid()) << id;
        EXPECT_TRUE(child.hasType("PARAM"));
        EXPECT_FLOAT_EQ(static_cast<float>(child.getProperty("value")), processor.getParameterValue(id)) << id;
    }

    juce::StringArray expectedKeys{"uiCurrentPresetName", "uiCurrentPresetIsUser", "uiCurrentPresetModified",
                                   "uiSavedWindowWidth",  "uiSavedWindowHeight",   "uiSavedWindowSizeSet"};

    // Six general keys plus nine fields for each of six modes: 6 + 6 * 9 = 60.
    for (int mode = 0; mode < numModes; ++mode)
        for (const auto* field : modeSettingsFieldNames)
            expectedKeys.add(modeKey(mode, field).toString());

    // Asserted first because the loop below indexes both lists up to 60.
    ASSERT_EQ(tree.getNumProperties(), 60);

    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(tree.getPropertyName(i).toString(), expectedKeys[i]);

    EXPECT_EQ(tree["uiCurrentPresetName"].toString(), "Presets");
    EXPECT_FLOAT_EQ(static_cast<float>(tree["uiSavedWindowWidth"]), 900.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(tree["uiSavedWindowHeight"]), 720.0f);
    EXPECT_FALSE(static_cast<bool>(tree["uiSavedWindowSizeSet"]));
}

TEST(FullState, AppliedTreeRestoresEverythingOnAnotherProcessor)
{
    HalvorineAudioProcessor source;
    setParameters(source, nonDefaultValues());

    // Varies by mode so that settings landing in the wrong mode are noticed: mode 1 gets division
    // 1 and 40 ms, mode 2 division 2 and 60 ms.
    for (int mode = 0; mode < numModes; ++mode)
        source.writeModeSettings(mode, {mode % 2 == 0, mode, 20.0f * static_cast<float>(mode + 1), mode % 5, 14 - mode,
                                        false, 11.0f + static_cast<float>(mode), 1, 1});

    source.setCurrentPreset("Dusty", true, true);
    source.savedWindowSizeSet = true;
    source.savedWindowWidth = 1111.0f;
    source.savedWindowHeight = 888.8f;

    const auto tree = source.createFullState();
    // A deep copy; plain assignment would share the data and hide a change made by applyFullState.
    const auto untouched = tree.createCopy();

    HalvorineAudioProcessor target;
    target.applyFullState(tree, true, true);

    expectParametersNear(parameterValues(target), nonDefaultValues());
    EXPECT_EQ(target.getCurrentPresetName(), "Dusty");
    EXPECT_TRUE(target.isCurrentPresetUser());
    EXPECT_EQ(target.getCurrentPresetDisplayName(), "Dusty *");
    EXPECT_TRUE(target.savedWindowSizeSet.load());
    EXPECT_FLOAT_EQ(target.savedWindowWidth.load(), 1111.0f);
    EXPECT_FLOAT_EQ(target.savedWindowHeight.load(), 888.8f);
    EXPECT_TRUE(target.engineResetPending.load());

    // The current mode (Stutter) is saved as the parameters have it; the others as remembered.
    const ModeSettings stutterFromParameters{false, 5, 2345.6f, 1, 10, false, 432.1f, 1, 1};

    for (int mode = 0; mode < numModes; ++mode)
    {
        SCOPED_TRACE(mode);
        expectModeSettingsEqual(target.getModeSettings(mode),
                                mode == 3 ? stutterFromParameters : source.getModeSettings(mode));
    }

    // Applying works on its own copy: the caller's tree is unchanged, and neither side's later
    // changes reach the other.
    EXPECT_TRUE(tree.isEquivalentTo(untouched));
    // Shares its data with tree, so the write to mix below goes into the tree that was applied.
    // The target must still read 42, and its own change of shape to 99 must not turn the tree's
    // 12.34 into 99.
    auto callerTree = tree;
    paramChildOf(callerTree, "mix").setProperty("value", 5.0f, nullptr);
    target.setParameterValue("shape", 99.0f, true);
    EXPECT_NEAR(target.getParameterValue("mix"), 42.0f, 1.0e-4f);
    EXPECT_NEAR(static_cast<float>(paramChildOf(tree, "shape")["value"]), 12.34f, 1.0e-4f);
}

// A default-constructed ValueTree is invalid. It must be turned away before anything is touched,
// including the engine reset request.
TEST(FullState, InvalidTreeChangesNothing)
{
    HalvorineAudioProcessor processor;
    const auto before = processor.createFullState();
    processor.applyFullState(juce::ValueTree(), true, true);
    EXPECT_TRUE(processor.isFullStateEqual(before));
    EXPECT_FALSE(processor.engineResetPending.load());
}

// The framework's restore resets a parameter without a PARAM child to its default.
TEST(FullState, MissingParameterKeepsItsCurrentValue)
{
    HalvorineAudioProcessor processor;
    processor.setParameterValue("mix", 21.0f, true);
    processor.setParameterValue("shape", 80.0f, true);

    // The tree names only shape, so shape moves from 80 to 10 while mix stays at 21.
    processor.applyFullState(treeWithParams(ParameterValues{{"shape", 10.0f}}), true);

    EXPECT_NEAR(processor.getParameterValue("mix"), 21.0f, 1.0e-4f);
    EXPECT_NEAR(processor.getParameterValue("shape"), 10.0f, 1.0e-4f);
}

// XML reads "nan" and "inf" as numbers, and the framework's range snapping lets NaN through.
TEST(FullState, NonFiniteNumbersInStoredStateAreNeverUsed)
{
    HalvorineAudioProcessor processor;
    processor.setParameterValue("mix", 21.0f, true);
    processor.setParameterValue("output", -3.0f, true);
    processor.savedWindowWidth = 1000.0f;
    processor.savedWindowHeight = 800.0f;

    // Bad and good values side by side: text for NaN and infinity, 1e300, which is finite as a
    // double but too large for a float, and an ordinary 10 that shows the remaining values are
    // still applied.
    auto tree = treeWithParams(
        std::map<juce::String, juce::var>{{"mix", "nan"}, {"output", "-inf"}, {"shape", 1.0e300}, {"smooth", 10.0f}});
    tree.setProperty("uiSavedWindowSizeSet", true, nullptr);
    tree.setProperty("uiSavedWindowWidth", "inf", nullptr);
    tree.setProperty("uiSavedWindowHeight", "nan", nullptr);
    // Without its sync key a mode's other keys are ignored, so the key is needed for the bad
    // numbers to be read at all.
    tree.setProperty(modeKey(1, "sync"), "1", nullptr);
    tree.setProperty(modeKey(1, "freeTimeMs"), "nan", nullptr);
    tree.setProperty(modeKey(1, "timeDivision"), "inf", nullptr);
    tree.setProperty(modeKey(1, "loopFreeTimeMs"), "-inf", nullptr);
    tree.setProperty(modeKey(2, "sync"), "1", nullptr);
    tree.setProperty(modeKey(2, "freeTimeMs"), "1e400", nullptr);

    processor.applyFullState(tree, true, true);

    expectAllFinite(processor);
    EXPECT_NEAR(processor.getParameterValue("mix"), 21.0f, 1.0e-4f);
    EXPECT_NEAR(processor.getParameterValue("output"), -3.0f, 1.0e-4f);
    // shape was not set above, so it stays at its starting value of 50.
    EXPECT_NEAR(processor.getParameterValue("shape"), 50.0f, 1.0e-4f);
    EXPECT_NEAR(processor.getParameterValue("smooth"), 10.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ(processor.savedWindowWidth.load(), 1000.0f);
    EXPECT_FLOAT_EQ(processor.savedWindowHeight.load(), 800.0f);

    // Bad mode settings fall back to that mode's defaults, whereas the parameters and window sizes
    // above keep what they had.
    const auto reverse = processor.getModeSettings(1);
    EXPECT_FLOAT_EQ(reverse.freeTimeMs, defaultModeSettings(1).freeTimeMs);
    EXPECT_EQ(reverse.timeDivision, defaultModeSettings(1).timeDivision);
    EXPECT_FLOAT_EQ(reverse.loopFreeTimeMs, defaultModeSettings(1).loopFreeTimeMs);
    EXPECT_FLOAT_EQ(processor.getModeSettings(2).freeTimeMs, defaultModeSettings(2).freeTimeMs);
}

// The state is first moved off its defaults, so that a setting the load skips cannot pass for a
// restored one.
TEST(FullState, TreeWithoutUiKeysTakesTheDefaults)
{
    HalvorineAudioProcessor processor;
    processor.setCurrentPreset("Old", true, true);
    processor.savedWindowSizeSet = true;
    processor.savedWindowWidth = 1200.0f;
    processor.savedWindowHeight = 960.0f;

    for (int mode = 0; mode < numModes; ++mode)
        processor.writeModeSettings(mode, {false, 0, 10.0f, 0, 0, false, 10.0f, 1, 1});

    // Repeat, free 1/8 timing, with loop settings that the migration must replace.
    processor.applyFullState(treeWithParams(ParameterValues{{"mode", 4.0f},
                                                            {"sync", 0.0f},
                                                            {"timeDivision", 6.0f},
                                                            {"freeTimeMs", 640.0f},
                                                            {"loopSync", 0.0f},
                                                            {"loopFreeTimeMs", 999.0f}}),
                             true, true);

    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Presets");
    EXPECT_FALSE(processor.isCurrentPresetUser());
    EXPECT_FALSE(processor.savedWindowSizeSet.load());
    EXPECT_FLOAT_EQ(processor.savedWindowWidth.load(), 1200.0f);
    EXPECT_FLOAT_EQ(processor.savedWindowHeight.load(), 960.0f);

    // Mode 4 is left out: it is the current mode in the tree, so its settings are built from the
    // tree's parameters.
    for (const int mode : {0, 1, 2, 3, 5})
        expectModeSettingsEqual(processor.getModeSettings(mode), defaultModeSettings(mode));

    auto repeat = processor.getModeSettings(4);
    EXPECT_FALSE(repeat.sync);
    EXPECT_EQ(repeat.timeDivision, 6);
    EXPECT_NEAR(repeat.freeTimeMs, 640.0f, 1.0e-3f);
    // The loop settings in the tree were 0 and 999; without mode keys they are replaced by sync on
    // and 250 ms.
    EXPECT_TRUE(repeat.loopSync);
    EXPECT_FLOAT_EQ(repeat.loopFreeTimeMs, 250.0f);
}

// States saved before the loop settings existed: the migrated values must be published, so that
// the engine, the host and the next save all agree with the parameter objects.
TEST(FullState, KeyMigrationWritesWithNotification)
{
    // Records the id on each callback from the parameter tree, which shows that the migration was
    // announced and not just stored.
    struct Counter final : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged(const juce::String& id, float) override { changed.add(id); }
        juce::StringArray changed;
    };

    HalvorineAudioProcessor processor;
    processor.setParameterValue("mode", 4.0f, true);

    // Only the loop keys are taken out below; the sync key and the other fields of each mode stay,
    // so the modes still count as saved.
    auto tree = processor.createFullState();

    for (int mode = 0; mode < numModes; ++mode)
    {
        tree.removeProperty(modeKey(mode, "loopSync"), nullptr);
        tree.removeProperty(modeKey(mode, "loopFreeTimeMs"), nullptr);
    }

    // Values the migration has to override: if they got through, the results below would be 0 and
    // 3000.
    paramChildOf(tree, "loopSync").setProperty("value", 0.0f, nullptr);
    paramChildOf(tree, "loopFreeTimeMs").setProperty("value", 3000.0f, nullptr);

    Counter counter;
    processor.apvts.addParameterListener("loopFreeTimeMs", &counter);
    processor.applyFullState(tree, true, true);
    processor.apvts.removeParameterListener("loopFreeTimeMs", &counter);

    EXPECT_EQ(processor.getParameterValue("loopSync"), 1.0f);
    EXPECT_FLOAT_EQ(processor.getParameterValue("loopFreeTimeMs"), 250.0f);
    // Reads the parameter object itself, turning its normalised value back into milliseconds, as a
    // second view beside getParameterValue.
    EXPECT_FLOAT_EQ(processor.apvts.getParameter("loopFreeTimeMs")
                        ->convertFrom0to1(processor.apvts.getParameter("loopFreeTimeMs")->getValue()),
                    250.0f);
    EXPECT_FALSE(counter.changed.isEmpty());

    const auto saved = processor.createFullState();
    EXPECT_FLOAT_EQ(static_cast<float>(paramChildOf(saved, "loopFreeTimeMs")["value"]), 250.0f);
    EXPECT_TRUE(static_cast<bool>(saved[modeKey(4, "loopSync")]));
}

TEST(FullState, PartialModeKeysFollowTheSyncKey)
{
    HalvorineAudioProcessor processor;
    // With no PARAM children the parameters keep their values and only the ui keys matter.
    juce::ValueTree tree("PARAMETERS");

    // Stop: sync key present, freeTimeMs missing.
    tree.setProperty(modeKey(2, "sync"), false, nullptr);
    tree.setProperty(modeKey(2, "timeDivision"), 3, nullptr);
    tree.setProperty(modeKey(2, "rate"), 0, nullptr);
    tree.setProperty(modeKey(2, "triggerMode"), 0, nullptr);
    // Stutter: no sync key, so its other keys are ignored.
    tree.setProperty(modeKey(3, "timeDivision"), 2, nullptr);

    processor.applyFullState(tree, true);

    const auto stop = processor.getModeSettings(2);
    EXPECT_FALSE(stop.sync);
    EXPECT_EQ(stop.timeDivision, 3);
    EXPECT_EQ(stop.rate, 0);
    EXPECT_EQ(stop.triggerMode, 0);
    // The missing free time comes from the mode's defaults, while the keys that are there are used
    // as stored.
    EXPECT_FLOAT_EQ(stop.freeTimeMs, 1200.0f);
    EXPECT_EQ(processor.getModeSettings(3).timeDivision, 9);
}

TEST(FullState, WindowSizeAndPresetPartsFollowTheirFlags)
{
    HalvorineAudioProcessor processor;
    processor.setCurrentPreset("Mine", true, false);

    auto tree = processor.createFullState();
    tree.setProperty("uiCurrentPresetName", "Theirs", nullptr);
    tree.setProperty("uiSavedWindowSizeSet", true, nullptr);
    tree.setProperty("uiSavedWindowWidth", 1400.0, nullptr);
    tree.setProperty("uiSavedWindowHeight", 1120.0, nullptr);

    // Preset loads and undo steps: neither preset part nor window size.
    processor.applyFullState(tree, false);
    EXPECT_EQ(processor.getCurrentPresetName(), "Mine");
    EXPECT_FALSE(processor.savedWindowSizeSet.load());
    EXPECT_FLOAT_EQ(processor.savedWindowWidth.load(), 900.0f);

    processor.applyFullState(tree, true, true);
    EXPECT_EQ(processor.getCurrentPresetName(), "Theirs");
    EXPECT_TRUE(processor.savedWindowSizeSet.load());
    EXPECT_FLOAT_EQ(processor.savedWindowWidth.load(), 1400.0f);
    EXPECT_FLOAT_EQ(processor.savedWindowHeight.load(), 1120.0f);

    // Flag on without width or height keys: the stored size stays, the flag is set.
    HalvorineAudioProcessor other;
    juce::ValueTree flagOnly("PARAMETERS");
    flagOnly.setProperty("uiSavedWindowSizeSet", true, nullptr);
    other.applyFullState(flagOnly, true, true);
    EXPECT_TRUE(other.savedWindowSizeSet.load());
    EXPECT_FLOAT_EQ(other.savedWindowWidth.load(), 900.0f);
    EXPECT_FLOAT_EQ(other.savedWindowHeight.load(), 720.0f);
}

// Four kinds of addition are tried: a root property, a PARAM child with an unknown id, a child of
// another type and an extra property on a known parameter.
TEST(FullState, UnknownKeysAndChildrenAreNotKept)
{
    HalvorineAudioProcessor processor;
    auto tree = processor.createFullState();
    tree.setProperty("somethingElse", 12, nullptr);
    tree.appendChild(paramChild("notOurs", 3.0f), nullptr);
    tree.appendChild(juce::ValueTree("EXTRA"), nullptr);
    paramChildOf(tree, "mix").setProperty("colour", "red", nullptr);

    processor.applyFullState(tree, true);
    const auto saved = processor.createFullState();

    EXPECT_FALSE(saved.hasProperty("somethingElse"));
    EXPECT_EQ(saved.getNumChildren(), numParameters);
    EXPECT_FALSE(paramChildOf(saved, "mix").hasProperty("colour"));
}

TEST(FullState, ApplyingStateDoesNotMarkThePresetModified)
{
    HalvorineAudioProcessor processor;
    processor.setCurrentPreset("Clean", false, false);
    // Sets many parameters at once, none of which may count as an edit by the user.
    auto tree = treeWithParams(nonDefaultValues());
    // Needed because the preset part is restored: without the key the name would go back to
    // "Presets".
    tree.setProperty("uiCurrentPresetName", "Clean", nullptr);
    processor.applyFullState(tree, true);
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Clean");

    processor.setParameterValue("mix", 10.0f, true);
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Clean *");
}

// A host may leave an on/off parameter at any raw value that reads the same (0.46 is off, 0.7 on). The
// framework's restore skipped a write whose plain value was unchanged, so the raw value stayed and a host read
// it back instead of the state's 0 or 1. Every way a whole state is applied must leave each parameter holding
// exactly the normalised form of its value, and tell the host of the on/off values it corrects.
TEST(FullState, OnOffParametersLeftAtARawValueComeBackAsExactlyZeroOrOne)
{
    using Apply = std::function<void(HalvorineAudioProcessor&)>;

    // Records one undo step for the undo and redo cases: the change lies between the begin and end
    // calls.
    const auto mixGesture = [](HalvorineAudioProcessor& processor)
    {
        processor.beginUndoGesture("Change mix");
        processor.setParameterFromGui("mix", 20.0f);
        processor.endUndoGesture();
    };

    // Shared by the two host state lambdas: the first fills it, the second restores from it, so it
    // is captured by reference.
    juce::MemoryBlock block;

    const struct
    {
        const char* name;
        Apply prepare; // after the values are set, before the host's raw values arrive
        Apply apply;
    } ways[] = {
        {"host state block", [&](HalvorineAudioProcessor& processor) { block = stateBlockOf(processor); },
         [&](HalvorineAudioProcessor& processor) { restore(processor, block); }},
        {"undo", mixGesture, [](HalvorineAudioProcessor& processor) { processor.undo(); }},
        {"redo",
         [&](HalvorineAudioProcessor& processor)
         {
             // Redo needs something undone, so the step is made and taken back before the raw
             // values arrive.
             mixGesture(processor);
             processor.undo();
         },
         [](HalvorineAudioProcessor& processor) { processor.redo(); }},
        {"user preset",
         [](HalvorineAudioProcessor& processor)
         {
             freshPresetsFolder();
             // ASSERT_TRUE needs a function returning void, and a failure leaves only the lambda,
             // so the test carries on.
             ASSERT_TRUE(processor.saveUserPreset("Switches"));
         },
         [](HalvorineAudioProcessor& processor) { ASSERT_TRUE(processor.loadUserPreset("Switches")); }},
        {"factory preset", {}, [](HalvorineAudioProcessor& processor) { processor.loadFactoryPreset("Tape Stop"); }},
    };

    struct Recorder final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged(int index, float value) override { told[index].push_back(value); }
        void parameterGestureChanged(int, bool) override {}
        std::map<int, std::vector<float>> told;
    };

    const char* onOffIds[] = {"power", "sync", "loopSync", "trigger"};

    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        HalvorineAudioProcessor processor;
        setParameters(processor, nonDefaultValues());

        // Empty for the factory preset, which needs no setup; calling an empty std::function would
        // throw.
        if (way.prepare)
            way.prepare(processor);

        // What a host sends: the same reading, another raw value.
        for (const auto* id : onOffIds)
        {
            auto* parameter = processor.apvts.getParameter(id);
            // Values of 0.5 and up read as on. Power, off in the starting values, goes from 0 to
            // 0.46 and must end at exactly 0.
            parameter->setValueNotifyingHost(parameter->getValue() >= 0.5f ? 0.7f : 0.46f);
        }

        Recorder recorder;

        // Attached only now, so the raw values sent above are not recorded.
        for (auto* parameter : processor.getParameters())
            parameter->addListener(&recorder);

        way.apply(processor);

        // Detached before the checks, because recorder is destroyed before the processor.
        for (auto* parameter : processor.getParameters())
            parameter->removeListener(&recorder);

        for (const auto* id : allParameterIds)
        {
            auto* parameter = processor.apvts.getParameter(id);
            const auto held = processor.getParameterValue(id);
            // Compared without tolerance: the raw value held by the parameter must be exactly the
            // normalised form of its plain value.
            EXPECT_EQ(parameter->getValue(), parameter->convertTo0to1(held)) << id;
        }

        for (const auto* id : onOffIds)
        {
            auto* parameter = processor.apvts.getParameter(id);
            const auto value = parameter->getValue();
            EXPECT_TRUE(value == 0.0f || value == 1.0f) << id << " reads " << value;

            // Since 0.7 and 0.46 are never the right final value, each of these parameters needs a
            // write, and an empty list means the host was left with the old reading.
            const auto& told = recorder.told[parameter->getParameterIndex()];
            EXPECT_TRUE(!told.empty() && told.back() == value) << id << " was not told to the host";
        }
    }
}
