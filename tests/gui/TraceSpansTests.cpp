#include "LooksTestSupport.h"

#include "views/TraceSpans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const juce::Colour background(0xff0b1016);
const juce::Colour trace(0xff44e1cc);

// A trace as the views draw one: 1.8 points per pixel through a signal with slow and fast parts and a burst.
float signalAt(float f)
{
    const auto burst = std::exp(-12.0f * std::fmod(f * 4.0f, 1.0f));
    return 0.35f * std::sin(f * 40.0f) + 0.5f * burst * std::sin(f * 900.0f);
}

struct Picture
{
    int width, height;
    float pixelScale;
};

// The same line with a glow under it, stroked as a path or drawn as column spans.
juce::Image render(const Picture& picture, bool spans)
{
    const auto pw = juce::roundToInt(static_cast<float>(picture.width) * picture.pixelScale);
    const auto ph = juce::roundToInt(static_cast<float>(picture.height) * picture.pixelScale);
    juce::Image image(juce::Image::RGB, pw, ph, false, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(background);
    g.addTransform(juce::AffineTransform::scale(picture.pixelScale));

    const auto area =
        juce::Rectangle<float>(static_cast<float>(picture.width), static_cast<float>(picture.height)).reduced(6.0f);
    const auto points = juce::roundToInt(1.8f * area.getWidth());
    const auto pointAt = [&](int i)
    {
        const auto f = static_cast<float>(i) / static_cast<float>(points - 1);
        return juce::Point<float>(area.getX() + f * area.getWidth(),
                                  area.getCentreY() - area.getHeight() * 0.43f * signalAt(f));
    };

    if (spans)
    {
        TraceSpans canvas;
        TraceSpans::Line line;
        canvas.begin(g, area.expanded(4.0f));
        canvas.newLine(line);
        for (int i = 0; i < points; ++i)
            line.add(pointAt(i).x, pointAt(i).y, i > 0);
        canvas.fill(line, trace.withAlpha(0.255f), 4.8f);
        canvas.fill(line, trace.withAlpha(0.99f), 1.46f);
        canvas.draw(g);
    }
    else
    {
        juce::Path path;
        path.startNewSubPath(pointAt(0));
        for (int i = 1; i < points; ++i)
            path.lineTo(pointAt(i));
        const auto stroke = [](float width)
        { return juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };
        g.setColour(trace.withAlpha(0.255f));
        g.strokePath(path, stroke(4.8f));
        g.setColour(trace.withAlpha(0.99f));
        g.strokePath(path, stroke(1.46f));
    }

    return image;
}

// How far a pixel is lit above the background, 0 to 1 (the green channel, the trace's strongest).
float lit(const juce::Image& image, int x, int y)
{
    return static_cast<float>(image.getPixelAt(x, y).getGreen() - background.getGreen()) /
           static_cast<float>(trace.getGreen() - background.getGreen());
}
} // namespace

// Column spans stand in for a stroked trace: per column, as much light in the same place, and the line's bright
// core where the stroke's is.
TEST(TraceSpans, ColumnSpansLookLikeTheStrokedTrace)
{
    const Picture pictures[] = {{500, 120, 1.0f}, {1380, 170, 1.0f}, {700, 150, 1.5f}, {400, 100, 2.0f}};

    for (const auto& picture : pictures)
    {
        const auto stroked = render(picture, false);
        const auto spanned = render(picture, true);
        const auto name = juce::String(picture.width) + "x" + juce::String(picture.height) + "-at-" +
                          juce::String(picture.pixelScale);
        GuiTest::writePng(stroked, LooksTest::pictureFile("trace-stroked-" + name));
        GuiTest::writePng(spanned, LooksTest::pictureFile("trace-spans-" + name));

        double inkStroked = 0.0, inkSpanned = 0.0, columnError = 0.0;
        int coreBoth = 0, coreEither = 0;

        for (int x = 0; x < stroked.getWidth(); ++x)
        {
            double a = 0.0, b = 0.0;
            for (int y = 0; y < stroked.getHeight(); ++y)
            {
                const auto s = lit(stroked, x, y), t = lit(spanned, x, y);
                a += s;
                b += t;
                coreBoth += s > 0.6f && t > 0.6f ? 1 : 0;
                coreEither += s > 0.6f || t > 0.6f ? 1 : 0;
            }
            inkStroked += a;
            inkSpanned += b;
            columnError += std::abs(a - b);
        }

        SCOPED_TRACE(name.toStdString());
        EXPECT_NEAR(inkSpanned / inkStroked, 1.0, 0.15);
        EXPECT_LT(columnError / inkStroked, 0.12);
        EXPECT_GT(static_cast<double>(coreBoth) / std::max(coreEither, 1), 0.75);
    }
}

// What a trace cannot show draws nothing: a piece's lone start, points that are not numbers, a line outside the
// area; and a filled picture is forgotten once drawn.
TEST(TraceSpans, DrawsNothingForWhatCannotShowAndForgetsWhatItDrew)
{
    juce::Image image(juce::Image::ARGB, 60, 40, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    TraceSpans canvas;
    TraceSpans::Line line;
    const auto blank = [&]
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() != 0)
                    return false;
        return true;
    };

    canvas.begin(g, {10.0f, 10.0f, 40.0f, 20.0f});
    canvas.newLine(line);
    line.add(20.0f, 20.0f, false);
    line.add(std::nanf(""), 20.0f, true);
    line.add(30.0f, std::numeric_limits<float>::infinity(), true);
    line.add(-50.0f, 20.0f, false);
    line.add(-20.0f, 25.0f, true);
    line.add(70.0f, 5.0f, false);
    line.add(90.0f, 15.0f, true);
    canvas.fill(line, trace, 2.0f);
    canvas.draw(g);
    EXPECT_TRUE(blank());

    canvas.begin(g, {10.0f, 10.0f, 40.0f, 20.0f});
    canvas.newLine(line);
    line.add(0.0f, 20.0f, false);
    line.add(100.0f, 20.0f, true); // clipped to the area
    canvas.fill(line, trace, 2.0f);
    canvas.draw(g);
    EXPECT_EQ(image.getPixelAt(30, 20).getAlpha(), 255);
    EXPECT_EQ(image.getPixelAt(5, 20).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(55, 20).getAlpha(), 0);

    image.clear(image.getBounds());
    canvas.begin(g, {10.0f, 10.0f, 40.0f, 20.0f});
    canvas.draw(g); // nothing filled since the last draw
    EXPECT_TRUE(blank());
}

// A wave's envelope: a band between two lines fills every column from its top line to its bottom line, and spans
// given per device pixel column light those columns and no others, at every pixel density.
TEST(TraceSpans, BandsAndColumnSpansFillFromTheirTopToTheirBottom)
{
    for (const auto pixels : {1.0f, 1.25f, 1.5f, 2.0f})
    {
        SCOPED_TRACE(pixels);
        const auto size = juce::roundToInt(80.0f * pixels);
        juce::Image image(juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(pixels));
        TraceSpans canvas;
        TraceSpans::Line band, spans;
        canvas.begin(g, {0.0f, 0.0f, 80.0f, 80.0f});

        // A band from y 10 to 30 over x 10 ... 70, its bottom line wavy.
        canvas.newLine(band);
        for (int i = 0; i <= 60; ++i)
            band.add(10.0f + static_cast<float>(i), 10.0f, 30.0f - 2.0f * static_cast<float>(i % 2), i > 0);
        canvas.fill(band, trace, 0.4f);

        // Spans over device columns 20 ... 39, from y 50 to 70 (alternate columns to 60).
        canvas.newLine(spans);
        for (int c = 20; c < 40; ++c)
            spans.addSpan(static_cast<float>(c) / pixels, static_cast<float>(c + 1) / pixels, 50.0f,
                          c % 2 == 0 ? 70.0f : 60.0f);
        canvas.fill(spans, trace, 0.4f);
        canvas.draw(g);

        const auto alphaAt = [&](float x, float y)
        { return image.getPixelAt(static_cast<int>(x * pixels), static_cast<int>(y * pixels)).getAlpha(); };

        for (int x = 12; x < 68; ++x)
            for (const auto y : {10.5f, 20.0f, 27.5f})
                ASSERT_EQ(alphaAt(static_cast<float>(x) + 0.5f, y), 255) << x << ", " << y;

        EXPECT_EQ(alphaAt(40.0f, 8.0f), 0);
        EXPECT_EQ(alphaAt(40.0f, 32.0f), 0);

        for (int c = 0; c < image.getWidth(); ++c)
        {
            const auto held = c >= 20 && c < 40;
            const auto y = juce::roundToInt(55.0f * pixels);
            ASSERT_EQ(image.getPixelAt(c, y).getAlpha(), held ? 255 : 0) << c;
            ASSERT_EQ(image.getPixelAt(c, juce::roundToInt(65.0f * pixels)).getAlpha(), held && c % 2 == 0 ? 255 : 0)
                << c;
        }
    }
}
