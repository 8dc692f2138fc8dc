// The test host's own parts that other tests lean on: the scripted transport and the WAV files.
#include "HostTestSupport.h"

#include "WavIO.h"

// Five blocks of 500 samples start at 0, 500, 1000, 1500 and 2000, so each scripted change falls
// on a block start. At 90 bpm a block advances 500 / 48000 * 90 / 60 = 0.015625 quarter notes, at
// 120 bpm about 0.0208.
TEST(ScriptedPlayHead, AdvancesByTheBlockAndAppliesScriptedChangesAtBlockBoundaries)
{
    ScriptedPlayHead head;
    head.setTempoAt(1000, 90.0);
    head.jumpAt(1500, 16.0, 400000);
    head.setPlayingAt(2000, false);

    const double sampleRate = 48000.0;
    double expectedPpq = 0.0;
    juce::int64 expectedSamples = 0;

    for (int block = 0; block < 5; ++block)
    {
        head.beginBlock(500);
        const auto position = head.getPosition();
        ASSERT_TRUE(position.hasValue());

        // Script times count the samples run, not the song position: after the jump at 1500 the
        // song is at 400000, yet the stop still comes at 2000.
        const auto start = static_cast<juce::int64>(block) * 500;
        const auto bpm = start >= 1000 ? 90.0 : 120.0;
        const auto playing = start < 2000;

        // The jump replaces the expected place before the checks, because the block starting at
        // 1500 must already report it.
        if (start == 1500)
        {
            expectedPpq = 16.0;
            expectedSamples = 400000;
        }

        EXPECT_DOUBLE_EQ(*position->getBpm(), bpm) << "block " << block;
        EXPECT_EQ(position->getIsPlaying(), playing) << "block " << block;
        EXPECT_NEAR(*position->getPpqPosition(), expectedPpq, 1.0e-9) << "block " << block;
        EXPECT_EQ(*position->getTimeInSamples(), expectedSamples) << "block " << block;

        head.endBlock(500, sampleRate);

        if (playing)
        {
            expectedPpq += 500.0 / sampleRate * bpm / 60.0;
            expectedSamples += 500;
        }
    }

    // The stopped block counts too, and the jump leaves this counter alone.
    EXPECT_EQ(head.runPosition(), 2500);
}

TEST(ScriptedPlayHead, ReportsTheBarStartForTheTimeSignature)
{
    ScriptedPlayHead::State state;
    state.numerator = 7;
    state.denominator = 8; // 3.5 quarter notes per bar
    state.ppqPosition = 11.0;
    ScriptedPlayHead head(state);

    const auto position = head.getPosition();
    ASSERT_TRUE(position.hasValue());
    // Position 11.0 lies in the fourth bar: floor(11.0 / 3.5) = 3, and 3 * 3.5 = 10.5.
    EXPECT_DOUBLE_EQ(*position->getPpqPositionOfLastBarStart(), 10.5);
    EXPECT_EQ(position->getTimeSignature()->numerator, 7);
    EXPECT_EQ(position->getTimeSignature()->denominator, 8);

    head.current().hasPosition = false;
    EXPECT_FALSE(head.getPosition().hasValue());

    // The position has to be switched on again first: without it the whole answer is empty and
    // single fields couldn't be checked.
    head.current().hasPosition = true;
    head.current().hasTempo = false;
    head.current().hasPpqPosition = false;
    const auto partial = head.getPosition();
    ASSERT_TRUE(partial.hasValue());
    EXPECT_FALSE(partial->getBpm().hasValue());
    EXPECT_FALSE(partial->getPpqPosition().hasValue());
    EXPECT_TRUE(partial->getTimeInSamples().hasValue()); // a VST3 host always sends it
}

TEST(WavIO, FloatFilesKeepEverySampleAndSixteenBitOnesRoundToTheirStep)
{
    // createTempFile picks an unused name but creates nothing, so the folder still has to be made.
    const auto folder = juce::File::createTempFile("wav-io");
    ASSERT_TRUE(folder.createDirectory());

    const auto original = hosttest::noise(2, 1000, 42, 0.9f);
    juce::String error;

    ASSERT_TRUE(WavIO::write(folder.getChildFile("float.wav"), original, 96000.0, error)) << error;
    WavIO::Audio readBack;
    ASSERT_TRUE(WavIO::read(folder.getChildFile("float.wav"), readBack, error)) << error;
    EXPECT_EQ(readBack.sampleRate, 96000.0);
    ASSERT_EQ(readBack.samples.getNumChannels(), 2);
    ASSERT_EQ(readBack.samples.getNumSamples(), 1000);
    int channel = -1;
    // -1 means that no sample differs: the float file has to return the values exactly, without a
    // tolerance.
    EXPECT_EQ(hosttest::firstDifference(original, readBack.samples, channel), -1);

    ASSERT_TRUE(WavIO::write(folder.getChildFile("short.wav"), original, 44100.0, error, 16)) << error;
    ASSERT_TRUE(WavIO::read(folder.getChildFile("short.wav"), readBack, error)) << error;

    // One 16-bit step is 1 / 32768, about 0.00003, and rounding may move a sample by no more than
    // that.
    for (int frame = 0; frame < 1000; ++frame)
        EXPECT_NEAR(readBack.samples.getSample(1, frame), original.getSample(1, frame), 1.0 / 32768.0);

    EXPECT_FALSE(WavIO::read(folder.getChildFile("missing.wav"), readBack, error));
    EXPECT_TRUE(error.isNotEmpty());

    // This file exists and has the right extension, so the refusal has to come from its content.
    ASSERT_TRUE(folder.getChildFile("text.wav").replaceWithText("not audio"));
    EXPECT_FALSE(WavIO::read(folder.getChildFile("text.wav"), readBack, error));

    folder.deleteRecursively();
}
