// The name comparison behind every "is this name taken?" question, and the names the dialogs propose.
#include "PresetNames.h"
#include "PresetFileStore.h"
#include "unit/StateTestSupport.h"

using namespace StateTest;

TEST(PresetNames, TypedNamesLandOnTheListedPresetTheStoreWouldWrite)
{
    struct Row
    {
        juce::String typed;
        juce::String listed;
        bool lands;
    };

    const Row rows[] = {
        {"Bass", "Bass", true},
        {"bass", "Bass", true},  // file names may ignore case
        {"Bass!", "Bass", true}, // the store drops the "!"
        {"BASS !", "Bass", true},
        {"!!!", "Preset", true}, // nothing kept: the store's fallback name
        {"!!!", "preset", true},
        {"Bass", "Bass!", false}, // a file named by hand keeps its own name
        {"Bass!", "Bass!", true},
        {"bass!", "Bass!", false},
        {"Bass 2", "Bass", false},
        {"Bass_", "Bass", false},
        {"Bass-", "Bass", false},
        {juce::String::fromUTF8("\xc3\x9c"
                                "n\xc3\xaf"
                                "code Pad"),
         "ncode Pad", true},
        {"Lead", "Lead ", false},
    };

    for (const auto& row : rows)
        EXPECT_EQ(PresetNames::landsOn(row.typed, row.listed), row.lands) << row.typed << " on " << row.listed;
}

TEST(PresetNames, FindPrefersTheExactNameThenTheExactStoredForm)
{
    const juce::StringArray caseTwins{"bass", "Bass", "Bass!"};

    EXPECT_EQ(PresetNames::findListedPreset("Bass!", caseTwins), 2);
    EXPECT_EQ(PresetNames::findListedPreset("Bass?", caseTwins), 1);
    EXPECT_EQ(PresetNames::findListedPreset("bass", caseTwins), 0);
    EXPECT_EQ(PresetNames::findListedPreset("BASS", caseTwins), 0);
    EXPECT_EQ(PresetNames::findListedPreset("Lead", caseTwins), -1);
    EXPECT_EQ(PresetNames::findListedPreset("Lead", {}), -1);
}

// The comparison must never call a name free when saving it would replace a file: checked against
// the real store over typed names near every file a folder holds.
TEST(PresetNames, AFreeNameNeverReplacesAFile)
{
    const auto folder = freshPresetsFolder();
    PresetFileStore store{makePluginInfo()};
    const auto state = juce::ValueTree(PresetFileStore::stateTreeType).setProperty("mark", "new", nullptr);

    const char* existing[] = {"Bass", "Preset", "Lead__backup", "MyPreset1", "Bass!", "Ünïcode"};
    const char* typed[] = {"Bass",       "bass",      "Bass!",   "bass!",   "Bass ?", " Bass ",       "B ass",
                           "!!!",        "   x",      "Preset",  "PRESET!", "Lead",   "Lead__backup", "lead__BACKUP?",
                           "MyPreset 1", "mypreset1", "Ünïcode", "ünïcode", "Ü",      "code",         "nicode"};

    for (const auto* name : typed)
    {
        SCOPED_TRACE(name);
        folder.deleteRecursively();

        for (const auto* file : existing)
            writeFile(folder.getChildFile(juce::String::fromUTF8(file) + ".xml"), "<PARAMETERS mark=\"old\"/>");

        const auto listed = store.getUserPresetNames();
        const auto before = snapshotFolder(folder);
        const auto found = PresetNames::findListedPreset(juce::String::fromUTF8(name).trim(), listed);

        ASSERT_TRUE(store.savePresetFile(juce::String::fromUTF8(name).trim(), state));
        const auto after = snapshotFolder(folder);

        if (found < 0)
        {
            // A new file beside every old one, each unchanged.
            EXPECT_EQ(after.size(), before.size() + 1);

            for (const auto& [file, bytes] : before)
                EXPECT_EQ(after.count(file) == 1 ? after.at(file) : std::string("gone"), bytes) << file;
        }
        else
        {
            // Either that listed file was replaced, or (file names that differ by case only) a case twin
            // was written: what the dialogs then do about it is their business; never a third file.
            const auto own = listed[found] + ".xml";
            const bool replaced = after.size() == before.size() && after.at(own) != before.at(own);
            const bool caseTwin = after.size() == before.size() + 1 && after.at(own) == before.at(own) &&
                                  PresetNames::storedFormOf(name).equalsIgnoreCase(listed[found]);
            EXPECT_TRUE(replaced || caseTwin) << listed[found];
        }
    }
}

TEST(PresetNames, UniqueNamesAndTheSuggestion)
{
    juce::StringArray allNumbered{"MyPreset"};

    for (int i = 1; i <= 9999; ++i)
        allNumbered.add("mypreset" + juce::String(i));

    struct Row
    {
        juce::String base;
        juce::StringArray listed;
        juce::String expected;
    };

    const Row rows[] = {
        {"MyPreset", {}, "MyPreset"},
        {"MyPreset", {"mypreset"}, "MyPreset1"},
        {"MyPreset", {"MYPRESET", "MyPreset1", "mypreset2"}, "MyPreset3"},
        {"MyPreset", {"MyPreset", "MyPreset2"}, "MyPreset1"},
        {"MyPreset", {"MyPreset!"}, "MyPreset"}, // a hand-named file does not take the plain name
        {"  ", {}, "MyPreset"},
        {" Pad ", {}, "Pad"},
        {"MyPreset", allNumbered, "MyPreset_New"},
    };

    for (const auto& row : rows)
        EXPECT_EQ(PresetNames::makeUniqueName(row.base, row.listed), row.expected) << row.base;

    EXPECT_EQ(PresetNames::suggestName(true, " Lead ", {"Lead"}), "Lead");
    EXPECT_EQ(PresetNames::suggestName(true, "  ", {"MyPreset"}), "MyPreset1");
    EXPECT_EQ(PresetNames::suggestName(false, "Wide Warp", {}), "MyPreset");
    EXPECT_EQ(PresetNames::suggestName(false, "Presets", {"mypreset"}), "MyPreset1");
}

TEST(PresetNames, BackupNamesAreFreeStoredForms)
{
    EXPECT_EQ(PresetNames::backupNameFor("Lead", {"Lead"}), "Lead__backup");
    EXPECT_EQ(PresetNames::backupNameFor("Lead", {"Lead", "lead__BACKUP"}), "Lead__backup1");
    EXPECT_EQ(PresetNames::backupNameFor("Lead", {"Lead", "Lead__backup", "Lead__backup1"}), "Lead__backup2");
    EXPECT_EQ(PresetNames::backupNameFor("Lead!", {"Lead!"}), "Lead__backup");
    EXPECT_EQ(PresetNames::backupNameFor("Lead!", {"Lead!", "Lead__backup"}), "Lead__backup1");
}
