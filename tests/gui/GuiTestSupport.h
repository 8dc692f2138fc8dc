#pragma once

// The GUI test harness: a panel on the heap over a live processor, optionally on an Xvfb desktop so mouse,
// wheel and keys go through the real window peer; deterministic ticks and a test clock; rendering to images
// and PNG files; pixel helpers; a log of the change gestures a host would see. No gtest in here: the snapshot
// program uses it too.
#include "HalvorineAudioProcessor.h"
#include "HalvorineGUI.h"
#include "PanelClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// White-box access to the panel for tests and the snapshot program.
struct HalvorineGUITestAccess
{
    // One tick of the 50 ms refresh, called by the test instead of the real timer.
    static void tick(HalvorineGUI& panel) { panel.timerCallback(); }
    static void stopRealTimer(HalvorineGUI& panel) { panel.stopTimer(); }
    static bool isRealTimerRunning(HalvorineGUI& panel) { return panel.isTimerRunning(); }
    static bool refreshingDivisions(const HalvorineGUI& panel) { return panel.refreshingDivisions; }
    static bool refreshingButtons(const HalvorineGUI& panel) { return panel.refreshingButtons; }
    static const BrandLogoSimple& logo(const HalvorineGUI& panel) { return panel.logo; }

    // The views of the six modes, what the panel hands them, one tick of all of them, and one view painted as the
    // display paints the mode on screen (0 Slow ... 5 Warp).
    static SlowView& slowView(HalvorineGUI& panel) { return panel.slowView; }
    static ReverseView& reverseView(HalvorineGUI& panel) { return panel.reverseView; }
    static TapeView& tapeView(HalvorineGUI& panel) { return panel.tapeView; }
    static StutterView& stutterView(HalvorineGUI& panel) { return panel.stutterView; }
    static RepeatView& repeatView(HalvorineGUI& panel) { return panel.repeatView; }
    static WarpView& warpView(HalvorineGUI& panel) { return panel.warpView; }
    static ViewContext viewContext(const HalvorineGUI& panel, int textsForMode = -1)
    {
        return panel.makeViewContext(textsForMode);
    }
    static void advanceViews(HalvorineGUI& panel) { panel.advanceViews(); }
    static void paintView(HalvorineGUI& panel, juce::Graphics& g, juce::Rectangle<float> area, int mode)
    {
        panel.paintModeView(g, area, mode);
    }

    // The layout's rectangles.
    static juce::Rectangle<float>& displayArea(HalvorineGUI& panel) { return panel.displayArea; }
    static juce::Rectangle<float>& controlsArea(HalvorineGUI& panel) { return panel.controlsArea; }
    static juce::Rectangle<float> firstCaptionArea(const HalvorineGUI& panel) { return panel.firstCaptionArea; }
    static juce::Rectangle<float> secondCaptionArea(const HalvorineGUI& panel) { return panel.secondCaptionArea; }
    static juce::Rectangle<float> shapeCaptionArea(const HalvorineGUI& panel) { return panel.shapeCaptionArea; }
    static juce::Rectangle<float> playModeCaptionArea(const HalvorineGUI& panel) { return panel.playModeCaptionArea; }
};

namespace GuiTest
{
// Sets the panel clock for its lifetime, so animations advance only as the test says.
class ScopedTestClock
{
public:
    explicit ScopedTestClock(double startMs = 100000.0) { PanelClock::setTestTime(startMs); }
    ~ScopedTestClock() { PanelClock::clearTestTime(); }
    void advance(double ms) { PanelClock::advanceTestTime(ms); }
    double now() const { return PanelClock::nowMs(); }

    JUCE_DECLARE_NON_COPYABLE(ScopedTestClock)
};

// Counts the panel's questions whether its window is hidden, passing each on to the question it had, for as long as it
// lives; the panel gets its own question back afterwards.
class CountedWindowQuestions
{
public:
    explicit CountedWindowQuestions(HalvorineGUI& panelToWatch) : panel(panelToWatch), ask(panelToWatch.isWindowHidden)
    {
        panel.isWindowHidden = [this]
        {
            ++questions;
            return ask != nullptr && ask();
        };
    }

    ~CountedWindowQuestions() { panel.isWindowHidden = ask; }

    int count() const noexcept { return questions; }

private:
    HalvorineGUI& panel;
    std::function<bool()> ask;
    int questions = 0;

    JUCE_DECLARE_NON_COPYABLE(CountedWindowQuestions)
};

// What a host sees of the parameters: values and change gestures, from any thread, in order.
class HostGestureLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit HostGestureLog(juce::AudioProcessor& processor);
    ~HostGestureLog() override;

    // Entries read "begin <id>", "end <id>" and "value <id>" (the ID of the parameter).
    std::vector<juce::String> entries() const;
    // The entries for one parameter, without its ID: "begin", "value", "end".
    std::vector<juce::String> entriesFor(const juce::String& parameterId) const;
    void clear();

private:
    void parameterValueChanged(int parameterIndex, float newValue) override;
    void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;
    juce::String idOf(int parameterIndex) const;

    juce::AudioProcessor& processor;
    mutable std::mutex lock;
    std::vector<juce::String> log;
};

// A live processor and a panel over it, both on the heap (the panel holds several hundred KB of view state).
// The real timer is stopped: tests tick by hand. With onDesktop the panel gets a window on the Xvfb desktop;
// keep one such window open at a time where keys matter, since the keyboard focus follows the newest window.
class PanelFixture
{
public:
    explicit PanelFixture(int width = 900, int height = 660, bool onDesktop = false);
    ~PanelFixture();

    HalvorineAudioProcessor& processor() { return *processorPtr; }
    HalvorineGUI& panel() { return *panelPtr; }

    void setSize(int width, int height);
    // Closes the panel as an editor closing would, whatever the mouse is doing; the processor stays.
    void closePanel();
    // A new panel over the same processor, as an editor opening again (off the desktop).
    void openPanel(int width = 900, int height = 660);
    bool hasPanel() const { return panelPtr != nullptr; }
    void tick(int count = 1);

    // Parameter writes as the host would make them (message thread, no gesture, no undo step).
    void setParameter(const juce::String& parameterId, float plainValue);
    float parameter(const juce::String& parameterId) const;

    // A child by component name (sliders, buttons, boxes have unique names); nullptr when none matches.
    juce::Component* find(const juce::String& componentName) const;
    template <typename T> T& get(const juce::String& componentName) const
    {
        auto* c = dynamic_cast<T*>(find(componentName));
        jassert(c != nullptr);
        return *c;
    }
    // The value read-out of a slider found by name.
    juce::Label* readoutOf(const juce::String& sliderName) const;
    // Every child that is visible, with its name (or its class when unnamed).
    std::vector<juce::Component*> visibleChildren() const;

    //==============================================================================
    // Input through the window peer (the panel must be on the desktop). Positions are in panel coordinates.
    juce::ComponentPeer& peer() const;
    void mouseMove(juce::Point<float> position);
    void mouseDown(juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void mouseDrag(juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void mouseUp(juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void click(juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void doubleClick(juce::Point<float> position);
    void drag(juce::Point<float> from, juce::Point<float> to, int steps = 8);
    void wheel(juce::Point<float> position, float deltaY);
    bool key(const juce::KeyPress& keyPress);
    void type(const juce::String& text);

    // The centre of a child in panel coordinates.
    juce::Point<float> centreOf(const juce::Component& component) const;
    juce::Point<float> centreOf(const juce::String& componentName) const;

    // Lets the message loop run (for asynchronous work such as parameter-change dispatch).
    static void pumpMessages(int milliseconds = 20);
    // Runs the message loop until the condition holds (a text editor's Return and Escape, a button's keyboard
    // click and attachments fed from other threads all arrive as messages), for at most a second.
    static bool pumpUntil(const std::function<bool()>& condition);

    //==============================================================================
    juce::Image render(float scale = 1.0f) const;

private:
    juce::int64 nextEventTime(int stepMs);

    std::unique_ptr<HalvorineAudioProcessor> processorPtr;
    std::unique_ptr<HalvorineGUI> panelPtr;
    juce::int64 eventTime = 0;
    juce::ModifierKeys buttonsDown;

    JUCE_DECLARE_NON_COPYABLE(PanelFixture)
};

//==============================================================================
// Rendering and pixels.
bool writePng(const juce::Image& image, const juce::File& file);
juce::File outputFolder(); // build folder for test pictures (HALVORINE_TEST_OUTPUT_DIR or the temp folder)
juce::Colour pixel(const juce::Image& image, int x, int y);
int countPixels(const juce::Image& image, juce::Rectangle<int> area, const std::function<bool(juce::Colour)>& test);
// Channel-wise closeness.
bool near(juce::Colour a, juce::Colour b, int tolerance = 8);
// A saturated cyan/teal, the family of the accent gradient.
bool isAccent(juce::Colour c);
} // namespace GuiTest
