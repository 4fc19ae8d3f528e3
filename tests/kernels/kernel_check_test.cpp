// Every registered kernel table under every processor-flag set.
#include "tests/kernels/kernel_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kernel_check::Entries;
using kernel_check::FlagSets;

// One test over all tables: the registrations fill their list during static initialisation,
// after which a parameterised suite's generators may already have run.
TEST(KernelCheck, ReplacedRoutinesMatchThePlainOnesUnderEveryFlagSet) {
  ASSERT_FALSE(Entries().empty());
  for (const kernel_check::Entry& entry : Entries()) {
    for (const kernel_check::FlagSet& flags : FlagSets()) {
      for (const kernel_check::Replaced& routine : entry.replaced(flags.cpu)) {
        for (const std::string& failure : kernel_check::Check(routine))
          ADD_FAILURE() << entry.filter << " under " << flags.name << ": " << failure;
      }
    }
  }
}

// The vector paths must be reached at all: a table whose init never replaced a routine would
// pass the check above without checking anything.
TEST(KernelCheck, EveryTableHasReplacedRoutinesWithAllFlags) {
  const kernel_check::FlagSet& all = FlagSets().back();
  for (const kernel_check::Entry& entry : Entries())
    EXPECT_FALSE(entry.replaced(all.cpu).empty()) << entry.filter;
}

}  // namespace
