// The panel builds what the views read and hands it to the view objects, which keep their own state.
#include "HalvorineGUI.h"
#include "ModeSettings.h"
#include "PanelMaths.h"

// Gathers what a view needs for one call, so the views never read the processor themselves through
// it. textsForMode names the mode whose texts are wanted; -1 matches none of the tests below, so
// advanceViews and makePictureKey, which paint nothing, skip building them.
ViewContext HalvorineGUI::makeViewContext(int textsForMode) const
{
    const auto& display = getDisplayState();
    const auto bpm = static_cast<double>(display.getHostBpm());
    ViewContext context{display};
    context.scale = scaled(1.0f);
    context.powered = processor.rawParameter(ParamIndex::power) >= 0.5f;
    // The parameter arrives as a float; it is rounded and then held to 0 to 5, the cases
    // withModeView handles.
    context.mode = juce::jlimit(0, 5, roundParameterToInt(processor.rawParameter(ParamIndex::mode)));

    auto& raw = context.parameters;
    raw.sync = processor.rawParameter(ParamIndex::sync);
    raw.timeDivision = processor.rawParameter(ParamIndex::timeDivision);
    raw.freeTimeMs = processor.rawParameter(ParamIndex::freeTimeMs);
    raw.rate = processor.rawParameter(ParamIndex::rate);
    raw.stutterRateDivision = processor.rawParameter(ParamIndex::stutterRateDivision);
    raw.loopSync = processor.rawParameter(ParamIndex::loopSync);
    raw.loopFreeTimeMs = processor.rawParameter(ParamIndex::loopFreeTimeMs);
    raw.tapeDirection = processor.rawParameter(ParamIndex::tapeDirection);
    raw.triggerMode = processor.rawParameter(ParamIndex::triggerMode);
    raw.trigger = processor.rawParameter(ParamIndex::trigger);

    context.shapeValue = shapeSlider.getValue();
    context.windowSeconds = PanelMaths::windowSeconds(raw.sync, raw.timeDivision, raw.freeTimeMs, bpm);
    // Takes the window length set just above, so these two lines must stay in this order.
    context.barSpanSeconds = PanelMaths::barSpanSeconds(context.windowSeconds, bpm);
    context.playEnvelope = tapeView.playEnvelope;

    // Only the views that show the window and the slice as text get them, and only when painted.
    if (textsForMode == 1 || textsForMode == 3 || textsForMode == 4)
        context.timeText = getTimeDisplayText();

    if (textsForMode == 3 || textsForMode == 4)
        context.sliceText = getSliceDivisionText();

    return context;
}

// Five views advance on each call, whichever mode is shown, and share one context and one time
// reading so that they step together.
void HalvorineGUI::advanceViews()
{
    const auto context = makeViewContext(-1);
    const auto now = nowMs();
    reverseView.advance(context, now);
    stutterView.advance(context, now);
    repeatView.advance(context, now);
    warpView.advance(context, now);
    tapeView.advance(context, now);

    // The Slow view's period anchor only lives while its mode is shown.
    if (context.mode != 0)
        slowView.clearAnchor();
}

// Panel is deduced as const or non-const, so this one switch serves both the const makePictureKey
// and paintModeView, whose views may change while they paint. A mode outside 0 to 5 visits
// nothing.
template <typename Panel, typename Visit>
void HalvorineGUI::withModeView(Panel& panel, int mode, Visit&& visit)
{
    switch (mode)
    {
    case 0:
        visit(panel.slowView);
        break;
    case 1:
        visit(panel.reverseView);
        break;
    case 2:
        visit(panel.tapeView);
        break;
    case 3:
        visit(panel.stutterView);
        break;
    case 4:
        visit(panel.repeatView);
        break;
    case 5:
        visit(panel.warpView);
        break;
    default:
        break;
    }
}

// Collects the values the shown picture depends on, in a fixed order, and then lets the view add
// its own. repaintWhatChanged compares the result with the key of the last frame, so a value that
// is drawn but left out of the key would not bring about a repaint when it changes.
PictureKey HalvorineGUI::makePictureKey(int mode) const
{
    const auto context = makeViewContext(-1);
    const auto& display = context.display;
    const auto& raw = context.parameters;
    // The same rectangle that paintDisplayContents hands to the view, so a moved or resized screen
    // changes the key.
    const auto screen =
        PanelMaths::screenRect(PanelMaths::displayLayout(displayArea, context.scale).screenArea, context.scale);
    PictureKey key;

    // What every view reads from the panel: the texts a paint gets are made from these too.
    key.add(mode)
        .add(context.powered)
        .add(context.scale)
        .add(screen.getX())
        .add(screen.getY())
        .add(screen.getWidth())
        .add(screen.getHeight());
    key.add(raw.sync)
        .add(raw.timeDivision)
        .add(raw.freeTimeMs)
        .add(raw.rate)
        .add(raw.stutterRateDivision)
        .add(raw.loopSync)
        .add(raw.loopFreeTimeMs)
        .add(raw.tapeDirection)
        .add(raw.triggerMode)
        .add(raw.trigger);
    key.add(context.shapeValue)
        .add(context.windowSeconds)
        .add(context.barSpanSeconds)
        .add(display.getHostBpm())
        .add(display.getQuarterNotesPerBar())
        .add(display.getHostIsPlaying());

    withModeView(*this, mode, [&](const auto& view) { view.addPictureKey(key, context); });
    return key;
}

void HalvorineGUI::paintModeView(juce::Graphics& g, juce::Rectangle<float> r, int mode)
{
    // Passing the mode here, not -1, is what fills in the texts: mode 3 gets both, mode 1 only the
    // time, mode 0 neither.
    const auto context = makeViewContext(mode);

    withModeView(*this, mode, [&](auto& view) { view.paint(g, r, context); });
}
