#include <gtest/gtest.h>
#include "app/launch_name.h"
TEST(LaunchName, Smoke) { EXPECT_EQ(vantor::launch_name("/opt/x/Vantor"), "Vantor"); }
