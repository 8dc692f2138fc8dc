#include "StateTestSupport.h"

using namespace StateTest;

namespace
{
class PresetFileStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { folder = freshPresetsFolder(); }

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
    };

    for (const auto& row : rows)
        EXPECT_EQ(PresetFileStore::sanitisePresetName(row.typed), row.fileName) << "'" << row.typed << "'";

    EXPECT_EQ(PresetFileStore::sanitisePresetName(juce::String::fromUTF8("\xc3\x9c"
                                                                         "n\xc3\xaf"
                                                                         "code Pad")),
              "ncode Pad");
}

TEST_F(PresetFileStoreTest, ListsVisibleXmlFilesSortedIgnoringCase)
{
    EXPECT_TRUE(store.getUserPresetNames().isEmpty());

    for (const auto* name : {"beta", "Alpha", "_under", "9lives", "Zed", "a b"})
        ASSERT_TRUE(store.savePresetFile(name, someState()));

    writeFile(folder.getChildFile(".hidden.xml"), "<PARAMETERS/>");
    writeFile(folder.getChildFile("notes.txt"), "x");
    writeFile(folder.getChildFile("Sub.xml/Inner.xml"), "<PARAMETERS/>");

    const juce::StringArray expected{"9lives", "a b", "Alpha", "beta", "Zed", "_under"};
    EXPECT_EQ(store.getUserPresetNames(), expected);
}

TEST_F(PresetFileStoreTest, FileHoldsTheFullStateTreeInTheFrameworksFileFormat)
{
    EXPECT_FALSE(folder.exists());
    ASSERT_TRUE(store.savePresetFile("Format", someState()));

    const auto text = folder.getChildFile("Format.xml").loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE(text.contains("\r\n  <PARAM "));

    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("PARAMETERS"));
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
    folder.getChildFile("Folder.xml").createDirectory();
    const auto before = snapshotFolder(folder);

    EXPECT_FALSE(store.renamePresetFile("Lead", "Keys"));
    EXPECT_FALSE(store.renamePresetFile("Lead", "   "));
    EXPECT_FALSE(store.renamePresetFile("Lead", "Lead"));
    EXPECT_FALSE(store.renamePresetFile("Lead", "Folder"));
    EXPECT_FALSE(store.deletePresetFile("Folder"));
    EXPECT_FALSE(store.loadPresetFile("Folder", out));
    EXPECT_FALSE(store.savePresetFile("Folder", someState()));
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
    writeFile(folder.getChildFile("Bass!.xml"), plain.replace("Presets", "Bang"));

    EXPECT_EQ(store.getUserPresetNames(), juce::StringArray({"Bass", "Bass ", "Bass!"}));

    for (const auto* listed : {"Bass ", "Bass!"})
    {
        SCOPED_TRACE(listed);
        const auto own = folder.getChildFile(juce::String(listed) + ".xml");
        EXPECT_EQ(store.getPresetFile(listed), own);

        juce::ValueTree loaded;
        ASSERT_TRUE(store.loadPresetFile(listed, loaded));
        EXPECT_NE(loaded["uiCurrentPresetName"].toString(), "Presets");

        auto others = snapshotFolder(folder);
        others.erase(own.getFileName());

        ASSERT_TRUE(store.deletePresetFile(listed));
        EXPECT_FALSE(own.exists());
        EXPECT_EQ(snapshotFolder(folder), others);
    }

    EXPECT_EQ(folder.getChildFile("Bass.xml").loadFileAsString(), plain);
}
