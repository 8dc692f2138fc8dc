// A random soak through the loaded bundle: a sine of random pitch, a playing transport, and random sequences of
// every user and host event that is not a transport jump, at random moments and in random block sizes. No sample
// may step further from the one before than the click audits allow (a click), and none may swing past the
// envelope of the sounds the output moves between (a thump): every sound the engine plays is a copy of the sine,
// so the output's peak stays within a tenth of the sine's, times what the mix compensation may add below 100 %.
//
// CI runs a few fixed seeds for a short time. To soak longer, or from another seed:
//   HALVORINE_SOAK_SEED=1234 HALVORINE_SOAK_SECONDS=600 ./HalvorineHostTests --gtest_filter='HostTransitionSoak.*'
// (HALVORINE_SOAK_SEED runs that seed alone; HALVORINE_SOAK_SECONDS is seconds of audio per seed.)
#include "HostTestSupport.h"
#include "helpers/ClickMeasure.h"

#include <cstdlib>
#include <deque>
#include <sstream>

namespace
{
using clickmeasure::sampleRate;

constexpr int largestBlock = 2048;

struct Event
{
    double atSeconds;
    std::string what;
};

struct Failure
{
    double atSeconds = 0.0;
    float step = 0.0f; // the largest step past the tolerance, 0 when none
    float peak = 0.0f; // the largest magnitude past the envelope, 0 when none
    std::string recentEvents;
    std::string settings;
};

struct SoakResult
{
    float inputStep = 0.0f;
    float largestStep = 0.0f;
    double largestAtSeconds = 0.0;
    float largestPeak = 0.0f; // as a share of the envelope allowed at its sample
    int events = 0;
    std::vector<Failure> failures;
};

const char* const soakedIds[] = {"mode",           "triggerMode", "trigger",  "sync",
                                 "timeDivision",   "freeTimeMs",  "loopSync", "stutterRateDivision",
                                 "loopFreeTimeMs", "rate",        "shape",    "warpDepth",
                                 "warpRate",       "mix",         "power",    "tapeDirection"};

class Soak
{
public:
    Soak(TestHost& h, juce::int64 seed)
        : host(h), random(static_cast<juce::int64>(static_cast<juce::uint64>(seed) * 0x9E3779B97F4A7C15ull))
    {
    }

    SoakResult run(double seconds)
    {
        for (const auto& p : host.parameters())
            if (p.productId.isNotEmpty())
                host.setNormalised(p.productId, p.defaultNormalised);

        frequency = 60.0 + random.nextDouble() * 540.0;
        host.playHead().current() = ScriptedPlayHead::State{};
        host.playHead().current().bpm = 70.0 + random.nextDouble() * 110.0;
        host.prepare(sampleRate, largestBlock);
        log("start: sine " + juce::String(frequency, 1).toStdString() + " Hz, " +
            juce::String(host.playHead().current().bpm, 2).toStdString() + " bpm");

        // The largest step of the input itself: the tolerance follows from it.
        const auto omega = juce::MathConstants<double>::twoPi * frequency / sampleRate;
        result.inputStep = static_cast<float>(0.5 * 2.0 * std::sin(omega * 0.5));
        const auto allowed = clickmeasure::allowedStep({result.inputStep, 0.0f});

        const auto total = static_cast<juce::int64>(seconds * sampleRate);
        juce::AudioBuffer<float> block(2, largestBlock);
        auto nextEventAt = drawPause();

        while (frame < total)
        {
            while (frame >= nextEventAt)
            {
                randomEvent();
                nextEventAt = frame + drawPause();
            }

            auto& t = host.playHead().current();

            if (rampBlocks > 0)
            {
                t.bpm = std::clamp(t.bpm + bpmStepPerBlock, 40.0, 240.0);
                --rampBlocks;
            }

            // The host starting again cuts on purpose: the step into that block is not judged. A stopped transport
            // stays where it stopped, as a DAW's does.
            const auto judgeFirstSample = !(t.playing && !wasPlaying);

            if (t.playing != wasPlaying)
                stoppedAt = t.samplePosition;

            if (!t.playing)
                t.samplePosition = stoppedAt;

            wasPlaying = t.playing;

            const auto n = drawBlockSize();
            block.setSize(2, n, false, false, true);

            for (int i = 0; i < n; ++i)
            {
                const auto value = static_cast<float>(sinePeak * std::sin(omega * static_cast<double>(frame + i)));
                block.setSample(0, i, value);
                block.setSample(1, i, value);
            }

            // The mix of this block and, for the 20 ms each of the mix and the compensation ramps, the one before.
            const auto mixNow = host.getNormalised("mix");

            if (mixNow != mixSettled)
            {
                mixBefore = mixSettled;
                mixSettled = mixNow;
                mixMovedAt = frame;
            }

            const auto compensation = frame - mixMovedAt < static_cast<juce::int64>(0.06 * sampleRate)
                                          ? compensationAcross(mixBefore, mixSettled)
                                          : clickmeasure::compensationBound(mixSettled);
            const auto envelope = 1.1f * sinePeak * compensation;

            host.processBlock(block);

            for (int i = 0; i < n; ++i)
            {
                for (int channel = 0; channel < 2; ++channel)
                {
                    const auto value = block.getSample(channel, i);
                    const auto step = std::abs(value - last[channel]);
                    last[channel] = value;

                    if ((i == 0 && !judgeFirstSample) || frame + i == 0)
                        continue;

                    if (step > result.largestStep)
                    {
                        result.largestStep = step;
                        result.largestAtSeconds = static_cast<double>(frame + i) / sampleRate;
                    }

                    if (step > allowed || !std::isfinite(step))
                        noteFailure(frame + i, step, 0.0f);

                    result.largestPeak = std::max(result.largestPeak, std::abs(value) / envelope);

                    if (std::abs(value) > envelope)
                        noteFailure(frame + i, 0.0f, std::abs(value));
                }
            }

            frame += n;
        }

        return result;
    }

private:
    juce::int64 drawPause()
    {
        // Mostly quick successions, now and then a long stay: waits of a 4-bar window are reached.
        const auto r = random.nextDouble();
        const auto seconds = r < 0.45 ? random.nextDouble() * 0.3
                                      : (r < 0.9 ? 0.3 + random.nextDouble() * 1.5 : 1.8 + random.nextDouble() * 7.0);
        return std::max<juce::int64>(1, static_cast<juce::int64>(seconds * sampleRate));
    }

    int drawBlockSize()
    {
        static const int sizes[] = {1, 3, 16, 32, 64, 100, 128, 256, 441, 480, 512, 1000, 1024, 2048};
        return random.nextInt(4) == 0 ? 1 + random.nextInt(largestBlock)
                                      : sizes[random.nextInt(static_cast<int>(std::size(sizes)))];
    }

    void set(const char* id, float normalised)
    {
        host.setNormalised(id, normalised);
        log(std::string(id) + " = " + host.getText(id).toStdString());
    }

    void setChoice(const char* id, int index, int count)
    {
        set(id, static_cast<float>(index) / static_cast<float>(count - 1));
    }

    // A window: synced divisions from 1/64 to 4 bars (the long ones more often), or a free time up to 8 s.
    void setWindow()
    {
        if (random.nextInt(3) == 0)
            set("freeTimeMs", random.nextFloat());
        else
            setChoice("timeDivision", random.nextInt(4) == 0 ? random.nextInt(15) : 9 + random.nextInt(6), 15);
    }

    void randomEvent()
    {
        ++result.events;
        auto& t = host.playHead().current();

        switch (random.nextInt(20))
        {
        case 0:
        case 1:
        case 2:
            setChoice("mode", random.nextInt(6), 6);
            break;
        case 3:
            setChoice("triggerMode", random.nextInt(2), 2);
            break;
        case 4:
        case 5:
            set("trigger", host.getNormalised("trigger") > 0.5f ? 0.0f : 1.0f);
            break;
        case 6:
            set("sync", host.getNormalised("sync") > 0.5f ? 0.0f : 1.0f);
            break;
        case 7:
        case 8:
            setWindow();
            break;
        case 9:
            if (random.nextBool())
                set("loopSync", host.getNormalised("loopSync") > 0.5f ? 0.0f : 1.0f);
            else if (random.nextBool())
                setChoice("stutterRateDivision", random.nextInt(15), 15);
            else
                set("loopFreeTimeMs", random.nextFloat());
            break;
        case 10:
            setChoice("rate", random.nextInt(5), 5);
            break;
        case 11:
            set(random.nextBool() ? "shape" : "tapeDirection", random.nextFloat());
            break;
        case 12:
            set(random.nextBool() ? "warpDepth" : "warpRate", random.nextFloat());
            break;
        case 13:
            set("mix", random.nextInt(3) == 0 ? 1.0f : random.nextFloat());
            break;
        case 14:
            set("power", host.getNormalised("power") > 0.5f ? 0.0f : 1.0f);
            break;
        case 15:
            if (saved.getSize() == 0 || random.nextBool())
            {
                saved = host.getState();
                log("state saved");
            }
            else
            {
                host.setState(saved);
                log("state restored");
            }
            break;
        case 16:
            t.bpm = 60.0 + random.nextDouble() * 120.0;
            log("tempo " + juce::String(t.bpm, 2).toStdString());
            break;
        case 17:
            bpmStepPerBlock = (random.nextDouble() - 0.5) * 0.2;
            rampBlocks = 50 + random.nextInt(2000);
            log("tempo ramp " + juce::String(bpmStepPerBlock, 4).toStdString() + " per block");
            break;
        case 18:
            if (t.playing)
            {
                t.playing = false;
                log("transport stop");
            }
            else
            {
                t.playing = true;
                log("transport start");
            }
            break;
        default:
            setChoice("timeDivision", 12 + random.nextInt(3), 15); // the long windows, where the waits are
            break;
        }
    }

    void log(std::string what)
    {
        recent.push_back({static_cast<double>(frame) / sampleRate, std::move(what)});

        while (recent.size() > 12)
            recent.pop_front();
    }

    static float compensationAcross(float before, float after)
    {
        const auto low = std::min(before, after), high = std::max(before, after);
        return (low <= 0.5f && high >= 0.5f)
                   ? clickmeasure::compensationBound(0.5f)
                   : std::max(clickmeasure::compensationBound(low), clickmeasure::compensationBound(high));
    }

    void noteFailure(juce::int64 at, float step, float peak)
    {
        const auto seconds = static_cast<double>(at) / sampleRate;

        // One report per moment: the steps and swings of one cut are one failure.
        if (!result.failures.empty() && seconds - result.failures.back().atSeconds < 0.05)
        {
            result.failures.back().step = std::max(result.failures.back().step, step);
            result.failures.back().peak = std::max(result.failures.back().peak, peak);
            return;
        }

        Failure f;
        f.atSeconds = seconds;
        f.step = step;
        f.peak = peak;
        std::ostringstream events, settings;

        for (const auto& e : recent)
            events << "    " << juce::String(e.atSeconds, 4) << " s  " << e.what << "\n";

        for (const auto* id : soakedIds)
            settings << id << "=" << host.getText(id) << " ";

        settings << "bpm=" << host.playHead().current().bpm;

        f.recentEvents = events.str();
        f.settings = settings.str();
        result.failures.push_back(std::move(f));
    }

    static constexpr float sinePeak = 0.5f;

    TestHost& host;
    juce::Random random;
    SoakResult result;
    // The host hands the defaults over with the first blocks: the previous run's mix may still ramp out then.
    float mixSettled = 1.0f;
    float mixBefore = 0.5f;
    juce::int64 mixMovedAt = 0;
    double frequency = 110.0;
    juce::int64 frame = 0;
    float last[2] = {0.0f, 0.0f};
    bool wasPlaying = true;
    juce::int64 stoppedAt = 0;
    double bpmStepPerBlock = 0.0;
    int rampBlocks = 0;
    juce::MemoryBlock saved;
    std::deque<Event> recent;
};

double soakSeconds(double byDefault)
{
    if (const auto* text = std::getenv("HALVORINE_SOAK_SECONDS"))
        if (const auto value = std::atof(text); std::isfinite(value) && value > 0.0)
            return value;

    return byDefault;
}

std::vector<juce::int64> soakSeeds()
{
    if (const auto* text = std::getenv("HALVORINE_SOAK_SEED"))
        return {static_cast<juce::int64>(std::atoll(text))};

    return {1, 2, 3, 4, 5};
}
} // namespace

TEST(HostTransitionSoak, NoRandomEventSequenceClicksOrThumps)
{
    const hosttest::PluginAssertionWatch watch;
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());

    for (const auto seed : soakSeeds())
    {
        Soak soak(*host, seed);
        const auto seconds = soakSeconds(120.0);
        const auto r = soak.run(seconds);
        std::printf("soak seed %lld: %.0f s, %d events, input step %.4f, largest output step %.4f at %.3f s, "
                    "largest peak %.3f of the envelope, %d failures\n",
                    static_cast<long long>(seed), seconds, r.events, r.inputStep, r.largestStep, r.largestAtSeconds,
                    r.largestPeak, static_cast<int>(r.failures.size()));

        for (const auto& f : r.failures)
            ADD_FAILURE() << "seed " << seed << ": step " << f.step << ", peak " << f.peak << " at " << f.atSeconds
                          << " s\n  settings: " << f.settings << "\n  events before it:\n"
                          << f.recentEvents;
    }
}
