/*
 * Builds the plug-in window and keeps its size in step with the processor, which holds the saved
 * width, height and a flag telling whether they are set. applySizeLimits reads them to size the
 * window, or fills them with the default when the flag is clear; resized lays out the children and
 * writes user resizes back. A new scale preset clears the flag, so the same path yields a fresh
 * default.
 */
#include "HalvorineAudioProcessorEditor.h"

#include "EditorSizing.h"
#include "WindowVisibility.h"

namespace
{
// One value for the whole process, so an injected area applies to every editor until it is reset.
std::optional<juce::Rectangle<int>>& userAreaForTesting()
{
    static std::optional<juce::Rectangle<int>> area;
    return area;
}
} // namespace

// Defined here so that the processor's own sources never include an editor header.
juce::AudioProcessorEditor* HalvorineAudioProcessor::createEditor()
{
    return new HalvorineAudioProcessorEditor(*this);
}

HalvorineAudioProcessorEditor::HalvorineAudioProcessorEditor(HalvorineAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor(processorToEdit), audioProcessor(processorToEdit), pluginInfo(makePluginInfo()),
      gui(processorToEdit)
{
    setResizable(true, true);

    menuBar.setPresettableProcessor(&audioProcessor);
    menuBar.setPluginInfo(pluginInfo);
    menuBar.showSettingsButton();
    // Read before applySizeLimits runs below, because the default size depends on it.
    guiScalePreset = menuBar.getDefaultGuiScaleIndex();
    menuBar.setGuiScaleIndex(guiScalePreset);
    // Installed after the first index is set, so that setting cannot reach the handler during
    // construction.
    menuBar.setOnGuiScalePresetChanged([this](MenuBar::GuiScalePreset preset) { handleGuiScalePresetChanged(preset); });

    addAndMakeVisible(gui);
    addAndMakeVisible(menuBar);

    // Many hosts close a plug-in's window by hiding it and keep the editor: hidden, it should cost nothing. The panel
    // keeps track of it for both children.
    gui.isWindowHidden = [this] { return WindowVisibility::isHidden(*this); };
    gui.onHiddenChanged = [this](bool hidden) { menuBar.setWindowHidden(hidden); };
    menuBar.isWindowHidden = [this] { return gui.checkWindowHidden(); };

    applySizeLimits();
}

HalvorineAudioProcessorEditor::~HalvorineAudioProcessorEditor()
{
    // The hooks capture this editor, and the panel's also uses the menu bar, which is destroyed
    // before the panel. Cleared here, while all members still exist, they cannot fire during
    // teardown.
    menuBar.isWindowHidden = nullptr;
    gui.isWindowHidden = nullptr;
    gui.onHiddenChanged = nullptr;
}

void HalvorineAudioProcessorEditor::setDisplayUserAreaForTesting(std::optional<juce::Rectangle<int>> userArea)
{
    userAreaForTesting() = userArea;
}

juce::Rectangle<int> HalvorineAudioProcessorEditor::getDisplayUserArea()
{
    if (const auto& injected = userAreaForTesting())
        return *injected;

    const auto& displays = juce::Desktop::getInstance().getDisplays();

    // While the editor is being built it has no place on screen yet, and the display list would then
    // answer with its last display rather than the main one.
    const auto* holding = getPeer() != nullptr ? displays.getDisplayForRect(getScreenBounds()) : nullptr;

    const auto* primary = displays.getPrimaryDisplay();
    const auto holdingArea = holding != nullptr ? holding->userArea : juce::Rectangle<int>();
    const auto primaryArea = primary != nullptr ? primary->userArea : juce::Rectangle<int>();

    return EditorSizing::chooseUserArea(holding != nullptr ? &holdingArea : nullptr,
                                        primary != nullptr ? &primaryArea : nullptr, displays.getTotalBounds(true));
}

juce::Rectangle<int> HalvorineAudioProcessorEditor::computeDefaultSize()
{
    return EditorSizing::computeDefaultSize(getDisplayUserArea(), pluginInfo, guiScalePreset);
}

void HalvorineAudioProcessorEditor::applySizeLimits()
{
    // Setting the bounds below can call resized. The flag stops it from storing a size that was
    // only clamped to this display, so a larger saved size survives a visit to a small screen.
    const juce::ScopedValueSetter<bool> applying(isApplyingSizeLimits, true);

    const auto defaultSize = computeDefaultSize();
    const auto limits = EditorSizing::computeSizeLimits(getDisplayUserArea(), pluginInfo);
    const auto saved = EditorSizing::clampStoredSize(audioProcessor.savedWindowWidth.load(),
                                                     audioProcessor.savedWindowHeight.load(), limits);

    setResizable(true, true);
    setResizeLimits(limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio(EditorSizing::aspectOf(pluginInfo));

    auto size = juce::Point<int>(defaultSize.getWidth(), defaultSize.getHeight());

    if (audioProcessor.savedWindowSizeSet.load())
    {
        size = saved;
    }
    else
    {
        // The flag is raised last, so a thread that sees it go true finds both sizes already
        // written.
        audioProcessor.savedWindowWidth.exchange(static_cast<float>(size.x));
        audioProcessor.savedWindowHeight.exchange(static_cast<float>(size.y));
        audioProcessor.savedWindowSizeSet.exchange(true);
    }

    setBounds(getX(), getY(), size.x, size.y);
}

void HalvorineAudioProcessorEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The panel takes what the rounded bar leaves, so the two always add up to h: at a height of
    // 540 and a share of 0.05, 27 and 513.
    const int barHeight = EditorSizing::menuBarHeight(h, pluginInfo);

    menuBar.setBounds(0, 0, w, barHeight);
    gui.setBounds(0, barHeight, w, h - barHeight);

    if (!isApplyingSizeLimits && EditorSizing::isStorableSize(w, h, pluginInfo))
    {
        audioProcessor.savedWindowWidth.exchange(static_cast<float>(w));
        audioProcessor.savedWindowHeight.exchange(static_cast<float>(h));
        audioProcessor.savedWindowSizeSet.exchange(true);
    }
}

void HalvorineAudioProcessorEditor::handleGuiScalePresetChanged(MenuBar::GuiScalePreset preset)
{
    guiScalePreset = preset;
    menuBar.setGuiScaleIndex(preset);
    // Must come before applySizeLimits, which would otherwise restore the saved size and ignore
    // the new preset.
    audioProcessor.savedWindowSizeSet.exchange(false);
    applySizeLimits();
    // Setting the bounds does not call resized when the size is unchanged, so the layout is run
    // here in any case. The applying flag is down again by now, so a storable size is also saved.
    resized();
    repaint();
}
