// The panel's own painting: plate, header, section panels, display frame, status pills and captions.
// Everything but the display's pills and view changes only with size, layout, power or mode, so paint
// draws it from a cached layer and paints the moving parts over it.
#include "HalvorineGUI.h"

#include "ControlPicture.h"
#include "PanelMaths.h"

namespace
{
// Indexed by mode. The bound of 6 in modeDisplayName must change together with the number of
// entries.
const char* const modeDisplayNames[] = {"STRETCH", "REVERSE", "STOP", "STUTTER", "REPEAT", "WARP"};

// Gives an empty string for a mode outside 0 to 5, so the array is not read out of bounds.
juce::String modeDisplayName(int mode)
{
    return juce::isPositiveAndBelow(mode, 6) ? juce::String(modeDisplayNames[mode]) : juce::String();
}

// A null pointer means that the mode has no such caption; paintSectionCaptions tests each one
// before drawing.
struct GroupCaptions
{
    const char* first;
    const char* second;
    const char* shape;
};

GroupCaptions captionsFor(int mode)
{
    switch (mode)
    {
    case 0:
        return {"WINDOW LENGTH", "PLAYBACK SPEED", nullptr};
    case 1:
        return {"TIME / LENGTH", nullptr, nullptr};
    case 2:
        return {"TIME / LENGTH", "TAPE ACTION", "CURVE / SHAPE"};
    case 3:
        return {"CAPTURE WINDOW", "STUTTER SLICE", nullptr};
    case 4:
        return {"CAPTURE WINDOW", "LOOP LENGTH", nullptr};
    case 5:
        return {"DEPTH", "DRIFT RATE", nullptr};
    default:
        return {nullptr, nullptr, nullptr};
    }
}

// Rounds the area to whole pixels, and the final false turns off the ellipsis, so text that is too
// long is not shortened with dots.
void drawTextIn(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification j)
{
    g.drawText(text, area.toNearestInt(), j, false);
}
} // namespace

//==============================================================================
void HalvorineGUI::paintFrame(juce::Graphics& g)
{
    const auto s = scaled(1.0f);
    // The key carries the pixel scale of the target, so a layer drawn for one display density does
    // not match another. Power and mode are taken from the key below, so the cached layer and the
    // moving parts agree on them within a frame.
    const auto key = makeLayerKey(g.getInternalContext().getPhysicalPixelScaleFactor());
    const bool powered = key.powered;
    const int mode = key.mode;

    // Without the cache the same pieces are painted straight to the target in the same order. A
    // piece added here must also go into the layer's lambda below, or the two paths will look
    // different.
    if (!staticLayer.isEnabled())
    {
        paintBackground(g);
        paintHeader(g);
        drawSectionPanel(g, modeStripArea, 9.0f, true);
        drawSectionPanel(g, centreArea, 12.0f, false);
        paintDisplay(g);
        paintSectionCaptions(g);
        paintFooterCaptions(g);
        return;
    }

    // The controls keep their pictures over the layer between frames (gui/ControlPicture.h).
    if (!controlPicturesAttached)
    {
        // Done at the first cached paint only; the flag keeps later frames from attaching again.
        ControlPicture::attachToControls(*this, staticLayer, windowHidden);
        controlPicturesAttached = true;
    }
    // Rounded outwards, so that a display with fractional edges lies wholly inside the area.
    staticLayer.setMovingArea(displayArea.getSmallestIntegerContainer());

    // The lambda calls paintDisplayFrame and not paintDisplay: the pills and the view must stay
    // out of the layer, or their old state would remain in it under the new one.
    staticLayer.draw(g, key,
                     [this, s, powered, mode](juce::Graphics& layer)
                     {
                         paintBackground(layer);
                         paintHeader(layer);
                         drawSectionPanel(layer, modeStripArea, 9.0f, true);
                         drawSectionPanel(layer, centreArea, 12.0f, false);
                         paintDisplayFrame(layer, s, powered, mode);
                         paintSectionCaptions(layer);
                         paintFooterCaptions(layer);
                     });

    // The display's moving parts lie inside its frame and overlap nothing painted after it.
    if (powered)
        paintDisplayContents(g, s, mode);
}

// Lists what the static painting is drawn from. If a static painter starts to use another value
// that can change by itself, that value belongs in this key, or the layer will go on showing the
// old picture.
PanelStaticLayer::Key HalvorineGUI::makeLayerKey(float pixelScale) const
{
    PanelStaticLayer::Key key;
    key.width = getWidth();
    key.height = getHeight();
    key.pixelScale = pixelScale;
    key.powered = isPowerOn();
    key.mode = getModeIndex();
    key.areas = {headerArea,         modeStripArea, centreArea, displayArea,      controlsArea,      footerArea,
                 smoothArea,         mixArea,       outputArea, firstCaptionArea, secondCaptionArea, shapeCaptionArea,
                 playModeCaptionArea};
    // paintHeader draws the disc around the logo component's own bounds, so they count as part of
    // the layout here.
    key.logoBounds = logo.getBounds();
    return key;
}

// Covers the panel's size, the raw parameters, the slider positions and the open text editors.
// hasSomethingNewToShow treats any difference in it as something new to show.
PictureKey HalvorineGUI::makeControlsKey()
{
    PictureKey key;
    key.add(getWidth()).add(getHeight());

    for (int i = 0; i < numParameters; ++i)
        key.add(processor.rawParameter(static_cast<ParamIndex>(i)));

    // Read from the sliders themselves and not from the processor, so a slider that moves apart
    // from its parameter also changes the key.
    for (const auto* slider : allSliders())
        key.add(slider->getValue());

    // JUCE returns a text editor only while a label is being edited, so opening or closing one
    // changes the key.
    for (const auto& pair : valueLabelPairs())
        key.add(pair.second->getCurrentTextEditor() != nullptr);

    return key;
}

// With the power off it returns an empty key and builds no view context, as the dark screen shows
// no picture.
PictureKey HalvorineGUI::makeShownPictureKey() const
{
    return isPowerOn() ? makePictureKey(getModeIndex()) : PictureKey();
}

// Asks without changing anything whether repaintWhatChanged would have work to do. Both compare
// the same things with shownFrame, so a newly shown item must be added to both.
bool HalvorineGUI::hasSomethingNewToShow(const PictureKey& controls, const PictureKey& picture) const
{
    // The controls, the layout and with them the static layer follow from what the controls key holds.
    if (!shownFrame.valid || controls != shownFrame.controls)
        return true;

    // Unpowered, the screen is dark and the frame static.
    if (!isPowerOn())
        return false;

    const auto mode = getModeIndex();
    // The picture key is compared first, so the pill texts are built only when it is equal.
    return picture != shownFrame.picture || getTimePillText(mode) != shownFrame.timePill ||
           getTransportPillText(getDisplayState().getHostIsPlaying()) != shownFrame.transportPill;
}

// Compares the new state with shownFrame, stores what differs and marks just the areas concerned
// for repainting. The stored copy must be updated along with each repaint call, or the same
// difference would be found again next time.
void HalvorineGUI::repaintWhatChanged(const PictureKey& controls, const PictureKey& picture)
{
    // No graphics context exists here to ask for a pixel scale, so a fixed 1.0 is used. That works
    // because this key is compared only with others made in this method; paintFrame makes its own
    // with the real scale.
    const auto key = makeLayerKey(1.0f);
    const auto mode = key.mode;

    if (!shownFrame.valid || key != shownFrame.layerKey)
    {
        // The whole record is replaced before the full repaint, so the next call compares with the
        // frame about to be painted and not with a mix of old and new values.
        shownFrame = {
            key, getTimePillText(mode), getTransportPillText(getDisplayState().getHostIsPlaying()), picture, controls,
            true};
        repaint();
        return;
    }

    // Stored even when no area is marked because of it; otherwise hasSomethingNewToShow would keep
    // returning true for the same controls.
    shownFrame.controls = controls;

    // Unpowered, the screen is dark and the frame static: nothing to paint.
    if (!key.powered)
        return;

    const auto s = scaled(1.0f);
    const auto layout = PanelMaths::displayLayout(displayArea, s);
    // A pill's outline reaches half its thickness beyond its area, and the edge pixels blend.
    const auto pillBounds = [s](juce::Rectangle<float> pill)
    { return pill.expanded(s + 1.0f).getSmallestIntegerContainer(); };

    auto timeText = getTimePillText(mode);
    if (timeText != shownFrame.timePill)
    {
        // The text is moved away here, so the comparison has to come first and timeText must not
        // be used afterwards.
        shownFrame.timePill = std::move(timeText);
        repaint(pillBounds(layout.timePill));
    }

    auto transportText = getTransportPillText(getDisplayState().getHostIsPlaying());
    if (transportText != shownFrame.transportPill)
    {
        shownFrame.transportPill = std::move(transportText);
        repaint(pillBounds(layout.transportPill));
    }

    // A still picture costs nothing: the screen is painted again only when what it is drawn from has changed. The
    // views draw nothing outside their screen rectangle.
    if (picture != shownFrame.picture)
    {
        shownFrame.picture = picture;
        repaint(PanelMaths::screenRect(layout.screenArea, s).getSmallestIntegerContainer());
    }
}

// The repaint makes the next paintFrame take the path just chosen, even if nothing else on the
// panel has changed.
void HalvorineGUI::setStaticLayerCaching(bool shouldCache)
{
    staticLayer.setEnabled(shouldCache);
    repaint();
}

//==============================================================================
void HalvorineGUI::paintBackground(juce::Graphics& g)
{
    const auto s = scaled(1.0f);
    g.fillAll(Palette::colour(Palette::backdrop));

    // The plate is inset by 8 units, the same margin that PanelLayout::layoutFrame takes off
    // first, so the areas lie within it.
    const auto plate = getLocalBounds().toFloat().reduced(8.0f * s);
    juce::ColourGradient plateFill(Palette::colour(Palette::plateTop), plate.getCentreX(), plate.getY(),
                                   Palette::colour(Palette::plateBottom), plate.getCentreX(), plate.getBottom(), false);
    plateFill.addColour(0.46, Palette::colour(Palette::plateMid));
    g.setGradientFill(plateFill);
    g.fillRoundedRectangle(plate, 17.0f * s);

    g.setColour(Palette::colour(Palette::sheen, 0x12));
    g.drawRoundedRectangle(plate.reduced(1.0f * s), 16.0f * s, 1.0f * s);
    g.setColour(Palette::colour(Palette::shadow, 0x8a));
    g.drawRoundedRectangle(plate.reduced(3.2f * s), 14.5f * s, 1.15f * s);

    g.setColour(Palette::colour(Palette::sheen, 0x03));
    const auto lines = PanelMaths::scanLineCount(getHeight(), s);
    for (int i = 0; i < lines; ++i)
    {
        // Lines stand 5 units apart: at scale 1 the line with index 10 lies 50 pixels below the
        // top of the plate.
        const auto y = plate.getY() + static_cast<float>(i) * 5.0f * s;
        g.drawLine(plate.getX() + 12.0f * s, y, plate.getRight() - 12.0f * s, y, 0.45f * s);
    }

    const auto inset = 11.2f * s;
    drawScrew(g, {plate.getX() + inset, plate.getY() + inset});
    drawScrew(g, {plate.getRight() - inset, plate.getY() + inset});
    drawScrew(g, {plate.getX() + inset, plate.getBottom() - inset});
    drawScrew(g, {plate.getRight() - inset, plate.getBottom() - inset});
}

// Unpowered, the header keeps its shapes and dims only its logo disc, texts and accent bar, which
// is why power is part of the layer key.
void HalvorineGUI::paintHeader(juce::Graphics& g)
{
    const auto s = scaled(1.0f);
    const bool powered = isPowerOn();
    const auto plate = headerArea.reduced(1.0f * s, 2.0f * s);

    juce::ColourGradient plateFill(Palette::colour(Palette::headerTop), plate.getCentreX(), plate.getY(),
                                   Palette::colour(Palette::headerBottom), plate.getCentreX(), plate.getBottom(),
                                   false);
    plateFill.addColour(0.48, Palette::colour(Palette::headerMid));
    g.setGradientFill(plateFill);
    g.fillRoundedRectangle(plate, 7.0f * s);
    g.setColour(Palette::colour(Palette::sheen, 0x07));
    g.drawRoundedRectangle(plate, 7.0f * s, 0.75f * s);
    g.setColour(Palette::colour(Palette::shadow, 0x29));
    g.drawRoundedRectangle(plate.reduced(1.2f * s), 6.0f * s, 0.6f * s);

    const auto logoBounds = logo.getBounds().toFloat();
    // Skipped while the logo has no size, since the diameter below would then come out negative.
    if (logoBounds.getWidth() > 0.0f && logoBounds.getHeight() > 0.0f)
    {
        // The shorter side less one unit: a logo of 54 by 52 at scale 1 gives a disc 51 across,
        // centred on the logo.
        const auto d = juce::jmin(logoBounds.getWidth(), logoBounds.getHeight()) - 1.0f * s;
        const auto disc = juce::Rectangle<float>(d, d).withCentre(logoBounds.getCentre());
        g.setColour(Palette::colour(Palette::shadow, 0x2e));
        g.fillEllipse(disc.expanded(1.0f * s).translated(0.0f, 1.0f * s));
        g.setColour(PanelMaths::rgbAlpha(Palette::logoRing, powered ? 0.45f : 0.16f));
        g.drawEllipse(disc.reduced(0.7f * s), 0.85f * s);
        const auto discColour = PanelMaths::rgbAlpha(Palette::text, powered ? 0.78f : 0.18f);
        // This colour stays set for the maker's name below as well, so the disc and the text dim
        // together.
        g.setColour(discColour);
        g.fillEllipse(disc);

        g.setFont(makeUiFont(14.0f * s, true));
        const juce::Rectangle<float> maker(disc.getX() + d + 10.0f * s, disc.getCentreY() - 8.0f * s, 100.0f * s,
                                           16.0f * s);
        drawTextIn(g, "OSTREL AUDIO", maker, juce::Justification::centredLeft);
    }

    // The width is clamped at zero after each subtraction, so a narrow panel gives an empty box
    // and not a negative one. At scale 1 a plate 900 wide leaves 900 - 236 - 80 = 584 for the
    // title.
    const juce::Rectangle<float> title(plate.getX() + 118.0f * s, plate.getY() + 7.0f * s,
                                       juce::jmax(0.0f, juce::jmax(0.0f, plate.getWidth() - 236.0f * s) - 80.0f * s),
                                       juce::jmax(0.0f, juce::jmax(0.0f, plate.getHeight() - 14.0f * s) - 18.0f * s));
    g.setColour(powered ? Palette::colour(Palette::text) : PanelMaths::rgbAlpha(Palette::text, 0.24f));
    g.setFont(makeUiFont(27.0f * s, true));
    drawTextIn(g, "HALVORINE", title, juce::Justification::centred);

    const auto subtitleTop = plate.getY() + 41.0f * s;
    // Takes its left edge and width from the title, so both texts are centred on the same vertical
    // line.
    const juce::Rectangle<float> subtitle(title.getX(), subtitleTop, title.getWidth(),
                                          juce::jmax(0.0f, plate.getBottom() - 7.0f * s - subtitleTop));
    g.setColour(juce::Colour(powered ? Palette::dimmedText : Palette::withAlpha(Palette::dimmedText, 0x38)));
    g.setFont(makeUiFont(9.2f * s, true));
    drawTextIn(g, "TIME MANIPULATION ENGINE", subtitle, juce::Justification::centred);

    // withCentre is needed only for the horizontal position; its y of 0 is replaced by withY,
    // which puts the bar 3 units above the top of the subtitle.
    const auto bar = juce::Rectangle<float>(118.0f * s, 2.0f * s)
                         .withCentre({title.getCentreX(), 0.0f})
                         .withY(subtitleTop - 3.0f * s);
    const juce::uint8 alpha = powered ? 0xff : 0x1f;
    g.setGradientFill(PanelMaths::accentGradient(bar.getX(), bar.getRight(), bar.getCentreY(), alpha, alpha, alpha));
    g.fillRoundedRectangle(bar, 1.0f * s);
}

//==============================================================================
void HalvorineGUI::paintDisplay(juce::Graphics& g)
{
    const auto s = scaled(1.0f);
    const bool powered = isPowerOn();
    const int mode = getModeIndex();
    // Both halves are painted together here, for the uncached path; the cached path calls them
    // separately, with the layer between them.
    paintDisplayFrame(g, s, powered, mode);
    if (powered)
        paintDisplayContents(g, s, mode);
}

// Paints the part of the display that changes only with size, power and mode, so that it can be
// cached. Anything that follows the transport or an animation belongs in paintDisplayContents.
void HalvorineGUI::paintDisplayFrame(juce::Graphics& g, float s, bool powered, int mode)
{
    PanelMaths::drawSectionPanel(g, displayArea, 9.0f, true, s);

    // The dark screen covers nearly the whole display and the method returns early, so the mode
    // name and the screen frame are left out.
    if (!powered)
    {
        const auto screen = displayArea.reduced(2.0f * s);
        g.setColour(Palette::colour(Palette::shadow));
        g.fillRoundedRectangle(screen, 7.5f * s);
        g.setColour(Palette::colour(Palette::screenOffRim, 0xb8));
        g.drawRoundedRectangle(screen, 7.5f * s, 0.8f * s);
        return;
    }

    const auto layout = PanelMaths::displayLayout(displayArea, s);
    g.setColour(Palette::colour(Palette::text, 0xf5));
    g.setFont(makeUiFont(15.0f * s, true));
    drawTextIn(g, modeDisplayName(mode), layout.name, juce::Justification::centredLeft);

    paintScreenFrame(g, PanelMaths::screenRect(layout.screenArea, s), s);
}

// Call it only when powered, as both callers check, and after paintDisplayFrame, whose screen it
// draws over. It works out the layout again from the same area and scale, so the pills and the
// view fit the cached frame.
void HalvorineGUI::paintDisplayContents(juce::Graphics& g, float s, int mode)
{
    const auto layout = PanelMaths::displayLayout(displayArea, s);
    // The time pill is always highlighted, while the transport pill is highlighted only during
    // playback.
    PanelMaths::drawStatusPill(g, layout.timePill, getTimePillText(mode), true, s);
    const auto playing = getDisplayState().getHostIsPlaying();
    PanelMaths::drawStatusPill(g, layout.transportPill, getTransportPillText(playing), playing, s);
    paintModeView(g, PanelMaths::screenRect(layout.screenArea, s), mode);
}

// In mode 5 the pill shows the warp speed with two decimals, so 1.5 reads "1.50x"; other modes
// show the time text. repaintWhatChanged compares this exact string, so a change too small to
// alter the digits does not repaint the pill.
juce::String HalvorineGUI::getTimePillText(int mode) const
{
    return mode == 5 ? juce::String(static_cast<double>(getDisplayState().getWarpSpeed()), 2) + "x"
                     : getTimeDisplayText();
}

// A tempo of 120 reads "120.0 BPM" while playing. When stopped the text holds no tempo, so a tempo
// change then leaves the pill alone.
juce::String HalvorineGUI::getTransportPillText(bool playing) const
{
    return playing ? juce::String(static_cast<double>(getDisplayState().getHostBpm()), 1) + " BPM"
                   : juce::String("TRANSPORT IDLE");
}

void HalvorineGUI::paintScreenFrame(juce::Graphics& g, juce::Rectangle<float> r, float s)
{
    g.setColour(Palette::colour(Palette::screen));
    g.fillRoundedRectangle(r, 8.0f * s);
    g.setColour(Palette::colour(Palette::muted, 0x61));
    g.drawRoundedRectangle(r, 8.0f * s, 0.9f * s);
}

// Paints the screen and its view without name or pills. The area goes through screenRect first, so
// the view gets the reduced rectangle and not the one passed in.
void HalvorineGUI::paintModeDisplay(juce::Graphics& g, juce::Rectangle<float> area, int mode)
{
    const auto s = scaled(1.0f);
    const auto r = PanelMaths::screenRect(area, s);
    paintScreenFrame(g, r, s);
    paintModeView(g, r, mode);
}

//==============================================================================
void HalvorineGUI::paintSectionCaptions(juce::Graphics& g)
{
    const auto s = scaled(1.0f);
    const auto mode = getModeIndex();
    const auto& c = controlsArea;
    PanelMaths::drawSectionPanel(g, c, 9.0f, true, s);

    g.setColour(Palette::colour(Palette::dimmedText, 0xf5));
    g.setFont(makeUiFont(9.6f * s, true));
    // The title box is 24 units high at most and shrinks to zero, never below, when the section is
    // too low for its margins.
    drawTextIn(g, modeDisplayName(mode) + " CONTROLS",
               {c.getX() + 13.0f * s, c.getY() + 10.0f * s, juce::jmax(0.0f, c.getWidth() - 26.0f * s),
                juce::jmin(juce::jmax(0.0f, c.getHeight() - 20.0f * s), 24.0f * s)},
               juce::Justification::centredLeft);

    const auto captions = captionsFor(mode);
    // The caption areas depend on the mode too, so a mode with a caption here needs a matching
    // area from PanelLayout::layoutControls.
    if (captions.first != nullptr)
        drawCaption(g, firstCaptionArea, captions.first);
    if (captions.second != nullptr)
        drawCaption(g, secondCaptionArea, captions.second);
    if (captions.shape != nullptr)
        drawCaption(g, shapeCaptionArea, captions.shape);
    drawCaption(g, playModeCaptionArea, "PLAY MODE");
}

void HalvorineGUI::paintFooterCaptions(juce::Graphics& g)
{
    const auto s = scaled(1.0f);
    const auto& f = footerArea;
    PanelMaths::drawSectionPanel(g, f, 10.0f, true, s);

    g.setColour(Palette::colour(Palette::muted, 0x33));
    // The dividers stand on the right edges of the first two cells, so they follow the cell widths
    // set by the layout.
    for (const auto x : {smoothArea.getRight(), mixArea.getRight()})
        g.drawLine(x, f.getY() + 13.0f * s, x, f.getBottom() - 13.0f * s, 0.8f * s);

    g.setColour(PanelMaths::rgbAlpha(Palette::text, isPowerOn() ? 0.88f : 0.2f));
    g.setFont(makeUiFont(12.0f * s, true));

    const auto& a = smoothArea;
    // Up to 78 units at the right are left free, so the caption is centred over the slider and not
    // over the value label that sliderRow puts beside it. At scale 1 a cell 300 wide gives 270 -
    // 78 = 192.
    const auto smoothWidth = juce::jmax(0.0f, a.getWidth() - 30.0f * s);
    drawTextIn(g, "SMOOTH",
               {a.getX() + 15.0f * s, a.getY() + 4.0f * s, smoothWidth - juce::jmin(smoothWidth, 78.0f * s),
                juce::jmin(juce::jmax(0.0f, a.getHeight() - 8.0f * s), 14.0f * s)},
               juce::Justification::centred);

    // Gives a strip at most 14 units high, 4 below the top of the cell; knob in PanelLayout leaves
    // the top of its area free for it.
    const auto cellCaption = [s](juce::Rectangle<float> m)
    {
        return juce::Rectangle<float>(m.getX() + 8.0f * s, m.getY() + 4.0f * s,
                                      juce::jmax(0.0f, m.getWidth() - 16.0f * s),
                                      juce::jmin(juce::jmax(0.0f, m.getHeight() - 8.0f * s), 14.0f * s));
    };
    drawTextIn(g, "MIX", cellCaption(mixArea), juce::Justification::centred);
    drawTextIn(g, "OUTPUT", cellCaption(outputArea), juce::Justification::centred);
}

//==============================================================================
// The shared helpers at the panel's scale and power.
double HalvorineGUI::getWindowSeconds() const
{
    // Uses the same formula as makeViewContext but reads the parameters by name, so a change to
    // the inputs has to be made in both places.
    return PanelMaths::windowSeconds(rawParameter("sync"), rawParameter("timeDivision"), rawParameter("freeTimeMs"),
                                     static_cast<double>(getDisplayState().getHostBpm()));
}

double HalvorineGUI::getBarSpanSeconds() const
{
    // Builds on getWindowSeconds, so the span follows the sync setting, the division and the free
    // time as well as the tempo.
    return PanelMaths::barSpanSeconds(getWindowSeconds(), static_cast<double>(getDisplayState().getHostBpm()));
}

void HalvorineGUI::drawScrew(juce::Graphics& g, juce::Point<float> centre) const
{
    PanelMaths::drawScrew(g, centre, scaled(1.0f));
}

void HalvorineGUI::drawSectionPanel(juce::Graphics& g, juce::Rectangle<float> area, float cornerFactor,
                                    bool gradient) const
{
    PanelMaths::drawSectionPanel(g, area, cornerFactor, gradient, scaled(1.0f));
}

// Passes on the power state as well as the scale, so callers need not choose a dimmed colour
// themselves.
void HalvorineGUI::drawCaption(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text) const
{
    PanelMaths::drawCaption(g, area, text, scaled(1.0f), isPowerOn());
}

void HalvorineGUI::drawStatusPill(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                                  bool highlighted) const
{
    PanelMaths::drawStatusPill(g, area, text, highlighted, scaled(1.0f));
}

void HalvorineGUI::drawGrid(juce::Graphics& g, juce::Rectangle<float> area, int divisions, float alpha) const
{
    PanelMaths::drawGrid(g, area, divisions, alpha, scaled(1.0f));
}

// Unlike the other drawing wrappers here, it also hands over the display state, from which the
// wave is drawn.
void HalvorineGUI::drawScopeWave(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour,
                                 float thicknessFactor) const
{
    PanelMaths::drawScopeWave(g, area, colour, thicknessFactor, scaled(1.0f), getDisplayState());
}

void HalvorineGUI::drawLabelValue(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label,
                                  const juce::String& value) const
{
    PanelMaths::drawLabelValue(g, area, label, value, scaled(1.0f), isPowerOn());
}
