// The Reverse view on the real panel: a synthetic clock, and the input and the engine's passes fed by a small
// engine stand-in.
#include "ViewDisplayDriver.h"
#include "gui/GuiTestSupport.h"
#include "helpers/AllocationGuard.h"
#include "helpers/FakeLoopEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using GuiTest::PanelFixture;

constexpr double rate = 960.0; // display samples a second: 48 per 50 ms tick

struct ReverseRig
{
    GuiTest::ScopedTestClock clock;
    PanelFixture fixture;
    FakeLoopEngine engine;

    explicit ReverseRig(int width = 900, int height = 660)
        : fixture(width, height), engine(fixture.processor().displayState, rate)
    {
        fixture.setParameter(ParameterIDs::mode, 1.0f);
        ViewDriver::setTransport(display(), true, 120.0);
        engine.setLoop(480, 480, FakeLoopEngine::Slice::whole);
    }

    EngineDisplayState& display() { return fixture.processor().displayState; }
    ReverseView& view() { return HalvorineGUITestAccess::reverseView(fixture.panel()); }

    // One free window in milliseconds; the engine's window with it.
    void freeWindow(float ms)
    {
        fixture.setParameter(ParameterIDs::sync, 0.0f);
        fixture.setParameter(ParameterIDs::freeTimeMs, ms);
        engineWindow(ms);
    }

    // A synced window: index into the division list, at 120 BPM.
    void syncedWindow(int division, float ms)
    {
        fixture.setParameter(ParameterIDs::sync, 1.0f);
        fixture.setParameter(ParameterIDs::timeDivision, static_cast<float>(division));
        engineWindow(ms);
    }

    void engineWindow(float ms)
    {
        const auto samples = std::max(2, static_cast<int>(std::lround(ms * rate / 1000.0)));
        engine.setLoop(samples, samples, FakeLoopEngine::Slice::whole);
    }

    // 50 ms of audio, then a panel tick.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            engine.advance(48);
            fixture.tick();
        }
    }

    // Ticks until the view holds count blocks (at most maxTicks); answers the ticks taken, or -1.
    int ticksUntilBlocks(int count, int maxTicks)
    {
        for (int t = 1; t <= maxTicks; ++t)
        {
            tick();
            if (view().activeCount() >= count)
                return t;
        }
        return -1;
    }

    // Seconds since the engine's newest pass began (its window edge), as the newest block's age must be.
    double sinceEdge(int windowSamples) const
    {
        return std::max(0.0, static_cast<double>(engine.now() % windowSamples - 1) / rate);
    }
};

const ReverseSnapshot* newestBlock(const ReverseView& view)
{
    const ReverseSnapshot* newest = nullptr;
    for (const auto& slot : view.reverseSnapshots)
        if (slot.active && (newest == nullptr || slot.age < newest->age))
            newest = &slot;
    return newest;
}
} // namespace

TEST(ReverseView, FirstStepOnlyRecordsTheTimeAndTheMode)
{
    ReverseRig rig;
    rig.syncedWindow(12, 2000.0f);
    rig.tick();

    EXPECT_EQ(rig.view().reverseLastMode, 1);
    EXPECT_EQ(rig.view().reverseWindowSeconds, 0.0) << "nothing set up on the first step";
    EXPECT_EQ(rig.view().activeCount(), 0);
    EXPECT_GT(rig.view().reverseLastTickMs, 0.0);
}

TEST(ReverseView, EnteringWhilePlayingShowsEachPassOfTheEngineAsABlockAsOldAsThePass)
{
    // 120 BPM, one bar: a 2 s window, 1920 samples. The mode is entered three quarters into the engine's period.
    ReverseRig rig;
    rig.syncedWindow(12, 2000.0f);
    rig.fixture.setParameter(ParameterIDs::mode, 0.0f);
    rig.engine.publishes = false;
    rig.tick(30);
    rig.engine.publishes = true;
    rig.fixture.setParameter(ParameterIDs::mode, 1.0f);
    rig.tick();
    EXPECT_EQ(rig.view().activeCount(), 0);

    // The engine's next window edge is at sample 1920: 0.5 s later.
    EXPECT_EQ(rig.ticksUntilBlocks(1, 100), 9);
    EXPECT_NEAR(newestBlock(rig.view())->age, rig.sinceEdge(1920), 1e-9);
    EXPECT_EQ(rig.ticksUntilBlocks(2, 100), 40) << "the next block one window later";
    EXPECT_NEAR(newestBlock(rig.view())->age, rig.sinceEdge(1920), 1e-9);
    EXPECT_FLOAT_EQ(newestBlock(rig.view())->widthFraction, 1.0f) << "a whole bar of a one-bar span";
    EXPECT_TRUE(rig.view().reverseLatestValid);
}

TEST(ReverseView, AViewOpenedMidWindowShowsTheWindowUnderWayAtItsAgeUnlit)
{
    // The engine has played for 0.75 s of 0.5 s windows before the view first looks: the pass under way began at
    // sample 480. It shows at its age from the next step, unlit (its capture is past); the next window's enters lit.
    ReverseRig rig;
    rig.freeWindow(500.0f);
    rig.engine.advance(720);
    rig.tick();
    EXPECT_EQ(rig.view().activeCount(), 0);

    rig.tick();
    ASSERT_EQ(rig.view().activeCount(), 1);
    const auto* block = newestBlock(rig.view());
    EXPECT_NEAR(block->age, rig.sinceEdge(480), 1e-9);
    EXPECT_FLOAT_EQ(block->flash, 0.0f);
    EXPECT_FLOAT_EQ(rig.view().reverseCaptureFlash, 0.0f);
    EXPECT_TRUE(rig.view().reverseLatestValid);

    EXPECT_EQ(rig.ticksUntilBlocks(2, 10), 3) << "the next window at sample 960";
    EXPECT_NEAR(newestBlock(rig.view())->age, rig.sinceEdge(480), 1e-9);
    EXPECT_FLOAT_EQ(newestBlock(rig.view())->flash, 1.0f);
}

TEST(ReverseView, BlocksAgeDriftLeftAndAreFreedPastTheLeftEnd)
{
    // A 0.5 s window in a one-bar (2 s) span: blocks a quarter of the timeline wide that cross it in 2 s.
    ReverseRig rig;
    rig.freeWindow(500.0f);
    rig.tick(2);
    ASSERT_GT(rig.ticksUntilBlocks(1, 20), 0);

    const auto* block = newestBlock(rig.view());
    EXPECT_FLOAT_EQ(block->widthFraction, 0.25f);
    EXPECT_FLOAT_EQ(block->flash, 1.0f);
    EXPECT_FLOAT_EQ(block->fadeIn, 0.0f);

    rig.tick(4); // 0.2 s
    EXPECT_NEAR(block->position, 1.0 - 0.25 - block->age / 2.0, 1e-6);
    EXPECT_FLOAT_EQ(block->fadeIn, 1.0f) << "dropped in within 0.16 s";
    EXPECT_NEAR(block->flash, std::max(0.0, 1.0 - 0.2 / 0.28), 1e-5);

    // Four windows on screen at most, plus the one leaving: older blocks are freed once 2 % past the left end.
    rig.tick(200);
    EXPECT_LE(rig.view().activeCount(), 5);
    for (const auto& slot : rig.view().reverseSnapshots)
    {
        if (slot.active)
        {
            EXPECT_GT(slot.position + slot.widthFraction, -0.02f);
        }
    }
}

TEST(ReverseView, WhenAllSlotsAreBusyTheLeftmostBlockGivesWay)
{
    // 1 BPM: a 240 s bar span, so 10 ms blocks stay on the timeline for minutes and every slot fills.
    ReverseRig rig;
    rig.freeWindow(10.0f);
    rig.display().setHostBpm(1.0);
    rig.tick(2);

    rig.tick(60); // 3 s: some 290 passes of 10 samples (10.4 ms)
    EXPECT_NEAR(rig.view().activeCount(), 290, 5);

    rig.tick(60); // 3 s more: 600 passes in 512 slots
    EXPECT_EQ(rig.view().activeCount(), ReverseView::numSlots);

    double oldest = 0.0;
    for (const auto& slot : rig.view().reverseSnapshots)
        oldest = std::max(oldest, slot.age);
    EXPECT_LT(oldest, 5.4) << "the 88 oldest blocks gave way";
    EXPECT_GT(oldest, 5.0);
}

TEST(ReverseView, AStallAdvancesByAtMostAFifthOfASecond)
{
    ReverseRig rig;
    rig.freeWindow(1000.0f);
    rig.tick(2);
    ASSERT_GT(rig.ticksUntilBlocks(1, 40), 0);
    const auto* block = newestBlock(rig.view());
    const auto age = block->age;

    rig.clock.advance(1000.0 - 50.0); // the tick adds the last 50 ms
    rig.tick();
    EXPECT_NEAR(block->age, age + 0.2, 1e-9);
}

TEST(ReverseView, TriggeredPlayShowsThePassesWhileEngagedAndEmptiesAfterTheFade)
{
    ReverseRig rig;
    rig.freeWindow(250.0f);
    rig.fixture.setParameter(ParameterIDs::triggerMode, 1.0f);
    rig.engine.setTriggered(true);
    rig.tick(40);
    EXPECT_EQ(rig.view().activeCount(), 0) << "Engage off: nothing is captured";
    EXPECT_FALSE(rig.view().reverseRunning);

    // Held: a block at the press, then one a window, each the window the press took.
    rig.fixture.setParameter(ParameterIDs::trigger, 1.0f);
    rig.engine.setHeld(true);
    rig.tick();
    ASSERT_EQ(rig.view().activeCount(), 1);
    const auto pressed = newestBlock(rig.view())->wave;
    rig.tick(19);
    EXPECT_EQ(rig.view().activeCount(), 5);
    EXPECT_EQ(newestBlock(rig.view())->wave.low, pressed.low);
    EXPECT_EQ(newestBlock(rig.view())->wave.high, pressed.high);
    EXPECT_NEAR(rig.view().reverseVisibility, 1.0f, 1e-3f);

    // Released: blocks hold their places while the timeline fades, then it empties.
    rig.fixture.setParameter(ParameterIDs::trigger, 0.0f);
    rig.engine.setHeld(false);
    rig.tick();
    const auto* block = newestBlock(rig.view());
    const auto age = block->age;
    int ticks = 1;
    while (rig.view().activeCount() > 0 && ticks < 100)
    {
        EXPECT_EQ(block->age, age) << "ages stand still while stopped";
        rig.tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 34) << "visibility falls to 0.005 or less after 34 ticks";
}

TEST(ReverseView, HostRestartEmptiesTheHistoryAndTakesTheNextPass)
{
    ReverseRig rig;
    rig.freeWindow(400.0f);
    rig.tick(30);
    ASSERT_GT(rig.view().activeCount(), 2);

    ViewDriver::setTransport(rig.display(), false);
    rig.tick(200); // 10 s stopped
    EXPECT_EQ(rig.view().activeCount(), 0);

    ViewDriver::setTransport(rig.display(), true);
    rig.tick();
    EXPECT_EQ(rig.view().activeCount(), 0) << "nothing from before the start";
    const auto ticks = rig.ticksUntilBlocks(1, 20);
    EXPECT_GT(ticks, 0);
    EXPECT_LE(ticks, 8);
    EXPECT_NEAR(newestBlock(rig.view())->age, rig.sinceEdge(384), 1e-9);
}

TEST(ReverseView, LeavingTheModeOrChangingTheWindowEmptiesTheHistory)
{
    ReverseRig rig;
    rig.freeWindow(300.0f);
    rig.tick(30);
    ASSERT_GT(rig.view().activeCount(), 0);

    rig.freeWindow(600.0f);
    rig.tick();
    EXPECT_EQ(rig.view().activeCount(), 0);
    EXPECT_NEAR(rig.view().reverseWindowSeconds, 0.6, 1e-9);

    rig.tick(30);
    ASSERT_GT(rig.view().activeCount(), 0);
    rig.fixture.setParameter(ParameterIDs::mode, 2.0f);
    rig.tick();
    EXPECT_EQ(rig.view().activeCount(), 0);
    EXPECT_EQ(rig.view().reverseWindowSeconds, 0.0);
}

TEST(ReverseView, ABlockHoldsItsPassesWindowAtEveryLength)
{
    // The input falls steadily, by 1.6 over one window: a block's ends and middle tell which input it holds.
    // Whatever the window's length (a quarter note, or four bars filling the whole span at 120 BPM), its block
    // holds the window its pass plays: the one that ended at the pass's start.
    for (const auto windowMs : {500.0f, 8000.0f})
    {
        SCOPED_TRACE(windowMs);
        ReverseRig rig;
        rig.freeWindow(windowMs);
        const auto window = static_cast<double>(windowMs) * 0.001 * rate;
        const auto input = [window](double sample) { return static_cast<float>(0.8 - 1.6 * sample / window); };
        rig.engine.input = [input](juce::int64 i) { return input(static_cast<double>(i)); };
        rig.tick(2);
        ASSERT_GT(rig.ticksUntilBlocks(1, static_cast<int>(windowMs / 50.0f) + 20), 0);

        const auto& wave = newestBlock(rig.view())->wave;
        for (const auto* values : {&wave.low, &wave.high})
        {
            EXPECT_NEAR(values->front(), input(0.0), 0.01f);
            EXPECT_NEAR((*values)[96], input(window * 96.0 / 191.0), 0.02f);
            EXPECT_NEAR(values->back(), input(window - 1.0), 0.01f);
        }
    }
}

TEST(ReverseView, StepsAllocateNothing)
{
    ReverseRig rig;
    rig.freeWindow(10.0f);
    rig.tick(3);
    auto& panel = rig.fixture.panel();

    ScopedAllocationCount count;
    for (int t = 0; t < 40; ++t) // many passes per step
    {
        rig.engine.advance(48);
        rig.clock.advance(50.0);
        HalvorineGUITestAccess::advanceViews(panel);
    }
    EXPECT_EQ(count.allocations(), 0u);
    EXPECT_GT(rig.view().activeCount(), 100);
}

namespace
{
// A host that plays at 120 BPM in 4/4 and moves on by what was processed.
class PlayingHost final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(true);
        info.setBpm(120.0);
        info.setTimeSignature(TimeSignature{4, 4});
        info.setTimeInSamples(position);
        info.setPpqPosition(static_cast<double>(position) * 2.0 / 48000.0);
        return info;
    }

    juce::int64 position = 0;
};
} // namespace

TEST(ReverseView, FollowsTheRealEnginesPeriodsFromItsFirstLoop)
{
    // Reverse from a fresh start: the engine records a whole window before its first loop plays. The view's
    // first block comes with that loop, and the next ones with each period after it.
    GuiTest::ScopedTestClock clock;
    GuiTest::PanelFixture fixture(900, 660);
    auto& processor = fixture.processor();
    fixture.setParameter(ParameterIDs::mode, 1.0f);
    fixture.setParameter(ParameterIDs::sync, 1.0f);
    fixture.setParameter(ParameterIDs::timeDivision, 9.0f); // 1/4: 0.5 s, ten ticks

    PlayingHost host;
    processor.setPlayHead(&host);
    processor.prepareToPlay(48000.0, 480);
    juce::AudioBuffer<float> buffer(2, 480);
    juce::MidiBuffer midi;
    const auto& view = HalvorineGUITestAccess::reverseView(fixture.panel());

    int firstLoopTick = -1, firstBlockTick = -1, secondBlockTick = -1;

    for (int tick = 0; tick < 60 && secondBlockTick < 0; ++tick)
    {
        for (int block = 0; block < 5; ++block) // 50 ms of audio per tick
        {
            for (int i = 0; i < 480; ++i)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample(channel, i, 0.5f * std::sin(0.01f * static_cast<float>(host.position + i)));
            processor.processBlock(buffer, midi);
            host.position += 480;
        }

        fixture.tick();

        if (firstLoopTick < 0 && processor.displayState.getPlayheadPosition() > 0.0f)
            firstLoopTick = tick;
        if (firstBlockTick < 0 && view.activeCount() == 1)
            firstBlockTick = tick;
        if (secondBlockTick < 0 && view.activeCount() == 2)
            secondBlockTick = tick;
    }

    processor.setPlayHead(nullptr);
    ASSERT_GE(firstLoopTick, 9) << "the engine records one window first";
    EXPECT_EQ(firstBlockTick, firstLoopTick);
    EXPECT_NEAR(secondBlockTick - firstBlockTick, 10, 1);
}

namespace
{
// The view alone, painted into a transparent image larger than its area.
juce::Image paintReverse(ReverseRig& rig, juce::Rectangle<float> area, juce::Rectangle<int> imageArea)
{
    juce::Image image(juce::Image::ARGB, imageArea.getWidth(), imageArea.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    HalvorineGUITestAccess::paintView(rig.fixture.panel(), g, area, 1);
    return image;
}

// The timeline's inner area, where blocks lie, for a view area at scale s.
juce::Rectangle<float> timelineOf(juce::Rectangle<float> area, float s)
{
    auto content = area.reduced(14.0f * s, 11.0f * s);
    content.removeFromTop(std::min(content.getHeight(), 18.0f * s));
    content.removeFromTop(std::min(content.getHeight(), 56.0f * s));
    content.removeFromTop(std::min(content.getHeight(), 12.0f * s));
    content.removeFromTop(std::min(content.getHeight(), 18.0f * s));
    return content.reduced(6.0f * s, 7.0f * s);
}

// Mean over columns of the row where the wave is brightest (it is the brightest thing in a block), skipping the
// read head's column; -1 when no column qualifies.
float meanInkRow(const juce::Image& image, int x0, int x1, int y0, int y1, int skipX)
{
    double sum = 0.0;
    int count = 0;
    for (int x = x0; x < x1; ++x)
    {
        if (std::abs(x - skipX) < 4)
            continue;

        int best = -1, bestRed = 120;
        for (int y = y0; y < y1; ++y)
            if (image.getPixelAt(x, y).getRed() > bestRed)
            {
                bestRed = image.getPixelAt(x, y).getRed();
                best = y;
            }
        if (best >= 0)
        {
            sum += best;
            ++count;
        }
    }
    return count == 0 ? -1.0f : static_cast<float>(sum / count);
}
} // namespace

TEST(ReverseView, TimelineBlocksShowTheirWindowMirroredUnderTheReadHead)
{
    // Each 0.5 s window of input rises from -0.9 to 0.9: played backwards, the block starts high and ends low.
    ReverseRig rig;
    rig.freeWindow(500.0f);
    rig.engine.input = [](juce::int64 i)
    { return static_cast<float>(-0.9 + 1.8 * static_cast<double>(i % 480) / 479.0); };
    rig.tick(2);
    ASSERT_GT(rig.ticksUntilBlocks(1, 20), 0);
    rig.tick(5); // dropped in, flash mostly gone

    const juce::Rectangle<float> area(20.0f, 20.0f, 560.0f, 330.0f);
    const auto image = paintReverse(rig, area, {0, 0, 600, 370});
    const auto timeline = timelineOf(area, 1.0f);
    const auto* block = newestBlock(rig.view());
    const auto left = timeline.getX() + timeline.getWidth() * block->position;
    const auto width = timeline.getWidth() * block->widthFraction;
    const auto y0 = juce::roundToInt(timeline.getY()), y1 = juce::roundToInt(timeline.getBottom());

    const auto headX = juce::roundToInt(timeline.getRight() - timeline.getWidth() * 0.25f);
    const auto start =
        meanInkRow(image, juce::roundToInt(left + 5.0f), juce::roundToInt(left + width * 0.25f), y0, y1, headX);
    const auto end =
        meanInkRow(image, juce::roundToInt(left + width * 0.75f), juce::roundToInt(left + width - 5.0f), y0, y1, headX);
    ASSERT_GT(start, 0.0f);
    ASSERT_GT(end, 0.0f);
    EXPECT_LT(start, timeline.getCentreY() - 20.0f) << "the newest input first";
    EXPECT_GT(end, timeline.getCentreY() + 20.0f) << "the oldest last";

    // The read head stands a window from the right end, above and below the blocks.
    const auto aboveBlocks = juce::roundToInt(timeline.getY() - 1.5f);
    const auto bright = [](juce::Colour c) { return c.getRed() > 80 && c.getBlue() > 80; };
    EXPECT_GT(GuiTest::countPixels(image, {headX - 2, aboveBlocks, 5, 1}, bright), 0);
    EXPECT_EQ(GuiTest::countPixels(image, {headX - 40, aboveBlocks, 30, 1}, bright), 0);
}

TEST(ReverseView, NothingIsDrawnOutsideTheViewAtAnyScale)
{
    for (const auto& [width, height] : {std::pair<int, int>{450, 330}, {900, 660}, {1800, 1320}})
    {
        ReverseRig rig(width, height);
        rig.freeWindow(120.0f);
        rig.engine.input = [](juce::int64 i) { return std::sin(static_cast<float>(i) * 0.3f); };
        rig.tick(45); // blocks everywhere, one of them just dropping in
        ASSERT_GT(rig.view().activeCount(), 5);
        const auto s = rig.fixture.panel().scaled(1.0f);

        const juce::Rectangle<float> area(40.0f, 30.0f, 500.0f * s, 300.0f * s);
        const auto image = paintReverse(
            rig, area, {0, 0, juce::roundToInt(area.getRight() + 40.0f), juce::roundToInt(area.getBottom() + 40.0f)});
        const auto inside = area.getSmallestIntegerContainer();
        int ink = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (!inside.contains(x, y) && image.getPixelAt(x, y).getAlpha() != 0)
                    ++ink;
        EXPECT_EQ(ink, 0) << "scale " << s;
    }
}
