#include "Engine.h"
#include "EngineHotPath.h"
#include "EngineMath.h"
#include "TapeCurve.h"

using namespace EngineMath;

// Transitions: the sound that was playing keeps playing for the fade's length, from where it was and at its own
// speed and direction, and fades out while the new one fades in. Between two sounds of peak A the output stays
// within A: the two gains always add up to one.

Engine::SourceState Engine::captureSource(WetSource source, float gate) const noexcept
{
    // Only copies: this runs at every block's start, and the voice is worked out only if a transition needs it.
    SourceState state;
    state.source = source;
    state.gate = gate;
    state.crossfadeRemaining = crossfadeLength > 0 ? crossfadeRemaining : 0;
    state.crossfadeLength = crossfadeLength;
    state.crossfadeFrom = {crossfadeFromLeft, crossfadeFromRight};
    state.rate = rateSmoother.getCurrentValue();
    state.shape = shapeSmoother.getCurrentValue();
    state.smoothCurve = smoothCurveSmoother.getCurrentValue();
    state.stepCounter = stepCounter;
    state.loopLength = loopReady ? loopLength : 0;
    state.mode = sourceMode;
    state.tapeLength = sourceTapeLength;
    state.slowContinuous = sourceSlowContinuous;
    state.tapeStart = sourceTapeStart;

    switch (source)
    {
    case WetSource::warp:
        state.position = warpReadPosition;
        state.speed = lastWarpSpeed;
        break;
    case WetSource::tape:
        state.position = tapeReadPosition;
        state.tapeFinished = sourceTapeStart ? tapeStartFinished : tapeStopFinished;
        state.held = {tapeHeldLeft, tapeHeldRight};
        break;
    case WetSource::slowHistory:
        state.position = slowHistoryReadPosition;
        break;
    case WetSource::slowLive:
        state.position = readPosition;
        state.bufferIndex = slowLiveBufferIndex;
        break;
    case WetSource::repeatSlice:
        state.position = readPosition;
        state.bufferIndex = repeatSliceBufferIndex;
        state.sliceLength = repeatSliceLength;
        break;
    case WetSource::loop:
        state.position = readPosition;
        state.bufferIndex = playIndex;
        state.sliceLength = sourceSliceLength;
        break;
    case WetSource::unknown:
    case WetSource::dry:
    case WetSource::waitForLoop:
        break;
    }

    if (state.bufferIndex >= 0 && state.bufferIndex <= 2)
        state.origin = captureOrigin[static_cast<size_t>(state.bufferIndex)];

    return state;
}

Engine::FadingVoice Engine::voiceFrom(const SourceState& state) const noexcept
{
    FadingVoice voice;
    voice.gate = state.gate;

    // Behind a closed gate every source sounds as the input.
    if (state.gate <= transitionGateFloor)
        return voice;

    // A crossfade of the engine's own under way goes on in the outgoing sound too.
    if (state.crossfadeRemaining > 0)
    {
        voice.fadeFrom = state.crossfadeFrom;
        voice.fadeRemaining = state.crossfadeRemaining;
        voice.fadeLength = state.crossfadeLength;
    }

    const auto rate = static_cast<double>(state.slowContinuous ? std::min(state.rate, 1.0f) : state.rate);
    voice.position = state.position;

    // The loop edges' fade as the sample path works it out.
    BlockValues fades;
    fades.edgeFadeMin = std::max(4, roundToIntClamped(engineSampleRate * 0.0004, 0, INT32_MAX));
    fades.edgeFadeMax = std::max(fades.edgeFadeMin, roundToIntClamped(engineSampleRate * 0.028, 0, INT32_MAX));
    const auto edgeFade = edgeFadeLengthFor(fades, clamp01(state.smoothCurve));

    // The tape curve's speed at the step the source has reached, over a run of the given length.
    const auto curveAt = [&state](int length)
    {
        const auto p = clamp01(static_cast<float>(state.stepCounter) / static_cast<float>(std::max(1, length - 1)));
        return TapeCurve::curve(p, state.shape);
    };

    switch (state.source)
    {
    case WetSource::unknown:
    case WetSource::dry:
        break;

    case WetSource::waitForLoop:
        voice.kind = FadingVoice::Kind::silence;
        break;

    case WetSource::warp:
        voice.kind = FadingVoice::Kind::history;
        voice.speed = state.speed;
        break;

    case WetSource::tape:
        if (!state.tapeStart && state.tapeFinished)
        {
            voice.kind = FadingVoice::Kind::held; // a tape at rest holds its last frame
            voice.held = state.held;
        }
        else
        {
            voice.kind = FadingVoice::Kind::history;
            const auto curve =
                state.tapeStart && state.tapeFinished ? 1.0f : curveAt(std::max(1, state.tapeLength));
            voice.speed = TapeCurve::tapeSpeed(curve, state.tapeStart);
        }
        break;

    case WetSource::slowHistory:
        voice.kind = FadingVoice::Kind::history;
        voice.speed = rate;
        break;

    case WetSource::slowLive:
        voice.kind = state.bufferIndex >= 0 ? FadingVoice::Kind::liveSlow : FadingVoice::Kind::silence;
        voice.origin = state.origin;
        voice.speed = rate;
        break;

    case WetSource::repeatSlice:
    {
        const auto length = std::max(8, state.sliceLength);
        voice.kind = FadingVoice::Kind::loop;
        voice.reader = windowReader(state.bufferIndex, 0, length, false, std::min(length / 4, edgeFade));
        voice.origin = state.origin;
        break;
    }

    case WetSource::loop:
    {
        // The window readSliceStereo reads for the mode.
        const auto loop = state.loopLength;
        const auto s = state.sliceLength < 8 ? 8 : std::min(state.sliceLength, loop);
        auto start = 0, length = loop, fade = edgeFade;
        auto reversed = false;

        switch (state.mode)
        {
        case 0:
            fade = std::max(
                2, static_cast<int>(roundFloat(static_cast<float>(edgeFade) * std::clamp(state.rate, 0.05f, 4.0f))));
            voice.speed = rate;
            break;
        case 1:
            reversed = true;
            break;
        case 2:
        {
            const auto curve = curveAt(loop);
            voice.speed = static_cast<double>(TapeCurve::loopSpeed(curve, state.tapeStart));
            break;
        }
        case 3:
            start = std::max(0, loop - s);
            length = s;
            fade = std::min(s / 4, edgeFade);
            break;
        case 4:
            length = s;
            fade = std::min(s / 4, edgeFade);
            break;
        default:
            break;
        }

        voice.kind = FadingVoice::Kind::loop;
        voice.reader = loop > 8 ? windowReader(state.bufferIndex, start, length, reversed, fade) : LoopReader{};
        voice.origin = state.origin + start;
        break;
    }
    }

    if (voice.kind == FadingVoice::Kind::loop)
    {
        if (voice.reader.silent)
        {
            voice.kind = FadingVoice::Kind::silence;
        }
        else
        {
            // The ring holds what the loop's buffer holds, for as long as the window stays in it through the fade.
            const auto margin = static_cast<int64>(roundToIntClamped(engineSampleRate * 0.05, 0, INT32_MAX));
            const auto oldest = historyWriteCount - historyValidCount;
            voice.fromHistory = voice.origin >= oldest + margin &&
                                voice.origin + static_cast<int64>(voice.reader.frames) <= historyWriteCount;
        }
    }

    return voice;
}

Engine::LoopReader Engine::windowReader(int bufferIndex, int start, int length, bool reversed, int fade) const noexcept
{
    LoopReader reader;

    if (bufferIndex < 0 || bufferIndex > 2 || length <= 1)
        return reader;

    const auto& buffer = captureBuffers[static_cast<size_t>(bufferIndex)];
    const auto frames = buffer.getNumSamples();

    if (buffer.getNumChannels() <= 0 || frames <= 1 || start < 0 || start >= frames)
        return reader;

    reader.frames = std::min(frames - start, length);

    if (reader.frames <= 1)
        return reader;

    reader.left = buffer.getReadPointer(0) + start;
    reader.right = buffer.getReadPointer(std::min(1, buffer.getNumChannels() - 1)) + start;
    reader.length = length;
    reader.reversed = reversed;
    reader.fade = fade < 0 ? 0 : std::min(fade, length / 4);
    reader.silent = false;
    return reader;
}

Engine::FadingVoice Engine::outgoingVoice(float gate) const noexcept
{
    // Until the block's first sample has chosen its source, what leaves is what played when the block began: the
    // prelude may have reset or moved it since. Later, what played before this sample moved it.
    if (blockStartPending)
        return voiceFrom(blockStartSource);

    return voiceFrom(outgoingHeld ? heldSource : captureSource(lastWetSource, gate));
}

void Engine::holdOutgoing(float gate) noexcept
{
    // Behind a closed gate no transition begins; the block's first sample has its source held already.
    if (blockStartPending || outgoingHeld || gate <= transitionGateFloor)
        return;

    heldSource = captureSource(lastWetSource, gate);
    outgoingHeld = true;
}

void Engine::beginTransition(float smoothCurve, const FadingVoice& outgoing) noexcept
{
    // Begun already on this very sample, from the same sound.
    if (transitionRemaining > 0 && transitionRemaining == transitionLength)
        return;

    // The crossfade's own times: from 2 ms at no Smooth to 45 ms at full, whatever the new source.
    const auto w0 = std::max(4, roundToIntClamped(engineSampleRate * 0.002, 0, INT32_MAX));
    const auto w1 = std::max(w0, roundToIntClamped(engineSampleRate * 0.045, 0, INT32_MAX));
    const auto length = w0 + static_cast<int>(std::round(static_cast<float>(w1 - w0) * smoothCurve));

    if (transitionRemaining > 0 && fadingVoiceCount > 0)
    {
        // A change during a transition: the sounds on their way out keep the shares they have now, and the one
        // that was coming in joins them with its own.
        const auto incoming =
            smoothstep01(1.0f - static_cast<float>(transitionRemaining) / static_cast<float>(transitionLength));
        auto share = incoming;

        for (int i = 0; i < fadingVoiceCount; ++i)
            fadingVoices[static_cast<size_t>(i)].share *= 1.0f - incoming;

        // Silence or the input under the same gate is one sound however often it leaves (a reset in every block
        // of a tempo ramp while a loop is awaited): it joins the voice that plays it already.
        for (int i = 0; i < fadingVoiceCount; ++i)
        {
            auto& voice = fadingVoices[static_cast<size_t>(i)];

            if (sameStillSound(voice, outgoing))
            {
                voice.share += share;
                transitionLength = transitionRemaining = length;
                return;
            }
        }

        if (fadingVoiceCount == maxFadingVoices)
        {
            // Room for one more: the faintest hands its share to the newcomer.
            auto faintest = 0;

            for (int i = 1; i < fadingVoiceCount; ++i)
                if (fadingVoices[static_cast<size_t>(i)].share < fadingVoices[static_cast<size_t>(faintest)].share)
                    faintest = i;

            share += fadingVoices[static_cast<size_t>(faintest)].share;
            fadingVoices[static_cast<size_t>(faintest)] = fadingVoices[static_cast<size_t>(fadingVoiceCount - 1)];
            --fadingVoiceCount;
        }

        auto& voice = fadingVoices[static_cast<size_t>(fadingVoiceCount++)];
        voice = outgoing;
        voice.share = share;
    }
    else
    {
        fadingVoices[0] = outgoing;
        fadingVoices[0].share = 1.0f;
        fadingVoiceCount = 1;
    }

    transitionLength = transitionRemaining = length;
}

bool Engine::sameStillSound(const FadingVoice& a, const FadingVoice& b) noexcept
{
    const auto still = [](const FadingVoice& v)
    { return (v.kind == FadingVoice::Kind::silence || v.kind == FadingVoice::Kind::dry) && v.fadeRemaining <= 0; };

    return still(a) && still(b) && a.kind == b.kind && a.gate == b.gate;
}

void Engine::dropCrossfade() noexcept
{
    // A first loop starts from silence at its faded edge; a fade towards that silence still under way would be
    // cut: it goes on as the outgoing sound of a transition.
    const auto gate = effectGateSmoother.getCurrentValue();

    if (crossfadeRemaining > 0 && gate > transitionGateFloor)
        beginTransition(rawSmoothCurve(), outgoingVoice(gate));

    crossfadeLength = crossfadeRemaining = 0;
}

bool Engine::transitionBeginsOn(WetSource source, bool crossfadeStartsHere, float gateBefore) const noexcept
{
    // Behind a closed gate the output is the input whatever the source; a crossfade that starts on this very
    // sample already moves the wet from the last output; a first loop starts from silence at its faded edge.
    return source != lastWetSource && lastWetSource != WetSource::unknown && gateBefore > transitionGateFloor &&
           !crossfadeStartsHere && !(lastWetSource == WetSource::waitForLoop && source == WetSource::loop);
}

void Engine::noteWetSource(WetSource source, bool crossfadeStartsHere, float gateBefore) noexcept
{
    if (source != lastWetSource)
    {
        if (transitionBeginsOn(source, crossfadeStartsHere, gateBefore))
            beginTransition(rawSmoothCurve(), outgoingVoice(gateBefore));

        lastWetSource = source;
    }

    blockStartPending = outgoingHeld = false;
}

void Engine::mixOutgoing(float x, float y, float& wetLeft, float& wetRight) noexcept
{
    const auto w = smoothstep01(1.0f - static_cast<float>(transitionRemaining) / static_cast<float>(transitionLength));
    Stereo outgoing;

    for (int i = 0; i < fadingVoiceCount; ++i)
    {
        auto& voice = fadingVoices[static_cast<size_t>(i)];
        const auto sound = renderVoice(voice, x, y);
        outgoing.left += sound.left * voice.share;
        outgoing.right += sound.right * voice.share;
    }

    wetLeft = (wetLeft - outgoing.left) * w + outgoing.left;
    wetRight = (wetRight - outgoing.right) * w + outgoing.right;

    if (--transitionRemaining <= 0)
        fadingVoiceCount = 0;
}

Engine::Stereo Engine::renderVoice(FadingVoice& voice, float x, float y) noexcept
{
    Stereo value;
    const auto newest = static_cast<double>(std::max<int64>(0, historyWriteCount - 1));

    switch (voice.kind)
    {
    case FadingVoice::Kind::silence:
        break;
    case FadingVoice::Kind::dry:
        value = {x, y};
        break;
    case FadingVoice::Kind::held:
        value = voice.held;
        break;
    case FadingVoice::Kind::history:
        value = readHistoryStereo(voice.position);
        voice.position = std::min(newest, voice.position + voice.speed);
        break;
    case FadingVoice::Kind::liveSlow:
        value = readLiveFromHistory(voice.origin, voice.position);
        voice.position += voice.speed;
        break;
    case FadingVoice::Kind::loop:
        value = voice.fromHistory ? readWindowFromHistory(voice.reader, voice.origin, voice.position)
                                  : readSliceWith(voice.reader, voice.position);
        voice.position = wrapPosition(voice.position + voice.speed, voice.reader.length);
        break;
    }

    if (voice.fadeRemaining > 0 && voice.fadeLength > 0)
    {
        const auto w =
            smoothstep01(1.0f - static_cast<float>(voice.fadeRemaining) / static_cast<float>(voice.fadeLength));
        value.left = (value.left - voice.fadeFrom.left) * w + voice.fadeFrom.left;
        value.right = (value.right - voice.fadeFrom.right) * w + voice.fadeFrom.right;
        --voice.fadeRemaining;
    }

    return {(value.left - x) * voice.gate + x, (value.right - y) * voice.gate + y};
}

Engine::Stereo Engine::historyFrame(int64 frame) const noexcept
{
    const auto oldest = historyWriteCount - historyValidCount;
    const auto index = historyRingIndex(std::clamp(frame, oldest, historyWriteCount - 1));
    return {historyRing.getSample(0, index),
            historyRing.getSample(std::min(1, historyRing.getNumChannels() - 1), index)};
}

Engine::Stereo Engine::readWindowFromHistory(const LoopReader& reader, int64 origin, double position) const noexcept
{
    // readSliceWith's arithmetic, with the window's frames taken from the ring.
    if (reader.silent || historyValidCount <= 0 || historyRing.getNumSamples() < historyCapacity)
        return {};

    const auto length = reader.length;
    const auto g = wrapPosition(position, length);
    const auto readAt = reader.reversed ? (length - 1) - g : g;
    const auto n = reader.frames;
    const auto at = std::isfinite(readAt) ? wrapPosition(readAt, n) : 0.0;
    const auto i = static_cast<int>(at);
    const auto t = static_cast<float>(at - i);
    const auto p0 = historyFrame(origin + wrapIndex(i - 1, n)), p1 = historyFrame(origin + wrapIndex(i, n));
    const auto p2 = historyFrame(origin + wrapIndex(i + 1, n)), p3 = historyFrame(origin + wrapIndex(i + 2, n));
    Stereo v{catmullRom(p0.left, p1.left, p2.left, p3.left, t), catmullRom(p0.right, p1.right, p2.right, p3.right, t)};

    if (reader.fade > 1)
        v = fadeLoopEdges(v, g, length, reader.fade);

    return {std::isfinite(v.left) ? v.left : 0.0f, std::isfinite(v.right) ? v.right : 0.0f};
}

Engine::Stereo Engine::readLiveFromHistory(int64 origin, double position) const noexcept
{
    // readCaptureClampedStereo's arithmetic on the frames recorded since origin, taken from the ring.
    if (historyValidCount <= 0 || historyRing.getNumSamples() < historyCapacity)
        return {};

    const auto last = historyWriteCount - 1 - origin;

    if (last < 0)
        return {};

    const auto e = std::isfinite(position) ? std::clamp(position, 0.0, static_cast<double>(last)) : 0.0;
    const auto i = std::clamp(static_cast<int64>(e), int64{0}, last);
    const auto t = static_cast<float>(e - static_cast<double>(i));
    const auto p0 = historyFrame(origin + std::max<int64>(i - 1, 0)), p1 = historyFrame(origin + i);
    const auto p2 = historyFrame(origin + std::min(i + 1, last)), p3 = historyFrame(origin + std::min(i + 2, last));
    const auto l = catmullRom(p0.left, p1.left, p2.left, p3.left, t);
    const auto r = catmullRom(p0.right, p1.right, p2.right, p3.right, t);
    return {std::isfinite(l) ? l : 0.0f, std::isfinite(r) ? r : 0.0f};
}
