// The panel comes up over a processor, lays out, ticks and goes away cleanly.
#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

TEST(PanelSmoke, CreatedOnTheHeapTickedAndDestroyed)
{
    GuiTest::ScopedTestClock clock;
    GuiTest::PanelFixture fixture(900, 660);

    EXPECT_FALSE(HalvorineGUITestAccess::isRealTimerRunning(fixture.panel()));
    fixture.tick(3);
    EXPECT_EQ(fixture.panel().getWidth(), 900);
    EXPECT_FLOAT_EQ(fixture.panel().scaled(1.0f), 1.0f);
}
