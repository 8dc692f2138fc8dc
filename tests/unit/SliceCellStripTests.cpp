#include "views/SliceCore.h"

#include "EngineDisplayState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
struct Difference
{
    int maxChannel = 0;
    double meanChannel = 0.0;
    double shareOver16 = 0.0;
};

Difference compare(const juce::Image& a, const juce::Image& b)
{
    Difference d;
    long sum = 0, over = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            const auto m = std::max({std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                                     std::abs(p.getBlue() - q.getBlue())});
            d.maxChannel = std::max(d.maxChannel, m);
            sum += m;
            over += m > 16 ? 1 : 0;
        }
    }

    const auto pixels = static_cast<double>(a.getWidth()) * a.getHeight();
    d.meanChannel = static_cast<double>(sum) / pixels;
    d.shareOver16 = static_cast<double>(over) / pixels;
    return d;
}
} // namespace

// Many thin cells are composited from pre-rendered pieces; the picture must match drawing every cell on its own.
TEST(SliceCellStrip, ThinCellsAndNarrowWavesLookAsWhenEverythingIsDrawn)
{
    // A wave is drawn as column spans of half a pixel: where a cell's place is rounded to an eighth of a pixel, a
    // point near a half column's edge can land in the next one, so single pixels of a thin wave differ more.
    const struct
    {
        double window, slice, span;
        int bars;
        double age;
        int maxChannel = 32;
    } states[] = {
        {16.0, 0.01, 16.0, 8, 0.0},      // 1600 cells, a fraction of a pixel each
        {16.0, 0.01, 16.0, 8, 5.3},      // the same block part way out at the left
        {8.0, 0.03125, 8.0, 4, 0.0},     // 256 cells of about two pixels
        {16.0, 0.125, 16.0, 8, 1.7},     // 128 cells of four or more pixels
        {15.0, 0.0113, 16.0, 8, 0.0},    // a slice that does not divide the window: the last cell cut
        {2.0, 0.03125, 2.0, 1, 0.0, 96}, // 64 cells with a wave each
        {1.0, 0.0625, 2.0, 1, 0.3},      // 16 wider cells with waves, and the slice box's wave
    };

    EngineDisplayState display;
    display.prepare(180.0);
    for (int i = 0; i < EngineDisplayState::scopeSize; ++i) // a busy input: many points per pixel in a cell
        display.pushScopeSample(0.8f * std::sin(static_cast<float>(i) * 1.3f) *
                                std::sin(static_cast<float>(i) * 0.05f));

    for (const auto s : {0.5f, 1.0f, 1.6667f})
    {
        for (const auto& state : states)
        {
            auto core = std::make_unique<SliceCore>(SliceStyle::stutter);
            SliceTickInputs tick;
            tick.mode = 3;
            tick.windowSeconds = state.window;
            tick.sliceSeconds = state.slice;
            tick.spanSeconds = state.span;
            tick.playing = true;
            tick.triggered = true;
            tick.held = true;
            core->advance(tick, 1000.0, display);
            core->advance(tick, 1000.0 + 1000.0 * std::min(state.age, 0.2), display); // the press, with its flash
            for (double t = 0.2; t < state.age; t += 0.2)
                core->advance(tick, 1000.0 + 1000.0 * (t + 0.2), display);

            SlicePaintInputs paint;
            paint.scale = s;
            paint.display = &display;
            paint.spanBars = state.bars;
            paint.windowSeconds = state.window;
            paint.sliceSeconds = state.slice;
            paint.spanSeconds = state.span;

            const auto w = juce::roundToInt(640.0f * s), h = juce::roundToInt(440.0f * s);
            const juce::Rectangle<float> area(10.0f * s, 10.0f * s, 620.0f * s, 420.0f * s);
            juce::Image strip(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
            juce::Image exact(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());

            for (auto* image : {&strip, &exact})
            {
                juce::Graphics g(*image);
                g.fillAll(juce::Colour(0xff080d11));
                core->setDrawsEveryCell(image == &exact);
                core->paint(g, area, paint);
            }

            const auto d = compare(strip, exact);
            EXPECT_LT(d.shareOver16, 0.001) << "scale " << s << " slice " << state.slice << " age " << state.age;
            EXPECT_LT(d.meanChannel, 1.0) << "scale " << s << " slice " << state.slice << " age " << state.age;
            // Pieces are placed to an eighth of a pixel: single pixels of a thin wave line may differ a little more.
            EXPECT_LE(d.maxChannel, state.maxChannel)
                << "scale " << s << " slice " << state.slice << " age " << state.age;
        }
    }
}
