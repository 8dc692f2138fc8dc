// Creating and destroying instances the way a DAW scans and opens projects.
#include "HostTestSupport.h"

#include <map>

namespace
{
// Every file and folder under a folder, with its size and modification time.
std::map<juce::String, juce::String> snapshot(const juce::File& folder)
{
    std::map<juce::String, juce::String> result;

    for (const auto& entry : juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        result[file.getRelativePathFrom(folder)] =
            juce::String(file.getSize()) + "@" + juce::String(file.getLastModificationTime().toMilliseconds());
    }

    return result;
}

juce::File temporaryHome()
{
    return juce::File(juce::SystemStats::getEnvironmentVariable("HOME", {}));
}
} // namespace

// A DAW's scan creates the plug-in and throws it away without preparing it; nothing may be left behind.
TEST(HostLifecycle, FiftyInstancesNeverPreparedLeaveHomeAsItWas)
{
    const hosttest::PluginAssertionWatch watch;
    const auto home = temporaryHome();
    ASSERT_TRUE(home.getFileName().startsWith("halvorine-test-home-"))
        << "not the test's own HOME: " << home.getFullPathName();
    const auto before = snapshot(home);

    for (int i = 0; i < 50; ++i)
    {
        TestHost host(hosttest::bundle());
        ASSERT_TRUE(host.isLoaded()) << host.getError();
        EXPECT_EQ(host.parameters().size(), 20u);
    }

    const auto after = snapshot(home);
    EXPECT_EQ(after, before);

    for (const auto& [path, stamp] : after)
        if (before.count(path) == 0)
            ADD_FAILURE() << "left behind: " << path;
}
