#include "IconButton.h"

#include <gtest/gtest.h>

namespace
{
juce::Image render(IconButton& button, bool highlighted = false)
{
    juce::Image image(juce::Image::ARGB, button.getWidth(), button.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    button.paintButton(g, highlighted, false);
    return image;
}

// Bright, nearly white pixels: the label's and the icons' ink (the button's fills and outlines are dark).
bool isInk(juce::Colour c)
{
    return c.getAlpha() > 60 && c.getBrightness() > 0.6f;
}

juce::Rectangle<int> inkBounds(const juce::Image& image)
{
    juce::Rectangle<int> box;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (isInk(image.getPixelAt(x, y)))
                box = box.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : box.getUnion({x, y, 1, 1});

    return box;
}

int alphaSum(const juce::Image& image)
{
    int sum = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt(x, y).getAlpha();
    return sum;
}
} // namespace

TEST(IconButton, TextSelectsTextModeAndEmptyTextIconMode)
{
    IconButton button("Save");
    button.setSize(110, 40);
    button.iconKind = IconButton::gearIcon;

    button.setText("Save");
    const auto textMode = render(button);
    EXPECT_EQ(textMode.getPixelAt(3, 20), juce::Colour(0xff181e24)); // the dark button body
    const auto label = inkBounds(textMode);
    EXPECT_FALSE(label.isEmpty());
    EXPECT_NEAR(label.getCentreX(), 55, 3); // a short label is centred

    button.setText({});
    const auto iconMode = render(button);
    EXPECT_EQ(iconMode.getPixelAt(3, 20).getAlpha(), 0); // transparent around the icon
    const auto gear = inkBounds(iconMode);
    EXPECT_FALSE(gear.isEmpty());
    EXPECT_NEAR(gear.getCentreX(), 55, 2);
    EXPECT_NEAR(gear.getCentreY(), 20, 2);
}

TEST(IconButton, LongTextIsShortenedAtItsEndNeverClippedAtItsStart)
{
    struct Case
    {
        int width;
        const char* text;
    };

    const Case cases[] = {
        {120, "A Very Long User Preset Name That Goes On  \xe2\x96\xbe"},
        {243, "Another Extremely Long User Preset Name For Testing  \xe2\x96\xbe"},
        {60, "WWWWWWWWWWWWWWWWWWWW"},
    };

    for (const auto& c : cases)
    {
        IconButton button("Preset");
        button.setSize(c.width, 40);
        button.setText(juce::String::fromUTF8(c.text));
        const auto ink = inkBounds(render(button));

        ASSERT_FALSE(ink.isEmpty()) << c.text;
        EXPECT_GE(ink.getX(), 6) << c.text;               // starts inside the left margin
        EXPECT_LE(ink.getX(), 10) << c.text;              // ... and right at it: the first letter is whole
        EXPECT_LE(ink.getRight(), c.width - 6) << c.text; // never over the right margin
    }
}

TEST(IconButton, DisabledIconsAreDimmedAndShowNoHover)
{
    juce::Component parent;
    IconButton button("Undo");
    parent.addAndMakeVisible(button);
    button.setBounds(0, 0, 40, 40);
    button.iconKind = IconButton::undoIcon;
    button.showsHoverBackground = false;

    const int enabled = alphaSum(render(button));
    const int enabledHover = alphaSum(render(button, true));
    EXPECT_GT(enabledHover, enabled); // the key cap fills while highlighted

    parent.setEnabled(false); // a disabled parent disables the look too
    const int disabled = alphaSum(render(button));
    EXPECT_NEAR(static_cast<double>(disabled) / enabled, 0.35, 0.05);

    // The redo arrow mirrors the undo arrow.
    IconButton redo("Redo");
    redo.setBounds(0, 0, 40, 40);
    redo.iconKind = IconButton::redoIcon;
    const auto undoImage = render(button);
    const auto redoImage = render(redo);
    EXPECT_NE(inkBounds(redoImage).getCentreX(), 0);
    EXPECT_NEAR(alphaSum(redoImage), alphaSum(render(button)) / 0.35, alphaSum(redoImage) * 0.05);
}

TEST(IconButton, FixedSizeDrawableStaysInItsBox)
{
    IconButton button("Settings");
    button.setSize(48, 48);

    auto square = std::make_unique<juce::DrawablePath>();
    juce::Path path;
    path.addRectangle(0.0f, 0.0f, 24.0f, 24.0f);
    square->setPath(path);
    square->setFill(juce::Colours::white);
    button.setIconDrawable(std::move(square));

    button.fixedIconSize = true;
    button.iconWidth = button.iconHeight = 24.4f;
    const auto box = inkBounds(render(button));
    EXPECT_NEAR(box.getWidth(), 24, 1);
    EXPECT_NEAR(box.getCentreX(), 24, 1);

    // Never larger than the button's inner area, whatever the icon size asks for.
    button.iconWidth = button.iconHeight = 500.0f;
    EXPECT_LE(inkBounds(render(button)).getWidth(), 46);

    // A disabled button does not dim its drawable.
    button.setEnabled(false);
    EXPECT_EQ(render(button).getPixelAt(24, 24), juce::Colours::white);
}
