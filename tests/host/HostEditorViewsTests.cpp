// The whole chain: a host plays a 120 bpm transport with a sine through the loaded plug-in, opens its editor,
// steps through the six modes and power off, and reads the window's pixels.
#include "HostEditorWindow.h"
#include "HostTestSupport.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Fractions of the panel (the editor less its menu bar) well inside the mode display: the whole screen, and the
// lower part where the Reverse, Stutter and Repeat views keep their history.
const juce::Rectangle<float> screenShare{0.10f, 0.37f, 0.44f, 0.32f};
const juce::Rectangle<float> historyShare{0.10f, 0.61f, 0.44f, 0.08f};

struct Chain
{
    Chain() : host(hosttest::load())
    {
        if (!host->isLoaded())
            return;

        host->prepare(sampleRate, blockSize);
        host->playHead().current().bpm = 120.0;
        host->playHead().current().playing = true;
        window = std::make_unique<HostEditorWindow>(host->instance());
    }

    // Audio and the editor's message loop side by side, about in real time, since the panel animates on its clock.
    void play(double seconds)
    {
        juce::AudioBuffer<float> block(2, blockSize);
        const auto blocks = static_cast<int>(seconds * sampleRate / blockSize);

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto v = 0.5f * static_cast<float>(std::sin(phase));
                phase += juce::MathConstants<double>::twoPi * 220.0 / sampleRate;
                block.setSample(0, i, v);
                block.setSample(1, i, v);
            }

            host->processBlock(block);
            HostEditorWindow::runMessageLoop(10);
        }
    }

    void setMode(int mode) { host->setNormalised("mode", static_cast<float>(mode) / 5.0f); }

    // The window's pixels; another test's window may cover it for a moment, so a few tries.
    juce::Image grab() const
    {
        juce::Image shot;

        for (int attempt = 0; attempt < 10; ++attempt)
        {
            shot = window->grab();
            if (shot.isValid() && shot.getPixelAt(shot.getWidth() * 3 / 4, 3).getARGB() == 0xff0a0b0cu)
                break;
            HostEditorWindow::runMessageLoop(50);
        }

        return shot;
    }

    static juce::Rectangle<int> region(const juce::Image& shot, juce::Rectangle<float> share)
    {
        const auto menu = juce::roundToInt(static_cast<float>(shot.getHeight()) * 0.075f);
        const auto panelHeight = static_cast<float>(shot.getHeight() - menu);
        const auto width = static_cast<float>(shot.getWidth());
        return juce::Rectangle<float>(share.getX() * width, static_cast<float>(menu) + share.getY() * panelHeight,
                                      share.getWidth() * width, share.getHeight() * panelHeight)
            .toNearestInt();
    }

    static int count(const juce::Image& shot, juce::Rectangle<float> share, bool (*test)(juce::Colour))
    {
        int n = 0;
        const auto r = region(shot, share);

        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                n += test(shot.getPixelAt(x, y)) ? 1 : 0;

        return n;
    }

    static bool accent(juce::Colour c) { return c.getGreen() > 150 && c.getBlue() > 150 && c.getRed() < 130; }
    static bool wave(juce::Colour c) { return std::min({c.getRed(), c.getGreen(), c.getBlue()}) > 120; }
    static bool lit(juce::Colour c) { return c.getRed() > 12 || c.getGreen() > 12 || c.getBlue() > 12; }

    void save(const juce::Image& shot, const juce::String& name) const
    {
        auto folder = juce::File::getCurrentWorkingDirectory().getChildFile("editor-screenshots");
        folder.createDirectory();
        const auto file = folder.getChildFile(name + ".png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(shot, out);
    }

    std::unique_ptr<TestHost> host;
    std::unique_ptr<HostEditorWindow> window;
    double phase = 0.0;
};

const char* const modeNames[] = {"slow", "reverse", "stop", "stutter", "repeat", "warp"};
} // namespace

TEST(HostEditorViews, EveryModeShowsThePlayingInputAndTheLoopingViewsClearWhenTheTransportStops)
{
    const hosttest::PluginAssertionWatch watch;
    Chain chain;
    ASSERT_TRUE(chain.host->isLoaded());
    ASSERT_TRUE(chain.window->isOpen());

    for (int mode = 0; mode < 6; ++mode)
    {
        chain.host->playHead().current().playing = true;
        chain.setMode(mode);

        // A quarter-note window in the looping views: a period ends every 0.5 s, so blocks are on screen however
        // slowly a sanitizer build turns the message loop between audio blocks.
        if (mode == 1 || mode == 3 || mode == 4)
            chain.host->setNormalised("timeDivision", 9.0f / 14.0f);

        const auto looping = mode == 1 || mode == 3 || mode == 4;
        chain.play(1.5);

        // The single views show the input in their accent colour. In the looping views only the newest blocks'
        // outlines are lit to it, and how many depends on where in a period a look lands (a dozen pixels to
        // thousands), so there the input is measured by the copies of its wave in the history: thousands of light
        // pixels while playing, none once cleared.
        const auto measure = [looping](const juce::Image& shot)
        {
            return looping ? Chain::count(shot, historyShare, Chain::wave) : Chain::count(shot, screenShare, Chain::accent);
        };
        const auto enough = looping ? 1000 : 40;

        // A loaded machine may turn the message loop late, so the picture gets a few looks a quarter of a second
        // apart; one that shows the input is enough.
        juce::Image playing;
        int shown = -1;

        for (int look = 0; look < 6 && shown <= enough; ++look)
        {
            if (look > 0)
                chain.play(0.25);

            const auto shot = chain.grab();
            ASSERT_TRUE(shot.isValid());

            if (const auto n = measure(shot); n > shown)
            {
                playing = shot;
                shown = n;
            }
        }

        chain.save(playing, juce::String("host-view-") + modeNames[mode] + "-playing");
        EXPECT_GT(shown, enough) << modeNames[mode];

        if (looping)
        {
            chain.host->playHead().current().playing = false; // the audio goes on, the transport stops
            chain.play(2.5);
            const auto stopped = chain.grab();
            chain.save(stopped, juce::String("host-view-") + modeNames[mode] + "-stopped");
            EXPECT_LT(Chain::count(stopped, historyShare, Chain::accent), 5) << modeNames[mode];
            EXPECT_LT(Chain::count(stopped, historyShare, Chain::wave), 5) << modeNames[mode];
        }
    }

    // Power off: the display is dark.
    chain.host->playHead().current().playing = true;
    chain.host->setNormalised("power", 0.0f);
    chain.play(0.5);
    const auto off = chain.grab();
    chain.save(off, "host-view-power-off");
    EXPECT_EQ(Chain::count(off, screenShare, Chain::lit), 0);
}
