/*
 * Hands the view's work to one SliceCore in its repeat style: tick inputs read from the context
 * drive the stepping and the picture key, paint inputs the drawing.
 */
#include "RepeatView.h"

#include "ViewContext.h"

void RepeatView::advance(const ViewContext& context, double nowMs)
{
    history.advance(SliceCore::readTickInputs(context), nowMs, context.display);
}

void RepeatView::paint(juce::Graphics& g, juce::Rectangle<float> area, const ViewContext& context)
{
    history.paint(g, area, SliceCore::readPaintInputs(context));
}

void RepeatView::addPictureKey(PictureKey& key, const ViewContext& context) const
{
    history.addPictureKey(key, SliceCore::readTickInputs(context), context.display);
}
