// Faults the fuzzers found in reading stored state, each kept as the smallest input that shows it.
// The test main fails on any JUCE assertion, so "refused quietly" is checked as well as "refused".
#include "StateTestSupport.h"

#include "GuiSettingsStore.h"

using namespace StateTest;

namespace
{
struct Case
{
    const char* what;
    std::string bytes;
};

// A processor away from its defaults with one undo step, so that any change would show.
void prepare(HalvorineAudioProcessor& processor)
{
    processor.beginUndoGesture("setup");
    setParameters(processor, nonDefaultValues());
    processor.endUndoGesture();
    processor.setCurrentPreset("Kept", true, false);
}

juce::MemoryBlock blockOf(const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.write("VC2!", 4);
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    out.flush();
    return block;
}

void expectRefusedAsStateBlock(const Case& c)
{
    SCOPED_TRACE(std::string("state block: ") + c.what);
    HalvorineAudioProcessor processor;
    prepare(processor);
    const auto before = processor.createFullState();

    restore(processor, blockOf(c.bytes));

    EXPECT_TRUE(processor.isFullStateEqual(before));
    EXPECT_TRUE(processor.canUndo());
}

void expectRefusedAsPresetFile(const Case& c)
{
    SCOPED_TRACE(std::string("preset file: ") + c.what);
    const auto folder = freshPresetsFolder();
    folder.createDirectory();
    ASSERT_TRUE(folder.getChildFile("Damaged.xml").replaceWithData(c.bytes.data(), c.bytes.size()));

    HalvorineAudioProcessor processor;
    prepare(processor);
    const auto before = processor.createFullState();

    EXPECT_FALSE(processor.loadUserPreset("Damaged"));

    EXPECT_TRUE(processor.isFullStateEqual(before));
    EXPECT_TRUE(processor.canUndo());
    EXPECT_FALSE(processor.canRedo());
    folder.deleteRecursively();
}
} // namespace

// Our blocks are always UTF-8; the framework asserted on any other bytes while reading the text.
TEST(FuzzFoundFaults, StateBlockThatIsNotUtf8IsRefusedQuietly)
{
    const Case cases[] = {
        {"bytes that are never UTF-8", "<PARAMETERS uiCurrentPresetName=\"\xff\xfe\"/>"},
        {"a sequence cut short", "<PARAMETERS uiCurrentPresetName=\"\xe2\x82\"/>"},
        {"a lone continuation byte", "<PARAMETERS uiCurrentPresetName=\"\x80\"/>"},
    };

    for (const auto& c : cases)
        expectRefusedAsStateBlock(c);
}

// The parser takes any run of letters, digits, "-", "." and ":" as a name and asserted when it was not a
// valid XML name; in a release build such a tree was read in.
TEST(FuzzFoundFaults, NameThatIsNotAnXmlNameIsRefusedQuietly)
{
    const Case cases[] = {
        {"attribute name starting with a digit", "<PARAMETERS 00SavedWindowSizeSet=\"1\"/>"},
        {"attribute name starting with a dash", "<PARAMETERS><PARAM id=\"mix\" -value=\"3\"/></PARAMETERS>"},
        {"child tag starting with a dot", "<PARAMETERS><.PARAM id=\"mix\" value=\"3\"/></PARAMETERS>"},
        {"root tag starting with a digit", "<9PARAMETERS/>"},
        // The parser carries on after a character it does not expect in a tag, and then reads what
        // looked like a quoted value as tags of their own.
        {"stray character in a tag before a quoted invalid tag", "<PARAMETERS><PARAM} x=\"<7PARAM/>\"/></PARAMETERS>"},
        {"attribute without a value before a quoted invalid tag",
         "<PARAMETERS><PARAM x y=\"<7PARAM/>\"/></PARAMETERS>"},
    };

    for (const auto& c : cases)
    {
        expectRefusedAsStateBlock(c);
        expectRefusedAsPresetFile(c);
    }
}

// The framework's tag test ignores case (asserting when that is all that differs), so a root of another
// case passed as ours.
TEST(FuzzFoundFaults, RootTypeOfAnotherCaseIsRefusedQuietly)
{
    const Case cases[] = {
        {"one letter", "<PARaMETERS><PARAM id=\"mix\" value=\"3\"/></PARAMETERS>"},
        {"lower case", "<parameters><PARAM id=\"mix\" value=\"3\"/></parameters>"},
    };

    for (const auto& c : cases)
    {
        expectRefusedAsStateBlock(c);
        expectRefusedAsPresetFile(c);
    }
}

// The framework reads stored text into an int on the way to a number: an exponent or an integer too long
// for an int overflowed (undefined behaviour; in practice it wrapped, so "1e4294967297" read as 10).
// Such a number is read as nothing, like "nan"; a flag is on for any integer but zero.
TEST(FuzzFoundFaults, StoredNumberTooLongForAnIntIsNotWrappedAround)
{
    {
        SCOPED_TRACE("state block");
        HalvorineAudioProcessor processor;
        prepare(processor);
        const auto stoppedDefault = defaultModeSettings(2).freeTimeMs;

        restore(processor, blockOf("<PARAMETERS uiCurrentPresetIsUser=\"-2147483648\" "
                                   "uiSavedWindowSizeSet=\"4294967296\" uiMode2_sync=\"1\" "
                                   "uiMode2_freeTimeMs=\"5e4294967299\" uiMode2_loopFreeTimeMs=\"-1e-4294967295\">"
                                   "<PARAM id=\"mix\" value=\"1e4294967297\"/>"
                                   "<PARAM id=\"shape\" value=\"-7e00000000000000000004294967297\"/>"
                                   "</PARAMETERS>"));

        EXPECT_FALSE(processor.canUndo()) << "the block was refused";
        EXPECT_NEAR(processor.getParameterValue("mix"), 42.0f, 1.0e-4f);
        EXPECT_NEAR(processor.getParameterValue("shape"), 12.34f, 1.0e-4f);
        EXPECT_NEAR(processor.getModeSettings(2).freeTimeMs, stoppedDefault, 1.0e-4f);
        EXPECT_NEAR(processor.getModeSettings(2).loopFreeTimeMs, defaultModeSettings(2).loopFreeTimeMs, 1.0e-4f);
        EXPECT_TRUE(processor.isCurrentPresetUser());
        EXPECT_TRUE(processor.savedWindowSizeSet.load());
    }

    expectRefusedAsPresetFile(
        {"parameter value", "<PARAMETERS><PARAM id=\"mix\" value=\"1e4294967297\"/></PARAMETERS>"});
    expectRefusedAsPresetFile({"time in the mode memory", "<PARAMETERS uiMode2_sync=\"1\" "
                                                          "uiMode2_freeTimeMs=\"5e4294967299\"/>"});
}

// The framework's text decoder read one byte beyond a file holding nothing but a UTF-8 byte-order mark
// (found by AddressSanitizer; a plain build reads the stray byte silently).
TEST(FuzzFoundFaults, PresetFileOfOnlyAByteOrderMarkIsNotReadBeyondItsEnd)
{
    expectRefusedAsPresetFile({"UTF-8 byte-order mark", "\xef\xbb\xbf"});
    expectRefusedAsPresetFile({"UTF-16 byte-order mark", "\xff\xfe"});
}

// Text between tags reached the parser: it looped for ever on a processing instruction followed by text
// inside an element (a state block that hangs the host), and parsed an entity holding markup as elements
// of their own, out of step with the checks made before parsing.
TEST(FuzzFoundFaults, TextBetweenTagsIsRefusedBeforeTheParserReadsIt)
{
    const Case cases[] = {
        {"processing instruction and text inside an element", "<PARAMETERS><?p?>x</PARAMETERS>"},
        {"entity holding markup", "<PARAMETERS>&<a x=\";<0bad/>\"></a></PARAMETERS>"},
        {"as found", "<SOG>3&/>&INM;THING>/G<?xml version=\"1.0\" encoding=\"UTF-8\"?>></HiNe>/"},
    };

    for (const auto& c : cases)
    {
        expectRefusedAsStateBlock(c);
        expectRefusedAsPresetFile(c);
    }
}

// The display-size settings file is outside input too. Its reader asserted on a tag that differed from
// ours only in case (the framework's tag test), handed the parser text that can hang it, and read one
// byte beyond a file holding only a byte-order mark. Each reads as the defaults now, quietly.
TEST(FuzzFoundFaults, SettingsFileFromElsewhereReadsAsTheDefaultsQuietly)
{
    const Case cases[] = {
        {"root tag of another case", "<properties><VALUE name=\"defaultGuiScalePreset\" val=\"50\"/></properties>"},
        {"value tag of another case", "<PROPERTIES><value name=\"defaultGuiScalePreset\" val=\"50\"/></PROPERTIES>"},
        {"processing instruction and text inside an element",
         "<PROPERTIES><?p?>x<VALUE name=\"defaultGuiScalePreset\" val=\"50\"/></PROPERTIES>"},
        {"UTF-8 byte-order mark only", "\xef\xbb\xbf"},
        {"UTF-16 byte-order mark only", "\xff\xfe"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);

        GuiSettingsStore probe;
        probe.init(makePluginInfo());
        const auto file = probe.getSettingsFile();
        ASSERT_TRUE(file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE(file.replaceWithData(c.bytes.data(), c.bytes.size()));

        GuiSettingsStore store;
        store.init(makePluginInfo());
        EXPECT_EQ(store.getDefaultGuiScalePreset("100"), "100");
        EXPECT_FALSE(store.isGuiScaleAutoSaveEnabled());
        file.deleteFile();
    }
}
