#include "LoopPassReader.h"

#include "EngineDisplayState.h"

#include <algorithm>
#include <cmath>

int LoopPassReader::takeNew(const EngineDisplayState& display, LoopPassLog::Pass* out, int maxPasses) noexcept
{
    const auto& log = display.getLoopPasses();
    const auto count = log.getCount();
    late = 0;

    if (seen < 0 || count < seen)
    {
        underWay = count - 1;
        seen = std::max(underWay, juce::int64{0});
        return 0;
    }

    // The log keeps its last passes; of more than that (or than asked for), the newest.
    const auto keep = static_cast<juce::int64>(std::min(maxPasses, LoopPassLog::size));
    const auto first = std::max(seen, count - keep);
    late = underWay >= 0 && first == underWay && first < count ? 1 : 0;
    underWay = -1;
    auto taken = 0;

    for (auto n = first; n < count; ++n)
        out[taken++] = log.get(n);

    seen = count;
    return taken;
}

bool isHeardLive(const LoopPassLog::Pass& pass) noexcept
{
    // Any other pass plays a window that was complete before it began.
    return pass.start == pass.windowStart && pass.sliceStart == 0 && pass.sliceLength < pass.windowLength;
}

bool replacesPass(const LoopPassLog::Pass& previous, const LoopPassLog::Pass& next) noexcept
{
    if (next.start < previous.start)
        return false;

    // A slice heard live is only repeated once it is all in: a pass that begins sooner means the engine left that
    // window (a jump, a change) without repeating it.
    const auto gap = next.start - previous.start;
    return gap < previous.windowLength / 8 || (isHeardLive(previous) && gap < previous.sliceLength);
}

double displaySampleRate(const EngineDisplayState& display) noexcept
{
    const auto rate = display.getRecordRate() * display.getBarViewDecimation();
    return std::isfinite(rate) && rate > 0.0 ? rate : 44100.0;
}

double secondsAgo(const EngineDisplayState& display, juce::int64 inputSample) noexcept
{
    // The newest value is the last sample of its step.
    return static_cast<double>(display.getRecordEndSample() - 1 - inputSample) / displaySampleRate(display);
}
