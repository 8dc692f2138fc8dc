#include "InputRecord.h"

#include "EngineDisplayState.h"

#include <cmath>

namespace
{
// The oldest values may be overwritten by the audio thread while a picture reads them: they are left out.
constexpr juce::int64 overwriteMargin = 1024;

// Positions worked out from times carry rounding: this close to a recorded value counts as on it.
constexpr double onValue = 1.0e-6;

float larger(float best, float value) noexcept
{
    return std::abs(value) > std::abs(best) ? value : best;
}
} // namespace

InputRecord::InputRecord(const EngineDisplayState& displayToRead) noexcept : display(displayToRead)
{
    const auto count = display.getRecordCount();
    newest = count - 1;
    oldest = std::max<juce::int64>(0, count - (EngineDisplayState::recordSize - overwriteMargin));
    const auto r = display.getRecordRate();
    rate = std::isfinite(r) && r > 0.0 ? r : 750.0;
}

double InputRecord::heldSeconds() const noexcept
{
    return newest > oldest ? static_cast<double>(newest - oldest) / rate : 0.0;
}

float InputRecord::at(double position) const noexcept
{
    if (!(position >= static_cast<double>(oldest) - onValue && position <= static_cast<double>(newest) + onValue))
        return 0.0f;

    position = juce::jlimit(static_cast<double>(oldest), static_cast<double>(newest), position);

    const auto index = static_cast<juce::int64>(std::floor(position));
    const auto a = display.getRecordValue(index);
    const auto t = static_cast<float>(position - static_cast<double>(index));

    if (t == 0.0f || index >= newest)
        return a;

    return a + (display.getRecordValue(index + 1) - a) * t;
}

void InputRecord::resample(double fromAgo, double toAgo, float* out, int count) const noexcept
{
    if (count <= 0)
        return;

    const auto from = static_cast<double>(newest) - fromAgo * rate;
    const auto to = static_cast<double>(newest) - toAgo * rate;
    const auto length = to - from;

    if (!std::isfinite(from) || !(length >= 0.0) || !std::isfinite(length))
    {
        std::fill(out, out + count, 0.0f);
        return;
    }

    if (count == 1)
    {
        out[0] = at(to);
        return;
    }

    // No more recorded values than points: the line between them.
    if (length + 1.0 <= static_cast<double>(count))
    {
        for (int i = 0; i < count; ++i)
            out[i] = at(from + length * static_cast<double>(i) / static_cast<double>(count - 1));
        return;
    }

    // More: each point keeps the loudest of its share of the values (both ends of the stretch included), so
    // peaks survive the reduction.
    const auto share = (length + 1.0) / static_cast<double>(count);

    for (int i = 0; i < count; ++i)
    {
        const auto lo = from + share * static_cast<double>(i);
        const auto first = std::ceil(lo - onValue);
        const auto last = std::min(std::ceil(lo + share - onValue) - 1.0, std::floor(to + onValue));
        auto best = at(first <= last ? first : lo);

        for (auto n = first + 1.0; n <= last; n += 1.0)
            best = larger(best, at(n));

        out[i] = best;
    }
}

InputRecord::Column InputRecord::column(double spanSeconds, int index, int count) const noexcept
{
    Column result;

    if (count <= 0 || !(spanSeconds > 0.0) || newest < oldest)
        return result;

    const auto share = spanSeconds / static_cast<double>(count);
    const auto left =
        std::max(static_cast<double>(newest) - share * (count - index) * rate, static_cast<double>(oldest));
    const auto right =
        std::min(static_cast<double>(newest) - share * (count - index - 1) * rate, static_cast<double>(newest));

    if (!(right >= left))
        return result;

    result.low = result.high = at(left);
    const auto extend = [&result](float value)
    {
        result.low = std::min(result.low, value);
        result.high = std::max(result.high, value);
    };

    extend(at(right));

    for (auto n = static_cast<juce::int64>(std::ceil(left)); static_cast<double>(n) < right; ++n)
        extend(display.getRecordValue(n));

    result.held = true;
    return result;
}

void drawRecordWave(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float thicknessFactor, float s,
                    const EngineDisplayState& display, double spanSeconds)
{
    if (area.getWidth() <= 5.0f * s || area.getHeight() <= 5.0f * s || !(spanSeconds > 0.0))
        return;

    // Columns of one device pixel, on the device's pixel grid.
    const auto pixels = juce::jlimit(0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto width = 1.0f / pixels;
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

        if (!column.held)
            continue;

        const auto top = middle - amplitude * column.high - half;
        const auto bottom = middle - amplitude * column.low + half;
        g.fillRect(juce::Rectangle<float>(left + static_cast<float>(c) * width, top, width, bottom - top));
    }
}
