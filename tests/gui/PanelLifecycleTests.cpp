// The panel over a processor that is running: many panels come and go, and automation from another thread
// reaches the controls without an undo step.
#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Runs the processor's audio callback on its own thread, as a host does while the editor opens and closes.
class AudioThread
{
public:
    // The processor is held by reference and must outlive this object. It is prepared before the
    // thread starts, so the first block cannot run into an unprepared processor.
    explicit AudioThread(HalvorineAudioProcessor& p) : processor(p)
    {
        processor.setPlayConfigDetails(2, 2, 48000.0, 256);
        processor.prepareToPlay(48000.0, 256);
        thread = std::thread(
            [this]
            {
                juce::AudioBuffer<float> buffer(2, 256);
                juce::MidiBuffer midi;
                float phase = 0.0f;

                // The flag is read between blocks, so a block that has begun is always finished.
                while (!stop.load())
                {
                    // The buffer is refilled every time because processing happens in place. The
                    // phase carries over from block to block, which keeps the sine continuous.
                    for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 0.05f)
                        for (int ch = 0; ch < 2; ++ch)
                            buffer.setSample(ch, i, 0.3f * std::sin(phase));

                    processor.processBlock(buffer, midi);
                    blocks.fetch_add(1);
                    std::this_thread::yield();
                }
            });
    }

    // The order matters: the flag ends the loop, the join waits for the last block, and only then
    // are the resources released. Destroying a thread that is still joinable would terminate the
    // program.
    ~AudioThread()
    {
        stop = true;
        thread.join();
        processor.releaseResources();
    }

    int blocksProcessed() const { return blocks.load(); }

private:
    HalvorineAudioProcessor& processor;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread thread;
};
} // namespace

TEST(PanelLifecycle, FiftyPanelsComeAndGoOverARunningProcessor)
{
    GuiTest::ScopedTestClock clock;
    HalvorineAudioProcessor processor;
    // Declared after the processor, so it is destroyed first and the thread has ended before the
    // processor goes away.
    AudioThread audio(processor);

    for (int i = 0; i < 50; ++i)
    {
        auto panel = std::make_unique<HalvorineGUI>(processor);
        // With the panel's own timer stopped, updates come only from the ticks below, in step with
        // the test clock.
        HalvorineGUITestAccess::stopRealTimer(*panel);
        panel->setSize(i % 2 == 0 ? 900 : 500, i % 2 == 0 ? 660 : 400);
        processor.setParameterValue(ParameterIDs::mode, static_cast<float>(i % 6), true);

        for (int t = 0; t < 3; ++t)
        {
            clock.advance(50.0);
            HalvorineGUITestAccess::tick(*panel);
        }

        // Takes a snapshot for i = 0, 10, 20, 30 and 40, which are all at the larger size.
        if (i % 10 == 0)
            panel->createComponentSnapshot(panel->getLocalBounds());
    }

    // Without a finished block the test would not have exercised a running processor.
    EXPECT_GT(audio.blocksProcessed(), 0);
}

TEST(PanelLifecycle, AutomationFromAnotherThreadReachesTheControlsWithoutUndoSteps)
{
    GuiTest::ScopedTestClock clock;
    GuiTest::PanelFixture fixture(900, 660, true);
    auto& processor = fixture.processor();
    // The free-time slider is visible only with sync off.
    fixture.setParameter(ParameterIDs::sync, 0.0f);
    fixture.tick();

    std::thread automation(
        [&processor]
        {
            auto* freeTime = processor.apvts.getParameter(ParameterIDs::freeTimeMs);
            auto* mix = processor.apvts.getParameter(ParameterIDs::mix);
            auto* mode = processor.apvts.getParameter(ParameterIDs::mode);

            // The sweep makes 201 steps, with free time rising while mix falls. The mode cycles
            // through 0 to 4 and leaves out 5, which hides the free time.
            for (int i = 0; i <= 200; ++i)
            {
                const auto x = static_cast<float>(i) / 200.0f;
                freeTime->setValueNotifyingHost(x);
                mix->setValueNotifyingHost(1.0f - x);
                mode->setValueNotifyingHost(mode->convertTo0to1(static_cast<float>(i % 5)));
            }
            // setValueNotifyingHost takes a value from 0 to 1, so the known end values are
            // converted from their own units first.
            freeTime->setValueNotifyingHost(freeTime->convertTo0to1(2500.0f));
            mix->setValueNotifyingHost(mix->convertTo0to1(30.0f));
            mode->setValueNotifyingHost(mode->convertTo0to1(3.0f));
        });
    automation.join();

    // The attachments deliver the last values asynchronously, on the message thread.
    auto& freeTimeSlider = fixture.get<juce::Slider>("Free Time");
    auto& mixSlider = fixture.get<juce::Slider>("Mix");
    // The exact comparisons only end the wait early; the checks below allow a tolerance. The limit
    // of 100 rounds keeps a lost update from hanging the test.
    for (int i = 0; i < 100 && (mixSlider.getValue() != 30.0 || freeTimeSlider.getValue() != 2500.0); ++i)
        GuiTest::PanelFixture::pumpMessages(10);
    fixture.tick();

    EXPECT_NEAR(freeTimeSlider.getValue(), 2500.0, 0.05);
    EXPECT_NEAR(mixSlider.getValue(), 30.0, 0.001);
    EXPECT_EQ(fixture.readoutOf("Mix")->getText(), "30%");
    EXPECT_TRUE(fixture.get<juce::Button>("ModeStutter").getToggleState());
    // The thread made 603 writes in the sweep and three after it, and none may appear as an undo
    // step.
    EXPECT_TRUE(processor.getUndoStepNames().isEmpty());
    // The slider's change callback stored the automated free time for the current mode.
    EXPECT_NEAR(processor.getModeSettings(3).freeTimeMs, 2500.0f, 0.05f);
}

// Closing the editor while a read-out is being typed into writes nothing and leaves no modal state behind.
TEST(PanelLifecycle, ClosingWithAnOpenReadoutWritesNothing)
{
    GuiTest::ScopedTestClock clock;
    GuiTest::PanelFixture fixture(900, 660, true);
    auto* label = fixture.readoutOf("Mix");
    fixture.click(fixture.centreOf(*label));
    // Without an open editor the typed text would go nowhere and the test would pass for the wrong
    // reason.
    ASSERT_NE(label->getCurrentTextEditor(), nullptr);
    fixture.type("12");

    // The typed 12 has not been confirmed at this point. The label goes away with the panel, so
    // its pointer must not be used from here on.
    fixture.closePanel();
    // Gives callbacks that were queued during closing a chance to run before the checks.
    GuiTest::PanelFixture::pumpMessages(20);

    EXPECT_EQ(fixture.parameter(ParameterIDs::mix), 100.0f);
    EXPECT_TRUE(fixture.processor().getUndoStepNames().isEmpty());
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
}
