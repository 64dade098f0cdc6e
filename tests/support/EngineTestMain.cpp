// The main of the engine's tests: no message manager, no GUI, no display.
#include "AssertionsFailTests.h"

int main (int argc, char** argv)
{
    test::failTestsOnAssertions();

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
