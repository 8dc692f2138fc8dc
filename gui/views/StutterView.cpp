/*
 * Forwards the panel's calls to one SliceCore, which holds the picture's state; advancing and the
 * picture key read its tick inputs, painting its paint inputs.
 */
#include "StutterView.h"

#include "ViewContext.h"

void StutterView::advance(const ViewContext& context, double nowMs)
{
    history.advance(SliceCore::readTickInputs(context), nowMs, context.display);
}

void StutterView::paint(juce::Graphics& g, juce::Rectangle<float> area, const ViewContext& context)
{
    history.paint(g, area, SliceCore::readPaintInputs(context));
}

void StutterView::addPictureKey(PictureKey& key, const ViewContext& context) const
{
    history.addPictureKey(key, SliceCore::readTickInputs(context), context.display);
}
