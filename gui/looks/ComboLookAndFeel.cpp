/*
 * Paints a combo box, its label and the menu it opens. For the closed box, positionComboBoxText
 * places the label and stores a font and colour in it, drawComboBox paints the body, and drawLabel
 * paints the text from the panel's present scale and power. For the menu,
 * getIdealPopupMenuItemSize sets the row sizes that drawPopupMenuItem then fills, over
 * drawPopupMenuBackground. The text sizes 11.8 and 10.6 are repeated between measuring and drawing
 * methods, so they must change together.
 */
#include "ComboLookAndFeel.h"

#include "Palette.h"
#include "UiFont.h"
#include "PanelMaths.h"

// The menu methods below paint straight from Palette, so changing these ids alone does not
// recolour the rows or the background. JUCE does use the alpha of backgroundColourId to decide
// whether the menu window is opaque, and this colour is opaque.
HalvorineGUI::ComboLookAndFeel::ComboLookAndFeel(HalvorineGUI& owner) : panel(owner)
{
    setColour(juce::PopupMenu::backgroundColourId, Palette::colour(Palette::well));
    setColour(juce::PopupMenu::textColourId, Palette::colour(Palette::text));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, Palette::colour(Palette::accentMid, 0x33));
    setColour(juce::PopupMenu::highlightedTextColourId, Palette::colour(Palette::highlight));
}

void HalvorineGUI::ComboLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int, int,
                                                  int, int, juce::ComboBox& box)
{
    const auto s = panel.scaled(1.0f);
    const bool active = panel.isPowerOn() && box.isEnabled();
    // The box's own label covers most of it: hover counts the pointer over the label too.
    const bool hover = box.isMouseOver(true);

    // Inset by 0.65 * s on each side so the outline stays inside the component. A box 80 wide at
    // scale 1 spans 0.65 to 79.35; the clamp keeps a tiny box from getting a negative size.
    const juce::Rectangle<float> b(0.65f * s, 0.65f * s, juce::jmax(0.0f, static_cast<float>(width) - 1.3f * s),
                                   juce::jmax(0.0f, static_cast<float>(height) - 1.3f * s));
    const auto corner = 6.0f * s;

    g.setColour(Palette::colour(Palette::shadow, 0x4c));
    g.fillRoundedRectangle(b.translated(0.0f, s), corner);
    g.setGradientFill(juce::ColourGradient(Palette::colour(Palette::comboTop), b.getCentreX(), b.getY(),
                                           Palette::colour(Palette::comboBottom), b.getCentreX(), b.getBottom(),
                                           false));
    g.fillRoundedRectangle(b, corner);

    // Pressed beats hover with about twice the alpha, and it lights the box even when the pointer
    // is elsewhere.
    if (active && (hover || isButtonDown))
    {
        g.setGradientFill(isButtonDown
                              ? PanelMaths::accentGradient(b.getX(), b.getRight(), b.getCentreY(), 0x24, 0x24, 0x1a)
                              : PanelMaths::accentGradient(b.getX(), b.getRight(), b.getCentreY(), 0x12, 0x12, 0x0b));
        g.fillRoundedRectangle(b.reduced(s), 5.0f * s);
    }

    // The outline answers to hover only, so a pressed box without the pointer over it keeps the
    // muted line.
    g.setColour(juce::Colour(hover && active ? Palette::withAlpha(Palette::accentMid, 0xb8)
                                             : Palette::withAlpha(Palette::muted, 0x7a)));
    g.drawRoundedRectangle(b, corner, 0.9f * s);

    g.setColour(
        juce::Colour(active ? Palette::withAlpha(Palette::accentMid, 0x85) : Palette::withAlpha(Palette::muted, 0x3d)));
    // The dot is placed from the right edge of the body: for the box 80 wide its centre is at
    // 79.35 - 9 = 70.35.
    g.fillEllipse(juce::Rectangle<float>(2.2f * s, 2.2f * s).withCentre({b.getRight() - 9.0f * s, b.getCentreY()}));
}

juce::Font HalvorineGUI::ComboLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return makeUiFont(panel.scaled(11.8f), true);
}

void HalvorineGUI::ComboLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // About 8 * s is left free on both sides, so centred text sits in the middle of the box: 80
    // wide at scale 1 puts the label from 8 to 72. The two roundings are separate, so at other
    // scales the sides can differ by a pixel. Width and height never fall below 1.
    label.setBounds(juce::roundToInt(panel.scaled(8.0f)), 1,
                    juce::jmax(box.getWidth() - juce::roundToInt(panel.scaled(16.0f)), 1),
                    juce::jmax(box.getHeight() - 2, 1));
    label.setFont(makeUiFont(panel.scaled(11.8f), true));
    if (label.getJustificationType() != juce::Justification::centred)
        label.setJustificationType(juce::Justification::centred);
    // A snapshot of the power state at layout time; drawLabel chooses the colour again when it
    // paints.
    label.setColour(juce::Label::textColourId,
                    juce::Colour(panel.isPowerOn() ? Palette::withAlpha(Palette::text, 0xeb)
                                                   : Palette::withAlpha(Palette::text, 0x2e)));
}

// Paints the text alone, with no background or outline. If the label is narrower than the two
// insets together, the text area is empty and JUCE draws nothing.
void HalvorineGUI::ComboLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    const auto inset = juce::roundToInt(panel.scaled(2.0f));
    g.setColour(juce::Colour(panel.isPowerOn() ? Palette::withAlpha(Palette::text, 0xeb)
                                               : Palette::withAlpha(Palette::text, 0x2e)));
    // From the scale of this paint, not the label's font, which holds the scale of its last layout.
    g.setFont(makeUiFont(panel.scaled(11.8f), true));
    g.drawFittedText(label.getText(), {inset, 0, label.getWidth() - 2 * inset, label.getHeight()},
                     label.getJustificationType(), 1, label.getMinimumHorizontalScale());
}

void HalvorineGUI::ComboLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    const auto s = panel.scaled(1.0f);
    const juce::Rectangle<int> m(1, 1, width - 2, height - 2);
    // Must be set before fillAll, which takes no colour here and so fills with the current
    // gradient. The gradient spans the full height, not the inset m.
    g.setGradientFill(juce::ColourGradient(Palette::colour(Palette::menuTop), 0.0f, 0.0f,
                                           Palette::colour(Palette::menuBottom), 0.0f, static_cast<float>(height),
                                           false));
    // All of it, not only m: the framework paints an opaque menu window white first.
    g.fillAll();
    g.setColour(Palette::colour(Palette::menuOutline));
    g.drawRect(m.toFloat(), 0.9f * s);
    g.setColour(Palette::colour(Palette::menuEdge, 0x96));
    g.drawRect(m.toFloat().reduced(2.0f * s), 0.7f * s);
}

// A separator is finished early. Other rows are layered as highlight, tick bar, text and chevron,
// so the bar and the text stay visible on a highlighted row.
void HalvorineGUI::ComboLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       bool isSeparator, bool, bool isHighlighted, bool isTicked,
                                                       bool hasSubMenu, const juce::String& text, const juce::String&,
                                                       const juce::Drawable*, const juce::Colour*)
{
    const auto s = panel.scaled(1.0f);
    if (isSeparator)
    {
        const auto left = static_cast<float>(area.getX()) + 8.0f * s;
        const auto right = static_cast<float>(area.getRight()) - 8.0f * s;
        // A row no wider than the two 8 * s margins gets no line.
        if (right > left)
        {
            g.setColour(Palette::colour(Palette::menuSeparator));
            // The line stays one unit high at any scale. In a row 5 high it lies at offset 2, with
            // 2 left above and below.
            g.fillRect(juce::Rectangle<float>(left, static_cast<float>(area.getY() + area.getHeight() / 2),
                                              right - left, 1.0f));
        }
        return;
    }

    // The vertical inset leaves a gap between the highlights of neighbouring rows: a row 22 high
    // at scale 1 gives 20.
    const auto r = area.reduced(juce::roundToInt(3.0f * s), juce::roundToInt(s));
    if (isHighlighted)
    {
        g.setColour(Palette::colour(Palette::sheen, 0x28));
        g.fillRect(r);
    }
    if (isTicked)
    {
        g.setColour(Palette::colour(Palette::accentMid, 0xd1));
        // With r 20 high the bar is 14 high, 3 from top and bottom; in a very low row it keeps at
        // least 2 * s.
        g.fillRect(juce::Rectangle<float>(static_cast<float>(r.getX()), static_cast<float>(r.getY()) + 3.0f * s,
                                          2.0f * s,
                                          juce::jmax(static_cast<float>(r.getHeight()) - 6.0f * s, 2.0f * s)));
    }

    const auto textColour = juce::Colour(isHighlighted ? Palette::sheen : Palette::withAlpha(Palette::menuText, 0xf0));
    g.setColour(textColour);
    g.setFont(makeUiFont(10.6f * s, isTicked));
    g.drawText(text, r.reduced(juce::roundToInt(10.0f * s), 0), juce::Justification::centredLeft, false);

    if (hasSubMenu)
    {
        // xr is the text's right margin. The tip reaches 1.2 * s past it and the arms start 2.6 *
        // s before it, so text that fills the row can run under the chevron.
        const auto xr = static_cast<float>(r.getRight()) - 10.0f * s;
        const auto yc = static_cast<float>(r.getY() + r.getHeight() / 2);
        juce::Path chevron;
        chevron.startNewSubPath(xr - 2.6f * s, yc - 3.0f * s);
        chevron.lineTo(xr + 1.2f * s, yc);
        chevron.lineTo(xr - 2.6f * s, yc + 3.0f * s);
        g.strokePath(chevron,
                     juce::PathStrokeType(1.2f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

juce::Font HalvorineGUI::ComboLookAndFeel::getPopupMenuFont()
{
    // The base class measures row text with this font, so its size has to match the one in
    // drawPopupMenuItem.
    return makeUiFont(panel.scaled(10.6f), false);
}

void HalvorineGUI::ComboLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                                               int standardMenuItemHeight, int& idealWidth,
                                                               int& idealHeight)
{
    // The base call comes first because it writes both results. The height is then replaced and
    // the width only raised: at scale 1 a measured 60 becomes 90, while 140 stays.
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize(text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    idealHeight = juce::roundToInt(panel.scaled(isSeparator ? 5.0f : 22.0f));
    idealWidth = juce::jmax(idealWidth, juce::roundToInt(panel.scaled(90.0f)));
}
