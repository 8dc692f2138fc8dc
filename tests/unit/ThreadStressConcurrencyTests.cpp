// The three threads that meet in the processor, all busy at once: the audio thread with host
// automation, a host thread saving and restoring the state block, and the message thread doing what
// the panel and the menu bar do, their timers' reads included. Run under ThreadSanitizer in CI.
#include "StateTestSupport.h"

#include "StateXmlLoader.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace StateTest;

namespace
{
using Clock = std::chrono::steady_clock;

enum Worker
{
    audioWorker,
    hostWorker,
    messageWorker,
    numWorkers
};

const char* const workerNames[numWorkers] = {"audio thread", "host state thread", "message thread"};

// Fails the whole binary when a busy thread stops making progress: a deadlock must fail, not hang.
// Progress, not total time, so that a slow sanitizer build is not mistaken for a deadlock.
class ProgressWatchdog
{
public:
    explicit ProgressWatchdog(std::chrono::seconds stallLimitToUse)
        : stallLimit(stallLimitToUse), thread([this] { watch(); })
    {
    }

    ~ProgressWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }

        condition.notify_one();
        thread.join();
    }

    void progress(Worker worker) noexcept { ++counts[worker]; }
    void done(Worker worker) noexcept { idle[worker] = true; }
    int count(Worker worker) const noexcept { return counts[worker].load(); }

private:
    void watch()
    {
        std::array<int, numWorkers> lastCounts{};
        std::array<Clock::time_point, numWorkers> lastChange;
        lastChange.fill(Clock::now());
        std::unique_lock<std::mutex> lock(mutex);

        while (!condition.wait_for(lock, std::chrono::milliseconds(250), [this] { return finished; }))
        {
            const auto now = Clock::now();

            for (int w = 0; w < numWorkers; ++w)
            {
                if (counts[w].load() != lastCounts[static_cast<size_t>(w)] || idle[w].load())
                {
                    lastCounts[static_cast<size_t>(w)] = counts[w].load();
                    lastChange[static_cast<size_t>(w)] = now;
                }
                else if (now - lastChange[static_cast<size_t>(w)] > stallLimit)
                {
                    std::fprintf(stderr, "Watchdog: the %s made no progress for %d s, deadlock suspected\n",
                                 workerNames[w], static_cast<int>(stallLimit.count()));
                    std::fflush(stderr);
                    std::_Exit(4);
                }
            }
        }
    }

    const std::chrono::seconds stallLimit;
    std::atomic<int> counts[numWorkers]{};
    std::atomic<bool> idle[numWorkers]{};
    std::mutex mutex;
    std::condition_variable condition;
    bool finished = false;
    std::thread thread;
};

// A host that plays at 120 bpm in 4/4 from the start of the song.
class PlayingHost final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(120.0);
        info.setTimeSignature(TimeSignature{4, 4});
        info.setTimeInSamples(samples);
        info.setPpqPosition(static_cast<double>(samples) / 48000.0 * 2.0);
        info.setIsPlaying(true);
        return info;
    }

    void advance(int numSamples) noexcept { samples += numSamples; }

private:
    juce::int64 samples = 0;
};

// Host automation as the framework's VST3 client delivers it: on the audio thread, just before the
// block, each changed parameter set with notification.
void automate(HalvorineAudioProcessor& processor, juce::Random& random)
{
    static const char* const automated[] = {"mix",  "shape",        "smooth",     "output",   "trigger",
                                            "mode", "timeDivision", "freeTimeMs", "warpDepth"};

    for (int i = 0; i < 2; ++i)
    {
        auto* parameter = processor.apvts.getParameter(automated[random.nextInt(juce::numElementsInArray(automated))]);
        const auto value = random.nextFloat();

        if (parameter->getValue() != value)
            parameter->setValueNotifyingHost(value);
    }
}

juce::MemoryBlock blockWith(const ParameterValues& values, const juce::String& presetName)
{
    HalvorineAudioProcessor source;
    setParameters(source, values);
    source.setCurrentPreset(presetName, true, false);
    source.writeModeSettings(4, {false, 2, 321.0f, 1, 5, false, 99.0f, 1, 1});
    source.savedWindowSizeSet = true;
    source.savedWindowWidth = 1111.0f;
    source.savedWindowHeight = 888.8f;
    return stateBlockOf(source);
}

void saveUserPresetFile(const juce::String& name, const ParameterValues& values)
{
    HalvorineAudioProcessor source;
    setParameters(source, values);
    ASSERT_TRUE(source.saveUserPreset(name));
}

// What the panel's timer reads: every parameter and the engine's display state, without a lock.
// Answers how many of the values read were not finite.
int readLikeThePanel(HalvorineAudioProcessor& processor)
{
    int nonFinite = 0;
    const auto count = [&nonFinite](float value) { nonFinite += std::isfinite(value) ? 0 : 1; };
    const auto& display = processor.displayState;

    for (const auto* id : allParameterIds)
        count(processor.getParameterValue(id));

    const auto countBoth = [&count](EngineDisplayState::Envelope e)
    {
        count(e.low);
        count(e.high);
    };

    for (int i = 0; i < EngineDisplayState::scopeSize; ++i)
        countBoth(display.getScopeStep(i));

    const auto row = static_cast<int>(display.getBarIndex() % EngineDisplayState::barViewRows);

    for (int cell = 0; cell < EngineDisplayState::barViewCells; ++cell)
        countBoth(display.getBarViewCell(row, cell));

    for (auto n = std::max<juce::int64>(0, display.getRecordCount() - 64); n < display.getRecordCount(); ++n)
        countBoth(display.getRecordStep(n));

    for (const auto value : {display.getPlayheadPosition(), display.getWarpSpeed(), display.getWarpReserveMs(),
                             display.getHostBpm(), display.getBarPhase(), display.getQuarterNotesPerBar()})
        count(value);

    return nonFinite;
}

// One thing the panel or the menu bar does, chosen by step. Answers how many non-finite values the panel
// read, if it read.
int messageThreadStep(HalvorineAudioProcessor& processor, int step, const juce::StringArray& factoryNames)
{
    switch (step % 13)
    {
    case 0: // a slider drag: one gesture, many values
        processor.beginUndoGesture("Change Mix");
        for (int i = 0; i < 5; ++i)
            processor.setParameterFromGui("mix", static_cast<float>((step * 7 + i * 13) % 100));
        processor.endUndoGesture();
        break;
    case 1: // a mode button: remember the old mode's timing, recall the new one's
    {
        const auto from = juce::jlimit(0, numModes - 1, juce::roundToInt(processor.getParameterValue("mode")));
        const auto to = (from + 1 + step % 3) % numModes;
        switchModeLikeThePanel(processor, from, to);
        break;
    }
    case 2:
        processor.undo();
        break;
    case 3:
        processor.redo();
        break;
    case 4:
        processor.loadFactoryPreset(factoryNames[step % factoryNames.size()]);
        break;
    case 5:
        processor.loadUserPreset(step % 2 == 0 ? "Stress A" : "Stress B");
        break;
    case 6:
        processor.saveUserPreset("Stress Saved");
        break;
    case 7:
        processor.renameUserPreset("Stress Saved", "Stress Renamed");
        break;
    case 8:
        processor.deleteUserPreset(step % 3 == 0 ? "Stress Renamed" : "Stress Saved");
        break;
    case 9: // undo while a gesture is still open drops the open step
        processor.beginUndoGesture("Change Shape");
        processor.setParameterFromGui("shape", static_cast<float>(step % 100));
        processor.undo();
        processor.endUndoGesture();
        break;
    case 10: // the menu bar's timer
        processor.canUndo();
        processor.canRedo();
        processor.getCurrentPresetDisplayName();
        processor.isCurrentPresetUser();
        processor.getUserPresetNames();
        break;
    case 11: // the panel's timer
        return readLikeThePanel(processor);
    default: // a division box and a switch
        processor.beginUndoGesture("Change Division");
        processor.setParameterFromGui("timeDivision", static_cast<float>(step % 15));
        processor.setParameterFromGui("sync", static_cast<float>(step % 2));
        processor.endUndoGesture();
        break;
    }

    return 0;
}
} // namespace

// Automation, state saves and restores, gestures, undo and redo, and preset loads, saves, renames and
// deletes, at once for two seconds. Nothing stalls, every sample stays finite, every saved block
// reads back, and afterwards the state is exactly the last one applied, with a working history.
TEST(ThreadStressConcurrency, AutomationStateThreadAndEditorTogether)
{
    const auto folder = freshPresetsFolder();
    saveUserPresetFile("Stress A", {{"mix", 20.0f}, {"mode", 1.0f}, {"output", 9.0f}});
    saveUserPresetFile("Stress B", {{"mode", 4.0f}, {"shape", 80.0f}, {"power", 0.0f}});
    saveUserPresetFile("Final", {{"mode", 5.0f}, {"warpDepth", 33.0f}, {"mix", 61.0f}, {"output", -12.0f}});

    const std::array<juce::MemoryBlock, 2> hostBlocks{blockWith({{"mix", 30.0f}, {"mode", 2.0f}}, "Host One"),
                                                      blockWith({{"shape", 5.0f}, {"mode", 5.0f}}, "Host Two")};
    const auto finalBlock = blockWith(nonDefaultValues(), "Host Final");
    const auto refusedBlock = makeStateBlock("<PARAMETERS uiCurrentPresetName=\"Cut off");

    HalvorineAudioProcessor processor;
    PlayingHost playHead;
    processor.setPlayHead(&playHead);
    processor.setRateAndBufferSizeDetails(48000.0, 256);
    processor.prepareToPlay(48000.0, 256);

    ProgressWatchdog watchdog(std::chrono::seconds(60));
    std::atomic<bool> automating{true}, automationStopped{false}, stopAudio{false}, stopHost{false};
    std::atomic<int> nonFiniteSamples{0}, unreadableBlocks{0};

    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            juce::Random random(11);

            while (!stopAudio.load())
            {
                if (automating.load())
                    automate(processor, random);
                else
                    automationStopped = true;

                for (int c = 0; c < 2; ++c)
                    for (int s = 0; s < buffer.getNumSamples(); ++s)
                        buffer.setSample(c, s, random.nextFloat() * 2.0f - 1.0f);

                {
                    const juce::ScopedLock lock(processor.getCallbackLock());
                    processor.processBlock(buffer, midi);
                }

                playHead.advance(buffer.getNumSamples());

                for (int c = 0; c < 2; ++c)
                    for (int s = 0; s < buffer.getNumSamples(); ++s)
                        if (!std::isfinite(buffer.getSample(c, s)))
                            ++nonFiniteSamples;

                watchdog.progress(audioWorker);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }

            watchdog.done(audioWorker);
        });

    std::thread host(
        [&]
        {
            for (int round = 0; !stopHost.load(); ++round)
            {
                // Every block the host saves is one it can restore; some it restores at once.
                const auto saved = stateBlockOf(processor);

                if (!StateXmlLoader::readStateBlock(saved.getData(), static_cast<int>(saved.getSize()), "PARAMETERS")
                         .isValid())
                    ++unreadableBlocks;

                switch (round % 4)
                {
                case 0:
                    restore(processor, saved);
                    break;
                case 1:
                    restore(processor, refusedBlock);
                    break;
                default:
                    restore(processor, hostBlocks[static_cast<size_t>(round % 2)]);
                    break;
                }

                watchdog.progress(hostWorker);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }

            restore(processor, finalBlock);
            watchdog.done(hostWorker);
        });

    const auto factoryNames = processor.getFactoryPresetNames();
    const auto end = Clock::now() + std::chrono::seconds(2);
    int steps = 0, nonFiniteReadouts = 0;

    while (Clock::now() < end)
    {
        nonFiniteReadouts += messageThreadStep(processor, steps++, factoryNames);
        watchdog.progress(messageWorker);
    }

    // The last word, while audio still runs: automation ends, the host restores a state, then the user
    // loads a preset.
    automating = false;

    while (!automationStopped.load())
        std::this_thread::yield();

    stopHost = true;
    host.join();

    ASSERT_TRUE(processor.loadUserPreset("Final"));
    stopAudio = true;
    audio.join();
    watchdog.done(messageWorker);

    EXPECT_GT(watchdog.count(audioWorker), 50);
    EXPECT_GT(watchdog.count(hostWorker), 20);
    EXPECT_GT(steps, 26);
    EXPECT_EQ(nonFiniteSamples.load(), 0);
    EXPECT_EQ(nonFiniteReadouts, 0);
    EXPECT_EQ(unreadableBlocks.load(), 0);

    HalvorineAudioProcessor restored;
    restore(restored, finalBlock);
    const auto stateBeforeLoad = restored.createFullState();
    ASSERT_TRUE(restored.loadUserPreset("Final"));
    const auto stateAfterLoad = restored.createFullState();

    EXPECT_TRUE(processor.isFullStateEqual(stateAfterLoad));
    expectAllFinite(processor);

    // The history holds exactly the preset load: the restore emptied everything before it.
    processor.undo();
    EXPECT_TRUE(processor.isFullStateEqual(stateBeforeLoad));
    EXPECT_FALSE(processor.canUndo());
    processor.redo();
    EXPECT_TRUE(processor.isFullStateEqual(stateAfterLoad));
    EXPECT_FALSE(processor.canRedo());

    processor.setPlayHead(nullptr);
    folder.deleteRecursively();
}
