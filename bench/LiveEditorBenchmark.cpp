// What the open editor costs while it plays: the real editor in a window on the X display, its real timers on the
// real message loop, the processor fed in real time on its own audio thread with a playing 120 bpm transport and a
// signal with beats. The figure is the message thread's processor time per second of wall time with the editor
// open, minus the same with it closed, median of several runs; the X server's share (a local Xvfb) is reported
// beside it. Run it by hand from a Release build under an X server tall enough for the largest size, e.g.
//   xvfb-run -a -s "-screen 0 1920x1440x24" bench/HalvorineLiveEditorBench
// CTest runs --smoke only.
#include "CpuClocks.h"
#include "LiveEditorWindow.h"
#include "RealTimeFeeder.h"

#include "gui/FrameworkXConnection.h"

#include "HalvorineAudioProcessor.h"
#include "ParameterIDs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace juce
{
// The framework's one-message step of its Linux run loop (modal loops are off in this build); with false it waits
// for the next event, as the message loop of a host does.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using Clock = std::chrono::steady_clock;

struct Settings
{
    double seconds = 10.0;       // measured per run, editor open and closed alike
    double settleSeconds = -1.0; // after opening, before measuring; below 0: the row's own (a span of its picture)
    int runs = 3;
    juce::String only; // --only TEXT: the rows whose name contains TEXT
    std::vector<juce::Point<int>> sizes{{1053, 842}, {1500, 1200}};
    juce::File grabFolder;  // --grab DIR: a PNG of the window per row and size, taken on the first run
    float hostScale = 1.0f; // --scale F: the editor scaled by the host, as on a display of F pixels per point
    bool verbose = false;
    bool smoke = false;
    // --hidden: the editor opens inside a window of the host's, and after each open measurement the host hides that
    // window (as a DAW whose "close" only hides it) and the editor is measured again, hidden.
    bool hidden = false;
};

std::atomic<int> failedGrabs{0};

// One row: the parameters it sets on a fresh processor (plain values), how long its picture takes to fill (or to
// settle), and whether the host's transport stands still with silent input.
struct Row
{
    const char* name;
    std::vector<std::pair<const char*, float>> parameters;
    double settleSeconds;
    bool stoppedAndSilent = false;
};

std::vector<Row> rows()
{
    namespace id = ParameterIDs;
    // Divisions: 0 = 1/64, 3 = 1/16, 9 = 1/4, 11 = 1/2, 12 = 1 Bar, 14 = 4 Bars; rate 3 = 2/3x.
    return {
        {"Slow, 1 Bar, 2/3x", {{id::mode, 0.0f}, {id::sync, 1.0f}, {id::timeDivision, 12.0f}, {id::rate, 3.0f}}, 3.0},
        {"Slow, 4 Bars, 2/3x", {{id::mode, 0.0f}, {id::sync, 1.0f}, {id::timeDivision, 14.0f}, {id::rate, 3.0f}}, 9.0},
        {"Reverse, 1/4", {{id::mode, 1.0f}, {id::sync, 1.0f}, {id::timeDivision, 9.0f}}, 3.0},
        {"Reverse, 1/64", {{id::mode, 1.0f}, {id::sync, 1.0f}, {id::timeDivision, 0.0f}}, 3.0},
        {"Stop, continuous", {{id::mode, 2.0f}, {id::sync, 1.0f}, {id::timeDivision, 12.0f}}, 3.0},
        {"Stop, triggered, Engage on",
         {{id::mode, 2.0f}, {id::sync, 1.0f}, {id::timeDivision, 12.0f}, {id::triggerMode, 1.0f}, {id::trigger, 1.0f}},
         3.0},
        {"Stutter, 1 Bar, 1/16",
         {{id::mode, 3.0f},
          {id::sync, 1.0f},
          {id::timeDivision, 12.0f},
          {id::loopSync, 1.0f},
          {id::stutterRateDivision, 3.0f}},
         3.0},
        {"Stutter, 4 Bars, 1/64",
         {{id::mode, 3.0f},
          {id::sync, 1.0f},
          {id::timeDivision, 14.0f},
          {id::loopSync, 1.0f},
          {id::stutterRateDivision, 0.0f}},
         9.0},
        {"Repeat, 1 Bar, 1/16",
         {{id::mode, 4.0f},
          {id::sync, 1.0f},
          {id::timeDivision, 12.0f},
          {id::loopSync, 1.0f},
          {id::stutterRateDivision, 3.0f}},
         3.0},
        {"Repeat, 1 Bar, 1/2",
         {{id::mode, 4.0f},
          {id::sync, 1.0f},
          {id::timeDivision, 12.0f},
          {id::loopSync, 1.0f},
          {id::stutterRateDivision, 11.0f}},
         3.0},
        {"Repeat, 4 Bars, 1/64",
         {{id::mode, 4.0f},
          {id::sync, 1.0f},
          {id::timeDivision, 14.0f},
          {id::loopSync, 1.0f},
          {id::stutterRateDivision, 0.0f}},
         9.0},
        {"Warp, depth 18", {{id::mode, 5.0f}, {id::warpDepth, 18.0f}}, 3.0},
        {"Warp, depth 100", {{id::mode, 5.0f}, {id::warpDepth, 100.0f}}, 3.0},
        {"Power off", {{id::power, 0.0f}}, 2.0},
        // Pictures that do not move: the transport stopped and the input silent. (Warp's speed drift goes on while
        // the host processes, so its picture always moves.)
        {"Still: Slow, 1 Bar", {{id::mode, 0.0f}, {id::sync, 1.0f}, {id::timeDivision, 12.0f}}, 3.0, true},
        {"Still: Reverse, 1/4", {{id::mode, 1.0f}, {id::sync, 1.0f}, {id::timeDivision, 9.0f}}, 3.0, true},
        {"Still: Stop, continuous", {{id::mode, 2.0f}, {id::sync, 1.0f}, {id::timeDivision, 12.0f}}, 3.0, true},
        {"Still: Stutter, 1 Bar, 1/16",
         {{id::mode, 3.0f},
          {id::sync, 1.0f},
          {id::timeDivision, 12.0f},
          {id::loopSync, 1.0f},
          {id::stutterRateDivision, 3.0f}},
         3.0,
         true},
        {"Still: Repeat, 1 Bar, 1/16",
         {{id::mode, 4.0f},
          {id::sync, 1.0f},
          {id::timeDivision, 12.0f},
          {id::loopSync, 1.0f},
          {id::stutterRateDivision, 3.0f}},
         3.0,
         true},
    };
}

// Wakes the message loop now and then, so a measurement ends on time even when nothing else happens.
class Waker final : private juce::Timer
{
public:
    Waker() { startTimer(20); }
    ~Waker() override { stopTimer(); }

private:
    void timerCallback() override {}
};

void runMessageLoopFor(double seconds)
{
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end)
        juce::dispatchNextMessageOnSystemQueue(false);
}

struct Sample
{
    double messageShare = 0.0; // processor time of the message thread per second of wall time
    double serverShare = -1.0; // of the X server, when it could be read
    double paintsPerSecond = 0.0;
    double megapixelsPerSecond = 0.0;
    double requestsPerSecond = 0.0; // X requests the editor's process sent (the framework's connection)
};

Sample measure(double seconds, pid_t server, const LiveEditorWindow* window)
{
    const auto painted0 = window != nullptr ? window->getPainted() : LiveEditorWindow::Painted{};
    const auto server0 = CpuClocks::processSeconds(server);
    const auto requests0 = FrameworkXConnection::requestsSent();
    const auto cpu0 = CpuClocks::threadSeconds();
    const auto wall0 = Clock::now();

    runMessageLoopFor(seconds);

    const auto wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    Sample sample;
    sample.messageShare = (CpuClocks::threadSeconds() - cpu0) / wall;
    sample.requestsPerSecond = static_cast<double>(FrameworkXConnection::requestsSent() - requests0) / wall;
    const auto server1 = CpuClocks::processSeconds(server);
    if (server0 >= 0.0 && server1 >= 0.0)
        sample.serverShare = (server1 - server0) / wall;
    if (window != nullptr)
    {
        const auto painted1 = window->getPainted();
        sample.paintsPerSecond = static_cast<double>(painted1.paints - painted0.paints) / wall;
        sample.megapixelsPerSecond = (painted1.pixels - painted0.pixels) / wall * 1.0e-6;
    }
    return sample;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

struct Cell
{
    double message = 0.0, server = -1.0, paints = 0.0, megapixels = 0.0, requests = 0.0;
    double hiddenMessage = 0.0, hiddenServer = -1.0, hiddenPaints = 0.0, hiddenRequests = 0.0; // with --hidden
    double emptyWindowMessage = 0.0; // with --hidden: an empty window of the framework's, hidden, minus closed
};

juce::String fileNameFor(const Row& row, juce::Point<int> size)
{
    return juce::File::createLegalFileName(
               juce::String(row.name).replace(", ", "-").replace(" ", "-").replace("/", "_")) +
           "-" + juce::String(size.x) + "x" + juce::String(size.y) + ".png";
}

std::vector<Cell> measureRow(const Row& row, const Settings& settings, pid_t server, int& lateBlocks)
{
    auto processor = std::make_unique<HalvorineAudioProcessor>();
    for (const auto& [parameter, value] : row.parameters)
        processor->setParameterValue(parameter, value, true);

    RealTimeFeeder feeder(*processor);
    if (row.stoppedAndSilent)
        feeder.stopTransportAndSilence();
    feeder.start();
    const auto settle = settings.settleSeconds >= 0.0 ? settings.settleSeconds : row.settleSeconds;
    runMessageLoopFor(settle); // the engine's history fills

    std::vector<std::vector<Sample>> open(settings.sizes.size()), hidden(settings.sizes.size()),
        emptyWindow(settings.sizes.size());
    std::vector<Sample> closed;

    for (int run = 0; run < settings.runs; ++run)
    {
        closed.push_back(measure(settings.seconds, server, nullptr));

        for (size_t s = 0; s < settings.sizes.size(); ++s)
        {
            const auto size = settings.sizes[s];
            // The editor opens at the size the processor keeps, as it does when a user reopens it.
            processor->savedWindowWidth = static_cast<float>(size.x);
            processor->savedWindowHeight = static_cast<float>(size.y);
            processor->savedWindowSizeSet = true;

            auto window = std::make_unique<LiveEditorWindow>(*processor, 0, 0, settings.hostScale, settings.hidden);
            const auto actual = window->getEditor().getBounds();
            if (actual.getWidth() != size.x || actual.getHeight() != size.y)
                std::fprintf(stderr, "warning: the editor opened at %dx%d, not %dx%d (display too small?)\n",
                             actual.getWidth(), actual.getHeight(), size.x, size.y);

            runMessageLoopFor(settle);

            if (run == 0 && settings.grabFolder != juce::File())
            {
                const auto image = window->grab();
                const auto file = settings.grabFolder.getChildFile(fileNameFor(row, size));
                file.deleteFile();
                juce::FileOutputStream stream(file);
                juce::PNGImageFormat png;
                if (!image.isValid() || !stream.openedOk() || !png.writeImageToStream(image, stream))
                {
                    ++failedGrabs;
                    std::fprintf(stderr, "warning: could not write %s\n", file.getFullPathName().toRawUTF8());
                }
            }

            open[s].push_back(measure(settings.seconds, server, window.get()));

            if (settings.hidden)
            {
                window->setHiddenByHost(true);
                runMessageLoopFor(0.5);
                hidden[s].push_back(measure(settings.seconds, server, window.get()));
            }

            window.reset();

            if (settings.hidden)
            {
                // What is left of a hidden window that no code of ours runs in: the framework's own share.
                auto empty = std::make_unique<LiveEditorWindow>(size);
                runMessageLoopFor(0.3);
                empty->setHiddenByHost(true);
                runMessageLoopFor(0.5);
                emptyWindow[s].push_back(measure(settings.seconds, server, nullptr));
                empty.reset();
            }

            runMessageLoopFor(0.3);

            if (settings.verbose)
            {
                const auto& o = open[s].back();
                std::fprintf(
                    stderr,
                    "  %s %dx%d run %d: open %.2f %% closed %.2f %% X %.2f %% %.1f paints/s %.2f Mpx/s %.1f req/s\n",
                    row.name, size.x, size.y, run + 1, 100.0 * o.messageShare, 100.0 * closed.back().messageShare,
                    100.0 * o.serverShare, o.paintsPerSecond, o.megapixelsPerSecond, o.requestsPerSecond);
                if (settings.hidden)
                    std::fprintf(
                        stderr,
                        "  %s %dx%d run %d: hidden %.3f %% X %.3f %% %.1f paints/s; empty window hidden %.3f %%\n",
                        row.name, size.x, size.y, run + 1, 100.0 * hidden[s].back().messageShare,
                        100.0 * hidden[s].back().serverShare, hidden[s].back().paintsPerSecond,
                        100.0 * emptyWindow[s].back().messageShare);
            }
        }
    }

    feeder.stop();
    lateBlocks += feeder.getLateBlocks();

    std::vector<Cell> cells;
    for (size_t s = 0; s < settings.sizes.size(); ++s)
    {
        std::vector<double> message, xServer, paints, megapixels, requests, hiddenMessage, hiddenServer, hiddenPaints,
            hiddenRequests, emptyWindowMessage;
        for (size_t run = 0; run < open[s].size(); ++run)
        {
            message.push_back(open[s][run].messageShare - closed[run].messageShare);
            if (open[s][run].serverShare >= 0.0 && closed[run].serverShare >= 0.0)
                xServer.push_back(open[s][run].serverShare - closed[run].serverShare);
            paints.push_back(open[s][run].paintsPerSecond);
            megapixels.push_back(open[s][run].megapixelsPerSecond);
            requests.push_back(open[s][run].requestsPerSecond);
        }
        for (size_t run = 0; run < hidden[s].size(); ++run)
        {
            hiddenMessage.push_back(hidden[s][run].messageShare - closed[run].messageShare);
            if (hidden[s][run].serverShare >= 0.0 && closed[run].serverShare >= 0.0)
                hiddenServer.push_back(hidden[s][run].serverShare - closed[run].serverShare);
            hiddenPaints.push_back(hidden[s][run].paintsPerSecond);
            hiddenRequests.push_back(hidden[s][run].requestsPerSecond);
            emptyWindowMessage.push_back(emptyWindow[s][run].messageShare - closed[run].messageShare);
        }
        cells.push_back({median(message), xServer.empty() ? -1.0 : median(xServer), median(paints), median(megapixels),
                         median(requests), median(hiddenMessage), hiddenServer.empty() ? -1.0 : median(hiddenServer),
                         median(hiddenPaints), median(hiddenRequests), median(emptyWindowMessage)});
    }
    return cells;
}

int run(const Settings& settings)
{
    const auto server = CpuClocks::findXvfbServer();
    const Waker waker;
    const auto loadBefore = juce::File("/proc/loadavg").loadFileAsString().trim();

    std::printf("#### Open editor: message thread %% of one core, open minus closed (median of %d runs of %.1f s)\n\n",
                settings.runs, settings.seconds);
    if (settings.hostScale != 1.0f)
        std::printf("The editor scaled %.2fx by the host (sizes in points).\n\n",
                    static_cast<double>(settings.hostScale));
    std::printf("Cells: message thread %%, X server %% (Xvfb, open minus closed), paints per second, megapixels "
                "painted per second, X requests per second%s.\n\n| row |",
                settings.hidden ? "; then, hidden by the host: message thread %, X server % (hidden minus closed), "
                                  "paints per second, X requests per second, and in brackets what an empty window of "
                                  "the framework costs hidden (minus closed)"
                                : "");
    for (const auto& size : settings.sizes)
        std::printf(" %dx%d |", size.x, size.y);
    std::printf("\n|---|");
    for (size_t i = 0; i < settings.sizes.size(); ++i)
        std::printf("---|");
    std::printf("\n");
    std::fflush(stdout);

    int lateBlocks = 0;
    for (const auto& row : rows())
    {
        if (settings.only.isNotEmpty() && !juce::String(row.name).containsIgnoreCase(settings.only))
            continue;

        const auto cells = measureRow(row, settings, server, lateBlocks);
        std::printf("| %s |", row.name);
        for (const auto& cell : cells)
        {
            std::printf(" %.1f", 100.0 * cell.message);
            if (cell.server >= -0.5)
                std::printf(" (X %.1f)", 100.0 * cell.server);
            std::printf(" · %.0f/s · %.1f Mpx/s · %.1f req/s", cell.paints, cell.megapixels, cell.requests);
            if (settings.hidden)
                std::printf(" · hidden %.2f (X %.2f) · %.1f/s · %.1f req/s [empty %.2f]", 100.0 * cell.hiddenMessage,
                            100.0 * cell.hiddenServer, cell.hiddenPaints, cell.hiddenRequests,
                            100.0 * cell.emptyWindowMessage);
            std::printf(" |");
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    std::printf("\nLoad averages (/proc/loadavg) before: %s; after: %s. Audio blocks late: %d.%s\n",
                loadBefore.toRawUTF8(), juce::File("/proc/loadavg").loadFileAsString().trim().toRawUTF8(), lateBlocks,
                server < 0 ? " No local Xvfb found: the X server's share is not shown." : "");
    return 0;
}

// A JUCE assertion or leak report fails the run, as it fails a test.
class CountingLogger final : public juce::Logger
{
public:
    void logMessage(const juce::String& message) override
    {
        std::fprintf(stderr, "%s\n", message.toRawUTF8());
        if (message.startsWith("JUCE Assertion failure") || message.contains("Leaked objects"))
            ++faults;
    }

    std::atomic<int> faults{0};
};

std::vector<juce::Point<int>> parseSizes(const juce::String& text)
{
    std::vector<juce::Point<int>> sizes;
    for (const auto& item : juce::StringArray::fromTokens(text, ",", ""))
    {
        const auto w = item.upToFirstOccurrenceOf("x", false, true).getIntValue();
        const auto h = item.fromFirstOccurrenceOf("x", false, true).getIntValue();
        if (w > 0 && h > 0)
            sizes.push_back({w, h});
    }
    return sizes;
}
} // namespace

int main(int argc, char** argv)
{
    // Nothing of the user's own settings or presets is read or written, and no session bus is started.
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("halvorine-live-bench-" + juce::String(juce::Time::currentTimeMillis()));
    home.getChildFile(".config").createDirectory();
    home.getChildFile("runtime").createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_HOME", home.getChildFile(".local/share").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_RUNTIME_DIR", home.getChildFile("runtime").getFullPathName().toRawUTF8(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);

    // Never destroyed: leak reports come during static destruction.
    auto* logger = new CountingLogger();
    juce::Logger::setCurrentLogger(logger);

    Settings settings;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        const auto hasValue = i + 1 < argc;
        if (arg == "--smoke")
        {
            settings.seconds = 0.5;
            settings.settleSeconds = 0.5;
            settings.runs = 1;
            settings.sizes = {{1053, 842}};
            settings.only = "Stutter, 1 Bar";
            settings.smoke = true;
            settings.hidden = true;
        }
        else if (arg == "--seconds" && hasValue)
            settings.seconds = juce::jmax(0.1, juce::String(argv[++i]).getDoubleValue());
        else if (arg == "--settle" && hasValue)
            settings.settleSeconds = juce::jmax(0.0, juce::String(argv[++i]).getDoubleValue());
        else if (arg == "--runs" && hasValue)
            settings.runs = juce::jmax(1, juce::String(argv[++i]).getIntValue());
        else if (arg == "--only" && hasValue)
            settings.only = argv[++i];
        else if (arg == "--sizes" && hasValue && !parseSizes(argv[i + 1]).empty())
            settings.sizes = parseSizes(argv[++i]);
        else if (arg == "--grab" && hasValue)
            settings.grabFolder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]);
        else if (arg == "--scale" && hasValue)
            settings.hostScale = juce::jlimit(0.5f, 3.0f, juce::String(argv[++i]).getFloatValue());
        else if (arg == "--verbose")
            settings.verbose = true;
        else if (arg == "--hidden")
            settings.hidden = true;
        else
        {
            std::fprintf(stderr, "usage: HalvorineLiveEditorBench [--smoke] [--seconds S] [--runs N] [--settle S] "
                                 "[--only TEXT] [--sizes WxH,WxH] [--scale F] [--grab DIR] [--hidden] [--verbose]\n");
            return 2;
        }
    }

    // The smoke run also reads the window back, into the throwaway folder.
    if (settings.smoke && settings.grabFolder == juce::File())
        settings.grabFolder = home.getChildFile("grabs");
    if (settings.grabFolder != juce::File())
        settings.grabFolder.createDirectory();

    // The GUI tests' support prepares the display for the framework before main (the window-manager atoms a bare
    // Xvfb lacks).
    if (std::getenv("DISPLAY") == nullptr)
    {
        std::fprintf(stderr, "HalvorineLiveEditorBench needs an X display (run it under xvfb-run)\n");
        return 1;
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        result = run(settings);
    }
    home.deleteRecursively();
    if (result == 0 && logger->faults.load() > 0)
        result = 3;
    if (result == 0 && failedGrabs.load() > 0)
        result = 4;
    return result;
}
