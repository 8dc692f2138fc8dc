#include "SliceCellStrip.h"

#include <cmath>
#include <cstring>

namespace
{
// One cell as the exact path draws it, into a piece whose row 0 is the given row of the screen.
void renderCell(juce::Image& image, float x, float y, float width, float height, const SliceCellStrip::Look& look,
                const SliceCellStrip::CellDecoration& decorate)
{
    juce::Graphics g(image);
    const juce::Rectangle<float> cell(x, y, width, height);
    g.setGradientFill(juce::ColourGradient(look.left, cell.getX(), cell.getCentreY(), look.right, cell.getRight(),
                                           cell.getCentreY(), false));
    g.fillRoundedRectangle(cell, look.cornerSize);
    g.setColour(look.outline);
    g.drawRoundedRectangle(cell, look.cornerSize, look.outlineThickness);

    if (decorate)
        decorate(g, cell);
}

// Where a cell's piece goes: its left edge to the nearest eighth of a pixel, as a whole column (of the piece, which
// has pad columns before the cell) and a phase.
struct PlacedCell
{
    int column = 0;
    int phase = 0;
};

PlacedCell placeCell(float x, int pad, int phases)
{
    const auto eighths = static_cast<juce::int64>(std::llround(static_cast<double>(x) * phases));
    const auto column = static_cast<int>(eighths >= 0 ? eighths / phases : -((-eighths + phases - 1) / phases));
    return {column - pad, static_cast<int>(eighths - static_cast<juce::int64>(column) * phases)};
}

// Composites rows [firstRow, firstRow + rows) of a piece over a strip, with the piece's column 0 at column x.
void composite(const juce::Image::BitmapData& piece, int firstRow, int rows, juce::Image::BitmapData& strip, int x,
               int stripRow)
{
    const auto from = std::max(0, -x);
    const auto to = std::min(piece.width, strip.width - x);

    for (int r = 0; r < rows; ++r)
    {
        auto* src = reinterpret_cast<const juce::PixelARGB*>(piece.getLinePointer(firstRow + r));
        auto* dst = reinterpret_cast<juce::PixelARGB*>(strip.getLinePointer(stripRow + r));

        for (int c = from; c < to; ++c)
            if (src[c].getAlpha() != 0)
                dst[x + c].blend(src[c]);
    }
}
} // namespace

bool SliceCellStrip::draw(juce::Graphics& g, float firstX, float pitch, int count, float width, float top, float height,
                          const Look& look, juce::Rectangle<int> clip, const CellDecoration& decorate)
{
    auto& context = g.getInternalContext();

    if (std::abs(context.getPhysicalPixelScaleFactor() - 1.0f) > 1.0e-4f || count <= 0)
        return false;

    const auto t = look.outlineThickness;
    const auto r = std::min({look.cornerSize, width * 0.5f, height * 0.5f});
    const auto bottom = top + height;

    // Rows: the top end (with room for the outline's miter tips), the straight middle, the bottom end.
    const auto topStart = static_cast<int>(std::floor(top - t)) - 3;
    const auto middleStart = static_cast<int>(std::ceil(top + r + t)) + 2;
    const auto bottomStart = static_cast<int>(std::floor(bottom - r - t)) - 2;
    const auto bottomEnd = static_cast<int>(std::ceil(bottom + t)) + 3;

    if (middleStart >= bottomStart)
        return false;

    // A decoration (a wave across the cell) differs from row to row: then each piece is a whole cell.
    const auto whole = static_cast<bool>(decorate);

    // Columns of the strips: the cells' extent cut to the clip.
    const auto pad = static_cast<int>(std::ceil(t)) + 3;
    const auto lastX = firstX + static_cast<float>(count - 1) * pitch;
    const auto stripStart = std::max(clip.getX(), static_cast<int>(std::floor(firstX)) - pad);
    const auto stripEnd = std::min(clip.getRight(), static_cast<int>(std::ceil(lastX + width)) + pad + 1);

    if (stripEnd <= stripStart)
        return true;

    const auto pieceWidth = 2 * pad + static_cast<int>(std::ceil(width)) + 2;
    const auto topRows = whole ? bottomEnd - topStart : middleStart - topStart;
    const auto bottomRows = bottomEnd - bottomStart;

    for (auto& piece : topPieces)
        piece.rendered = false;
    for (auto& piece : bottomPieces)
        piece.rendered = false;

    const auto pieceFor = [&](std::array<Piece, phases>& pieces, int phase, int rows, int firstRow) -> Piece&
    {
        auto& piece = pieces[static_cast<size_t>(phase)];

        if (!piece.rendered)
        {
            if (!piece.image.isValid() || piece.image.getWidth() != pieceWidth || piece.image.getHeight() != rows)
                piece.image = juce::Image(juce::Image::ARGB, pieceWidth, rows, true, juce::SoftwareImageType());
            else
                piece.image.clear(piece.image.getBounds());

            const auto x = static_cast<float>(pad) + static_cast<float>(phase) / static_cast<float>(phases);
            renderCell(piece.image, x, top - static_cast<float>(firstRow), width, height, look, decorate);
            piece.rendered = true;
        }

        return piece;
    };

    juce::Graphics::ScopedSaveState saved(g);
    g.setOpacity(1.0f);

    // Whole cells do not touch one another: each is drawn straight from its piece, without a strip between.
    if (whole)
    {
        g.reduceClipRegion(clip);

        for (int i = 0; i < count; ++i)
        {
            const auto placed = placeCell(firstX + static_cast<float>(i) * pitch, pad, phases);

            if (placed.column + pieceWidth <= stripStart || placed.column >= stripEnd)
                continue;

            g.drawImageAt(pieceFor(topPieces, placed.phase, topRows, topStart).image, placed.column, topStart);
        }

        return true;
    }

    // One strip image over all rows: the ends composited piece by piece, the straight middle composited once into
    // its first row and copied down.
    const auto stripWidth = stripEnd - stripStart;
    const auto rows = bottomEnd - topStart;
    const auto middleRows = bottomStart - middleStart;
    juce::Image strip(juce::Image::ARGB, stripWidth, rows, true, juce::SoftwareImageType());

    {
        juce::Image::BitmapData data(strip, juce::Image::BitmapData::readWrite);

        for (int i = 0; i < count; ++i)
        {
            const auto placed = placeCell(firstX + static_cast<float>(i) * pitch, pad, phases);
            const auto left = placed.column - stripStart;

            if (left + pieceWidth <= 0 || left >= stripWidth)
                continue;

            auto& topPiece = pieceFor(topPieces, placed.phase, topRows, topStart);
            const juce::Image::BitmapData topPieceData(topPiece.image, juce::Image::BitmapData::readOnly);
            composite(topPieceData, 0, topRows, data, left, 0);

            auto& bottomPiece = pieceFor(bottomPieces, placed.phase, bottomRows, bottomStart);
            const juce::Image::BitmapData bottomPieceData(bottomPiece.image, juce::Image::BitmapData::readOnly);
            composite(topPieceData, topRows - 1, 1, data, left, topRows); // the last top row is already straight
            composite(bottomPieceData, 0, bottomRows, data, left, topRows + middleRows);
        }

        const auto rowBytes = static_cast<size_t>(stripWidth) * sizeof(juce::PixelARGB);

        for (int row = 1; row < middleRows; ++row)
            std::memcpy(data.getLinePointer(topRows + row), data.getLinePointer(topRows), rowBytes);
    }

    g.drawImageAt(strip, stripStart, topStart);
    return true;
}
