// Shared main of every test binary: a JUCE message loop, a throwaway HOME, and a logger that turns
// every JUCE assertion or leak report into a failure.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <atomic>

namespace
{
std::atomic<bool> testsFinished{false};

class FailingLogger final : public juce::Logger
{
public:
    void logMessage(const juce::String& message) override
    {
        const bool isFailure = message.startsWith("JUCE Assertion failure") || message.contains("Leaked objects");
        std::fprintf(stderr, "%s\n", message.toRawUTF8());

        if (!isFailure)
            return;

        // Leak reports arrive after the tests have run, during static destruction.
        if (testsFinished.load())
        {
            std::fprintf(stderr, "JUCE reported a fault after the tests finished\n");
            std::_Exit(3);
        }

        ADD_FAILURE() << message;
    }
};

juce::File runtimeFolderFor(const juce::File& home)
{
    return home.getSiblingFile(home.getFileName() + "-runtime");
}

// Points HOME and the XDG folders at a fresh temporary folder so nothing touches the real user folders.
juce::File makeTemporaryHome()
{
    auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                    .getChildFile("halvorine-test-home-" + juce::String(juce::Time::currentTimeMillis()) + "-" +
                                  juce::String(juce::Random::getSystemRandom().nextInt64()));
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_HOME", home.getChildFile(".local/share").getFullPathName().toRawUTF8(), 1);

    // The framework asks gsettings for the desktop theme, and dconf then leaves a flag file in the runtime
    // folder, or under HOME when there is none: keep it beside HOME so tests can check HOME stays clean.
    const auto runtime = runtimeFolderFor(home);
    runtime.createDirectory();
    setenv("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);
    return home;
}
} // namespace

int main(int argc, char** argv)
{
    // Intentionally never destroyed: leak reports come during static destruction.
    auto* logger = new FailingLogger();
    juce::Logger::setCurrentLogger(logger);

    const auto home = makeTemporaryHome();
    testing::InitGoogleTest(&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    testsFinished = true;
    home.deleteRecursively();
    runtimeFolderFor(home).deleteRecursively();
    return result;
}
