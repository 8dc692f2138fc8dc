/*
 * Paints the panel's buttons in two passes: JUCE calls drawButtonBackground for the body, then
 * drawButtonText for the label and icon on top. Both passes call kindForName on the component
 * name, so renaming a button can change its whole look. The power button leaves each pass early
 * for its own disc and icon. The other kinds share one body routine, which variantFor feeds with
 * numbers. Scale and power state are read from the panel on each call and not kept here, so a
 * change of either shows at the next repaint.
 */
#include "ButtonLookAndFeel.h"

#include "Palette.h"
#include "UiFont.h"
#include "PanelMaths.h"

namespace
{
using Kind = HalvorineGUI::ButtonLookAndFeel::Kind;

// The first three floats and the accent alphas are filled by position in variantFor, so reordering
// members silently shifts its numbers. Inset and corner are multiplied by the panel scale where
// they are used.
struct Variant
{
    float inset, corner, hoverBrightening, extraTop, bottomDarkening;
    juce::uint8 accentLeft, accentMid, accentRight;
    juce::uint8 hoverTintAlpha, outlineAlpha; // of accentGlow and muted
};

// Alphas written as the bytes the fractions of the palette round to.
Variant variantFor(Kind kind)
{
    switch (kind)
    {
    case Kind::mode:
        return {0.65f, 7.0f, 0.085f, 0.015f, 0.0f, 0x4c, 0x3d, 0x2e, 0x0e, 0x80};
    case Kind::step:
        return {0.45f, 5.5f, 0.045f, 0.0f, 0.06f, 0x3d, 0x3d, 0x24, 0x13, 0x75};
    case Kind::engage:
        return {0.65f, 8.0f, 0.06f, 0.0f, 0.0f, 0x63, 0x57, 0x40, 0x0e, 0x8f};
    // Tape and plain share the values after the switch. Power does too, but drawButtonBackground
    // returns before it asks for them.
    case Kind::power:
    case Kind::tape:
    case Kind::plain:
        break;
    }
    return {0.65f, 5.5f, 0.06f, 0.0f, 0.0f, 0x3d, 0x3d, 0x24, 0x0e, 0x8f};
}

struct Group
{
    juce::Rectangle<float> icon;
    juce::Rectangle<int> text;
};

// Icon, gap and text as one group centred in the area; a text too wide squeezes the text, then the gap,
// then the icon.
Group layoutGroup(juce::Rectangle<float> area, float iconSize, float gap, float textWidth)
{
    // For icon 14, gap 4 and text 60, an area 50 wide gives total 50, with icon 14, gap 4 and text
    // 32. At width 16 the icon keeps 14, the gap gets 2 and the text 0. At width 100 the total is
    // 78 and the group starts 11 in from the left.
    const auto total = juce::jmin(iconSize + gap + textWidth, area.getWidth());
    const auto iconWidth = juce::jmin(total, iconSize);
    const auto gapWidth = juce::jmin(total - iconWidth, gap);
    const auto fittedText = total - iconWidth - gapWidth;
    const auto x0 = area.getX() + area.getWidth() / 2.0f - total / 2.0f;
    Group group;
    group.icon = {x0, area.getY(), iconWidth, area.getHeight()};
    group.text =
        juce::Rectangle<float>(x0 + iconWidth + gapWidth, area.getY(), fittedText, area.getHeight()).toNearestInt();
    return group;
}

// The byte parameter selects the 0 to 255 overload of withAlpha; an int literal passed directly
// would be ambiguous with the float overload.
juce::Colour withAlphaByte(juce::Colour c, juce::uint8 alpha)
{
    return c.withAlpha(alpha);
}
} // namespace

HalvorineGUI::ButtonLookAndFeel::Kind HalvorineGUI::ButtonLookAndFeel::kindForName(const juce::String& name)
{
    if (name == "PowerIcon")
        return Kind::power;
    if (name.startsWith("Step"))
        return Kind::step;
    if (name.startsWith("Mode"))
        return Kind::mode;
    if (name == "Engage")
        return Kind::engage;
    if (name == "TapeStopChoice" || name == "TapeStartChoice")
        return Kind::tape;
    return Kind::plain;
}

// Layers go from back to front: shadow, disc, rim, well, glow. The glow follows the button's own
// toggle and enabled state, not the panel's power.
void HalvorineGUI::ButtonLookAndFeel::drawPowerBackground(juce::Graphics& g, juce::Button& button, bool hover)
{
    const auto s = panel.scaled(1.0f);
    const bool enabled = button.isEnabled();
    const float hl = hover && enabled ? 0.1f : 0.0f;

    const auto bounds = button.getLocalBounds().toFloat();
    // Room of 2 * s is kept on each side, so the shadow, shifted down by 1.6 * s, still ends
    // inside the button. At scale 1 a 30 by 26 button gives a disc 22 across; a tiny button gives
    // 0, not a negative size.
    const auto d = juce::jmax(0.0f, juce::jmin(bounds.getWidth() - 4.0f * s, bounds.getHeight() - 4.0f * s));
    const auto disc = juce::Rectangle<float>(d, d).withCentre(bounds.reduced(2.0f * s).getCentre());

    g.setColour(Palette::colour(Palette::shadow, 0x61));
    g.fillEllipse(disc.translated(0.0f, 1.6f * s));
    g.setGradientFill(juce::ColourGradient(Palette::colour(Palette::powerDiscTop).brighter(hl), disc.getCentreX(),
                                           disc.getY(), Palette::colour(Palette::metalShade).brighter(0.45f * hl),
                                           disc.getCentreX(), disc.getBottom(), false));
    g.fillEllipse(disc);
    g.setColour(Palette::colour(Palette::rim));
    g.drawEllipse(disc, 1.1f * s);

    // The well scales with the disc, not with s: a disc of 22 is inset by 2.86, leaving a well
    // 16.28 across.
    const auto well = disc.reduced(0.13f * d);
    g.setColour(juce::Colour(hover && enabled ? Palette::powerWellHover : Palette::well));
    g.fillEllipse(well);

    if (button.getToggleState() && enabled)
    {
        g.setGradientFill(
            PanelMaths::accentGradient(well.getX(), well.getRight(), well.getCentreY(), 0x45, 0x4c, 0x29));
        g.fillEllipse(well.reduced(1.5f * s));
    }
}

void HalvorineGUI::ButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                           bool hover, bool down)
{
    const auto kind = kindForName(button.getName());
    if (kind == Kind::power)
    {
        drawPowerBackground(g, button, hover);
        return;
    }

    const auto s = panel.scaled(1.0f);
    const bool on = button.getToggleState();
    const bool enabled = button.isEnabled();
    // Accent light and hover effects need both the panel's power and an enabled button; the
    // pressed shade below needs only the latter.
    const bool active = panel.isPowerOn() && enabled;
    const auto v = variantFor(kind);
    const auto k = v.corner * s;
    // With h at 0 the brightening below falls away, so no separate drawing path is needed for
    // hover.
    const auto h = hover && active ? v.hoverBrightening : 0.0f;

    const auto b = button.getLocalBounds().toFloat().reduced(v.inset * s);

    // The halo grows past the body; the button's own bounds clip it.
    if (kind == Kind::engage && active && (on || hover))
    {
        g.setColour(juce::Colour(on ? Palette::withAlpha(Palette::accentMid, 0x29)
                                    : Palette::withAlpha(Palette::accentMid, 0x14)));
        g.fillRoundedRectangle(b.expanded(on ? 3.0f * s : 1.5f * s), k + 2.0f * s);
    }

    // A hovered mode button brightens its top by 0.085 + 0.015 = 0.1 and its bottom by 0.55 *
    // 0.085, about 0.047. The extra top light stays without hover.
    const auto top = Palette::colour(Palette::faceTop).brighter(h + v.extraTop);
    const auto bottom = Palette::colour(Palette::faceBottom).darker(v.bottomDarkening).brighter(0.55f * h);
    g.setGradientFill(
        juce::ColourGradient(top, b.getCentreX(), b.getY(), bottom, b.getCentreX(), b.getBottom(), false));
    g.fillRoundedRectangle(b, k);

    // The radius shrinks by the same amount as the rectangle, so the tint's corners stay parallel
    // to the body's: 7 becomes 6.1 at scale 1.
    const auto inner = b.reduced(0.9f * s);
    const auto innerCorner = juce::jmax(k - 0.9f * s, 0.0f);
    // The lit gradient wins over the hover tint; on a lit button hover shows only in the face
    // colours, under the gradient.
    if (on && active)
    {
        g.setGradientFill(PanelMaths::accentGradient(b.getX(), b.getRight(), b.getCentreY(), v.accentLeft, v.accentMid,
                                                     v.accentRight));
        g.fillRoundedRectangle(inner, innerCorner);
    }
    else if (hover && active)
    {
        g.setColour(Palette::colour(Palette::accentGlow, v.hoverTintAlpha));
        g.fillRoundedRectangle(inner, innerCorner);
    }

    // Drawn after the tints, so a press darkens lit and unlit buttons alike.
    if (down && enabled)
    {
        g.setColour(Palette::colour(Palette::shadow, 0x26));
        g.fillRoundedRectangle(inner, innerCorner);
    }

    // The colour needs on and active, but the width below depends on the toggle alone: with the
    // panel off, a toggled button keeps its thicker outline in the muted colour.
    if (on && active)
        g.setColour(Palette::colour(Palette::accent, 0xf0));
    else
        g.setColour(Palette::colour(Palette::muted, enabled ? v.outlineAlpha : juce::uint8{0x3d}));
    g.drawRoundedRectangle(b, k, on ? 1.25f * s : 0.85f * s);
}

// Settles the shared text colour first, then branches by kind. Power, step, mode and engage return
// from their branches; tape draws its icon and falls through to the text drawing it shares with
// plain.
void HalvorineGUI::ButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto s = panel.scaled(1.0f);
    const auto kind = kindForName(button.getName());
    const bool on = button.getToggleState();
    const bool enabled = button.isEnabled();
    const bool power = panel.isPowerOn();
    const bool active = power && enabled;
    // Asked of the button itself; the two state flags passed in are ignored.
    const bool hover = button.isMouseOver();
    const auto name = button.getName();
    const auto text = button.getButtonText();
    const auto bounds = button.getLocalBounds().toFloat();

    if (kind == Kind::power)
    {
        panel.drawPowerIcon(g, bounds, on && enabled, hover && enabled);
        return;
    }

    // Disabled is tested before power, so a disabled button's base text alpha is 0x38 whether the
    // panel is on or off.
    juce::Colour c(Palette::highlight);
    if (!(on && active))
        c = juce::Colour(
            !enabled ? Palette::withAlpha(Palette::text, 0x38)
                     : (power ? Palette::withAlpha(Palette::text, 0xdb) : Palette::withAlpha(Palette::text, 0x4c)));
    if (hover && active)
        c = c.brighter(0.1f).withAlpha(c.getAlpha());

    if (kind == Kind::step)
    {
        g.setColour(hover && active ? Palette::colour(Palette::accent) : withAlphaByte(c, 0xd1));
        g.setFont(makeUiFont(16.0f * s, true));
        g.drawText(text, button.getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    // JUCE stops a reduced rectangle at zero size, so layoutGroup gets no negative width from a
    // very small button.
    auto area = bounds.reduced(6.0f * s, 4.0f * s);

    if (kind == Kind::mode || kind == Kind::engage)
    {
        // These starting values serve Engage; the mode branch replaces size, gap and font.
        float iconSize = 14.0f * s, gap = 4.0f * s;
        auto font = makeUiFont(10.3f * s, true);
        juce::Colour iconColour;
        if (kind == Kind::mode)
        {
            const bool slow = name == "ModeSlow";
            // A name with the Mode prefix that is not listed gets 21.0f.
            iconSize = (slow                    ? 26.0f
                        : name == "ModeReverse" ? 18.5f
                        : name == "ModeStop"    ? 19.5f
                        : name == "ModeStutter" ? 20.5f
                        : name == "ModeRepeat"  ? 22.0f
                                                : 21.0f) *
                       s;
            gap = (slow ? 5.0f : 5.8f) * s;
            font = makeUiFont((slow ? 10.35f : 10.55f) * s, true);
            if (on && active)
                iconColour = Palette::colour(Palette::accent);
            else if (power)
                iconColour = juce::Colour(hover && active ? Palette::withAlpha(Palette::text, 0xe6)
                                                          : Palette::withAlpha(Palette::text, 0xa8));
            else
                iconColour = Palette::colour(Palette::text, 0x33);
        }
        else
        {
            iconColour = on && active ? Palette::colour(Palette::accent) : withAlphaByte(c, 0xc2);
        }

        // The font must be final by now, as the measured width decides where the group starts and
        // how much room the text gets.
        const auto group = layoutGroup(area, iconSize, gap, font.getStringWidthFloat(text));
        // A mode button's component name doubles as its icon name; Engage asks for "Trigger"
        // instead.
        panel.drawModeIcon(g, kind == Kind::engage ? juce::String("Trigger") : name, group.icon, iconColour);
        g.setColour(c);
        g.setFont(font);
        g.drawFittedText(text, group.text, juce::Justification::centredLeft, 1);
        return;
    }

    if (kind == Kind::tape)
    {
        // The icon takes up to 22 * s at the left and the text is centred in what remains: at
        // scale 1 a button 90 wide has an area of 78, split into 22 and 56.
        const auto icon = area.withWidth(juce::jmin(area.getWidth(), 22.0f * s));
        panel.drawModeIcon(g, name, icon, on && active ? Palette::colour(Palette::accent) : withAlphaByte(c, 0xb8));
        area.removeFromLeft(icon.getWidth());
    }

    g.setColour(c);
    g.setFont(makeUiFont(9.6f * s, true));
    g.drawFittedText(text, area.toNearestInt(), juce::Justification::centred, 1);
}
