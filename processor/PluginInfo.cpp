/*
 * Fills in the product's identity and editor sizing, replacing most of the struct's default sizes.
 */
#include "PluginInfo.h"

PluginInfo makePluginInfo()
{
    PluginInfo info;
    info.productName = "Halvorine";
    info.version = "1.0.0";
    info.makerFolder = "OstrelAudio";
    info.displayHeightShare = 0.78f;
    info.aspectRatio = 1.25f;
    info.menuBarHeightShare = 0.075f;
    info.minWidth = 500.0f;
    info.maxWidth = 1500.0f;
    return info;
}
