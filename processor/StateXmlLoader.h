#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The one way stored state reaches the XML parser. The framework's parser recurses once per nesting
// level, reads DTDs (with external entities), takes any size and accepts text that stops in the
// middle of a tag; a state block or preset file from elsewhere is checked here first, and anything
// suspicious or incomplete is refused before the parser sees it.
class StateXmlLoader
{
public:
    // Our full state is a few kilobytes and two levels deep; these leave generous room.
    static constexpr int maxTextBytes = 1024 * 1024;
    static constexpr int maxNestingDepth = 32;

    // The host's state block: "VC2!", a 32-bit little-endian text length, the text, a zero byte.
    // Whatever follows the text is ignored. An invalid tree unless it holds a tree of rootType.
    static juce::ValueTree readStateBlock(const void* data, int sizeInBytes, const juce::Identifier& rootType);

    // A whole file, refused when it is not a readable file, is larger than maxTextBytes or does not
    // hold a tree of rootType.
    static juce::ValueTree readFile(const juce::File& file, const juce::Identifier& rootType);

    // Text that passes isSafeToParse, parsed by the framework; nullptr otherwise.
    static std::unique_ptr<juce::XmlElement> parseText(const juce::String& text);

    // Not too large, no DTD or other markup declaration, no text between tags, no nesting deeper than
    // maxNestingDepth, only valid XML names for tags and attributes, and complete: one element whose tags
    // all close, not cut off inside a tag, quote or comment.
    static bool isSafeToParse(const juce::String& text);

private:
    static juce::ValueTree toValueTree(const juce::XmlElement* xml, const juce::Identifier& rootType);
    static juce::ValueTree readUtf8(const char* text, size_t numBytes, const juce::Identifier& rootType);
};
