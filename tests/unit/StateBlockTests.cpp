/*
 * Round-trips the processor's state through its binary block and feeds it damaged ones. A block is
 * four magic bytes, a little-endian length, single-line XML and a zero byte; helpers build such
 * blocks and can falsify the length. Several tests fill a processor with non-default values,
 * restore a block, then look at values, undo history and engineResetPending. A refused block
 * leaves these as they were, while an applied one replaces the state and empties the history. The
 * last test calls the XML pre-check directly.
 */
#include "StateTestSupport.h"

#include "StateXmlLoader.h"

#include <functional>

using namespace StateTest;

namespace
{
// The count covers only the nested a elements; the PARAMETERS root adds one more, so the deepest
// element sits at levels + 1.
juce::String nestedXml(int levels)
{
    juce::String text;
    // Each level takes seven characters, three to open and four to close, so eight per level plus
    // 64 for the root avoids regrowth even at 100000 levels.
    text.preallocateBytes(static_cast<size_t>(levels) * 8 + 64);
    text << "<PARAMETERS>";

    for (int i = 0; i < levels; ++i)
        text << "<a>";

    for (int i = 0; i < levels; ++i)
        text << "</a>";

    return text + "</PARAMETERS>";
}

// The text goes in unescaped, so it must not contain quotes or markup. Only mix is present, which
// also exercises the handling of missing parameters.
juce::String validStateXmlWithMix(const juce::String& mixText)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PARAMETERS uiCurrentPresetName=\"X\">"
           "<PARAM id=\"mix\" value=\"" +
           mixText + "\"/></PARAMETERS>";
}

juce::MemoryBlock rawBlock(std::initializer_list<int> bytes)
{
    juce::MemoryBlock block;

    for (const auto b : bytes)
    {
        const auto c = static_cast<char>(b);
        block.append(&c, 1);
    }

    return block;
}

// Works on its own copy, so the caller's block stays intact. The length is the second 32-bit word,
// so the block must hold at least eight bytes; -5 is stored as 0xFFFFFFFB.
juce::MemoryBlock withStatedLength(juce::MemoryBlock block, int statedLength)
{
    auto* header = static_cast<juce::uint32*>(block.getData());
    header[1] = juce::ByteOrder::swapIfBigEndian(static_cast<juce::uint32>(statedLength));
    return block;
}

// A processor away from every default, with a preset, memory, window size and one undo step.
void prepareRichState(HalvorineAudioProcessor& processor)
{
    processor.beginUndoGesture("setup");
    setParameters(processor, nonDefaultValues());
    processor.endUndoGesture();
    // Mode 1 is not the current mode, so this record can only return through the per-mode memory,
    // not through the parameters.
    processor.writeModeSettings(1, {false, 2, 77.7f, 3, 4, false, 55.5f, 1, 1});
    processor.setCurrentPreset("Night Tape", true, false);
    processor.savedWindowSizeSet = true;
    processor.savedWindowWidth = 1250.0f;
    processor.savedWindowHeight = 1000.0f;
}
} // namespace

TEST(StateBlock, HasMagicLittleEndianLengthSingleLineXmlAndZeroByte)
{
    HalvorineAudioProcessor processor;
    const auto block = stateBlockOf(processor);
    const auto* bytes = static_cast<const unsigned char*>(block.getData());

    // Fatal, because the code below indexes the header and subtracts nine from the size: eight
    // header bytes and the final zero.
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(juce::String::fromUTF8(reinterpret_cast<const char*>(bytes), 4), "VC2!");

    // Assembled byte by byte so the check does not depend on the host's byte order: 44, 1, 0, 0
    // reads as 44 + 256 = 300.
    const auto length = static_cast<size_t>(bytes[4]) | static_cast<size_t>(bytes[5]) << 8 |
                        static_cast<size_t>(bytes[6]) << 16 | static_cast<size_t>(bytes[7]) << 24;
    EXPECT_EQ(length, block.getSize() - 9);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8(reinterpret_cast<const char*>(bytes + 8), static_cast<int>(length));
    EXPECT_TRUE(text.startsWith("<?xml"));
    EXPECT_FALSE(text.containsChar('\n'));
    EXPECT_TRUE(text.contains("<PARAMETERS "));
}

TEST(StateBlock, RoundTripRestoresEveryValueAndEmptiesTheHistory)
{
    HalvorineAudioProcessor source;
    prepareRichState(source);
    const auto block = stateBlockOf(source);

    HalvorineAudioProcessor target;
    // Gives the target a history of its own; without it canUndo would be false after the restore
    // whether or not the history was cleared.
    target.beginUndoGesture("before");
    target.setParameterValue("mix", 1.0f, true);
    target.endUndoGesture();
    ASSERT_TRUE(target.canUndo());

    restore(target, block);

    expectParametersNear(parameterValues(target), nonDefaultValues());

    // The current mode (Stutter) travels as the parameters have it, the others as remembered.
    const ModeSettings stutterFromParameters{false, 5, 2345.6f, 1, 10, false, 432.1f, 1, 1};

    for (int mode = 0; mode < numModes; ++mode)
        expectModeSettingsEqual(target.getModeSettings(mode),
                                mode == 3 ? stutterFromParameters : source.getModeSettings(mode));

    // Repeats the literal values so that a record missing from both source and target would not
    // pass as equal.
    expectModeSettingsEqual(target.getModeSettings(1), {false, 2, 77.7f, 3, 4, false, 55.5f, 1, 1});
    EXPECT_EQ(target.getCurrentPresetDisplayName(), "Night Tape");
    EXPECT_TRUE(target.isCurrentPresetUser());
    EXPECT_TRUE(target.savedWindowSizeSet.load());
    EXPECT_FLOAT_EQ(target.savedWindowWidth.load(), 1250.0f);
    EXPECT_FLOAT_EQ(target.savedWindowHeight.load(), 1000.0f);
    EXPECT_FALSE(target.canUndo());
    EXPECT_FALSE(target.canRedo());
    EXPECT_TRUE(target.engineResetPending.load());

    // Saving again gives the same block.
    EXPECT_EQ(stateBlockOf(target), block);
}

TEST(StateBlock, TrailingDataAndOverlongLengthAreTolerated)
{
    HalvorineAudioProcessor source;
    prepareRichState(source);
    auto block = stateBlockOf(source);

    // The framework's client appends its own data behind the block.
    auto withTrailer = block;
    // The size is explicit because the text starts with zeros: four of them, 15 letters and the
    // terminator make 20.
    withTrailer.append("\0\0\0\0JUCEPrivateData", 20);
    HalvorineAudioProcessor a;
    restore(a, withTrailer);
    EXPECT_TRUE(a.isFullStateEqual(source.createFullState()));

    // A stated length beyond the data leaves the parse to the bytes actually present.
    HalvorineAudioProcessor b;
    restore(b, withStatedLength(block, static_cast<int>(block.getSize()) * 4));
    EXPECT_TRUE(b.isFullStateEqual(source.createFullState()));
}

// Every block here is refused: the processor keeps working and nothing changes, history included.
TEST(StateBlock, RefusedBlocksChangeNothing)
{
    const auto validBlock = []
    {
        HalvorineAudioProcessor p;
        return stateBlockOf(p);
    }();
    const auto validText = juce::String::fromUTF8(static_cast<const char*>(validBlock.getData()) + 8,
                                                  static_cast<int>(validBlock.getSize()) - 9);

    struct Case
    {
        const char* what;
        // A function rather than a finished block, so the very large inputs exist only while their
        // own case runs.
        std::function<juce::MemoryBlock()> make;
    };

    const Case cases[] = {
        {"empty", [] { return juce::MemoryBlock(); }},
        {"eight bytes",
         [] {
             return rawBlock({'V', 'C', '2', '!', 1, 0, 0, 0});
         }},
        {"short",
         [] {
             return rawBlock({'V', 'C', '2'});
         }},
        {"wrong magic",
         [&]
         {
             auto b = validBlock;
             static_cast<char*>(b.getData())[0] = 'X';
             return b;
         }},
        {"zero length", [&] { return withStatedLength(validBlock, 0); }},
        {"negative length", [&] { return withStatedLength(validBlock, -5); }},
        {"truncated XML", [&] { return makeStateBlock(validText.substring(0, validText.length() / 2)); }},
        {"length cuts the XML", [&] { return withStatedLength(validBlock, 200); }},
        {"length beyond truncated data",
         [&]
         {
             // An overlong length alone is tolerated, as the test above shows; here the XML itself
             // ends halfway, so the refusal comes from its content.
             auto b = validBlock;
             b.setSize(b.getSize() / 2);
             return withStatedLength(b, static_cast<int>(validBlock.getSize()));
         }},
        {"not XML", [] { return makeStateBlock("this is not xml at all"); }},
        {"cut inside a tag", [] { return makeStateBlock("<PARAMETERS uiCurrentPresetName=\"Half"); }},
        {"garbage bytes",
         []
         {
             // The header is valid and states the 64 bytes that follow, so the text itself is what
             // gets refused. The fixed seed gives the same bytes on every run.
             auto b = rawBlock({'V', 'C', '2', '!', 64, 0, 0, 0});
             juce::Random random(7);
             for (int i = 0; i < 64; ++i)
             {
                 const auto c = static_cast<char>(random.nextInt(256));
                 b.append(&c, 1);
             }
             return b;
         }},
        {"text content", [] { return makeStateBlock("<PARAMETERS><![CDATA[x]]>words</PARAMETERS>"); }},
        {"wrong root", [] { return makeStateBlock("<SOMETHING><PARAM id=\"mix\" value=\"3\"/></SOMETHING>"); }},
        {"nested 100000 levels", [] { return makeStateBlock(nestedXml(100000)); }},
        {"50 MB",
         []
         {
             // An unknown attribute on the root is accepted in a small block, so size is the only
             // reason to refuse this one.
             juce::String big;
             big.preallocateBytes(50u * 1024 * 1024 + 64);
             big << "<PARAMETERS junk=\"" << juce::String::repeatedString("x", 50 * 1024 * 1024) << "\"/>";
             return makeStateBlock(big);
         }},
        {"entity expansion",
         []
         {
             // Entity b expands to only 10 * 10 = 100 characters, so the refusal has to come from
             // the declarations and not from the expanded size.
             return makeStateBlock("<?xml version=\"1.0\"?><!DOCTYPE PARAMETERS [<!ENTITY a \"aaaaaaaaaa\">"
                                   "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                   "<PARAMETERS uiCurrentPresetName=\"&b;\"><PARAM id=\"mix\" value=\"3\"/>"
                                   "</PARAMETERS>");
         }},
        {"external entity",
         []
         {
             return makeStateBlock("<!DOCTYPE PARAMETERS SYSTEM \"/etc/passwd\"><PARAMETERS "
                                   "uiCurrentPresetName=\"&x;\"/>");
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        HalvorineAudioProcessor processor;
        prepareRichState(processor);
        // Cleared after the setup so that a raised flag later could only come from the restore.
        processor.engineResetPending = false;
        const auto before = processor.createFullState();
        ASSERT_TRUE(processor.canUndo());

        const auto block = c.make();
        restore(processor, block);

        EXPECT_TRUE(processor.isFullStateEqual(before));
        EXPECT_TRUE(processor.canUndo());
        EXPECT_FALSE(processor.engineResetPending.load());
        expectAllFinite(processor);
        runBlocks(processor);
    }

    HalvorineAudioProcessor processor;
    processor.setStateInformation(nullptr, 100);
    expectAllFinite(processor);
}

// Well-formed blocks of our own tree type are applied, with whatever they lack or hold in excess
// made safe.
TEST(StateBlock, OddButWellFormedBlocksLeaveFiniteWorkingState)
{
    struct Case
    {
        const char* what;
        juce::String xml;
        float expectedMix;
    };

    // The partial tree shows where a missing mix ends up, at 42. NaN, infinity and 1e39, which
    // exceeds the range of float, end there too, as if absent. Text reads as 0, and 250 is limited
    // to 100.
    const Case cases[] = {
        {"NaN value", validStateXmlWithMix("nan"), 42.0f},
        {"infinite value", validStateXmlWithMix("inf"), 42.0f},
        {"huge value", validStateXmlWithMix("1e39"), 42.0f},
        {"text value", validStateXmlWithMix("loud"), 0.0f},
        {"out of range", validStateXmlWithMix("250"), 100.0f},
        {"unknown keys",
         "<PARAMETERS uiWhatever=\"3\" uiMode9_sync=\"1\"><PARAM id=\"mix\" value=\"12\"/>"
         "<PARAM id=\"bogus\" value=\"nan\"/><OTHER/></PARAMETERS>",
         12.0f},
        {"partial tree", "<PARAMETERS/>", 42.0f},
        {"comment", "<PARAMETERS><!-- note --><PARAM id=\"mix\" value=\"7\"/></PARAMETERS>", 7.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        HalvorineAudioProcessor processor;
        prepareRichState(processor);

        restore(processor, makeStateBlock(c.xml));

        expectAllFinite(processor);
        EXPECT_NEAR(processor.getParameterValue("mix"), c.expectedMix, 1.0e-4f);
        EXPECT_NEAR(processor.getParameterValue("output"), -7.5f, 1.0e-4f);
        EXPECT_FALSE(processor.canUndo());
        runBlocks(processor);

        for (int mode = 0; mode < numModes; ++mode)
        {
            const auto s = processor.getModeSettings(mode);
            EXPECT_TRUE(std::isfinite(s.freeTimeMs) && std::isfinite(s.loopFreeTimeMs));
        }
    }
}

// A block from before the loop settings were remembered per mode.
TEST(StateBlock, OlderLayoutIsMigrated)
{
    const auto file = juce::File(HALVORINE_TEST_DATA_DIR).getChildFile("state-without-loop-keys.xml");
    // Fatal, since a missing file would load as an empty string and look like a failed migration.
    ASSERT_TRUE(file.existsAsFile());

    HalvorineAudioProcessor processor;
    restore(processor, makeStateBlock(file.loadFileAsString()));

    // The file: Repeat, loop sync off at 900 ms, a Reverse record with its own timing.
    EXPECT_EQ(processor.getParameterValue("mode"), 4.0f);
    // The file's loop sync and time are not carried over: off at 900 ms becomes on at 250 ms, in
    // the parameters here and in the record of mode 4 below.
    EXPECT_EQ(processor.getParameterValue("loopSync"), 1.0f);
    EXPECT_FLOAT_EQ(processor.getParameterValue("loopFreeTimeMs"), 250.0f);
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Old Song");
    expectModeSettingsEqual(processor.getModeSettings(1), {false, 7, 420.0f, 2, 3, true, 125.0f, 0, 0});

    const auto repeat = processor.getModeSettings(4);
    EXPECT_EQ(repeat.timeDivision, 10);
    EXPECT_TRUE(repeat.loopSync);
    EXPECT_FLOAT_EQ(repeat.loopFreeTimeMs, 250.0f);
}

// The gesture opens before the restore and closes after it. The restore has to discard the open
// step, or endUndoGesture would turn the later change of shape into an undo step reaching back
// across the restored state.
TEST(StateBlock, RestoreDropsAnOpenUndoStep)
{
    HalvorineAudioProcessor processor;
    const auto block = stateBlockOf(processor);

    processor.beginUndoGesture("drag");
    processor.setParameterValue("shape", 90.0f, true);
    restore(processor, block);
    processor.setParameterValue("shape", 10.0f, true);
    processor.endUndoGesture();

    EXPECT_FALSE(processor.canUndo());
}

TEST(StateXmlLoader, DepthAndDeclarationChecks)
{
    // With the root counted, the first text is exactly at the limit and still passes; the second
    // is one level over.
    const auto depth = StateXmlLoader::maxNestingDepth;
    EXPECT_TRUE(StateXmlLoader::isSafeToParse(nestedXml(depth - 1)));
    EXPECT_FALSE(StateXmlLoader::isSafeToParse(nestedXml(depth)));

    // A "/>" inside a quoted value must not hide a level.
    juce::String hidden;
    // A scan that ignored quotes would take each tag as self-closed and count no depth at all.
    // Both quote styles appear, as each needs its own end mark.
    for (int i = 0; i < depth + 1; ++i)
        hidden << "<a v=\"/>/>/>\" w='/>'>";
    EXPECT_FALSE(StateXmlLoader::isSafeToParse(hidden));

    // Self-closed and closed siblings do not add up.
    juce::String flat = "<PARAMETERS>";
    // These are 2000 siblings, but never more than two levels deep, so the count has to fall again
    // after each one.
    for (int i = 0; i < 1000; ++i)
        flat << "<PARAM id=\"x\" value=\"1\"/><b></b>";
    EXPECT_TRUE(StateXmlLoader::isSafeToParse(flat + "</PARAMETERS>"));

    // Declarations are refused before the root and inside it; within a comment the same characters
    // are plain text and pass.
    EXPECT_FALSE(StateXmlLoader::isSafeToParse("<!DOCTYPE a><a/>"));
    EXPECT_FALSE(StateXmlLoader::isSafeToParse("<a><!ENTITY x \"y\"></a>"));
    EXPECT_TRUE(StateXmlLoader::isSafeToParse("<?xml version=\"1.0\"?><!-- <!DOCTYPE --><a/>"));

    // The framework's parser accepts text that stops inside a tag; a cut-off state is refused.
    for (const auto* incomplete : {"<a b=\"1", "<a b=\"1\"", "<a><b/>", "<a><!-- x", "<a/><?x", "", "just text"})
        EXPECT_FALSE(StateXmlLoader::isSafeToParse(incomplete)) << incomplete;
}
