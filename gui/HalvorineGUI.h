#pragma once

#include "BrandLogoSimple.h"
#include "HalvorineAudioProcessor.h"
#include "PanelLayout.h"
#include "PanelStaticLayer.h"
#include "ValueReadout.h"
#include "looks/Palette.h"
#include "looks/UiFont.h"
#include "views/RepeatView.h"
#include "views/ReverseView.h"
#include "views/SlowView.h"
#include "views/StutterView.h"
#include "views/TapeView.h"
#include "views/ViewContext.h"
#include "views/WarpView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

// The main panel below the menu bar: every control of the effect, its looks and the animated view of
// each mode. Message thread only. It holds several hundred kilobytes of view history inline, so it is
// always created on the heap.
class HalvorineGUI : public juce::Component, private juce::Timer
{
public:
    explicit HalvorineGUI(HalvorineAudioProcessor& processorToUse);
    ~HalvorineGUI() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    // A button with press and release callbacks, so one mouse gesture can open and close one undo step.
    class GestureTextButton : public juce::TextButton
    {
    public:
        std::function<void()> onPress;
        std::function<void()> onRelease;

        void mouseDown(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
    };

    class RotaryLookAndFeel; // gui/looks/RotaryLookAndFeel.h
    class ButtonLookAndFeel; // gui/looks/ButtonLookAndFeel.h
    class ComboLookAndFeel;  // gui/looks/ComboLookAndFeel.h

    //==============================================================================
    // Helpers shared by the looks, painters and views.
    float scaled(float designLength) const;
    bool isPowerOn() const;
    int getModeIndex() const;
    juce::String getTimeDisplayText() const;
    juce::String formatValue(const juce::Slider& slider) const;
    // The two controls whose shown state a view draws: the shape slider's value and the slice box's text.
    double getShapeValue() const { return shapeSlider.getValue(); }
    juce::String getSliceDivisionText() const { return sliceDivisionBox.getText(); }

    // Whether the host has hidden the window the panel is in (the editor asks the window system; unset, never).
    // While it is hidden the panel neither refreshes nor paints; the first frame asked for once it shows again is
    // brought up to date first. onHiddenChanged tells when the panel stops (true) or resumes (false).
    // The question costs the window system a round trip, so it is asked only before something new is shown, and
    // otherwise now and then: a still panel leaves the window system alone.
    std::function<bool()> isWindowHidden;
    std::function<void(bool hidden)> onHiddenChanged;
    // For another part of the editor about to show something new: asks isWindowHidden and follows the answer as a
    // tick does (hidden, the panel stops and onHiddenChanged tells the rest). Answers whether the window is hidden.
    bool checkWindowHidden();

    HalvorineAudioProcessor& getProcessor() const noexcept { return processor; }
    EngineDisplayState& getDisplayState() const noexcept { return processor.displayState; }
    // Raw published value of a parameter, 0 when it is missing.
    float rawParameter(const juce::String& parameterId) const { return processor.getParameterValue(parameterId); }

    // The one clock of the panel's animations: the high-resolution millisecond counter, unless a test set
    // its own time (gui/PanelClock.h).
    static double nowMs();

    //==============================================================================
    // Timing maths and shared drawing helpers (gui/PanelMaths.cpp).
    double getWindowSeconds() const;
    double getBarSpanSeconds() const;
    void drawScrew(juce::Graphics& g, juce::Point<float> centre) const;
    void drawSectionPanel(juce::Graphics& g, juce::Rectangle<float> area, float cornerFactor, bool gradient) const;
    void drawCaption(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text) const;
    void drawStatusPill(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                        bool highlighted) const;
    void drawGrid(juce::Graphics& g, juce::Rectangle<float> area, int divisions, float alpha) const;
    void drawScopeWave(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour,
                       float thicknessFactor) const;
    void drawLabelValue(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label,
                        const juce::String& value) const;

    // Icons drawn by the button look (gui/looks).
    void drawPowerIcon(juce::Graphics& g, juce::Rectangle<float> area, bool on, bool hover) const;
    void drawModeIcon(juce::Graphics& g, const juce::String& iconName, juce::Rectangle<float> area,
                      juce::Colour colour) const;

    //==============================================================================
    // Frame painters (gui/PanelFrame.cpp).
    void paintBackground(juce::Graphics& g);
    void paintHeader(juce::Graphics& g);
    void paintDisplay(juce::Graphics& g);
    void paintModeDisplay(juce::Graphics& g, juce::Rectangle<float> area, int mode);
    void paintSectionCaptions(juce::Graphics& g);
    void paintFooterCaptions(juce::Graphics& g);

    // The whole frame in the order above: the static layers from their cache, then the display's pills and view.
    void paintFrame(juce::Graphics& g);
    // Off paints every layer afresh on every frame (for comparisons and measurements).
    void setStaticLayerCaching(bool shouldCache);
    const PanelStaticLayer& getStaticLayer() const noexcept { return staticLayer; }

    //==============================================================================
    // Mirroring parameters into the controls; value read-outs.
    void refreshSelections();
    void updateValueLabel(juce::Slider& slider);
    void updateValueLabels();

    // Layout (gui/HalvorineGUILayout.cpp).
    void updateControlVisibility();

    // The read-out paired with a slider, or nullptr (the playback speed has none).
    juce::Label* valueLabelFor(const juce::Slider& slider);

private:
    friend struct HalvorineGUITestAccess;

    void timerCallback() override;
    static constexpr int tickIntervalMs = 50;
    // How often the panel looks whether its window is hidden while it has nothing new to show, and, while the window
    // is hidden, whether it shows again (the timer then runs at this interval).
    static constexpr int visibilityPollIntervalMs = 500;
    // Asks isWindowHidden and follows a change: answers whether the window is hidden now.
    bool followWindowVisibility();
    bool isVisibilityPollDue() const;
    bool windowHidden = false;
    double lastVisibilityQuestionMs = -1.0e12;

    // The views of the six modes (gui/HalvorineGUIViews.cpp): what each reads, built per tick and per paint, and
    // the calls that hand it over. Texts are built only for the view being painted, so a tick allocates nothing.
    ViewContext makeViewContext(int textsForMode) const;
    void advanceViews();
    // Everything the picture of the mode on screen is drawn from, as it stands now.
    PictureKey makePictureKey(int mode) const;
    // The view of a mode, painted over its screen rectangle.
    void paintModeView(juce::Graphics& g, juce::Rectangle<float> r, int mode);
    // Calls visit with the view object of a mode (none for a mode out of range): the one place modes map to views.
    template <typename Panel, typename Visit>
    static void withModeView(Panel& panel, int mode, Visit&& visit);

    // Controls and gestures (gui/HalvorineGUIControls.cpp).
    void setUpRotarySlider(juce::Slider& slider, double minimum, double maximum, double interval,
                           const juce::String& name);
    void setUpLinearSlider(juce::Slider& slider, double minimum, double maximum, double interval,
                           const juce::String& name);
    void setUpSliders();
    void setUpValueLabels();
    void installSliderCallbacks(juce::Slider& slider);
    void setUpGestureButton(GestureTextButton& button, const juce::String& text, const juce::String& name,
                            const juce::String& tooltip);
    void setUpChoiceButton(GestureTextButton& button, const juce::String& text, const juce::String& name,
                           int radioGroupId, const juce::String& tooltip, const juce::String& undoName);
    void setUpStepButton(GestureTextButton& button, const juce::String& identifier, int direction,
                         const juce::String& tooltip);
    void setUpDivisionBox(juce::ComboBox& box, const juce::StringArray& divisionNames, const juce::String& parameterId,
                          const juce::String& undoName, const juce::String& tooltipText);
    void setUpModeAndChoiceButtons();
    void setUpStepButtonsAndBoxes();
    void stepComboBox(juce::ComboBox& box, int step);
    void handleModeClick(int modeIndex);
    void handleChoiceClick(const juce::Button& button, const juce::String& parameterId, float value, bool relayout);
    // The host touch a click on one button of a pair opened with its partner's turn-off click, until its own click.
    juce::RangedAudioParameter* openPairTouch = nullptr;
    void handleDivisionChange(juce::ComboBox& box, const juce::String& parameterId, const juce::String& undoName);
    void syncDivisionBox(juce::ComboBox& box, const juce::String& parameterId);
    void detachChildren();
    // A press or drag opens an undo step that its release closes; tracked so that a panel closed in the
    // middle of one does not leave the step open to swallow the next gesture.
    void beginMouseGesture(const juce::String& undoName);
    void endMouseGesture();
    // The parameter of each slider, in slider order.
    static const std::array<const char*, 9>& sliderParameterIds();
    void endHostGesturesOfOpenDrags();
    static void showValueEntry(HalvorineGUI& panel, juce::Slider& slider, ValueReadout& label);
    void applyDimming();

    // Layout (gui/HalvorineGUILayout.cpp).
    void layoutHeader(const PanelLayout::FrameAreas& frame);
    void layoutModeButtons(const PanelLayout::FrameAreas& frame);
    void layoutControls();
    void layoutFooter(const PanelLayout::FrameAreas& frame);
    void applyBounds(juce::Component& component, juce::Rectangle<float> bounds);

    //==============================================================================
    HalvorineAudioProcessor& processor;

    // The per-mode animation state, held inline (no history is allocated after construction).
    ReverseView reverseView;
    StutterView stutterView;
    RepeatView repeatView;
    WarpView warpView;
    TapeView tapeView;
    SlowView slowView;

    juce::Slider freeTimeSlider, loopFreeTimeSlider, shapeSlider, warpDepthSlider, driftRateSlider, smoothSlider,
        playbackSpeedSlider, mixSlider, outputSlider;

    ValueReadout freeTimeValueLabel, loopFreeTimeValueLabel, shapeValueLabel, warpDepthValueLabel, driftRateValueLabel,
        smoothValueLabel, mixValueLabel, outputValueLabel;

    GestureTextButton powerButton, engageButton;
    std::array<GestureTextButton, 6> modeButtons;
    std::array<GestureTextButton, 2> syncButtons, loopSyncButtons, playModeButtons, tapeDirectionButtons;
    GestureTextButton timeStepDownButton, timeStepUpButton, sliceStepDownButton, sliceStepUpButton;

    juce::ComboBox timeDivisionBox, sliceDivisionBox;

    BrandLogoSimple logo;

    std::unique_ptr<RotaryLookAndFeel> rotaryLookAndFeel;
    std::unique_ptr<ButtonLookAndFeel> buttonLookAndFeel;
    std::unique_ptr<ComboLookAndFeel> comboLookAndFeel;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    std::array<std::unique_ptr<SliderAttachment>, 9> sliderAttachments;
    std::unique_ptr<ButtonAttachment> powerAttachment, engageAttachment;

    // Written by the layout, read by the painters.
    juce::Rectangle<float> headerArea, modeStripArea, centreArea, displayArea, controlsArea, footerArea, smoothArea,
        mixArea, outputArea, firstCaptionArea, secondCaptionArea, shapeCaptionArea, playModeCaptionArea;

    bool refreshingDivisions = false;
    bool refreshingButtons = false;
    bool mouseGestureOpen = false;
    juce::Array<juce::Slider*> slidersInDrag;

    // The display's static frame and its moving parts (gui/PanelFrame.cpp).
    void paintDisplayFrame(juce::Graphics& g, float s, bool powered, int mode);
    void paintDisplayContents(juce::Graphics& g, float s, int mode);
    juce::String getTimePillText(int mode) const;
    juce::String getTransportPillText(bool playing) const;
    PanelStaticLayer::Key makeLayerKey(float pixelScale) const;

    // Each tick repaints only what has changed since the last: the whole panel when its static layer changes
    // (size, layout, power, mode), a pill when its text does, the screen when its picture does; controls repaint
    // themselves when their state changes (gui/PanelFrame.cpp). A tick first works out what it would show (the
    // controls' key and, powered, the picture's), and shows it only when the window is not hidden.
    void repaintWhatChanged(const PictureKey& controls, const PictureKey& picture);
    // Everything the controls are set from on a tick: the parameters, the sliders' values, the read-outs being typed
    // into and the panel's size. While it stays the same a tick leaves every control as it is.
    PictureKey makeControlsKey();
    // The picture of the mode on screen as it stands, or an empty key while unpowered (the screen is then dark).
    PictureKey makeShownPictureKey() const;
    // Whether a tick with these keys would change anything on screen since the last frame asked for.
    bool hasSomethingNewToShow(const PictureKey& controls, const PictureKey& picture) const;
    struct ShownFrame
    {
        PanelStaticLayer::Key layerKey;
        juce::String timePill, transportPill;
        PictureKey picture, controls;
        bool valid = false;
    };
    ShownFrame shownFrame;
    void paintScreenFrame(juce::Graphics& g, juce::Rectangle<float> r, float s);
    PanelStaticLayer staticLayer;
    bool controlPicturesAttached = false;

    // The nine sliders and their read-outs in slider order (no read-out for the playback speed).
    std::array<juce::Slider*, 9> allSliders() noexcept;
    std::array<std::pair<juce::Slider*, juce::Label*>, 8> valueLabelPairs() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HalvorineGUI)
};
