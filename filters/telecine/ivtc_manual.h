// IVTC Manual: undoes 3:2 pulldown exactly as a telecine sequence file prescribes. The last nine
// source frames are kept; each group of five output frames is woven from their fields, either
// four progressive pictures with the third shown twice, or those pictures re-telecined into a
// steady pattern whose mixed frames sit at positions 2 and 3. Six frames of lag.
#pragma once

#include <cstdint>

#include "filters/telecine/group_plan.h"
#include "filters/telecine/sequence_file.h"
#include "frame/aligned_buffer.h"
#include "frame/frame_clock.h"
#include "frame/frame_layout.h"
#include "frame/settings_text.h"
#include "platform/video_filter.h"

class TOVRA_IVTC_Manual : public VDXVideoFilter {
 public:
  enum OutputMode : uint8_t { Progressive = 1, StableTelecine = 2 };  // any other acts as 2

  struct Settings {
    bool invertPolarity = false;
    uint8_t outputMode = Progressive;
    char fileName[kPathFieldSize] = {};
  };

  static constexpr int kSlots = 9;
  static constexpr int kLag = 6;

  bool Init() override;
  int32_t DescribeOutput() override;
  void Start() override;
  void Run() override;
  void End() override;
  bool Configure(WindowHandle parent) override;
  void DescribeSettings(char* buffer, int maxLength) override;
  void WriteScriptLine(char* buffer, int maxLength) override;
  void Config(const ScriptValue* arguments, int count);

  // A pick held as one byte: top-field source position in the high nibble, bottom in the low.
  static uint8_t PackPick(uint8_t top, uint8_t bottom) {
    return static_cast<uint8_t>(top << 4 | bottom);
  }
  // The five output picks of a group from its four field picks.
  static void OutputPicks(const GroupPlan& plan, uint8_t outputMode, uint8_t (&picks)[5]);

  Settings settings;

 private:
  void Restart(uint32_t firstFrame);
  void FreeSlots();
  void StoreSource(const FramePlanes& source, uint8_t* slot) const;
  void WeaveInto(const FramePlanes& destination, const uint8_t* topSlot,
                 const uint8_t* bottomSlot) const;

  FrameLayout layout{};
  VideoMode videoMode = ModeLegacyRgb32;
  int planeCount = 0;
  PlaneShape storedShape[3] = {};  // each plane as a slot holds it
  PlaneShape shape[3] = {};        // each plane as far as source and destination both reach
  AlignedBuffer slots[kSlots] = {};
  uint8_t writeSlot = 0;
  uint8_t groupBase = 0;
  uint8_t outputIndex = 0;
  uint8_t outputPicks[5] = {};
  uint32_t framesTaken = 0;
  uint32_t firstFrame = 0;  // number of the first frame taken since Start or a restart
  FrameClock clock{};
  SequenceTable sequence{};
  PlanState plan{};
};

// What the host receives for this filter (ivtc_manual_definition.cpp).
extern FilterDefinition ivtcManualDefinition;
