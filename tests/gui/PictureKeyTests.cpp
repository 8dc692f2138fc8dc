// The fingerprint a tick takes of what a picture is drawn from: it must change with anything that shows and stay
// put through what does not (silence arriving, a fade creeping below what can be seen).
#include "EngineDisplayState.h"
#include "views/PictureKey.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
void feed(EngineDisplayState& display, double seconds, float value)
{
    const auto samples = static_cast<int>(seconds * display.getRecordRate() * display.getBarViewDecimation());
    const TransportSnapshot stopped;
    for (int i = 0; i < samples; ++i)
    {
        display.pushScopeSample(value);
        display.pushBarViewSample(value, stopped, 0, 0);
    }
}

PictureKey recordKey(const EngineDisplayState& display, double seconds)
{
    PictureKey key;
    key.addRecordTail(display, seconds);
    return key;
}
} // namespace

TEST(PictureKey, TheRecordTailChangesOnlyWithWhatItsSpanShows)
{
    using Step = std::function<void(EngineDisplayState&)>;
    const auto sound = [](EngineDisplayState& d) { feed(d, 0.01, 0.3f); };
    const auto silence = [](double seconds) { return [seconds](EngineDisplayState& d) { feed(d, seconds, 0.0f); }; };

    // A one-second span over a record that reaches further back.
    const struct
    {
        const char* name;
        Step before, change;
        bool changes;
    } cases[] = {
        {"silence goes on arriving", silence(0.0), silence(0.2), false},
        {"a sound arrives", silence(0.0), sound, true},
        {"a sound in the span moves along",
         [&](EngineDisplayState& d)
         {
             sound(d);
             feed(d, 0.5, 0.0f);
         },
         silence(0.1), true},
        {"silence arrives after a sound older than the span",
         [&](EngineDisplayState& d)
         {
             sound(d);
             feed(d, 1.2, 0.0f);
         },
         silence(0.2), false},
        {"the record restarts", silence(0.0), [](EngineDisplayState& d) { d.prepare(48000.0); }, true},
    };

    for (const auto& c : cases)
    {
        EngineDisplayState display;
        display.prepare(48000.0);
        feed(display, 3.0, 0.0f);
        c.before(display);
        const auto before = recordKey(display, 1.0);

        c.change(display);
        EXPECT_EQ(recordKey(display, 1.0) != before, c.changes) << c.name;
    }
}

TEST(PictureKey, LevelsCountOnlyInStepsThatShow)
{
    const auto levelKey = [](float level)
    {
        PictureKey key;
        key.addLevel(level);
        return key;
    };

    EXPECT_EQ(levelKey(0.0f), levelKey(1.0e-6f)); // a fade's tail
    EXPECT_EQ(levelKey(0.0f), levelKey(-0.0f));
    EXPECT_NE(levelKey(0.0f), levelKey(0.01f)); // a fade that shows
    EXPECT_NE(levelKey(0.5f), levelKey(0.5f + 1.0f / 2048.0f));

    PictureKey a, b;
    a.add(0.0).add(1.0);
    b.add(1.0).add(0.0);
    EXPECT_NE(a, b); // order counts: values are positions as often as levels
}

// The input as the views draw it, each step from its low to its high: a step that differs only in one of them is a
// different picture, in the record, the scope and the bar view alike.
TEST(PictureKey, EachStepsLowAndHighCount)
{
    using Keyed = std::function<void(PictureKey&, const EngineDisplayState&)>;
    const Keyed keys[] = {
        [](PictureKey& key, const EngineDisplayState& d) { key.addRecordTail(d, 1.0); },
        [](PictureKey& key, const EngineDisplayState& d) { key.addScope(d); },
        [](PictureKey& key, const EngineDisplayState& d) { key.addBarView(d); },
    };

    // The last scope step (267 samples at 48 kHz, four record steps) swings between low and high.
    const auto keyWith = [](const Keyed& keyed, float low, float high)
    {
        EngineDisplayState display;
        display.prepare(48000.0);
        feed(display, 1.0, 0.0f);
        const TransportSnapshot stopped;
        for (int i = 0; i < 267; ++i)
        {
            const auto value = i % 2 == 0 ? low : high;
            display.pushScopeSample(value);
            display.pushBarViewSample(value, stopped, 0, 0);
        }

        TransportSnapshot playing;
        playing.isPlaying = playing.ppqValid = true;
        playing.ppqPosition = 1.0;
        display.writeBarView({low, high}, playing, 0, 0);

        PictureKey key;
        keyed(key, display);
        return key;
    };

    for (size_t k = 0; k < std::size(keys); ++k)
    {
        const auto base = keyWith(keys[k], -0.25f, 0.5f);
        EXPECT_EQ(keyWith(keys[k], -0.25f, 0.5f), base) << k;
        EXPECT_NE(keyWith(keys[k], -0.3f, 0.5f), base) << k << ": the low alone";
        EXPECT_NE(keyWith(keys[k], -0.25f, 0.55f), base) << k << ": the high alone";
    }
}
