#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A long trace drawn at the display's resolution: per device pixel column, one vertical span from the lowest to the
// highest point the line reaches in that column, thickened by the line's width. A stroked path of hundreds of
// points costs the renderer an edge table per stroke; this costs a pass over the columns it covers.
//
// A wave's envelope (its lowest and highest value per point or per column) is drawn the same way: as a band
// between two lines, or as spans given per column. Where the band narrows to a line it is that line.
//
// Use: begin() over the area the traces lie in, build each line with add() or addSpan(), composite it with fill()
// (a glow is a wide, faint fill under a narrow, bright one), then draw() puts everything filled onto the graphics
// at whole device pixels.
class TraceSpans
{
public:
    // One line's reach per column, in the canvas's device pixels.
    class Line
    {
    public:
        // Points in the graphics' coordinates; penDown false starts a new piece there (a lone start draws nothing).
        void add(float x, float y, bool penDown) { add(x, y, y, penDown); }
        // A point of a band: the lines through the tops and through the bottoms of its points, and all between.
        void add(float x, float yTop, float yBottom, bool penDown);
        // A column's span from top to bottom over x0 ... x1, the graphics' coordinates.
        void addSpan(float x0, float x1, float yTop, float yBottom);
        bool isEmpty() const noexcept { return first > last; }

    private:
        friend class TraceSpans;
        void reset(int columns, float originX, float originY, float pixels);
        void addSegment(float x0, float y0, float x1, float y1);

        std::vector<float> low, high, slope;
        int first = 0, last = -1;
        float originX = 0.0f, originY = 0.0f, pixels = 1.0f;
        float lastX = 0.0f, lastTop = 0.0f, lastBottom = 0.0f;
        bool hasLast = false;
    };

    // Starts a picture over area (the graphics' coordinates); every line added until draw() is clipped to it.
    void begin(juce::Graphics& g, juce::Rectangle<float> area);

    // An empty line for this picture.
    Line& newLine(Line& line) const;

    // Composites the line over what is filled so far: its spans thickened by width (the graphics' units) on
    // each side by half of it, in colour (with alpha); a width of several pixels also widens it sideways, as a
    // wide stroke's round ends and joins do.
    void fill(const Line& line, juce::Colour colour, float width);

    // Draws what was filled, then forgets it.
    void draw(juce::Graphics& g);

    float getPixelScale() const noexcept { return pixels; }

private:
    juce::Image image;
    juce::Rectangle<int> dirty;   // the pixels filled since the last draw
    juce::Rectangle<int> cleared; // what must be cleared before the next picture
    float originX = 0.0f, originY = 0.0f, pixels = 1.0f;
    int columns = 0, rows = 0;
    std::vector<float> top, bottom, disc;
    std::vector<int> inkTop, inkBottom; // per column, the rows filled since the last draw
};
