/*
 * Draws the popup menus and alert dialogs in the editor's own colours, through two look-and-feel
 * classes that JUCE calls while it measures and paints. The menu look derives its font and row
 * sizes from the bar's height; setSizesFromHeight must run before a menu is shown, since measuring
 * and drawing both read them. The dialog look uses fixed colours, and it also positions the
 * dialog's buttons as part of painting the box. Both take colours from Palette and fonts from
 * makeUiFont.
 */
#include "MenuLooks.h"

#include "AsyncPopups.h"
#include "looks/Palette.h"
#include "looks/UiFont.h"

namespace
{
// Down is tested before highlighted because a pressed button is normally under the mouse as well.
// The inset, corner radius and colours repeat those of IconButton::paintTextMode, so a change to
// one needs the same change in the other to keep dialog and bar buttons alike.
void fillButtonShape(juce::Graphics& g, float width, float height, bool down, bool highlighted)
{
    const juce::Rectangle<float> r(0.5f, 0.5f, juce::jmax(0.0f, width - 1.0f), juce::jmax(0.0f, height - 1.0f));
    g.setColour(juce::Colour(down          ? Palette::barButtonDown
                             : highlighted ? Palette::barButtonHover
                                           : Palette::barButtonFace));
    g.fillRoundedRectangle(r, 5.0f);
    g.setColour(Palette::colour(Palette::menuOutline));
    g.drawRoundedRectangle(r, 5.0f, 1.0f);
}
} // namespace

//==============================================================================
void MenuBarLookAndFeel::setSizesFromHeight(float h)
{
    // A 50 px bar gives fonts of 14 and 16 px, and rows of 16.5 rounded to 17 px. MenuBar reads
    // itemHeight for its menu options right after this call.
    itemFontSize = h * 0.28f;
    headerFontSize = h * 0.32f;
    itemHeight = static_cast<int>(std::round(h * 0.33f));
}

void MenuBarLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const juce::Rectangle<float> outer(1.0f, 1.0f, juce::jmax(0.0f, w - 2.0f), juce::jmax(0.0f, h - 2.0f));

    // All of it, not only the outer rectangle: the framework paints an opaque menu window white first.
    g.setGradientFill(juce::ColourGradient(Palette::colour(Palette::menuTop), 0.0f, 0.0f,
                                           Palette::colour(Palette::menuBottom), 0.0f, h, false));
    g.fillAll();
    g.setColour(Palette::colour(Palette::menuOutline));
    g.drawRect(outer, 1.0f);
    g.setColour(Palette::colour(Palette::menuEdge, 0xb4));
    // This second frame lies 2 px further in than the outline, so a strip of gradient 1 px wide
    // shows between them.
    g.drawRect(juce::Rectangle<float>(3.0f, 3.0f, juce::jmax(0.0f, w - 6.0f), juce::jmax(0.0f, h - 6.0f)), 1.0f);
}

void MenuBarLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool /*isActive*/, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& /*shortcutKeyText*/,
                                           const juce::Drawable* /*icon*/, const juce::Colour* /*textColour*/)
{
    // Separators leave before any text is drawn. In their 6 px row the line sits 3 px down, and it
    // is left out when the 8 px insets use up the width.
    if (isSeparator)
    {
        const int left = area.getX() + 8;
        const int right = area.getRight() - 8;

        if (right > left)
        {
            g.setColour(Palette::colour(Palette::menuSeparator));
            g.fillRect(left, area.getY() + area.getHeight() / 2, right - left, 1);
        }
        return;
    }

    // The highlight keeps 4 px off the sides and 1 px off the top and bottom, so those of
    // neighbouring rows do not touch. A 17 px row leaves 15 px here, and jmax keeps tiny rows from
    // going negative.
    const juce::Rectangle<int> r(area.getX() + 4, area.getY() + 1, juce::jmax(0, area.getWidth() - 8),
                                 juce::jmax(0, area.getHeight() - 2));
    auto textColour = Palette::colour(Palette::menuText, 0xf0);

    if (isHighlighted)
    {
        g.setColour(Palette::colour(Palette::sheen, 0x28));
        g.fillRect(r);
        textColour = Palette::colour(Palette::sheen);
    }

    // Bold type is the mark of a ticked item; "Make Default" gets a tick box as well.
    g.setFont(makeUiFont(itemFontSize, isTicked));
    auto textArea = juce::Rectangle<int>(r.getX() + 12, r.getY(), juce::jmax(0, r.getWidth() - 24), r.getHeight());

    if (text.equalsIgnoreCase("Make Default"))
    {
        // In a 17 px row the box is 0.52 of 15, or 7.8 px; from a row height of about 37 px the
        // cap of 18 takes over.
        const float s = juce::jmin(18.0f, 0.52f * static_cast<float>(r.getHeight()));
        const float x = static_cast<float>(textArea.getX());
        const float y = static_cast<float>(r.getY() + r.getHeight() / 2) - s / 2.0f;
        const juce::Rectangle<float> box(x, y, s, s);

        g.setColour(Palette::colour(Palette::sheen, static_cast<juce::uint8>(isTicked ? 52 : 20)));
        g.fillRoundedRectangle(box, 4.0f);
        g.setColour(juce::Colour(isTicked ? Palette::withAlpha(Palette::menuTickBox, 0xdc)
                                          : Palette::withAlpha(Palette::menuTickBox, 0x84)));
        g.drawRoundedRectangle(box, 4.0f, 1.1f);

        if (isTicked)
        {
            juce::Path tick;
            // The tick's points are fractions of the box, so it scales along: down to a low point
            // at 0.43, then up to the right.
            tick.startNewSubPath(x + 0.22f * s, y + 0.5f * s);
            tick.lineTo(x + 0.43f * s, y + 0.78f * s);
            tick.lineTo(x + 0.82f * s, y + 0.24f * s);
            g.setColour(Palette::colour(Palette::menuTick, 0xf0));
            g.strokePath(tick, juce::PathStrokeType(1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        // For a 17 px row the label moves 15 px, which clears the 7.8 px box and leaves a gap of
        // about 7. The limit keeps the text area from ending up with a negative width.
        const int shift = juce::jmin(juce::roundToInt(0.9 * area.getHeight()), textArea.getWidth());
        textArea = textArea.withTrimmedLeft(shift);
    }

    // Set after the tick box, which changes the current colour. The submenu arrow below is stroked
    // in this colour too.
    g.setColour(textColour);
    g.drawText(text, textArea, juce::Justification::centredLeft, true);

    if (hasSubMenu)
    {
        const float a = static_cast<float>(r.getRight() - 14);
        const float cy = static_cast<float>(r.getY() + r.getHeight() / 2);
        juce::Path arrow;
        arrow.startNewSubPath(a - 3.0f, cy - 4.0f);
        arrow.lineTo(a + 1.5f, cy);
        arrow.lineTo(a - 3.0f, cy + 4.0f);
        g.strokePath(arrow, juce::PathStrokeType(1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

void MenuBarLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    const juce::String& sectionName)
{
    g.setColour(Palette::colour(Palette::sheen));
    g.setFont(makeUiFont(headerFontSize, true));
    g.drawText(
        sectionName.toUpperCase(),
        juce::Rectangle<int>(area.getX() + 10, area.getY(), juce::jmax(0, area.getWidth() - 20), area.getHeight()),
        juce::Justification::centredLeft, true);
}

juce::Font MenuBarLookAndFeel::getPopupMenuFont()
{
    // The base class measures item widths with this font, so its size has to stay the one
    // drawPopupMenuItem uses.
    return makeUiFont(itemFontSize, false);
}

void MenuBarLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                                   int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    // The base call supplies the width. It has to come first, because it also writes a height,
    // which the next line replaces.
    LookAndFeel_V4::getIdealPopupMenuItemSize(text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    idealHeight = isSeparator ? 6 : itemHeight;
}

//==============================================================================
DialogLookAndFeel::DialogLookAndFeel()
{
    // JUCE widgets look these colours up by id through their look-and-feel, so a dialog using this
    // one needs no colour setup of its own for them.
    setColour(juce::AlertWindow::backgroundColourId, Palette::colour(Palette::dialogBackground));
    setColour(juce::AlertWindow::textColourId, Palette::colour(Palette::dialogMessage, 0xdc));
    setColour(juce::TextEditor::backgroundColourId, Palette::colour(Palette::dialogField));
    setColour(juce::TextEditor::textColourId, Palette::colour(Palette::dialogText));
    setColour(juce::TextEditor::highlightedTextColourId, Palette::colour(Palette::sheen));
    setColour(juce::TextEditor::outlineColourId, Palette::colour(Palette::menuOutline));
    setColour(juce::TextEditor::focusedOutlineColourId, Palette::colour(Palette::dialogFieldFocus));
    setColour(juce::TextButton::buttonColourId, Palette::colour(Palette::dialogButton));
    setColour(juce::TextButton::buttonOnColourId, Palette::colour(Palette::dialogButtonOn));
    setColour(juce::TextButton::textColourOffId, Palette::colour(Palette::dialogText));
    setColour(juce::TextButton::textColourOnId, Palette::colour(Palette::dialogText));
}

void DialogLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The face follows the button's state, not the colour passed in.
    fillButtonShape(g, static_cast<float>(button.getWidth()), static_cast<float>(button.getHeight()),
                    shouldDrawButtonAsDown, shouldDrawButtonAsHighlighted);
}

juce::Font DialogLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    // A 15 px button gets a 13.5 px font; from 18 px upwards the cap of 16 applies.
    return makeUiFont(juce::jmin(0.9f * static_cast<float>(buttonHeight), 16.0f), true);
}

void DialogLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                     juce::TextLayout& textLayout)
{
    const float w = static_cast<float>(alert.getWidth());
    const float h = static_cast<float>(alert.getHeight());
    const auto buttons = findAlertWindowButtons(alert);

    // The framework lays the buttons out again on every resize; the first two are placed here.
    const auto placeButton = [&](juce::TextButton& button, float x, float width)
    {
        // JUCE does nothing when bounds or colour are set to the values they already have, so
        // moving buttons while painting settles after the first pass instead of causing one
        // repaint after another.
        button.setBounds(static_cast<int>(std::round(x)), static_cast<int>(std::round(0.72f * h)),
                         static_cast<int>(std::round(width)), static_cast<int>(std::round(0.18f * h)));
        button.setColour(juce::TextButton::buttonColourId, Palette::colour(Palette::dialogDefaultButton));
    };

    // In a dialog of 400 by 200 the first button spans x 74 to 194 and the second 206 to 326, a
    // gap of 12 px, with both 36 px high from y 144. A third or later button stays where the
    // framework put it.
    if (buttons.size() >= 2)
    {
        placeButton(*buttons[0], 0.5f * w - 0.3f * w - 0.015f * w, 0.3f * w);
        placeButton(*buttons[1], 0.5f * w + 0.015f * w, 0.3f * w);
    }
    else if (buttons.size() == 1)
    {
        // A single button is wider and centred: 136 px from x 132 in the same dialog.
        placeButton(*buttons[0], (w - 0.34f * w) / 2.0f, 0.34f * w);
    }

    const juce::Rectangle<float> box(0.0f, 0.0f, w, h);
    g.setGradientFill(juce::ColourGradient(Palette::colour(Palette::dialogTop), 0.0f, 0.0f,
                                           Palette::colour(Palette::dialogBottom), 0.0f, h, false));
    g.fillRoundedRectangle(box, 5.0f);
    g.setColour(Palette::colour(Palette::dialogMessage));
    g.drawRoundedRectangle(box, 5.0f, 1.0f);

    const auto area = textArea.toFloat();
    const float layoutWidth = textLayout.getWidth();
    const float layoutHeight = textLayout.getHeight();
    // The text is centred by its own measured width and starts a tenth of the way down its area:
    // at y 60 for an area 100 px high that begins at 50.
    textLayout.draw(g, juce::Rectangle<float>(area.getCentreX() - layoutWidth / 2.0f,
                                              area.getY() + 0.1f * area.getHeight(), layoutWidth, layoutHeight));
}

// Dialog fonts have fixed sizes, unlike the menu fonts, which grow with the bar.
juce::Font DialogLookAndFeel::getAlertWindowTitleFont()
{
    return makeUiFont(20.0f, true);
}

juce::Font DialogLookAndFeel::getAlertWindowMessageFont()
{
    return makeUiFont(16.0f, false);
}
