#include "Engine.h"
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

Engine::Stereo Engine::mixAndOutput(const BlockValues& block, float x, float y, Stereo wet, float gate) noexcept
{
    const auto wL = (wet.left - x) * gate + x;
    const auto wR = (wet.right - y) * gate + y;

    const auto a = block.energyCoefficient;
    dryEnergy = (y * y + x * x) * 0.5f * (1.0f - a) + a * dryEnergy;
    wetEnergy = a * wetEnergy + (wR * wR + wL * wL) * 0.5f * (1.0f - a);
    crossEnergy = (wR * y + wL * x) * 0.5f * (1.0f - a) + a * crossEnergy;

    // Finite but absurdly loud input can overflow a follower; it must not stay stuck there.
    if (!std::isfinite(dryEnergy + wetEnergy + crossEnergy))
        dryEnergy = wetEnergy = crossEnergy = 0.0f;

    const auto m = mixSmoother.getNextValue();
    const auto o = outputGainSmoother.getNextValue();
    const auto p = activeSmoother.getNextValue();

    // Keeps the loudness of the mix steady when dry and wet are uncorrelated: up to 3 dB at 50 %.
    if (block.engaged && gate > 0.0005f && m > 0.0005f && m < 0.9995f)
    {
        const auto previousCountdown = compensationCountdown--;

        if (previousCountdown <= 0)
        {
            compensationCountdown = 15;

            const auto s = std::sqrt(std::max(dryEnergy * wetEnergy, 1e-12f));
            const auto rho = s > 1e-6f ? clamp01(crossEnergy / s) : 0.0f;
            const auto q = std::max(0.5f, (1.0f - m) * (1.0f - m) + m * m + 2.0f * rho * (1.0f - m) * m);
            const auto k = 1.0f / std::sqrt(q);
            mixCompensationGain = k < 1.0f ? 1.0f : std::min(k, 1.4142135f);
        }
    }
    else
    {
        mixCompensationGain = 1.0f;
        compensationCountdown = 0;
    }

    // Ramped like the mix itself: released at 50 % the gain would otherwise drop 3 dB at once.
    compensationSmoother.setTargetValue(mixCompensationGain);
    const auto compensation = compensationSmoother.getNextValue();

    auto outL = ((m * wL + (1.0f - m) * x) * compensation * o - x) * p + x;
    auto outR = ((m * wR + (1.0f - m) * y) * compensation * o - y) * p + y;

    if (!std::isfinite(outL))
        outL = 0.0f;

    if (!std::isfinite(outR))
        outR = 0.0f;

    return {outL, outR};
}
