// Fuzz target for the segment plans and records tovra reads back (they may come from other
// machines, or be edited by hand). Besides not crashing: a text either reads or gives one JSON
// error; a plan that reads has segments that follow one another and cover its output, and
// writes back to a text that reads as the same plan.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tovra/json_value.h"
#include "tovra/segment_file.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tovra::JsonValue json;
  try {
    json = tovra::ParseJson(text);
  } catch (const tovra::JsonError&) {
    return 0;
  }
  Require(tovra::ParseJson(json.Text()).Text() == json.Text());
  try {
    const tovra::PlannedRun run = tovra::PlanFromJson(json);
    int64_t output = 0;
    for (const tovra::Segment& segment : run.plan.segments) {
      Require(segment.outFirst == output && segment.frames() > 0);
      Require(segment.feedFirst <= segment.first && segment.end <= segment.feedEnd);
      output = segment.outEnd;
    }
    Require(output == run.plan.outputFrames);
    Require(run.files.size() == run.plan.segments.size());
    const std::string written = tovra::PlanToJson(run).Text();
    Require(tovra::PlanToJson(tovra::PlanFromJson(tovra::ParseJson(written))).Text() == written);
  } catch (const tovra::JsonError&) {
  }
  try {
    tovra::RecordFromJson(json);
  } catch (const tovra::JsonError&) {
  }
  return 0;
}
