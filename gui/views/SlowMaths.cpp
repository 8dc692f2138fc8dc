/*
 * Works out where the Slow view's windows, stretched copies and lanes lie, and which bar view
 * cells a stretch of time touches. The window length sets the number of bars shown, that sets the
 * page's left edge, and slowPeriods then numbers the windows and copies reaching into the page.
 * Small tolerances keep positions that sit on a grid point from slipping to its neighbour through
 * rounding.
 */
#include "SlowMaths.h"

#include "EngineDisplayState.h"
#include "PanelMaths.h"

#include <cmath>

double ceilToGrid(double x, double step, double origin) noexcept
{
    const auto stepQn = std::max(step, 0.0001);
    const auto q = (x - origin) / stepQn;
    const auto nearest = std::round(q);

    // Without this, a rounding error just past a grid point would push x a whole step on. With
    // step 0.5 and origin 0, 1.2 moves up to 1.5 while 1.5 stays.
    if (std::abs(q - nearest) < 1e-7)
        return nearest * stepQn + origin;

    return std::ceil(q) * stepQn + origin;
}

double slowSpeedFactor(int k) noexcept
{
    if (k <= 0)
        return 0.25;
    if (k == 1)
        return 1.0 / 3.0;
    if (k == 2)
        return 0.5;
    if (k == 3)
        return 2.0 / 3.0;
    return 1.0;
}

juce::String slowSpeedName(int k)
{
    static const char* const names[] = {"1/4x", "1/3x", "1/2x", "2/3x", "1x"};
    return names[juce::jlimit(0, 4, k)];
}

double slowWindowQn(bool sync, float timeDivisionRaw, float freeTimeMsRaw, double bpm, double barQn) noexcept
{
    double len;

    if (sync)
    {
        const auto d =
            std::isfinite(timeDivisionRaw) ? juce::roundToInt(juce::jlimit(-1.0f, 15.0f, timeDivisionRaw)) : 0;
        // Both -1 and a non-finite setting end up at division 0. Choices from 12 upwards are 1, 2
        // and 4 host bars, so 13 in a bar of 3 quarter notes gives 6.
        if (d < 0)
            len = PanelMaths::divisionToQuarterNotes(0);
        else if (d <= 11)
            len = PanelMaths::divisionToQuarterNotes(d);
        else if (d == 12)
            len = barQn;
        else if (d == 13)
            len = 2.0 * barQn;
        else
            len = 4.0 * barQn;
    }
    else
    {
        const auto seconds = std::isfinite(freeTimeMsRaw) ? static_cast<double>(freeTimeMsRaw) * 0.001 : 0.01;
        // 500 ms at 120 bpm is 1 quarter note.
        len = juce::jlimit(0.01, 16.0, seconds) * bpm / 60.0;
    }

    return std::max(len, 0.0001);
}

int slowBarsShown(double windowQn, double barQn) noexcept
{
    // A window of 2.5 in bars of 4 quarter notes needs 10 / 4 = 2.5 bars, so 3 are shown.
    const auto bars = std::ceil(std::max(4.0 * windowQn, barQn) / barQn - 1e-9);
    return std::isfinite(bars) ? static_cast<int>(juce::jlimit(1.0, 32.0, bars)) : 32;
}

double slowViewStartQn(juce::int64 barIndex, int barsShown, double barQn) noexcept
{
    const auto n = static_cast<double>(std::max(1, barsShown));
    // With 4 bars shown, bar 10 lies on the page that starts at bar 8; floor puts bar -1 on the
    // page that starts at bar -4.
    return n * std::floor(static_cast<double>(barIndex) / n) * barQn;
}

SlowLayout slowLayout(juce::Rectangle<float> r, float s) noexcept
{
    const auto content = r.reduced(14.0f * s, 11.0f * s);
    const auto x0 = content.getX(), w0 = content.getWidth();
    auto top = content.getY();
    auto rest = content.getHeight();

    const auto take = [&](float height)
    {
        // A row gets at most what is left and never a negative height, so in a low view the lower
        // rows shrink to nothing instead of overlapping.
        const auto h = juce::jmax(0.0f, juce::jmin(rest, height));
        const juce::Rectangle<float> row(x0, top, w0, h);
        top += h;
        rest -= h;
        return row;
    };

    SlowLayout layout;
    layout.labelsA = take(19.0f * s);
    // Half of what remains after the gap and the second label row, which makes the lanes equal.
    // When the 44 s minimum applies, the output lane gets the smaller remainder.
    layout.inputLane = take(juce::jmax((rest - 13.0f * s - 19.0f * s) * 0.5f, 44.0f * s));
    take(13.0f * s);
    layout.labelsB = take(19.0f * s);
    layout.outputLane = take(rest);
    return layout;
}

SlowPeriods slowPeriods(double viewStartQn, double viewEndQn, double windowQn, double sourceQn, double origin) noexcept
{
    SlowPeriods periods;
    periods.first = std::floor((viewStartQn - origin) / windowQn + 1e-9);
    periods.firstStart = periods.first * windowQn + origin;

    // Copies are counted, not windows: a view of 0 ... 16 with windows of 4 and copies of 8 gives
    // 2.
    while (periods.segCount < 256 && periods.segCount * sourceQn + periods.firstStart < viewEndQn - 1e-8)
        ++periods.segCount;

    return periods;
}

BarViewStretch slowBarViewStretch(double fromQn, double toQn, double barQn, juce::int64 barIndex) noexcept
{
    constexpr auto cells = EngineDisplayState::barViewCells;
    const auto cellsPerQn = cells / barQn;
    const auto first = std::floor(fromQn * cellsPerQn);
    const auto following = std::floor(toQn * cellsPerQn) - first;
    const auto firstBar = std::floor(first / cells);

    // How many bars back the stretch starts, in double: both may lie far beyond the range of int. The stretch ends
    // at most 4096 cells (under 11 bars) later.
    const auto firstAge = static_cast<double>(barIndex) - firstBar;

    // The negated form also rejects NaN, and both checks precede the casts to int. The age limit
    // lets through a stretch that starts too early but may end within the last 32 bars;
    // slowBarViewHolds drops its older cells.
    if (!(following >= 0.0 && following <= 4096.0) || !(firstAge >= -1.0 && firstAge <= 31.0 + 4096.0 / cells + 1.0))
        return {};

    BarViewStretch stretch;
    stretch.valid = true;
    stretch.firstAge = static_cast<int>(firstAge);
    // Rounding at very large bar numbers could put the cell just outside the bar, hence the clamp.
    stretch.firstCell = juce::jlimit(0, cells - 1, static_cast<int>(first - firstBar * cells));
    stretch.following = static_cast<int>(following);
    return stretch;
}

bool slowBarViewHolds(int age, int cell, float barPhase) noexcept
{
    return age >= 0 && age <= 31 &&
           (age > 0 || static_cast<float>(cell) <= barPhase * EngineDisplayState::barViewCells + 2.5f);
}

juce::String slowBarViewText(int barsShown)
{
    return juce::String(barsShown) + " BAR VIEW";
}

juce::String slowOutputLabelText(int speedChoice, int barsShown)
{
    return slowSpeedName(speedChoice) + "  -  " + slowBarViewText(barsShown);
}
