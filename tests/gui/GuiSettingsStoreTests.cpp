/*
 * Runs the settings store against a real file in a folder that is wiped around each fixture test.
 * A test puts some state on disk, opens a store with init, and checks what the getters answer and
 * what the file holds afterwards. The menu test reaches the same file through the menu bar, which
 * shows when a chosen size becomes the stored default. The last test needs no file: it checks how
 * texts, stored values and menu indices convert into each other.
 */
#include "EditorTestSupport.h"
#include "GuiSettingsStore.h"
#include "MenuBar.h"
#include "PresetFileStore.h"

#include <gtest/gtest.h>

namespace
{
// Wipes the folder before a test as well as after it, since a run that was cut short may have left
// files that would break the checks for a missing file.
class GuiSettingsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { EditorTests::makerFolder().deleteRecursively(); }
    void TearDown() override { EditorTests::makerFolder().deleteRecursively(); }

    // The folder has to be created first, because SetUp removed it. A failed ASSERT here leaves
    // only this helper; the calling test goes on.
    static void writeSettingsFile(const juce::String& text)
    {
        const auto file = EditorTests::settingsFile();
        ASSERT_TRUE(file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE(file.replaceWithText(text));
    }

    // Reads from disk, not from a store's memory, so it shows what was really saved.
    static juce::String storedValue(const juce::String& key)
    {
        return GuiSettingsStore::parseSettingsText(EditorTests::settingsFile().loadFileAsString())[key];
    }
};

// Uses the store's own writer, so the text has the format the store expects. The array is made
// with false so that keys are compared with their case.
juce::String settingsText(const juce::String& autoSave, const juce::String& preset)
{
    juce::StringPairArray values(false);
    values.set(GuiSettingsStore::autoSaveKey, autoSave);
    values.set(GuiSettingsStore::defaultPresetKey, preset);
    return GuiSettingsStore::makeSettingsText(values);
}
} // namespace

TEST_F(GuiSettingsStoreTest, LivesBesideTheUserPresetsAndFirstUseCreatesNoFile)
{
    {
        // The inner scope destroys the store before the folder is checked, so a write on
        // destruction would be noticed too.
        GuiSettingsStore store;
        store.init(makePluginInfo());

        EXPECT_EQ(store.getSettingsFile(), EditorTests::settingsFile());
        EXPECT_EQ(store.getSettingsFile().getParentDirectory(),
                  PresetFileStore(makePluginInfo()).getPresetsFolder().getParentDirectory());
        EXPECT_EQ(store.getSettingsFile().getFileName(), "Halvorine.settings");

        EXPECT_FALSE(store.isGuiScaleAutoSaveEnabled());
        EXPECT_EQ(store.getDefaultGuiScalePreset("100"), "100");
        // The caller's fallback is normalised like a stored value: the blanks around 75 are gone.
        EXPECT_EQ(store.getDefaultGuiScalePreset(" 75 "), "75");
    }

    EXPECT_FALSE(EditorTests::makerFolder().exists());
}

TEST_F(GuiSettingsStoreTest, BeforeInitialisationReadsFallBackAndWritesAreIgnored)
{
    // Without init the setters answer false and the getters give the fallback. Nothing may reach
    // the disk, not even the folder.
    GuiSettingsStore store;
    EXPECT_FALSE(store.isGuiScaleAutoSaveEnabled());
    EXPECT_EQ(store.getDefaultGuiScalePreset("125"), "125");
    EXPECT_FALSE(store.setDefaultGuiScalePreset("150"));
    EXPECT_FALSE(store.setGuiScaleAutoSaveEnabled(true));
    EXPECT_FALSE(EditorTests::makerFolder().exists());
}

TEST_F(GuiSettingsStoreTest, BrokenOrStrangeFilesReadAsTheDefaults)
{
    struct Case
    {
        const char* what;
        juce::String content;
        bool autoSave;
        const char* preset;
    };

    // Well-formed XML with a valid preset at its end, behind 4000 filler entries of 25 characters,
    // so about 100,000 in all. Getting 100 instead of 50 shows that the size alone rules the file
    // out.
    juce::String huge;
    huge << "<?xml version=\"1.0\"?><PROPERTIES>" << juce::String::repeatedString("<VALUE name=\"x\" val=\"y\"/>", 4000)
         << "<VALUE name=\"defaultGuiScalePreset\" val=\"50\"/></PROPERTIES>";

    // A bad value falls back by itself, while damage to the file costs all of its values: the
    // truncated case loses the good 1 and 75 that stand before the cut. Both "1" and "true" switch
    // auto-save on, "yes" does not, and "150%" is not shortened to 150.
    const Case cases[] = {
        {"valid", settingsText("1", "75"), true, "75"},
        {"blanks and case", settingsText("true", " 125 "), true, "125"},
        {"out of range", settingsText("0", "200"), false, "100"},
        {"empty value", settingsText("", ""), false, "100"},
        {"percent sign", settingsText("yes", "150%"), false, "100"},
        {"empty file", "", false, "100"},
        {"garbage", "\x01\x02not xml at all <<<", false, "100"},
        {"truncated", settingsText("1", "75").dropLastCharacters(20), false, "100"},
        {"another root", "<SETTINGS><VALUE name=\"defaultGuiScalePreset\" val=\"75\"/></SETTINGS>", false, "100"},
        {"key in other case", "<PROPERTIES><VALUE name=\"DEFAULTGUISCALEPRESET\" val=\"75\"/></PROPERTIES>", false,
         "100"},
        {"oversized file", huge, false, "100"},
    };

    for (const auto& c : cases)
    {
        writeSettingsFile(c.content);
        // A new store for each case, so no value is carried over from the case before.
        GuiSettingsStore store;
        store.init(makePluginInfo());
        EXPECT_EQ(store.isGuiScaleAutoSaveEnabled(), c.autoSave) << c.what;
        EXPECT_EQ(store.getDefaultGuiScalePreset("100"), c.preset) << c.what;
    }
}

TEST_F(GuiSettingsStoreTest, AFolderInPlaceOfTheFileReadsAsTheDefaults)
{
    // Creating a file below the settings path makes a folder of that path itself.
    ASSERT_TRUE(EditorTests::settingsFile().getChildFile("inside").create().wasOk());

    GuiSettingsStore store;
    store.init(makePluginInfo());
    EXPECT_EQ(store.getDefaultGuiScalePreset("100"), "100");

    // The write fails on disk; the value still governs reads while the store lives, and nothing throws.
    EXPECT_TRUE(store.setDefaultGuiScalePreset("75"));
    EXPECT_EQ(store.getDefaultGuiScalePreset("100"), "75");
    // The store must not clear the folder away to make room for its file.
    EXPECT_TRUE(EditorTests::settingsFile().isDirectory());
}

TEST_F(GuiSettingsStoreTest, AnUnwritableFolderChangesNothingAndIsNotFatal)
{
    // A plain file where the version folder should be: nothing can be created below it.
    const auto versionFolder = EditorTests::settingsFile().getParentDirectory();
    ASSERT_TRUE(versionFolder.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(versionFolder.replaceWithText("in the way"));

    {
        GuiSettingsStore store;
        store.init(makePluginInfo());
        // True from a setter means that the store took the value, not that it reached the disk.
        // The failed write shows in saveIfNeeded, which answers false.
        EXPECT_TRUE(store.setGuiScaleAutoSaveEnabled(true));
        EXPECT_TRUE(store.setDefaultGuiScalePreset("150"));
        EXPECT_FALSE(store.saveIfNeeded());
        EXPECT_TRUE(store.isGuiScaleAutoSaveEnabled());
        EXPECT_EQ(store.getDefaultGuiScalePreset("100"), "150");
    }

    // Checked after the store is gone, so its destruction must have left the obstacle alone as
    // well.
    EXPECT_TRUE(versionFolder.existsAsFile());
    EXPECT_EQ(versionFolder.loadFileAsString(), "in the way");
}

TEST_F(GuiSettingsStoreTest, WritesKeepOtherKeysAndReadBack)
{
    writeSettingsFile("<PROPERTIES><VALUE name=\"someOtherKey\" val=\"kept\"/></PROPERTIES>");
    {
        GuiSettingsStore store;
        store.init(makePluginInfo());
        // The blanks are trimmed before saving, so the file holds 125 without them.
        EXPECT_TRUE(store.setDefaultGuiScalePreset(" 125 "));
    }

    EXPECT_EQ(storedValue("someOtherKey"), "kept");
    EXPECT_EQ(storedValue(GuiSettingsStore::defaultPresetKey), "125");

    // A second store has no memory of the first, so its answer has to come from the file.
    GuiSettingsStore reopened;
    reopened.init(makePluginInfo());
    EXPECT_EQ(reopened.getDefaultGuiScalePreset("100"), "125");
}

TEST_F(GuiSettingsStoreTest, DisplaySizeMenuWritesTheDefaultOnlyWhileMakeDefaultIsOn)
{
    MenuBar bar;
    bar.setPluginInfo(makePluginInfo());
    int changes = 0;
    // Counts how often the bar reports a chosen size, separately from what gets written.
    bar.setOnGuiScalePresetChanged([&](MenuBar::GuiScalePreset) { ++changes; });

    // Make Default off: choosing a size resizes but writes nothing.
    bar.handleSettingsMenuResult(MenuBar::guiScaleMenuIdBase + MenuBar::scale150);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bar.getGuiScaleIndex(), MenuBar::scale150);
    EXPECT_FALSE(EditorTests::settingsFile().exists());

    // Turning it on with 75 % ticked writes both keys.
    bar.setGuiScaleIndex(MenuBar::scale75);
    bar.handleSettingsMenuResult(MenuBar::makeDefaultMenuId);
    EXPECT_EQ(storedValue(GuiSettingsStore::autoSaveKey), "1");
    EXPECT_EQ(storedValue(GuiSettingsStore::defaultPresetKey), "75");

    // From then on every choice is the default; turning it off keeps the last one.
    bar.handleSettingsMenuResult(MenuBar::guiScaleMenuIdBase + MenuBar::scale125);
    EXPECT_EQ(storedValue(GuiSettingsStore::defaultPresetKey), "125");
    bar.handleSettingsMenuResult(MenuBar::makeDefaultMenuId);
    EXPECT_EQ(storedValue(GuiSettingsStore::autoSaveKey), "0");
    bar.handleSettingsMenuResult(MenuBar::guiScaleMenuIdBase + MenuBar::scale50);
    // The size 50 was chosen after Make Default went off, so the file keeps the 125 chosen while
    // it was on.
    EXPECT_EQ(storedValue(GuiSettingsStore::defaultPresetKey), "125");
    // Three choices from the menu: 150, 125 and 50. Setting the index directly and switching Make
    // Default twice did not count.
    EXPECT_EQ(changes, 3);

    // Dismissed menus and unknown ids do nothing.
    for (const int result : {0, 920000, 920006, 920008, -1})
        bar.handleSettingsMenuResult(result);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(bar.getGuiScaleIndex(), MenuBar::scale50);

    // The next bar ticks the stored default.
    MenuBar next;
    next.setPluginInfo(makePluginInfo());
    // The new bar takes 125 from the file, although the first bar still shows 50.
    EXPECT_EQ(next.getDefaultGuiScaleIndex(), MenuBar::scale125);
    EXPECT_EQ(next.getGuiScaleIndex(), MenuBar::scale125);

    EditorTests::pumpMessages(); // the reopening finds no menu bar on screen and does nothing
}

TEST(GuiScaleValues, ConversionsAndNormalisation)
{
    struct Case
    {
        const char* text;
        const char* normalised;
        int index;
    };

    // Texts are matched exactly once blanks and tabs are trimmed, not read as numbers: "050" would
    // be 50 as a number, yet it falls back to "100" at index 2. "5O" ends in the letter O.
    const Case cases[] = {{"50", "50", 0},      {"75", "75", 1},   {"100", "100", 2}, {"125", "125", 3},
                          {" 150\t", "150", 4}, {"200", "100", 2}, {"", "100", 2},    {"5O", "100", 2},
                          {"050", "100", 2},    {"-50", "100", 2}};

    for (const auto& c : cases)
    {
        // Both conversions must agree on each text, fallback included, or the ticked menu entry
        // would differ from the stored size.
        EXPECT_EQ(GuiSettingsStore::normaliseGuiScaleValue(c.text), c.normalised) << c.text;
        EXPECT_EQ(MenuBar::guiScaleIndexFromValue(c.text), c.index) << c.text;
    }

    // Each of the five indices must survive the way to its stored text and back. An index outside
    // them, such as 9, gives "100".
    for (int index = 0; index <= 4; ++index)
        EXPECT_EQ(MenuBar::guiScaleIndexFromValue(MenuBar::guiScaleStoredValue(index)), index);
    EXPECT_EQ(MenuBar::guiScaleStoredValue(9), "100");
}
