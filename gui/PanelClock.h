#pragma once

// The clock of the panel's animations. It reads the high-resolution millisecond counter unless a test has
// set a time of its own, so view tests step time without sleeping. Message thread only.
namespace PanelClock
{
double nowMs();

// Tests only: from now on nowMs() returns this time, until clearTestTime().
void setTestTime(double ms);
void advanceTestTime(double ms);
void clearTestTime();
bool hasTestTime();
} // namespace PanelClock
