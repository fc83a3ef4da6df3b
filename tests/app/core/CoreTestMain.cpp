/*
 * Runs the child mode its arguments name, or else the tests.
 */
#include "CoreTest.h"
#include "tests/support/FaultyDisk.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Comes first, so that a child mode's store writes meet the faults.
    faultydisk::installFromEnvironment();
    if (int code = coretest::startupChildMain(argc, argv); code >= 0)
        return code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
