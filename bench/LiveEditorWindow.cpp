#include "LiveEditorWindow.h"

#include "gui/HostXWindow.h"
#include "gui/PaintCountingLook.h"
#include "gui/WindowPixels.h"

class LiveEditorWindow::Holder final : public juce::Component, private juce::ComponentListener
{
public:
    explicit Holder(juce::Component& editorToHold) : held(editorToHold)
    {
        setLookAndFeel(&look);
        setOpaque(true);
        addAndMakeVisible(held);
        held.addComponentListener(this);
        // Bounds in the parent include the component's transform: 900 x 660 scaled by 1.5 makes a
        // 1350 x 990 holder.
        setSize(held.getBoundsInParent().getWidth(), held.getBoundsInParent().getHeight());
    }

    ~Holder() override
    {
        held.removeComponentListener(this);
        removeChildComponent(&held);
        // The look is a member, destroyed after this body, so the component must let go of it
        // first.
        setLookAndFeel(nullptr);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

    PaintCountingLook look;

private:
    void componentMovedOrResized(juce::Component& component, bool, bool wasResized) override
    {
        // The editor's bounds in the window include the host's scale.
        if (wasResized)
            setSize(component.getBoundsInParent().getWidth(), component.getBoundsInParent().getHeight());
    }

    juce::Component& held;
};

LiveEditorWindow::LiveEditorWindow(juce::AudioProcessor& processor, int x, int y, float hostScale, bool inHostWindow)
    : editor(processor.createEditorIfNeeded())
{
    jassert(editor != nullptr);
    // Scaling comes before the holder is built, because its constructor takes its size from the
    // scaled bounds.
    if (hostScale != 1.0f)
        editor->setScaleFactor(hostScale);
    holder = std::make_unique<Holder>(*editor);

    if (inHostWindow)
    {
        // The host's window takes the largest size the editor may grow to; the editor's window sits at its top left.
        hostWindow = HostXWindow::make(juce::jmax(1600, holder->getWidth()), juce::jmax(1280, holder->getHeight()));
        holder->setTopLeftPosition(0, 0);
        holder->addToDesktop(0, reinterpret_cast<void*>(hostWindow));
    }
    else
    {
        holder->setTopLeftPosition(x, y);
        holder->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    }

    holder->setVisible(true);
}

LiveEditorWindow::LiveEditorWindow(juce::Point<int> size) : emptyContent(std::make_unique<juce::Component>())
{
    // The holder copies this size when constructed, so it must be set first.
    emptyContent->setSize(size.x, size.y);
    holder = std::make_unique<Holder>(*emptyContent);
    hostWindow = HostXWindow::make(juce::jmax(1600, size.x), juce::jmax(1280, size.y));
    holder->setTopLeftPosition(0, 0);
    holder->addToDesktop(0, reinterpret_cast<void*>(hostWindow));
    holder->setVisible(true);
}

LiveEditorWindow::~LiveEditorWindow()
{
    // The holder goes first: it refers to the held component and its window sits inside the
    // host's. The processor must then hear of the editor's end while the editor still exists. The
    // host window, zero when none was made, goes last.
    holder.reset();
    if (editor != nullptr)
        editor->processor.editorBeingDeleted(editor.get());
    editor.reset();

    if (hostWindow != 0)
        HostXWindow::destroy(hostWindow);
}

void LiveEditorWindow::setHiddenByHost(bool hidden)
{
    jassert(hostWindow != 0);

    if (hidden)
        HostXWindow::hide(hostWindow);
    else
        HostXWindow::show(hostWindow);
}

LiveEditorWindow::Painted LiveEditorWindow::getPainted() const noexcept
{
    return {holder->look.paints, holder->look.pixels};
}

juce::Image LiveEditorWindow::grab() const
{
    return readWindowPixels(*holder);
}
