/*
 * Turns a segmented run, and the record of a finished segment, into JSON and back, and builds the
 * file names that belong to them. PlanFromJson reads the keys PlanToJson writes, and
 * RecordFromJson those of RecordToJson, so a key changed on one side must change on the other.
 * Reading a plan also checks that its segments are in order and cover the output without gaps.
 * ReadJsonFile and WriteJsonFile move the JSON from and to disk.
 */
#include "tovra/segment_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tovra/io/video_file.h"
#include "tovra/io/video_stream.h"

namespace tovra {

namespace {

// PlanFromJson accepts this exact text only, so changing it makes plans already written
// unreadable, and a change in what the keys mean calls for a new text.
constexpr const char* kPlanFormat = "tovra segment plan 1";

JsonValue HostToJson(const HostArgs& host) {
  JsonValue json = JsonValue::Object();
  json.Set("module", host.module);
  json.Set("host_api", host.hostApi);
  json.Set("cpu", host.cpu);
  json.Set("pitch_pad", host.pitchPad);
  return json;
}

HostArgs HostFromJson(const JsonValue& json) {
  HostArgs host;
  host.module = json["module"].AsString("module");
  host.hostApi = static_cast<int32_t>(json["host_api"].AsInteger("host_api"));
  host.cpu = json["cpu"].AsString("cpu");
  host.pitchPad = static_cast<int32_t>(json["pitch_pad"].AsInteger("pitch_pad"));
  return host;
}

// The file name comes as a separate argument because Segment does not hold it; it lives at the
// same index in PlannedRun::files.
JsonValue SegmentToJson(const Segment& s, const std::string& file) {
  JsonValue json = JsonValue::Object();
  json.Set("first", s.first);
  json.Set("end", s.end);
  json.Set("feed_first", s.feedFirst);
  json.Set("feed_end", s.feedEnd);
  json.Set("out_first", s.outFirst);
  json.Set("out_end", s.outEnd);
  json.Set("feed_out_first", s.feedOutFirst);
  json.Set("file", file);
  return json;
}

// Checks one segment by itself: the kept input frames lie inside the fed ones, and neither the
// input nor the output range is empty. A feed of [0, 130) around [100, 120) passes, while first =
// end = 100 throws. Whether segments follow one another is checked in PlanFromJson.
Segment SegmentFromJson(const JsonValue& json) {
  Segment s;
  s.first = json["first"].AsInteger("first");
  s.end = json["end"].AsInteger("end");
  s.feedFirst = json["feed_first"].AsInteger("feed_first");
  s.feedEnd = json["feed_end"].AsInteger("feed_end");
  s.outFirst = json["out_first"].AsInteger("out_first");
  s.outEnd = json["out_end"].AsInteger("out_end");
  s.feedOutFirst = json["feed_out_first"].AsInteger("feed_out_first");
  // A plan edited by hand must still describe a run that makes sense.
  if (!(0 <= s.feedFirst && s.feedFirst <= s.first && s.first < s.end && s.end <= s.feedEnd &&
        s.feedOutFirst <= s.outFirst && s.outFirst < s.outEnd))
    throw JsonError("a segment's frames are out of order");
  return s;
}

}  // namespace

JsonValue PlanToJson(const PlannedRun& run) {
  const RunArgs& a = run.args;
  JsonValue json = JsonValue::Object();
  json.Set("format", kPlanFormat);
  json.Set("input", a.input.input);
  json.Set("raw", a.input.raw);
  json.Set("chain_format", a.input.format);
  json.Set("first_timestamp", run.firstTimestamp);
  JsonValue& chain = json.Set("chain", JsonValue::Array());
  for (const auto& [kind, text] : a.chain.items) {
    JsonValue item = JsonValue::Array();
    // The kind is a single char and is stored as a one-letter string, which PlanFromJson takes
    // apart again with kind[0].
    item.Append(std::string(1, kind));
    item.Append(text);
    chain.Append(std::move(item));
  }
  json.Set("script", a.chain.script);
  json.Set("auto_convert", a.chain.autoConvert);
  json.Set("field_order", a.fieldOrder);
  json.Set("audio", a.audio);
  json.Set("no_audio", a.noAudio);
  json.Set("host", HostToJson(a.host));
  JsonValue encoder = JsonValue::Object();
  encoder.Set("codec", a.encoder.codec);
  encoder.Set("crf", a.encoder.crf);
  encoder.Set("preset", a.encoder.preset);
  JsonValue& options = encoder.Set("options", JsonValue::Array());
  // An array of pairs, unlike an object, keeps the options in their order and allows the same key
  // twice.
  for (const auto& [key, value] : a.encoder.options) {
    JsonValue pair = JsonValue::Array();
    pair.Append(key);
    pair.Append(value);
    options.Append(std::move(pair));
  }
  encoder.Set("threads", a.encoder.threads);
  json.Set("encoder", std::move(encoder));
  json.Set("output_kind", a.output);
  // The plan's ratioNum and ratioDen are not stored, so a plan read back has them at 1/1. Use the
  // output numbers held in its segments; OutputFrameAt needs a plan that came straight from
  // PlanSegments.
  json.Set("input_frames", run.plan.inputFrames);
  json.Set("output_frames", run.plan.outputFrames);
  json.Set("unit", run.plan.unit);
  json.Set("pre_roll", run.plan.preRoll);
  json.Set("post_roll", run.plan.postRoll);
  JsonValue& carried = json.Set("carried_by", JsonValue::Array());
  for (const std::string& name : run.plan.carriedBy) carried.Append(name);
  JsonValue& segments = json.Set("segments", JsonValue::Array());
  // The files must already hold a name for each segment, since the index is not checked here.
  for (size_t i = 0; i < run.plan.segments.size(); ++i)
    segments.Append(SegmentToJson(run.plan.segments[i], run.files[i]));
  return json;
}

PlannedRun PlanFromJson(const JsonValue& json) {
  // Tested before any other field, so that unrelated JSON gets this message and not a complaint
  // about a single key.
  if (json.kind() != JsonValue::Kind::Object || !json.Find("format") ||
      json["format"].kind() != JsonValue::Kind::String ||
      json["format"].AsString("format") != kPlanFormat)
    throw JsonError("not a segment plan of this tovra");
  PlannedRun run;
  RunArgs& a = run.args;
  a.input.input = json["input"].AsString("input");
  a.input.raw = json["raw"].AsString("raw");
  a.input.format = json["chain_format"].AsString("chain_format");
  run.firstTimestamp = json["first_timestamp"].AsInteger("first_timestamp");
  for (const JsonValue& item : json["chain"].AsArray("chain")) {
    const std::vector<JsonValue>& pair = item.AsArray("a chain item");
    if (pair.size() != 2) throw JsonError("a chain item should be [kind, text]");
    const std::string& kind = pair[0].AsString("a chain item's kind");
    // Also rules out an empty string, so kind[0] below is one of the two letters.
    if (kind != "f" && kind != "c") throw JsonError("a chain item's kind should be f or c");
    a.chain.items.emplace_back(kind[0], pair[1].AsString("a chain item's text"));
  }
  a.chain.script = json["script"].AsString("script");
  a.chain.autoConvert = json["auto_convert"].AsBool("auto_convert");
  a.fieldOrder = json["field_order"].AsString("field_order");
  a.audio = json["audio"].AsString("audio");
  a.noAudio = json["no_audio"].AsBool("no_audio");
  a.host = HostFromJson(json["host"]);
  const JsonValue& encoder = json["encoder"];
  a.encoder.codec = encoder["codec"].AsString("codec");
  a.encoder.crf = encoder["crf"].AsString("crf");
  a.encoder.preset = encoder["preset"].AsString("preset");
  for (const JsonValue& item : encoder["options"].AsArray("options")) {
    const std::vector<JsonValue>& pair = item.AsArray("an encoder option");
    if (pair.size() != 2) throw JsonError("an encoder option should be [key, value]");
    a.encoder.options.emplace_back(pair[0].AsString("an option's key"),
                                   pair[1].AsString("an option's value"));
  }
  a.encoder.threads = static_cast<int>(encoder["threads"].AsInteger("threads"));
  a.output = json["output_kind"].AsString("output_kind");
  SegmentPlan& plan = run.plan;
  plan.inputFrames = json["input_frames"].AsInteger("input_frames");
  plan.outputFrames = json["output_frames"].AsInteger("output_frames");
  plan.unit = json["unit"].AsInteger("unit");
  plan.preRoll = json["pre_roll"].AsInteger("pre_roll");
  plan.postRoll = json["post_roll"].AsInteger("post_roll");
  for (const JsonValue& name : json["carried_by"].AsArray("carried_by"))
    plan.carriedBy.push_back(name.AsString("a filter name"));
  // The output frame where the next segment has to begin. Segments [0, 50) and [50, 100) with
  // output_frames 100 pass; a second one starting at 51 fails in the loop, and output_frames 120
  // fails after it.
  int64_t output = 0;
  for (const JsonValue& item : json["segments"].AsArray("segments")) {
    plan.segments.push_back(SegmentFromJson(item));
    if (plan.segments.back().outFirst != output)
      throw JsonError("the segments do not follow one another");
    output = plan.segments.back().outEnd;
    run.files.push_back(item["file"].AsString("file"));
    const std::string& file = run.files.back();
    // PathBesidePlan joins this name to the plan's directory, and std::filesystem would let an
    // absolute path replace that directory altogether.
    if (file.empty() || file.find('/') != std::string::npos)
      throw JsonError("a segment file should be a plain name beside the plan");
  }
  // Without this test an empty list would pass the next one whenever output_frames is 0.
  if (plan.segments.empty()) throw JsonError("the plan has no segments");
  if (output != plan.outputFrames) throw JsonError("the segments do not cover the output");
  return run;
}

// Returns a bare name, since stem() drops the directory; PathBesidePlan puts it back.
// "dir/plan.json", 3 and "out.mkv" give "plan.seg-0003.mkv". An output name without an extension
// gives a segment name without one.
std::string SegmentFileName(const std::string& planPath, size_t index,
                            const std::string& outputName) {
  const std::filesystem::path plan(planPath);
  std::string extension = std::filesystem::path(outputName).extension().string();
  // Room for ".seg-", ten digits and the terminator. Four digits are the least, not the most:
  // index 10000 is written with five.
  char number[16];
  std::snprintf(number, sizeof number, ".seg-%04zu", index);
  return plan.stem().string() + number + extension;
}

// For a plan path without a directory the parent path is empty, and the name stays relative to the
// working directory.
std::string PathBesidePlan(const std::string& planPath, const std::string& name) {
  return (std::filesystem::path(planPath).parent_path() / name).string();
}

std::string RecordPathOf(const std::string& segmentFile) { return segmentFile + ".done"; }

JsonValue RecordToJson(const SegmentRecord& record) {
  JsonValue json = JsonValue::Object();
  json.Set("segment", record.segment);
  json.Set("frames", record.frames);
  json.Set("first", record.first);
  json.Set("last", record.last);
  json.Set("next", record.next);
  return json;
}

SegmentRecord RecordFromJson(const JsonValue& json) {
  SegmentRecord record;
  record.segment = json["segment"].AsInteger("segment");
  record.frames = json["frames"].AsInteger("frames");
  record.first = json["first"].AsString("first");
  record.last = json["last"].AsString("last");
  record.next = json["next"].AsString("next");
  return record;
}

JsonValue ReadJsonFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw InputError("cannot open " + path);
  std::ostringstream text;
  text << file.rdbuf();
  // Covers parsing only. A JsonError from PlanFromJson or RecordFromJson arises after this
  // function has returned and does not carry the file's name.
  try {
    return ParseJson(text.str());
  } catch (const JsonError& error) {
    throw InputError(path + ": " + error.what());
  }
}

void WriteJsonFile(const std::string& path, const JsonValue& json) {
  OutputFile file(path);
  const std::string text = json.Text();
  file.Write(text.data(), text.size());
  // Has to follow the last Write, as this step gives the finished file its real name.
  file.Commit();
}

}  // namespace tovra
