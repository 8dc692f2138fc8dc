// Text sizes and other scale-derived layout follow the panel's current size whatever order a host sizes, shows,
// ticks and sizes again: the division boxes, the read-outs (also with their editor open) and the sliders' travel
// end up exactly as on a panel that only ever had the final size.
#include "EditorTestSupport.h"
#include "HalvorineAudioProcessorEditor.h"
#include "LooksTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
struct Setting
{
    const char* name;
    int mode;
    bool sync, loopSync;
};

// Between them every division box, read-out and slider of the controls area shows.
const Setting settings[] = {
    {"stutter, both synced", 3, true, true},
    {"repeat, both free", 4, false, false},
    {"stop, free", 2, false, true},
    {"warp", 5, true, true},
};

void applySetting(juce::AudioProcessorValueTreeState& tree, const Setting& setting)
{
    const auto set = [&tree](const char* id, float plain)
    {
        auto* parameter = tree.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    };
    set(ParameterIDs::mode, static_cast<float>(setting.mode));
    set(ParameterIDs::sync, setting.sync ? 1.0f : 0.0f);
    set(ParameterIDs::loopSync, setting.loopSync ? 1.0f : 0.0f);
}

// Where the near-white text lands in a child's own picture (empty when none).
juce::Rectangle<int> inkBounds(juce::Component& component)
{
    const auto image = LooksTest::snapshot(component);
    juce::Rectangle<int> ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            if (c.getRed() > 120 && c.getGreen() > 120 && c.getBlue() > 120)
                ink = ink.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : ink.getUnion({x, y, 1, 1});
        }
    return ink;
}

// What the scale decides for each visible text and slider, by name.
struct ScaleFacts
{
    std::map<juce::String, juce::Rectangle<int>> ink;
    std::map<juce::String, juce::Range<float>> travel;
};

ScaleFacts factsOf(HalvorineGUI& panel)
{
    ScaleFacts facts;
    for (auto* child : panel.getChildren())
    {
        if (!child->isVisible())
            continue;

        if (auto* box = dynamic_cast<juce::ComboBox*>(child))
            facts.ink[box->getName()] = inkBounds(*box);

        if (auto* slider = dynamic_cast<juce::Slider*>(child))
        {
            if (auto* readout = panel.valueLabelFor(*slider))
                facts.ink[slider->getName() + " read-out"] = inkBounds(*readout);
            if (slider->isHorizontal())
                facts.travel[slider->getName()] = {slider->getPositionOfValue(slider->getMinimum()),
                                                   slider->getPositionOfValue(slider->getMaximum())};
        }
    }
    return facts;
}

void expectSameFacts(const ScaleFacts& actual, const ScaleFacts& expected, const juce::String& what)
{
    ASSERT_EQ(actual.ink.size(), expected.ink.size()) << what;
    for (const auto& [name, ink] : expected.ink)
    {
        ASSERT_FALSE(ink.isEmpty()) << what << ": " << name << " shows no text";
        const auto found = actual.ink.find(name);
        ASSERT_NE(found, actual.ink.end()) << what << ": " << name;
        EXPECT_EQ(found->second.toString(), ink.toString()) << what << ": the text of " << name;
    }
    for (const auto& [name, travel] : expected.travel)
    {
        const auto found = actual.travel.find(name);
        ASSERT_NE(found, actual.travel.end()) << what << ": " << name;
        EXPECT_FLOAT_EQ(found->second.getStart(), travel.getStart()) << what << ": travel of " << name;
        EXPECT_FLOAT_EQ(found->second.getEnd(), travel.getEnd()) << what << ": travel of " << name;
    }
}

// What a host may do while the view is small for a moment.
struct Moment
{
    const char* name;
    int width, height;
    std::function<void(GuiTest::PanelFixture&)> whileSmall;
};

const Moment moments[] = {
    {"first tick at 120 x 90", 120, 90, [](GuiTest::PanelFixture& f) { f.tick(); }},
    {"first tick at 0 x 0", 0, 0, [](GuiTest::PanelFixture& f) { f.tick(); }},
    {"power off and on at 0 x 0", 0, 0,
     [](GuiTest::PanelFixture& f)
     {
         f.setParameter(ParameterIDs::power, 0.0f);
         f.tick();
         f.setParameter(ParameterIDs::power, 1.0f);
         f.tick();
     }},
    {"a look change at 120 x 90", 120, 90, [](GuiTest::PanelFixture& f) { f.panel().sendLookAndFeelChange(); }},
};
} // namespace

// A host that gave the view a tiny size for a moment (the layout leaves the controls area where it was) while the
// division boxes re-laid their text left that text at the smallest scale once the view was back at full size.
TEST(PanelSizingOrder, BoxTextShrunkAfterAMomentAtATinySize)
{
    for (const auto& setting : settings)
    {
        GuiTest::PanelFixture reference(900, 660);
        applySetting(reference.processor().apvts, setting);
        reference.tick();
        const auto expected = factsOf(reference.panel());

        for (const auto& moment : moments)
        {
            GuiTest::PanelFixture fixture(900, 660);
            applySetting(fixture.processor().apvts, setting);
            fixture.panel().updateControlVisibility(); // laid out for the setting, as a mode click does, no tick yet

            fixture.setSize(moment.width, moment.height);
            moment.whileSmall(fixture);
            fixture.setSize(900, 660);
            fixture.tick();

            expectSameFacts(factsOf(fixture.panel()), expected, juce::String(setting.name) + ", " + moment.name);
        }
    }
}

// An open read-out kept the text size it opened with through a resize of the window.
TEST(PanelSizingOrder, OpenReadoutKeptItsSizeThroughAResize)
{
    // The editor wants the keyboard focus, so the panel has a window; one window at a time.
    const auto openMix = [](GuiTest::PanelFixture& f) -> juce::TextEditor&
    {
        auto& label = *f.readoutOf("Mix");
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        jassert(editor != nullptr);
        editor->setHighlightedRegion({});
        editor->setCaretVisible(false);
        return *editor;
    };

    juce::Rectangle<int> expected;
    {
        GuiTest::PanelFixture reference(1350, 990, true);
        expected = inkBounds(openMix(reference));
    }
    ASSERT_FALSE(expected.isEmpty());

    GuiTest::PanelFixture fixture(900, 660, true);
    auto& editor = openMix(fixture);
    fixture.setSize(1350, 990);
    ASSERT_EQ(fixture.readoutOf("Mix")->getCurrentTextEditor(), &editor);
    EXPECT_EQ(inkBounds(editor).toString(), expected.toString()) << "typed text at the size of the read-out around it";
    EXPECT_FLOAT_EQ(editor.getFont().getHeight(), fixture.panel().scaled(11.1f)) << "and so is what is typed next";
}

namespace
{
// The editor in a host's window, as a host that embeds views builds it: the window added to the desktop with
// the editor inside.
class EditorSizingOrder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EditorTests::makerFolder().deleteRecursively();
        HalvorineAudioProcessorEditor::setDisplayUserAreaForTesting(juce::Rectangle<int>(0, 0, 1920, 1040));
    }

    void TearDown() override
    {
        HalvorineAudioProcessorEditor::setDisplayUserAreaForTesting(std::nullopt);
        EditorTests::makerFolder().deleteRecursively();
    }
};
} // namespace

TEST_F(EditorSizingOrder, BoxTextShrunkWhenBuiltAtOneSizeAndShownAtAnother)
{
    const Setting& setting = settings[0]; // both division boxes show

    const struct
    {
        const char* name;
        juce::Point<int> small, shown;
    } cases[] = {
        {"0 x 0 while shown, then the size it was built at", {0, 0}, {1014, 811}},
        {"40 x 32 while shown, then the size it was built at", {40, 32}, {1014, 811}},
        {"0 x 0 while shown, then larger", {0, 0}, {1200, 960}},
    };

    for (const auto& c : cases)
    {
        HalvorineAudioProcessor referenceProcessor;
        applySetting(referenceProcessor.apvts, setting);
        HalvorineAudioProcessorEditor reference(referenceProcessor);
        HalvorineGUITestAccess::stopRealTimer(reference.getPanel());
        reference.setSize(c.shown.x, c.shown.y);
        HalvorineGUITestAccess::tick(reference.getPanel());
        const auto expected = factsOf(reference.getPanel());
        ASSERT_EQ(expected.ink.count("timeDivision") + expected.ink.count("stutterRateDivision"), 2u);

        HalvorineAudioProcessor processor;
        applySetting(processor.apvts, setting);
        HalvorineAudioProcessorEditor editor(processor);
        auto& panel = editor.getPanel();
        HalvorineGUITestAccess::stopRealTimer(panel);
        ASSERT_EQ(editor.getLocalBounds(), juce::Rectangle<int>(1014, 811));

        juce::Component window;
        window.setSize(c.shown.x, c.shown.y);
        window.addAndMakeVisible(editor);
        editor.setSize(c.small.x, c.small.y);
        window.addToDesktop(0);
        window.setVisible(true);
        HalvorineGUITestAccess::tick(panel);
        editor.setSize(c.shown.x, c.shown.y);
        HalvorineGUITestAccess::tick(panel);

        expectSameFacts(factsOf(panel), expected, c.name);
        GuiTest::writePng(editor.createComponentSnapshot(editor.getLocalBounds()),
                          LooksTest::pictureFile(juce::String("editor-after-a-tiny-moment-") +
                                                 juce::String(static_cast<int>(&c - cases))));

        window.removeFromDesktop();
        window.removeChildComponent(&editor);
    }
}
