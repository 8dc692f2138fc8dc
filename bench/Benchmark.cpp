// Cost of the engine per mode against references built from JUCE's own modules, worst-case block times
// under stress, and memory per instance. Run it by hand for the README table; CTest runs --smoke only.
#include "AllocationCounter.h"
#include "BenchPlayHead.h"
#include "HalvorineAudioProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// The order of the fields matters: main fills them by position for --smoke.
struct Settings
{
    double seconds = 8.0;       // timed audio per row and repetition
    double warmupSeconds = 2.0; // untimed audio first, so loops are playing
    double stressSeconds = 20.0;
    int repetitions = 5; // the fastest is reported: on a shared machine the others carry other programs' load
    juce::String only;   // --only TEXT: just the 48 kHz cost rows whose "mode, window" contains TEXT (for profiling)
};

// Plucked tones over soft noise: transients, decays and silence, like real material.
juce::AudioBuffer<float> makeInput(double sampleRate)
{
    // Two seconds hold the eight quarter-second notes exactly once.
    const int length = static_cast<int>(sampleRate * 2.0);
    juce::AudioBuffer<float> input(2, length);
    // The fixed seed gives the same noise on each call, so runs and repetitions process identical
    // input.
    juce::Random random(1234);
    const double notes[] = {110.0, 164.8, 220.0, 146.8, 196.0, 261.6, 130.8, 174.6};

    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        // At t = 0.6 s this is int(2.4) = 2, the 220 Hz note, 0.1 s after its onset. The envelope
        // falls to exp(-2.25), about a tenth, before the next note. The sine runs on t rather than
        // on the time since the onset, so a note can start in mid-cycle with a jump.
        const int note = static_cast<int>(t * 4.0) % 8;
        const double sinceOnset = std::fmod(t, 0.25);
        const double tone =
            std::sin(2.0 * juce::MathConstants<double>::pi * notes[note] * t) * std::exp(-sinceOnset * 9.0);
        const float noise = (random.nextFloat() * 2.0f - 1.0f) * 0.02f;
        input.setSample(0, i, static_cast<float>(tone * 0.6) + noise);
        // The noise enters with the opposite sign here, so the channels differ in more than level.
        input.setSample(1, i, static_cast<float>(tone * 0.5) - noise);
    }
    return input;
}

struct Row
{
    juce::String name;
    std::function<void(HalvorineAudioProcessor&)> configure;
};

void setParameters(HalvorineAudioProcessor& processor, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
        processor.setParameterValue(id, value, true);
}

using Process = std::function<void(juce::AudioBuffer<float>&)>;

// Runs blocks through several processor-like callbacks, each on its own copy of the input, and answers
// nanoseconds per stereo sample for each: the fastest of the repetitions, each timing the next stretch of
// audio. The contenders take turns stretch by stretch, so that a busy spell on a shared machine slows them
// alike instead of whichever happened to run then.
std::vector<double> timeTogether(const juce::AudioBuffer<float>& input, int blockSize, double warmupSeconds,
                                 double seconds, int repetitions, double sampleRate,
                                 const std::vector<Process>& processes)
{
    // The callbacks overwrite their block in place, so each contender has its own. The read
    // position carries on from the warm-up through all repetitions.
    struct Contender
    {
        juce::AudioBuffer<float> block;
        int readPosition = 0;
        double fastest = std::numeric_limits<double>::max();
    };

    std::vector<Contender> contenders(processes.size());

    for (auto& contender : contenders)
        contender.block.setSize(2, blockSize);

    auto runFor = [&](size_t which, double duration)
    {
        auto& contender = contenders[which];
        // Rounded down to whole blocks: 8 s at 48 kHz in blocks of 64 are 6000 blocks, 0.05 s are
        // 37. A duration shorter than one block runs nothing.
        const auto blocks = static_cast<juce::int64>(duration * sampleRate / blockSize);
        for (juce::int64 b = 0; b < blocks; ++b)
        {
            // This copy falls within the timed stretch, for all contenders alike; the pass-through
            // row shows how much it adds.
            for (int channel = 0; channel < 2; ++channel)
                contender.block.copyFrom(channel, 0, input, channel, contender.readPosition, blockSize);
            // The position stays below length minus blockSize, so a copy cannot run past the end
            // of the input. With 96000 samples and blocks of 64 it returns to 0 after 1499 blocks.
            // The input must be longer than one block, or the modulus is not positive.
            contender.readPosition = (contender.readPosition + blockSize) % (input.getNumSamples() - blockSize);
            processes[which](contender.block);
        }
        // The samples really run, which the caller divides by, as the rounding can make them fewer
        // than the duration asks for.
        return blocks * blockSize;
    };

    // All contenders warm up before the first one is timed, so their state is already filled when
    // the turns begin.
    for (size_t which = 0; which < processes.size(); ++which)
        runFor(which, warmupSeconds);

    // At least one pass, as otherwise fastest would keep its starting value, the largest double.
    for (int r = 0; r < std::max(1, repetitions); ++r)
    {
        for (size_t which = 0; which < processes.size(); ++which)
        {
            const auto start = Clock::now();
            const auto samples = runFor(which, seconds);
            const auto elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
            auto& fastest = contenders[which].fastest;
            // For example, 3.84 ms for 384000 samples are 10 ns per stereo sample. The lower bound
            // of 1 avoids a division by zero when no block fitted into the duration.
            fastest = std::min(fastest, elapsed / static_cast<double>(std::max<juce::int64>(1, samples)));
        }
    }

    std::vector<double> result;

    for (const auto& contender : contenders)
        result.push_back(contender.fastest);

    return result;
}

// A single contender without rivals. Each call starts again at the head of the input, but whatever
// state the callback refers to lives on between calls, which runSilentTail relies on.
double timeBlocks(const juce::AudioBuffer<float>& input, int blockSize, double warmupSeconds, double seconds,
                  int repetitions, double sampleRate, const Process& process)
{
    return timeTogether(input, blockSize, warmupSeconds, seconds, repetitions, sampleRate, {process}).front();
}

// The processor with a playing host, owned by the callback that runs it.
Process makeProcessorRun(const Row& row, double sampleRate, int blockSize)
{
    struct Run
    {
        BenchPlayHead playHead;
        juce::MidiBuffer midi;
        HalvorineAudioProcessor processor; // last: it goes first, before the play head it points to
    };

    // A std::function must be copyable, so the state sits behind a shared pointer: all copies of
    // the callback drive the same processor, and the last one to go frees it.
    auto run = std::make_shared<Run>();
    run->playHead.sampleRate = sampleRate;
    // The play head and the parameters are in place before prepareToPlay, so the processor is
    // prepared with the row's settings instead of meeting them as changes in its first block.
    run->processor.setPlayHead(&run->playHead);
    row.configure(run->processor);
    run->processor.prepareToPlay(sampleRate, blockSize);

    return [run](juce::AudioBuffer<float>& block)
    {
        // Advancing comes after processing, so that the play head reports the position of the
        // block's first sample while the block is processed.
        run->processor.processBlock(block, run->midi);
        run->playHead.advance(block.getNumSamples());
    };
}

// The cost of the harness itself: the copy of the input and the call through std::function. One
// sample per block is added to a float on the heap, so that the block's content has a use.
Process makePassThroughRun()
{
    auto sink = std::make_shared<float>(0.0f);
    return [sink](juce::AudioBuffer<float>& block) { *sink += block.getSample(0, 0); };
}

// A third-order Lagrange delay of half the window per channel, a dry/wet mixer and a smoothed gain.
Process makeDelayReferenceRun(double sampleRate, int blockSize, double windowSeconds)
{
    struct Run
    {
        juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> delay;
        juce::dsp::DryWetMixer<float> mixer;
        juce::SmoothedValue<float> gain;
    };

    // The window in samples, at least 16: 10 ms at 48 kHz give 480 and thus a delay of 240, while
    // 8 s at 192 kHz need a line of 1536000 samples per channel.
    const int maxDelay = std::max(16, static_cast<int>(sampleRate * windowSeconds));
    auto run = std::make_shared<Run>();
    run->delay.setMaximumDelayInSamples(maxDelay + 4);
    const juce::dsp::ProcessSpec processSpec{sampleRate, static_cast<juce::uint32>(blockSize), 2};
    run->delay.prepare(processSpec);
    run->delay.setDelay(static_cast<float>(maxDelay) * 0.5f);
    run->mixer.prepare(processSpec);
    // Only the delayed signal is heard, matching the mix of 100 in configureMode, yet the mixer
    // still stores and blends the dry samples and so keeps its cost.
    run->mixer.setWetMixProportion(1.0f);
    run->gain.reset(sampleRate, 0.02);
    // The gain already stands at its target, so it is asked for a value at each sample but never
    // ramps.
    run->gain.setCurrentAndTargetValue(1.0f);

    return [run](juce::AudioBuffer<float>& block)
    {
        juce::dsp::AudioBlock<float> audio(block);
        // The dry samples must be stored before the loop, which overwrites the block with the
        // delayed ones.
        run->mixer.pushDrySamples(audio);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            // Taken once per stereo sample and shared by both channels; a call per channel would
            // move a ramp on twice as fast.
            const float g = run->gain.getNextValue();
            for (int channel = 0; channel < 2; ++channel)
            {
                // One pop for each push on each channel keeps the write and read positions in
                // step, and so the delay constant.
                run->delay.pushSample(channel, block.getSample(channel, i));
                block.setSample(channel, i, run->delay.popSample(channel) * g);
            }
        }
        run->mixer.mixWetSamples(audio);
    };
}

// The second reference for the Warp rows: a modulated delay around 20 ms, fully wet like the
// processor beside it. Its delay does not follow the row's window.
Process makeChorusReferenceRun(double sampleRate, int blockSize)
{
    auto chorus = std::make_shared<juce::dsp::Chorus<float>>();
    chorus->prepare({sampleRate, static_cast<juce::uint32>(blockSize), 2});
    chorus->setRate(0.18f);
    chorus->setDepth(0.18f);
    chorus->setCentreDelay(20.0f);
    chorus->setMix(1.0f);

    return [chorus](juce::AudioBuffer<float>& block)
    {
        juce::dsp::AudioBlock<float> audio(block);
        chorus->process(juce::dsp::ProcessContextReplacing<float>(audio));
    };
}

struct Window
{
    const char* name;
    bool sync;
    float division;   // used when synced
    float freeTimeMs; // used when free
    double seconds;   // at 120 bpm in 4/4, for the reference delay
};

// At 120 bpm a quarter note lasts 0.5 s, hence 0.125 s for 1/16, 2 s for a bar and 8 s for four.
// The order matters: runSilentTail takes the second entry.
const Window windows[] = {
    {"10 ms", false, 0.0f, 10.0f, 0.01},
    {"1/16", true, 3.0f, 0.0f, 0.125},
    {"1 Bar", true, 12.0f, 0.0f, 2.0},
    {"4 Bars", true, 14.0f, 0.0f, 8.0},
};

struct ModeRow
{
    const char* name;
    float mode;
    float triggered;
    bool isWarp;
};

// Stop and Warp appear twice, with triggerMode off and on. The names are also what --only is
// matched against.
const ModeRow modes[] = {
    {"Slow", 0, 0, false},    {"Reverse", 1, 0, false}, {"Stop", 2, 0, false}, {"Stop (tape)", 2, 1, false},
    {"Stutter", 3, 0, false}, {"Repeat", 4, 0, false},  {"Warp", 5, 0, true},  {"Warp (triggered)", 5, 1, true},
};

void configureMode(HalvorineAudioProcessor& processor, const ModeRow& mode, const Window& window)
{
    // Both time settings are written whichever one applies, so no row depends on the processor's
    // defaults for them: a synced row passes 1000 ms beside its division, the free one division 0
    // beside its 10 ms.
    setParameters(processor, {{"mode", mode.mode},
                              {"triggerMode", mode.triggered},
                              {"trigger", 1.0f},
                              {"sync", window.sync ? 1.0f : 0.0f},
                              {"timeDivision", window.division},
                              {"freeTimeMs", window.sync ? 1000.0f : window.freeTimeMs},
                              {"rate", 2.0f},
                              {"mix", 100.0f}});
}

void runCostTable(double sampleRate, int blockSize, const Settings& settings)
{
    const auto input = makeInput(sampleRate);
    const auto time = [&](const std::vector<Process>& processes)
    {
        return timeTogether(input, blockSize, settings.warmupSeconds, settings.seconds, settings.repetitions,
                            sampleRate, processes);
    };

    std::printf("\n### %.0f Hz, %d-sample blocks (ns per stereo sample)\n\n", sampleRate, blockSize);
    std::printf("| mode | window | Halvorine | DelayLine ref | ratio | Chorus ref | ratio |\n");
    std::printf("|---|---|---|---|---|---|---|\n");

    // A filtered run leaves this row out, so that a profile holds only the chosen rows.
    if (settings.only.isEmpty())
        std::printf("| pass-through reference | - | %.2f | | | | |\n", time({makePassThroughRun()}).front());

    for (const auto& window : windows)
    {
        for (const auto& mode : modes)
        {
            // The text is sought in names such as "Stop (tape), 1/16", ignoring case: "stop"
            // selects both Stop rows in all windows, ", 1/16" all modes in one window.
            if (settings.only.isNotEmpty() &&
                !(juce::String(mode.name) + ", " + window.name).containsIgnoreCase(settings.only))
                continue;

            // Each row times its references alongside, so that the ratios compare like with like.
            const Row row{mode.name, [&](HalvorineAudioProcessor& p) { configureMode(p, mode, window); }};
            // The order fixes the meaning of the results: ns[0] is the processor, ns[1] the delay
            // and ns[2], present for Warp only, the chorus. The processor is configured during
            // this call, so the references its row captured are not needed later.
            std::vector<Process> processes{makeProcessorRun(row, sampleRate, blockSize),
                                           makeDelayReferenceRun(sampleRate, blockSize, window.seconds)};

            if (mode.isWarp)
                processes.push_back(makeChorusReferenceRun(sampleRate, blockSize));

            const auto ns = time(processes);

            if (mode.isWarp)
                std::printf("| %s | %s | %.2f | %.2f | %.2f | %.2f | %.2f |\n", mode.name, window.name, ns[0], ns[1],
                            ns[0] / ns[1], ns[2], ns[0] / ns[2]);
            else
                std::printf("| %s | %s | %.2f | %.2f | %.2f | | |\n", mode.name, window.name, ns[0], ns[1],
                            ns[0] / ns[1]);
            // Shows each finished row at once, even when the output goes to a file or a pipe.
            std::fflush(stdout);
        }
    }
}

// The nearest-rank percentile: the smallest value that at least the given share of the values does
// not exceed. It takes a copy because it sorts. With 1500 values and 0.999 it picks index
// ceil(1498.5) - 1 = 1498, the second largest; with the 150 blocks of --smoke, ceil(149.85) - 1 =
// 149, the worst block itself.
double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

void runStress(double sampleRate, int blockSize, const Settings& settings)
{
    const auto input = makeInput(sampleRate);
    // The time the block lasts when played: 64 samples at 48 kHz are about 1333333 ns, so a block
    // that takes 133333 ns is reported as 10 %.
    const double budgetNs = blockSize / sampleRate * 1.0e9;

    std::printf("\n### Stress at %.0f Hz, %d-sample blocks (share of the block's real-time budget)\n\n", sampleRate,
                blockSize);
    std::printf("| stress | worst block | 99.9th percentile |\n|---|---|---|\n");

    const char* names[] = {"mode change every 100 ms", "tempo ramp 90 to 150 bpm", "locate every 250 ms",
                           "state restore every second"};

    for (int stress = 0; stress < 4; ++stress)
    {
        // A new processor and play head for each stress, so that none starts from the state
        // another left behind.
        HalvorineAudioProcessor processor;
        BenchPlayHead playHead;
        playHead.sampleRate = sampleRate;
        processor.setPlayHead(&playHead);
        setParameters(processor, {{"mode", 0.0f}, {"timeDivision", 9.0f}, {"trigger", 1.0f}});
        processor.prepareToPlay(sampleRate, blockSize);

        juce::MemoryBlock savedState;
        // Taken before any stress acts, so each restore brings back the settings made above.
        processor.getStateInformation(savedState);

        juce::AudioBuffer<float> block(2, blockSize);
        juce::MidiBuffer midi;
        std::vector<double> times;
        const auto totalBlocks = static_cast<juce::int64>(settings.stressSeconds * sampleRate / blockSize);
        // Room for all blocks in advance, so that push_back does not reallocate and copy between
        // timed blocks.
        times.reserve(static_cast<size_t>(totalBlocks));
        int readPosition = 0;
        juce::int64 samplesDone = 0;
        // The processor starts in mode 0, so the first change goes to mode 1 and is a real one;
        // after 5 the sequence returns to 0.
        int nextMode = 1;

        for (juce::int64 b = 0; b < totalBlocks; ++b)
        {
            const auto before = samplesDone;
            samplesDone += blockSize;
            // True for the block whose end reaches or passes a multiple of the period, once even
            // if it passes several. For 0.1 s at 48 kHz the period is 4800 samples: the block from
            // 4736 to 4800 turns the quotient from 0 to 1. Periods that are no multiple of the
            // block size work too.
            auto crossed = [&](double seconds)
            {
                const auto period = static_cast<juce::int64>(seconds * sampleRate);
                return before / period != samplesDone / period;
            };

            if (stress == 0 && crossed(0.1))
                processor.setParameterValue("mode", static_cast<float>(nextMode++ % 6), true);
            // The tempo moves a little with each block: 90 at the first, 120 halfway, just under
            // 150 at the last.
            if (stress == 1)
                playHead.bpm = 90.0 + 60.0 * static_cast<double>(b) / static_cast<double>(totalBlocks);
            // The multiplier scatters the targets over the first minute without a random
            // generator, so each run makes the same jumps. The first comes in block 187 and goes
            // to sample 1480853, about 30.9 s.
            if (stress == 2 && crossed(0.25))
                playHead.locate((b * 7919) % static_cast<juce::int64>(sampleRate * 60.0));
            if (stress == 3 && crossed(1.0))
                processor.setStateInformation(savedState.getData(), static_cast<int>(savedState.getSize()));

            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom(channel, 0, input, channel, readPosition, blockSize);
            readPosition = (readPosition + blockSize) % (input.getNumSamples() - blockSize);

            // Only processBlock is timed. The parameter change, locate or restore made above
            // counts only through the work it causes inside the block.
            const auto start = Clock::now();
            processor.processBlock(block, midi);
            times.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
            playHead.advance(blockSize);
        }

        // Needs at least one timed block: the default settings give 15000 at 48 kHz with blocks of
        // 64, --smoke gives 150.
        const auto worst = *std::max_element(times.begin(), times.end());
        std::printf("| %s | %.1f %% | %.1f %% |\n", names[stress], 100.0 * worst / budgetNs,
                    100.0 * percentile(times, 0.999) / budgetNs);
        std::fflush(stdout);
    }
}

// Denormals would show here: the engine's followers and fades decay towards zero once the input stops.
void runSilentTail(double sampleRate, int blockSize, const Settings& settings)
{
    const auto loud = makeInput(sampleRate);
    // As long as the loud input, so the read position wraps at the same place in both
    // measurements.
    juce::AudioBuffer<float> silence(2, loud.getNumSamples());
    silence.clear();
    const auto& window = windows[1];

    std::printf("\n### Silent tail after loud input at %.0f Hz, %d-sample blocks, %s, mix 50 %% (ns per stereo "
                "sample)\n\n| mode | audio | silent tail | ratio |\n|---|---|---|---|\n",
                sampleRate, blockSize, window.name);

    for (const auto& mode : modes)
    {
        // Both measurements build their own processor and play the same loud stretch first; they
        // differ only in what follows it.
        const auto measure = [&](bool silentTail)
        {
            HalvorineAudioProcessor processor;
            BenchPlayHead playHead;
            playHead.sampleRate = sampleRate;
            processor.setPlayHead(&playHead);
            configureMode(processor, mode, window);
            // Must come after configureMode, which sets the mix to 100. At 50 the dry signal is
            // part of the output as well.
            processor.setParameterValue("mix", 50.0f, true);
            processor.prepareToPlay(sampleRate, blockSize);
            juce::MidiBuffer midi;

            // Captures by reference, so both timeBlocks calls below continue with the same
            // processor and transport.
            const auto process = [&](juce::AudioBuffer<float>& block)
            {
                processor.processBlock(block, midi);
                playHead.advance(block.getNumSamples());
            };

            // Run only for its effect on the processor; its time is dropped. The next call has no
            // warm-up of its own, so the timed silence begins right where the loud input ends.
            timeBlocks(loud, blockSize, 0.0, settings.warmupSeconds, 1, sampleRate, process);
            return timeBlocks(silentTail ? silence : loud, blockSize, 0.0, settings.seconds, settings.repetitions,
                              sampleRate, process);
        };

        const auto audio = measure(false);
        const auto tail = measure(true);
        // A ratio above 1 means that silence costs more than audio.
        std::printf("| %s | %.2f | %.2f | %.2f |\n", mode.name, audio, tail, tail / audio);
        std::fflush(stdout);
    }
}

void runMemory()
{
    std::printf("\n### Memory per instance after prepare\n\n| sample rate | bytes | MiB |\n|---|---|---|\n");
    for (double sampleRate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        // The reading covers the whole program, so only the construction and preparation of the
        // processor may stand between the two readings. The processor is made on the heap so that
        // the object itself is counted along with its buffers.
        const auto before = AllocationCounter::liveBytes();
        auto processor = std::make_unique<HalvorineAudioProcessor>();
        processor->prepareToPlay(sampleRate, 512);
        const auto bytes = AllocationCounter::liveBytes() - before;
        std::printf("| %.0f Hz | %zu | %.1f |\n", sampleRate, bytes, static_cast<double>(bytes) / (1024.0 * 1024.0));
        processor.reset();
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Declared first, so that JUCE's message manager outlives all processors created below.
    juce::ScopedJuceInitialiser_GUI juce;
    Settings settings;

    for (int i = 1; i < argc; ++i)
    {
        // Replaces all settings, the filter included, so an --only meant to apply together with it
        // has to come after it.
        if (juce::String(argv[i]) == "--smoke")
            settings = {0.05, 0.05, 0.2, 1, {}};

        // Takes the next argument as its text and skips it in the loop; as the last argument,
        // without a text, it has no effect.
        if (juce::String(argv[i]) == "--only" && i + 1 < argc)
            settings.only = argv[++i];
    }

    if (settings.only.isNotEmpty())
    {
        runCostTable(48000.0, 64, settings);
        return 0;
    }

    // Blocks of 64 at 48 kHz last 1.33 ms, blocks of 32 at 192 kHz only 0.17 ms, so work done once
    // per block weighs more in the second table.
    runCostTable(48000.0, 64, settings);
    runCostTable(192000.0, 32, settings);
    runStress(48000.0, 64, settings);
    runSilentTail(48000.0, 64, settings);
    runMemory();
    return 0;
}
