// The preset menu (with a user preset's sub-menu open) and every preset dialog, over a menu bar in an
// editor-sized window with a few user presets in the folder.
#include "AsyncPopups.h"
#include "MenuBar.h"
#include "SnapshotRegistry.h"
#include "gui/GuiTestSupport.h"

namespace
{
class SnapshotEditor final : public juce::AudioProcessorEditor
{
public:
    explicit SnapshotEditor(HalvorineAudioProcessor& owner) : juce::AudioProcessorEditor(owner)
    {
        addAndMakeVisible(menuBar);
        menuBar.setPresettableProcessor(&owner);
        setSize(1014, 811);
        setTopLeftPosition(100, 60);
        addToDesktop(0);
        setVisible(true);
    }

    void resized() override
    {
        menuBar.setBounds(0, 0, getWidth(), juce::roundToInt(static_cast<float>(getHeight()) * 0.075f));
    }

    MenuBar menuBar;
};

void pump()
{
    GuiTest::PanelFixture::pumpMessages(30);
}

juce::Component* findMenuWindow(int depth)
{
    int found = 0;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); c != nullptr && c->getName() == "menu" && c->isShowing())
            if (found++ == depth)
                return c;

    return nullptr;
}

void writeWindow(juce::Component* window, const juce::File& file)
{
    if (window != nullptr)
        GuiTest::writePng(window->createComponentSnapshot(window->getLocalBounds()), file);
}

// Renders the dialog that open() shows, then closes it.
void renderDialog(const std::function<void()>& open, const juce::File& file)
{
    open();
    auto* alert = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    writeWindow(alert, file);

    while (auto* modal = juce::Component::getCurrentlyModalComponent())
    {
        modal->exitModalState(0);
        pump();
    }
}

void renderPresets(const juce::File& folder)
{
    auto processor = std::make_unique<HalvorineAudioProcessor>();

    for (const auto* name : {"Bass Drop", "Lead", "Pad Wash"})
        processor->saveUserPreset(name);

    processor->loadFactoryPreset("Wide Warp");
    auto editor = std::make_unique<SnapshotEditor>(*processor);
    auto& bar = editor->menuBar;
    bar.runAfterDelay = [](int, std::function<void()>) {}; // the info box stays for its picture
    pump();

    // The menu, then the first user preset's sub-menu (the last item; Up from nothing wraps to it).
    bar.showPresetMenu();

    if (auto* menu = findMenuWindow(0))
    {
        writeWindow(menu, folder.getChildFile("preset-menu.png"));
        menu->keyPressed(juce::KeyPress(juce::KeyPress::upKey));
        menu->keyPressed(juce::KeyPress(juce::KeyPress::upKey));
        menu->keyPressed(juce::KeyPress(juce::KeyPress::upKey));
        menu->keyPressed(juce::KeyPress(juce::KeyPress::rightKey));
        writeWindow(menu, folder.getChildFile("preset-menu-user-highlighted.png"));
        writeWindow(findMenuWindow(1), folder.getChildFile("preset-menu-user-submenu.png"));
    }

    juce::PopupMenu::dismissAllActiveMenus();
    pump();

    renderDialog([&bar] { bar.showSavePresetDialog(); }, folder.getChildFile("preset-dialog-save.png"));
    renderDialog([&bar] { bar.showRenamePresetDialog("Lead"); }, folder.getChildFile("preset-dialog-rename.png"));
    renderDialog([&bar] { bar.showDeletePresetDialog("Lead"); }, folder.getChildFile("preset-dialog-delete.png"));
    renderDialog([&bar] { bar.savePresetWithOverwriteCheck("lead!"); },
                 folder.getChildFile("preset-dialog-overwrite.png"));
    renderDialog([&bar] { bar.showInfoBox("Success", "Preset \"Lead\" was renamed to \"Lead Soft\"."); },
                 folder.getChildFile("preset-dialog-info.png"));

    // The smallest editor: the dialogs shrink to fit it.
    editor->setSize(500, 400);
    pump();
    renderDialog([&bar] { bar.showSavePresetDialog(); }, folder.getChildFile("preset-dialog-save-500x400.png"));

    editor.reset();
    pump();
}

const SnapshotRegistration registration{"presets", renderPresets};
} // namespace
