/*
 * Checks how the panel's buttons are drawn by setting parameters, ticking the panel by hand and
 * counting accent pixels in snapshots. The real refresh timer is stopped in the fixture, so a
 * parameter change is followed by a tick before a picture is taken. Positions come from the
 * centroid of the matching pixels, and sizes are multiplied by the panel's scale s. Name matching
 * is tested apart from this, without a panel.
 */
#include "LooksTestSupport.h"

#include "looks/ButtonLookAndFeel.h"
#include "looks/PanelIcons.h"

#include <gtest/gtest.h>

namespace
{
// Bright accent strokes inside the button, away from its outline: the icon of a button that is on.
LooksTest::Centroid iconInk(juce::Component& button, float s)
{
    const auto image = LooksTest::snapshot(button);
    const auto inside = image.getBounds().reduced(juce::roundToInt(3.0f * s));
    return LooksTest::centroid(image, inside, LooksTest::isBrightAccent);
}

// Rows of a stroke's ink at its left and right ends: which way a curve runs.
float inkRowNear(const juce::Image& image, juce::Rectangle<int> columns)
{
    // Image rows count downwards, so a smaller result means ink nearer the top.
    return LooksTest::centroid(image, columns, LooksTest::isBrightAccent).y;
}
} // namespace

TEST(LooksButton, KindsFollowTheComponentNameExactly)
{
    using Look = HalvorineGUI::ButtonLookAndFeel;
    // Step and Mode count as prefixes, so an unknown ending still gives their kind. Case matters,
    // a trailing space is enough to turn a tape name plain, and so is an empty name.
    const struct
    {
        const char* name;
        Look::Kind kind;
    } cases[] = {{"PowerIcon", Look::Kind::power},       {"StepTimeStepUp", Look::Kind::step},
                 {"StepAnything", Look::Kind::step},     {"ModeWarp", Look::Kind::mode},
                 {"ModeUnknown", Look::Kind::mode},      {"Engage", Look::Kind::engage},
                 {"TapeStopChoice", Look::Kind::tape},   {"TapeStartChoice", Look::Kind::tape},
                 {"SyncChoice", Look::Kind::plain},      {"engage", Look::Kind::plain},
                 {"modeWarp", Look::Kind::plain},        {"Powericon", Look::Kind::plain},
                 {"TapeStopChoice ", Look::Kind::plain}, {"", Look::Kind::plain}};
    for (const auto& c : cases)
        EXPECT_EQ(Look::kindForName(c.name), c.kind) << c.name;
}

TEST(LooksButton, EachModeButtonCarriesItsIconBesideItsText)
{
    GuiTest::PanelFixture fixture(900, 660);
    const auto s = fixture.panel().scaled(1.0f);
    const char* const names[] = {"ModeSlow", "ModeReverse", "ModeStop", "ModeStutter", "ModeRepeat", "ModeWarp"};

    for (int mode = 0; mode < 6; ++mode)
    {
        // The parameter's value is the index into names, so their order must match the order of
        // the modes.
        fixture.setParameter("mode", static_cast<float>(mode));
        fixture.tick();
        ASSERT_NE(fixture.find(names[mode]), nullptr) << names[mode];
        auto& button = *fixture.find(names[mode]);
        const auto ink = iconInk(button, s);
        // A minimum count comes first, so that the centroid below rests on a real icon and not on
        // a few stray pixels.
        EXPECT_GT(ink.count, 12) << names[mode];
        EXPECT_LT(ink.x, static_cast<float>(button.getWidth()) / 2.0f) << names[mode] << ": the icon leads the text";

        // A button that is off draws its icon too, in the text's grey family, not in the accent.
        ASSERT_NE(fixture.find(names[(mode + 1) % 6]), nullptr);
        // The next button stands for those that are off, wrapping at the end: for mode 5, (5 + 1)
        // % 6 is 0, ModeSlow. Over the six rounds each button is checked once on and once off.
        auto& other = *fixture.find(names[(mode + 1) % 6]);
        EXPECT_EQ(iconInk(other, s).count, 0) << names[(mode + 1) % 6];
    }
    // Kinds and icons are looked up separately: ModeUnknown is of the mode kind in the test above,
    // yet has no icon.
    EXPECT_TRUE(PanelIcons::hasIcon("Trigger"));
    EXPECT_FALSE(PanelIcons::hasIcon("ModeUnknown"));
}

TEST(LooksButton, EngageCarriesItsBoltAndTheTapeButtonsTheirCurves)
{
    GuiTest::PanelFixture fixture(900, 660);
    const auto s = fixture.panel().scaled(1.0f);

    fixture.setParameter("triggerMode", 1.0f);
    fixture.setParameter("trigger", 1.0f);
    fixture.tick();
    ASSERT_NE(fixture.find("Engage"), nullptr);
    auto& engage = *fixture.find("Engage");
    ASSERT_TRUE(engage.isVisible());
    const auto bolt = iconInk(engage, s);
    EXPECT_GT(bolt.count, 12);
    EXPECT_LT(bolt.x, static_cast<float>(engage.getWidth()) / 2.0f);

    // Mode 2 is ModeStop, where both tape buttons are expected to show. The direction then picks
    // the one that is lit, 0 for stop and 1 for start.
    fixture.setParameter("mode", 2.0f);
    for (const int direction : {0, 1})
    {
        fixture.setParameter("tapeDirection", static_cast<float>(direction));
        fixture.tick();
        const auto* name = direction == 0 ? "TapeStopChoice" : "TapeStartChoice";
        ASSERT_NE(fixture.find(name), nullptr) << name;
        auto& button = *fixture.find(name);
        ASSERT_TRUE(button.isVisible());
        const auto image = LooksTest::snapshot(button);
        // The strip holding the curve: a margin of 6 and an icon width of 22, so 28 pixels at s =
        // 1. Accent pixels further right are not counted.
        const auto iconWidth = juce::roundToInt(6.0f * s + 22.0f * s);
        const auto curve =
            LooksTest::centroid(image, image.getBounds().withWidth(iconWidth), LooksTest::isBrightAccent);
        EXPECT_GT(curve.count, 10) << button.getName();

        // Stop falls from left to right, Start rises.
        const auto x0 = juce::roundToInt(6.0f * s + 3.0f * s);
        // Compares two narrow columns near the ends of the curve. At s = 1 they start at x = 9 and
        // at x = 28 - 7 = 21, each 3 pixels wide.
        const auto startRow = inkRowNear(image, {x0, 0, juce::roundToInt(3.0f * s), image.getHeight()});
        const auto endRow = inkRowNear(
            image, {iconWidth - juce::roundToInt(7.0f * s), 0, juce::roundToInt(3.0f * s), image.getHeight()});
        // The margin of 2 rows makes a flat or nearly flat stroke fail in both directions.
        if (direction == 0)
            EXPECT_LT(startRow, endRow - 2.0f) << "the stop curve falls";
        else
            EXPECT_GT(startRow, endRow + 2.0f) << "the start curve rises";
    }
}

TEST(LooksButton, NoAccentWithPowerOffOrOnADisabledButton)
{
    GuiTest::PanelFixture fixture(900, 660);
    fixture.setParameter("triggerMode", 1.0f);
    fixture.setParameter("trigger", 1.0f);
    fixture.setParameter("mode", 2.0f);
    fixture.tick();

    ASSERT_NE(fixture.find("ModeStop"), nullptr);
    ASSERT_NE(fixture.find("Engage"), nullptr);
    auto& mode = *fixture.find("ModeStop");
    auto& engage = *fixture.find("Engage");
    // Unlike iconInk, this counts over the whole button, outline included, and with the general
    // accent test, so any leftover accent shows up.
    const auto accents = [](juce::Component& c)
    {
        const auto image = LooksTest::snapshot(c);
        return LooksTest::count(image, image.getBounds(), GuiTest::isAccent);
    };
    // Both buttons must show accent first, otherwise the zero counts below would prove nothing.
    EXPECT_GT(accents(mode), 20);
    EXPECT_GT(accents(engage), 20);

    // No tick comes between disabling and the snapshot, so the picture shows the disabled state
    // itself and not a panel refresh. The button is enabled again so that the power-off check does
    // not profit from it.
    mode.setEnabled(false);
    EXPECT_EQ(accents(mode), 0);
    mode.setEnabled(true);

    fixture.setParameter("power", 0.0f);
    fixture.tick();
    const auto image = fixture.render();
    EXPECT_EQ(LooksTest::count(image, image.getBounds(), GuiTest::isAccent), 0) << "whole panel, power off";
    GuiTest::writePng(image, LooksTest::pictureFile("looks-panel-power-off"));
}

TEST(LooksButton, PowerButtonGlowsWithItsOwnToggle)
{
    GuiTest::PanelFixture fixture(900, 660);
    ASSERT_NE(fixture.find("PowerIcon"), nullptr);
    auto& power = *fixture.find("PowerIcon");
    // Takes a new snapshot on each call, so the same count can be compared before and after the
    // toggle.
    const auto glow = [&]
    {
        const auto image = LooksTest::snapshot(power);
        return LooksTest::count(image, image.getBounds(), LooksTest::isBrightAccent);
    };
    fixture.setParameter("power", 1.0f);
    fixture.tick();
    EXPECT_GT(glow(), 10); // the symbol in the accent
    fixture.setParameter("power", 0.0f);
    fixture.tick();
    EXPECT_EQ(glow(), 0);
}
