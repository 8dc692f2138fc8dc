// The editor in a process whose X error handler is a host's that takes every error as fatal. The framework asks
// the X server about windows it does not own (the host's, the window manager's), which may be gone by the time
// the server answers; inside a plug-in it installs no error handler of its own, so such an error used to reach
// the host's handler and could end the host. These tests stand in for the host: its handler records each error
// instead of ending the process, and the test's own connection to the server plays the host's.
#include "HalvorineAudioProcessorEditor.h"
#include "gui/GuiTestSupport.h"
#include "gui/HostXWindow.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

// The X headers define names the framework uses (None, Bool, Status...), so they come last. The framework's own
// declarations give the display it opened and the window queries it makes.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// The host's connection to the server (HostXWindow's), and the error handler it installs for the process.
class HostConnection
{
public:
    HostConnection() : display(static_cast<Display*>(HostXWindow::display()))
    {
        if (x11.open("libX11.so.6"))
        {
            setErrorHandler = reinterpret_cast<decltype(setErrorHandler)>(x11.getFunction("XSetErrorHandler"));
            getWindowAttributes =
                reinterpret_cast<decltype(getWindowAttributes)>(x11.getFunction("XGetWindowAttributes"));
            sync = reinterpret_cast<decltype(sync)>(x11.getFunction("XSync"));
        }
    }

    bool isOpen() const
    {
        return display != nullptr && setErrorHandler != nullptr && getWindowAttributes != nullptr && sync != nullptr;
    }

    // A window that was there and is not any more.
    static ::Window makeGoneWindow()
    {
        const auto w = HostXWindow::make(10, 10);
        HostXWindow::destroy(w);
        return w;
    }

    // A request of the host's own that fails (BadWindow), answered before this returns.
    void failOnce(::Window gone)
    {
        XWindowAttributes attributes;
        getWindowAttributes(display, gone, &attributes);
        sync(display, False);
    }

    XErrorHandler currentHandler()
    {
        const auto current = setErrorHandler(nullptr);
        setErrorHandler(current);
        return current;
    }

    Display* const display;
    XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;

private:
    juce::DynamicLibrary x11;
    Status (*getWindowAttributes)(Display*, ::Window, XWindowAttributes*) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
};

HostConnection& host()
{
    static HostConnection connection;
    return connection;
}

// What the host's handler was handed: the connection and the error of each call.
struct SeenError
{
    Display* display;
    int code;
};

std::vector<SeenError>& seenByHost()
{
    static std::vector<SeenError> seen;
    return seen;
}

int hostHandler(Display* display, XErrorEvent* event)
{
    seenByHost().push_back({display, event->error_code});
    return 0;
}

Display* frameworkDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

int countSeenOn(Display* display)
{
    int n = 0;
    for (const auto& e : seenByHost())
        n += e.display == display ? 1 : 0;
    return n;
}

void pump()
{
    for (int i = 0; i < 50; ++i)
        juce::dispatchNextMessageOnSystemQueue(true);
}

// The process as a host runs it: the host's handler installed before any editor opens, put back afterwards.
class EditorXErrors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host().isOpen());
        ASSERT_NE(frameworkDisplay(), nullptr);
        seenByHost().clear();
        before = host().setErrorHandler(hostHandler);
    }

    void TearDown() override { host().setErrorHandler(before); }

    XErrorHandler before = nullptr;
};

// An editor as a host holds it: on its own window, or inside a window of the host's.
class OpenEditor
{
public:
    explicit OpenEditor(HalvorineAudioProcessor& processor, ::Window hostWindow = 0)
        : editor(std::make_unique<HalvorineAudioProcessorEditor>(processor))
    {
        editor->setTopLeftPosition(0, 0);
        editor->addToDesktop(0, hostWindow != 0 ? reinterpret_cast<void*>(hostWindow) : nullptr);
        editor->setVisible(true);
        pump();
    }

    ~OpenEditor() { close(); }

    void close()
    {
        editor.reset();
        pump();
    }

    ::Window window() const { return reinterpret_cast<::Window>(editor->getPeer()->getNativeHandle()); }

    // One tick of the panel, as its timer makes them; answers how often it asked whether its window is hidden.
    int tick()
    {
        const GuiTest::CountedWindowQuestions questions(editor->getPanel());
        HalvorineGUITestAccess::tick(editor->getPanel());
        return questions.count();
    }

private:
    std::unique_ptr<HalvorineAudioProcessorEditor> editor;
};

// The framework's XEmbed focus handling walks up from the window that has the input focus (XQueryTree), and the
// window manager may have destroyed that window by then: the same walk, on a window that is gone.
bool frameworkWalksUpFrom(::Window gone, ::Window editorWindow)
{
    return juce::XWindowSystem::getInstance()->isParentWindowOf(editorWindow, gone);
}
} // namespace

TEST_F(EditorXErrors, AnErrorOnTheEditorsConnectionNeverReachesTheHostWhileOneOnTheHostsStillDoes)
{
    HalvorineAudioProcessor processor;
    const auto gone = HostConnection::makeGoneWindow();

    {
        OpenEditor editor(processor);
        EXPECT_FALSE(frameworkWalksUpFrom(gone, editor.window()));
        EXPECT_EQ(countSeenOn(frameworkDisplay()), 0) << "the framework's error reached the host's handler";

        host().failOnce(gone);
        ASSERT_EQ(countSeenOn(host().display), 1) << "the host's own error is the host's";
        EXPECT_EQ(seenByHost().back().code, BadWindow);
    }

    EXPECT_EQ(host().currentHandler(), hostHandler);
}

// A host that destroys its window before it closes the editor has destroyed the editor's window with it; the
// editor's panel still asks about its window, and the framework destroys it again once the editor is gone.
TEST_F(EditorXErrors, AHostThatDestroysItsWindowFirstSeesNoErrorOfOursAndGetsItsHandlerBack)
{
    HalvorineAudioProcessor processor;
    const auto hostWindow = HostXWindow::make(1100, 900);

    {
        OpenEditor editor(processor, hostWindow);
        HostXWindow::destroy(hostWindow);

        // Automation moves the mode: the panel has something new to show, so it asks whether its window shows.
        processor.setParameterValue(ParameterIDs::mode, 3.0f, true);
        EXPECT_EQ(editor.tick(), 1);
        pump();
    }

    pump();
    EXPECT_EQ(countSeenOn(frameworkDisplay()), 0) << "the framework's error reached the host's handler";
    EXPECT_EQ(host().currentHandler(), hostHandler);
}

TEST_F(EditorXErrors, EditorsOpenedAndClosedInAnyOrderLeaveTheHandlerTheProcessHad)
{
    // Steps: +n opens editor n, -n closes it.
    const std::vector<std::vector<int>> orders{{+1, -1}, {+1, +2, -1, -2}, {+1, +2, -2, -1}, {+1, -1, +2, +3, -3, -2}};
    const auto gone = HostConnection::makeGoneWindow();

    for (const auto& order : orders)
    {
        HalvorineAudioProcessor processor;
        std::map<int, std::unique_ptr<OpenEditor>> editors;

        for (const auto step : order)
        {
            if (step > 0)
                editors[step] = std::make_unique<OpenEditor>(processor);
            else
                editors.erase(-step);

            if (editors.empty())
            {
                EXPECT_EQ(host().currentHandler(), hostHandler) << "after step " << step;
                continue;
            }

            // Still covered while any editor is open; the host's own errors still reach the host.
            const auto seenBefore = countSeenOn(host().display);
            EXPECT_FALSE(frameworkWalksUpFrom(gone, editors.begin()->second->window()));
            host().failOnce(gone);
            EXPECT_EQ(countSeenOn(frameworkDisplay()), 0) << "after step " << step;
            EXPECT_EQ(countSeenOn(host().display), seenBefore + 1) << "after step " << step;
        }
    }
}

namespace
{
// Another plug-in's handler, installed after ours while an editor was open: it passes on what it does not take.
XErrorHandler belowTheLaterHandler = nullptr;
int laterHandlerCalls = 0;

int laterHandler(Display* display, XErrorEvent* event)
{
    ++laterHandlerCalls;
    return belowTheLaterHandler != nullptr ? belowTheLaterHandler(display, event) : 0;
}
} // namespace

TEST_F(EditorXErrors, AHandlerInstalledAfterOursStaysAndOursStillPassesErrorsOnBelowIt)
{
    HalvorineAudioProcessor processor;
    const auto gone = HostConnection::makeGoneWindow();
    laterHandlerCalls = 0;

    {
        OpenEditor editor(processor);
        belowTheLaterHandler = host().setErrorHandler(laterHandler);
        ASSERT_NE(belowTheLaterHandler, hostHandler);
    }

    EXPECT_EQ(host().currentHandler(), laterHandler) << "the later handler is left in place";

    // The chain later -> ours -> host still holds, with no editor open and with one open again.
    for (const auto withEditor : {false, true})
    {
        std::unique_ptr<OpenEditor> editor;
        if (withEditor)
            editor = std::make_unique<OpenEditor>(processor);

        const auto seenBefore = countSeenOn(host().display);
        host().failOnce(gone);
        EXPECT_EQ(countSeenOn(host().display), seenBefore + 1) << "the host's error passed through ours";

        if (editor != nullptr)
        {
            const auto callsBefore = laterHandlerCalls;
            EXPECT_FALSE(frameworkWalksUpFrom(gone, editor->window()));
            EXPECT_EQ(laterHandlerCalls, callsBefore + 1) << "ours stayed under the later handler";
            EXPECT_EQ(countSeenOn(frameworkDisplay()), 0);
        }
    }

    // The other plug-in goes and puts ours back: the next editor to close leaves the process as it was.
    host().setErrorHandler(belowTheLaterHandler);
    {
        OpenEditor editor(processor);
    }
    EXPECT_EQ(host().currentHandler(), hostHandler);
}
