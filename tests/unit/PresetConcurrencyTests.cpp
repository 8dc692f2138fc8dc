/*
 * Runs one processor under three threads at once: an audio loop, a host loop that saves and
 * restores state, and the test's own thread that loads presets, switches modes, undoes and edits.
 * A watchdog turns a deadlock into a failed run. The threads share atomic counters and stop flags,
 * which are checked after both have been joined. The host thread ends with one last known restore,
 * so the outcome is fixed despite the random interleaving, and the processor must then equal one
 * that was restored from the same block alone.
 */
#include "StateTestSupport.h"

#include "StateXmlLoader.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace StateTest;

namespace
{
// Ends the whole test binary when the work does not finish in time: a deadlock must fail, not hang.
class Watchdog
{
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread(
              [this, limit]
              {
                  std::unique_lock<std::mutex> lock(mutex);

                  // The predicate covers a finish that came before the wait began as well as
                  // spurious wake-ups. A false result means that the limit passed with finished
                  // still unset.
                  if (!condition.wait_for(lock, limit, [this] { return finished; }))
                  {
                      std::fprintf(stderr, "Watchdog: threads did not finish, deadlock suspected\n");
                      // Leaves without running destructors or joining threads. An ordinary exit
                      // could block on the very locks that are stuck.
                      std::_Exit(4);
                  }
              })
    {
    }

    ~Watchdog()
    {
        {
            // Setting the flag under the mutex keeps it from falling between the thread's check
            // and its sleep, where the notification would be lost and the join would wait for the
            // whole limit.
            const std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }

        condition.notify_one();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool finished = false;
    // Declared last because members are built in this order and the thread uses the three above as
    // soon as it starts.
    std::thread thread;
};

juce::MemoryBlock blockWith(const ParameterValues& values, const juce::String& presetName)
{
    HalvorineAudioProcessor source;
    setParameters(source, values);
    // The name travels inside the block, so the test can tell at the end which restore came last.
    source.setCurrentPreset(presetName, true, false);
    return stateBlockOf(source);
}
} // namespace

// The audio thread, a host saving and restoring on its own thread, and the message thread loading
// presets, switching modes and undoing, all at once for a short while.
TEST(PresetConcurrency, AudioHostAndMessageThreadsTogether)
{
    const auto folder = freshPresetsFolder();

    HalvorineAudioProcessor processor;
    // Done before any thread starts, so the first processBlock finds a prepared processor.
    processor.prepareToPlay(48000.0, 256);

    {
        // A second processor writes the presets, so the one under test starts without these edits.
        // The two share just the folder on disk. Preset B keeps the mix of 20 from Preset A and
        // adds its own mode and output.
        HalvorineAudioProcessor saver;
        saver.setParameterValue("mix", 20.0f, true);
        ASSERT_TRUE(saver.saveUserPreset("Preset A"));
        saver.setParameterValue("mode", 4.0f, true);
        saver.setParameterValue("output", 6.0f, true);
        ASSERT_TRUE(saver.saveUserPreset("Preset B"));
    }

    const juce::MemoryBlock hostBlocks[] = {blockWith({{"mix", 30.0f}, {"mode", 2.0f}}, "Host One"),
                                            blockWith({{"shape", 5.0f}, {"mode", 5.0f}}, "Host Two")};
    const auto finalValues = nonDefaultValues();
    const auto finalBlock = blockWith(finalValues, "Host Final");

    // Started before the threads and destroyed when the test ends, so the limit also covers both
    // joins and the final checks. The run itself is planned for 1.5 seconds.
    Watchdog watchdog(std::chrono::seconds(60));

    std::atomic<bool> stopAudio{false}, stopHost{false};
    std::atomic<int> audioBlocks{0}, hostRounds{0}, nonFiniteSamples{0};

    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            juce::Random random(11);

            while (!stopAudio.load())
            {
                for (int c = 0; c < 2; ++c)
                    for (int s = 0; s < buffer.getNumSamples(); ++s)
                        buffer.setSample(c, s, random.nextFloat() * 2.0f - 1.0f);

                {
                    // Held as a host wrapper holds it around a block, so processor code that takes
                    // the callback lock cannot run in the middle of processing.
                    const juce::ScopedLock lock(processor.getCallbackLock());
                    processor.processBlock(buffer, midi);
                }

                for (int c = 0; c < 2; ++c)
                    for (int s = 0; s < buffer.getNumSamples(); ++s)
                        if (!std::isfinite(buffer.getSample(c, s)))
                            ++nonFiniteSamples;

                ++audioBlocks;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });

    std::thread host(
        [&]
        {
            int round = 0;

            while (!stopHost.load())
            {
                // Every block the host saves must be one it can restore.
                const auto saved = stateBlockOf(processor);

                if (!StateXmlLoader::readStateBlock(saved.getData(), static_cast<int>(saved.getSize()), "PARAMETERS")
                         .isValid())
                    ADD_FAILURE() << "saved block cannot be read back";

                restore(processor, hostBlocks[round++ % 2]);
                ++hostRounds;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }

            // The last word: applied while the audio thread still runs.
            restore(processor, finalBlock);
        });

    const auto factoryNames = processor.getFactoryPresetNames();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int step = 0;

    while (std::chrono::steady_clock::now() < end)
    {
        // The increment happens before the cases run, so they see the next number. Case 0 sees 1,
        // 7, 13 and 19, which modulo 4 are 1, 3, 1 and 3, so the two presets take turns.
        switch (step++ % 6)
        {
        case 0:
            processor.loadUserPreset(step % 4 == 1 ? "Preset A" : "Preset B");
            break;
        case 1:
            processor.loadFactoryPreset(factoryNames[step % factoryNames.size()]);
            break;
        case 2:
        {
            // The host thread may change the mode right after this read, so the switch may leave
            // from a mode that is no longer current. That is one of the overlaps under test.
            const auto from = juce::jlimit(0, 5, static_cast<int>(processor.getParameterValue("mode")));
            const auto to = (from + 1) % numModes;
            switchModeLikeThePanel(processor, from, to);
            break;
        }
        case 3:
            // A restore on the host thread can empty the history at any time, so undo and redo
            // also run with nothing to take back.
            processor.undo();
            break;
        case 4:
            processor.redo();
            break;
        default:
            processor.beginUndoGesture("Change Mix");
            processor.setParameterFromGui("mix", static_cast<float>(step % 100));
            processor.endUndoGesture();
            break;
        }
    }

    // The host has to end first: its last restore is then applied while audio still runs, and no
    // later edit can cover it because this thread has left its loop.
    stopHost = true;
    host.join();
    stopAudio = true;
    audio.join();

    // The lower limits show that each thread really did work. Without them a stalled loop would
    // pass with nothing tested.
    EXPECT_GT(audioBlocks.load(), 100);
    EXPECT_GT(hostRounds.load(), 20);
    EXPECT_GT(step, 30);
    EXPECT_EQ(nonFiniteSamples.load(), 0);

    // The same block restored without any other thread gives the reference for the full state,
    // beyond the parameters compared below.
    HalvorineAudioProcessor expected;
    restore(expected, finalBlock);
    EXPECT_TRUE(processor.isFullStateEqual(expected.createFullState()));
    expectParametersNear(parameterValues(processor), finalValues);
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Host Final");
    EXPECT_FALSE(processor.canUndo());
    expectAllFinite(processor);
    folder.deleteRecursively();
}
