// The whole editor (menu bar over the panel) at its smallest, default and largest sizes; the display-size
// menu and a preset dialog in their looks.
#include "HalvorineAudioProcessorEditor.h"
#include "MenuLooks.h"
#include "SnapshotRegistry.h"
#include "gui/GuiTestSupport.h"

namespace
{
void renderEditor(const juce::File& folder)
{
    GuiTest::ScopedTestClock clock;
    // A fixed display area keeps the pictures independent of the screen they are made on. The
    // setting is static and outlives this function, hence the reset at the end.
    HalvorineAudioProcessorEditor::setDisplayUserAreaForTesting(juce::Rectangle<int>(0, 0, 1920, 1040));

    const std::pair<int, int> sizes[] = {{500, 400}, {0, 0}, {1500, 1200}}; // 0 x 0: the default size

    for (const auto& [width, height] : sizes)
    {
        // A new processor for each size, so the preset, the mix and the undo history start the
        // same in each picture.
        HalvorineAudioProcessor processor;
        processor.loadFactoryPreset("Wide Warp"); // a named preset and one undo step
        processor.beginUndoGesture("Change Mix");
        processor.setParameterFromGui("mix", 80.0f);
        processor.endUndoGesture();

        HalvorineAudioProcessorEditor editor(processor);

        // Width 0 leaves the editor at the size its constructor chose.
        if (width > 0)
            editor.setSize(width, height);

        // With the panel's own timer stopped, the single tick by hand decides what is drawn, not
        // how long the set-up took.
        HalvorineGUITestAccess::stopRealTimer(editor.getPanel());
        HalvorineGUITestAccess::tick(editor.getPanel());
        editor.getMenuBar().refreshNow();

        // The name takes the size the editor really has, so the 0 x 0 entry is filed under its
        // actual size after "default-", and the first entry gives "editor-500x400.png" if the
        // editor accepts that size.
        const auto name = juce::String("editor-") + (width > 0 ? "" : "default-") + juce::String(editor.getWidth()) +
                          "x" + juce::String(editor.getHeight()) + ".png";
        GuiTest::writePng(editor.createComponentSnapshot(editor.getLocalBounds()), folder.getChildFile(name));
    }

    // A long user preset name in the smallest bar: shortened at its end.
    HalvorineAudioProcessor processor;
    processor.setCurrentPreset("A Very Long User Preset Name For The Smallest Bar", true, true);
    HalvorineAudioProcessorEditor editor(processor);
    editor.setSize(500, 400);
    editor.getMenuBar().refreshNow();
    // Scale 2 doubles the pixels, not the layout: a bar of 500x30 gives an image of 1000x60.
    GuiTest::writePng(editor.getMenuBar().createComponentSnapshot(editor.getMenuBar().getLocalBounds(), true, 2.0f),
                      folder.getChildFile("menubar-long-name-500x30-at-2x.png"));

    HalvorineAudioProcessorEditor::setDisplayUserAreaForTesting(std::nullopt);
}

// The display-size menu as its look draws it, for a 61-pixel bar, with "100%" and "Make Default" ticked.
void renderSettingsMenuLook(const juce::File& folder)
{
    MenuBarLookAndFeel look;
    // Must run before itemHeight is read below, as the row heights follow from the bar height.
    look.setSizesFromHeight(61.0f);

    const int width = 200;
    const int itemHeight = look.itemHeight;
    struct Row
    {
        const char* text;
        bool header, separator, ticked, highlighted, subMenu;
    };
    const Row rows[] = {{"Display Size", true, false, false, false, false},
                        {"50%", false, false, false, false, false},
                        {"75%", false, false, false, true, false},
                        {"100%", false, false, true, false, false},
                        {"125%", false, false, false, false, false},
                        {"150%", false, false, false, false, false},
                        {"", false, true, false, false, false},
                        {"Make Default", false, false, true, false, false},
                        {"My Preset", false, false, false, false, true}};

    // 4 pixels above the first row and 4 below the last. With eight full rows and one separator
    // the image is 8 + 8 * itemHeight + 6 high.
    int height = 8;
    for (const auto& row : rows)
        height += row.separator ? 6 : itemHeight;

    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    look.drawPopupMenuBackground(g, width, height);

    int y = 4;
    for (const auto& row : rows)
    {
        // The same rule as in the height sum above; if the two differ, the last rows are cut off
        // or a gap is left.
        const int h = row.separator ? 6 : itemHeight;
        const juce::Rectangle<int> area(0, y, width, h);

        if (row.header)
            look.drawPopupMenuSectionHeader(g, area, row.text);
        else
            look.drawPopupMenuItem(g, area, row.separator, true, row.highlighted, row.ticked, row.subMenu, row.text, {},
                                   nullptr, nullptr);
        y += h;
    }

    GuiTest::writePng(image, folder.getChildFile("menu-look-display-size.png"));
}

void renderDialogLook(const juce::File& folder)
{
    DialogLookAndFeel look;
    juce::AlertWindow window("Save Preset", "Enter a name:", juce::MessageBoxIconType::NoIcon);
    // Set before the editor and buttons are added, so that they are laid out with this look.
    window.setLookAndFeel(&look);
    window.addTextEditor("presetName", "MyPreset1", "Preset Name:");
    window.addButton("Save", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // Adding controls makes the alert window lay itself out again and change its size, so the
    // fixed size comes last.
    window.setSize(400, 220);

    GuiTest::writePng(window.createComponentSnapshot(window.getLocalBounds()),
                      folder.getChildFile("dialog-look-save.png"));
    // The window lets go of the look while both still exist.
    window.setLookAndFeel(nullptr);
}

// Nothing here calls the renderers; each is handed over with its name when these static objects
// are constructed.
SnapshotRegistration editorSizes{"editor", renderEditor};
SnapshotRegistration menuLook{"menu-look", renderSettingsMenuLook};
SnapshotRegistration dialogLook{"dialog-look", renderDialogLook};
} // namespace
