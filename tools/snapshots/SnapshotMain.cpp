// HalvorinePanelSnapshots <folder> [name]: renders every registered picture (or those whose registration name
// contains [name]) as PNG files into <folder>. Fails on any framework assertion or leak report.
#include "SnapshotRegistry.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

SnapshotRegistration::SnapshotRegistration(const char* name, Render render)
{
    all().push_back({name, std::move(render)});
}

std::vector<SnapshotRegistration::Entry>& SnapshotRegistration::all()
{
    static std::vector<Entry> entries;
    return entries;
}

namespace
{
std::atomic<int> faults{0};

class FaultCountingLogger final : public juce::Logger
{
public:
    void logMessage(const juce::String& message) override
    {
        std::fprintf(stderr, "%s\n", message.toRawUTF8());

        if (message.startsWith("JUCE Assertion failure") || message.contains("Leaked objects"))
            ++faults;
    }
};
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: HalvorinePanelSnapshots <folder> [name]\n");
        return 2;
    }

    auto* logger = new FaultCountingLogger(); // never destroyed: leak reports come during static destruction
    juce::Logger::setCurrentLogger(logger);

    // A throwaway home, so the processor's preset folder never touches a real one.
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("halvorine-snapshots-home-" + juce::String(juce::Time::currentTimeMillis()));
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    folder.createDirectory();
    const juce::String filter = argc > 2 ? argv[2] : "";
    int rendered = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;

        for (const auto& entry : SnapshotRegistration::all())
        {
            if (filter.isNotEmpty() && !entry.name.contains(filter))
                continue;

            std::printf("%s\n", entry.name.toRawUTF8());
            entry.render(folder);
            ++rendered;
        }
    }

    home.deleteRecursively();
    std::printf("%d snapshot groups into %s\n", rendered, folder.getFullPathName().toRawUTF8());
    return faults.load() == 0 ? 0 : 1;
}
