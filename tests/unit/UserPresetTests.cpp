/*
 * Puts user presets through saving, listing, loading, renaming and deleting, using real files in a
 * folder that is set up anew for each test. A typical test builds a processor, gives it
 * recognisable parameter values, saves, and then checks the files on disk as well as the
 * processor's values and preset label. Where a load is under test, one processor often writes the
 * file and a second one loads it, so values from the file cannot be mistaken for values already
 * present. Several tests also watch undo history and the engine reset flag, which a refused load
 * must leave untouched.
 */
#include "StateTestSupport.h"

#include <functional>

using namespace StateTest;

namespace
{
class UserPresetTest : public ::testing::Test
{
protected:
    // Runs before the test body, so the folder is in place before any processor in the test is
    // constructed.
    void SetUp() override { folder = freshPresetsFolder(); }

    juce::File folder;
};

// Records every value the output and power parameters take, on whatever thread.
struct ValueRecorder final : juce::AudioProcessorParameter::Listener
{
    // Keeps the parameter index, not the value: the test using it only asks whether any change was
    // reported at all.
    void parameterValueChanged(int index, float) override { changedIndices.push_back(index); }
    void parameterGestureChanged(int, bool) override {}
    std::vector<int> changedIndices;
};
} // namespace

// Typed name -> file written -> listed name -> load, rename, delete acting on exactly that file.
TEST_F(UserPresetTest, NameRoundTripActsOnExactlyItsOwnFile)
{
    // One typed name, and the cleaned name expected both in the preset list and as the file name
    // before ".xml".
    struct Row
    {
        juce::String typed;
        juce::String listed;
    };

    // Characters outside the accepted set are dropped, then outer spaces are trimmed: "Bass !"
    // becomes "Bass " and then "Bass", and "a/b:c" becomes "abc". If nothing is left, as with
    // "!!!", the save falls back to "Preset". The UTF-8 literal is split because a hex escape
    // takes in every hex digit after it, so the "c" of "code" would otherwise join "\xaf".
    const Row rows[] = {
        {"Bass Drop", "Bass Drop"},
        {"Bass !", "Bass"},
        {"  Lead  ", "Lead"},
        {juce::String::fromUTF8("\xc3\x9c"
                                "n\xc3\xaf"
                                "code Pad"),
         "ncode Pad"},
        {"!!!", "Preset"},
        {"a/b:c", "abc"},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.typed);
        // Clears what the previous row left, so each row is judged against its own bystanders
        // only.
        folder.deleteRecursively();

        // Bystanders whose names are close to the row's, including some no save would write.
        writeFile(folder.getChildFile("Bass .xml"), "<PARAMETERS uiCurrentPresetName=\"spaced\"/>");
        writeFile(folder.getChildFile("Bass!.xml"), "<PARAMETERS uiCurrentPresetName=\"bang\"/>");
        writeFile(folder.getChildFile("Zeta.xml"), "<PARAMETERS uiCurrentPresetName=\"zeta\"/>");
        writeFile(folder.getChildFile(".hidden.xml"), "<PARAMETERS/>");
        writeFile(folder.getChildFile("notes.txt"), "keep me");
        // Taken before the save, so it holds the bystanders alone and can serve twice: with the
        // new file added after saving, and unchanged after deleting.
        const auto bystanders = snapshotFolder(folder);

        HalvorineAudioProcessor processor;
        processor.setParameterValue("shape", 21.0f, true);
        ASSERT_TRUE(processor.saveUserPreset(row.typed));

        const auto own = folder.getChildFile(row.listed + ".xml");
        EXPECT_TRUE(own.existsAsFile());
        EXPECT_TRUE(processor.getUserPresetNames().contains(row.listed));
        EXPECT_FALSE(processor.getUserPresetNames().contains(".hidden"));
        EXPECT_EQ(processor.getCurrentPresetDisplayName(), row.listed); // label and list agree
        EXPECT_TRUE(processor.isCurrentPresetUser());

        // The entry for the new file is read back from disk, so this comparison says nothing about
        // its content. It catches a bystander that was changed or removed, and any extra file left
        // behind by the save.
        auto withOwn = bystanders;
        withOwn[own.getFileName()] = fileBytes(own);
        EXPECT_EQ(snapshotFolder(folder), withOwn);

        // Moves shape away from the saved 21 so that the load has something to bring back.
        processor.setParameterValue("shape", 80.0f, true);
        ASSERT_TRUE(processor.loadUserPreset(row.listed));
        EXPECT_NEAR(processor.getParameterValue("shape"), 21.0f, 1.0e-4f);
        EXPECT_EQ(processor.getCurrentPresetDisplayName(), row.listed);

        // The new name is cleaned like a saved one, so "Renamed !" ends up as Renamed.xml.
        ASSERT_TRUE(processor.renameUserPreset(row.listed, "Renamed !"));
        const auto moved = folder.getChildFile("Renamed.xml");
        EXPECT_FALSE(own.exists());
        EXPECT_TRUE(moved.existsAsFile());
        EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Renamed");

        ASSERT_TRUE(processor.deleteUserPreset("Renamed"));
        EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Presets");
        EXPECT_EQ(snapshotFolder(folder), bystanders);
    }
}

// A user-preset load keeps our output gain and power; the audio thread must never hear the file's.
TEST_F(UserPresetTest, LoadNeverExposesTheFilesOutputGainOrPower)
{
    HalvorineAudioProcessor saver;
    saver.setParameterValue("output", 12.0f, true);
    saver.setParameterValue("power", 1.0f, true);
    saver.setParameterValue("mix", 25.0f, true);
    ASSERT_TRUE(saver.saveUserPreset("Loud"));

    HalvorineAudioProcessor processor;
    processor.setParameterValue("output", -12.0f, true);
    processor.setParameterValue("power", 0.0f, true);

    // Attached after the two values are set, so anything recorded comes from the load itself.
    ValueRecorder recorder;
    auto* output = processor.apvts.getParameter("output");
    auto* power = processor.apvts.getParameter("power");
    output->addListener(&recorder);
    power->addListener(&recorder);

    ASSERT_TRUE(processor.loadUserPreset("Loud"));

    output->removeListener(&recorder);
    power->removeListener(&recorder);

    // The final values alone would not prove this: a load that wrote 12 and then put -12 back
    // would pass the checks below but would be recorded here.
    EXPECT_TRUE(recorder.changedIndices.empty());
    EXPECT_NEAR(processor.getParameterValue("output"), -12.0f, 1.0e-4f);
    EXPECT_EQ(processor.getParameterValue("power"), 0.0f);
    EXPECT_NEAR(processor.getParameterValue("mix"), 25.0f, 1.0e-4f);
}

// A preset from another machine must not resize this editor, though the file keeps its size keys.
TEST_F(UserPresetTest, LoadDoesNotChangeTheSavedWindowSize)
{
    HalvorineAudioProcessor saver;
    saver.savedWindowSizeSet = true;
    saver.savedWindowWidth = 1500.0f;
    saver.savedWindowHeight = 1200.0f;
    ASSERT_TRUE(saver.saveUserPreset("Big Screen"));
    // Shows the file really carries a size, without which the checks below would prove nothing.
    // The searched text stops after 1500, so any decimals that follow do not matter.
    EXPECT_TRUE(folder.getChildFile("Big Screen.xml").loadFileAsString().contains("uiSavedWindowWidth=\"1500"));

    HalvorineAudioProcessor processor;
    processor.savedWindowWidth = 600.0f;
    processor.savedWindowHeight = 480.0f;
    ASSERT_TRUE(processor.loadUserPreset("Big Screen"));

    EXPECT_FALSE(processor.savedWindowSizeSet.load());
    EXPECT_FLOAT_EQ(processor.savedWindowWidth.load(), 600.0f);
    EXPECT_FLOAT_EQ(processor.savedWindowHeight.load(), 480.0f);
}

TEST_F(UserPresetTest, LoadIsOneUndoStepThatRestoresThePreviousPreset)
{
    HalvorineAudioProcessor saver;
    saver.setParameterValue("mix", 10.0f, true);
    // Gives the saver a current name unlike the file name, so the label check after the load can
    // tell which one was used.
    saver.setCurrentPreset("Stored Name", false, true);
    ASSERT_TRUE(saver.saveUserPreset("Quiet"));

    HalvorineAudioProcessor processor;
    processor.loadFactoryPreset("Half-Time");
    // This edit after the factory load is why the label expected after the undo ends in an
    // asterisk.
    processor.setParameterValue("smooth", 5.0f, true);
    const auto before = processor.createFullState();

    ASSERT_TRUE(processor.loadUserPreset("Quiet"));
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Quiet"); // not the name stored in the file
    EXPECT_TRUE(processor.isCurrentPresetUser());
    EXPECT_NEAR(processor.getParameterValue("mix"), 10.0f, 1.0e-4f);

    processor.undo();
    EXPECT_TRUE(processor.isFullStateEqual(before));
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Half-Time *");
    EXPECT_FALSE(processor.isCurrentPresetUser());
}

// Each failing load answers false and leaves state and undo history as they were.
TEST_F(UserPresetTest, FailedLoadsChangeNothing)
{
    // XML text of a default state, which some cases below damage in one place. The temporary
    // processor is gone once the text is returned.
    const auto validText = []
    {
        HalvorineAudioProcessor p;
        return p.createFullState().toXmlString();
    }();

    // The name is both the file name before ".xml" and the argument to the load; prepare puts the
    // bad content, if any, at that path.
    struct Case
    {
        const char* name;
        std::function<void(const juce::File&)> prepare;
    };

    const Case cases[] = {
        {"Missing", [](const juce::File&) {}},
        {"Folder", [](const juce::File& f) { f.createDirectory(); }},
        {"Not Xml", [](const juce::File& f) { writeFile(f, "plain words, no markup"); }},
        {"Empty", [](const juce::File& f) { writeFile(f, ""); }},
        {"Foreign Root",
         [](const juce::File& f) { writeFile(f, "<SETTINGS><PARAM id=\"mix\" value=\"3\"/></SETTINGS>"); }},
        {"Nan Values", [&](const juce::File& f)
         { writeFile(f, validText.replace("id=\"mix\" value=\"100.0\"", "id=\"mix\" value=\"nan\"")); }},
        {"Inf Time", [&](const juce::File& f)
         { writeFile(f, validText.replace("uiMode0_freeTimeMs=\"1000.0\"", "uiMode0_freeTimeMs=\"inf\"")); }},
        {"Truncated", [&](const juce::File& f) { writeFile(f, validText.substring(0, validText.length() / 3)); }},
        {"Doctype",
         [&](const juce::File& f)
         {
             // If the entity were expanded, the text of another file on the machine would become
             // the preset name.
             writeFile(f, "<!DOCTYPE PARAMETERS [<!ENTITY e SYSTEM \"/etc/hostname\">]><PARAMETERS "
                          "uiCurrentPresetName=\"&e;\"/>");
         }},
        {"Huge", [](const juce::File& f)
         { writeFile(f, "<PARAMETERS junk=\"" + juce::String::repeatedString("x", 2 * 1024 * 1024) + "\"/>"); }},
        {"Deep",
         [](const juce::File& f)
         {
             writeFile(f, "<PARAMETERS>" + juce::String::repeatedString("<a>", 50000) +
                              juce::String::repeatedString("</a>", 50000) + "</PARAMETERS>");
         }},
    };

    // A replace that finds no match returns the text unchanged, so without these two strings the
    // NaN and infinity cases would write a valid preset.
    ASSERT_TRUE(validText.contains("id=\"mix\" value=\"100.0\"") &&
                validText.contains("uiMode0_freeTimeMs=\"1000.0\""));

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.prepare(folder.getChildFile(juce::String(c.name) + ".xml"));

        HalvorineAudioProcessor processor;
        processor.loadFactoryPreset("Full Reverse");
        processor.setParameterValue("mix", 70.0f, true);
        const auto before = processor.createFullState();
        // Cleared after the setup, so a set flag further down can only come from the failed load.
        processor.engineResetPending = false;

        EXPECT_FALSE(processor.loadUserPreset(c.name));

        EXPECT_TRUE(processor.isFullStateEqual(before));
        EXPECT_FALSE(processor.engineResetPending.load());
        // Had the failed load recorded a step, this undo would only take that step back and the
        // factory preset would still be current.
        processor.undo();
        EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Presets"); // the factory load was the last step
    }
}

TEST_F(UserPresetTest, DeleteAndRenameFollowTheCurrentName)
{
    HalvorineAudioProcessor processor;
    ASSERT_TRUE(processor.saveUserPreset("Lead"));
    ASSERT_TRUE(processor.saveUserPreset("Pad"));

    // Renaming onto an existing preset, or to nothing, fails and keeps the current name.
    EXPECT_FALSE(processor.renameUserPreset("Pad", "Lead"));
    // A blank new name is refused here rather than replaced by a fallback name.
    EXPECT_FALSE(processor.renameUserPreset("Pad", "   "));
    EXPECT_EQ(processor.getCurrentPresetName(), "Pad");

    // A rename of another preset leaves the current one alone.
    ASSERT_TRUE(processor.renameUserPreset("Lead", "Lead 2"));
    EXPECT_EQ(processor.getCurrentPresetName(), "Pad");

    ASSERT_TRUE(processor.renameUserPreset("Pad", "Pad 2"));
    EXPECT_EQ(processor.getCurrentPresetName(), "Pad 2");
    EXPECT_FALSE(processor.getCurrentPresetDisplayName().endsWith("*"));

    // The file moved to "Pad 2", so the old name no longer matches anything.
    EXPECT_FALSE(processor.deleteUserPreset("Pad"));
    ASSERT_TRUE(processor.deleteUserPreset("Pad 2"));
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Presets");

    // Saving, renaming and deleting are not undo steps.
    EXPECT_FALSE(processor.canUndo());

    // A user preset named like the current factory preset: deleting it clears the current preset.
    processor.loadFactoryPreset("Wide Warp");
    ASSERT_TRUE(processor.saveUserPreset("Wide Warp"));
    // The save made the user preset current, so the factory one is loaded again. The current name
    // then equals the deleted preset's name while its kind differs, which shows that the name
    // decides.
    processor.loadFactoryPreset("Wide Warp");
    ASSERT_TRUE(processor.deleteUserPreset("Wide Warp"));
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Presets");
}

TEST_F(UserPresetTest, FirstSaveCreatesTheFolder)
{
    HalvorineAudioProcessor processor;
    EXPECT_TRUE(processor.getUserPresetNames().isEmpty());
    EXPECT_FALSE(processor.loadUserPreset("Anything"));
    // Neither listing nor a failed load may create the folder; only the save below does.
    EXPECT_FALSE(folder.exists());

    ASSERT_TRUE(processor.saveUserPreset("First"));
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(processor.getUserPresetNames(), juce::StringArray({"First"}));
}
