#include "StateXmlLoader.h"

#include <cstring>

namespace
{
constexpr juce::uint32 stateBlockMagic = 0x21324356; // "VC2!" read as a little-endian word

bool startsWith(juce::String::CharPointerType p, const char* prefix) noexcept
{
    return juce::CharacterFunctions::compareUpTo(p, juce::CharPointer_ASCII(prefix), (int)std::strlen(prefix)) == 0;
}

// Moves p past the first occurrence of terminator; answers false when the text ends first.
bool skipPast(juce::String::CharPointerType& p, const char* terminator) noexcept
{
    const auto length = (int)std::strlen(terminator);

    while (!p.isEmpty())
    {
        if (startsWith(p, terminator))
        {
            p += length;
            return true;
        }

        ++p;
    }

    return false;
}

// Value trees have nothing that matches XML text; the framework asserts on it.
bool holdsText(const juce::XmlElement& element)
{
    for (const auto* child : element.getChildIterator())
        if (child->isTextElement() || holdsText(*child))
            return true;

    return false;
}
} // namespace

bool StateXmlLoader::isSafeToParse(const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > (size_t)maxTextBytes)
        return false;

    // Counts nesting the way the parser will meet it. Quoted attribute values are skipped whole, so a
    // "/>" inside a value cannot hide a level; stray closing tags never earn credit below zero.
    int depth = 0;
    int elements = 0;
    auto p = text.getCharPointer();

    while (!p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith(p, "<!--"))
        {
            if (!skipPast(p, "-->"))
                return false;

            continue;
        }

        if (startsWith(p, "<![CDATA["))
        {
            if (!skipPast(p, "]]>"))
                return false;

            continue;
        }

        // DOCTYPE, ENTITY and every other declaration: entity expansion and external files stay out.
        if (startsWith(p, "<!"))
            return false;

        if (startsWith(p, "<?"))
        {
            if (!skipPast(p, "?>"))
                return false;

            continue;
        }

        if (startsWith(p, "</"))
        {
            depth = juce::jmax(0, depth - 1);

            if (!skipPast(p, ">"))
                return false;

            continue;
        }

        ++p;
        ++elements;

        if (++depth > maxNestingDepth)
            return false;

        juce::juce_wchar previous = 0;
        bool closed = false;

        while (!p.isEmpty() && !closed)
        {
            const auto c = *p;
            ++p;

            if (c == '"' || c == '\'')
            {
                while (!p.isEmpty() && *p != c)
                    ++p;

                if (p.isEmpty())
                    return false;

                ++p;
            }
            else if (c == '>')
            {
                if (previous == '/')
                    depth = juce::jmax(0, depth - 1);

                closed = true;
            }

            previous = c;
        }

        if (!closed)
            return false;
    }

    return elements > 0 && depth == 0;
}

std::unique_ptr<juce::XmlElement> StateXmlLoader::parseText(const juce::String& text)
{
    if (!isSafeToParse(text))
        return {};

    return juce::parseXML(text);
}

juce::ValueTree StateXmlLoader::toValueTree(const juce::XmlElement* xml, const juce::Identifier& rootType)
{
    if (xml == nullptr || !xml->hasTagName(rootType.toString()) || holdsText(*xml))
        return {};

    return juce::ValueTree::fromXml(*xml);
}

juce::ValueTree StateXmlLoader::readUtf8(const char* text, size_t numBytes, const juce::Identifier& rootType)
{
    // The text ends at its zero byte even when the stated length runs past it.
    if (const auto* zero = static_cast<const char*>(std::memchr(text, 0, numBytes)))
        numBytes = (size_t)(zero - text);

    if (numBytes == 0 || numBytes > (size_t)maxTextBytes)
        return {};

    return toValueTree(parseText(juce::String::fromUTF8(text, (int)numBytes)).get(), rootType);
}

juce::ValueTree StateXmlLoader::readStateBlock(const void* data, int sizeInBytes, const juce::Identifier& rootType)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    if (juce::ByteOrder::littleEndianInt(data) != stateBlockMagic)
        return {};

    const auto statedLength = (int)juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4));

    if (statedLength <= 0)
        return {};

    const auto available = (size_t)juce::jmin(sizeInBytes - 8, statedLength);
    return readUtf8(static_cast<const char*>(data) + 8, available, rootType);
}

juce::ValueTree StateXmlLoader::readFile(const juce::File& file, const juce::Identifier& rootType)
{
    if (!file.existsAsFile())
        return {};

    const auto size = file.getSize();

    if (size <= 0 || size > (juce::int64)maxTextBytes)
        return {};

    juce::MemoryBlock content;

    if (!file.loadFileAsData(content) || content.getSize() == 0 || content.getSize() > (size_t)maxTextBytes)
        return {};

    // Decodes a byte-order mark or UTF-16 the way the framework reads text files.
    const auto text = juce::String::createStringFromData(content.getData(), (int)content.getSize());
    return toValueTree(parseText(text).get(), rootType);
}
