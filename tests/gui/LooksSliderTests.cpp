/*
 * Checks the sliders' pictures and mouse response against the numbers SliderGeometry computes.
 * Most tests set a parameter through the fixture, tick, take the slider's own picture and compare
 * bright or accent-coloured pixels in it with the geometry. Others click at a computed point and
 * read the parameter back. The first test uses the geometry functions alone, without a panel.
 */
#include "LooksTestSupport.h"

#include "looks/SliderGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using SliderGeometry::LinearKind;

// Rebuilds the geometry from the slider's present size, the panel's scale and the slider's name.
// The result is a copy of that moment, so it has to be taken again after a resize.
SliderGeometry::Linear geometryOf(HalvorineGUI& panel, juce::Slider& slider)
{
    return SliderGeometry::linear(SliderGeometry::defaultFrame(slider.getWidth(), slider.getHeight()).toFloat(),
                                  panel.scaled(1.0f), SliderGeometry::kindForName(slider.getName()));
}

// The thumb's centre: the centroid of its bright centre disc on the slider's picture.
float thumbCentre(juce::Slider& slider, const SliderGeometry::Linear& geometry)
{
    const auto image = LooksTest::snapshot(slider);
    // Only rows within the thumb's height are searched, because a selected label can be
    // highlight-coloured too and would pull the centroid sideways. The rectangle is rounded
    // outwards so partly covered rows count.
    const auto row = juce::Rectangle<float>(0.0f, geometry.centreY - geometry.thumbDiameter / 2.0f,
                                            static_cast<float>(slider.getWidth()), geometry.thumbDiameter)
                         .getSmallestIntegerContainer();
    // With no matching pixel the centroid stays at x 0, which callers see as a position and not as
    // an error.
    return LooksTest::centroid(image, row, LooksTest::isHighlight).x;
}

juce::Point<float> inPanel(juce::Component& child, float x, float y)
{
    // A component's bounds are relative to its parent, so this gives a panel point only for a
    // direct child of the panel.
    return child.getBounds().getTopLeft().toFloat() + juce::Point<float>(x, y);
}
} // namespace

TEST(LooksSliderGeometry, TrackThumbDetentsAndMouseTravelShareOneMapping)
{
    for (const auto kind : {LinearKind::plain, LinearKind::speed, LinearKind::smooth})
        for (const float s : {0.5f, 1.0f, 1.37f, 2.0f})
            for (const int width : {120, 183, 260, 400})
            {
                // The height is rounded to whole pixels, 71 for 71.24 at scale 1.37, so the frame
                // is not always an exact multiple of the scale.
                const int height = juce::roundToInt(52.0f * s);
                const auto geometry =
                    SliderGeometry::linear(SliderGeometry::defaultFrame(width, height).toFloat(), s, kind);
                const auto travel = SliderGeometry::travelBounds(width, height, s, kind);

                // The travel has whole-pixel edges while the track has fractional ones; rounding
                // to the nearest pixel shifts an edge by at most half a pixel.
                EXPECT_NEAR(static_cast<float>(travel.getX()), geometry.left, 0.5f);
                EXPECT_NEAR(static_cast<float>(travel.getRight()), geometry.right, 0.5f);
                // Mark i stands at i quarters of the range, so mark 3 must equal the thumb at
                // 0.75.
                for (int i = 0; i <= 4; ++i)
                    EXPECT_FLOAT_EQ(SliderGeometry::thumbX(geometry, i * 0.25), SliderGeometry::markX(geometry, i));

                // Every step of a 0 ... 100 slider in 0.01 moves the thumb, up to both ends of the track.
                EXPECT_FLOAT_EQ(SliderGeometry::thumbX(geometry, 0.0), geometry.left);
                EXPECT_FLOAT_EQ(SliderGeometry::thumbX(geometry, 1.0), geometry.right);
                float previous = SliderGeometry::thumbX(geometry, 0.0);
                for (int step = 1; step <= 10000; ++step)
                {
                    const auto x = SliderGeometry::thumbX(geometry, step / 10000.0);
                    // On a 120 pixel slider one step is at most about 0.012 pixel, so rounding
                    // thumbX to whole pixels would fail here. The assertion ends the test at the
                    // first bad step instead of reporting thousands.
                    ASSERT_GT(x, previous) << "step " << step << " width " << width << " scale " << s;
                    previous = x;
                }
            }

    // The kind depends on the exact component name, including case and trailing spaces, so
    // renaming a slider in the panel turns it into a plain one.
    EXPECT_EQ(SliderGeometry::kindForName("Playback Speed"), LinearKind::speed);
    EXPECT_EQ(SliderGeometry::kindForName("Smooth"), LinearKind::smooth);
    for (const auto* other : {"playback speed", "Playback Speed ", "smooth", "Smooth ", "Shape", ""})
        EXPECT_EQ(SliderGeometry::kindForName(other), LinearKind::plain) << other;
}

TEST(LooksSlider, SpeedThumbSitsOnEachDetentAndAClickOnADetentSelectsIt)
{
    for (const auto size : {juce::Point<int>(900, 660), juce::Point<int>(1500, 1110)})
    {
        GuiTest::PanelFixture fixture(size.x, size.y, true);
        fixture.setParameter("mode", 0.0f);
        fixture.tick();
        auto& slider = fixture.get<juce::Slider>("Playback Speed");
        ASSERT_TRUE(slider.isShowing());
        const auto geometry = geometryOf(fixture.panel(), slider);

        for (int speed = 0; speed <= 4; ++speed)
        {
            fixture.setParameter("rate", static_cast<float>(speed));
            fixture.tick();
            // The thumb's edge pixels may fall on either side of the highlight threshold, so the
            // centroid gets a tolerance of under one pixel.
            EXPECT_NEAR(thumbCentre(slider, geometry), SliderGeometry::markX(geometry, speed), 0.75f)
                << "speed " << speed << " at " << size.x;
        }

        // The loop above leaves the rate at 4, and each click here asks for a value other than the
        // current one (4, 1, 3, 0, 4, 2), so a click without effect fails.
        for (const int speed : {1, 3, 0, 4, 2})
        {
            fixture.click(inPanel(slider, SliderGeometry::markX(geometry, speed), geometry.centreY));
            EXPECT_EQ(fixture.parameter("rate"), static_cast<float>(speed)) << "click on detent " << speed;
        }
    }
}

TEST(LooksSlider, ThumbMovesAtBothEndsOfTheRangeAndTheTrackEndsAreTheRangeEnds)
{
    GuiTest::PanelFixture fixture(900, 660, true);
    fixture.setParameter("mode", 2.0f); // Stop shows the shape slider
    fixture.tick();
    auto& slider = fixture.get<juce::Slider>("Shape");
    ASSERT_TRUE(slider.isShowing());
    const auto geometry = geometryOf(fixture.panel(), slider);

    const auto thumbAt = [&](float value)
    {
        fixture.setParameter("shape", value);
        fixture.tick();
        return thumbCentre(slider, geometry);
    };
    float previous = thumbAt(0.0f);
    EXPECT_NEAR(previous, geometry.left, 0.75f);
    // A step of 2 in 100 must move the thumb by more than one pixel, so a thumb that sticks near
    // an end of the track is noticed.
    for (const float value : {2.0f, 4.0f, 6.0f})
    {
        const auto x = thumbAt(value);
        EXPECT_GT(x, previous + 1.0f) << value;
        previous = x;
    }
    // Starts afresh near the upper end; this position is not compared with the one at 6.
    previous = thumbAt(94.0f);
    for (const float value : {96.0f, 98.0f, 100.0f})
    {
        const auto x = thumbAt(value);
        EXPECT_GT(x, previous + 1.0f) << value;
        previous = x;
    }
    EXPECT_NEAR(previous, geometry.right, 0.75f);

    // The mouse travel is the drawn track: its ends give the range's ends, its middle the middle.
    fixture.click(inPanel(slider, geometry.left, geometry.centreY));
    EXPECT_NEAR(fixture.parameter("shape"), 0.0f, 0.01f);
    fixture.click(inPanel(slider, geometry.right, geometry.centreY));
    EXPECT_NEAR(fixture.parameter("shape"), 100.0f, 0.01f);
    fixture.click(inPanel(slider, (geometry.left + geometry.right) / 2.0f, geometry.centreY));
    // Slider values stop at the range's limits, so a click slightly beyond an end still gives the
    // limit. The middle has no such stop and needs a wider tolerance.
    EXPECT_NEAR(fixture.parameter("shape"), 50.0f, 0.8f);
}

TEST(LooksSlider, KnobPointerPointsAlongItsTravel)
{
    GuiTest::PanelFixture fixture(900, 660);
    auto& knob = fixture.get<juce::Slider>("Mix");
    const auto pi = juce::MathConstants<float>::pi;

    const struct
    {
        // The angle is in radians, clockwise from straight up: the knob turns from -135 to +135
        // degrees, with 50 at the top.
        float value, angle;
    } cases[] = {{0.0f, -0.75f * pi}, {50.0f, 0.0f}, {100.0f, 0.75f * pi}};

    for (const auto& c : cases)
    {
        fixture.setParameter("mix", c.value);
        fixture.tick();
        const auto image = LooksTest::snapshot(knob);
        const auto k = SliderGeometry::knob(knob.getLocalBounds().toFloat(), fixture.panel().scaled(1.0f), 0.0f);
        const auto pointer = LooksTest::centroid(image, image.getBounds(), LooksTest::isHighlight);
        // Without matching pixels the centroid would be (0, 0), and the angle below would describe
        // the picture's corner.
        ASSERT_GT(pointer.count, 4) << c.value;
        // The horizontal offset goes first and the vertical one is flipped, because image y grows
        // downwards. Up is then 0 and a pointer to the right gives pi / 2.
        const auto angle = std::atan2(pointer.x - k.centre.x, k.centre.y - pointer.y);
        EXPECT_NEAR(angle, c.angle, 0.12f) << "mix " << c.value;
    }
}

TEST(LooksSlider, AccentsShowOnlyWhilePoweredAndEnabled)
{
    GuiTest::PanelFixture fixture(900, 660);
    fixture.setParameter("mode", 2.0f);
    fixture.setParameter("sync", 0.0f);
    fixture.tick();

    for (const auto* name : {"Mix", "Output", "Smooth", "Shape", "Free Time"})
    {
        auto& slider = fixture.get<juce::Slider>(name);
        // Takes a new picture on every call, so a change of the enabled state shows without a
        // tick.
        const auto accents = [&]
        {
            const auto image = LooksTest::snapshot(slider);
            return LooksTest::count(image, image.getBounds(), GuiTest::isAccent);
        };

        // The previous round ended with the power off, so each slider has to switch it on again.
        fixture.setParameter("power", 1.0f);
        fixture.tick();
        EXPECT_GT(accents(), 10) << name;

        slider.setEnabled(false);
        EXPECT_EQ(accents(), 0) << name << " disabled";
        // Enabled again before the power goes off, so that the last check sees the effect of the
        // power alone.
        slider.setEnabled(true);

        fixture.setParameter("power", 0.0f);
        fixture.tick();
        EXPECT_EQ(accents(), 0) << name << " with power off";
    }
}

TEST(LooksSlider, SelectedSpeedIsLitAndTheSmoothScaleIsLabelled)
{
    GuiTest::PanelFixture fixture(900, 660);
    fixture.setParameter("mode", 0.0f);
    fixture.tick();
    const auto s = fixture.panel().scaled(1.0f);

    auto& speed = fixture.get<juce::Slider>("Playback Speed");
    const auto speedGeometry = geometryOf(fixture.panel(), speed);
    // The top is a distance upwards from labelBottom. At scale 1 a half width of 19.5 around a
    // mark at 50 spans 30.5 to 69.5, widened to 30 to 70.
    const auto labelBox = [&](const SliderGeometry::Linear& g, int i, float halfWidth, float top, float height)
    {
        return juce::Rectangle<float>(SliderGeometry::markX(g, i) - halfWidth, g.labelBottom - top, 2.0f * halfWidth,
                                      height)
            .getSmallestIntegerContainer();
    };

    for (int selected = 0; selected <= 4; ++selected)
    {
        fixture.setParameter("rate", static_cast<float>(selected));
        fixture.tick();
        const auto image = LooksTest::snapshot(speed);
        const auto lit =
            LooksTest::maxBrightness(image, labelBox(speedGeometry, selected, 19.5f * s, 17.5f * s, 14.0f * s));
        // Brightness is the sum of three channels, at most 765. The highlight 0xffe1fffa gives
        // 730, while the accent 0xff68f1db gives only 564 and would not pass.
        EXPECT_GT(lit, 600) << "selected " << selected;
        for (int i = 0; i <= 4; ++i)
        {
            if (i == selected)
                continue;
            EXPECT_LT(LooksTest::maxBrightness(image, labelBox(speedGeometry, i, 19.5f * s, 17.5f * s, 14.0f * s)),
                      lit - 80)
                << "label " << i << " while " << selected << " is selected";
        }
    }

    // Five percent labels under the Smooth track; a plain slider has nothing there.
    auto& smooth = fixture.get<juce::Slider>("Smooth");
    const auto smoothImage = LooksTest::snapshot(smooth);
    const auto smoothGeometry = geometryOf(fixture.panel(), smooth);
    // The top left corner serves as the reference for unlabelled background.
    const auto background = LooksTest::maxBrightness(smoothImage, {0, 0, 2, 2});
    for (int i = 0; i <= 4; ++i)
        EXPECT_GT(LooksTest::maxBrightness(smoothImage, labelBox(smoothGeometry, i, 16.0f * s, 13.55f * s, 11.5f * s)),
                  background + 60)
            << "smooth label " << i;

    fixture.setParameter("mode", 2.0f);
    fixture.tick();
    auto& shape = fixture.get<juce::Slider>("Shape");
    const auto shapeImage = LooksTest::snapshot(shape);
    const auto shapeGeometry = geometryOf(fixture.panel(), shape);
    // The rectangle reaches past the slider's bottom edge; maxBrightness clips it to the picture.
    const auto below =
        juce::Rectangle<float>(0.0f, shapeGeometry.centreY + shapeGeometry.thumbDiameter / 2.0f + 2.0f * s,
                               static_cast<float>(shape.getWidth()), static_cast<float>(shape.getHeight()))
            .getSmallestIntegerContainer();
    // The snapshot's own fill, 0xff0a0f14, already sums to 45, so the limit leaves 15 for anything
    // drawn there.
    EXPECT_LT(LooksTest::maxBrightness(shapeImage, below), 60);
}
