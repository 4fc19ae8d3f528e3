/*
 * Writes an IvtcAnalysis as text: CSV with one row per frame, the group's facts repeated on the
 * rows of its frames, and JSON with frames and groups as two separate arrays. Both take
 * measurement names from kMeasures and flag names from kFlagNames, so the two formats share their
 * wording. The CSV rows find their group through GroupOf, whose cursor moves forward with the
 * frames; the JSON needs no such lookup.
 */
#include "tovra/ivtc_report.h"

#include <cstdio>

namespace tovra {

namespace {

// Entry k names flag bit k: the CSV columns and the JSON lists both go through this table by bit
// number, so its order must follow the bits.
constexpr const char* kFlagNames[kIvtcFlagCount] = {"weave_worse",
                                                    "combed",
                                                    "peak",
                                                    "comb_moved",
                                                    "visibly_combed",
                                                    "match_previous",
                                                    "first_of_pair",
                                                    "second_of_pair",
                                                    "cut_before",
                                                    "cut_after",
                                                    "field_match",
                                                    "repeat_evidence",
                                                    "pattern_evidence",
                                                    "next_weave_clean",
                                                    "previous_weave_clean",
                                                    "next_weave_combed",
                                                    "previous_weave_combed"};

struct Measure {
  const char* name;
  uint64_t FrameMeasures::*field;
};
// The order here is the order of the CSV columns, in heading and rows alike, and of the JSON
// members. histogram128 stands outside the table and is written separately after it in both
// formats.
constexpr Measure kMeasures[] = {
    {"own_total", &FrameMeasures::ownTotal},       {"own_comb", &FrameMeasures::ownComb},
    {"next_total", &FrameMeasures::nextTotal},     {"next_comb", &FrameMeasures::nextComb},
    {"prev_total", &FrameMeasures::prevTotal},     {"prev_comb", &FrameMeasures::prevComb},
    {"bottom_difference", &FrameMeasures::bottom}, {"top_difference", &FrameMeasures::top},
    {"comb_difference", &FrameMeasures::comb}};

// The group a frame belongs to; null when the input ended inside the lag.
const AnalyzedGroup* GroupOf(const IvtcAnalysis& analysis, int64_t frame, size_t& next) {
  while (next < analysis.groups.size() && analysis.groups[next].firstFrame + 5 <= frame) ++next;
  // next stays with the caller between calls and only moves forward, so frames must be asked for
  // in rising order. With groups at 0 and 5, frame 7 passes the first, as 0 + 5 <= 7, and gets the
  // second.
  if (next < analysis.groups.size() && analysis.groups[next].firstFrame <= frame)
    return &analysis.groups[next];
  return nullptr;
}

// A JSON string, quotes, backslashes and control characters escaped.
std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

// The array has kIvtcFlagCount entries and no null at its end.
const char* const* IvtcFlagNames() { return kFlagNames; }

std::string PlanWordText(uint16_t word) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04x", word);
  return text;
}

std::string IvtcCsv(const IvtcAnalysis& analysis) {
  std::string csv = "frame,group,position";
  for (const Measure& measure : kMeasures) csv += std::string(",") + measure.name;
  csv += ",histogram_128,flags";
  for (const char* name : kFlagNames) csv += std::string(",") + name;
  csv += ",dropped,group_dropped,word_0,word_1,word_2,word_3\n";
  size_t next = 0;
  for (const AnalyzedFrame& frame : analysis.frames) {
    const AnalyzedGroup* group = GroupOf(analysis, frame.frame, next);
    const int64_t position = group ? frame.frame - group->firstFrame : -1;
    // The group number is the pointer's offset within analysis.groups, so GroupOf has to return
    // the element itself and not a copy.
    std::string row = std::to_string(frame.frame) + "," +
                      (group ? std::to_string(group - analysis.groups.data()) : "") + "," +
                      (group ? std::to_string(position) : "");
    for (const Measure& measure : kMeasures)
      row += "," + std::to_string(frame.measures.*measure.field);
    row += "," + std::to_string(frame.measures.histogram128);
    char flags[16];
    std::snprintf(flags, sizeof flags, ",0x%05x", frame.flags);
    row += flags;
    for (int bit = 0; bit < kIvtcFlagCount; ++bit) row += (frame.flags >> bit & 1) ? ",1" : ",0";
    // Both branches add six fields, so that a row without a group keeps the heading's column
    // count. A group that dropped nothing has 5 here, which no position from 0 to 4 equals.
    if (group) {
      row += std::string(",") + (position == group->dropped ? "1" : "0") + "," +
             std::to_string(group->dropped);
      for (const uint16_t word : group->words) row += "," + PlanWordText(word);
    } else {
      row += ",,,,,,";
    }
    csv += row + "\n";
  }
  return csv;
}

std::string IvtcJson(const IvtcAnalysis& analysis) {
  std::string json = "{\n  \"input\": " + JsonText(analysis.input) +
                     ",\n  \"format\": " + JsonText(analysis.format) +
                     ",\n  \"settings\": " + JsonText(analysis.settingsLine) + ",\n  \"frames\": [";
  for (size_t i = 0; i < analysis.frames.size(); ++i) {
    const AnalyzedFrame& frame = analysis.frames[i];
    json += std::string(i ? "," : "") + "\n    {\"frame\": " + std::to_string(frame.frame);
    for (const Measure& measure : kMeasures)
      json += std::string(", \"") + measure.name +
              "\": " + std::to_string(frame.measures.*measure.field);
    json +=
        ", \"histogram_128\": " + std::to_string(frame.measures.histogram128) + ", \"flags\": [";
    // Unset bits are skipped, so the comma depends on whether a name has been written and not on
    // the bit number.
    bool first = true;
    for (int bit = 0; bit < kIvtcFlagCount; ++bit) {
      if (!(frame.flags >> bit & 1)) continue;
      json += std::string(first ? "" : ", ") + "\"" + kFlagNames[bit] + "\"";
      first = false;
    }
    json += "]}";
  }
  json += "\n  ],\n  \"groups\": [";
  for (size_t i = 0; i < analysis.groups.size(); ++i) {
    const AnalyzedGroup& group = analysis.groups[i];
    // A group without a dropped frame gets null here, where the CSV shows 5.
    json += std::string(i ? "," : "") +
            "\n    {\"first_frame\": " + std::to_string(group.firstFrame) + ", \"dropped\": " +
            (group.dropped < 5 ? std::to_string(group.dropped) : std::string("null")) +
            ", \"words\": [";
    for (int k = 0; k < 4; ++k)
      json += std::string(k ? ", " : "") + "\"" + PlanWordText(group.words[k]) + "\"";
    json += "], \"deinterlaced\": [";
    for (int k = 0; k < 4; ++k)
      json += std::string(k ? ", " : "") + (IsDeinterlaced(group.words[k]) ? "true" : "false");
    json += "]}";
  }
  return json + "\n  ]\n}\n";
}

}  // namespace tovra
