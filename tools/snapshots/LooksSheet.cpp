// Contact sheets of the panel's three looks on the panel's own controls: buttons on, off, hover, pressed,
// disabled and with power off; knob positions; sliders; the division box and its pop-up items.
#include "SnapshotRegistry.h"
#include "gui/GuiTestSupport.h"

#include <functional>

namespace
{
const juce::Colour sheetBackground(0xff0a0f14);

// Cells laid out in captioned rows on one image.
class Sheet
{
public:
    explicit Sheet(int width, int height) : image(juce::Image::RGB, width, height, true, juce::SoftwareImageType())
    {
        juce::Graphics g(image);
        g.fillAll(sheetBackground);
    }

    // Starts a row below the tallest cell of the one before. The first caption is at y = 14 and
    // its cells at 34; if those cells are 30 high, rowHeight is 44 with the label, and the next
    // caption lands at 34 + 44 + 14 = 92. Call it before the first cell, or the cells start at the
    // top edge.
    void row(const juce::String& caption)
    {
        y += rowHeight + 14;
        x = 12;
        rowHeight = 0;
        juce::Graphics g(image);
        g.setColour(juce::Colour(0xff99aab2));
        g.setFont(juce::Font(13.0f, juce::Font::bold));
        g.drawText(caption, 12, y, image.getWidth() - 24, 16, juce::Justification::centredLeft, false);
        y += 20;
    }

    // Adds a cell to the right of the last one and calls `draw` before returning, so callers may
    // capture locals by reference. Cells do not wrap: what passes the right edge of the image is
    // lost, so the sheet has to be wide enough for its longest row.
    void cell(const juce::String& label, int width, int height, const std::function<void(juce::Graphics&)>& draw)
    {
        juce::Graphics g(image);
        g.setColour(juce::Colour(0xff5b6b76));
        g.setFont(juce::Font(10.0f));
        g.drawText(label, x, y, width, 12, juce::Justification::centredLeft, false);
        {
            // The clip is given in sheet coordinates, so it must be set before the origin moves.
            // After that `draw` sees its own top left as 0, 0 and cannot paint over neighbouring
            // cells.
            juce::Graphics::ScopedSaveState state(g);
            g.reduceClipRegion(x, y + 14, width, height);
            g.setOrigin(x, y + 14);
            draw(g);
        }
        x += width + 12;
        // The 14 pixels of the label count too, since y is the top of the label and not of the
        // drawing.
        rowHeight = juce::jmax(rowHeight, height + 14);
    }

    const juce::Image& picture() const { return image; }

private:
    juce::Image image;
    // The pen: x is the left edge of the next cell, y the top of the current row's labels, and
    // rowHeight the tallest cell so far.
    int x = 12, y = 0, rowHeight = 0;
};

// One column of a button row. `powered` is the panel's power parameter, not a property of the
// button.
struct ButtonState
{
    const char* label;
    bool on, hover, down, enabled, powered;
};

const ButtonState buttonStates[] = {{"on", true, false, false, true, true},
                                    {"off", false, false, false, true, true},
                                    {"hover", false, true, false, true, true},
                                    {"on, hover", true, true, false, true, true},
                                    {"pressed", true, true, true, true, true},
                                    {"disabled", true, false, false, false, true},
                                    {"power off, on", true, false, false, true, false}};

// Borrows the panel's real button, puts it in the wanted state, draws it through its look and sets
// it back. Afterwards the toggle state is the earlier one, while the button is enabled and the
// power on, whatever they were before.
void drawButton(GuiTest::PanelFixture& fixture, juce::Component& component, const ButtonState& state, juce::Graphics& g)
{
    auto* button = dynamic_cast<juce::TextButton*>(&component);
    // Other kinds of component leave a cell with only its label.
    if (button == nullptr)
        return;
    fixture.setParameter("power", state.powered ? 1.0f : 0.0f);
    const bool wasOn = button->getToggleState();
    // No notification, so that posing for a picture does not act as a click and change the
    // parameters.
    button->setToggleState(state.on, juce::dontSendNotification);
    button->setEnabled(state.enabled);
    // Hover and pressed cannot be set on the button without a mouse, so they go straight to the
    // look as arguments.
    auto& look = button->getLookAndFeel();
    look.drawButtonBackground(g, *button, {}, state.hover, state.down);
    look.drawButtonText(g, *button, state.hover, state.down);
    button->setEnabled(true);
    button->setToggleState(wasOn, juce::dontSendNotification);
    fixture.setParameter("power", 1.0f);
}

void renderButtons(Sheet& sheet, GuiTest::PanelFixture& fixture)
{
    // The tick lets the panel take up both parameters before the controls are looked up and
    // measured.
    fixture.setParameter("triggerMode", 1.0f);
    fixture.setParameter("mode", 2.0f);
    fixture.tick();

    for (const auto* name : {"ModeSlow", "ModeReverse", "ModeStop", "ModeStutter", "ModeRepeat", "ModeWarp", "Engage",
                             "TapeStopChoice", "TapeStartChoice", "SyncChoice", "StepTimeStepUp", "PowerIcon"})
    {
        auto* component = fixture.find(name);
        // A control that is absent or has no width in this mode gets no row at all.
        if (component == nullptr || component->getWidth() <= 0)
            continue;
        sheet.row(name);
        for (const auto& state : buttonStates)
            sheet.cell(state.label, component->getWidth(), component->getHeight(),
                       [&](juce::Graphics& g) { drawButton(fixture, *component, state, g); });
    }
}

void renderSliders(Sheet& sheet, GuiTest::PanelFixture& fixture)
{
    fixture.setParameter("mode", 0.0f);
    fixture.tick();

    // Sets the parameter and power, ticks the panel so that the slider follows, then draws it.
    // Enabling comes after the tick, so the tick cannot undo it, and is switched back on once the
    // cell is drawn. Power and value stay as set, so each call passes its own.
    const auto sliderCell =
        [&](const char* name, const juce::String& label, const char* parameter, float value, bool powered, bool enabled)
    {
        auto& slider = fixture.get<juce::Slider>(name);
        fixture.setParameter(parameter, value);
        fixture.setParameter("power", powered ? 1.0f : 0.0f);
        fixture.tick();
        slider.setEnabled(enabled);
        sheet.cell(label, slider.getWidth(), slider.getHeight(),
                   [&](juce::Graphics& g)
                   {
                       g.fillAll(juce::Colour(0xff0a0f14));
                       // Paints the slider with its children; `true` leaves out the component's
                       // own alpha.
                       slider.paintEntireComponent(g, true);
                   });
        slider.setEnabled(true);
    };

    sheet.row("Mix (knob)");
    for (const float value : {0.0f, 25.0f, 50.0f, 75.0f, 100.0f})
        sliderCell("Mix", juce::String(value, 0) + "%", "mix", value, true, true);
    sliderCell("Mix", "power off", "mix", 60.0f, false, true);
    sliderCell("Mix", "disabled", "mix", 60.0f, true, false);

    sheet.row("Playback Speed");
    for (int speed = 0; speed <= 4; ++speed)
        sliderCell("Playback Speed", "speed " + juce::String(speed), "rate", static_cast<float>(speed), true, true);
    sliderCell("Playback Speed", "power off", "rate", 1.0f, false, true);

    sheet.row("Smooth");
    for (const float value : {0.0f, 35.0f, 100.0f})
        sliderCell("Smooth", juce::String(value, 0) + "%", "smooth", value, true, true);
    sliderCell("Smooth", "power off", "smooth", 35.0f, false, true);
    sliderCell("Smooth", "disabled", "smooth", 35.0f, true, false);
    // The next section expects the power on; the mode and the slider values stay as last set.
    fixture.setParameter("power", 1.0f);
    fixture.tick();
}

void renderCombo(Sheet& sheet, GuiTest::PanelFixture& fixture)
{
    auto& box = fixture.get<juce::ComboBox>("timeDivision");
    auto& look = box.getLookAndFeel();
    // Pixels for one unit of the panel's design at this size; the menu measures below are
    // multiplied by it.
    const auto s = fixture.panel().scaled(1.0f);

    sheet.row("Division box");
    for (const auto powered : {true, false})
        for (const auto down : {false, true})
        {
            fixture.setParameter("power", powered ? 1.0f : 0.0f);
            fixture.tick();
            sheet.cell(juce::String(powered ? "on" : "power off") + (down ? ", pressed" : ""), box.getWidth(),
                       box.getHeight(),
                       [&](juce::Graphics& g)
                       {
                           // Called directly because `down` is an argument here. It draws the box
                           // alone, so the children are painted after it.
                           look.drawComboBox(g, box.getWidth(), box.getHeight(), down, 0, 0, 0, 0, box);
                           for (auto* child : box.getChildren())
                           {
                               // Undoes each child's shift; without it the offsets would add up
                               // from child to child.
                               juce::Graphics::ScopedSaveState state(g);
                               g.setOrigin(child->getPosition());
                               child->paintEntireComponent(g, true);
                           }
                       });
        }
    fixture.setParameter("power", 1.0f);
    fixture.tick();

    sheet.row("Pop-up items");
    const int width = juce::roundToInt(140.0f * s);
    const int item = juce::roundToInt(22.0f * s), separator = juce::roundToInt(5.0f * s);
    // Four plain items, one with a sub-menu, a separator, and 2 pixels at top and bottom. At scale
    // 1 that is 5 * 22 + 5 + 4 = 119 pixels; the last item ends at 117. An added item needs a
    // higher factor here and in the background call.
    sheet.cell("menu", width, 5 * item + separator + 4,
               [&](juce::Graphics& g)
               {
                   look.drawPopupMenuBackground(g, width, 5 * item + separator + 4);
                   int top = 2;
                   const struct
                   {
                       const char* text;
                       bool highlighted, ticked, subMenu;
                   } items[] = {{"1/16", false, false, false},
                                {"1/8", true, false, false},
                                {"1 Bar", false, true, false},
                                {"2 Bars", true, true, false}};
                   for (const auto& i : items)
                   {
                       look.drawPopupMenuItem(g, {0, top, width, item}, false, true, i.highlighted, i.ticked, i.subMenu,
                                              i.text, {}, nullptr, nullptr);
                       top += item;
                   }
                   look.drawPopupMenuItem(g, {0, top, width, separator}, true, true, false, false, false, {}, {},
                                          nullptr, nullptr);
                   top += separator;
                   look.drawPopupMenuItem(g, {0, top, width, item}, false, true, false, false, true, "More", {},
                                          nullptr, nullptr);
               });
}

void renderLooks(const juce::File& folder)
{
    GuiTest::ScopedTestClock clock;
    for (const auto& [width, height] : {std::pair<int, int>(900, 660), std::pair<int, int>(1500, 1110)})
    {
        GuiTest::PanelFixture fixture(width, height);
        fixture.tick();
        // The sheet grows with the controls, so that the rows keep fitting at the larger panel
        // size.
        const auto scale = fixture.panel().scaled(1.0f);
        Sheet sheet(juce::roundToInt(1700.0f * scale), juce::roundToInt(1640.0f * scale));
        // The three share one fixture and run in this order: the buttons are drawn in mode 2, then
        // the sliders switch to mode 0, which the division box keeps.
        renderButtons(sheet, fixture);
        renderSliders(sheet, fixture);
        renderCombo(sheet, fixture);
        GuiTest::writePng(sheet.picture(), folder.getChildFile("looks-sheet-" + juce::String(width) + "x" +
                                                               juce::String(height) + ".png"));
    }
}

const SnapshotRegistration looksSheet{"looks-sheet", renderLooks};
} // namespace
