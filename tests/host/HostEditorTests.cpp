// The plug-in's editor opened, resized and closed by a host, as a DAW does under X.
#include "HostEditorWindow.h"
#include "HostTestSupport.h"

namespace
{
struct SavedSize
{
    float width = 0.0f;
    float height = 0.0f;
    bool set = false;
};

SavedSize savedSizeIn(const juce::MemoryBlock& componentState)
{
    SavedSize saved;

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary(componentState.getData(),
                                                                static_cast<int>(componentState.getSize())))
    {
        saved.width = static_cast<float>(xml->getDoubleAttribute("uiSavedWindowWidth"));
        saved.height = static_cast<float>(xml->getDoubleAttribute("uiSavedWindowHeight"));
        saved.set = xml->getBoolAttribute("uiSavedWindowSizeSet");
    }

    return saved;
}

// The default window size (100 %) on the display sizes the test server may have, from the sizing rules.
juce::Rectangle<int> expectedDefaultSize(juce::Rectangle<int> userArea)
{
    if (userArea.getWidth() == 1920 && userArea.getHeight() == 1040)
        return {1014, 811};
    if (userArea.getWidth() == 1920 && userArea.getHeight() == 1080)
        return {1053, 842};
    return {};
}

juce::Rectangle<int> primaryUserArea()
{
    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return primary != nullptr ? primary->userArea : juce::Rectangle<int>();
}

juce::File screenshotFolder()
{
    auto folder = juce::File::getCurrentWorkingDirectory().getChildFile("editor-screenshots");
    folder.createDirectory();
    return folder;
}

void savePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}
} // namespace

TEST(HostEditor, OpensAtTheDefaultSizeAndKeepsTheSizeTheUserMade)
{
    const hosttest::PluginAssertionWatch watch;
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());

    juce::MemoryBlock stateAfterResize;
    {
        HostEditorWindow window(host->instance());
        ASSERT_TRUE(window.isOpen());

        const auto expected = expectedDefaultSize(primaryUserArea());
        if (!expected.isEmpty())
        {
            EXPECT_EQ(window.getEditorBounds(), expected) << window.getEditorBounds().toString();
        }

        const auto opened = savedSizeIn(host->getComponentState());
        EXPECT_TRUE(opened.set);
        EXPECT_EQ(opened.width, static_cast<float>(window.getEditorBounds().getWidth()));
        EXPECT_EQ(opened.height, static_cast<float>(window.getEditorBounds().getHeight()));

        // The plug-in drew its own window: the menu bar's fill across the top, right of the preset label.
        // Other tests' windows on the shared display may cover it for a moment: a few tries.
        juce::Image shot;
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            shot = window.grab();
            ASSERT_TRUE(shot.isValid());
            if (shot.getPixelAt(shot.getWidth() * 3 / 4, 3).getARGB() == 0xff0a0b0cu)
                break;
        }
        EXPECT_EQ(shot.getPixelAt(shot.getWidth() * 3 / 4, 3).getARGB(), 0xff0a0b0cu);
        savePng(shot, screenshotFolder().getChildFile("host-editor-default.png"));

        // The user drags the window to 1200 x 960: the size is kept in the state.
        EXPECT_EQ(window.resizeTo(1200, 960), juce::Rectangle<int>(1200, 960));
        const auto resized = savedSizeIn(host->getComponentState());
        EXPECT_EQ(resized.width, 1200.0f);
        EXPECT_EQ(resized.height, 960.0f);
        EXPECT_TRUE(resized.set);

        // A size of another ratio is brought back to the editor's ratio.
        const auto squarish = window.resizeTo(1000, 1000);
        EXPECT_NEAR(squarish.getWidth() / static_cast<double>(squarish.getHeight()), 1.25, 0.01) << squarish.toString();

        EXPECT_EQ(window.resizeTo(1200, 960), juce::Rectangle<int>(1200, 960));
        stateAfterResize = host->getState();
    }

    // A new instance restored from the saved project reopens at the size the user left.
    host.reset();
    auto restored = hosttest::load();
    ASSERT_TRUE(restored->isLoaded());
    restored->setState(stateAfterResize);

    HostEditorWindow window(restored->instance());
    ASSERT_TRUE(window.isOpen());
    EXPECT_EQ(window.getEditorBounds(), juce::Rectangle<int>(1200, 960));
    savePng(window.grab(), screenshotFolder().getChildFile("host-editor-1200x960.png")); // for review only
}

TEST(HostEditor, OpensAndClosesTwentyTimesWithoutAFault)
{
    const hosttest::PluginAssertionWatch watch;
    auto host = hosttest::load();
    ASSERT_TRUE(host->isLoaded());
    host->prepare(48000.0, 256);

    auto block = hosttest::noise(2, 256, 7);

    for (int i = 0; i < 20; ++i)
    {
        HostEditorWindow window(host->instance());
        ASSERT_TRUE(window.isOpen()) << "opening " << i;
        host->processBlock(block); // the audio keeps running while the editor is open
        HostEditorWindow::runMessageLoop(i % 4 == 0 ? 150 : 20);
    }

    EXPECT_TRUE(hosttest::check(block).allFinite);
}
