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

// The characters the framework's parser takes into a tag or attribute name.
bool isParserNameCharacter(juce::juce_wchar c) noexcept
{
    if (c < 128)
        return juce::CharacterFunctions::isLetterOrDigit(c) || c == '_' || c == '-' || c == ':' || c == '.';

    return c >= 160 && juce::CharacterFunctions::isLetterOrDigit(c);
}

void skipWhitespace(juce::String::CharPointerType& p) noexcept
{
    while (juce::CharacterFunctions::isWhitespace(*p))
        ++p;
}

// A run of name characters, as the parser cuts it; false unless it is a valid XML name, on which the
// parser asserts ("0abc", "-x").
bool readName(juce::String::CharPointerType& p)
{
    const auto start = p;

    while (isParserNameCharacter(*p))
        ++p;

    return juce::XmlElement::isValidXmlName(juce::String(start, p));
}

// The rest of a start tag after its "<", read the way the parser reads it: a name, name="value" pairs,
// then ">" or "/>" (which also closes the element). After an error inside a tag the parser carries on out
// of step with this scan, meeting names it asserts on, so anything else refuses the text.
bool readTag(juce::String::CharPointerType& p, int& depth)
{
    skipWhitespace(p);

    if (!readName(p))
        return false;

    for (;;)
    {
        skipWhitespace(p);

        if (*p == '/' && p[1] == '>')
        {
            p += 2;
            depth = juce::jmax(0, depth - 1);
            return true;
        }

        if (*p == '>')
        {
            ++p;
            return true;
        }

        if (!readName(p))
            return false;

        skipWhitespace(p);

        if (*p != '=')
            return false;

        ++p;
        skipWhitespace(p);
        const auto quote = *p;

        if (quote != '"' && quote != '\'')
            return false;

        ++p;

        while (!p.isEmpty() && *p != quote)
            ++p;

        if (p.isEmpty())
            return false;

        ++p;
    }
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
        if (juce::CharacterFunctions::isWhitespace(*p))
        {
            ++p;
            continue;
        }

        // Text between tags (CDATA included) has no place in a value tree, so such a tree is refused
        // anyway; refused here, the parser never reads it: it takes an entity there as markup to parse
        // ("&<a/>;"), and loops forever on a processing instruction followed by text inside an element.
        if (*p != '<' || startsWith(p, "<![CDATA["))
            return false;

        if (startsWith(p, "<!--"))
        {
            if (!skipPast(p, "-->"))
                return false;

            continue;
        }

        // DOCTYPE, ENTITY and every other declaration: entity expansion and external files stay out.
        if (startsWith(p, "<!"))
            return false;

        // The XML declaration, or another processing instruction, before the root element only.
        if (startsWith(p, "<?"))
        {
            if (elements > 0 || !skipPast(p, "?>"))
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

        if (!readTag(p, depth))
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
    // Compared exactly: the framework's tag test ignores case and asserts when only the case differs.
    if (xml == nullptr || xml->getTagName() != rootType.toString() || holdsText(*xml))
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

    // We only ever write UTF-8: anything else is damage, and the framework asserts on it.
    if (!juce::CharPointer_UTF8::isValidString(text, (int)numBytes))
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

    // Decodes a byte-order mark or UTF-16 the way the framework reads text files. The decoder reads one
    // byte past text that ends right after a byte-order mark: a zero byte behind the content stops it.
    const auto numBytes = (int)content.getSize();
    content.append("", 1);
    const auto text = juce::String::createStringFromData(content.getData(), numBytes);
    return toValueTree(parseText(text).get(), rootType);
}
