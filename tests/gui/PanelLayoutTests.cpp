// Where the panel's areas and controls go: the design-size reference, every mode and setting, scaling and
// sizes too small for the strips.
#include "PanelLayout.h"
#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<float>;
using IntRect = juce::Rectangle<int>;

// Compares the four numbers separately, so a failure names the coordinate or size that is off,
// while the text in what says which area it belongs to.
void expectRect(Rect actual, Rect expected, const char* what)
{
    // References such as 383.64 have no exact float form, so a hundredth of a pixel of difference
    // is allowed.
    constexpr float tolerance = 0.01f;
    EXPECT_NEAR(actual.getX(), expected.getX(), tolerance) << what;
    EXPECT_NEAR(actual.getY(), expected.getY(), tolerance) << what;
    EXPECT_NEAR(actual.getWidth(), expected.getWidth(), tolerance) << what;
    EXPECT_NEAR(actual.getHeight(), expected.getHeight(), tolerance) << what;
}

// Dereferences the pointer at once, so callers must pass a component that exists.
juce::String describe(const juce::Component* c)
{
    return (c->getName().isNotEmpty() ? c->getName() : juce::String("unnamed")) + " " + c->getBounds().toString();
}

// An aggregate filled by position: {2, true, true, true} is mode 2 with all three switches on.
// Swapping two of the bools would still compile and quietly change what the tests set up.
struct Setting
{
    int mode;
    bool sync, loopSync, triggered;
};

// Builds the full product of modes and switches, 6 x 2 x 2 x 2 = 48 entries, from mode 0 with
// everything on to mode 5 with everything off.
std::vector<Setting> everySetting()
{
    std::vector<Setting> settings;
    for (int mode = 0; mode < 6; ++mode)
        for (const auto sync : {true, false})
            for (const auto loopSync : {true, false})
                for (const auto triggered : {true, false})
                    settings.push_back({mode, sync, loopSync, triggered});
    return settings;
}

void apply(GuiTest::PanelFixture& fixture, const Setting& setting)
{
    fixture.setParameter(ParameterIDs::mode, static_cast<float>(setting.mode));
    fixture.setParameter(ParameterIDs::sync, setting.sync ? 1.0f : 0.0f);
    fixture.setParameter(ParameterIDs::loopSync, setting.loopSync ? 1.0f : 0.0f);
    fixture.setParameter(ParameterIDs::triggerMode, setting.triggered ? 1.0f : 0.0f);
    // The tests read the panel right after this call, so the tick must follow the last of the four
    // writes for the panel to see the whole combination.
    fixture.tick();
}
} // namespace

TEST(PanelLayout, ScaleFollowsTheSmallerRatioWithinItsLimits)
{
    // The expected scale is the smaller of width / 900 and height / 660, held between 0.5 and 2.
    // For 500 x 400 the ratios are 0.556 and 0.606, so the width decides; for 300 x 200 both are
    // below 0.5 and the lower limit applies. Zero, negative and NaN sizes must also end at 0.5,
    // and NaN needs care because it compares false with every number.
    const struct
    {
        float width, height, scale;
    } cases[] = {{900, 660, 1.0f},
                 {450, 330, 0.5f},
                 {300, 200, 0.5f},
                 {1800, 1320, 2.0f},
                 {4000, 4000, 2.0f},
                 {4000, 3000, 2.0f},
                 {900, 330, 0.5f},
                 {500, 400, 500.0f / 900.0f},
                 {1500, 1110, 1500.0f / 900.0f},
                 {0, 0, 0.5f},
                 {-10, 50, 0.5f},
                 {std::nanf(""), 660, 0.5f}};

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(PanelLayout::scaleFor(c.width, c.height), c.scale) << c.width << " x " << c.height;
}

TEST(PanelLayout, DesignSizeAreasMatchTheReference)
{
    const auto f = PanelLayout::layoutFrame(900.0f, 660.0f);

    // The margins are 21 at each side and 19 at top and bottom: 900 - 42 = 858 and 660 - 38 = 622.
    expectRect(f.content, {21, 19, 858, 622}, "content");
    // The strips stack downwards with gaps of 7, 9 and 9: the header ends at 89, the mode strip
    // runs from 96 to 148, the centre from 157 to 506 and the footer from 515 to 641, which is the
    // bottom of the content.
    expectRect(f.headerArea, {21, 19, 858, 70}, "header");
    expectRect(f.modeStripArea, {21, 96, 858, 52}, "mode strip");
    expectRect(f.centreArea, {21, 157, 858, 349}, "centre");
    // The centre is inset by 9, leaving 840 across. The display takes 64 percent of that, 537.6,
    // and after another gap of 9 the controls get the remaining 293.4.
    expectRect(f.displayArea, {30, 166, 537.6f, 331}, "display");
    expectRect(f.controlsArea, {576.6f, 166, 293.4f, 331}, "controls");
    expectRect(f.footerArea, {21, 515, 858, 126}, "footer");
    // The footer is inset by 12 across and 7 down, leaving 834 x 112, shared out as 46, 27 and 27
    // percent. The three parts touch: 33 + 383.64 = 416.64, where the mix area starts.
    expectRect(f.smoothArea, {33, 522, 383.64f, 112}, "smooth");
    expectRect(f.mixArea, {416.64f, 522, 225.18f, 112}, "mix");
    expectRect(f.outputArea, {641.82f, 522, 225.18f, 112}, "output");
}

// Mode 0, sync on, triggered: the reference table of child bounds in whole pixels.
TEST(PanelLayout, DesignSizeChildBoundsMatchTheReference)
{
    GuiTest::PanelFixture fixture(900, 660);
    apply(fixture, {0, true, true, true});
    auto& panel = fixture.panel();

    // Child bounds are whole pixels, so exact halves matter. The mode buttons are 136.5 wide with
    // gaps of 5, so their left edges fall at 28, 169.5, 311, 452.5 and so on; the table has 170
    // and 452, which is halves going to the even number.
    const struct
    {
        juce::Component* component;
        IntRect bounds;
    } cases[] = {
        {const_cast<BrandLogoSimple*>(&HalvorineGUITestAccess::logo(panel)), {33, 28, 54, 52}},
        {fixture.find("PowerIcon"), {814, 29, 52, 50}},
        {fixture.find("ModeSlow"), {28, 103, 136, 38}},
        {fixture.find("ModeReverse"), {170, 103, 136, 38}},
        {fixture.find("ModeStop"), {311, 103, 136, 38}},
        {fixture.find("ModeStutter"), {452, 103, 136, 38}},
        {fixture.find("ModeRepeat"), {594, 103, 136, 38}},
        {fixture.find("ModeWarp"), {736, 103, 136, 38}},
        {fixture.find("Smooth"), {45, 551, 281, 56}},
        {fixture.readoutOf("Smooth"), {331, 551, 74, 56}},
        {fixture.find("Mix"), {494, 543, 71, 71}},
        {fixture.readoutOf("Mix"), {487, 615, 84, 16}},
        {fixture.find("Output"), {719, 543, 71, 71}},
        {fixture.readoutOf("Output"), {712, 615, 84, 16}},
        {fixture.find("StepTimeStepDown"), {600, 223, 30, 34}},
        {fixture.find("timeDivision"), {633, 223, 180, 34}},
        {fixture.find("StepTimeStepUp"), {816, 223, 30, 34}},
        {fixture.find("SyncChoice"), {592, 261, 128, 26}},
        {fixture.find("FreeChoice"), {726, 261, 128, 26}},
        {fixture.find("Playback Speed"), {590, 316, 267, 68}},
        {fixture.find("ContinuousChoice"), {592, 415, 128, 30}},
        {fixture.find("TriggeredChoice"), {726, 415, 128, 30}},
        {fixture.find("Engage"), {648, 451, 150, 30}},
    };

    for (const auto& c : cases)
    {
        // Stops the test on a missing component, because the next line dereferences the pointer.
        ASSERT_NE(c.component, nullptr);
        EXPECT_EQ(c.component->getBounds(), c.bounds) << describe(c.component);
    }

    // Captions are float rectangles read from the panel, not child components, so they are
    // compared with a tolerance. Each one ends where its row begins, for example 205 + 18 = 223,
    // the top of the division row.
    expectRect(HalvorineGUITestAccess::firstCaptionArea(panel), {589.6f, 205, 267.4f, 18}, "first caption");
    expectRect(HalvorineGUITestAccess::secondCaptionArea(panel), {589.6f, 298, 267.4f, 18}, "second caption");
    expectRect(HalvorineGUITestAccess::playModeCaptionArea(panel), {589.6f, 397, 267.4f, 18}, "play-mode caption");
    // Only mode 2 shows the Shape control, so in mode 0 its caption must take no space.
    EXPECT_TRUE(HalvorineGUITestAccess::shapeCaptionArea(panel).isEmpty());

    // With sync off the free time takes the division row's place.
    fixture.setParameter(ParameterIDs::sync, 0.0f);
    fixture.tick();
    // The slider and its read-out fill the row between them: 590 + 182 + 5 = 777, and 777 + 80 =
    // 857, the right edge of the captions.
    EXPECT_EQ(fixture.find("Free Time")->getBounds(), IntRect(590, 223, 182, 34));
    EXPECT_EQ(fixture.readoutOf("Free Time")->getBounds(), IntRect(777, 223, 80, 34));

    // Continuous play gives the engage button empty bounds.
    fixture.setParameter(ParameterIDs::triggerMode, 0.0f);
    fixture.tick();
    EXPECT_EQ(fixture.find("Engage")->getBounds(), IntRect());
}

TEST(PanelLayout, EverySettingKeepsVisibleControlsInsideAndApart)
{
    // The second and third sizes give scales of about 0.556 and 1.667, where rounding to whole
    // pixels could push neighbours into each other.
    for (const auto size : {juce::Point<int>(900, 660), juce::Point<int>(500, 400), juce::Point<int>(1500, 1110)})
    {
        GuiTest::PanelFixture fixture(size.x, size.y);

        for (const auto& setting : everySetting())
        {
            apply(fixture, setting);
            const auto where = "mode " + juce::String(setting.mode) + " sync " + juce::String((int)setting.sync) +
                               " loopSync " + juce::String((int)setting.loopSync) + " triggered " +
                               juce::String((int)setting.triggered) + " at " + size.toString();
            const auto visible = fixture.visibleChildren();

            for (size_t i = 0; i < visible.size(); ++i)
            {
                const auto bounds = visible[i]->getBounds();
                EXPECT_TRUE(fixture.panel().getLocalBounds().contains(bounds)) << describe(visible[i]) << where;
                // An empty rectangle at the origin would pass the containment check, so a visible
                // control without any size has to be caught separately.
                EXPECT_FALSE(bounds.isEmpty()) << describe(visible[i]) << where;

                // Starting at i + 1 tests each pair once and never a control against itself. Edges
                // that merely touch do not count as an intersection.
                for (size_t j = i + 1; j < visible.size(); ++j)
                    EXPECT_FALSE(bounds.intersects(visible[j]->getBounds()))
                        << describe(visible[i]) << " overlaps " << describe(visible[j]) << where;
            }
        }
    }
}

TEST(PanelLayout, VisibilityFollowsModeAndSettings)
{
    GuiTest::PanelFixture fixture(900, 660);

    for (const auto& setting : everySetting())
    {
        apply(fixture, setting);
        const auto m = setting.mode;
        const auto loopMode = m == 3 || m == 4;
        // The table is rebuilt for every setting because its expected values depend on it. Mode 5
        // replaces the time row with its own sliders, and the loop row exists only in modes 3 and
        // 4, where loopSync picks between division and free time.
        const struct
        {
            const char* name;
            bool visible;
        } cases[] = {
            {"timeDivision", m != 5 && setting.sync},
            {"StepTimeStepUp", m != 5 && setting.sync},
            {"Free Time", m != 5 && !setting.sync},
            {"SyncChoice", m != 5},
            {"Playback Speed", m == 0},
            {"TapeStartChoice", m == 2},
            {"stutterRateDivision", loopMode && setting.loopSync},
            {"StepSliceStepDown", loopMode && setting.loopSync},
            {"Free Loop / Slice Time", loopMode && !setting.loopSync},
            {"LoopFreeChoice", loopMode},
            {"Shape", m == 2},
            {"Warp Depth", m == 5},
            {"Drift Rate", m == 5},
            {"TriggeredChoice", true},
            {"Engage", setting.triggered},
            {"PowerIcon", true},
            {"Mix", true},
        };

        for (const auto& c : cases)
            EXPECT_EQ(fixture.find(c.name)->isVisible(), c.visible) << c.name << " in mode " << m;

        EXPECT_EQ(fixture.readoutOf("Free Time")->isVisible(), m != 5 && !setting.sync);
        EXPECT_EQ(fixture.readoutOf("Shape")->isVisible(), m == 2);
    }
}

TEST(PanelLayout, StopModeLeavesTheEngageButtonWhatHeightRemains)
{
    GuiTest::PanelFixture fixture(900, 660);
    apply(fixture, {2, true, true, true});
    // Mode 2 shows the tape-start choice and the Shape slider as well, so the button gets 18
    // pixels here against 30 in mode 0.
    EXPECT_EQ(fixture.find("Engage")->getHeight(), 18);
}

TEST(PanelLayout, TwiceTheDesignSizeDoublesEveryArea)
{
    const auto one = PanelLayout::layoutFrame(900.0f, 660.0f);
    const auto two = PanelLayout::layoutFrame(1800.0f, 1320.0f);
    // Multiplying a rectangle scales its position as well as its size, so offsets must double too.
    const auto doubled = [](Rect r) { return r * 2.0f; };

    expectRect(two.headerArea, doubled(one.headerArea), "header");
    expectRect(two.displayArea, doubled(one.displayArea), "display");
    expectRect(two.controlsArea, doubled(one.controlsArea), "controls");
    expectRect(two.footerArea, doubled(one.footerArea), "footer");
    expectRect(two.mix.slider, doubled(one.mix.slider), "mix knob");
    // The last button sits after five widths and five gaps, so an error in either adds up most
    // here.
    expectRect(two.modeButtons[5], doubled(one.modeButtons[5]), "last mode button");

    for (const auto& setting : everySetting())
    {
        // Calls the layout function directly, without a panel. The scale passed in must be the one
        // its area was laid out with, 1 for the first frame and 2 for the second.
        const PanelLayout::ControlSettings s{setting.mode, setting.sync, setting.loopSync, setting.triggered};
        const auto c1 = PanelLayout::layoutControls(one.controlsArea, 1.0f, s);
        const auto c2 = PanelLayout::layoutControls(two.controlsArea, 2.0f, s);
        expectRect(c2.firstCaptionArea, doubled(c1.firstCaptionArea), "first caption");
        expectRect(c2.playModeCaptionArea, doubled(c1.playModeCaptionArea), "play-mode caption");
        expectRect(c2.playModeButtons[1], doubled(c1.playModeButtons[1]), "triggered button");
        expectRect(c2.engageButton, doubled(c1.engageButton), "engage");
    }

    // A mode button 136.5 wide at scale 1 is 136 pixels there and 273 at scale 2.
    EXPECT_EQ(PanelLayout::toChildBounds(one.modeButtons[0]).getWidth(), 136);
    EXPECT_EQ(PanelLayout::toChildBounds(two.modeButtons[0]).getWidth(), 273);
}

// A panel narrower than its gaps used to give the mode buttons and the choice pairs negative widths.
TEST(PanelLayout, NarrowPanelsNeverGetNegativeSizes)
{
    const auto nonNegative = [](Rect r, const juce::String& what)
    {
        EXPECT_GE(r.getWidth(), 0.0f) << what;
        EXPECT_GE(r.getHeight(), 0.0f) << what;
    };

    // None of these widths exceeds half of 900, so the scale is at its lower limit of 0.5 and can
    // no longer shrink the gaps to fit.
    for (const auto width : {0.0f, 10.0f, 40.0f, 60.0f, 120.0f, 450.0f})
    {
        for (const auto height : {0.0f, 10.0f, 330.0f, 660.0f})
        {
            const auto f = PanelLayout::layoutFrame(width, height);
            const auto where = juce::String(width) + " x " + juce::String(height);

            for (const auto& r : f.modeButtons)
                nonNegative(r, "mode button " + where);
            for (const auto& r : {f.logo, f.powerButton, f.displayArea, f.controlsArea, f.smooth.slider, f.smooth.label,
                                  f.mix.slider, f.output.label})
                nonNegative(r, where);

            for (const auto& setting : everySetting())
            {
                // An empty area would return without placing anything and prove nothing, so the
                // width is raised to at least 1 and the height fixed at 400. That leaves the
                // narrow width as the thing under test.
                const auto c = PanelLayout::layoutControls(
                    f.controlsArea.withWidth(juce::jmax(1.0f, f.controlsArea.getWidth())).withHeight(400.0f), f.scale,
                    {setting.mode, setting.sync, setting.loopSync, setting.triggered});
                nonNegative(c.playModeButtons[0], "play mode " + where);
                nonNegative(c.engageButton, "engage " + where);
                // Rows that a setting does not use are absent from the result, so each is tested
                // before it is dereferenced. The second button of the pair is checked because it
                // comes after the first one and the gap.
                if (c.syncButtons)
                    nonNegative((*c.syncButtons)[1], "sync pair " + where);
                if (c.timeDivision)
                    nonNegative(c.timeDivision->box, "division box " + where);
                if (c.freeTime)
                    nonNegative(c.freeTime->slider, "free time " + where);
            }
        }
    }
}

TEST(PanelLayout, DegenerateSizesLayOutQuietly)
{
    GuiTest::PanelFixture fixture(900, 660);

    // One fixture goes through these sizes in turn and ends at the design size, so the panel must
    // also recover from having had no area.
    for (const auto size : {juce::Point<int>(0, 0), juce::Point<int>(10, 10), juce::Point<int>(450, 330),
                            juce::Point<int>(30, 900), juce::Point<int>(900, 660)})
    {
        fixture.setSize(size.x, size.y);

        for (const auto& setting : everySetting())
        {
            apply(fixture, setting);

            // Unlike the overlap test, this goes over hidden children as well.
            for (auto* child : fixture.panel().getChildren())
            {
                EXPECT_GE(child->getWidth(), 0) << describe(child);
                EXPECT_GE(child->getHeight(), 0) << describe(child);
            }
        }

        // Painting has no expectation of its own; it only has to finish, at 0 x 0 too.
        fixture.render();
    }
}

TEST(PanelLayout, EmptyControlsAreaLeavesTheCaptionsAsTheyWere)
{
    const auto c = PanelLayout::layoutControls({}, 1.0f, {});
    EXPECT_FALSE(c.placed);

    GuiTest::PanelFixture fixture(900, 660);
    fixture.tick();
    const auto caption = HalvorineGUITestAccess::firstCaptionArea(fixture.panel());
    // The accessor returns a reference, so this empties the panel's stored area without a resize.
    // The tick before it has already given the caption a real position to keep.
    HalvorineGUITestAccess::controlsArea(fixture.panel()) = {};
    fixture.tick();
    EXPECT_EQ(HalvorineGUITestAccess::firstCaptionArea(fixture.panel()), caption);
}
