#include "TraceSpans.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr float none = std::numeric_limits<float>::max();
// Half-pixel columns: a step or peak between two points lands between pixels as a stroke's would, half lit.
constexpr int sub = 2;

float overlap(float top, float bottom, int y)
{
    return std::max(0.0f, std::min(bottom, static_cast<float>(y + 1)) - std::max(top, static_cast<float>(y)));
}
} // namespace

void TraceSpans::Line::reset(int columnCount, float newOriginX, float newOriginY, float newPixels)
{
    const auto count = static_cast<size_t>(std::max(columnCount, 0));
    low.assign(count, none);
    high.assign(count, -none);
    slope.assign(count, 0.0f);
    first = columnCount;
    last = -1;
    originX = newOriginX;
    originY = newOriginY;
    pixels = newPixels;
    hasLast = false;
}

void TraceSpans::Line::add(float x, float yTop, float yBottom, bool penDown)
{
    if (!std::isfinite(x) || !std::isfinite(yTop) || !std::isfinite(yBottom))
    {
        hasLast = false;
        return;
    }

    const auto px = (x - originX) * pixels * static_cast<float>(sub);
    const auto pt = (yTop - originY) * pixels;
    const auto pb = (yBottom - originY) * pixels;

    // A piece's first point alone draws nothing, as a path's lone start does not. Each column's span reaches from
    // the lowest to the highest point of both lines in it, so the band between them is filled.
    if (penDown && hasLast)
    {
        addSegment(lastX, lastTop, px, pt);

        if (pb != pt || lastBottom != lastTop)
            addSegment(lastX, lastBottom, px, pb);
    }

    lastX = px;
    lastTop = pt;
    lastBottom = pb;
    hasLast = true;
}

void TraceSpans::Line::addSpan(float x0, float x1, float yTop, float yBottom)
{
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(yTop) || !std::isfinite(yBottom))
        return;

    // Edges on the device's pixel grid land on it despite rounding: within a thousandth of a half column counts.
    const auto halfColumns = static_cast<int>(low.size());
    const auto from = (std::min(x0, x1) - originX) * pixels * static_cast<float>(sub);
    const auto to = (std::max(x0, x1) - originX) * pixels * static_cast<float>(sub);
    const auto c0 = std::max(0, static_cast<int>(std::floor(std::max(from + 1.0e-3f, -1.0f))));
    const auto c1 = std::min(halfColumns, static_cast<int>(std::ceil(std::min(to - 1.0e-3f, 1.0e9f))));

    if (c1 <= c0)
        return;

    const auto t = (std::min(yTop, yBottom) - originY) * pixels;
    const auto b = (std::max(yTop, yBottom) - originY) * pixels;

    for (int c = c0; c < c1; ++c)
    {
        const auto i = static_cast<size_t>(c);
        low[i] = std::min(low[i], t);
        high[i] = std::max(high[i], b);
    }

    first = std::min(first, c0);
    last = std::max(last, c1 - 1);
}

void TraceSpans::Line::addSegment(float x0, float y0, float x1, float y1)
{
    if (x1 < x0)
    {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }

    const auto halfColumns = static_cast<int>(low.size());
    if (x1 < 0.0f || x0 >= static_cast<float>(halfColumns))
        return;

    const auto dx = x1 - x0;
    const auto rise = dx > 0.0f ? (y1 - y0) / dx : 0.0f;
    const auto steep = dx > 0.0f ? std::min(std::abs(rise) * static_cast<float>(sub), 1.0f) : 1.0f;
    const auto c0 = std::max(0, static_cast<int>(std::floor(x0)));
    const auto c1 = std::min(halfColumns - 1, static_cast<int>(std::floor(x1)));

    for (int c = c0; c <= c1; ++c)
    {
        float ya = y0, yb = y1;

        if (dx > 0.0f)
        {
            ya = y0 + (std::max(x0, static_cast<float>(c)) - x0) * rise;
            yb = y0 + (std::min(x1, static_cast<float>(c + 1)) - x0) * rise;
        }

        const auto i = static_cast<size_t>(c);
        low[i] = std::min(low[i], std::min(ya, yb));
        high[i] = std::max(high[i], std::max(ya, yb));
        slope[i] = std::max(slope[i], steep);
    }

    first = std::min(first, c0);
    last = std::max(last, c1);
}

void TraceSpans::begin(juce::Graphics& g, juce::Rectangle<float> area)
{
    pixels = juce::jlimit(0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    originX = std::floor(area.getX() * pixels) / pixels;
    originY = std::floor(area.getY() * pixels) / pixels;
    columns = std::max(0, static_cast<int>(std::ceil((area.getRight() - originX) * pixels)));
    rows = std::max(0, static_cast<int>(std::ceil((area.getBottom() - originY) * pixels)));

    if (columns > 0 && rows > 0 && (!image.isValid() || image.getWidth() < columns || image.getHeight() < rows))
    {
        image = juce::Image(juce::Image::ARGB, columns, rows, true, juce::SoftwareImageType());
        dirty = {};
    }

    if (!dirty.isEmpty())
        image.clear(dirty);

    dirty = {};
    top.resize(static_cast<size_t>(columns * sub));
    bottom.resize(static_cast<size_t>(columns * sub));
    inkTop.assign(static_cast<size_t>(columns), rows);
    inkBottom.assign(static_cast<size_t>(columns), 0);
}

TraceSpans::Line& TraceSpans::newLine(Line& line) const
{
    line.reset(columns * sub, originX, originY, pixels);
    return line;
}

void TraceSpans::fill(const Line& line, juce::Colour colour, float width)
{
    const auto count = columns * sub;
    if (line.isEmpty() || rows <= 0 || static_cast<int>(line.low.size()) != count || colour.getAlpha() == 0)
        return;

    const auto half = std::max(0.5f * width * pixels, 0.0f);
    // A line reaches sideways past its ends and peaks as far as it does up and down.
    const auto reach = static_cast<int>(std::floor(half * static_cast<float>(sub)));
    const auto from = std::max(0, line.first - reach) / sub * sub;
    const auto to = std::min(count - 1, (line.last + reach) / sub * sub + sub - 1);
    const auto height = static_cast<float>(rows);
    auto minY = rows, maxY = 0;

    // The height of a disc of the line's half width at each distance it reaches, in half columns.
    disc.resize(static_cast<size_t>(2 * reach + 1));
    for (int k = -reach; k <= reach; ++k)
    {
        const auto d = static_cast<float>(k) / static_cast<float>(sub);
        disc[static_cast<size_t>(k + reach)] = std::sqrt(std::max(half * half - d * d, 0.0f));
    }

    // Each half column's span: the line's reach in the half columns around it, each thickened by the height of a
    // disc of the line's half width at that distance (the round ends and joins of a stroke).
    for (int c = from; c <= to; ++c)
    {
        auto lo = none, hi = -none;

        for (int j = std::max(line.first, c - reach); j <= std::min(line.last, c + reach); ++j)
        {
            const auto i = static_cast<size_t>(j);
            if (line.low[i] > line.high[i])
                continue;

            // A line too thin to reach the next half column is thicker up and down where it slopes, by up to the
            // square root of two at 45 degrees; a wider one gets that from its neighbours.
            const auto thick = reach == 0 ? half * std::sqrt(1.0f + line.slope[i] * line.slope[i])
                                          : disc[static_cast<size_t>(j - c + reach)];
            lo = std::min(lo, line.low[i] - thick);
            hi = std::max(hi, line.high[i] + thick);
        }

        const auto i = static_cast<size_t>(c);
        top[i] = juce::jlimit(0.0f, height, lo);
        bottom[i] = juce::jlimit(0.0f, height, hi);

        if (bottom[i] > top[i])
        {
            minY = std::min(minY, static_cast<int>(top[i]));
            maxY = std::max(maxY, static_cast<int>(std::ceil(bottom[i])));
        }
    }

    if (maxY <= minY)
        return;

    const auto solid = colour.getPixelARGB();
    const juce::Image::BitmapData data(image, 0, 0, columns, rows, juce::Image::BitmapData::readWrite);

    for (int column = from / sub; column <= to / sub; ++column)
    {
        const auto a = static_cast<size_t>(column * sub), b = a + 1;
        const auto t = std::min(top[a] < bottom[a] ? top[a] : height, top[b] < bottom[b] ? top[b] : height);
        const auto e = std::max(top[a] < bottom[a] ? bottom[a] : 0.0f, top[b] < bottom[b] ? bottom[b] : 0.0f);
        if (!(e > t))
            continue;

        const auto y0 = static_cast<int>(t);
        const auto y1 = std::min(rows, static_cast<int>(std::ceil(e)));

        // The rows both half columns cover whole (most of a wide band) take the colour without working out how
        // much of them is covered.
        auto solidFrom = y1, solidTo = y1;

        if (top[a] < bottom[a] && top[b] < bottom[b])
        {
            solidFrom = juce::jlimit(y0, y1, static_cast<int>(std::ceil(std::max(top[a], top[b]))));
            solidTo = juce::jlimit(solidFrom, y1, static_cast<int>(std::floor(std::min(bottom[a], bottom[b]))));
        }

        const auto pixelAt = [&](int y) { return reinterpret_cast<juce::PixelARGB*>(data.getPixelPointer(column, y)); };
        const auto blendPart = [&](int y)
        {
            const auto cover = 0.5f * (overlap(top[a], bottom[a], y) + overlap(top[b], bottom[b], y));

            if (cover >= 0.998f)
            {
                pixelAt(y)->blend(solid);
            }
            else if (cover > 0.002f)
            {
                auto part = solid;
                part.multiplyAlpha(static_cast<int>(cover * 255.0f + 0.5f));
                pixelAt(y)->blend(part);
            }
        };

        for (int y = y0; y < solidFrom; ++y)
            blendPart(y);

        for (int y = solidFrom; y < solidTo; ++y)
            pixelAt(y)->blend(solid);

        for (int y = solidTo; y < y1; ++y)
            blendPart(y);

        const auto i = static_cast<size_t>(column);
        inkTop[i] = std::min(inkTop[i], y0);
        inkBottom[i] = std::max(inkBottom[i], y1);
    }

    const auto left = from / sub;
    dirty = dirty.getUnion({left, minY, to / sub - left + 1, maxY - minY});
}

void TraceSpans::draw(juce::Graphics& g)
{
    if (dirty.isEmpty())
        return;

    const juce::Graphics::ScopedSaveState state(g);
    g.setOpacity(1.0f);

    if (pixels != 1.0f)
        g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);

    // Only the ink is copied, in runs of a few columns each as high as the ink in them, not the box around every
    // line: a wave's band is tall where it is loud and thin where it is quiet.
    constexpr int run = 16;

    for (int c0 = dirty.getX(); c0 < dirty.getRight(); c0 += run)
    {
        const auto c1 = std::min(c0 + run, dirty.getRight());
        auto t = rows, b = 0;

        for (int c = c0; c < c1; ++c)
        {
            const auto i = static_cast<size_t>(c);
            t = std::min(t, inkTop[i]);
            b = std::max(b, inkBottom[i]);
            inkTop[i] = rows;
            inkBottom[i] = 0;
        }

        if (b <= t)
            continue;

        const juce::Rectangle<int> piece(c0, t, c1 - c0, b - t);

        // One canvas pixel per device pixel, copied to whole device pixels rather than resampled.
        if (pixels == 1.0f)
            g.drawImageAt(image.getClippedImage(piece), static_cast<int>(originX) + c0, static_cast<int>(originY) + t);
        else
            g.drawImageTransformed(
                image.getClippedImage(piece),
                juce::AffineTransform::scale(1.0f / pixels)
                    .translated(originX + static_cast<float>(c0) / pixels, originY + static_cast<float>(t) / pixels));

        image.clear(piece);
    }

    dirty = {};
}
