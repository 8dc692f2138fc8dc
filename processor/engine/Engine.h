#pragma once

#include "EngineParameters.h"
#include "TransportSnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

class EngineDisplayState;

// The per-sample time-manipulation engine of the six modes. The processor owns one and drives it
// from prepareToPlay and processBlock; prepare and process never run at the same time. Apart
// from the display state it publishes, everything here belongs to the audio thread.
class Engine
{
public:
    explicit Engine(EngineDisplayState& displayStateToWrite) noexcept;

    // Sizes and clears every buffer and puts the engine, its smoothers and the display into their
    // initial state. The only place that allocates.
    void prepare(double sampleRate, int largestBlockSize, const EngineParameters& parameters);

    // Processes one block in place: input channels 0 (and 1) of the buffer in, output channels
    // 0 (and 1) out. resetRequest is taken with an atomic exchange in every block that has
    // channels and samples.
    void process(juce::AudioBuffer<float>& buffer, int numInputChannels, int numOutputChannels,
                 const juce::Optional<juce::AudioPlayHead::PositionInfo>& position, const EngineParameters& parameters,
                 std::atomic<bool>& resetRequest) noexcept;

    double getSampleRate() const noexcept { return engineSampleRate; }
    int getHistoryCapacity() const noexcept { return historyCapacity; }

    // Bytes of audio memory the buffers hold after prepare.
    size_t getBufferMemoryBytes() const noexcept;

private:
    friend struct EngineProbe; // white-box access for the unit tests

    using int64 = juce::int64;
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // What the block prelude derives for the per-sample loop.
    struct BlockValues
    {
        TransportSnapshot snapshot;
        bool syncOn = false;
        int blockEffectLength = 16;
        int mode = 0;
        double rateFactor = 0.5;
        bool triggered = false;
        bool tapeTriggered = false;
        bool warpTriggered = false;
        bool modeChanged = false;
        int phaseOffset = 0;
        bool slowContinuous = false;
        int sliceLength = 8;
        bool repeatSubSlice = false;
        bool transportRestart = false;
        bool fullReset = false;
        bool sliceChanged = false;
        bool anyActive = false;
        bool trigger = false;
        bool engaged = false;
        bool tapeStart = false;
        bool powerOn = false;
        float energyCoefficient = 0.0f;
        int edgeFadeMin = 4;
        int edgeFadeMax = 4;
    };

    struct Stereo
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    // transport and lengths
    TransportSnapshot readTransport(const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) noexcept;
    int computeEffectLength(const TransportSnapshot& snapshot) const noexcept;
    int computeSliceLength(const TransportSnapshot& snapshot, int cap) const noexcept;
    double exactEffectLength(const TransportSnapshot& snapshot, int length) const noexcept;
    int lengthInSamples(bool synced, float division, float freeTimeMs,
                        const TransportSnapshot& snapshot) const noexcept;
    double samplesSinceDivisionEdge(const TransportSnapshot& snapshot) const noexcept;
    float rawSmoothCurve() const noexcept;

    // resets and loop management
    void resetEngine(int length, const TransportSnapshot& snapshot, bool sync) noexcept;
    bool startLoopFromHistory(int length, int phaseOffset, bool sync) noexcept;
    void copyHistoryToPlayBuffer(int64 firstFrame, int numFrames) noexcept;
    void completeCapture(int capturedLength) noexcept;
    void planPeriod(double startCarry) noexcept;
    void swapCaptureBuffers() noexcept;
    // At a period edge: puts a loop whose passes do not end on the edges back on them.
    void realignLoopAtEdge(const BlockValues& block, bool capturePublished) noexcept;
    void startCrossfade(double shortestSeconds, double longestSeconds, float smoothCurve, float fromLeft,
                        float fromRight, bool capToLoop = true) noexcept;
    void resetReadHead() noexcept;
    void clearHistory() noexcept;
    void stopWarpDisplay() noexcept;
    // Tape and Warp back to rest; the Warp generator's state is left to the caller.
    void clearTapeAndWarp() noexcept;
    // Continuous Slow and its deferred length change back to rest.
    void stopSlow() noexcept;
    void stopRepeatSlice() noexcept;
    // The length of the capture period now running.
    int currentCaptureLength(const BlockValues& block) const noexcept;

    // block control
    void runBlockPrelude(BlockValues& block, int numSamples, std::atomic<bool>& resetRequest) noexcept;
    // Replaces a host's rounded position in quarter notes by the exact one its sample count gives.
    void refineGridPosition(TransportSnapshot& snapshot, int numSamples) noexcept;
    void updatePlayheadDisplay(const BlockValues& block) noexcept;

    // Passes for the pictures (LoopPassLog): a restart of the loop notes where its pass began; the pass is published
    // once the block's mode and slice are known.
    // stepsIntoPass: how far into the pass the next sample to play lies.
    void markPassStart(int stepsIntoPass) noexcept;
    void publishPendingPass(const BlockValues& block) noexcept;
    // A Repeat slice of the window being recorded is heard live from the window's start, so its pass is published
    // as soon as the engine knows it will repeat from that window: at the window's start, or when Repeat comes in
    // before the slice is complete. Once per window.
    void publishRepeatWindow(const BlockValues& block, int bufferIndex, int captureLength) noexcept;
    // The part of the window being recorded that a Repeat sub-slice loops.
    static int repeatSliceLengthFor(const BlockValues& block, int captureLength) noexcept;
    int64 inputSampleOfFrame(int64 historyFrame) const noexcept;

    // sample path
    Stereo processSample(const BlockValues& block, float x, float y, int sampleIndex) noexcept;

    // Steady spans: runs of samples in which nothing but the per-sample arithmetic happens (no capture
    // completes, no pass ends, nothing starts or stops). They run the same
    // arithmetic as processSample without its per-sample checks; processSample takes every other sample.
    // Answers how many of the next samples (at most maxSamples) may run as one span; 0 when the next must
    // go through processSample.
    int steadySpanLength(const BlockValues& block, int maxSamples) const noexcept;
    // Runs a span and answers how many samples it processed: fewer than numSamples when a loop pass
    // would end first (that sample is left to processSample).
    int runSteadySpan(const BlockValues& block, const float* inputLeft, const float* inputRight, float* outputLeft,
                      float* outputRight, int numSamples, int firstSampleIndex) noexcept;
    bool steadySpansEnabled = true; // the tests switch them off to compare both paths
    static int edgeFadeLengthFor(const BlockValues& block, float smoothCurve) noexcept;
    void applyCrossfade(Stereo& wet) noexcept;
    Stereo runLoopPath(const BlockValues& block, float shape, float rate, int edgeFadeLength) noexcept;
    Stereo readSliceStereo(int mode, int sliceLength, int fadeLength) const noexcept;

    // readSliceStereo with everything but the read position worked out in advance, for a steady span.
    struct LoopReader
    {
        const float* left = nullptr;
        const float* right = nullptr;
        int length = 0; // the loop's
        int frames = 0; // readable from its start
        bool reversed = false;
        int fade = 0; // frames of edge fade; none below 2
        bool silent = true;
    };

    LoopReader makeSliceReader(int mode, int sliceLength, int fadeLength) const noexcept;
    static Stereo readSliceWith(const LoopReader& reader, double position) noexcept;
    static Stereo interpolateStereo(const float* left, const float* right, int frames, double x) noexcept;
    static Stereo fadeLoopEdges(Stereo value, double g, int length, int fade) noexcept;
    Stereo playSlowLive(int available, float rate) noexcept;
    Stereo playRepeatSlice(int edgeFadeLength) noexcept;
    Stereo readLoopStereo(int bufferIndex, double position, int start, int length, bool reversed,
                          int fadeLength) const noexcept;
    Stereo readCaptureStereo(int bufferIndex, double position, int start, int length) const noexcept;
    Stereo readCaptureClampedStereo(int bufferIndex, double position, int available) const noexcept;
    Stereo readHistoryStereo(double position) const noexcept;
    float readCaptureWrapped(int bufferIndex, int channel, double position, int start, int length) const noexcept;
    float readLoopWithEdgeFade(int bufferIndex, int channel, double position, int start, int length, bool reversed,
                               int fadeLength) const noexcept;
    float readCaptureClamped(int bufferIndex, int channel, double position, int available) const noexcept;
    float readHistory(int channel, double position) const noexcept;
    float readSlice(int channel, int mode, int sliceLength, float shape, int fadeLength) const noexcept;

    // tape and Warp
    void startTapeIfArmed(const BlockValues& block, float x, float y) noexcept;
    void startWarpIfDue(const BlockValues& block) noexcept;
    Stereo runTape(const BlockValues& block, float x, float y, float shape, float gate) noexcept;
    Stereo moveTape(const BlockValues& block, float shape) noexcept;
    Stereo runWarp(const BlockValues& block, float warpDepth, float warpRate, float gate) noexcept;

    // What one Warp sample needs from the depth, the drift rate and the sample rate.
    struct WarpPlan
    {
        double targetLag = 8.0;
        double followLag = 1.0;
        double nearLag = 3.0;
        double rampLength = 1.0;
        double modulationDepth = 0.0;
        double pullDepth = 0.0;
        double fillDepth = 0.0;
    };

    WarpPlan planWarp(float warpDepth, float warpRate) noexcept;
    // One sample of the Warp head: answers the history under it and moves it on at the speed it sets.
    Stereo advanceWarp(const WarpPlan& plan, double& speed) noexcept;
    void publishWarpDisplay(double speed) noexcept;

    // Output transitions: wherever the wet signal's source changes (a setting, a reset, a path that starts or
    // stops, a wait that begins or ends), the sound that was playing goes on for the fade's length, from where it
    // was and at its own speed and direction, and fades out while the new one fades in. Transport starts and jumps
    // cut on purpose and cancel it.
    enum class WetSource
    {
        unknown,
        dry,
        warp,
        tape,
        slowHistory,
        waitForLoop,
        slowLive,
        repeatSlice,
        loop
    };

    // A sound on its way out, carried on by a second read head. A loop, a slice, live Slow, the tape and Warp all
    // play what the history ring holds, so the head reads the ring; a loop older than the ring reads its buffer.
    struct FadingVoice
    {
        enum class Kind
        {
            silence,
            dry,
            held,
            history,  // Warp, the tape, Slow from the history: position is a history frame
            liveSlow, // continuous Slow in the capture being recorded: position counts from origin
            loop      // a loop or a slice window: position as the loop's head
        };

        Kind kind = Kind::dry;
        float share = 1.0f; // of everything on its way out
        float gate = 0.0f;  // the effect gate as it was: the rest of the sound is the input
        double position = 0.0;
        double speed = 1.0;
        int64 origin = 0;        // history frame of the window's (or the live capture's) first frame
        bool fromHistory = true; // else the window is read from its buffer
        LoopReader reader;
        Stereo held;
        Stereo fadeFrom; // the engine's crossfade that was under way, carried on
        int fadeRemaining = 0;
        int fadeLength = 0;
    };

    static constexpr int maxFadingVoices = 4;

    // What a playing source's voice is made of, copied as it stands.
    struct SourceState
    {
        WetSource source = WetSource::dry;
        float gate = 0.0f;
        int crossfadeRemaining = 0;
        int crossfadeLength = 0;
        Stereo crossfadeFrom;
        float rate = 1.0f;
        float shape = 0.0f;
        float smoothCurve = 0.0f;
        int stepCounter = 0;
        int loopLength = 0; // 0 when no loop is ready
        int mode = 0;       // the block the source played in
        int tapeLength = 1;
        bool slowContinuous = false;
        bool tapeStart = false;
        double position = 0.0;
        double speed = 1.0;
        bool tapeFinished = false;
        Stereo held;
        int bufferIndex = -1;
        int sliceLength = 0;
        int64 origin = 0;
    };

    SourceState captureSource(WetSource source, float gate) const noexcept;
    FadingVoice voiceFrom(const SourceState& state) const noexcept;
    LoopReader windowReader(int bufferIndex, int start, int length, bool reversed, int fade) const noexcept;
    // The sound that leaves: as the block began until its first sample has chosen its source, else as it was held
    // before this sample moved it, else as it is now.
    FadingVoice outgoingVoice(float gate) const noexcept;
    // Keeps the playing source as it is before the sample moves its state (a period start, a promotion).
    void holdOutgoing(float gate) noexcept;
    void beginTransition(float smoothCurve, const FadingVoice& outgoing) noexcept;
    // Silence or the input that no crossfade moves: two such voices under the same gate sound alike.
    static bool sameStillSound(const FadingVoice& a, const FadingVoice& b) noexcept;
    // Ends a crossfade before a first loop; one still under way hands over to a transition.
    void dropCrossfade() noexcept;
    // A change of source under an open gate that no crossfade starting on this sample covers begins a transition.
    bool transitionBeginsOn(WetSource source, bool crossfadeStartsHere, float gateBefore) const noexcept;
    // Called with the source of the sample about to be played, before it plays.
    void noteWetSource(WetSource source, bool crossfadeStartsHere, float gateBefore) noexcept;
    void applyTransition(float x, float y, float& wetLeft, float& wetRight) noexcept;
    void mixOutgoing(float x, float y, float& wetLeft, float& wetRight) noexcept;
    Stereo renderVoice(FadingVoice& voice, float x, float y) noexcept;
    Stereo historyFrame(int64 frame) const noexcept;
    Stereo readWindowFromHistory(const LoopReader& reader, int64 origin, double position) const noexcept;
    Stereo readLiveFromHistory(int64 origin, double position) const noexcept;
    static constexpr float transitionGateFloor = 0.001f; // below it a change of source cannot be heard as a step

    // gate, mix and output
    float effectGateTarget(const BlockValues& block, bool waitReverse, bool waitStutter) const noexcept;
    Stereo mixAndOutput(const BlockValues& block, float x, float y, Stereo wet, float gate) noexcept;

    struct OutputAtRest
    {
        float mix = 1.0f;
        float output = 1.0f;
        float active = 1.0f;
        float compensation = 1.0f;
    };

    void followEnergies(float coefficient, float x, float y, float wetLeft, float wetRight) noexcept;
    static Stereo mixedOutput(float x, float y, float wetLeft, float wetRight, float mix, float compensation,
                              float output, float power) noexcept;
    Stereo mixAndOutputAtRest(const BlockValues& block, float x, float y, Stereo wet, float gate,
                              const OutputAtRest& rest) noexcept;

    EngineDisplayState& displayState;
    EngineParameters params; // this block's parameters, made finite and clamped

    double engineSampleRate = 44100.0;
    int historyCapacity = 0;
    int lastBlockSize = 0;
    int effectLength = 0;
    int lastMode = -1;
    int lastSliceLength = 0; // the slice the settings gave the last block, capped by the window

    // Grid lock: a synced period is rarely a whole number of samples. Each period is one sample
    // longer or shorter than effectLength as needed, so that its edges stay on the host grid.
    double effectLengthExact = 0.0; // the unrounded length that goes with effectLength
    int periodAdjust = 0;           // -1, 0 or 1: added to effectLength for the current period
    double periodCarry = 0.0;       // ideal minus actual position of the current period's end
    double pendingEffectLengthExact = 0.0;
    double pendingPeriodCarry = 0.0; // ideal minus actual position of the deferred edge
    bool passRestartedBare = false;  // the last sample ended a loop pass with no capture to take
    bool loopOffGrid = false;        // the playing loop's passes do not end on the period edges

    // capture
    std::array<juce::AudioBuffer<float>, 3> captureBuffers;
    int playIndex = 0;
    int pendingIndex = 1;
    int recordIndex = 2;
    int recordPosition = 0;
    int loopLength = 0;
    int pendingLoopLength = 0;
    bool loopReady = false;
    bool pendingReady = false;
    bool captureAligned = true;

    // Slow
    bool slowLiveActive = false;
    int slowLiveBufferIndex = -1;
    bool slowHistoryActive = false;
    double slowHistoryReadPosition = 0.0;
    int pendingEffectLength = 0;
    int64 effectLengthCountdown = -1;

    // Repeat
    bool repeatSliceActive = false;
    int repeatSliceBufferIndex = -1;
    int repeatSliceLength = 0;

    // history
    juce::AudioBuffer<float> historyRing;
    int64 historyWriteCount = 0;
    int historyValidCount = 0;

    // historyWriteCount % historyCapacity, kept up to date per sample instead of divided out; valid while
    // historyIndexCount equals historyWriteCount.
    int historyWriteIndex = 0;
    int64 historyIndexCount = -1;
    int historyRingIndex(int64 frame) const noexcept;

    // tape
    bool tapeActive = false;
    bool tapeArmPending = false;
    bool tapeEngageHeld = false;
    bool tapeStartFinished = false;
    bool tapeStopFinished = false;
    double tapeReadPosition = 0.0;
    float tapeHeldLeft = 0.0f;
    float tapeHeldRight = 0.0f;

    // Warp
    bool warpActive = false;
    bool warpArmed = false;
    double warpReadPosition = 0.0;
    double warpPhase1 = 0.0;
    double warpPhase2 = 0.0;
    float warpRandomValue = 0.0f;
    float warpRandomTarget = 0.0f;
    int warpRandomCountdown = 0;
    int64 warpRampSamples = 0;
    double warpStepsRate = -1.0; // the drift rate the four values below were worked out for
    double warpStepsSampleRate = 0.0;
    double warpPhaseStep1 = 0.0;
    double warpPhaseStep2 = 0.0;
    float warpGlideAlpha = 0.0f;
    int warpRandomPeriod = 1;
    static constexpr juce::uint32 warpRandomSeed = 0x6D2B79F5u;
    juce::uint32 warpRandomState = warpRandomSeed;

    // read head and crossfade
    double readPosition = 0.0;
    int stepCounter = 0;
    int crossfadeLength = 0;
    int crossfadeRemaining = 0;
    float crossfadeFromLeft = 0.0f;
    float crossfadeFromRight = 0.0f;
    float lastWetLeft = 0.0f;
    float lastWetRight = 0.0f;

    // output transition
    WetSource lastWetSource = WetSource::unknown;
    int transitionLength = 0;
    int transitionRemaining = 0;
    std::array<FadingVoice, maxFadingVoices> fadingVoices{};
    int fadingVoiceCount = 0;
    SourceState blockStartSource; // what played as the block began
    bool blockStartPending = false;
    SourceState heldSource; // what played before this sample moved it
    bool outgoingHeld = false;
    // The block the sources play in, as a leaving one is described: set at the end of each prelude.
    int sourceMode = 0;
    int sourceSliceLength = 8;
    int sourceTapeLength = 1;
    bool sourceSlowContinuous = false;
    bool sourceTapeStart = false;
    double lastWarpSpeed = 1.0;
    std::array<int64, 3> captureOrigin{}; // history frame of each capture buffer's first frame
    bool lastTriggered = false;
    bool lastSyncOn = false;
    bool lastLoopSyncOn = false;
    int crossfadeStarts = 0; // counts every crossfade started, so a block can tell whether it started one

    // a pass begun and not yet published
    bool passPending = false;
    int64 passStartSample = 0;
    int64 repeatPassWindowStart = -1; // input sample of the window whose Repeat pass was published last
    bool sampleUnplayed = false; // processSample has pushed its sample but not yet played it

    // previous block
    bool prevTransportPlaying = false;
    bool prevTransportStarted = false; // it started the transport (or jumped)
    bool prevTrigger = false;
    bool prevTimeValid = false;
    int64 prevTimeInSamples = 0;
    bool prevPpqValid = false;
    double prevPpq = 0.0;
    double prevBpm = 120.0;

    // transport memory
    double rememberedBpm = 120.0;
    bool rememberedBpmValid = false;
    double rememberedQuarterNotesPerBar = 4.0;
    bool rememberedQuarterNotesPerBarValid = false;
    bool ppqAnchorValid = false;
    int64 ppqAnchorSample = 0;
    double ppqAnchorPosition = 0.0;
    bool lastPpqValid = false;
    double lastPpqPosition = 0.0;

    // The exact quarter-note position of the previous playing block, for hosts that round theirs.
    bool gridTrackValid = false;
    int64 gridTrackTime = 0;
    int gridTrackLength = 0;
    double gridTrackPpq = 0.0;
    double gridTrackBpm = 120.0;

    // smoothers
    Smoother mixSmoother;
    Smoother outputGainSmoother;
    Smoother activeSmoother;
    Smoother effectGateSmoother;
    Smoother rateSmoother;
    Smoother shapeSmoother;
    Smoother warpDepthSmoother;
    Smoother warpRateSmoother;
    Smoother smoothCurveSmoother;

    // mix compensation
    float dryEnergy = 0.0f;
    float wetEnergy = 0.0f;
    float crossEnergy = 0.0f;
    float mixCompensationGain = 1.0f;
    Smoother compensationSmoother; // the gain as applied: never jumps when Engage or the mode changes
    int compensationCountdown = 0;

    JUCE_DECLARE_NON_COPYABLE(Engine)
};
