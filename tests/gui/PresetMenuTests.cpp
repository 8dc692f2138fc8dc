// The menu bar's preset menu driven by the real processor and its preset folder.
#include "PresetTestSupport.h"

using namespace PresetTest;

namespace
{
class PresetMenuTest : public PresetGuiTest
{
protected:
    juce::Component* findMenuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent(i); c != nullptr && c->getName() == "menu" && c->isShowing())
                return c;

        return nullptr;
    }
};
} // namespace

TEST_F(PresetMenuTest, SizesFollowTheBarHeight)
{
    ASSERT_EQ(bar().getHeight(), 61);
    const auto menu = bar().buildPresetMenu();
    const auto options = bar().makePresetMenuOptions();

    EXPECT_NEAR(bar().getMenuLookAndFeel()->itemFontSize, 17.08f, 1.0e-4f);
    EXPECT_NEAR(bar().getMenuLookAndFeel()->headerFontSize, 19.52f, 1.0e-4f);
    EXPECT_EQ(bar().getMenuLookAndFeel()->itemHeight, 20);
    EXPECT_EQ(options.getMinimumWidth(), 244);
    EXPECT_EQ(options.getStandardItemHeight(), 20);
    EXPECT_EQ(options.getTargetComponent(), &bar().getPresetButton());

    editor->setSize(500, 400); // a 30-pixel bar: the width stays at its floor
    EXPECT_EQ(bar().makePresetMenuOptions().getMinimumWidth(), 180);
}

// Every kind of result number, handled directly as the menu's completion would.
TEST_F(PresetMenuTest, EveryResultDoesWhatItsItemSays)
{
    savePreset("Bass", 11.0f);
    savePreset("Lead", 22.0f);
    processor.clearCurrentPreset();
    processor.setParameterValue("shape", 50.0f, true);
    bar().refreshNow();
    const auto before = folderNow();

    struct Row
    {
        int result;
        juce::String label;  // the current preset afterwards
        float shape;         // the parameter afterwards
        juce::String dialog; // the dialog open afterwards
    };

    const Row rows[] = {
        {0, "Presets *", 50.0f, "(none)"},
        {1, "Presets *", 50.0f, "(none)"},
        {999, "Presets *", 50.0f, "(none)"},
        {1017, "Presets *", 50.0f, "(none)"}, // past the seventeen factory presets
        {2002, "Presets *", 50.0f, "(none)"}, // past the two user presets
        {5002, "Presets *", 50.0f, "(none)"},
        {8002, "Presets *", 50.0f, "(none)"},
        {910000, "Presets *", 50.0f, "(none)"},
        {1000000, "Presets *", 50.0f, "(none)"},
        {2001, "Lead", 22.0f, "(none)"},
        {1000, "Half-Time", 38.0f, "(none)"},
        {5000, "Half-Time", 38.0f, "Rename Preset. Enter a new name:"},
        {8001, "Half-Time", 38.0f, "Delete Preset?. Are you sure you want to delete \"Lead\"?"},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.result);
        bar().buildPresetMenu();
        bar().handlePresetMenuResult(row.result);
        pumpMessages();

        EXPECT_EQ(presetLabel(), row.label); // refreshed at once, not on the next tick
        EXPECT_NEAR(processor.getParameterValue("shape"), row.shape, 1.0e-3f);
        EXPECT_EQ(alertText(), row.dialog);
        EXPECT_EQ(folderNow(), before); // the menu alone never changes a file

        if (auto* alert = currentAlert())
        {
            if (auto* field = alert->getTextEditor("presetName"))
            {
                EXPECT_EQ(field->getText(), "Bass");
            }

            press("Cancel");
        }
    }
}

TEST_F(PresetMenuTest, AFailedLoadLeavesTheLabel)
{
    writeFile(folder.getChildFile("Broken.xml"), "<not a preset");
    processor.loadFactoryPreset("Wide Warp");
    bar().refreshNow();

    bar().buildPresetMenu();
    bar().handlePresetMenuResult(2000);

    EXPECT_EQ(presetLabel(), "Wide Warp");
    EXPECT_EQ(processor.getCurrentPresetName(), "Wide Warp");
    EXPECT_EQ(currentAlert(), nullptr);
}

// Another instance changes the folder while the menu is open: the item acts on the preset it
// showed, or, when that one is gone, on nothing.
TEST_F(PresetMenuTest, AFolderChangedWhileOpenNeverShiftsTheChoice)
{
    savePreset("Bass", 11.0f);
    savePreset("Bass!", 12.0f);                                  // lands on Bass: one preset
    writeFile(folder.getChildFile("Pad!.xml"), "<PARAMETERS/>"); // named by hand
    savePreset("Pad", 33.0f);
    savePreset("Lead", 22.0f);
    processor.clearCurrentPreset();

    bar().buildPresetMenu(); // Bass, Lead, Pad, Pad!

    HalvorineAudioProcessor otherInstance;
    ASSERT_TRUE(otherInstance.saveUserPreset("Acid")); // sorts in front of every shown preset
    ASSERT_TRUE(otherInstance.deleteUserPreset("Pad!"));
    const auto changed = folderNow();

    bar().handlePresetMenuResult(2000); // Load "Bass"
    EXPECT_EQ(processor.getCurrentPresetName(), "Bass");
    EXPECT_NEAR(processor.getParameterValue("shape"), 12.0f, 1.0e-3f);

    bar().handlePresetMenuResult(2003); // Load "Pad!", gone: not its sanitised twin "Pad"
    bar().handlePresetMenuResult(5003); // Rename "Pad!"
    bar().handlePresetMenuResult(8003); // Delete "Pad!"
    EXPECT_EQ(processor.getCurrentPresetName(), "Bass");
    EXPECT_EQ(currentAlert(), nullptr);

    bar().handlePresetMenuResult(8001); // Delete "Lead", still the second shown
    EXPECT_EQ(alertText(), "Delete Preset?. Are you sure you want to delete \"Lead\"?");
    press("Delete");
    EXPECT_TRUE(folder.getChildFile("Acid.xml").existsAsFile());
    EXPECT_TRUE(folder.getChildFile("Bass.xml").existsAsFile());
    EXPECT_TRUE(folder.getChildFile("Pad.xml").existsAsFile());
    EXPECT_FALSE(folder.getChildFile("Lead.xml").exists());

    auto expected = changed;
    expected.erase("Lead.xml");
    EXPECT_EQ(folderNow(), expected);
}

// The real asynchronous path: the menu opens on screen, a key chooses an item, the completion loads
// it; dismissing it (result 0) does nothing. The menu is opened as the preset label's click opens it,
// without pumping in between: a menu closes itself once another window (another test process on the
// same display) takes the focus.
TEST_F(PresetMenuTest, ShownMenuChoosesThroughItsCompletion)
{
    bar().showPresetMenu();
    auto* window = findMenuWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_GE(window->getWidth(), 244);

    window->keyPressed(juce::KeyPress(juce::KeyPress::downKey)); // the first item: "Half-Time"
    window->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    pumpMessages();

    EXPECT_EQ(findMenuWindow(), nullptr);
    EXPECT_EQ(processor.getCurrentPresetName(), "Half-Time");
    EXPECT_EQ(presetLabel(), "Half-Time");

    processor.clearCurrentPreset();
    bar().showPresetMenu();
    ASSERT_NE(findMenuWindow(), nullptr);
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages();
    EXPECT_EQ(processor.getCurrentPresetName(), "Presets");
}

// Closing the editor while the menu is open: the menu goes with it as cancelled, its look lives until it
// has, and the late completion does nothing. Any JUCE assertion fails the test.
TEST_F(PresetMenuTest, ClosingTheEditorWithTheMenuOpen)
{
    savePreset("Bass", 11.0f);
    processor.clearCurrentPreset();
    bar().showPresetMenu();
    auto* window = findMenuWindow();
    ASSERT_NE(window, nullptr);
    std::weak_ptr<MenuBarLookAndFeel> look = bar().getMenuLookAndFeel();

    window->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    editor.reset();
    EXPECT_EQ(numModalComponents(), 0);
    EXPECT_FALSE(look.expired()); // until the menu's completion has run

    pumpMessages();
    EXPECT_EQ(findMenuWindow(), nullptr);
    EXPECT_TRUE(look.expired());
    EXPECT_EQ(processor.getCurrentPresetName(), "Presets");
}
