// Every test program starts the toolkit once, on Qt's offscreen platform unless the
// environment names another, with the plain Unix event loop that the programs run on,
// in the C locale and in Tokyo's time zone, whatever the machine's: the tables of times
// and dates are Japan's.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/seams/seams.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_NO_GLIB", "1", 0);
    setenv("LANG", "C", 1);
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "Asia/Tokyo", 1);
    platform::seams::StartToolkit(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
