/*
 * Keeps a scrolling record of speeds and turns engine values into positions and texts for drawing.
 * Speeds and reserves each pass through one clamp before they are stored, placed or printed, so a
 * non-finite one reaches neither a coordinate nor the rounding to int. The read head's x feeds the
 * label placement. The history and its mode belong to the caller, and nothing else is kept between
 * calls.
 */
#include "WarpMaths.h"

#include <algorithm>
#include <cmath>

namespace WarpMaths
{
void advanceSpeedHistory(SpeedHistory& history, int& historyMode, int mode, float warpSpeed) noexcept
{
    constexpr int warpMode = 5;

    if (mode != warpMode)
    {
        // Only the first tick after Warp flattens the history; historyMode then holds the new
        // mode, so later ticks leave it alone.
        if (historyMode == warpMode)
            history.fill(1.0f);

        historyMode = mode;
        return;
    }

    if (historyMode != warpMode)
        history.fill(1.0f);

    historyMode = warpMode;
    // The ranges overlap, which a forward copy allows because it writes each entry before the one
    // it reads.
    std::copy(history.begin() + 1, history.end(), history.begin());
    history.back() = clampSpeed(warpSpeed);
}

float clampSpeed(float speed) noexcept
{
    // An infinite speed gives 1, not the nearer limit.
    return std::isfinite(speed) ? juce::jlimit(0.5f, 1.5f, speed) : 1.0f;
}

float usableReserveMs(float reserveMs) noexcept
{
    return std::isfinite(reserveMs) ? std::max(reserveMs, 0.0f) : 0.0f;
}

float readHeadX(float writeX, float stripX, float stripWidth, float reserveMs, float s) noexcept
{
    const auto lag = juce::jlimit(0.0f, maxReadLagShare, usableReserveMs(reserveMs) / fullWidthReserveMs);
    // At s = 1, a strip from 0 to 200 with the write head at 196 and 1065 ms of reserve gives 196
    // - 200 * 0.5 = 96.
    return std::max(writeX - stripWidth * lag, stripX + 4.0f * s);
}

HeadLabels headLabels(float readX, float writeX, juce::Rectangle<float> strip, float readWidth, float writeWidth,
                      float s) noexcept
{
    const auto gap = 3.0f * s;
    const auto spacing = 4.0f * s;
    const auto height = 10.0f * s;
    const auto firstLine = strip.getY() + 2.0f * s;
    const auto secondLine = firstLine + 11.0f * s;
    HeadLabels labels;

    // Heads too close for WRITE between them: both labels left of the read head, one above the other.
    if (writeX - gap - writeWidth < readX + gap)
    {
        labels.write = {readX - gap - writeWidth, firstLine, writeWidth, height};
        labels.read = {readX - gap - readWidth, secondLine, readWidth, height};
        return labels;
    }

    labels.write = {writeX - gap - writeWidth, firstLine, writeWidth, height};

    if (readX - gap - readWidth >= strip.getX())
    {
        labels.read = {readX - gap - readWidth, firstLine, readWidth, height};
        return labels;
    }

    labels.readLeftOfHead = false;
    // READ now shares the gap between the heads with WRITE, so it drops a line unless 4 s stay
    // free between them.
    const auto clearOfWrite = readX + gap + readWidth + spacing <= labels.write.getX();
    labels.read = {readX + gap, clearOfWrite ? firstLine : secondLine, readWidth, height};
    return labels;
}

float headLabelWidth(const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat(text) + 2.0f;
}

juce::Rectangle<int> headLabelBox(juce::Rectangle<float> label) noexcept
{
    return juce::Rectangle<int>::leftTopRightBottom(juce::roundToInt(label.getX()), juce::roundToInt(label.getY()),
                                                    juce::roundToInt(label.getRight()),
                                                    juce::roundToInt(label.getBottom()));
}

float speedY(float speed, float graphY, float graphHeight) noexcept
{
    const auto middle = graphY + graphHeight / 2.0f;
    return middle - (clampSpeed(speed) - 1.0f) * graphHeight * 0.9f;
}

juce::String reserveText(float reserveMs)
{
    // Beyond any reserve the engine keeps, but keeps the rounding inside int.
    const auto ms = std::min(usableReserveMs(reserveMs), 1.0e9f);
    return juce::String(juce::roundToInt(ms)) + " ms RESERVE";
}

juce::String speedText(float speed)
{
    return juce::String(static_cast<double>(clampSpeed(speed)), 2) + "x";
}

juce::Rectangle<int> roundedRect(float x, float y, float w, float h) noexcept
{
    // Position and size round separately, so the right edge can differ from its own rounding: x
    // 10.4 and width 10.4 end at 20, not 21.
    return {juce::roundToInt(x), juce::roundToInt(y), juce::roundToInt(w), juce::roundToInt(h)};
}
} // namespace WarpMaths
