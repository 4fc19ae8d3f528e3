// The plan file of a run cut into segments, and the record each finished segment leaves beside
// its file: what `tovra plan` writes, `tovra run --plan` runs one piece of, and `tovra join`
// checks and puts together.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tovra/cli_commands.h"
#include "tovra/json_value.h"
#include "tovra/segment_plan.h"

namespace tovra {

struct PlannedRun {
  RunArgs args;  // as given, with absolute paths; args.output only names the kind of output
  int64_t firstTimestamp = 0;  // of the input's frame 0 (see video_seek.h)
  SegmentPlan plan;
  std::vector<std::string> files;  // one per segment, beside the plan file
};

JsonValue PlanToJson(const PlannedRun& run);
// Throws JsonError for a plan that is not one tovra wrote.
PlannedRun PlanFromJson(const JsonValue& json);

// "dir/plan.json" -> "dir/plan.seg-0003.mkv" (the output's extension).
std::string SegmentFileName(const std::string& planPath, size_t index,
                            const std::string& outputName);
// The name of a segment file relative to the plan's directory, and back.
std::string PathBesidePlan(const std::string& planPath, const std::string& name);

// What a segment run leaves beside its file when it is complete.
struct SegmentRecord {
  int64_t segment = 0;
  int64_t frames = 0;
  std::string first, last;  // hashes of its first and last output frames
  std::string next;         // of the frame after its last (the next segment's first), or ""
};
std::string RecordPathOf(const std::string& segmentFile);
JsonValue RecordToJson(const SegmentRecord& record);
SegmentRecord RecordFromJson(const JsonValue& json);

// Reads and parses a JSON file; throws InputError naming the file.
JsonValue ReadJsonFile(const std::string& path);
// Writes it under a temporary name and renames it into place.
void WriteJsonFile(const std::string& path, const JsonValue& json);

}  // namespace tovra
