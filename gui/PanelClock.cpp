/*
 * Supplies the time in milliseconds, from JUCE's high-resolution counter or from a test value that
 * stays put until it is set, advanced or cleared.
 */
#include "PanelClock.h"

#include <juce_core/juce_core.h>

namespace
{
bool testTimeSet = false;
double testTimeMs = 0.0;
} // namespace

namespace PanelClock
{
double nowMs()
{
    return testTimeSet ? testTimeMs : juce::Time::getMillisecondCounterHiRes();
}

void setTestTime(double ms)
{
    testTimeSet = true;
    testTimeMs = ms;
}

void advanceTestTime(double ms)
{
    testTimeMs += ms;
}

void clearTestTime()
{
    testTimeSet = false;
    testTimeMs = 0.0;
}

bool hasTestTime()
{
    return testTimeSet;
}
} // namespace PanelClock
