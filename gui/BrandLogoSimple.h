#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The maker's round mark in the panel's header: a disc with a pulse waveform cut through it, drawn centred
// and shrunk to fit, never enlarged. The panel sets its opacity by the power state.
class BrandLogoSimple : public juce::Component
{
public:
    BrandLogoSimple() = default;
    ~BrandLogoSimple() override;

    void paint(juce::Graphics& g) override;

    // Takes ownership; any picture held before is deleted. nullptr leaves the logo empty.
    void setDrawable(std::unique_ptr<juce::Drawable> newDrawable);
    const juce::Drawable* getDrawable() const noexcept { return drawable.get(); }

    // The mark's SVG text, compiled into the program.
    static const char* const svgText;

    // Parses an SVG text into a picture; nullptr when the text is not XML or not an SVG.
    static std::unique_ptr<juce::Drawable> createDrawableFromSvg(const juce::String& text);

private:
    std::unique_ptr<juce::Drawable> drawable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrandLogoSimple)
};
