/*
 * Paints the menu bar's buttons entirely from code, picking one of two looks at each repaint.
 * paintButton derives an opacity factor from the enabled state and hands it to text mode or icon
 * mode, depending on whether text is empty. Icon mode in turn prefers a drawable, then the
 * built-in gear, then the undo and redo key caps. Shapes are worked out from the current bounds on
 * each paint, so no geometry is cached. The state sits in public members: the two setters repaint,
 * while code that writes the other members must call repaint itself.
 */
#include "IconButton.h"

#include "looks/Palette.h"
#include "looks/UiFont.h"

namespace
{
// Multiplies the colour's own alpha instead of replacing it, so translucent colours fade in
// proportion on a disabled button: at 0.35, 255 becomes 89 and 60 becomes 21. The cap at 255 keeps
// a factor above 1 from wrapping round in the uint8 cast.
juce::Colour scaledAlpha(juce::Colour colour, float alphaScale)
{
    const auto alpha = juce::jmin(255, juce::roundToInt(static_cast<float>(colour.getAlpha()) * alphaScale));
    return colour.withAlpha(static_cast<juce::uint8>(alpha));
}

juce::Colour whiteAt(int alpha, float alphaScale)
{
    return scaledAlpha(Palette::colour(Palette::sheen, static_cast<juce::uint8>(alpha)), alphaScale);
}

juce::Colour alphaFraction(juce::Colour colour, float fraction)
{
    return colour.withAlpha(static_cast<juce::uint8>(juce::jlimit(0, 255, juce::roundToInt(fraction * 255.0f))));
}

} // namespace

IconButton::IconButton(const juce::String& name) : juce::Button(name) {}

IconButton::~IconButton()
{
    iconDrawable.reset();
    text.clear();
}

void IconButton::setText(const juce::String& newText)
{
    text = newText;
    repaint();
}

// Takes ownership. A null pointer removes the drawable and lets iconKind decide again.
void IconButton::setIconDrawable(std::unique_ptr<juce::Drawable> newDrawable)
{
    iconDrawable = std::move(newDrawable);
    repaint();
}

void IconButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const float alphaScale = isEnabled() ? 1.0f : 0.35f;

    if (text.isNotEmpty())
        paintTextMode(g, alphaScale, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    else
        paintIconMode(g, alphaScale, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

void IconButton::paintTextMode(juce::Graphics& g, float alphaScale, bool highlighted, bool down)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // The half-pixel inset puts the 1 px outline on whole pixels; jmax stops a button without size
    // from giving a negative width or height.
    const juce::Rectangle<float> r(0.5f, 0.5f, juce::jmax(0.0f, w - 1.0f), juce::jmax(0.0f, h - 1.0f));

    g.setColour(scaledAlpha(juce::Colour(down          ? Palette::barButtonDown
                                         : highlighted ? Palette::barButtonHover
                                                       : Palette::barButtonFace),
                            alphaScale));
    g.fillRoundedRectangle(r, 5.0f);
    g.setColour(scaledAlpha(Palette::colour(Palette::menuOutline), alphaScale));
    g.drawRoundedRectangle(r, 5.0f, 1.0f);

    const auto font = makeUiFont(juce::jmax(0.5f * r.getHeight(), 11.0f), true);
    g.setFont(font);

    // Centred start, but never left of the same margin kept on the right: a long label is
    // shortened at its end rather than losing its first characters.
    constexpr int margin = 6;
    // At width 100 a 60 px label starts at 50 - 30 = 20. A 120 px label would start at -10 and is
    // moved to 6, which leaves 88 px between the margins.
    const float centredX = r.getCentreX() - font.getStringWidthFloat(text) / 2.0f;
    const int x = juce::jmax(margin, static_cast<int>(std::round(centredX)));

    g.setColour(scaledAlpha(Palette::colour(Palette::iconLabel), alphaScale));
    g.drawFittedText(text, juce::Rectangle<int>(x, 0, getWidth() - x - margin, getHeight()),
                     juce::Justification::centredLeft, 1);
}

void IconButton::paintIconMode(juce::Graphics& g, float alphaScale, bool highlighted, bool down)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Rectangle<float> r1(0.03f * w, 0.03f * h, 0.94f * w, 0.94f * h);
    const auto r2 = r1.reduced(0.08f * r1.getWidth(), 0.08f * r1.getHeight());
    const float m = juce::jmin(r1.getWidth(), r1.getHeight());
    const bool enabled = isEnabled();

    // The colours in this block skip alphaScale because it is entered when the button is enabled,
    // where the factor is 1.
    if ((highlighted || down) && enabled && showsHoverBackground)
    {
        g.setColour(Palette::colour(Palette::sheen, static_cast<juce::uint8>(down ? 60 : 40)));
        g.fillEllipse(r2);
        g.setColour(Palette::colour(Palette::iconHoverRing).withAlpha(static_cast<juce::uint8>(down ? 120 : 82)));
        g.drawEllipse(r2, juce::jmax(1.0f, 0.03f * h));
    }

    // A fixed size ignores share but is still held within r1. Otherwise the box is a square based
    // on the shorter side: 0.62 of 94 is about 58 px in a 100 px button.
    const auto iconBox = [&](float share)
    {
        const auto size = fixedIconSize ? juce::Point<float>(juce::jmin(r1.getWidth(), iconWidth),
                                                             juce::jmin(r1.getHeight(), iconHeight))
                                        : juce::Point<float>(share * m, share * m);
        return juce::Rectangle<float>(size.x, size.y).withCentre(r1.getCentre());
    };

    if (iconDrawable != nullptr)
    {
        iconDrawable->drawWithin(g, iconBox(0.62f), juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    if (iconKind == gearIcon)
    {
        const auto box = iconBox(0.64f);
        const auto c = r1.getCentre();
        const float radius = 0.42f * juce::jmin(box.getWidth(), box.getHeight());

        g.setColour(scaledAlpha(Palette::colour(Palette::iconLabel), alphaScale));
        g.drawEllipse(juce::Rectangle<float>(2.0f * radius, 2.0f * radius).withCentre(c), 1.6f);
        g.fillEllipse(juce::Rectangle<float>(0.92f * radius, 0.92f * radius).withCentre(c));

        // The spokes stand 45 degrees apart and cross the ring from 0.76 to 1.12 of its radius.
        // With the radius at 0.42 of the box, their tips reach 0.47 and stay inside its half width
        // of 0.5.
        for (int k = 0; k < 8; ++k)
        {
            const float angle = static_cast<float>(k) * juce::MathConstants<float>::pi / 4.0f;
            const juce::Point<float> direction(std::cos(angle), std::sin(angle));
            g.drawLine(juce::Line<float>(c + direction * (0.76f * radius), c + direction * (1.12f * radius)), 1.5f);
        }
        return;
    }

    if (iconKind != undoIcon && iconKind != redoIcon)
        return;

    // The key cap.
    const float k = m;
    const float s = 0.86f * k;
    // The cap takes 0.86 of the shorter side with 0.07 left at either edge, and is centred along
    // the longer side.
    const juce::Rectangle<float> q(r1.getX() + (r1.getWidth() - k) / 2.0f + 0.07f * k,
                                   r1.getY() + (r1.getHeight() - k) / 2.0f + 0.07f * k, s, s);
    const float corner = 0.18f * s;
    const float t = 0.025f * s;

    if (highlighted)
    {
        g.setColour(whiteAt(down ? 60 : 40, alphaScale));
        g.fillRoundedRectangle(q, corner);
    }

    g.setColour(whiteAt(down ? 60 : 40, alphaScale));
    g.drawRoundedRectangle(q, corner, t);
    g.setColour(
        scaledAlpha(alphaFraction(Palette::colour(Palette::iconFrame), highlighted ? 0.78f : 0.54f), alphaScale));
    g.drawRoundedRectangle(q.reduced(t / 2.0f), corner, t);
    g.setColour(scaledAlpha(alphaFraction(Palette::colour(Palette::sheen), 0.065f), alphaScale));
    g.fillRoundedRectangle(juce::Rectangle<float>(q.getX() + 0.13f * s, q.getY() + 0.045f * s, 0.74f * s, 0.018f * s),
                           0.009f * s);

    // The arrow, drawn for Undo and mirrored for Redo.
    const float d = fixedIconSize ? juce::jmin(s, iconWidth, iconHeight) : 0.57f * s;
    const auto box = juce::Rectangle<float>(d, d).withCentre(q.getCentre());
    const bool mirrored = iconKind == redoIcon;
    // Maps unit-square coordinates onto the icon box. Mirroring x here lets one outline serve both
    // icons: the arrow's tip at 0.15 lands at 0.85 for Redo.
    const auto at = [&](float x, float y)
    { return juce::Point<float>(box.getX() + (mirrored ? 1.0f - x : x) * d, box.getY() + y * d); };

    juce::Path arrow;
    arrow.startNewSubPath(at(0.86f, 0.76f));
    arrow.cubicTo(at(0.88f, 0.54f), at(0.77f, 0.34f), at(0.55f, 0.30f));
    arrow.cubicTo(at(0.48f, 0.29f), at(0.42f, 0.30f), at(0.37f, 0.34f));
    arrow.startNewSubPath(at(0.36f, 0.15f));
    arrow.lineTo(at(0.15f, 0.35f));
    arrow.lineTo(at(0.36f, 0.55f));

    const juce::PathStrokeType stroke(0.095f * d, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // The shadow goes down first, shifted by a fraction of d, so the arrow's own stroke then
    // covers all but its lower edge.
    g.setColour(scaledAlpha(Palette::colour(Palette::shadow).withAlpha(0.3f), alphaScale));
    g.strokePath(arrow, stroke, juce::AffineTransform::translation(0.0f, 0.025f * d));
    g.setColour(scaledAlpha(Palette::colour(Palette::iconLabel), alphaScale));
    g.strokePath(arrow, stroke);
}
