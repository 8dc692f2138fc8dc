/*
 * Paints the panel's horizontal sliders and knobs and sets where the mouse grips a slider. Both
 * drawing methods take the scale and the power state from the panel and their positions from
 * SliderGeometry, then paint from back to front, so the order of the blocks decides what covers
 * what. getSliderLayout and drawLinearSlider start from the same geometry, which keeps the thumb
 * under the pointer during a drag. A slider counts as active only when the panel is on and the
 * slider itself is enabled; otherwise the accent colours give way to muted ones.
 */
#include "RotaryLookAndFeel.h"

#include "Palette.h"
#include "UiFont.h"
#include "PanelMaths.h"
#include "SliderGeometry.h"

namespace
{
using SliderGeometry::LinearKind;

juce::PathStrokeType roundStroke(float thickness)
{
    return juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// The gradient runs from the rectangle's top edge to its bottom edge; callers may add a middle
// stop before using it.
juce::ColourGradient verticalGradient(juce::Rectangle<float> r, Palette::Argb top, Palette::Argb bottom)
{
    return juce::ColourGradient(Palette::colour(top), r.getCentreX(), r.getY(), Palette::colour(bottom), r.getCentreX(),
                                r.getBottom(), false);
}

void drawMarkLabel(juce::Graphics& g, const juce::String& text, float x, float top, float width, float height)
{
    const juce::Rectangle<int> box(juce::roundToInt(x), juce::roundToInt(top), juce::roundToInt(width),
                                   juce::roundToInt(height));
    g.drawFittedText(text, box, juce::Justification::centred, 1);
}
} // namespace

// Starts from the framework's layout and replaces only the travel, and only for a horizontal
// slider without a text box. drawLinearSlider rebuilds its frame under the same text box
// condition, so the two tests belong together.
juce::Slider::SliderLayout HalvorineGUI::RotaryLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    auto layout = juce::LookAndFeel_V4::getSliderLayout(slider);
    if (slider.isHorizontal() && slider.getTextBoxPosition() == juce::Slider::NoTextBox)
        layout.sliderBounds = SliderGeometry::travelBounds(slider.getWidth(), slider.getHeight(), panel.scaled(1.0f),
                                                           SliderGeometry::kindForName(slider.getName()));
    return layout;
}

// The position handed in by the framework is left unnamed and unused. It comes from the travel,
// whose ends are rounded to whole pixels, while the thumb here is placed from the slider's value
// on the unrounded track.
void HalvorineGUI::RotaryLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height,
                                                       float /*sliderPos*/, float, float, juce::Slider::SliderStyle,
                                                       juce::Slider& slider)
{
    const auto s = panel.scaled(1.0f);
    const auto kind = SliderGeometry::kindForName(slider.getName());
    const bool speed = kind == LinearKind::speed;
    const bool active = panel.isPowerOn() && slider.isEnabled();

    // Our layout hands the framework the track as its travel; the picture is laid out in the frame the
    // framework's default layout would have given.
    auto frame = juce::Rectangle<int>(x, y, width, height).toFloat();
    if (slider.getTextBoxPosition() == juce::Slider::NoTextBox)
        frame = SliderGeometry::defaultFrame(slider.getWidth(), slider.getHeight()).toFloat();

    const auto geo = SliderGeometry::linear(frame, s, kind);
    const auto left = geo.left, cy = geo.centreY, th = geo.trackHeight;
    const auto& track = geo.track;
    // The proportion comes from the slider itself, so any skew in its range is respected.
    const auto tx = SliderGeometry::thumbX(geo, slider.valueToProportionOfLength(slider.getValue()));

    // Track.
    g.setColour(Palette::colour(Palette::shadow, 0x75));
    g.fillRoundedRectangle(track.expanded(1.6f * s), th);
    // The gradient ends at drawnWidth, which is at least s, rather than at the real track width,
    // so its two points stay apart and in order even on a tiny slider.
    g.setGradientFill(juce::ColourGradient(Palette::colour(Palette::trackLeft), left, cy,
                                           Palette::colour(Palette::faceTop), left + geo.drawnWidth, cy, false));
    g.fillRoundedRectangle(track, th / 2.0f);
    g.setColour(Palette::colour(Palette::muted, 0x40));
    g.drawRoundedRectangle(track, th / 2.0f, 0.8f * s);

    const auto b = geo.labelBottom;
    if (speed)
    {
        static const char* const labels[] = {"1/4x", "1/3x", "1/2x", "2/3x", "1x"};
        // The slider's value is taken as the index of a detent: 1.8 rounds to 2 and highlights
        // "1/2x". The marks sit at fixed quarters of the track, so they meet the thumb only if the
        // range maps 0 to 4 evenly along it.
        const auto selectedIndex = juce::roundToInt(slider.getValue());
        for (int i = 0; i < 5; ++i)
        {
            const bool selected = selectedIndex == i;
            const auto xi = SliderGeometry::markX(geo, i);
            g.setColour(juce::Colour(selected ? (active ? Palette::withAlpha(Palette::accent, 0xe0)
                                                        : Palette::withAlpha(Palette::muted, 0xe0))
                                              : Palette::withAlpha(Palette::muted, 0x7a)));
            g.drawLine(xi, cy - 5.2f * s, xi, cy + 5.2f * s, selected ? 1.35f * s : 0.8f * s);

            g.setColour(
                juce::Colour(selected && active ? Palette::highlight : Palette::withAlpha(Palette::dimmedText, 0xad)));
            g.setFont(makeUiFont(8.1f * s, selected));
            drawMarkLabel(g, labels[i], xi - 19.5f * s, b - 10.5f * s - 7.0f * s, 39.0f * s, 14.0f * s);
        }
    }
    else if (kind == LinearKind::smooth)
    {
        static const char* const labels[] = {"0", "25", "50", "75", "100"};
        for (int i = 0; i < 5; ++i)
        {
            // Marks 0, 2 and 4, labelled 0, 50 and 100, are the major ones.
            const bool major = i % 2 == 0;
            const auto xi = SliderGeometry::markX(geo, i);
            g.setColour(juce::Colour(
                active
                    ? (major ? Palette::withAlpha(Palette::muted, 0x6b) : Palette::withAlpha(Palette::muted, 0x47))
                    : (major ? Palette::withAlpha(Palette::muted, 0x29) : Palette::withAlpha(Palette::muted, 0x1c))));
            // The ticks hang below the track, whose lower edge is 3 s under the centre line: they
            // start at 4.4 s and end at 8 s for a major one or 6.8 s for a minor one.
            g.drawLine(xi, cy + 4.4f * s, xi, cy + (major ? 8.0f : 6.8f) * s, major ? 0.85f * s : 0.65f * s);

            g.setColour(juce::Colour(active ? (major ? Palette::withAlpha(Palette::dimmedText, 0x9e)
                                                     : Palette::withAlpha(Palette::dimmedText, 0x7a))
                                            : Palette::withAlpha(Palette::dimmedText, 0x29)));
            g.setFont(makeUiFont(7.8f * s, false));
            drawMarkLabel(g, labels[i], xi - 16.0f * s, b - 7.8f * s - 5.75f * s, 32.0f * s, 11.5f * s);
        }
    }

    // Value.
    if (tx > left + 0.5f * s)
    {
        // The fill runs half a track height past the thumb's centre, which puts its rounded end
        // under the thumb: with th = 6 and the thumb 50 from the left, it is 53 wide.
        const auto fw = juce::jmax(tx - left + th / 2.0f, 0.0f);
        if (active)
        {
            g.setColour(Palette::colour(Palette::accentMid, 0x29));
            g.fillRoundedRectangle(left, track.getY() - 2.8f * s, fw, th + 5.6f * s, th);
            // The gradient spans the whole track and not just the filled part, so a given spot
            // keeps its colour while the value moves. Either branch leaves its paint set for the
            // shared fill below.
            g.setGradientFill(PanelMaths::accentGradient(left, left + geo.drawnWidth, cy));
        }
        else
        {
            g.setColour(Palette::colour(Palette::dimmedText, 0x3d));
        }
        g.fillRoundedRectangle(left, track.getY(), fw, th, th / 2.0f);
    }

    // Thumb.
    const auto d = geo.thumbDiameter;
    const juce::Rectangle<float> thumb(tx - d / 2.0f, cy - d / 2.0f, d, d);
    g.setColour(Palette::colour(Palette::shadow, 0x6b));
    // The shadow is one s larger than the thumb all round and 1.2 s lower, so it shows mostly
    // underneath.
    g.fillEllipse(thumb.translated(0.0f, 1.2f * s).expanded(s));
    g.setColour(Palette::colour(Palette::thumb));
    g.fillEllipse(thumb);
    g.setColour(juce::Colour(active ? Palette::accent : Palette::withAlpha(Palette::muted, 0x8c)));
    g.drawEllipse(thumb, 1.35f * s);
    g.setColour(juce::Colour(active ? Palette::highlight : Palette::withAlpha(Palette::dimmedText, 0x73)));
    g.fillEllipse(thumb.reduced(4.1f * s));
}

// The framework's start and end angles are unused: the dial keeps to SliderGeometry's fixed sweep
// whatever the slider's own rotary settings say. Radii are fractions of the side m and grow with
// the knob, while line thicknesses follow s.
void HalvorineGUI::RotaryLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                                       float sliderPosProportional, float, float, juce::Slider& slider)
{
    const auto s = panel.scaled(1.0f);
    const bool active = panel.isPowerOn() && slider.isEnabled();
    const auto k = SliderGeometry::knob(juce::Rectangle<int>(x, y, width, height).toFloat(), s, sliderPosProportional);
    const auto m = k.side;
    const auto L = k.square.getX();
    const auto c = k.centre;
    const auto start = SliderGeometry::knobStartAngle, end = SliderGeometry::knobEndAngle;

    g.setColour(Palette::colour(Palette::shadow, 0x6b));
    // As wide as the square plus 1.2 s on both sides, with its centre 2.4 s lower, so the shadow
    // shows mainly below the body.
    g.fillEllipse(L - 1.2f * s, k.square.getY() + 1.2f * s, m + 2.4f * s, m + 2.4f * s);

    const auto body = k.square.reduced(s);
    juce::ColourGradient bodyFill = verticalGradient(body, Palette::knobBodyTop, Palette::knobBodyBottom);
    bodyFill.addColour(0.52, Palette::colour(Palette::knobBodyMid));
    g.setGradientFill(bodyFill);
    g.fillEllipse(body);
    g.setColour(Palette::colour(Palette::rim, 0xfa));
    g.drawEllipse(body, 1.15f * s);

    for (int i = 0; i <= 12; ++i)
    {
        const bool major = i % 3 == 0;
        // Twelve steps of 0.125 pi cover the sweep of 1.5 pi. Step 6 comes to 2 pi, straight up,
        // and every third step is a major tick.
        const auto angle = start + (static_cast<float>(i) / 12.0f) * 1.5f * juce::MathConstants<float>::pi;
        const auto outer = 0.488f * m;
        const auto inner = outer - (major ? 0.092f : 0.058f) * m;
        g.setColour(juce::Colour(
            major ? (active ? Palette::withAlpha(Palette::accent, 0x8a) : Palette::withAlpha(Palette::muted, 0xcc))
                  : Palette::withAlpha(Palette::muted, 0x75)));
        g.drawLine(
            juce::Line<float>(SliderGeometry::pointAt(c, angle, inner), SliderGeometry::pointAt(c, angle, outer)),
            major ? 1.38f * s : 0.96f * s);
    }

    // The groove is painted after the ticks and covers their inner ends. With m = 60 and s = 1 it
    // covers radii 21.0 to 27.2, while the major ticks run from 23.8 to 29.3, so only their outer
    // tips show.
    const auto r = 0.402f * m;
    juce::Path trackArc;
    trackArc.addCentredArc(c.x, c.y, r, r, 0.0f, start, end, true);
    g.setColour(Palette::colour(Palette::deepWell));
    g.strokePath(trackArc, roundStroke(6.2f * s));
    g.setColour(Palette::colour(Palette::muted, 0x2e));
    g.strokePath(trackArc, roundStroke(1.15f * s));

    juce::Path valueArc;
    // Shares the groove's radius and start and ends at the pointer's angle, so arc and pointer
    // cannot disagree.
    valueArc.addCentredArc(c.x, c.y, r, r, 0.0f, start, k.pointerAngle, true);
    if (active)
    {
        // The wide, translucent pass has to come first, as a glow; the narrow arc drawn after the
        // branch then lies on top of it.
        g.setGradientFill(PanelMaths::accentGradient(L, L + m, c.y, 0x4c, 0x57, 0x38));
        g.strokePath(valueArc, roundStroke(8.0f * s));
        g.setGradientFill(PanelMaths::accentGradient(L, L + m, c.y));
    }
    else
    {
        g.setColour(Palette::colour(Palette::dimmedText, 0x38));
    }
    g.strokePath(valueArc, roundStroke(4.2f * s));

    // An inset of an eighth on every side leaves a cap 0.75 m across. Painted after the arcs, it
    // can overlap their inner edge.
    const auto cap = k.square.reduced(m / 8.0f);
    juce::ColourGradient capFill = verticalGradient(cap, Palette::knobCapTop, Palette::knobCapBottom);
    capFill.addColour(0.48, Palette::colour(Palette::knobCapMid));
    g.setGradientFill(capFill);
    g.fillEllipse(cap);
    g.setColour(Palette::colour(Palette::muted, 0x33));
    g.drawEllipse(cap.reduced(s), s);
    g.setColour(Palette::colour(Palette::rim, 0xf0));
    g.drawEllipse(cap, s);

    const auto capDiameter = cap.getWidth();
    juce::Path gloss;
    // The highlight is fixed and does not turn with the value. It runs from the lower left over
    // the top to about 58 degrees right of twelve o'clock.
    gloss.addCentredArc(c.x, c.y - 0.012f * m, 0.46f * capDiameter, 0.46f * capDiameter, 0.0f, start + 0.2f,
                        end - 1.35f, true);
    g.setColour(Palette::colour(Palette::sheen, 0x11));
    g.strokePath(gloss, roundStroke(1.5f * s));

    g.setColour(juce::Colour(active ? Palette::highlight : Palette::withAlpha(Palette::dimmedText, 0x61)));
    g.drawLine(juce::Line<float>(SliderGeometry::pointAt(c, k.pointerAngle, 0.05f * m),
                                 SliderGeometry::pointAt(c, k.pointerAngle, 0.27f * m)),
               2.15f * s);

    // The dot's radius is 0.029 m and the pointer starts at 0.05 m, so a little of the cap stays
    // visible between them.
    const auto dot = juce::Rectangle<float>(0.058f * m, 0.058f * m).withCentre(c);
    g.setColour(Palette::colour(Palette::well));
    g.fillEllipse(dot);
    g.setColour(juce::Colour(active ? Palette::withAlpha(Palette::accentMid, 0xd6) : Palette::rim));
    g.drawEllipse(dot, 0.9f * s);
}
