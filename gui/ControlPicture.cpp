/*
 * Each paint first asks whether the static layer can stand in for what lies under the control. If
 * so, it renders the picture when stale and copies it out; if not, the control paints directly.
 * Invalidation only clears a flag, so several changes between two frames cost one render. All
 * pictures attached in one call share one layer and one hidden flag by reference, so both must
 * outlive them.
 */
#include "ControlPicture.h"

ControlPicture::ControlPicture(juce::Component& control, PanelStaticLayer& staticLayer, const bool& hidden)
    : owner(control), layer(staticLayer), windowHidden(hidden)
{
}

void ControlPicture::attachToControls(juce::Component& panel, PanelStaticLayer& staticLayer, const bool& hidden)
{
    // The control owns its picture. Children added after this call get none.
    for (auto* child : panel.getChildren())
        if (dynamic_cast<juce::Button*>(child) != nullptr || dynamic_cast<juce::Slider*>(child) != nullptr)
            child->setCachedComponentImage(new ControlPicture(*child, staticLayer, hidden));
}

bool ControlPicture::canUseLayer(const juce::Graphics& g) const
{
    const auto& pixels = layer.getPixels();
    const auto bounds = owner.getBounds();
    auto* parent = owner.getParentComponent();

    if (!pixels.isValid() || layer.getControlCanvas().getBounds() != pixels.getBounds() || parent == nullptr ||
        bounds.isEmpty() || owner.getAlpha() < 1.0f || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f ||
        !pixels.getBounds().contains(bounds) || layer.getMovingArea().intersects(bounds))
        return false;

    // Whatever the panel paints before this control must be the layer alone.
    for (auto* sibling : parent->getChildren())
    {
        // Children are listed back to front, so those after the owner cannot lie under it.
        if (sibling == &owner)
            break;
        if (sibling->isVisible() && sibling->getBounds().intersects(bounds))
            return false;
    }
    return true;
}

void ControlPicture::paint(juce::Graphics& g)
{
    if (!canUseLayer(g))
    {
        valid = false;
        owner.paintEntireComponent(g, false);
        return;
    }

    const auto bounds = owner.getBounds();
    if (!valid || bounds != pictureBounds || layerRebuild != layer.getRebuildCount())
    {
        auto& canvas = layer.getControlCanvas();
        {
            juce::Graphics canvasGraphics(canvas);
            // The canvas is shared, so the clip keeps this render off the other controls'
            // pictures.
            canvasGraphics.reduceClipRegion(bounds);
            canvasGraphics.drawImageAt(layer.getPixels(), 0, 0);
            // Moved only after the layer is drawn in panel coordinates: a control at (120, 40)
            // then paints its own (0, 0) there.
            canvasGraphics.setOrigin(bounds.getPosition());
            owner.paintEntireComponent(canvasGraphics, false);
        }
        picture = canvas.getClippedImage(bounds);

        pictureBounds = bounds;
        layerRebuild = layer.getRebuildCount();
        valid = true;
        ++renders;
    }
    g.drawImageAt(picture, 0, 0);
}

bool ControlPicture::invalidateAll()
{
    valid = false;
    return !windowHidden;
}

bool ControlPicture::invalidate(const juce::Rectangle<int>&)
{
    // Any dirty part makes the whole picture stale.
    valid = false;
    return !windowHidden;
}

void ControlPicture::releaseResources()
{
    picture = {};
    valid = false;
}
