// Writes the fuzzers' seed corpora from the plug-in itself: state blocks and preset files that a real
// processor saves (defaults, every factory preset, a state changed by the user), plus a few edge cases
// made by hand. Run it again when the state layout changes:
//     HalvorineFuzzSeeds tests/fuzz/corpus
#include "FuzzSupport.h"

#include "FactoryPresets.h"

#include <iostream>

namespace
{
// Lays out four marker bytes, a 32-bit little-endian length, the UTF-8 text and a closing zero.
// The length is written exactly as given and never compared with the text, which lets a caller
// state a wrong one. Empty text gives 9 bytes.
juce::MemoryBlock blockWithText(const juce::String& text, int statedLength)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.write("VC2!", 4);
    out.writeInt(statedLength);
    out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte(0);
    // The stream enlarges the block ahead of need; flushing trims it to the bytes written, and
    // that has to happen before the block is returned.
    out.flush();
    return block;
}

// Skips the 8 bytes of marker and length and leaves out the closing zero, so a block of 109 bytes
// yields 100 bytes of text. The block must hold at least 9 bytes.
juce::String xmlTextOf(const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8(static_cast<const char*>(block.getData()) + 8, static_cast<int>(block.getSize()) - 9);
}

// "Tape Start" becomes "tape-start". Characters outside the list are dropped, so two names that
// differ only in those would share a file and the later one would win.
juce::String fileNameFor(const juce::String& name)
{
    return name.toLowerCase().retainCharacters("abcdefghijklmnopqrstuvwxyz0123456789 -").replaceCharacter(' ', '-');
}

// Owns one corpus folder for the length of a run. Constructing it empties the folder, so seeds
// that are no longer written disappear, along with anything else kept there.
class SeedWriter
{
public:
    explicit SeedWriter(juce::File folderToUse) : folder(std::move(folderToUse))
    {
        folder.deleteRecursively();
        folder.createDirectory();
    }

    // A seed that cannot be written aborts the run, so a finished run has no silent gaps.
    void write(const juce::String& name, const juce::MemoryBlock& content)
    {
        if (!folder.getChildFile(name).replaceWithData(content.getData(), content.getSize()))
            Fuzz::fail("cannot write " + folder.getChildFile(name).getFullPathName());
    }

    // Stores the UTF-8 bytes alone, with no closing zero.
    void write(const juce::String& name, const juce::String& text)
    {
        write(name, juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

private:
    juce::File folder;
};

// A processor away from its defaults the way a user leaves it: every parameter moved, another mode's
// memory changed, a saved window size and a modified user preset.
void makeUserModified(HalvorineAudioProcessor& processor)
{
    TestState::setParameters(processor, TestState::nonDefaultValues());

    processor.writeModeSettings(1, {false, 2, 77.7f, 3, 4, false, 55.5f, 1, 1});
    processor.setCurrentPreset("Night Tape", true, true);
    processor.savedWindowSizeSet = true;
    processor.savedWindowWidth = 1250.0f;
    processor.savedWindowHeight = 1000.0f;
}

void writeStateBlockSeeds(const juce::File& folder, const juce::String& olderLayoutXml)
{
    SeedWriter seeds(folder);

    HalvorineAudioProcessor processor;
    const auto defaults = Fuzz::stateBlockOf(processor);
    seeds.write("default.block", defaults);
    seeds.write("default.xml", xmlTextOf(defaults));

    for (const auto& preset : factoryPresets())
    {
        // A new processor for each preset keeps settings of the previous one out of the seed.
        HalvorineAudioProcessor p;
        p.loadFactoryPreset(preset.name);
        seeds.write("factory-" + fileNameFor(preset.name) + ".block", Fuzz::stateBlockOf(p));
    }

    HalvorineAudioProcessor modified;
    makeUserModified(modified);
    const auto modifiedBlock = Fuzz::stateBlockOf(modified);
    seeds.write("user-modified.block", modifiedBlock);
    seeds.write("user-modified.xml", xmlTextOf(modifiedBlock));

    // Edges of the block's framing.
    seeds.write("header-only.block", blockWithText({}, 0));
    // States 1048576 bytes, whatever the real length of the text.
    seeds.write("overlong-length.block", blockWithText(xmlTextOf(defaults), 1 << 20));
    seeds.write("negative-length.block", blockWithText(xmlTextOf(defaults), -1));
    auto trailing = modifiedBlock;
    // The size is passed explicitly because the literal contains a zero: 15 letters, the zero and
    // three more bytes make 19.
    trailing.append("JUCEPrivateData\0\x01\x02\x03", 19);
    seeds.write("trailing-data.block", trailing);

    // Edges of the tree inside it.
    seeds.write("older-layout.xml", olderLayoutXml);
    // Besides nan and inf, -1e39 is finite as a double but beyond the range of a float, as is
    // 1e300, and 2.5 lies between two whole modes.
    seeds.write("non-finite-values.xml",
                "<PARAMETERS uiSavedWindowSizeSet=\"1\" uiSavedWindowWidth=\"nan\" uiSavedWindowHeight=\"inf\" "
                "uiMode2_sync=\"1\" uiMode2_freeTimeMs=\"-inf\" uiMode2_rate=\"1e300\">"
                "<PARAM id=\"mix\" value=\"nan\"/><PARAM id=\"output\" value=\"-1e39\"/>"
                "<PARAM id=\"mode\" value=\"2.5\"/></PARAMETERS>");
    seeds.write("foreign-root.xml", "<SOMETHING><PARAM id=\"mix\" value=\"3\"/></SOMETHING>");
    seeds.write("declarations.xml", "<?xml version=\"1.0\"?><!DOCTYPE PARAMETERS [<!ENTITY a \"x\">]>"
                                    "<PARAMETERS uiCurrentPresetName=\"&a;\"/>");
    // Inputs that once broke the reader, kept so that fuzzing starts next to them.
    seeds.write("not-utf8.xml", juce::MemoryBlock("<PARAMETERS uiCurrentPresetName=\"\xff\xfe\"/>", 38));
    // XML names may start with neither a digit nor a dot; here an attribute does the one and a tag
    // the other.
    seeds.write("invalid-names.xml",
                "<PARAMETERS 00SavedWindowSizeSet=\"1\"><.PARAM id=\"mix\" value=\"3\"/></PARAMETERS>");
    seeds.write("root-of-another-case.xml", "<PARaMETERS><PARAM id=\"mix\" value=\"3\"/></PARaMETERS>");
    // Both exponents lie just above 2 to the power 32: cut to 32 bits, 4294967299 would become 3
    // and 4294967297 would become 1, turning huge numbers into harmless-looking ones. -2147483648
    // is the smallest 32-bit integer.
    seeds.write("overlong-numbers.xml", "<PARAMETERS uiCurrentPresetIsUser=\"-2147483648\" uiMode2_sync=\"1\" "
                                        "uiMode2_freeTimeMs=\"5e4294967299\"><PARAM id=\"mix\" value=\"1e4294967297\"/>"
                                        "</PARAMETERS>");
    // Combines a processing instruction, a bare ampersand and an attribute value that itself looks
    // like markup.
    seeds.write("text-between-tags.xml", "<PARAMETERS><?p?>x&<a x=\";<b/>\"></a></PARAMETERS>");
    seeds.write("nested.xml", "<PARAMETERS><PARAM id=\"mix\" value=\"7\"><a><b><c/></b></a></PARAM>"
                              "<!-- note --><![CDATA[x]]></PARAMETERS>");
}

void writePresetFileSeeds(const juce::File& folder, const juce::String& olderLayoutXml)
{
    SeedWriter seeds(folder);
    const auto presets = PresetFileStore(makePluginInfo()).getPresetsFolder();

    // Gets the bytes of a preset file by saving through the processor and reading the result back.
    // Clearing the folder first means the file read can only come from this save.
    const auto savedFile = [&](HalvorineAudioProcessor& processor)
    {
        // Deletes the whole presets folder, so the home folder must already be the temporary one.
        presets.deleteRecursively();

        if (!processor.saveUserPreset("Seed"))
            Fuzz::fail("cannot save a preset");

        juce::MemoryBlock content;
        presets.getChildFile("Seed.xml").loadFileAsData(content);
        return content;
    };

    HalvorineAudioProcessor processor;
    seeds.write("default.xml", savedFile(processor));

    // A handful of factory presets covers every mode.
    for (const auto* name :
         {"Half-Time", "Subtle Reverse", "Tape Start", "Fast Stutter", "Rhythmic Repeat", "Wide Warp"})
    {
        HalvorineAudioProcessor p;
        p.loadFactoryPreset(name);
        seeds.write("factory-" + fileNameFor(name) + ".xml", savedFile(p));
    }

    HalvorineAudioProcessor modified;
    makeUserModified(modified);
    const auto modifiedFile = savedFile(modified);
    seeds.write("user-modified.xml", modifiedFile);

    // Hand-made edges: another encoding, other line ends, a cut-off file, the older layout. (libFuzzer
    // always tries the empty input itself.)
    const auto modifiedText = juce::String::fromUTF8(static_cast<const char*>(modifiedFile.getData()),
                                                     static_cast<int>(modifiedFile.getSize()));
    seeds.write("unix-line-ends.xml", modifiedText.replace("\r\n", "\n"));
    // Cuts at half the characters, rounded down: 101 would leave 50.
    seeds.write("truncated.xml", modifiedText.substring(0, modifiedText.length() / 2));
    seeds.write("older-layout.xml", olderLayoutXml);
    seeds.write("byte-order-mark-only.xml", juce::MemoryBlock("\xef\xbb\xbf", 3));
    seeds.write("overlong-numbers.xml", "<PARAMETERS uiMode2_sync=\"1\" uiMode2_freeTimeMs=\"5e4294967299\">"
                                        "<PARAM id=\"mix\" value=\"1e4294967297\"/></PARAMETERS>");

    juce::MemoryBlock utf16;
    juce::MemoryOutputStream out(utf16, false);
    // The declaration is changed to match the new encoding. The two flags ask for UTF-16 and a
    // byte order mark; the null pointer leaves the line ends as they are.
    out.writeText(modifiedText.replace("UTF-8", "UTF-16"), true, true, nullptr);
    out.flush();
    seeds.write("utf16.xml", utf16);

    presets.deleteRecursively();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: HalvorineFuzzSeeds <corpus folder>\n";
        return 2;
    }

    // A relative argument is resolved against the working directory; an absolute path is taken as
    // it is.
    const auto corpus = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const auto olderLayout = juce::File(HALVORINE_TEST_DATA_DIR).getChildFile("state-without-loop-keys.xml");

    // Must come before the first processor or preset store is made, since the seed writers save
    // presets and delete the presets folder below home.
    Fuzz::useTemporaryHome();
    Fuzz::LoggerScope logger;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // Each writer clears just its own subfolder, so other folders in the corpus stay.
    writeStateBlockSeeds(corpus.getChildFile("StateBlockFuzzer"), olderLayout.loadFileAsString());
    writePresetFileSeeds(corpus.getChildFile("PresetFileFuzzer"), olderLayout.loadFileAsString());
    return 0;
}
