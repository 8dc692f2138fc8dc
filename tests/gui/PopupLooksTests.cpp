// The dialogs and pop-up menus as they show on screen: every dialog's text sits centred as the save
// dialog's does (no room kept for an icon that is never drawn), and no menu shows a frame of the
// framework's white around its own colours. Each window is written as a picture for review.
#include "PresetTestSupport.h"
#include "gui/GuiTestSupport.h"

using namespace PresetTest;

namespace
{
// Walks the top-level desktop windows in index order and returns the first one showing under the
// name JUCE gives its pop-up menu windows. Null means that no menu is up, which lets callers use
// it both as a wait condition and as a check. The desktop does not own the window, and neither
// does the caller.
juce::Component* findMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); c != nullptr && c->getName() == "menu" && c->isShowing())
            return c;

    return nullptr;
}

// Returns the same image it writes, so a failed pixel check can be compared with the saved
// picture.
juce::Image snapshotOf(juce::Component& window, const juce::String& pictureName)
{
    const auto image = window.createComponentSnapshot(window.getLocalBounds());
    GuiTest::writePng(image, GuiTest::outputFolder().getChildFile("popup-look-" + pictureName + ".png"));
    return image;
}

// The horizontal centre of each line of light text in rows [top, bottom), leaving out the window's edge.
std::vector<float> lineCentres(const juce::Image& image, int top, int bottom)
{
    std::vector<float> centres;
    // An inverted span stands for "no light pixel yet": any first hit at x becomes both ends, and
    // endLine skips the span while it stays inverted.
    int left = image.getWidth(), right = -1;

    const auto endLine = [&]
    {
        // The + 1 is there because right is the last lit pixel, not one past it: pixels 10 to 19
        // give 0.5 * 30 = 15, the middle of the span.
        if (right >= left)
            centres.push_back(0.5f * static_cast<float>(left + right + 1));

        left = image.getWidth();
        right = -1;
    };

    for (int y = juce::jmax(top, 3); y < juce::jmin(bottom, image.getHeight() - 3); ++y)
    {
        bool any = false;

        for (int x = 3; x < image.getWidth() - 3; ++x)
        {
            if (image.getPixelAt(x, y).getBrightness() > 0.5f)
            {
                any = true;
                left = juce::jmin(left, x);
                right = juce::jmax(right, x);
            }
        }

        // A row without light pixels closes the line above it; further blank rows add nothing, as
        // the span is already reset. Lines of text with no blank row between them would count as
        // one.
        if (!any)
            endLine();
    }

    // Text that reaches the last scanned row has no blank row after it to close it.
    endLine();
    return centres;
}

class PopupLooks : public PresetGuiTest
{
};
} // namespace

TEST_F(PopupLooks, DialogTextIsCentredAndMenusHaveNoWhiteFrame)
{
    savePreset("Lead", 20.0f);
    processor.clearCurrentPreset();

    struct Row
    {
        const char* name;
        std::function<void()> open;
        bool isMenu;
    };

    // Lives outside the rows because the division list's row creates it and its menu must still be
    // up when the loop takes the picture. It stays null for the other rows.
    std::unique_ptr<GuiTest::PanelFixture> panel;

    const Row rows[] = {
        {"save", [this] { bar().showSavePresetDialog(); }, false},
        {"rename", [this] { bar().showRenamePresetDialog("Lead"); }, false},
        {"delete", [this] { bar().showDeletePresetDialog("Lead"); }, false},
        {"overwrite", [this] { bar().savePresetWithOverwriteCheck("lead!"); }, false},
        {"info", [this] { bar().showInfoBox("Success", "Preset \"Lead\" was renamed to \"Lead Soft\"."); }, false},
        {"preset-menu", [this] { bar().showPresetMenu(); }, true},
        {"display-size-menu", [this] { bar().showSettingsMenu(); }, true},
        {"division-list",
         [&panel]
         {
             panel = std::make_unique<GuiTest::PanelFixture>(900, 660, true);
             panel->click(panel->centreOf("timeDivision"));
             GuiTest::PanelFixture::pumpUntil([] { return findMenuWindow() != nullptr; });
         },
         true},
    };

    bar().showSettingsButton();
    bar().setOnGuiScalePresetChanged([](MenuBar::GuiScalePreset) {});

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.open();

        if (row.isMenu)
        {
            auto* menu = findMenuWindow();
            ASSERT_NE(menu, nullptr);
            const auto image = snapshotOf(*menu, row.name);
            const auto w = image.getWidth(), h = image.getHeight();
            // Counts hits rather than distinct pixels: both loops visit the corners, which does
            // not matter as only zero passes.
            int white = 0;

            for (int x = 0; x < w; ++x)
                for (const int y : {0, h - 1})
                    white += image.getPixelAt(x, y).getBrightness() > 0.9f ? 1 : 0;

            for (int y = 0; y < h; ++y)
                for (const int x : {0, w - 1})
                    white += image.getPixelAt(x, y).getBrightness() > 0.9f ? 1 : 0;

            EXPECT_EQ(white, 0) << "white pixels on the menu's edge";
            // The white count alone would let a grey frame through, so the middle of the left edge
            // must also match the menu's dark colour.
            EXPECT_TRUE(GuiTest::near(image.getPixelAt(0, h / 2), juce::Colour(0xff101112), 4))
                << image.getPixelAt(0, h / 2).toDisplayString(true);

            // The menu has to be gone before the next row, or findMenuWindow could return the old
            // one. The panel it may have opened from goes last.
            juce::PopupMenu::dismissAllActiveMenus();
            pumpMessages();
            panel.reset();
            continue;
        }

        auto* alert = currentAlert();
        ASSERT_NE(alert, nullptr);
        const auto image = snapshotOf(*alert, row.name);

        // The text above the name field (or above the buttons), line by line.
        auto bottom = findAlertWindowButtons(*alert)[0]->getY();
        // Leaves the field itself out of the scan: with the field at y = 100, bottom is 82 and the
        // last row read is 81.
        if (auto* field = alert->getTextEditor("presetName"))
            bottom = field->getY() - 18;

        const auto centres = lineCentres(image, 0, bottom);
        // Also keeps the loop below from passing on an empty list.
        EXPECT_GE(centres.size(), 2u) << "title and message";

        for (const auto centre : centres)
            EXPECT_NEAR(centre, 0.5f * static_cast<float>(image.getWidth()), 3.0f) << "a line off the centre";

        // Ends the modal state and lets the messages run, so that the next row's currentAlert does
        // not meet this dialog.
        alert->exitModalState(0);
        pumpMessages();
    }
}
