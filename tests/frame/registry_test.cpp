// Every definition of the registry against the module's full table of filters: texts, maker,
// the shared and per-class callbacks, which definitions carry configure and prefetch callbacks,
// and the script object with its one Config method.
#include "frame/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/adapters.h"
#include "platform/video_filter.h"

namespace {

// One expected row; the test derives from it which optional callbacks and script methods a
// definition must have.
struct Entry {
  const char* name;
  const char* description;
  const char* signature;  // of Config; null: no script method and no dialog
  // True when the definition must carry the prefetch-with-prefetcher callback.
  bool selectsFrames;
};

// Rows stand in registry order, and the registry may leave some out but not reorder them. Texts
// are compared character by character, so changing a name, version or description in a filter
// means changing its row too. In a signature the leading 0 is followed by one letter per argument:
// "0iis" takes two integers and a string.
const Entry kFullTable[18] = {
    {"Deinterlace v3.1.0", "Deinterlace blending frames. [ASM][MMX][SSE][SSE2] Optimised.", "0iis",
     false},
    {"Sat/Hue/Bright/Contr v2.3.1",
     "[ASM][MMX][SSE][SSE2] Optimised.\nNote : Hue only work on planar YCbCr modes.", "0iiiiii",
     false},
    {"IVTC v4.4.0", "IVTC Filter. [MMX][SSE] Optimised. Lag 7", "0iiiiiiiiiiiiiiis", false},
    {"IVTC Manual v2.2.0", "IVTC Filter (Manual). [ASM] Optimised. Lag 6", "0iis", false},
    {"Field Shift v2.3.0", "Shif Field from previous and current frame.", "0iis", false},
    {"Correct Frame Rate Blur v2.1.0",
     "Blur added frames after changing frame rate. [MMX][SSE][SSE2] Optimized. Lag 1", nullptr,
     false},
    {"Deinterlace II v2.1.0", "Deinterlace Advanced. Lag 1", "0iii", false},
    {"InterlaceMotion v2.1.0", "Interlace inter frame after x2 frame rate.", nullptr, false},
    {"Median v2.2.0", "Median filter with threshold.", "0iiiiiiiiiiii", false},
    {"Smart Deinterlace v2.1.0", "Smart Deinterlace (Based Orvane). [MMX][SSE] Optimised.",
     "0iiiii", false},
    {"VHS I v2.1.0", "Filter to remove VHS noise.", "0iii", false},
    {"VHS II v2.1.0", "Filter to remove VHS noise [lag 2].", "0iii", false},
    {"Wide Sreen v2.1.0", "Black WideScreen and left subtitles.[ASM] Optimised.", "0ii", false},
    {"Auto YUY2 v1.2.0", "Convert Planar4:2:0 to severals 4:2:2 modes. [SSE2] Optimised.", "0iii",
     false},
    {"VHS III v2.1.0", "Filter to remove VHS noise.[ASM][SSE][SSE2] Optimised. Lag 2",
     "0iiiiiiiiiiiiiii", false},
    {"Chroma Shift v1.2.1", "Shift chrominace channels", "0iiiiii", false},
    {"Add Border v1.0.0", "Add boder to picture.", "0iiiiiii", false},
    {"Remove Frames v1.0.0", "Filter to remove frames.", "0iii", true},
};

// Finds a row by exact name, version included, so a version bump on one side only makes the
// definition unknown.
int FullTableIndex(const char* name) {
  for (int i = 0; i < 18; ++i)
    if (std::strcmp(kFullTable[i].name, name) == 0) return i;
  return -1;
}

TEST(Registry, EveryDefinitionMatchesItsRowInTheFullTable) {
  // Starts one below the first row so that row 0 passes the strictly-greater check, while a failed
  // lookup, also -1, does not.
  int previous = -1;
  size_t count = 0;
  // count doubles as the index of the definition under test and, after the loop, as the number
  // found.
  for (; RegistryLookup(count) != nullptr; ++count) {
    const FilterDefinition& d = *RegistryLookup(count);
    // Fatal, because the name goes to strcmp and to the trace message next.
    ASSERT_NE(d.name, nullptr);
    SCOPED_TRACE(d.name);
    const int index = FullTableIndex(d.name);
    // One comparison covers three rules: the name is known, the order is kept and no row appears
    // twice. Rows 0, 2, 5 pass; 2 followed by 2 fails. It is fatal because index is used as a
    // subscript right after.
    ASSERT_GT(index, previous) << "unknown or out of order";
    previous = index;
    const Entry& e = kFullTable[index];

    EXPECT_EQ(d.next, nullptr);
    EXPECT_EQ(d.previous, nullptr);
    EXPECT_EQ(d.moduleLink, nullptr);
    EXPECT_STREQ(d.description, e.description);
    EXPECT_STREQ(d.maker, "TOVRA");
    EXPECT_EQ(d.privateData, nullptr);
    // Only a lower bound: room for one pointer and a VDXVideoFilter, to which a filter class may
    // add its own members.
    EXPECT_GE(d.instanceDataSize, static_cast<intptr_t>(sizeof(void*) + sizeof(VDXVideoFilter)));

    // Per class.
    EXPECT_NE(d.construct, nullptr);
    EXPECT_NE(d.copy, nullptr);
    EXPECT_NE(d.copyWithActivation, nullptr);
    // Shared by every class.
    EXPECT_EQ(d.destroy, &adapters::Destroy);
    EXPECT_EQ(d.run, &adapters::Run);
    EXPECT_EQ(d.parameters, &adapters::Parameters);
    EXPECT_EQ(d.legacySettingsString, &adapters::LegacySettingsString);
    EXPECT_EQ(d.start, &adapters::Start);
    EXPECT_EQ(d.end, &adapters::End);
    EXPECT_EQ(d.scriptString, &adapters::ScriptString);
    EXPECT_EQ(d.settingsString, &adapters::SettingsString);
    EXPECT_EQ(d.serialize, &adapters::Serialize);
    EXPECT_EQ(d.deserialize, &adapters::Deserialize);
    EXPECT_EQ(d.event, &adapters::Event);
    // Null even for the filter that selects frames, which is reached through
    // prefetchWithPrefetcher instead.
    EXPECT_EQ(d.legacyPrefetch, nullptr);
    // Only configurable filters have a configure callback, only Remove Frames selects frames.
    EXPECT_EQ(d.configure, e.signature != nullptr ? &adapters::Configure : nullptr);
    EXPECT_EQ(d.prefetchWithPrefetcher,
              e.selectsFrames ? &adapters::PrefetchWithPrefetcher : nullptr);

    // Its own script object, with one Config method or none.
    ASSERT_NE(d.scriptObject, nullptr);
    EXPECT_EQ(d.scriptObject->reserved0, nullptr);
    EXPECT_EQ(d.scriptObject->reserved2, nullptr);
    // Comparing with the earlier definitions is enough to cover each pair once: definition 2 is
    // checked against 0 and 1, definition 3 against 0, 1 and 2.
    for (size_t other = 0; other < count; ++other)
      EXPECT_NE(RegistryLookup(other)->scriptObject, d.scriptObject);
    const ScriptMethod* methods = d.scriptObject->methods;
    if (e.signature == nullptr) {
      EXPECT_EQ(methods, nullptr);
      // The loop header still advances count here, so a filter without settings is counted like
      // the others.
      continue;
    }
    // Fatal, since the next lines read through the pointer.
    ASSERT_NE(methods, nullptr);
    EXPECT_NE(methods[0].function, nullptr);
    EXPECT_STREQ(methods[0].name, "Config");
    EXPECT_STREQ(methods[0].signature, e.signature);
    // An entry with null function and name ends the list, so a second method added after Config
    // fails here.
    EXPECT_EQ(methods[1].function, nullptr);
    EXPECT_EQ(methods[1].name, nullptr);
  }
  // An empty registry would skip the loop and pass without checking anything.
  EXPECT_GT(count, 0u);
  EXPECT_LE(count, 18u);
  EXPECT_EQ(RegistryLookup(18), nullptr);
}

// Per-class callbacks are those of the class: two definitions never share a constructor.
TEST(Registry, ClassCallbacksDifferBetweenDefinitions) {
  for (size_t i = 0; RegistryLookup(i) != nullptr; ++i) {
    // Starting at i + 1 takes each pair once and never compares a definition with itself; 18
    // definitions would give 153 pairs.
    for (size_t j = i + 1; RegistryLookup(j) != nullptr; ++j) {
      const FilterDefinition& a = *RegistryLookup(i);
      const FilterDefinition& b = *RegistryLookup(j);
      // Equal pointers here would mean that two definitions build or copy instances through the
      // same function.
      EXPECT_NE(a.construct, b.construct) << a.name << " / " << b.name;
      EXPECT_NE(a.copy, b.copy) << a.name << " / " << b.name;
      EXPECT_NE(a.copyWithActivation, b.copyWithActivation) << a.name << " / " << b.name;
    }
  }
}

}  // namespace
