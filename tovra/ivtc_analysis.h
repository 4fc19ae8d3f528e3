// What IVTC saw in a clip: per frame its field measurements and the seventeen flags, per group
// of five the dropped position and the plan words of the four pictures. The filter's own code
// runs in this program (linked in, not loaded from the module file) and reports each group as
// it decides it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filters/telecine/ivtc_classify.h"
#include "tovra/cli_commands.h"

namespace tovra {

struct AnalyzedFrame {
  int64_t frame = 0;
  FrameMeasures measures;
  uint32_t flags = 0;  // FrameFlag bits, as the group decision left them
};

struct AnalyzedGroup {
  int64_t firstFrame = 0;
  uint8_t dropped = 5;     // position 0 to 4 of the dropped frame; 5: none
  uint16_t words[4] = {};  // the four pictures: slots in bits 0-7 and the PlanBits
  // The input frames whose bottom (or whole) field each picture shows; -1 for none.
  int64_t pictureFrames[4] = {-1, -1, -1, -1};
};

struct IvtcAnalysis {
  std::string settingsLine;  // the IVTC settings the analysis ran with
  std::string input;         // how the input described itself
  std::string format;        // the chain format IVTC was given
  std::vector<AnalyzedFrame> frames;
  std::vector<AnalyzedGroup> groups;
};

struct AnalyzeInput {
  HostArgs host;
  InputArgs input;
  std::vector<std::string> configCalls;  // "Config(...)" for IVTC, applied in order
};

// Runs IVTC over the whole input. Throws UsageError, InputError, ChainError like 'tovra run'.
IvtcAnalysis AnalyzeIvtc(const AnalyzeInput& args);

// Whether a plan word deinterlaces its picture (the frame or the weave of two).
bool IsDeinterlaced(uint16_t word);

// The frame a plan word's slot (0-9 in the history ring of ten) holds, for a group starting at
// `firstFrame`: one of frames firstFrame - 1 to firstFrame + 5.
int64_t FrameOfSlot(int64_t firstFrame, int slot);

}  // namespace tovra
