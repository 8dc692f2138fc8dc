/*
 * Tests how presets are kept as XML files: where they lie, how a typed name becomes a file name,
 * what is listed, and what loading, renaming and deleting may touch. Each test gets a fresh folder
 * and a store, writes through the store or puts files there directly, then compares names,
 * contents or folder snapshots. Two rules run through the tests: a new name is cleaned before it
 * is stored, while a name that matches an existing file refers to exactly that file. Operations
 * that fail must answer false and leave the folder as it was.
 */
#include "StateTestSupport.h"

using namespace StateTest;

namespace
{
class PresetFileStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { folder = freshPresetsFolder(); }

    // A mix of 33 differs from the default of 100, so a loaded tree shows whether it really came
    // from the file.
    juce::ValueTree someState()
    {
        HalvorineAudioProcessor processor;
        processor.setParameterValue("mix", 33.0f, true);
        return processor.createFullState();
    }

    PresetFileStore store{makePluginInfo()};
    juce::File folder;
};
} // namespace

TEST_F(PresetFileStoreTest, FoldersLieUnderTheUsersApplicationData)
{
    // The expected path is built from HOME and .config, the Linux place for application data, and
    // not by asking the store.
    const auto home = juce::File(juce::SystemStats::getEnvironmentVariable("HOME", {}));
    const auto versionFolder = home.getChildFile(".config/OstrelAudio/Halvorine/version_1.0.0");

    EXPECT_EQ(store.getVersionFolder(), versionFolder);
    EXPECT_EQ(store.getPresetsFolder(), versionFolder.getChildFile("Presets"));
    EXPECT_EQ(store.getPresetFile("Bass Drop"), versionFolder.getChildFile("Presets/Bass Drop.xml"));
}

TEST_F(PresetFileStoreTest, SanitisedNames)
{
    struct Row
    {
        const char* typed;
        const char* fileName;
    };

    // Letters, digits, spaces, hyphens and underscores stay and the rest is dropped; then the ends
    // are trimmed, and an empty result becomes "Preset". The device check follows the cleaning:
    // "nul!" is first cut to "nul" and then gets its underscore, while "LPT9.x" becomes "LPT9x"
    // and needs none.
    const Row rows[] = {
        {"Bass Drop", "Bass Drop"},
        {"Bass!", "Bass"},
        {"Bass !", "Bass"}, // a space left next to a removed character is trimmed as well
        {"! Bass", "Bass"},
        {"  Lead  ", "Lead"},
        {"_Pad-2_", "_Pad-2_"},
        {"a/b\\c:d*e?", "abcde"},
        {"../../etc/passwd", "etcpasswd"},
        {"!!!", "Preset"},
        {"   ", "Preset"},
        {"", "Preset"},
        // Windows' device names, in any case and before any extension, are kept apart from the devices.
        {"CON", "CON_"},
        {"prn", "prn_"},
        {"Aux", "Aux_"},
        {"nul!", "nul_"},
        {" com1 ", "com1_"},
        {"COM9", "COM9_"},
        {"LPT1", "LPT1_"},
        {"lpt9", "lpt9_"},
        {"LPT9.x", "LPT9x"},
        {"CON_", "CON_"},
        {"COM0", "COM0"},
        {"COM10", "COM10"},
        {"CONSOLE", "CONSOLE"},
        {"NUL NUL", "NUL NUL"},
    };

    for (const auto& row : rows)
        EXPECT_EQ(PresetFileStore::sanitisePresetName(row.typed), row.fileName) << "'" << row.typed << "'";

    // Letters outside ASCII are dropped, not replaced by a plain one. The literal is split because
    // a hex escape takes all hex digits that follow and would swallow the c of "code".
    EXPECT_EQ(PresetFileStore::sanitisePresetName(juce::String::fromUTF8("\xc3\x9c"
                                                                         "n\xc3\xaf"
                                                                         "code Pad")),
              "ncode Pad");
}

TEST_F(PresetFileStoreTest, DeviceNamesAreFoundBehindAnyExtension)
{
    // What counts is the part before the first dot, without trailing spaces: "Com3.tar.gz" is
    // judged as "Com3".
    for (const auto* name : {"CON", "con.txt", "LPT9.x", "Com3.tar.gz", "aux ", "NUL."})
        EXPECT_TRUE(PresetFileStore::isWindowsDeviceName(name)) << name;

    // "x.CON" is judged as "x", and COM or LPT need exactly one digit from 1 to 9. So "PRN_", the
    // stored form of a device name, is no longer one itself.
    for (const auto* name : {"CONx", "x.CON", "COM", "LPT0", "COM10", "PRN_", "", "."})
        EXPECT_FALSE(PresetFileStore::isWindowsDeviceName(name)) << name;
}

// Every name fits the file system with the framework's temporary file beside it: a name of any length
// saves, cut to the longest stored length at a kept character and with no trailing space.
TEST_F(PresetFileStoreTest, LongNamesAreCutToALengthThatSaves)
{
    const auto longest = juce::String::repeatedString("a", 128);

    struct Row
    {
        juce::String typed;
        juce::String stored;
    };

    // Cleaning comes before cutting, or the 300 exclamation marks would use up the length and
    // "Lead" would be lost. With 127 letters and " b", the cut at 128 leaves a space at the end,
    // which is trimmed to give 127. With "!b" the mark goes first and b is the 128th character.
    const Row rows[] = {
        {juce::String::repeatedString("a", 400), longest},
        {juce::String::repeatedString("a", 128) + "b", longest},
        {juce::String::repeatedString("!", 300) + "Lead", "Lead"},
        {juce::String::repeatedString("a", 127) + " b", juce::String::repeatedString("a", 127)},
        {juce::String::repeatedString("a", 127) + "!b", juce::String::repeatedString("a", 127) + "b"},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.typed.length());
        // Removes the file of the previous row, since the list below must hold this one name.
        folder.deleteRecursively();
        EXPECT_EQ(PresetFileStore::sanitisePresetName(row.typed), row.stored);
        ASSERT_TRUE(store.savePresetFile(row.typed, someState()));
        EXPECT_EQ(store.getUserPresetNames(), juce::StringArray(row.stored));

        juce::ValueTree loaded;
        // Loading by the typed name must arrive at the same shortened file that saving wrote.
        EXPECT_TRUE(store.loadPresetFile(row.typed, loaded));
    }
}

// Files that an older build wrote under a name that is now stored in another form list and load as before.
TEST_F(PresetFileStoreTest, FilesOnDiskKeepTheirNames)
{
    ASSERT_TRUE(store.savePresetFile("Keys", someState()));
    // Saving once through the store gives valid content, which is then written under names that
    // saving would have altered.
    const auto content = folder.getChildFile("Keys.xml").loadFileAsString();
    const auto older = juce::String::repeatedString("z", 200);

    for (const auto& name : {juce::String("CON"), juce::String("lpt1"), older})
        writeFile(folder.getChildFile(name + ".xml"), content);

    // Listing gives file names as they stand. Cleaned names would show "CON_" and a z name cut to
    // 128 characters, and neither file exists.
    EXPECT_EQ(store.getUserPresetNames(), juce::StringArray("CON", "Keys", "lpt1", older));

    for (const auto& name : {juce::String("CON"), juce::String("lpt1"), older})
    {
        SCOPED_TRACE(name.substring(0, 8));
        juce::ValueTree loaded;
        EXPECT_TRUE(store.loadPresetFile(name, loaded));
        // An exact match on disk wins over the cleaned form, so "CON" leads to CON.xml and not to
        // CON_.xml.
        EXPECT_EQ(store.getPresetFile(name), folder.getChildFile(name + ".xml"));
    }

    // Renamed, the preset takes the stored form of its new name; deleted, exactly its own file goes.
    ASSERT_TRUE(store.renamePresetFile("CON", "aux"));
    // The 200 character name must not be cut to 128 here, or the delete would look for a file that
    // is not there.
    ASSERT_TRUE(store.deletePresetFile(older));
    EXPECT_EQ(store.getUserPresetNames(), juce::StringArray({"aux_", "Keys", "lpt1"}));
}

TEST_F(PresetFileStoreTest, ListsVisibleXmlFilesSortedIgnoringCase)
{
    // Listing before anything was saved gives an empty list and no error.
    EXPECT_TRUE(store.getUserPresetNames().isEmpty());

    for (const auto* name : {"beta", "Alpha", "_under", "9lives", "Zed", "a b"})
        ASSERT_TRUE(store.savePresetFile(name, someState()));

    // Three things that must stay out of the list: a hidden file, another extension, and a folder
    // whose name ends in .xml together with the file inside it.
    writeFile(folder.getChildFile(".hidden.xml"), "<PARAMETERS/>");
    writeFile(folder.getChildFile("notes.txt"), "x");
    writeFile(folder.getChildFile("Sub.xml/Inner.xml"), "<PARAMETERS/>");

    // The underscore comes last because letters are compared in upper case: Z is 90 and the
    // underscore 95. In lower case it would come before a, which is 97.
    const juce::StringArray expected{"9lives", "a b", "Alpha", "beta", "Zed", "_under"};
    EXPECT_EQ(store.getUserPresetNames(), expected);
}

TEST_F(PresetFileStoreTest, FileHoldsTheFullStateTreeInTheFrameworksFileFormat)
{
    // The folder does not exist yet, so the save has to create it.
    EXPECT_FALSE(folder.exists());
    ASSERT_TRUE(store.savePresetFile("Format", someState()));

    const auto text = folder.getChildFile("Format.xml").loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE(text.contains("\r\n  <PARAM "));

    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("PARAMETERS"));
    // Pins the size of the state: 60 attributes on the root and one child for each parameter. A
    // value added to or dropped from the state has to be counted here on purpose.
    EXPECT_EQ(xml->getNumAttributes(), 60);
    EXPECT_EQ(xml->getNumChildElements(), numParameters);
    EXPECT_TRUE(xml->hasAttribute("uiSavedWindowWidth"));

    juce::ValueTree loaded;
    ASSERT_TRUE(store.loadPresetFile("Format", loaded));
    EXPECT_NEAR(static_cast<float>(loaded.getChildWithProperty("id", "mix")["value"]), 33.0f, 1.0e-4f);
}

TEST_F(PresetFileStoreTest, FailuresAnswerFalseAndTouchNothing)
{
    juce::ValueTree out;
    EXPECT_FALSE(store.loadPresetFile("Missing", out));
    EXPECT_FALSE(store.deletePresetFile("Missing"));
    EXPECT_FALSE(store.renamePresetFile("Missing", "Other"));
    EXPECT_FALSE(store.savePresetFile("Invalid", juce::ValueTree()));

    ASSERT_TRUE(store.savePresetFile("Lead", someState()));
    ASSERT_TRUE(store.savePresetFile("Keys", someState()));
    // A folder that takes the name of a preset file. It blocks saving and renaming to that name
    // and is no preset to load or delete.
    folder.getChildFile("Folder.xml").createDirectory();
    const auto before = snapshotFolder(folder);

    // Renaming never overwrites: a taken name, the preset's own name and a folder's name are all
    // refused. Blank text is refused too, although saving under it would fall back to "Preset".
    EXPECT_FALSE(store.renamePresetFile("Lead", "Keys"));
    EXPECT_FALSE(store.renamePresetFile("Lead", "   "));
    EXPECT_FALSE(store.renamePresetFile("Lead", "Lead"));
    EXPECT_FALSE(store.renamePresetFile("Lead", "Folder"));
    EXPECT_FALSE(store.deletePresetFile("Folder"));
    EXPECT_FALSE(store.loadPresetFile("Folder", out));
    EXPECT_FALSE(store.savePresetFile("Folder", someState()));
    // The same tree was passed to both failed loads and must still be empty.
    EXPECT_FALSE(out.isValid());

    EXPECT_EQ(snapshotFolder(folder), before);
}

// A listed name acts on exactly the file it was listed from, and on no other.
TEST_F(PresetFileStoreTest, ListedNamesActOnTheirOwnFiles)
{
    ASSERT_TRUE(store.savePresetFile("Bass", someState()));
    const auto plain = folder.getChildFile("Bass.xml").loadFileAsString();

    // Copied in by hand, or saved by a build that kept the trailing space.
    writeFile(folder.getChildFile("Bass .xml"), plain.replace("Presets", "Spaced"));
    // The saved name inside each copy is altered, so a loaded tree tells which file it was read
    // from.
    writeFile(folder.getChildFile("Bass!.xml"), plain.replace("Presets", "Bang"));

    EXPECT_EQ(store.getUserPresetNames(), juce::StringArray({"Bass", "Bass ", "Bass!"}));

    for (const auto* listed : {"Bass ", "Bass!"})
    {
        SCOPED_TRACE(listed);
        const auto own = folder.getChildFile(juce::String(listed) + ".xml");
        // Both names clean to "Bass", so a store that cleaned every name first would load and
        // delete Bass.xml instead.
        EXPECT_EQ(store.getPresetFile(listed), own);

        juce::ValueTree loaded;
        ASSERT_TRUE(store.loadPresetFile(listed, loaded));
        EXPECT_NE(loaded["uiCurrentPresetName"].toString(), "Presets");

        // The expected folder is the present one without this file, so a delete that removes or
        // rewrites a neighbour fails.
        auto others = snapshotFolder(folder);
        others.erase(own.getFileName());

        ASSERT_TRUE(store.deletePresetFile(listed));
        EXPECT_FALSE(own.exists());
        EXPECT_EQ(snapshotFolder(folder), others);
    }

    EXPECT_EQ(folder.getChildFile("Bass.xml").loadFileAsString(), plain);
}
