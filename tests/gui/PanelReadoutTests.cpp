// Typing a value into a read-out: what is written, the undo step, the host's gesture, and what the field shows.
#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class PanelReadouts : public ::testing::Test
{
protected:
    GuiTest::ScopedTestClock clock;
    GuiTest::PanelFixture fixture{900, 660, true};

    void SetUp() override
    {
        // Free time shows only while sync is off.
        fixture.setParameter(ParameterIDs::sync, 0.0f);
        fixture.tick();
    }

    juce::Label& readout(const char* sliderName) { return *fixture.readoutOf(sliderName); }

    // Opens the read-out's editor with a click through the peer, as a person would.
    juce::TextEditor& open(const char* sliderName)
    {
        fixture.click(fixture.centreOf(readout(sliderName)));
        auto* editor = readout(sliderName).getCurrentTextEditor();
        jassert(editor != nullptr);
        return *editor;
    }
};
} // namespace

TEST(PanelReadoutTyping, TypedTextsWriteClampedValues)
{
    const struct
    {
        const char* slider;
        const char* parameter;
        float before;
        const char* typed;
        float written;
        const char* shown;
    } cases[] = {
        {"Free Time", ParameterIDs::freeTimeMs, 1000.0f, "2 s", 2000.0f, "2.00 s"},
        {"Free Time", ParameterIDs::freeTimeMs, 1000.0f, "2S", 2000.0f, "2.00 s"},
        {"Free Time", ParameterIDs::freeTimeMs, 1000.0f, "2 sec", 2000.0f, "2.00 s"},
        {"Free Time", ParameterIDs::freeTimeMs, 1000.0f, "2 ms", 10.0f, "10 ms"},
        {"Free Time", ParameterIDs::freeTimeMs, 1000.0f, "2", 10.0f, "10 ms"},
        {"Free Time", ParameterIDs::freeTimeMs, 1000.0f, "20000", 16000.0f, "16.00 s"},
        {"Output", ParameterIDs::output, 0.0f, "-3.25", -3.25f, "-3.2 dB"},
        {"Mix", ParameterIDs::mix, 100.0f, "1e999", 100.0f, "100%"},
        {"Mix", ParameterIDs::mix, 100.0f, "42.5 %", 42.5f, "42%"},
        {"Smooth", ParameterIDs::smooth, 35.0f, "-5", 0.0f, "0%"},
        {"Drift Rate", ParameterIDs::warpRate, 0.18f, "0.5 Hz", 0.5f, "0.50 Hz"},
        // A decimal comma, a comma grouping thousands, a comma that could be either (nothing is written) and
        // the typeset minus sign U+2212 ("\342\210\222" in UTF-8).
        {"Output", ParameterIDs::output, 0.0f, "2,5", 2.5f, "+2.5 dB"},
        {"Output", ParameterIDs::output, 0.0f, "-0,5 dB", -0.5f, "-0.5 dB"},
        {"Mix", ParameterIDs::mix, 100.0f, "0,5", 0.5f, "0%"},
        {"Mix", ParameterIDs::mix, 100.0f, "12,5 %", 12.5f, "12%"},
        {"Free Time", ParameterIDs::freeTimeMs, 1000.0f, "1,5 s", 1500.0f, "1.50 s"},
        {"Free Time", ParameterIDs::freeTimeMs, 500.0f, "1,000 ms", 1000.0f, "1.00 s"},
        {"Output", ParameterIDs::output, 0.0f, "12,500", 12.0f, "+12.0 dB"},
        {"Free Time", ParameterIDs::freeTimeMs, 1000.0f, "1,500", 1000.0f, "1.00 s"},
        {"Free Time", ParameterIDs::freeTimeMs, 1000.0f, "12,500", 1000.0f, "1.00 s"},
        {"Mix", ParameterIDs::mix, 50.0f, "1,500", 50.0f, "50%"},
        {"Output", ParameterIDs::output, 0.0f, "\342\210\2226", -6.0f, "-6.0 dB"},
        {"Output", ParameterIDs::output, -3.0f, "+6 dB", 6.0f, "+6.0 dB"},
    };

    GuiTest::ScopedTestClock clock;

    for (const auto& c : cases)
    {
        GuiTest::PanelFixture f(900, 660, true);
        f.setParameter(ParameterIDs::sync, 0.0f);
        f.setParameter(ParameterIDs::mode, juce::String(c.slider) == "Drift Rate" ? 5.0f : 0.0f);
        f.setParameter(c.parameter, c.before);
        f.tick();
        GuiTest::HostGestureLog log(f.processor());

        auto& label = *f.readoutOf(c.slider);
        f.click(f.centreOf(label));
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE(editor, nullptr) << c.slider;
        editor->selectAll();
        const auto typed = juce::String::fromUTF8(c.typed);
        if (typed.isEmpty())
            f.key(juce::KeyPress(juce::KeyPress::backspaceKey));
        else
            f.type(typed);
        EXPECT_EQ(editor->getText(), typed) << "the typed keys reach the editor";
        f.key(juce::KeyPress(juce::KeyPress::returnKey));
        GuiTest::PanelFixture::pumpUntil([&label] { return label.getCurrentTextEditor() == nullptr; });

        EXPECT_EQ(label.getCurrentTextEditor(), nullptr) << c.typed;
        EXPECT_NEAR(f.parameter(c.parameter), c.written, 0.001) << "\"" << c.typed << "\" into " << c.slider;
        EXPECT_EQ(label.getText(), juce::String(c.shown)) << c.typed;

        const auto changed = std::abs(c.written - c.before) > 0.0001f;
        EXPECT_EQ(f.processor().getUndoStepNames(),
                  changed ? juce::StringArray("Edit Halvorine Value") : juce::StringArray())
            << c.typed;
        // The host sees the typed value as one touch: begin, value, end.
        const std::vector<juce::String> oneTouch{"begin", "value", "end"};
        EXPECT_EQ(log.entriesFor(c.parameter), changed ? oneTouch : std::vector<juce::String>()) << c.typed;
    }
}

// What a person does in a read-out, through the window: a click or a double-click opens the field with
// everything selected, the typed number is the value, Escape and text without a number change nothing,
// and a number in exponent form is that number.
TEST(PanelReadoutTyping, TheTypedValueIsTheValue)
{
    enum class Open
    {
        click,
        doubleClick
    };

    const struct
    {
        Open open;
        const char* slider;
        const char* parameter;
        float before;
        const char* typed;
        int key;
        float written; // the value afterwards
        const char* shown;
    } cases[] = {
        // The second click of a double-click used to select the word under the pointer.
        {Open::doubleClick, "Output", ParameterIDs::output, 0.0f, "-6", juce::KeyPress::returnKey, -6.0f, "-6.0 dB"},
        {Open::doubleClick, "Free Time", ParameterIDs::freeTimeMs, 1000.0f, "250", juce::KeyPress::returnKey, 250.0f,
         "250 ms"},
        {Open::doubleClick, "Mix", ParameterIDs::mix, 100.0f, "42", juce::KeyPress::returnKey, 42.0f, "42%"},
        // Escape used to apply the shown, rounded text.
        {Open::click, "Mix", ParameterIDs::mix, 55.5f, "12", juce::KeyPress::escapeKey, 55.5f, "56%"},
        {Open::doubleClick, "Mix", ParameterIDs::mix, 55.5f, "12", juce::KeyPress::escapeKey, 55.5f, "56%"},
        {Open::click, "Free Time", ParameterIDs::freeTimeMs, 500.4f, "", juce::KeyPress::escapeKey, 500.4f, "500 ms"},
        // Text with no number used to read as 0, then clamp.
        {Open::click, "Free Time", ParameterIDs::freeTimeMs, 1000.0f, "abc", juce::KeyPress::returnKey, 1000.0f,
         "1.00 s"},
        {Open::click, "Output", ParameterIDs::output, -6.0f, "abc", juce::KeyPress::returnKey, -6.0f, "-6.0 dB"},
        {Open::click, "Output", ParameterIDs::output, -6.0f, "", juce::KeyPress::returnKey, -6.0f, "-6.0 dB"},
        {Open::click, "Free Time", ParameterIDs::freeTimeMs, 1000.0f, "NaN", juce::KeyPress::returnKey, 1000.0f,
         "1.00 s"},
        {Open::click, "Output", ParameterIDs::output, -6.0f, "-", juce::KeyPress::returnKey, -6.0f, "-6.0 dB"},
        {Open::click, "Mix", ParameterIDs::mix, 30.0f, ".", juce::KeyPress::returnKey, 30.0f, "30%"},
        // The "e" of an exponent used to be dropped: 1e9 read as 19.
        {Open::click, "Free Time", ParameterIDs::freeTimeMs, 1000.0f, "1e9", juce::KeyPress::returnKey, 16000.0f,
         "16.00 s"},
        {Open::click, "Mix", ParameterIDs::mix, 50.0f, "1e9", juce::KeyPress::returnKey, 100.0f, "100%"},
        {Open::click, "Mix", ParameterIDs::mix, 50.0f, "2.5e1", juce::KeyPress::returnKey, 25.0f, "25%"},
        {Open::click, "Free Time", ParameterIDs::freeTimeMs, 1000.0f, "5E-1 s", juce::KeyPress::returnKey, 500.0f,
         "500 ms"},
        {Open::click, "Output", ParameterIDs::output, 0.0f, "-1e-1", juce::KeyPress::returnKey, -0.1f, "-0.1 dB"},
    };

    GuiTest::ScopedTestClock clock;

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.open == Open::click ? "click " : "double-click ") + c.slider + ", \"" + c.typed +
                     (c.key == juce::KeyPress::escapeKey ? "\", Escape" : "\", Return"));
        GuiTest::PanelFixture f(900, 660, true);
        f.setParameter(ParameterIDs::sync, 0.0f);
        f.setParameter(c.parameter, c.before);
        f.tick();
        GuiTest::HostGestureLog log(f.processor());

        auto& label = *f.readoutOf(c.slider);

        if (c.open == Open::click)
            f.click(f.centreOf(label));
        else
            f.doubleClick(f.centreOf(label));

        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getHighlightedText(), editor->getText()) << "everything is selected";

        // Typed over the selection, as a person types; nothing typed deletes it.
        if (juce::String(c.typed).isEmpty())
            f.key(juce::KeyPress(juce::KeyPress::backspaceKey));
        else
            f.type(c.typed);

        EXPECT_EQ(editor->getText(), juce::String(c.typed));
        f.key(juce::KeyPress(c.key));
        GuiTest::PanelFixture::pumpUntil([&label] { return label.getCurrentTextEditor() == nullptr; });
        f.tick();

        EXPECT_EQ(label.getCurrentTextEditor(), nullptr);
        EXPECT_NEAR(f.parameter(c.parameter), c.written, 0.001);
        EXPECT_EQ(label.getText(), juce::String(c.shown));

        const auto changed = std::abs(c.written - c.before) > 0.0001f;
        EXPECT_EQ(f.processor().getUndoStepNames(),
                  changed ? juce::StringArray("Edit Halvorine Value") : juce::StringArray());
        const std::vector<juce::String> oneTouch{"begin", "value", "end"};
        EXPECT_EQ(log.entriesFor(c.parameter), changed ? oneTouch : std::vector<juce::String>());
    }
}

// Return with the shown text re-applies it: 500.4 ms becomes 500 ms in one step; shown exactly, nothing more.
TEST_F(PanelReadouts, ReturnWithoutTypingReappliesTheShownText)
{
    fixture.setParameter(ParameterIDs::freeTimeMs, 500.4f);
    fixture.tick();
    EXPECT_EQ(readout("Free Time").getText(), "500 ms");

    for (int i = 0; i < 2; ++i)
    {
        open("Free Time");
        fixture.key(juce::KeyPress(juce::KeyPress::returnKey));
        GuiTest::PanelFixture::pumpUntil([this] { return readout("Free Time").getCurrentTextEditor() == nullptr; });
        EXPECT_NEAR(fixture.parameter(ParameterIDs::freeTimeMs), 500.0f, 0.001);
        EXPECT_EQ(fixture.processor().getUndoStepNames(), juce::StringArray("Edit Halvorine Value"));
    }
}

TEST_F(PanelReadouts, ClickingElsewhereCommitsTheTypedText)
{
    auto& editor = open("Mix");
    editor.selectAll();
    fixture.type("25");
    fixture.click(fixture.centreOf("ModeStop"));

    EXPECT_EQ(readout("Mix").getCurrentTextEditor(), nullptr);
    EXPECT_NEAR(fixture.parameter(ParameterIDs::mix), 25.0f, 0.001);
    EXPECT_EQ(readout("Mix").getText(), "25%");
}

// The editor's text used to keep the colour it was created with: the label hands its look's editing text
// colour to the editor before the panel recolours it, and with a look that edits in black (the older looks
// do) the shown value sat dark on the dark field. The default look here is made to edit in black.
TEST_F(PanelReadouts, OpenEditorTextIsReadable)
{
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto previous = look.findColour(juce::Label::textWhenEditingColourId);
    look.setColour(juce::Label::textWhenEditingColourId, juce::Colours::black);

    fixture.setParameter(ParameterIDs::mix, 88.0f);
    fixture.tick();
    auto& editor = open("Mix");
    editor.setHighlightedRegion({}); // the selection and the caret paint their own colours
    editor.setCaretVisible(false);

    const auto image = fixture.render();
    const auto area = fixture.panel().getLocalArea(&editor, editor.getLocalBounds()).reduced(3);
    // Near-white, not the field and not the accent outline.
    const auto bright = GuiTest::countPixels(
        image, area, [](juce::Colour c) { return c.getBrightness() > 0.6f && c.getSaturation() < 0.25f; });
    const auto field = GuiTest::pixel(image, area.getX() + 3, area.getCentreY());

    EXPECT_GT(bright, 10) << "typed text shows light on the dark field";
    EXPECT_TRUE(GuiTest::near(field, juce::Colour(0xff0a0f14), 6)) << field.toDisplayString(true);
    GuiTest::writePng(image, GuiTest::outputFolder().getChildFile("panel-readout-open.png"));
    look.setColour(juce::Label::textWhenEditingColourId, previous);

    fixture.key(juce::KeyPress(juce::KeyPress::escapeKey));
    GuiTest::PanelFixture::pumpUntil([this] { return readout("Mix").getCurrentTextEditor() == nullptr; });
}
