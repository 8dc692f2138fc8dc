/*
 * Lays out and runs the strip at the top of the editor, keeping the preset label and the undo and
 * redo buttons in step with the processor by polling. A tick compares what the buttons show with
 * what the processor reports and leaves them alone when the two agree. Clicks go to the processor
 * or open a popup, whose result comes back later through a handler. The chosen display size lives
 * in guiScaleIndex, is written to guiSettings when auto-save is on, and reaches the owner through
 * onGuiScalePresetChanged.
 */
#include "MenuBar.h"

#include "AsyncPopups.h"

namespace
{
// The settings gear: a body of radius 7.2 with six rounded teeth reaching 9.8 and a hole of radius 3.6.
const char* const gearSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="#D1D1D1"><path d=")"
    "M19.2 12A7.2 7.2 0 1 1 4.8 12A7.2 7.2 0 1 1 19.2 12Z"
    "M15.6 12A3.6 3.6 0 1 0 8.4 12A3.6 3.6 0 1 0 15.6 12Z"
    "M18.42 13.68L20.76 15.03Q21.36 15.38 21.01 15.99L19.96 17.81Q19.61 18.42 19.01 18.07L16.67 16.72Z"
    "M13.75 18.40L13.75 21.10Q13.75 21.80 13.05 21.80L10.95 21.80Q10.25 21.80 10.25 21.10L10.25 18.40Z"
    "M7.33 16.72L4.99 18.07Q4.39 18.42 4.04 17.81L2.99 15.99Q2.64 15.38 3.24 15.03L5.58 13.68Z"
    "M5.58 10.32L3.24 8.97Q2.64 8.62 2.99 8.01L4.04 6.19Q4.39 5.58 4.99 5.93L7.33 7.28Z"
    "M10.25 5.60L10.25 2.90Q10.25 2.20 10.95 2.20L13.05 2.20Q13.75 2.20 13.75 2.90L13.75 5.60Z"
    "M16.67 7.28L19.01 5.93Q19.61 5.58 19.96 6.19L21.01 8.01Q21.36 8.62 20.76 8.97L18.42 10.32Z"
    R"("/></svg>)";

const juce::String presetMenuArrow =
    juce::String("  ") + juce::String::charToString(static_cast<juce::juce_wchar>(0x25be));

// The hole's circle runs against the body's direction, so the SVG default fill rule leaves it
// open. The result is null when the markup cannot be parsed, and the constructor then falls back
// on the gear that IconButton draws itself.
std::unique_ptr<juce::Drawable> makeGearDrawable()
{
    if (const auto xml = juce::parseXML(juce::String(gearSvg)))
        return juce::Drawable::createFromSVG(*xml);

    return nullptr;
}

int roundHalfAway(float x)
{
    return static_cast<int>(std::round(x));
}

// The double overload rounds a sum worked out in double without narrowing it to float first.
// Halves go away from zero, so 8.5 becomes 9.
int roundHalfAway(double x)
{
    return static_cast<int>(std::round(x));
}
} // namespace

MenuBar::MenuBar()
{
    // Empty text is what puts an IconButton in icon mode. The hover disc is switched off because
    // the undo and redo caps show hovering themselves.
    undoButton.setText({});
    undoButton.showsHoverBackground = false;
    undoButton.iconKind = IconButton::undoIcon;
    undoButton.repaint();

    redoButton.setText({});
    redoButton.showsHoverBackground = false;
    redoButton.iconKind = IconButton::redoIcon;
    redoButton.repaint();

    presetButton.setText("Presets" + presetMenuArrow);
    saveButton.setText("Save");

    settingsButton.setText({});
    if (auto gear = makeGearDrawable())
        settingsButton.setIconDrawable(std::move(gear));
    else
        settingsButton.iconKind = IconButton::gearIcon;
    settingsButton.repaint();

    // Child order is also stacking order: Redo is added after Undo and so gets the clicks where
    // the two overlap.
    for (auto* button : {&undoButton, &redoButton, &presetButton, &saveButton, &settingsButton})
        addAndMakeVisible(*button);

    // Has to follow addAndMakeVisible, which shows the gear. It appears once a size callback is
    // set or showSettingsButton forces it.
    settingsButton.setVisible(false);

    undoButton.onClick = [this]
    {
        if (presettableProcessor != nullptr)
            presettableProcessor->undo();
    };
    redoButton.onClick = [this]
    {
        if (presettableProcessor != nullptr)
            presettableProcessor->redo();
    };
    presetButton.onClick = [this] { showPresetMenu(); };
    saveButton.onClick = [this] { showSavePresetDialog(); };
    settingsButton.onClick = [this] { showSettingsMenu(); };

    updateUndoRedoButtons(); // disabled until a processor can undo
    startTimer(timerIntervalMs);
}

MenuBar::~MenuBar()
{
    // Ticks stop and popups are dismissed while the members their handlers use still exist.
    stopTimer();
    dismissPopupsOf(*this);
}

void MenuBar::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
}

void MenuBar::resized()
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());

    menuLookAndFeel->setSizesFromHeight(h);

    // In a bar of 800 by 50, c is 6, s and e are 33, and y is 8.5 rounded to 9. Undo then covers x
    // 14 to 47, and Redo starts at 6 + 6 + 33 = 45, its 6.6 px gap being truncated. The minimums
    // of 6 and 18 take over in low bars.
    const float c = juce::jmax(h * 0.12f, 6.0f);
    const float s = juce::jmax(h * 0.9f - 2.0f * c, 18.0f);
    const int e = roundHalfAway(s);
    const int y = roundHalfAway(static_cast<float>(getHeight() - e) * 0.5f);
    const int cr = roundHalfAway(c);

    undoButton.setBounds(roundHalfAway(static_cast<double>(w) * 0.01 + static_cast<double>(c)), y, e, e);

    // Redo leaves out the 1 % term, so it overlaps Undo by a few pixels and lies on top.
    const int redoX = cr + static_cast<int>(juce::jmax(1.0, static_cast<double>(s) * 0.2)) + e;
    redoButton.setBounds(redoX, y, e, e);

    const int labelWidth = roundHalfAway(w * 0.24f);
    // In the same bar the label is 192 wide and starts at 246, and Save starts at 446. Taking 0.8
    // of the label's width instead of half puts the label left of centre and makes room for Save.
    const float xp = w * 0.5f - static_cast<float>(labelWidth) * 0.8f;
    presetButton.setBounds(roundHalfAway(xp), cr, labelWidth, e);

    saveButton.setBounds(roundHalfAway(static_cast<float>(labelWidth) + xp + w * 0.01f), cr, roundHalfAway(h * 1.8f),
                         e);

    const float a = static_cast<float>(static_cast<double>(h) * 0.8);
    settingsButton.setBounds(roundHalfAway(w * 0.9f), static_cast<int>((h - a) * 0.5f), static_cast<int>(a),
                             static_cast<int>(a));

    // Icon sizes follow the bar's height, not the buttons' bounds: with a at 40 the arrows get
    // 22.4 px and the gear 20.
    for (auto* button : {&undoButton, &redoButton})
    {
        button->fixedIconSize = true;
        button->iconWidth = button->iconHeight = a * 0.56f;
        button->repaint();
    }

    settingsButton.fixedIconSize = true;
    settingsButton.iconWidth = settingsButton.iconHeight = a * 0.5f;
    settingsButton.repaint();
}

// The pointer is not owned, yet ticks dereference it, so it must be set to null before the
// processor is destroyed. Null brings back the plain label and disables Undo and Redo.
void MenuBar::setPresettableProcessor(PresettableProcessor* processor)
{
    presettableProcessor = processor;
    updatePresetLabel();
    updateUndoRedoButtons();
}

void MenuBar::setPluginInfo(const PluginInfo& info)
{
    pluginInfo = info;
    // Must come before the default is read, because that value comes from this store. The size
    // callback is not called from here.
    guiSettings.init(pluginInfo);
    guiScaleIndex = getDefaultGuiScaleIndex();
    updateSettingsButtonVisibility();
}

void MenuBar::showSettingsButton()
{
    settingsButtonForced = true;
    settingsButton.setVisible(true);
    resized();
    repaint();
}

int MenuBar::getDefaultGuiScaleIndex()
{
    return guiScaleIndexFromValue(guiSettings.getDefaultGuiScalePreset("100"));
}

// Moves the tick for the next menu without saving or telling the owner. The index is not checked;
// outside 0 to 4 no size is ticked.
void MenuBar::setGuiScaleIndex(int index)
{
    guiScaleIndex = index;
}

void MenuBar::setOnGuiScalePresetChanged(std::function<void(GuiScalePreset)> callback)
{
    onGuiScalePresetChanged = std::move(callback);
    updateSettingsButtonVisibility();
}

void MenuBar::setWindowHidden(bool hidden)
{
    if (hidden)
    {
        stopTimer();
        return;
    }

    // Shown again: brought up to date and painted whole at once (the window lost what it showed).
    updatePresetLabel();
    updateUndoRedoButtons();
    repaint();
    startTimer(timerIntervalMs);
}

void MenuBar::timerCallback()
{
    // Whether the window is hidden is asked only when there is something new to show; hidden, the editor stops
    // this timer.
    if (!hasSomethingNewToShow() || (isWindowHidden != nullptr && isWindowHidden()))
        return;

    updatePresetLabel();
    updateUndoRedoButtons();
}

// The arrow is part of the result because it is compared with the button's whole text. Names are
// trimmed first, and a blank one, or "Preset", reads "Presets".
juce::String MenuBar::makePresetLabelText() const
{
    juce::String label("Presets");

    if (presettableProcessor != nullptr)
        label = presettableProcessor->getCurrentPresetDisplayName().trim();

    if (label.isEmpty() || label == "Preset")
        label = "Presets";

    return label + presetMenuArrow;
}

bool MenuBar::canUndoNow() const
{
    return undoRedoVisible && presettableProcessor != nullptr && presettableProcessor->canUndo();
}

bool MenuBar::canRedoNow() const
{
    return undoRedoVisible && presettableProcessor != nullptr && presettableProcessor->canRedo();
}

// Has to cover everything the two update methods change: a state set there but not compared here
// would go unnoticed by the ticks.
bool MenuBar::hasSomethingNewToShow() const
{
    return makePresetLabelText() != presetButton.text || undoButton.isVisible() != undoRedoVisible ||
           redoButton.isVisible() != undoRedoVisible || undoButton.isEnabled() != canUndoNow() ||
           redoButton.isEnabled() != canRedoNow();
}

void MenuBar::updatePresetLabel()
{
    const auto text = makePresetLabelText();

    // setText repaints even when the text is equal, hence the comparison.
    if (text != presetButton.text)
        presetButton.setText(text);
}

void MenuBar::updateUndoRedoButtons()
{
    undoButton.setVisible(undoRedoVisible);
    redoButton.setVisible(undoRedoVisible);
    undoButton.setEnabled(canUndoNow());
    redoButton.setEnabled(canRedoNow());
}

void MenuBar::updateSettingsButtonVisibility()
{
    settingsButton.setVisible(settingsButtonForced || onGuiScalePresetChanged != nullptr);
}

//==============================================================================
int MenuBar::guiScaleIndexFromValue(const juce::String& text)
{
    // " 75 " gives index 1, while "75%" and other unknown text fall through to scale100, as "100"
    // itself does.
    const auto value = text.trim().toLowerCase();

    if (value == "50")
        return scale50;
    if (value == "75")
        return scale75;
    if (value == "125")
        return scale125;
    if (value == "150")
        return scale150;

    return scale100;
}

// The inverse of guiScaleIndexFromValue; the default case serves scale100 and any index out of
// range.
juce::String MenuBar::guiScaleStoredValue(int index)
{
    switch (index)
    {
    case scale50:
        return "50";
    case scale75:
        return "75";
    case scale125:
        return "125";
    case scale150:
        return "150";
    default:
        return "100";
    }
}

void MenuBar::showSettingsMenu()
{
    if (onGuiScalePresetChanged == nullptr)
        return;

    const float h = static_cast<float>(getHeight());
    menuLookAndFeel->setSizesFromHeight(h);

    const bool autoSave = guiSettings.isGuiScaleAutoSaveEnabled();

    juce::PopupMenu menu;
    menu.addSectionHeader("Display Size");

    // The id carries the index: 100 % has index 2 and gets 920003. The loop relies on the enum
    // running without gaps from scale50 to scale150.
    for (int index = scale50; index <= scale150; ++index)
        menu.addItem(guiScaleMenuIdBase + index, guiScaleStoredValue(index) + "%", true, index == guiScaleIndex);

    menu.addSeparator();
    // MenuBarLookAndFeel recognises this item by its text to draw the tick box, so both places
    // must change together.
    menu.addItem(makeDefaultMenuId, "Make Default", true, autoSave);

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(&settingsButton)
                             .withMinimumWidth(roundHalfAway(juce::jmax(2.8f * h, 130.0f)))
                             .withStandardItemHeight(menuLookAndFeel->itemHeight);

    showMenuKeepingLook(menu, options, menuLookAndFeel, this, [this](int result) { handleSettingsMenuResult(result); });
}

void MenuBar::handleSettingsMenuResult(int result)
{
    // A dismissed menu returns 0, which matches neither branch. 920004 gives index 3, stored as
    // "125".
    if (result >= guiScaleMenuIdBase && result <= guiScaleMenuIdBase + scale150)
    {
        guiScaleIndex = result - guiScaleMenuIdBase;

        if (guiSettings.isGuiScaleAutoSaveEnabled())
            guiSettings.setDefaultGuiScalePreset(guiScaleStoredValue(guiScaleIndex));

        // The owner is told last, when the index and any saved default already hold the new
        // choice.
        if (onGuiScalePresetChanged != nullptr)
            onGuiScalePresetChanged(static_cast<GuiScalePreset>(guiScaleIndex));

        return;
    }

    if (result == makeDefaultMenuId)
    {
        const bool was = guiSettings.isGuiScaleAutoSaveEnabled();
        guiSettings.setGuiScaleAutoSaveEnabled(!was);

        // Switching auto-save on stores the current size at once instead of waiting for the next
        // choice.
        if (!was)
            guiSettings.setDefaultGuiScalePreset(guiScaleStoredValue(guiScaleIndex));

        // Reopened so the user sees the new tick.
        juce::MessageManager::callAsync(
            [safeThis = juce::Component::SafePointer<MenuBar>(this)]
            {
                // The bar may have been deleted or hidden between posting this call and running
                // it.
                if (safeThis != nullptr && safeThis->isShowing())
                    safeThis->showSettingsMenu();
            });
    }
}
