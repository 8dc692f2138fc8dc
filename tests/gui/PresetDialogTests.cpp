// The preset dialogs answered as a person would, against the real processor and its preset folder.
// Every flow compares the whole folder before and after: nothing but the named preset ever changes.
#include "PresetTestSupport.h"

using namespace PresetTest;

namespace
{
constexpr float currentShape = 77.0f;

struct Placed
{
    const char* name;
    float shape;
};

class PresetDialogTest : public PresetGuiTest
{
protected:
    void place(std::initializer_list<Placed> presets)
    {
        folder.deleteRecursively();

        for (const auto& preset : presets)
            placePreset(processor, folder, juce::String::fromUTF8(preset.name), preset.shape);

        processor.clearCurrentPreset();
        processor.setParameterValue("shape", currentShape, true);
        bar().refreshNow();
    }

    static PresetShapes shapes(std::initializer_list<Placed> presets)
    {
        PresetShapes result;

        for (const auto& preset : presets)
            result[juce::String::fromUTF8(preset.name) + ".xml"] = preset.shape;

        return result;
    }

    // Answers an open question with a button text or "escape"; "" leaves the question unanswered.
    static void answer(const juce::String& how)
    {
        if (how == "escape")
            pressKey(juce::KeyPress::escapeKey);
        else if (how.isNotEmpty())
            press(how);
    }

    // The menu bar shows no preset as "Presets", and a preset named "Preset" likewise.
    static juce::String labelFor(const juce::String& displayName)
    {
        return displayName == "Preset" ? juce::String("Presets") : displayName;
    }

    // The info box, when one is expected, is read and closed; then nothing is open.
    static void expectInfoThenNothing(const juce::String& info)
    {
        if (info.isNotEmpty())
        {
            EXPECT_EQ(alertText(), "Success. " + info);
            press("OK");
        }

        EXPECT_EQ(alertText(), "(none)");
    }
};

// Forwards to the real processor, failing the chosen operations: the failure branches the real
// store cannot be made to take on demand.
class FailingPresets final : public PresettableProcessor
{
public:
    explicit FailingPresets(HalvorineAudioProcessor& p) : real(p) {}

    juce::StringArray getFactoryPresetNames() override { return real.getFactoryPresetNames(); }
    juce::StringArray getUserPresetNames() override { return real.getUserPresetNames(); }
    void loadFactoryPreset(const juce::String& name) override { real.loadFactoryPreset(name); }
    bool saveUserPreset(const juce::String& name) override { return !failSave && real.saveUserPreset(name); }
    bool loadUserPreset(const juce::String& name) override { return real.loadUserPreset(name); }
    bool deleteUserPreset(const juce::String& name) override { return !failDelete && real.deleteUserPreset(name); }
    bool renameUserPreset(const juce::String& oldName, const juce::String& newName) override
    {
        return ++renameCalls != failRenameCall && real.renameUserPreset(oldName, newName);
    }
    juce::String getCurrentPresetName() override { return real.getCurrentPresetName(); }
    juce::String getCurrentPresetDisplayName() override { return real.getCurrentPresetDisplayName(); }
    bool isCurrentPresetUser() override { return real.isCurrentPresetUser(); }
    bool canUndo() override { return real.canUndo(); }
    bool canRedo() override { return real.canRedo(); }
    void undo() override { real.undo(); }
    void redo() override { real.redo(); }

    bool failSave = false;
    bool failDelete = false;
    int failRenameCall = 0; // 1 for the first rename call, 2 for the second
    int renameCalls = 0;

private:
    HalvorineAudioProcessor& real;
};
} // namespace

TEST_F(PresetDialogTest, SaveFlows)
{
    struct Row
    {
        std::initializer_list<Placed> before;
        const char* typed;
        const char* question; // the preset the overwrite question names, or ""
        const char* reply;    // to the question
        const char* info;
        std::initializer_list<Placed> after;
        const char* current; // the current preset afterwards
    };

    const Row rows[] = {
        {{{"Bass", 11}}, "   ", "", "", "", {{"Bass", 11}}, "Presets"},
        {{{"Bass", 11}}, "", "", "", "", {{"Bass", 11}}, "Presets"},
        {{{"Bass", 11}},
         " New One ",
         "",
         "",
         "Preset \"New One\" has been saved.",
         {{"Bass", 11}, {"New One", 77}},
         "New One"},
        {{{"Bass", 11}}, "Bass", "Bass", "Overwrite", "Preset \"Bass\" has been saved.", {{"Bass", 77}}, "Bass"},
        {{{"Bass", 11}}, "bass", "Bass", "Overwrite", "Preset \"Bass\" has been saved.", {{"Bass", 77}}, "Bass"},
        {{{"Bass", 11}}, "bass", "Bass", "Cancel", "", {{"Bass", 11}}, "Presets"},
        {{{"Bass", 11}}, "BASS", "Bass", "escape", "", {{"Bass", 11}}, "Presets"},
        {{{"Bass", 11}, {"Lead", 22}},
         "Bass!",
         "Bass",
         "Overwrite",
         "Preset \"Bass\" has been saved.",
         {{"Bass", 77}, {"Lead", 22}},
         "Bass"},
        {{{"Bass", 11}}, "Bass!", "Bass", "Cancel", "", {{"Bass", 11}}, "Presets"},
        {{{"Preset", 11}},
         "!!!",
         "Preset",
         "Overwrite",
         "Preset \"Preset\" has been saved.",
         {{"Preset", 77}},
         "Preset"},
        {{}, "!!!", "", "", "Preset \"Preset\" has been saved.", {{"Preset", 77}}, "Preset"},
        {{{"Bass!", 11}, {"Bass", 12}},
         "Bass!",
         "Bass!",
         "Overwrite",
         "Preset \"Bass!\" has been saved.",
         {{"Bass!", 77}, {"Bass", 12}},
         "Bass!"},
        {{{"Bass!", 11}}, "Bass?", "", "", "Preset \"Bass\" has been saved.", {{"Bass!", 11}, {"Bass", 77}}, "Bass"},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(juce::String("typed '") + row.typed + "', reply " + row.reply);
        place(row.before);

        bar().showSavePresetDialog();
        ASSERT_EQ(alertText(), "Save Preset. Enter a name:");
        EXPECT_EQ(buttonTexts(*currentAlert()), juce::StringArray({"Save", "Cancel"}));
        typeName(juce::String::fromUTF8(row.typed));
        press("Save");

        if (*row.question != 0)
        {
            EXPECT_EQ(alertText(), juce::String("Overwrite Preset?. A preset named \"") + row.question +
                                       "\" already exists.\nDo you want to overwrite it?");
            EXPECT_EQ(buttonTexts(*currentAlert()), juce::StringArray({"Overwrite", "Cancel"}));
            answer(row.reply);
        }

        expectInfoThenNothing(row.info);
        EXPECT_EQ(presetShapes(folder), shapes(row.after));
        EXPECT_EQ(processor.getCurrentPresetName(), row.current);
        EXPECT_EQ(presetLabel(), labelFor(processor.getCurrentPresetDisplayName())); // refreshed at once
    }
}

TEST_F(PresetDialogTest, SaveDialogProposesAName)
{
    struct Row
    {
        std::initializer_list<Placed> presets;
        const char* load; // a user preset to make current, or ""
        const char* proposed;
    };

    const Row rows[] = {
        {{}, "", "MyPreset"},
        {{{"mypreset", 1}}, "", "MyPreset1"},
        {{{"MyPreset", 1}, {"MyPreset1", 2}}, "", "MyPreset2"},
        {{{"Lead", 1}}, "Lead", "Lead"},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.proposed);
        place(row.presets);

        if (*row.load != 0)
        {
            ASSERT_TRUE(processor.loadUserPreset(row.load));
        }

        bar().showSavePresetDialog();
        ASSERT_NE(currentAlert(), nullptr);
        EXPECT_EQ(currentAlert()->getTextEditor("presetName")->getText(), row.proposed);
        press("Cancel");
    }

    processor.loadFactoryPreset("Wide Warp"); // a factory preset is never proposed
    bar().showSavePresetDialog();
    EXPECT_EQ(currentAlert()->getTextEditor("presetName")->getText(), "MyPreset");
    pressKey(juce::KeyPress::escapeKey);
    EXPECT_EQ(alertText(), "(none)");
}

TEST_F(PresetDialogTest, RenameFlows)
{
    struct Row
    {
        std::initializer_list<Placed> before;
        const char* current; // the current user preset before, or ""
        const char* oldName;
        const char* typed;
        const char* question;
        const char* reply;
        const char* info;
        std::initializer_list<Placed> after;
        const char* currentAfter; // "Presets" for none; otherwise a user preset
    };

    const Row rows[] = {
        {{{"A", 1}, {"B", 2}}, "A", "A", "C", "", "", "Preset \"A\" was renamed to \"C\".", {{"C", 1}, {"B", 2}}, "C"},
        {{{"A", 1}, {"B", 2}},
         "B",
         "A",
         " C! ",
         "",
         "",
         "Preset \"A\" was renamed to \"C\".",
         {{"C", 1}, {"B", 2}},
         "B"},
        {{{"A", 1}}, "A", "A", "a", "", "", "", {{"A", 1}}, "A"},
        {{{"A", 1}}, "A", "A", "A!", "", "", "", {{"A", 1}}, "A"},
        {{{"A", 1}}, "A", "A", "  ", "", "", "", {{"A", 1}}, "A"},
        {{{"A", 1}, {"B", 2}}, "A", "A", "B", "B", "Overwrite", "Preset \"A\" was renamed to \"B\".", {{"B", 1}}, "B"},
        {{{"A", 1}, {"B", 2}},
         "B",
         "A",
         "B",
         "B",
         "Overwrite",
         "Preset \"A\" was renamed to \"B\".",
         {{"B", 1}},
         "Presets"},
        {{{"A", 1}, {"B", 2}, {"B__backup", 9}},
         "A",
         "A",
         "B!",
         "B",
         "Overwrite",
         "Preset \"A\" was renamed to \"B\".",
         {{"B", 1}, {"B__backup", 9}},
         "B"},
        {{{"A", 1}, {"B", 2}, {"b__BACKUP", 9}, {"B__backup1", 8}},
         "",
         "A",
         "B",
         "B",
         "Overwrite",
         "Preset \"A\" was renamed to \"B\".",
         {{"B", 1}, {"b__BACKUP", 9}, {"B__backup1", 8}},
         "Presets"},
        // Another case of an existing name: exactly one preset of that name afterwards.
        {{{"A", 1}, {"B", 2}}, "A", "A", "b", "B", "Overwrite", "Preset \"A\" was renamed to \"b\".", {{"b", 1}}, "b"},
        {{{"A", 1}, {"B", 2}}, "A", "A", "B", "B", "Cancel", "", {{"A", 1}, {"B", 2}}, "A"},
        {{{"A", 1}, {"B", 2}}, "A", "A", "b", "B", "escape", "", {{"A", 1}, {"B", 2}}, "A"},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(juce::String(row.oldName) + " to '" + row.typed + "', reply " + row.reply + ", current " +
                     row.current);
        place(row.before);

        if (*row.current != 0)
        {
            ASSERT_TRUE(processor.loadUserPreset(row.current));
        }

        bar().refreshNow();

        bar().showRenamePresetDialog(row.oldName);
        ASSERT_EQ(alertText(), "Rename Preset. Enter a new name:");
        EXPECT_EQ(buttonTexts(*currentAlert()), juce::StringArray({"Rename", "Cancel"}));
        EXPECT_EQ(currentAlert()->getTextEditor("presetName")->getText(), row.oldName);
        typeName(row.typed);
        press("Rename");

        if (*row.question != 0)
        {
            EXPECT_EQ(alertText(), juce::String("Overwrite Preset?. A preset named \"") + row.question +
                                       "\" already exists.\nDo you want to overwrite it?");
            answer(row.reply);
        }

        expectInfoThenNothing(row.info);
        EXPECT_EQ(presetShapes(folder), shapes(row.after));
        EXPECT_EQ(processor.getCurrentPresetName(), row.currentAfter);
        EXPECT_EQ(processor.isCurrentPresetUser(), juce::String(row.currentAfter) != "Presets");
        EXPECT_EQ(presetLabel(), labelFor(processor.getCurrentPresetDisplayName()));

        if (*row.info != 0 && juce::String(row.currentAfter) != "Presets")
        {
            EXPECT_FALSE(processor.getCurrentPresetDisplayName().endsWith("*"));
        }
    }
}

// A step of a rename onto an existing preset fails: the folder is as it was (the backup left behind
// when only its deletion fails is the one visible trace, and the rename itself has happened).
TEST_F(PresetDialogTest, RenameFailuresAtEachStepChangeNothing)
{
    struct Row
    {
        int failRenameCall;
        bool failDelete;
        const char* typed;
        std::initializer_list<Placed> after;
        const char* info;
    };

    const Row rows[] = {
        {1, false, "B", {{"A", 1}, {"B", 2}}, ""}, // moving B aside fails
        {2, false, "B", {{"A", 1}, {"B", 2}}, ""}, // A to B fails: B goes back
        {1, false, "C", {{"A", 1}, {"B", 2}}, ""}, // a plain rename fails
        {0, true, "B", {{"B", 1}, {"B__backup", 2}}, "Preset \"A\" was renamed to \"B\"."},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(juce::String(row.failRenameCall) + (row.failDelete ? " delete" : ""));
        place({{"A", 1}, {"B", 2}});
        ASSERT_TRUE(processor.loadUserPreset("A"));
        bar().refreshNow();

        FailingPresets failing{processor};
        failing.failRenameCall = row.failRenameCall;
        failing.failDelete = row.failDelete;
        bar().setPresettableProcessor(&failing);

        bar().showRenamePresetDialog("A");
        typeName(row.typed);
        press("Rename");

        if (juce::String(row.typed) == "B")
            press("Overwrite");

        expectInfoThenNothing(row.info);
        EXPECT_EQ(presetShapes(folder), shapes(row.after));
        EXPECT_EQ(processor.getCurrentPresetName(), *row.info != 0 ? "B" : "A");
        EXPECT_EQ(presetLabel(), *row.info != 0 ? "B" : "A");
        bar().setPresettableProcessor(&processor);
    }
}

// A save that fails says so; a failed delete, as a failed rename, shows nothing.
TEST_F(PresetDialogTest, FailedSavesSaySoAndFailedDeletesShowNothing)
{
    place({{"A", 1}});
    FailingPresets failing{processor};
    failing.failSave = true;
    failing.failDelete = true;
    bar().setPresettableProcessor(&failing);

    bar().showSavePresetDialog();
    typeName("New!");
    press("Save");
    EXPECT_EQ(alertText(), "Error. Preset \"New\" could not be saved.");
    press("OK");
    EXPECT_EQ(alertText(), "(none)");

    bar().showSavePresetDialog();
    typeName("a");
    press("Save");
    press("Overwrite");
    EXPECT_EQ(alertText(), "Error. Preset \"A\" could not be saved.");
    press("OK");

    bar().showDeletePresetDialog("A");
    press("Delete");
    EXPECT_EQ(alertText(), "(none)");

    EXPECT_EQ(presetShapes(folder), shapes({{"A", 1}}));
    EXPECT_EQ(presetLabel(), "Presets *");
    bar().setPresettableProcessor(&processor);
}

// What a user types becomes a name every supported system can store: cut where the store's temporary
// file still fits the file system (the field stops there too), Windows' device names kept apart from the
// devices, and a save that fails for any other reason says so.
TEST_F(PresetDialogTest, NamesAreStoredInAFormEverySystemTakes)
{
    const auto longest = juce::String::repeatedString("a", 128);

    struct Row
    {
        juce::String typed;
        juce::String inField;
        juce::String stored; // the file's name without ".xml", or "" when nothing is saved
        juce::String info;
    };

    const Row rows[] = {
        {juce::String::repeatedString("a", 245), longest, longest,
         "Success. Preset \"" + longest + "\" has been saved."},
        {juce::String::repeatedString("b", 129), juce::String::repeatedString("b", 128),
         juce::String::repeatedString("b", 128),
         "Success. Preset \"" + juce::String::repeatedString("b", 128) + "\" has been saved."},
        {"CON", "CON", "CON_", "Success. Preset \"CON_\" has been saved."},
        {"nul", "nul", "nul_", "Success. Preset \"nul_\" has been saved."},
        {"COM1", "COM1", "COM1_", "Success. Preset \"COM1_\" has been saved."},
        {"lpt9!", "lpt9!", "lpt9_", "Success. Preset \"lpt9_\" has been saved."},
        {" Aux ", " Aux ", "Aux_", "Success. Preset \"Aux_\" has been saved."},
        {"LPT9.x", "LPT9.x", "LPT9x", "Success. Preset \"LPT9x\" has been saved."},
        {"COM10", "COM10", "COM10", "Success. Preset \"COM10\" has been saved."},
        {"Console", "Console", "Console", "Success. Preset \"Console\" has been saved."},
        // Something else stands where the file would go.
        {"Blocked", "Blocked", "", "Error. Preset \"Blocked\" could not be saved."},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.typed.substring(0, 20) + " (" + juce::String(row.typed.length()) + " characters)");
        place({{"Kept", 5}});
        folder.getChildFile("Blocked.xml").createDirectory();
        const auto before = presetShapes(folder);

        bar().showSavePresetDialog();
        pumpMessages(); // the field settles on its proposed name before anyone can type
        auto* field = currentAlert()->getTextEditor("presetName");
        ASSERT_NE(field, nullptr);
        field->selectAll();
        field->insertTextAtCaret(row.typed); // as typing or pasting does
        EXPECT_EQ(field->getText(), row.inField);
        press("Save");

        EXPECT_EQ(alertText(), row.info);
        press("OK");
        EXPECT_EQ(alertText(), "(none)");

        auto after = before;
        if (row.stored.isNotEmpty())
            after[row.stored + ".xml"] = currentShape;

        EXPECT_EQ(presetShapes(folder), after);
        EXPECT_EQ(processor.getCurrentPresetName(), row.stored.isNotEmpty() ? row.stored : juce::String("Presets"));
    }
}

TEST_F(PresetDialogTest, DeleteFlows)
{
    struct Row
    {
        const char* current;
        const char* name;
        const char* reply;
        std::initializer_list<Placed> after;
        const char* currentAfter;
    };

    const Row rows[] = {
        {"A", "A", "Delete", {{"B", 2}, {"A!", 3}}, "Presets"},
        {"B", "A", "Delete", {{"B", 2}, {"A!", 3}}, "B"},
        {"A", "A!", "Delete", {{"A", 1}, {"B", 2}}, "A"}, // the hand-named file, not its sanitised twin
        {"A", "A", "Cancel", {{"A", 1}, {"B", 2}, {"A!", 3}}, "A"},
        {"A", "A", "escape", {{"A", 1}, {"B", 2}, {"A!", 3}}, "A"},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(juce::String(row.name) + " " + row.reply);
        place({{"A", 1}, {"B", 2}, {"A!", 3}});
        ASSERT_TRUE(processor.loadUserPreset(row.current));
        bar().refreshNow();

        bar().showDeletePresetDialog(row.name);
        EXPECT_EQ(alertText(), juce::String("Delete Preset?. Are you sure you want to delete \"") + row.name + "\"?");
        EXPECT_EQ(buttonTexts(*currentAlert()), juce::StringArray({"Delete", "Cancel"}));
        answer(row.reply);

        expectInfoThenNothing(juce::String(row.reply) == "Delete"
                                  ? juce::String("Preset \"") + row.name + "\" has been deleted."
                                  : juce::String());
        EXPECT_EQ(presetShapes(folder), shapes(row.after));
        EXPECT_EQ(processor.getCurrentPresetName(), row.currentAfter);
        EXPECT_EQ(presetLabel(), row.currentAfter);
    }
}

// Another instance changes the folder while a question is open: the confirmed action still touches
// only the preset it named, or nothing.
TEST_F(PresetDialogTest, ConfirmationsAfterTheFolderChangedTouchOnlyTheNamedPreset)
{
    HalvorineAudioProcessor otherInstance;

    place({{"A", 1}, {"A!", 3}});
    bar().showDeletePresetDialog("A!");
    ASSERT_TRUE(otherInstance.deleteUserPreset("A!"));
    press("Delete"); // "A!" is gone; "A", where the name would now lead, stays
    expectInfoThenNothing("");
    EXPECT_EQ(presetShapes(folder), shapes({{"A", 1}}));

    place({{"A", 1}, {"B", 2}});
    bar().showRenamePresetDialog("A");
    typeName("B");
    press("Rename");
    ASSERT_TRUE(otherInstance.deleteUserPreset("A"));
    press("Overwrite"); // A is gone: B must not be moved aside or lost
    expectInfoThenNothing("");
    EXPECT_EQ(presetShapes(folder), shapes({{"B", 2}}));
}

// The editor closes while a dialog is open: the dialog goes with it as cancelled, no assertion, no
// crash, and its look is freed once the late completion has run.
TEST_F(PresetDialogTest, ClosingTheEditorWithADialogOpen)
{
    place({{"A", 1}});
    std::weak_ptr<DialogLookAndFeel> look = bar().getDialogLookAndFeel();

    bar().showSavePresetDialog();
    typeName("New");
    closeEditor();
    EXPECT_EQ(alertText(), "(none)");
    EXPECT_EQ(numModalComponents(), 0);
    EXPECT_TRUE(look.expired());

    openEditor(processor);
    bar().showSavePresetDialog();
    typeName("a");
    press("Save");
    ASSERT_EQ(alertText().upToFirstOccurrenceOf(".", false, false), "Overwrite Preset?");
    closeEditor();
    EXPECT_EQ(alertText(), "(none)");

    openEditor(processor);
    bar().showDeletePresetDialog("A");
    closeEditor();
    EXPECT_EQ(alertText(), "(none)");

    EXPECT_EQ(presetShapes(folder), shapes({{"A", 1}}));
    EXPECT_EQ(processor.getCurrentPresetName(), "Presets");
    openEditor(processor);
}

TEST_F(PresetDialogTest, InfoBoxClosesItselfAfterThreeSeconds)
{
    std::vector<std::pair<int, std::function<void()>>> scheduled;
    bar().runAfterDelay = [&scheduled](int ms, std::function<void()> action)
    { scheduled.emplace_back(ms, std::move(action)); };

    bar().showInfoBox("Success", "Preset \"X\" has been saved.");
    ASSERT_EQ(alertText(), "Success. Preset \"X\" has been saved.");
    EXPECT_EQ(buttonTexts(*currentAlert()), juce::StringArray({"OK"}));
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].first, 3000);

    scheduled[0].second();
    pumpMessages();
    EXPECT_EQ(alertText(), "(none)");

    // Closed earlier with return, the late close finds nothing to do.
    bar().showInfoBox("Success", "again");
    pressKey(juce::KeyPress::returnKey);
    EXPECT_EQ(alertText(), "(none)");
    scheduled[1].second();
    pumpMessages();
    EXPECT_EQ(alertText(), "(none)");

    // The editor closes first: the box goes with it, and its time running out later does nothing.
    bar().showInfoBox("Success", "late");
    closeEditor();
    EXPECT_EQ(alertText(), "(none)");
    scheduled[2].second();
    pumpMessages();
    EXPECT_EQ(alertText(), "(none)");
    openEditor(processor);
}

TEST_F(PresetDialogTest, DialogsFitTheEditorAndSitOverIt)
{
    place({{"A", 1}});

    for (const auto size : {juce::Point<int>(1014, 811), juce::Point<int>(500, 400)})
    {
        editor->setSize(size.x, size.y);
        const auto shown = editor->getScreenBounds();

        const std::function<void()> openers[] = {
            [this] { bar().showSavePresetDialog(); },
            [this] { bar().showRenamePresetDialog("A"); },
            [this] { bar().showDeletePresetDialog("A"); },
            [this] { bar().showInfoBox("Success", "Preset \"A\" has been deleted."); },
        };

        for (const auto& open : openers)
        {
            open();
            auto* alert = currentAlert();
            ASSERT_NE(alert, nullptr);
            SCOPED_TRACE(alert->getName() + " in " + juce::String(size.x));
            const auto bounds = alert->getBounds();

            EXPECT_GE(bounds.getHeight(), 175);
            EXPECT_LE(bounds.getHeight(), shown.getHeight());
            EXPECT_LE(bounds.getWidth(), shown.getWidth());
            EXPECT_NEAR(bounds.getCentreX(), shown.getCentreX(), 1);
            EXPECT_NEAR(bounds.getCentreY(), shown.getCentreY(), 1);
            pressKey(juce::KeyPress::escapeKey);

            if (currentAlert() != nullptr)
                press("OK");
        }
    }

    EXPECT_EQ(presetShapes(folder), shapes({{"A", 1}}));
}
