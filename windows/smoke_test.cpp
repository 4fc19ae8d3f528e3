/*
 * Constructs the module against a default host and requires init result 0.
 */
#include <gtest/gtest.h>

#include "host/tovra_host.h"
#include "windows/guarded_module.h"

TEST(Smoke, Loads) {
  tovra::Host host;
  tovra::FilterModule module(host, tovra::windows::ModuleFilePath());
  EXPECT_EQ(module.initResult(), 0);
}
