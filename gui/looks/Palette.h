#pragma once

#include <juce_graphics/juce_graphics.h>

// Every colour of the editor, named by what it paints, as 0xAARRGGBB. A colour drawn at a lower alpha keeps its
// name and takes its alpha byte where it is drawn (withAlpha), so the two never drift apart; a fraction of an
// alpha goes through PanelMaths::rgbAlpha, which rounds it the one way the panel does.
namespace Palette
{
using Argb = juce::uint32;

constexpr Argb withAlpha(Argb colour, juce::uint8 alpha) noexcept
{
    return (colour & 0x00ffffffu) | (static_cast<Argb>(alpha) << 24);
}

inline juce::Colour colour(Argb argb) noexcept
{
    return juce::Colour(argb);
}

inline juce::Colour colour(Argb argb, juce::uint8 alpha) noexcept
{
    return juce::Colour(withAlpha(argb, alpha));
}

//==============================================================================
// The panel's own palette.

// The accent, a left-to-right gradient; accent alone is its brightest end (lit marks, icons, rims) and
// accentGlow its middle, the glow under lit shapes at low alpha.
constexpr Argb accentLeft = 0xff3acdeb;
constexpr Argb accentMid = 0xff31dec7;
constexpr Argb accentRight = 0xff68f1db;
constexpr Argb accent = accentRight;
constexpr Argb accentGlow = accentMid;
constexpr double accentMidPosition = 0.52;

constexpr Argb highlight = 0xffe1fffa; // the brightest highlight: lit pointers, thumbs, the playhead's core
constexpr Argb text = 0xffeff5f7;
constexpr Argb dimmedText = 0xff99aab2; // the lighter muted grey: secondary text and unlit shapes
constexpr Argb muted = 0xff5b6b76;      // the darker muted grey: lines, ticks, outlines
constexpr Argb rim = 0xff191f25;        // dark rims around knobs and discs
constexpr Argb well = 0xff0a0f14;       // recessed wells: section fills, knob centre, menus of the combo boxes
constexpr Argb deepWell = 0xff080c10;   // the knob's value track
constexpr Argb shadow = 0xff000000;
constexpr Argb sheen = 0xffffffff;
constexpr Argb transparent = 0x00000000;

// The plate and its header.
constexpr Argb backdrop = 0xff050709; // behind the plate's rounded corners
constexpr Argb plateTop = 0xff525b65, plateMid = 0xff414952, plateBottom = 0xff2f363e;
constexpr Argb headerTop = 0xff474f58, headerMid = 0xff323a42, headerBottom = 0xff2d333b;
constexpr Argb logoRing = 0xffecf0f3;
constexpr Argb screwTop = 0xff576068;
constexpr Argb metalShade = 0xff22272d; // the lower edge of screws and of the power disc
constexpr Argb sectionTop = 0xff1f252a; // section panels fade from here into well

// The display.
constexpr Argb screenOffRim = 0xff14191d;
constexpr Argb screen = 0xff080d11;
constexpr Argb pill = 0xff090d12;

// Knobs and sliders.
constexpr Argb knobBodyTop = 0xff727d87, knobBodyMid = 0xff373d45, knobBodyBottom = 0xff20242a;
constexpr Argb knobCapTop = 0xff3a434c, knobCapMid = 0xff232b33, knobCapBottom = 0xff13181e;
constexpr Argb trackLeft = 0xff10141a;
constexpr Argb thumb = 0xff23292e;

// Buttons and boxes.
constexpr Argb faceTop = 0xff1f262d, faceBottom = 0xff12171d; // button faces, and the slider track's right end
constexpr Argb powerDiscTop = 0xff6d7883;
constexpr Argb powerWellHover = 0xff202429;
constexpr Argb comboTop = 0xff1a1f25, comboBottom = 0xff11161c;

// The views' own shades.
constexpr Argb accentDeep = 0xff35bdd9;  // the Reverse view's deeper glow
constexpr Argb slowSegment = 0xff44e1cc; // the Slow view's alternate segment
constexpr Argb slowScreenTop = 0xff171d23, slowScreenBottom = 0xff090e13;
constexpr Argb reverseLane = 0xff0e1318;

//==============================================================================
// Menus, pop-ups and dialogs (the panel's combo pop-ups share the menu bar's menu).
constexpr Argb menuBarBackground = 0xff0a0b0c;
constexpr Argb menuTop = 0xff101112, menuBottom = 0xff0f1011;
constexpr Argb menuOutline = 0xff384452; // also the menu bar's buttons and the dialogs' fields
constexpr Argb menuEdge = 0xff4e4f51;
constexpr Argb menuSeparator = 0xff2a333d;
constexpr Argb menuText = 0xffe6eef2;
constexpr Argb menuTickBox = 0xffb4c2d4, menuTick = 0xfff5faff;

constexpr Argb barButtonFace = 0xff181e24, barButtonHover = 0xff30363b, barButtonDown = 0xff3b4045;
constexpr Argb iconLabel = 0xffdce6f0;
constexpr Argb iconHoverRing = 0xff8296af;
constexpr Argb iconFrame = 0xff445260;

constexpr Argb dialogTop = 0xff131415, dialogBottom = 0xff0e0f10;
constexpr Argb dialogBackground = 0xff12161b;
constexpr Argb dialogMessage = 0xffd2e1eb;
constexpr Argb dialogText = 0xffeff5ff;
constexpr Argb dialogField = 0xff161c22;
constexpr Argb dialogFieldFocus = 0xff4eff24;
constexpr Argb dialogButton = 0xff1c232b, dialogButtonOn = 0xff26303a;
constexpr Argb dialogDefaultButton = 0xff27374d;
} // namespace Palette
