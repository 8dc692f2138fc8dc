// What each tick of the 50 ms refresh asks to be repainted: the screen when its picture moves, a pill when its text
// changes, the whole panel when its static frame changes, and nothing at all while unpowered. A control repaints itself
// only when its state changes.
#include "LiveViewRig.h"
#include "LooksTestSupport.h"
#include "WindowPixels.h"

#include "PanelMaths.h"

#include <gtest/gtest.h>

namespace
{
// Records every repaint a component asks for (the framework tells a component's cached image what to invalidate),
// and paints as the component would.
class RepaintRecorder final : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder(juce::Component& c) : owner(c) {}

    void paint(juce::Graphics& g) override { owner.paintEntireComponent(g, false); }
    bool invalidateAll() override
    {
        ++whole;
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.add(area);
        requests.push_back(area);
        return true;
    }
    void releaseResources() override {}

    void clear()
    {
        whole = 0;
        areas.clear();
        requests.clear();
    }

    juce::Component& owner;
    int whole = 0;
    juce::RectangleList<int> areas;             // the union of what was asked for
    std::vector<juce::Rectangle<int>> requests; // each ask
};

RepaintRecorder& recordRepaints(juce::Component& c)
{
    auto* recorder = new RepaintRecorder(c);
    c.setCachedComponentImage(recorder); // which repaints the component once
    recorder->clear();
    return *recorder;
}

juce::Rectangle<int> screenOf(HalvorineGUI& panel)
{
    const auto s = panel.scaled(1.0f);
    return PanelMaths::screenRect(PanelMaths::displayLayout(HalvorineGUITestAccess::displayArea(panel), s).screenArea,
                                  s)
        .getSmallestIntegerContainer();
}
} // namespace

TEST(PanelRepaint, TicksRepaintOnlyWhatChangedNotTheWholePanel)
{
    GuiTest::PanelFixture fixture(900, 660);
    auto& panel = fixture.panel();
    auto& display = fixture.processor().displayState;
    panel.setVisible(true); // a hidden component asks for no repaint
    display.setHostBpm(120.0);
    display.setHostIsPlaying(true);
    auto& recorder = recordRepaints(panel);
    fixture.tick(); // the first tick shows everything

    const auto s = panel.scaled(1.0f);
    const auto layout = PanelMaths::displayLayout(HalvorineGUITestAccess::displayArea(panel), s);
    const auto displayBounds = HalvorineGUITestAccess::displayArea(panel).getSmallestIntegerContainer();
    const auto both = [](juce::Rectangle<int> a, juce::Rectangle<int> b)
    {
        juce::RectangleList<int> list(a);
        list.add(b);
        return list;
    };

    const struct
    {
        const char* change;
        std::function<void()> apply;
        bool whole;
        juce::RectangleList<int> within; // every area asked for lies inside it (a child's repaint reaches the panel)
        juce::Point<float> covered;      // and one of them covers this point
    } cases[] = {
        {"nothing", [] {}, false, screenOf(panel), screenOf(panel).getCentre().toFloat()},
        {"tempo", [&] { display.setHostBpm(128.0); }, false, displayBounds, layout.transportPill.getCentre()},
        {"transport stops", [&] { display.setHostIsPlaying(false); }, false, displayBounds,
         layout.transportPill.getCentre()},
        {"window", [&] { fixture.setParameter("timeDivision", 9.0f); }, false,
         both(displayBounds, fixture.find("timeDivision")->getBounds()), layout.timePill.getCentre()},
        {"mode", [&] { fixture.setParameter("mode", 3.0f); }, true, {}, {}},
        {"power", [&] { fixture.setParameter("power", 0.0f); }, true, {}, {}},
    };

    for (const auto& c : cases)
    {
        c.apply();
        recorder.clear();
        fixture.tick();

        if (c.whole)
        {
            EXPECT_EQ(recorder.whole, 1) << c.change;
            continue;
        }

        EXPECT_EQ(recorder.whole, 0) << c.change;
        for (const auto& area : recorder.areas)
            EXPECT_TRUE(c.within.containsRectangle(area)) << c.change << ": " << area.toString();
        EXPECT_TRUE(recorder.areas.containsPoint(c.covered.toInt())) << c.change;
    }
}

TEST(PanelRepaint, UnpoweredTicksRepaintNothing)
{
    GuiTest::PanelFixture fixture(900, 660);
    auto& panel = fixture.panel();
    panel.setVisible(true);
    fixture.processor().displayState.setHostIsPlaying(true);
    fixture.setParameter("power", 0.0f);
    fixture.tick();

    auto& recorder = recordRepaints(panel);
    std::vector<RepaintRecorder*> children;
    for (auto* child : panel.getChildren())
        children.push_back(&recordRepaints(*child));
    recorder.clear();

    for (int i = 0; i < 10; ++i)
    {
        fixture.processor().displayState.pushScopeSample(0.5f * static_cast<float>(i % 3));
        fixture.tick();
    }

    EXPECT_EQ(recorder.whole, 0);
    EXPECT_TRUE(recorder.areas.isEmpty()) << recorder.areas.getBounds().toString();
    for (auto* child : children)
        EXPECT_EQ(child->whole + child->areas.getNumRectangles(), 0) << child->owner.getName();
}

// The window, repainted only where each tick asked, shows what a full render of the panel shows.
TEST(PanelRepaint, WindowPaintedPieceByPieceMatchesAFullRender)
{
    GuiTest::ScopedTestClock clock;
    GuiTest::PanelFixture fixture(900, 660, true);
    auto& display = fixture.processor().displayState;
    display.prepare(48000.0);
    display.setHostBpm(120.0);
    display.setHostIsPlaying(true);
    fixture.setParameter("mode", 3.0f);
    fixture.tick();

    const struct
    {
        const char* change;
        std::function<void()> apply;
    } cases[] = {
        {"first frame", [] {}},
        {"input moves",
         [&]
         {
             for (int i = 0; i < 4000; ++i)
                 display.pushScopeSample(0.6f * std::sin(0.01f * static_cast<float>(i)));
         }},
        {"tempo", [&] { display.setHostBpm(133.0); }},
        {"window", [&] { fixture.setParameter("timeDivision", 9.0f); }},
        {"transport stops", [&] { display.setHostIsPlaying(false); }},
        {"mode", [&] { fixture.setParameter("mode", 5.0f); }},
        {"power off", [&] { fixture.setParameter("power", 0.0f); }},
        {"still off", [] {}},
        {"power on", [&] { fixture.setParameter("power", 1.0f); }},
    };

    for (const auto& c : cases)
    {
        c.apply();
        clock.advance(50.0);
        fixture.tick();
        const auto shown = readWindowPixels(fixture.panel());
        ASSERT_TRUE(shown.isValid()) << c.change;
        const auto full = fixture.render();
        const auto difference = LooksTest::maxChannelDifference(shown, full);
        EXPECT_LE(difference, 1) << c.change;
        if (difference > 1)
            GuiTest::writePng(shown, LooksTest::pictureFile(juce::String("repaint-window-") + c.change));
    }
}

// Once nothing it shows changes, every mode's picture settles and the screen is not painted again until something
// does; what stays on screen is what a full render shows.
TEST(PanelRepaint, AStillPictureIsNotRepaintedAndStaysTheTruth)
{
    const struct
    {
        const char* name;
        int mode;
        bool showsInputWhileStopped; // the live input lane moves with the transport stopped
        bool driftsWhileProcessing;  // the engine's speed drift goes on whatever the input
    } modes[] = {
        {"slow", 0, false, false},   {"reverse", 1, true, false}, {"stop", 2, false, false},
        {"stutter", 3, true, false}, {"repeat", 4, true, false},  {"warp", 5, true, true},
    };

    const auto silence = [](double) { return 0.0f; };
    const auto music = [](double t) { return LiveView::music(t); };

    for (const auto& m : modes)
    {
        SCOPED_TRACE(m.name);
        LiveView::Rig rig(900, 660, 48000.0, 120.0, true);
        rig.set("mode", static_cast<float>(m.mode));
        rig.set("timeDivision", 9.0f); // a quarter note: every looping view has blocks within a second
        auto& recorder = recordRepaints(rig.panel());
        const auto screen = screenOf(rig.panel());

        const auto screenRepaints = [&](const std::function<void()>& run)
        {
            recorder.clear();
            run();
            auto n = recorder.whole;
            for (const auto& area : recorder.requests)
                n += area.intersects(screen) ? 1 : 0;
            return n;
        };
        const auto playing = [&](double seconds, const std::function<float(double)>& input)
        { return screenRepaints([&] { rig.play(seconds, input); }); };
        const auto idle = [&](double seconds) { return screenRepaints([&] { rig.idle(seconds); }); };

        // A region painted on its own may round a shape's edge a level or two apart from a whole render; a picture
        // left standing when it should have moved differs by far more.
        const auto showsTheTruth = [&](const char* moment)
        {
            const auto shown = readWindowPixels(rig.panel());
            ASSERT_TRUE(shown.isValid()) << moment;
            const auto full = rig.render();
            const auto difference = LooksTest::maxChannelDifference(shown, full);
            EXPECT_LE(difference, 2) << moment;
            if (difference > 2)
            {
                const auto name = juce::String("still-") + m.name + "-" + moment;
                GuiTest::writePng(shown, LooksTest::pictureFile(name + "-shown"));
                GuiTest::writePng(full, LooksTest::pictureFile(name + "-full"));
            }
        };

        // Playing, the picture moves on every tick (20 a second).
        EXPECT_GE(playing(2.0, music), 36) << "playing";

        // Stopped and silent: once the fades are over, nothing moves but a drift the engine goes on with.
        rig.head.playing = false;
        rig.play(5.0, silence);
        const auto silent = playing(2.0, silence);
        if (m.driftsWhileProcessing)
            EXPECT_GE(silent, 36) << "stopped and silent";
        else
            EXPECT_EQ(silent, 0) << "stopped and silent";
        showsTheTruth("stopped-and-silent");

        // The input comes back with the transport still stopped.
        const auto withInput = playing(1.0, music);
        if (m.showsInputWhileStopped)
            EXPECT_GE(withInput, 18) << "input while stopped";
        else
            EXPECT_EQ(withInput, 0) << "input while stopped";
        showsTheTruth("input-while-stopped");

        // The host stops processing: every picture comes to rest.
        rig.idle(8.0);
        EXPECT_EQ(idle(2.0), 0) << "host idle";
        showsTheTruth("host-idle");

        // A setting changes: the screen shows it at once, then is still.
        rig.set("timeDivision", 10.0f);
        EXPECT_GE(idle(0.05), 1) << "setting";
        EXPECT_EQ(idle(1.0), 0) << "after the setting";
        showsTheTruth("after-a-setting");
    }
}
