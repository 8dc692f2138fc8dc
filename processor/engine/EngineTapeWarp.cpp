/*
 * Runs two effects that read the recorded history at a moving position of their own: the tape and
 * the warp. Each starts at the newest written frame and stays active across samples through its
 * own flag. The tape moves until its step count reaches the effect length, then reads on at real
 * time or holds one frame. Switching off waits for the gate to close, so the change of source
 * isn't heard.
 */
#include "Engine.h"
#include "EngineDisplayState.h"
#include "EngineHotPath.h"
#include "EngineMath.h"

using namespace EngineMath;

void Engine::startTapeIfArmed(const BlockValues& block, float x, float y) noexcept
{
    if (!(tapeArmPending && block.tapeTriggered))
        return;

    // The tape starts from the frame just written: the moment of the press.
    tapeActive = true;
    tapeArmPending = false;
    tapeStartFinished = tapeStopFinished = false;
    stepCounter = 0;
    tapeReadPosition = static_cast<double>(std::max<int64>(0, historyWriteCount - 1));
    tapeHeldLeft = x;
    tapeHeldRight = y;
}

void Engine::startWarpIfDue(const BlockValues& block) noexcept
{
    // Without warpTriggered the warp starts again whenever it is inactive; with it, each start
    // uses up one warpArmed.
    if (!(block.mode == 5 && block.powerOn && block.engaged && !warpActive && (!block.warpTriggered || warpArmed)))
        return;

    warpActive = true;
    warpArmed = false;
    warpReadPosition = static_cast<double>(std::max<int64>(0, historyWriteCount - 1));
    warpPhase1 = warpPhase2 = 0.0;
    warpRandomValue = warpRandomTarget = 0.0f;
    warpRandomCountdown = 0;
    warpRampSamples = 0;
    // captureSource hands this speed to a fading voice, so a value left from an earlier run would
    // fade at the wrong speed.
    lastWarpSpeed = 1.0;
    stopWarpDisplay();
}

Engine::Stereo Engine::runTape(const BlockValues& block, float x, float y, float shape, float gate) noexcept
{
    const auto lb = std::max(1, block.blockEffectLength);
    Stereo wet;

    if (block.tapeStart && tapeStartFinished)
    {
        // At full speed the tape goes on at real time while the gate closes, instead of jumping
        // to the live input it lags behind.
        wet = readHistoryStereo(tapeReadPosition);
        tapeReadPosition =
            std::min(static_cast<double>(std::max<int64>(0, historyWriteCount - 1)), tapeReadPosition + 1.0);
        juce::ignoreUnused(x, y);
    }
    else if (!block.tapeStart && tapeStopFinished)
    {
        wet = {tapeHeldLeft, tapeHeldRight};
    }
    else
    {
        // The step count is tested after this move, so the frame held at rest is the one returned
        // for this sample.
        wet = moveTape(block, shape);

        if (stepCounter >= lb)
        {
            if (block.tapeStart)
            {
                // Full speed reached: hand back to the live input while the gate closes.
                tapeStartFinished = true;
                effectGateSmoother.setTargetValue(0.0f);
            }
            else
            {
                // At rest: hold this frame for as long as Engage stays on.
                tapeStopFinished = true;
                tapeHeldLeft = wet.left;
                tapeHeldRight = wet.right;
            }
        }
    }

    if (block.tapeStart && tapeStartFinished && gate < 0.0001f)
        tapeActive = false;

    // This also ends a run released before its end.
    if (!block.trigger && gate < 0.0001f)
    {
        tapeActive = false;
        tapeStopFinished = false;
    }

    return wet;
}

Engine::Stereo Engine::runWarp(const BlockValues& block, float warpDepth, float warpRate, float gate) noexcept
{
    double speed = 1.0;
    const auto wet = advanceWarp(planWarp(warpDepth, warpRate), speed);
    publishWarpDisplay(speed);
    lastWarpSpeed = speed;

    // An untriggered warp stays active here even with the gate closed.
    if (block.warpTriggered && !block.trigger && gate < 0.0001f)
    {
        warpActive = false;
        stopWarpDisplay();
    }

    lastWetLeft = wet.left;
    lastWetRight = wet.right;
    return wet;
}

void Engine::publishWarpDisplay(double speed) noexcept
{
    const auto newest = std::max<int64>(0, historyWriteCount - 1);
    displayState.setWarpSpeed(static_cast<float>(speed));
    // The distance behind the newest frame, floored at zero: 4800 frames at 48000 Hz give 100 ms.
    displayState.setWarpReserveMs(static_cast<float>(std::max(0.0, static_cast<double>(newest) - warpReadPosition) *
                                                     1000.0 / validSampleRate(engineSampleRate)));
}
