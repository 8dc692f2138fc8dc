/*
 * Checks which size the editor's window opens at, which sizes it writes back and how menu bar and
 * panel share the height. The size lives in three fields of the processor, so an editor can be
 * closed and the next one on the same processor picks it up. The fixture replaces the real display
 * with a fixed area and wipes the settings folder around each test, because both the display and
 * the stored default decide the first size. Both are set up before an editor is constructed, as
 * the opening size is already checked right after construction.
 */
#include "EditorTestSupport.h"
#include "GuiSettingsStore.h"
#include "HalvorineAudioProcessor.h"
#include "HalvorineAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
// The expected default sizes follow from this height: 1040 * 0.78 = 811.2 gives 811 high, and
// 811.2 * 1.25 = 1014 wide.
const juce::Rectangle<int> fullHd{0, 0, 1920, 1040};

class EditorWindowTest : public ::testing::Test
{
protected:
    // Runs after the processor member is constructed but before the test body opens an editor. A
    // default display size left by an earlier run would otherwise change the first size.
    void SetUp() override
    {
        EditorTests::makerFolder().deleteRecursively();
        useDisplay(fullHd);
    }

    // The display override is static and would carry over into the next test. The processor member
    // is still alive while the modals are closed, since the fixture is destroyed only after this.
    void TearDown() override
    {
        HalvorineAudioProcessorEditor::setDisplayUserAreaForTesting(std::nullopt);
        EditorTests::closeAllModals();
        EditorTests::makerFolder().deleteRecursively();
    }

    static void useDisplay(juce::Rectangle<int> userArea)
    {
        HalvorineAudioProcessorEditor::setDisplayUserAreaForTesting(userArea);
    }

    // Writes through a store of its own, which is gone again before the caller opens an editor. A
    // failed assertion here ends only this helper: the calling test runs on, already marked as
    // failed.
    static void storeDefaultDisplaySize(const juce::String& value)
    {
        GuiSettingsStore store;
        store.init(makePluginInfo());
        ASSERT_TRUE(store.setDefaultGuiScalePreset(value));
    }

    // Puts the two stored floats into a rectangle at the origin, so that it compares directly with
    // getLocalBounds().
    static juce::Rectangle<int> storedSize(HalvorineAudioProcessor& p)
    {
        return {juce::roundToInt(p.savedWindowWidth.load()), juce::roundToInt(p.savedWindowHeight.load())};
    }

    // Sets the flag along with the numbers: an unset flag is the state of a processor whose editor
    // was never opened.
    static void storeSize(HalvorineAudioProcessor& p, float width, float height)
    {
        p.savedWindowWidth = width;
        p.savedWindowHeight = height;
        p.savedWindowSizeSet = true;
    }

    // Made anew for each test and declared outside the test body, so it outlives the editors that
    // refer to it.
    HalvorineAudioProcessor processor;
};
} // namespace

// The bar takes 7.5 % of the height, 811 * 0.075 = 60.8, so 61, and the panel gets the remaining
// 750. Merely opening the editor already stores the size and sets the flag.
TEST_F(EditorWindowTest, FirstOpeningTakesTheDefaultSizeAndStoresIt)
{
    ASSERT_FALSE(processor.savedWindowSizeSet.load());
    HalvorineAudioProcessorEditor editor(processor);

    EXPECT_EQ(editor.getLocalBounds(), juce::Rectangle<int>(1014, 811));
    EXPECT_EQ(editor.getMenuBar().getBounds(), juce::Rectangle<int>(0, 0, 1014, 61));
    EXPECT_EQ(editor.getPanel().getBounds(), juce::Rectangle<int>(0, 61, 1014, 750));
    EXPECT_TRUE(processor.savedWindowSizeSet.load());
    EXPECT_EQ(storedSize(processor), juce::Rectangle<int>(1014, 811));

    // The menu bar stands wired: the settings button shows and the default display size is ticked.
    EXPECT_TRUE(editor.getMenuBar().getSettingsButton().isVisible());
    EXPECT_EQ(editor.getMenuBar().getGuiScaleIndex(), MenuBar::scale100);
    EXPECT_EQ(editor.getMenuBar().getPresettableProcessor(), static_cast<PresettableProcessor*>(&processor));

    // Resize limits with the fixed ratio.
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_EQ(constrainer->getMinimumWidth(), 500);
    EXPECT_EQ(constrainer->getMinimumHeight(), 400);
    EXPECT_EQ(constrainer->getMaximumWidth(), 1500);
    EXPECT_EQ(constrainer->getMaximumHeight(), 1200);
    EXPECT_DOUBLE_EQ(constrainer->getFixedAspectRatio(), 1.25);
    EXPECT_TRUE(editor.isResizable());
}

TEST_F(EditorWindowTest, StoredDefaultDisplaySizeSetsTheFirstSize)
{
    struct Case
    {
        const char* stored;
        int preset;
        juce::Rectangle<int> size;
    };

    const Case cases[] = {
        {"50", MenuBar::scale50, {507, 406}},     {"75", MenuBar::scale75, {761, 608}},
        {"100", MenuBar::scale100, {1014, 811}},  {"125", MenuBar::scale125, {1268, 1014}},
        {"150", MenuBar::scale150, {1300, 1040}}, {"200", MenuBar::scale100, {1014, 811}},
    };

    for (const auto& c : cases)
    {
        storeDefaultDisplaySize(c.stored);
        // A new processor for each case, because opening an editor marks its size as stored, and a
        // stored size would win over the default under test.
        HalvorineAudioProcessor fresh;
        HalvorineAudioProcessorEditor editor(fresh);
        EXPECT_EQ(editor.getGuiScalePreset(), c.preset) << c.stored;
        EXPECT_EQ(editor.getMenuBar().getGuiScaleIndex(), c.preset) << c.stored;
        EXPECT_EQ(editor.getLocalBounds(), c.size) << c.stored << " gave " << editor.getLocalBounds().toString();
        EXPECT_EQ(storedSize(fresh), c.size) << c.stored;
    }
}

// A stored size is held to the resize limits and to the width of the display, not to its height:
// 2000 x 1600 becomes 1500 x 1200 on a display only 1040 high. At a width of 1366 the height
// follows the ratio, 1366 / 1.25 = 1092.8, so 1093. The display's width wins over the minimum,
// hence 480 x 384 in the last case.
TEST_F(EditorWindowTest, StoredSizesReopenExactlyOrClampedToTheDisplay)
{
    struct Case
    {
        juce::Rectangle<int> display;
        float width, height;
        juce::Rectangle<int> opened;
    };

    const Case cases[] = {
        {fullHd, 1200.0f, 960.0f, {1200, 960}},
        {fullHd, 2000.0f, 1600.0f, {1500, 1200}},
        {{0, 0, 1366, 728}, 2000.0f, 1600.0f, {1366, 1093}},
        {fullHd, 332.0f, 265.0f, {500, 400}},
        {{0, 0, 480, 700}, 1200.0f, 960.0f, {480, 384}}, // a display narrower than the smallest width
    };

    for (const auto& c : cases)
    {
        useDisplay(c.display);
        HalvorineAudioProcessor fresh;
        storeSize(fresh, c.width, c.height);
        HalvorineAudioProcessorEditor editor(fresh);
        EXPECT_EQ(editor.getLocalBounds(), c.opened) << c.width << " x " << c.height << " on " << c.display.toString()
                                                     << " gave " << editor.getLocalBounds().toString();
    }
}

TEST_F(EditorWindowTest, ResizesAreStoredButNeverBelowTheSmallestSize)
{
    HalvorineAudioProcessorEditor editor(processor);

    editor.setSize(1200, 960);
    EXPECT_EQ(storedSize(processor), juce::Rectangle<int>(1200, 960));

    // A host shrinks the window below the limits: the layout follows, the stored size stays.
    editor.setSize(480, 384);
    // The layout uses the real height even below the limits: 384 * 0.075 = 28.8 gives 29, which
    // leaves 355 for the panel.
    EXPECT_EQ(editor.getMenuBar().getHeight(), 29);
    EXPECT_EQ(editor.getPanel().getBounds(), juce::Rectangle<int>(0, 29, 480, 355));
    EXPECT_EQ(storedSize(processor), juce::Rectangle<int>(1200, 960));

    // Exactly the smallest size still counts as valid and is stored.
    editor.setSize(500, 400);
    EXPECT_EQ(storedSize(processor), juce::Rectangle<int>(500, 400));
    EXPECT_EQ(editor.getMenuBar().getHeight(), 30);
}

TEST_F(EditorWindowTest, ChoosingADisplaySizeReplacesTheStoredSize)
{
    {
        HalvorineAudioProcessorEditor editor(processor);
        editor.setSize(1200, 960);
        // Goes the way of a click in the menu: the result is the base id plus the preset's index,
        // and the menu bar hands the choice on to the editor.
        editor.getMenuBar().handleSettingsMenuResult(MenuBar::guiScaleMenuIdBase + MenuBar::scale150);

        EXPECT_EQ(editor.getLocalBounds(), juce::Rectangle<int>(1300, 1040));
        EXPECT_EQ(storedSize(processor), juce::Rectangle<int>(1300, 1040));
        EXPECT_EQ(editor.getGuiScalePreset(), MenuBar::scale150);
        EXPECT_EQ(editor.getMenuBar().getBounds(), juce::Rectangle<int>(0, 0, 1300, 78));
    }

    // 50 % on a small display is below the limits: applied and stored as computed, clamped on reopening.
    useDisplay({0, 0, 1280, 680});
    {
        HalvorineAudioProcessorEditor editor(processor);
        // Half of the default for a height of 680 is 265.2, and 265.2 * 1.25 = 331.5, so 332 x
        // 265. Unlike a plain resize below the limits, a chosen preset is stored even when it is
        // this small.
        editor.handleGuiScalePresetChanged(MenuBar::scale50);
        EXPECT_EQ(editor.getLocalBounds(), juce::Rectangle<int>(332, 265));
        EXPECT_EQ(storedSize(processor), juce::Rectangle<int>(332, 265));
    }

    HalvorineAudioProcessorEditor reopened(processor);
    EXPECT_EQ(reopened.getLocalBounds(), juce::Rectangle<int>(500, 400));

    // The menu's choice without Make Default left the stored default alone.
    EXPECT_EQ(reopened.getMenuBar().getGuiScaleIndex(), MenuBar::scale100);
}

// 1250 x 1000 differs from the default of 1014 x 811, so an editor that ignored the restored state
// could not pass by chance. The first editor is closed before the state is taken, which shows that
// the size is kept by the processor.
TEST_F(EditorWindowTest, TheSavedSizeTravelsInTheStateIntoANewInstance)
{
    {
        HalvorineAudioProcessorEditor editor(processor);
        editor.setSize(1250, 1000);
    }

    juce::MemoryBlock state;
    processor.getStateInformation(state);

    HalvorineAudioProcessor restored;
    restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_TRUE(restored.savedWindowSizeSet.load());

    HalvorineAudioProcessorEditor editor(restored);
    EXPECT_EQ(editor.getLocalBounds(), juce::Rectangle<int>(1250, 1000));
}

TEST_F(EditorWindowTest, WithoutAPlaceOnScreenTheMainDisplayCounts)
{
    // Takes back the area set in SetUp, so the editor has to ask the real displays. It is never
    // put on the desktop here and so has no position that would select one.
    HalvorineAudioProcessorEditor::setDisplayUserAreaForTesting(std::nullopt);
    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(primary, nullptr);

    struct Known
    {
        juce::Rectangle<int> userArea, size;
    };
    // For a height of 1080 the default is 1080 * 0.78 = 842.4 high and 842.4 * 1.25 = 1053 wide.
    const Known known[] = {{{0, 0, 1920, 1080}, {1053, 842}}, {{0, 0, 1920, 1040}, {1014, 811}}};

    // Only width and height are compared, as a task bar or panel may shift the origin of the user
    // area.
    const auto match =
        std::find_if(std::begin(known), std::end(known),
                     [&](const Known& k) { return k.userArea.withZeroOrigin() == primary->userArea.withZeroOrigin(); });

    if (match == std::end(known))
        GTEST_SKIP() << "no table entry for the display " << primary->userArea.toString();

    HalvorineAudioProcessorEditor editor(processor);
    EXPECT_EQ(editor.getLocalBounds(), match->size) << editor.getLocalBounds().toString();
}

TEST_F(EditorWindowTest, ClosingWithTheSettingsMenuOpenIsSafe)
{
    // Held by pointer so that the test can destroy it while the menu is still open.
    auto editor = std::make_unique<HalvorineAudioProcessorEditor>(processor);
    editor->addToDesktop(0);
    editor->setVisible(true);
    EditorTests::pumpMessages();

    editor->getMenuBar().showSettingsMenu();
    auto* manager = juce::ModalComponentManager::getInstance();
    ASSERT_EQ(manager->getNumModalComponents(), 1);
    // Turns null by itself if the menu is deleted together with the editor, so the check further
    // down never touches a dead component.
    const juce::Component::SafePointer<juce::Component> menu(manager->getModalComponent(0));
    const auto sizeBefore = storedSize(processor);

    editor.reset();
    // If the menu outlives the editor, it now reports a choice of 50 %. Modal callbacks are
    // delivered through the message queue, so pumping runs them with the editor already gone. The
    // unchanged stored size shows that the choice had no effect.
    if (menu != nullptr)
        menu->exitModalState(MenuBar::guiScaleMenuIdBase + MenuBar::scale50);
    EditorTests::pumpMessages();

    EXPECT_EQ(manager->getNumModalComponents(), 0);
    EXPECT_EQ(storedSize(processor), sizeBefore);
}
