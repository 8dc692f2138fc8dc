/*
 * Reads the engine's ring of low and high steps for drawing while the audio thread goes on writing
 * it. The constructor notes once which steps are readable and at what rate, and the other methods
 * work within that range, so one object gives a consistent picture for a short time only. Times
 * are seconds before the newest step. resample fills a fixed number of points, while column and
 * stretch give the extremes that drawRecordWave paints one device pixel at a time.
 */
#include "InputRecord.h"

#include <algorithm>
#include <cmath>

namespace
{
// The oldest steps may be overwritten by the audio thread while a picture reads them: they are left out.
constexpr juce::int64 overwriteMargin = 1024;

// Positions worked out from times carry rounding: this close to a recorded step counts as on it.
constexpr double onValue = 1.0e-6;

void widen(InputRecord::Column& column, InputRecord::Envelope e) noexcept
{
    column.low = std::min(column.low, e.low);
    column.high = std::max(column.high, e.high);
}
} // namespace

InputRecord::InputRecord(const EngineDisplayState& displayToRead) noexcept : display(displayToRead)
{
    const auto count = display.getRecordCount();
    // With nothing recorded, newest is -1 and oldest 0; newest below oldest is how the other
    // methods recognise an empty record.
    newest = count - 1;
    oldest = std::max<juce::int64>(0, count - (EngineDisplayState::recordSize - overwriteMargin));
    const auto r = display.getRecordRate();
    rate = std::isfinite(r) && r > 0.0 ? r : 750.0;
}

double InputRecord::heldSeconds() const noexcept
{
    return newest > oldest ? static_cast<double>(newest - oldest) / rate : 0.0;
}

InputRecord::Envelope InputRecord::step(juce::int64 n) const noexcept
{
    // A step read while the engine rewrites it may pair its new low with its old high.
    const auto e = display.getRecordStep(n);
    return {std::min(e.low, e.high), std::max(e.low, e.high)};
}

InputRecord::Envelope InputRecord::at(double position) const noexcept
{
    // Written as a negated range test so that NaN is refused too.
    if (!(position >= static_cast<double>(oldest) - onValue && position <= static_cast<double>(newest) + onValue))
        return {};

    position = juce::jlimit(static_cast<double>(oldest), static_cast<double>(newest), position);

    const auto index = static_cast<juce::int64>(std::floor(position));
    const auto a = step(index);
    const auto t = static_cast<float>(position - static_cast<double>(index));

    // Returning here on the last step avoids reading the one after it. Otherwise position 10.25
    // gives step 10 plus a quarter of the way to step 11.
    if (t == 0.0f || index >= newest)
        return a;

    const auto b = step(index + 1);
    return {a.low + (b.low - a.low) * t, a.high + (b.high - a.high) * t};
}

void InputRecord::resample(double fromAgo, double toAgo, float* low, float* high, int count) const noexcept
{
    if (count <= 0)
        return;

    const auto from = static_cast<double>(newest) - fromAgo * rate;
    const auto to = static_cast<double>(newest) - toAgo * rate;
    const auto length = to - from;

    const auto put = [low, high](int i, Envelope e)
    {
        low[i] = e.low;
        high[i] = e.high;
    };

    // A reversed or non-finite stretch still fills every point, with zeros, so the caller's arrays
    // are not left unset.
    if (!std::isfinite(from) || !(length >= 0.0) || !std::isfinite(length))
    {
        std::fill(low, low + count, 0.0f);
        std::fill(high, high + count, 0.0f);
        return;
    }

    if (count == 1)
    {
        put(0, at(to));
        return;
    }

    // No more recorded steps than points: the lines between them.
    if (length + 1.0 <= static_cast<double>(count))
    {
        for (int i = 0; i < count; ++i)
            put(i, at(from + length * static_cast<double>(i) / static_cast<double>(count - 1)));
        return;
    }

    // More: each point spans the lowest and highest of its share of the steps (both ends of the stretch included),
    // so that no step's peak is lost in the reduction.
    const auto share = (length + 1.0) / static_cast<double>(count);

    for (int i = 0; i < count; ++i)
    {
        // With 10 steps from position 0 and 4 points, the share is 2.5 and the points take steps
        // 0-2, 3-4, 5-7 and 8-9: each step once. The small tolerance stops rounding from moving a
        // step into the neighbouring share.
        const auto lo = from + share * static_cast<double>(i);
        const auto first = std::ceil(lo - onValue);
        const auto last = std::min(std::ceil(lo + share - onValue) - 1.0, std::floor(to + onValue));
        // The last share may hold no whole step when the stretch ends between steps; the value at
        // its start is used instead.
        const auto e = at(first <= last ? first : lo);
        Column c{e.low, e.high, true};

        for (auto n = first + 1.0; n <= last; n += 1.0)
            widen(c, at(n));

        low[i] = c.low;
        high[i] = c.high;
    }
}

InputRecord::Column InputRecord::stretch(double fromAgo, double toAgo) const noexcept
{
    Column result;

    if (newest < oldest)
        return result;

    // Clipped to what is held. A stretch wholly outside ends up with right before left and is
    // returned as not held.
    const auto left = std::max(static_cast<double>(newest) - fromAgo * rate, static_cast<double>(oldest));
    const auto right = std::min(static_cast<double>(newest) - toAgo * rate, static_cast<double>(newest));

    if (!(right >= left) || !std::isfinite(right - left))
        return result;

    const auto first = at(left);
    result = {first.low, first.high, true};
    widen(result, at(right));

    // Both ends were read above by interpolation, so only the whole steps between remain: from
    // 10.4 to 13 these are 11 and 12.
    for (auto n = static_cast<juce::int64>(std::ceil(left)); static_cast<double>(n) < right; ++n)
        widen(result, step(n));

    return result;
}

InputRecord::Column InputRecord::column(double spanSeconds, int index, int count) const noexcept
{
    if (count <= 0 || !(spanSeconds > 0.0))
        return {};

    const auto share = spanSeconds / static_cast<double>(count);
    // Index 0 is the oldest column. Ten seconds in 5 columns gives it 10 to 8 seconds ago; each
    // column ends where the next begins, so neighbours share an edge value and the wave has no
    // breaks.
    return stretch(share * (count - index), share * (count - index - 1));
}

void drawRecordWave(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float thicknessFactor, float s,
                    const EngineDisplayState& display, double spanSeconds)
{
    if (area.getWidth() <= 5.0f * s || area.getHeight() <= 5.0f * s || !(spanSeconds > 0.0))
        return;

    // Columns of one device pixel, on the device's pixel grid.
    const auto pixels = juce::jlimit(0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto width = 1.0f / pixels;
    // At 2 pixels per unit, 10.3 becomes 21 / 2 = 10.5, so the columns fall on whole pixels and do
    // not blur.
    const auto left = std::round(area.getX() * pixels) / pixels;
    const auto count = std::max(1, static_cast<int>(std::floor((area.getRight() - left) * pixels)));

    const InputRecord record(display);
    const auto half = thicknessFactor * s * 0.5f;
    const auto middle = area.getCentreY();
    const auto amplitude = area.getHeight() * 0.43f;
    g.setColour(colour);

    for (int c = 0; c < count; ++c)
    {
        const auto column = record.column(spanSeconds, c, count);

        // Time before the record began stays blank rather than showing as a flat line.
        if (!column.held)
            continue;

        // Half the thickness is added on both sides, so silence, with low and high at 0, still
        // shows as a line.
        const auto top = middle - amplitude * column.high - half;
        const auto bottom = middle - amplitude * column.low + half;
        g.fillRect(juce::Rectangle<float>(left + static_cast<float>(c) * width, top, width, bottom - top));
    }
}
