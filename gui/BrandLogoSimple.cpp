/*
 * Parses SVG text into a drawable, holds one and paints it fitted into the component. Parsing is
 * static and touches no component, so a caller builds the picture first and then hands it over. A
 * failed parse gives nullptr, which can be handed over as it is: painting then draws nothing.
 */
#include "BrandLogoSimple.h"

// A disc of radius 45 drawn clockwise, and the outline of a pulse drawn the other way round, so the pulse
// is a hole through the disc under the non-zero rule.
const char* const BrandLogoSimple::svgText =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)svg"
    R"svg(<path fill="#27374D" transform="translate(0 0.152567)" )svg"
    R"svg(d="M50 5 A45 45 0 1 1 50 95 A45 45 0 1 1 50 5 Z )svg"
    R"svg(M9.70 53.60 L23.54 53.60 L24.09 51.50 L25.11 63.27 L26.93 64.30 L28.80 63.38 L31.22 47.10 L33.29 75.54 L35.14 76.60 L37.04 75.63 L41.42 39.74 L45.53 80.40 L47.39 81.40 L49.25 80.42 L52.48 51.80 L55.85 70.04 L57.64 70.90 L59.40 69.98 L63.97 39.23 L67.84 75.60 L69.67 76.60 L71.53 75.65 L75.28 46.92 L77.57 53.60 L91.10 53.60 L91.10 49.60 L80.43 49.60 L75.90 36.42 L74.16 35.81 L72.57 36.75 L69.90 57.19 L66.16 22.00 L64.35 21.00 L62.50 21.92 L57.39 56.33 L53.75 36.66 L51.92 35.80 L50.15 36.78 L47.51 60.20 L43.47 20.30 L41.62 19.30 L39.76 20.27 L35.70 53.56 L33.81 27.56 L31.99 26.50 L30.10 27.42 L27.53 44.74 L26.99 38.53 L25.31 37.51 L23.47 38.23 L20.46 49.60 L9.70 49.60 Z"/>)svg"
    R"svg(</svg>)svg";

BrandLogoSimple::~BrandLogoSimple()
{
    drawable.reset();
}

void BrandLogoSimple::setDrawable(std::unique_ptr<juce::Drawable> newDrawable)
{
    drawable = std::move(newDrawable);
    // Needed for nullptr too, or the old mark would stay on screen.
    repaint();
}

std::unique_ptr<juce::Drawable> BrandLogoSimple::createDrawableFromSvg(const juce::String& text)
{
    const auto xml = juce::parseXML(text);

    if (xml == nullptr)
        return nullptr;

    return juce::Drawable::createFromSVG(*xml);
}

void BrandLogoSimple::paint(juce::Graphics& g)
{
    if (drawable == nullptr)
        return;

    // A picture 90 by 90 in a component 45 by 60 is scaled by the smaller ratio, 0.5; in one 200
    // by 200 it keeps its size.
    const auto placement = juce::RectanglePlacement(juce::RectanglePlacement::xMid | juce::RectanglePlacement::yMid |
                                                    juce::RectanglePlacement::onlyReduceInSize);
    const auto target =
        juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    const auto bounds = drawable->getDrawableBounds();

    // A component of no width or height would give a scale of 0.
    if (bounds.isEmpty() || target.isEmpty())
        return;

    drawable->draw(g, 1.0f, placement.getTransformToFit(bounds, target));
}
