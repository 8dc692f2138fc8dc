#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

// Draws a run of identical slice cells (rounded rectangles with a horizontal gradient fill and an outline, evenly
// spaced) as the framework draws them one by one, but from a few pre-rendered pieces: a cell's top and bottom
// ends are rendered once for each eighth of a pixel of horizontal offset, and its straight middle is the same on
// every row (cells with a decoration are rendered whole). The pieces are composited in cell order into one strip,
// drawn with one image draw.
// Hundreds of cells a pixel or two wide then cost about as much as a few.
class SliceCellStrip
{
public:
    struct Look
    {
        juce::Colour left, right, outline;
        float outlineThickness = 1.0f;
        float cornerSize = 3.0f;
    };

    // Drawn over each cell after its fill and outline (the same on every cell), given the cell's rectangle.
    using CellDecoration = std::function<void(juce::Graphics&, juce::Rectangle<float>)>;

    // Cell i has its left edge at firstX + i * pitch and the given width; top and height are shared. Only cells
    // that touch the clip are composited. Answers false, drawing nothing, when the strip cannot stand in for the
    // cells: a graphics context that is not at one pixel per unit, or cells too short to have a straight middle.
    bool draw(juce::Graphics& g, float firstX, float pitch, int count, float width, float top, float height,
              const Look& look, juce::Rectangle<int> clip, const CellDecoration& decorate = {});

private:
    static constexpr int phases = 8;

    struct Piece
    {
        juce::Image image;
        bool rendered = false;
    };

    std::array<Piece, phases> topPieces, bottomPieces;
};
