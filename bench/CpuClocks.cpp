#include "CpuClocks.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <ctime>
#include <unistd.h>

namespace CpuClocks
{
double threadSeconds() noexcept
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1.0e-9 * static_cast<double>(t.tv_nsec);
}

pid_t findXvfbServer()
{
    const auto* displayName = std::getenv("DISPLAY");
    if (displayName == nullptr)
        return -1;

    // ":99" or ":99.0" names display 99, which Xvfb was started with as its first argument ":99".
    const auto display =
        juce::String(displayName).upToLastOccurrenceOf(".", false, false).fromFirstOccurrenceOf(":", true, false);

    for (const auto& entry :
         juce::RangedDirectoryIterator(juce::File("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto name = entry.getFile().getFileName();
        if (!name.containsOnly("0123456789"))
            continue;

        if (entry.getFile().getChildFile("comm").loadFileAsString().trim() != "Xvfb")
            continue;

        // The command line's arguments are separated by zero bytes.
        juce::StringArray arguments;
        std::ifstream cmdline(entry.getFile().getChildFile("cmdline").getFullPathName().toStdString());
        for (std::string argument; std::getline(cmdline, argument, '\0');)
            arguments.add(argument);

        if (arguments.contains(display))
            return static_cast<pid_t>(name.getIntValue());
    }
    return -1;
}

double processSeconds(pid_t pid)
{
    if (pid <= 0)
        return -1.0;

    // Fields 14 and 15 of /proc/<pid>/stat (utime, stime) in clock ticks; the name in field 2 may hold blanks,
    // so count from the closing parenthesis.
    const auto stat = juce::File("/proc/" + juce::String(static_cast<int>(pid)) + "/stat").loadFileAsString();
    const auto fields = juce::StringArray::fromTokens(stat.fromLastOccurrenceOf(")", false, false).trim(), " ", "");
    // fields[0] is field 3 (the state), so field n is fields[n - 3].
    if (fields.size() < 13)
        return -1.0;

    const auto ticks = fields[11].getLargeIntValue() + fields[12].getLargeIntValue();
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
} // namespace CpuClocks
