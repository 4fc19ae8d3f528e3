// The history list covers exactly the registered filters, so that a host running a clip in
// pieces never guesses a filter's reach.
#include "frame/filter_history.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frame/registry.h"

namespace {

TEST(FilterHistory, EveryRegisteredFilterHasOneEntryAndNoEntryIsStray) {
  std::set<std::string> registered;
  for (size_t i = 0; RegistryLookup(i) != nullptr; ++i) {
    const char* name = RegistryLookup(i)->name;
    registered.insert(name);
    int entries = 0;
    for (const FilterHistory& history : kFilterHistories)
      entries += std::string(history.name) == name ? 1 : 0;
    EXPECT_EQ(entries, 1) << name;
  }
  for (const FilterHistory& history : kFilterHistories) {
    EXPECT_TRUE(registered.count(history.name)) << history.name;
    EXPECT_GE(history.frames, 0) << history.name;
    EXPECT_GE(history.group, 1) << history.name;
    EXPECT_GE(history.settle, 0) << history.name;
  }
}

TEST(FilterHistory, LookupByName) {
  ASSERT_NE(FindFilterHistory("Deinterlace v3.1.0"), nullptr);
  EXPECT_EQ(FindFilterHistory("Deinterlace v3.1.0")->frames, 2);  // Yadif's previous frames
  EXPECT_EQ(FindFilterHistory("Wide Sreen v2.1.0")->frames, 0);
  EXPECT_TRUE(FindFilterHistory("IVTC v4.4.0")->carried);
  EXPECT_EQ(FindFilterHistory("no such filter"), nullptr);
  EXPECT_EQ(FindFilterHistory(nullptr), nullptr);
}

}  // namespace
