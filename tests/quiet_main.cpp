// The entry of test programs whose cases make conditions fail on purpose: before any
// test runs, reports go to the log and assert.log only, never to a box that waits for
// an answer. Tests that want to see a report install a hook.
#include <gtest/gtest.h>

#include "corvid/base/arvex.h"

int main(int argc, char **argv)
{
    SetQuietAssertions(1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
