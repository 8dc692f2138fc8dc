/*
 * Exercises a MenuBar as an editor would use it: its preset label, undo and redo buttons, layout,
 * and the menus and dialogs it opens. The plain tests attach a fake or real processor, change it
 * and call refreshNow before reading the buttons. The popup tests put the bar on the desktop and
 * pump messages, because a menu or dialog delivers its result through the message loop. Weak and
 * safe pointers then show which look or window is still alive at each step.
 */
#include "AsyncPopups.h"
#include "EditorTestSupport.h"
#include "HalvorineAudioProcessor.h"
#include "MenuBar.h"

#include <gtest/gtest.h>

namespace
{
// Two spaces and a small down-pointing triangle, built from its code point so the source stays
// plain ASCII. The preset button's text ends with it in every expectation.
const juce::String arrow = juce::String("  ") + juce::String::charToString(static_cast<juce::juce_wchar>(0x25be));

class MenuBarTest : public ::testing::Test
{
protected:
    // Cleared before as well as after, since a run that was cut short may have left presets such
    // as "Mine" behind.
    void SetUp() override { EditorTests::makerFolder().deleteRecursively(); }

    void TearDown() override
    {
        // The modal manager is shared by the whole process, so a popup left open by a failed test
        // would be topModal for the next one.
        EditorTests::closeAllModals();
        EditorTests::makerFolder().deleteRecursively();
    }
};

// A menu bar on the desktop, as in an open editor.
std::unique_ptr<MenuBar> makeShownBar(const std::shared_ptr<int>& sizeChanges)
{
    auto bar = std::make_unique<MenuBar>();
    bar->setPluginInfo(makePluginInfo());
    bar->showSettingsButton();
    // The callback holds the counter by shared pointer, so the count stays valid however long a
    // popup keeps the callback.
    bar->setOnGuiScalePresetChanged([sizeChanges](MenuBar::GuiScalePreset) { ++*sizeChanges; });
    bar->setBounds(100, 100, 1014, 61);
    // On the desktop the bar has its own window, and the bounds set above become screen
    // coordinates.
    bar->addToDesktop(0);
    bar->setVisible(true);
    EditorTests::pumpMessages();
    return bar;
}

// Index 0 is the frontmost modal component. The caller does not own the result, and it is null
// when nothing is modal.
juce::Component* topModal()
{
    auto* manager = juce::ModalComponentManager::getInstance();
    return manager->getNumModalComponents() > 0 ? manager->getModalComponent(0) : nullptr;
}
} // namespace

TEST_F(MenuBarTest, PresetLabelFollowsTheDisplayName)
{
    struct Case
    {
        const char* displayName;
        juce::String label;
    };

    // Surrounding white space is dropped first; then an empty name or exactly "Preset" becomes
    // "Presets". The comparison is case-sensitive and covers the whole name, so "preset" and
    // "PRESET *" stay as they are.
    const Case cases[] = {
        {"Wide Warp", "Wide Warp"},
        {"Wide Warp *", "Wide Warp *"},
        {"  My Preset \t", "My Preset"},
        {"Preset", "Presets"},
        {"", "Presets"},
        {"   ", "Presets"},
        {"preset", "preset"},
        {"PRESET *", "PRESET *"},
    };

    // Declared before the bar, so it is destroyed after the bar that points to it.
    EditorTests::FakePresettableProcessor fake;
    MenuBar bar;
    EXPECT_EQ(bar.getPresetButton().text, "Presets" + arrow);

    bar.setPresettableProcessor(&fake);

    for (const auto& c : cases)
    {
        fake.displayName = c.displayName;
        // Assigning the fake's field notifies nobody; the refresh is what makes the bar read the
        // name again.
        bar.refreshNow();
        EXPECT_EQ(bar.getPresetButton().text, c.label + arrow) << "'" << c.displayName << "'";
    }

    // Detaching updates the label at once, without a refresh.
    bar.setPresettableProcessor(nullptr);
    EXPECT_EQ(bar.getPresetButton().text, "Presets" + arrow);
}

TEST_F(MenuBarTest, LabelAndUndoRedoFollowTheProcessorWithinOneTick)
{
    HalvorineAudioProcessor processor;
    MenuBar bar;
    bar.setPresettableProcessor(&processor);

    EXPECT_EQ(bar.getPresetButton().text, "Presets" + arrow);
    EXPECT_FALSE(bar.getUndoButton().isEnabled());
    EXPECT_FALSE(bar.getRedoButton().isEnabled());

    // Loading a preset is itself undoable, which is why Undo is enabled before any parameter has
    // been edited.
    processor.loadFactoryPreset("Wide Warp");
    bar.refreshNow();
    EXPECT_EQ(bar.getPresetButton().text, "Wide Warp" + arrow);
    EXPECT_TRUE(bar.getUndoButton().isEnabled());

    // The begin and end calls make the edit one undo step; the edit also marks the loaded preset
    // as changed, shown by the star.
    processor.beginUndoGesture("Change Mix");
    processor.setParameterFromGui("mix", 0.25f);
    processor.endUndoGesture();
    bar.refreshNow();
    EXPECT_EQ(bar.getPresetButton().text, "Wide Warp *" + arrow);

    bar.getUndoButton().onClick();
    bar.refreshNow();
    EXPECT_TRUE(bar.getRedoButton().isEnabled());

    // Saving makes the new preset the current one, and its name appears without a star.
    ASSERT_TRUE(processor.saveUserPreset("Mine"));
    bar.refreshNow();
    EXPECT_EQ(bar.getPresetButton().text, "Mine" + arrow);
}

TEST_F(MenuBarTest, ButtonsActOnlyWithAProcessor)
{
    MenuBar bar;
    // Calling onClick directly skips the enabled check that would stop a real click, so the
    // handler itself has to cope with a missing processor.
    bar.getUndoButton().onClick(); // nothing to act on: must not crash
    bar.getRedoButton().onClick();
    EXPECT_FALSE(bar.getUndoButton().isEnabled());

    EditorTests::FakePresettableProcessor fake;
    fake.undoable = true;
    bar.setPresettableProcessor(&fake);
    EXPECT_TRUE(bar.getUndoButton().isEnabled());
    EXPECT_FALSE(bar.getRedoButton().isEnabled());

    bar.getUndoButton().onClick();
    // Redo is disabled here, yet its handler still reaches the processor: the handlers do not ask
    // whether a step is available.
    bar.getRedoButton().onClick();
    EXPECT_EQ(fake.undoCalls, 1);
    EXPECT_EQ(fake.redoCalls, 1);
}

TEST_F(MenuBarTest, LayoutAtTheSmallestAndDefaultSizes)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> undo, redo, preset, save, settings;
        float undoIcon, settingsIcon, itemFont;
        int itemHeight;
    };

    // In these rows the icon and font sizes are fixed shares of the height: 0.448 for Undo, 0.4
    // for the settings icon and 0.28 for the menu font. A height of 61 gives 27.328, 24.4 and
    // 17.08. The preset button takes 0.24 of the width, so 1014 gives 243.36, cut to 243.
    const Case cases[] = {
        {1014,
         61,
         {17, 11, 40, 40},
         {55, 11, 40, 40},
         {313, 7, 243, 40},
         {566, 7, 110, 40},
         {913, 6, 48, 48},
         27.328f,
         24.4f,
         17.08f,
         20},
        {500,
         30,
         {11, 6, 18, 18},
         {27, 6, 18, 18},
         {154, 6, 120, 18},
         {279, 6, 54, 18},
         {450, 3, 24, 24},
         13.44f,
         12.0f,
         8.4f,
         10},
        {1500,
         90,
         {26, 16, 59, 59},
         {81, 16, 59, 59},
         {462, 11, 360, 59},
         {837, 11, 162, 59},
         {1350, 9, 72, 72},
         40.32f,
         36.0f,
         25.2f,
         30},
    };

    MenuBar bar;
    bar.setVisible(true);
    bar.showSettingsButton();

    for (const auto& c : cases)
    {
        bar.setSize(c.width, c.height);
        const auto where = juce::String(c.width) + " x " + juce::String(c.height);
        EXPECT_EQ(bar.getUndoButton().getBounds(), c.undo)
            << where << " " << bar.getUndoButton().getBounds().toString();
        EXPECT_EQ(bar.getRedoButton().getBounds(), c.redo)
            << where << " " << bar.getRedoButton().getBounds().toString();
        EXPECT_EQ(bar.getPresetButton().getBounds(), c.preset)
            << where << " " << bar.getPresetButton().getBounds().toString();
        EXPECT_EQ(bar.getSaveButton().getBounds(), c.save)
            << where << " " << bar.getSaveButton().getBounds().toString();
        EXPECT_EQ(bar.getSettingsButton().getBounds(), c.settings)
            << where << " " << bar.getSettingsButton().getBounds().toString();
        EXPECT_NEAR(bar.getUndoButton().iconWidth, c.undoIcon, 0.01f) << where;
        EXPECT_NEAR(bar.getSettingsButton().iconWidth, c.settingsIcon, 0.01f) << where;
        EXPECT_NEAR(bar.getMenuLookAndFeel()->itemFontSize, c.itemFont, 0.01f) << where;
        EXPECT_EQ(bar.getMenuLookAndFeel()->itemHeight, c.itemHeight) << where;
    }

    // Undo and Redo overlap by a few pixels; Redo, added later, takes a click there.
    bar.setSize(1014, 61);
    EXPECT_TRUE(bar.getUndoButton().getBounds().intersects(bar.getRedoButton().getBounds()));
    // Undo covers x 17 to 56 and Redo begins at 55, so x 56 lies in both.
    EXPECT_EQ(bar.getComponentAt(56, 30), &bar.getRedoButton());
}

TEST_F(MenuBarTest, SettingsButtonAppearsWhenShownOrWired)
{
    MenuBar bar;
    EXPECT_FALSE(bar.getSettingsButton().isVisible());
    bar.setOnGuiScalePresetChanged([](MenuBar::GuiScalePreset) {});
    EXPECT_TRUE(bar.getSettingsButton().isVisible());
    // Removing the callback hides the button again; showSettingsButton then shows it with no
    // callback set.
    bar.setOnGuiScalePresetChanged(nullptr);
    EXPECT_FALSE(bar.getSettingsButton().isVisible());
    bar.showSettingsButton();
    EXPECT_TRUE(bar.getSettingsButton().isVisible());

    // The gear drawable parsed: the settings button draws it, not the built-in gear.
    EXPECT_NE(bar.getSettingsButton().iconDrawable, nullptr);
}

TEST_F(MenuBarTest, ClosingWithTheDisplaySizeMenuOpenIsSafe)
{
    const auto sizeChanges = std::make_shared<int>(0);
    auto bar = makeShownBar(sizeChanges);
    // A weak pointer watches the look without prolonging its life; a shared one would make the
    // expiry check below fail.
    const std::weak_ptr<MenuBarLookAndFeel> look = bar->getMenuLookAndFeel();

    // Taken at once: on a shared test display another window may take the focus and close the menu.
    bar->showSettingsMenu();
    const juce::Component::SafePointer<juce::Component> menu(topModal());
    ASSERT_NE(menu, nullptr);

    bar.reset(); // the editor closes, and the menu with it as cancelled; its completion is still to come
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // The bar has given up its share, but the look must last until the menu's completion has run.
    EXPECT_FALSE(look.expired());

    // A choice arriving now does nothing.
    if (menu != nullptr)
        menu->exitModalState(MenuBar::guiScaleMenuIdBase + MenuBar::scale150);
    // Completions arrive through the message loop, so the counter and the look are judged only
    // after pumping.
    EditorTests::pumpMessages();
    EXPECT_EQ(*sizeChanges, 0);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE(look.expired());
}

TEST_F(MenuBarTest, ChoosingFromTheOpenMenuReachesTheEditor)
{
    const auto sizeChanges = std::make_shared<int>(0);
    auto bar = makeShownBar(sizeChanges);

    bar->showSettingsMenu();
    auto* menu = topModal();
    ASSERT_NE(menu, nullptr);
    // Ending the modal state with an item's id stands for choosing that item; ids are the base
    // plus the preset's index.
    menu->exitModalState(MenuBar::guiScaleMenuIdBase + MenuBar::scale75);
    EditorTests::pumpMessages();

    EXPECT_EQ(*sizeChanges, 1);
    EXPECT_EQ(bar->getGuiScaleIndex(), MenuBar::scale75);
}

TEST_F(MenuBarTest, ClosingWithADialogOpenIsSafe)
{
    const auto sizeChanges = std::make_shared<int>(0);
    auto bar = makeShownBar(sizeChanges);
    const std::weak_ptr<DialogLookAndFeel> look = bar->getDialogLookAndFeel();
    auto results = std::make_shared<int>(0);

    auto window = std::make_unique<juce::AlertWindow>("Save Preset", "Enter a name:", juce::MessageBoxIconType::NoIcon);
    window->addTextEditor("presetName", "MyPreset", "Preset Name:");
    window->addButton("Save", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // Taken before the window is moved away, since the unique pointer is empty after that.
    const juce::Component::SafePointer<juce::AlertWindow> shown(window.get());

    const auto buttons = findAlertWindowButtons(*window);
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->getButtonText(), "Save");
    EXPECT_EQ(buttons[1]->getButtonText(), "Cancel");

    // The bar is passed as the owner: the callback runs only if the bar still exists when the
    // dialog ends.
    showDialogKeepingLook(std::move(window), bar->getDialogLookAndFeel(), bar.get(),
                          [results](int, juce::AlertWindow&) { ++*results; });
    EditorTests::pumpMessages();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(&shown->getLookAndFeel(), look.lock().get());

    bar.reset(); // the dialog closes with the menu bar, as cancelled
    // Closing hides the dialog and ends its modal state, but the window itself is deleted only
    // when messages are pumped.
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isCurrentlyModal(false));
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(look.expired());

    // A late "Save" result must not reach the callback, because the owner is gone.
    shown->exitModalState(1);
    EditorTests::pumpMessages();
    EXPECT_EQ(*results, 0);
    EXPECT_EQ(shown, nullptr);
    EXPECT_TRUE(look.expired());
}

TEST_F(MenuBarTest, ADialogAnswersWhileItsOwnerExists)
{
    const auto sizeChanges = std::make_shared<int>(0);
    auto bar = makeShownBar(sizeChanges);
    juce::String typed;

    auto window =
        std::make_unique<juce::AlertWindow>("Rename Preset", "Enter a new name:", juce::MessageBoxIconType::NoIcon);
    window->addTextEditor("presetName", "Renamed", "Preset Name:");
    window->addButton("Rename", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    const juce::Component::SafePointer<juce::AlertWindow> shown(window.get());

    showDialogKeepingLook(std::move(window), bar->getDialogLookAndFeel(), bar.get(),
                          [&typed](int result, juce::AlertWindow& w)
                          {
                              if (result == 1)
                                  typed = w.getTextEditorContents("presetName");
                          });
    EditorTests::pumpMessages();
    ASSERT_NE(shown, nullptr);
    // 1 is the value given to the Rename button, so this stands for pressing it.
    shown->exitModalState(1);
    // The callback receives the window while it still exists and can read the text from it; once
    // pumping is done the window has been deleted.
    EditorTests::pumpMessages();

    EXPECT_EQ(typed, "Renamed");
    EXPECT_EQ(shown, nullptr);
}
