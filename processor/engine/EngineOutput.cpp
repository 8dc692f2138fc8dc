#include "Engine.h"
#include "EngineHotPath.h"
#include "EngineMath.h"

using namespace EngineMath;

float Engine::effectGateTarget(const BlockValues& block, bool waitReverse, bool waitStutter) const noexcept
{
    if (block.tapeTriggered)
        return (tapeActive && block.trigger && !(block.tapeStart && tapeStartFinished)) ? 1.0f : 0.0f;

    if (block.mode == 5)
        return (warpActive && block.engaged) ? 1.0f : 0.0f;

    // Reverse and Stutter open the gate onto silence while they wait for their first loop, so
    // they mute the input instead of passing it.
    const auto somethingToPlay = slowLiveActive || slowHistoryActive || repeatSliceActive ||
                                 (loopReady && !block.repeatSubSlice) || waitReverse || waitStutter;
    return (block.engaged && somethingToPlay) ? 1.0f : 0.0f;
}
