#include "gui/GuiTestSupport.h"
#include "tools/WindowManagerAtoms.h"

namespace juce
{
// The framework's own one-message step (modal loops are off in this build, so there is no dispatch loop call).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// A bare Xvfb server has no window manager, so the window-manager atoms the framework looks up (without
// creating them) do not exist, and it then sets a property named by atom 0, which the server rejects and the
// X library answers by ending the process. Creating the atoms first, before the framework opens its display,
// gives the server what a desktop would have. Loaded at run time: the tests do not link X11 themselves.
struct XServerForTests
{
    XServerForTests()
    {
        if (!x11.open("libX11.so.6"))
            return;

        using OpenDisplay = void* (*)(const char*);
        using InternAtom = unsigned long (*)(void*, const char*, int);
        auto openDisplay = reinterpret_cast<OpenDisplay>(x11.getFunction("XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom>(x11.getFunction("XInternAtom"));

        if (openDisplay == nullptr || internAtom == nullptr)
            return;

        if ((display = openDisplay(nullptr)) != nullptr)
        {
            for (const auto* name : windowManagerAtomNames)
                internAtom(display, name, 0);

            // The connection stays open: a server whose last client leaves resets and forgets its atoms.
        }

        // Outside a standalone app the framework leaves X errors to the X library, which ends the process on
        // the first one. Windows closing and opening in quick succession (a dialog answered, the next shown)
        // can make the framework ask about a window the server has just destroyed, more often on a loaded
        // machine; a JUCE app ignores those, and so do the tests.
        using Handler = int (*)(void*, void*);
        using SetHandler = Handler (*)(Handler);

        if (auto setHandler = reinterpret_cast<SetHandler>(x11.getFunction("XSetErrorHandler")))
            setHandler([](void*, void*) { return 0; });
    }

    juce::DynamicLibrary x11;
    void* display = nullptr; // kept: a connection nothing points to counts as a leak under the sanitizers
};

const XServerForTests xServerForTests;
} // namespace

namespace GuiTest
{
//==============================================================================
HostGestureLog::HostGestureLog(juce::AudioProcessor& p) : processor(p)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener(this);
}

HostGestureLog::~HostGestureLog()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener(this);
}

juce::String HostGestureLog::idOf(int parameterIndex) const
{
    const auto& parameters = processor.getParameters();

    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[parameterIndex]))
        return withId->getParameterID();

    return juce::String(parameterIndex);
}

void HostGestureLog::parameterValueChanged(int parameterIndex, float)
{
    const std::lock_guard<std::mutex> guard(lock);
    log.push_back("value " + idOf(parameterIndex));
}

void HostGestureLog::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    const std::lock_guard<std::mutex> guard(lock);
    log.push_back((gestureIsStarting ? "begin " : "end ") + idOf(parameterIndex));
}

std::vector<juce::String> HostGestureLog::entries() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return log;
}

std::vector<juce::String> HostGestureLog::entriesFor(const juce::String& parameterId) const
{
    std::vector<juce::String> result;

    for (const auto& entry : entries())
        if (entry.fromFirstOccurrenceOf(" ", false, false) == parameterId)
            result.push_back(entry.upToFirstOccurrenceOf(" ", false, false));

    return result;
}

void HostGestureLog::clear()
{
    const std::lock_guard<std::mutex> guard(lock);
    log.clear();
}

//==============================================================================
PanelFixture::PanelFixture(int width, int height, bool onDesktop)
    : processorPtr(std::make_unique<HalvorineAudioProcessor>()),
      panelPtr(std::make_unique<HalvorineGUI>(*processorPtr)), eventTime(juce::Time::currentTimeMillis())
{
    HalvorineGUITestAccess::stopRealTimer(*panelPtr);
    panelPtr->setSize(width, height);

    if (onDesktop)
    {
        panelPtr->setOpaque(true);
        panelPtr->addToDesktop(0);
        panelPtr->setVisible(true);
        panelPtr->setTopLeftPosition(0, 0);
        // Starts the mouse away from every control, so the first move is a real entry.
        mouseMove({1.0f, 1.0f});
    }
}

PanelFixture::~PanelFixture()
{
    closePanel();
    processorPtr.reset();
}

void PanelFixture::closePanel()
{
    if (panelPtr == nullptr)
        return;

    if (panelPtr->isOnDesktop())
        panelPtr->removeFromDesktop();

    panelPtr.reset();
}

void PanelFixture::openPanel(int width, int height)
{
    closePanel();
    panelPtr = std::make_unique<HalvorineGUI>(*processorPtr);
    HalvorineGUITestAccess::stopRealTimer(*panelPtr);
    panelPtr->setSize(width, height);
}

void PanelFixture::setSize(int width, int height)
{
    panelPtr->setSize(width, height);
}

void PanelFixture::tick(int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (PanelClock::hasTestTime())
            PanelClock::advanceTestTime(50.0);

        HalvorineGUITestAccess::tick(*panelPtr);
    }
}

void PanelFixture::setParameter(const juce::String& parameterId, float plainValue)
{
    if (auto* parameter = processorPtr->apvts.getParameter(parameterId))
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
}

float PanelFixture::parameter(const juce::String& parameterId) const
{
    return processorPtr->getParameterValue(parameterId);
}

juce::Component* PanelFixture::find(const juce::String& componentName) const
{
    for (auto* child : panelPtr->getChildren())
        if (child->getName() == componentName)
            return child;

    return nullptr;
}

juce::Label* PanelFixture::readoutOf(const juce::String& sliderName) const
{
    if (auto* slider = dynamic_cast<juce::Slider*>(find(sliderName)))
        return panelPtr->valueLabelFor(*slider);

    return nullptr;
}

std::vector<juce::Component*> PanelFixture::visibleChildren() const
{
    std::vector<juce::Component*> result;

    for (auto* child : panelPtr->getChildren())
        if (child->isVisible())
            result.push_back(child);

    return result;
}

//==============================================================================
juce::ComponentPeer& PanelFixture::peer() const
{
    auto* p = panelPtr->getPeer();
    jassert(p != nullptr); // the fixture was made without onDesktop
    return *p;
}

juce::int64 PanelFixture::nextEventTime(int stepMs)
{
    eventTime += stepMs;
    return eventTime;
}

void PanelFixture::mouseMove(juce::Point<float> position)
{
    buttonsDown = {};
    peer().handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            nextEventTime(30));
}

void PanelFixture::mouseDown(juce::Point<float> position, juce::ModifierKeys modifiers)
{
    mouseMove(position);
    // The framework takes keyboard modifiers from its global state, not from the event.
    juce::ModifierKeys::currentModifiers = modifiers.withoutMouseButtons();
    buttonsDown = modifiers.withFlags(juce::ModifierKeys::leftButtonModifier);
    peer().handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, buttonsDown,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            nextEventTime(10));
}

void PanelFixture::mouseDrag(juce::Point<float> position, juce::ModifierKeys modifiers)
{
    buttonsDown = modifiers.withFlags(juce::ModifierKeys::leftButtonModifier);
    peer().handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, buttonsDown,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            nextEventTime(16));
}

void PanelFixture::mouseUp(juce::Point<float> position, juce::ModifierKeys modifiers)
{
    buttonsDown = {};
    peer().handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, modifiers.withoutMouseButtons(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            nextEventTime(10));
    juce::ModifierKeys::currentModifiers = {};
}

void PanelFixture::click(juce::Point<float> position, juce::ModifierKeys modifiers)
{
    // Far enough from any earlier click that the two never make a double-click.
    nextEventTime(2000);
    mouseDown(position, modifiers);
    mouseUp(position, modifiers);
}

void PanelFixture::doubleClick(juce::Point<float> position)
{
    nextEventTime(2000);
    mouseDown(position);
    mouseUp(position);
    mouseDown(position);
    mouseUp(position);
}

void PanelFixture::drag(juce::Point<float> from, juce::Point<float> to, int steps)
{
    nextEventTime(2000);
    mouseDown(from);

    for (int i = 1; i <= steps; ++i)
        mouseDrag(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));

    mouseUp(to);
}

void PanelFixture::wheel(juce::Point<float> position, float deltaY)
{
    mouseMove(position);
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    peer().handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, position, nextEventTime(500), details);
}

bool PanelFixture::key(const juce::KeyPress& keyPress)
{
    return peer().handleKeyPress(keyPress);
}

void PanelFixture::type(const juce::String& text)
{
    for (auto character : text)
        key(juce::KeyPress(static_cast<int>(character), juce::ModifierKeys(), character));
}

juce::Point<float> PanelFixture::centreOf(const juce::Component& component) const
{
    return panelPtr->getLocalArea(&component, component.getLocalBounds()).toFloat().getCentre();
}

juce::Point<float> PanelFixture::centreOf(const juce::String& componentName) const
{
    auto* component = find(componentName);
    jassert(component != nullptr);
    return component != nullptr ? centreOf(*component) : juce::Point<float>();
}

void PanelFixture::pumpMessages(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(juce::jmax(0, milliseconds));

    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}

bool PanelFixture::pumpUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 100 && !condition(); ++i)
        pumpMessages(10);

    return condition();
}

juce::Image PanelFixture::render(float scale) const
{
    return panelPtr->createComponentSnapshot(panelPtr->getLocalBounds(), true, scale);
}

//==============================================================================
bool writePng(const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream(file);

    if (!stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream(image, stream);
}

juce::File outputFolder()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable("HALVORINE_TEST_OUTPUT_DIR", {});
    auto folder = fromEnvironment.isNotEmpty()
                      ? juce::File(fromEnvironment)
                      : juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("halvorine-gui-tests");
    folder.createDirectory();
    return folder;
}

juce::Colour pixel(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y);
}

int countPixels(const juce::Image& image, juce::Rectangle<int> area, const std::function<bool(juce::Colour)>& test)
{
    area = area.getIntersection(image.getBounds());
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test(data.getPixelColour(x, y)))
                ++count;

    return count;
}

bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

bool isAccent(juce::Colour c)
{
    return c.getGreen() > 150 && c.getBlue() > 150 && c.getRed() < 130;
}
} // namespace GuiTest
