// IVTC: removes 3:2 pulldown automatically. The last ten source frames are kept and measured
// against each other field by field; each frame is classified, and per group of five frames a
// decision picks the frame to drop and the fields each of the other four are rebuilt from. The
// group comes out as four pictures with the last shown twice, or re-telecined into a steady
// pattern; combing left over can be deinterlaced. A telecine sequence file can take over the
// frames it covers. Seven frames of lag.
#pragma once

#include <cstdint>

#include "filters/geometry/auto_yuy2_kernels.h"
#include "filters/telecine/group_plan.h"
#include "filters/telecine/ivtc_classify.h"
#include "filters/telecine/ivtc_decision.h"
#include "filters/telecine/ivtc_kernels.h"
#include "filters/telecine/sequence_file.h"
#include "frame/aligned_buffer.h"
#include "frame/frame_clock.h"
#include "frame/frame_layout.h"
#include "frame/settings_text.h"
#include "platform/video_filter.h"

class TOVRA_IVTC : public VDXVideoFilter {
 public:
  enum OutputMode : uint8_t { Progressive = 1, StableTelecine = 2 };  // any other acts as 2
  enum DeinterlaceMode : uint8_t { Smart = 1, Standard = 2 };         // any other acts as 2

  struct Settings {
    bool outputFiltering = false;
    bool invertPolarity = false;
    bool stableSequence = false;
    bool disableDeinterlace = true;
    bool blendAnime = false;
    bool trilinear = false;
    bool yOnly = true;
    bool disableZeroMode = false;
    bool disableMotionMapFiltering = false;
    bool manualMode = false;
    uint8_t outputMode = Progressive;
    uint8_t telecineThreshold = 15;
    uint8_t outputFilterThreshold = 4;
    uint8_t deinterlaceThreshold = 25;
    uint8_t linesRemoved = 0;
    uint8_t deinterlaceMode = Smart;
    char fileName[kPathFieldSize] = {};
  };

  static constexpr int kSlots = 10;
  static constexpr int kLag = 7;

  bool Init() override;
  int32_t DescribeOutput() override;
  void Start() override;
  void Run() override;
  void End() override;
  bool Configure(WindowHandle parent) override;
  void DescribeSettings(char* buffer, int maxLength) override;
  void WriteScriptLine(char* buffer, int maxLength) override;
  void Config(const ScriptValue* arguments, int count);

  Settings settings;

  // What one kept frame holds: its copy (planes back to back, each from its bottom row up),
  // its full-size RGB picture (the copy itself for 32-bit input), and the reduced picture the
  // measurements use on large frames.
  struct HistoryRecord {
    AlignedBuffer frame;
    AlignedBuffer rgb;
    AlignedBuffer reduced;
  };
  // A kept frame's measurements and flags. Held in a buffer of their own: their 64-bit sums
  // would misalign the filter object, which sits behind one pointer on the 32-bit host.
  struct Evidence {
    FrameMeasures measures;
    uint32_t flags;
  };

  // Told every group as it is decided: the five frames' evidence (field match and match previous
  // as the decision left them) and the decision. For tools that show what IVTC saw.
  class Observer {
   public:
    virtual void GroupDecided(uint32_t firstFrame, const Evidence* const (&frames)[5],
                              const GroupDecision& decision) = 0;

   protected:
    ~Observer() = default;
  };
  Observer* observer = nullptr;  // not owned; null for none

 private:
  void Restart(uint32_t first);
  void FreeAll();
  bool AllocateAll();
  void StoreAndMeasure(const FramePlanes& source);
  void BuildAnalysisPicture(HistoryRecord& record);
  void BuildReducedPicture(HistoryRecord& record);
  void Measure(uint32_t n);
  void Classify(uint32_t n);
  void Decide(uint32_t g);
  void WriteOutput(const FramePlanes& destination, uint32_t frame);
  int SlotOf(int value, bool manual) const;
  void RenderWord(uint16_t word, bool manual, bool intoWork, uint8_t* target) const;
  void WeaveStored(const uint8_t* top, const uint8_t* bottom, uint8_t* target) const;
  void CopyPicture(const uint8_t* stored, const FramePlanes& destination) const;
  void CopyFields(const uint8_t* top, const uint8_t* bottom, const FramePlanes& destination) const;
  void Deinterlace(int low, int high, uint8_t threshold, bool yOnly, bool intoWork,
                   uint8_t* target) const;
  void Yuv420ToRgb(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, ptrdiff_t lumaPitch,
                   ptrdiff_t chromaPitch, int32_t w, int32_t h, uint8_t* rgb) const;
  const uint8_t* RgbPicture(int slot) const;
  const uint8_t* AnalysisPicture(int slot) const;

  FrameLayout layout{};
  VideoMode videoMode = ModeLegacyRgb32;
  int planeCount = 0;
  PlaneShape storedShape[3] = {};  // each plane as a record holds it
  PlaneShape shape[3] = {};        // each plane as far as source and destination both reach
  size_t frameBytes = 0;
  int32_t width = 0, height = 0;
  int32_t analysisWidth = 0, analysisHeight = 0;
  bool largeFrame = false;
  CpuFeatures cpu{};
  IvtcKernels kernels{};
  AutoYuy2Kernels conversion{};
  ChromaWeightTables weightTables{};
  YuvToRgbTables rgbTables{};

  HistoryRecord history[kSlots] = {};
  AlignedBuffer evidenceStore{};
  Evidence* evidence = nullptr;  // kSlots entries in evidenceStore
  AlignedBuffer combPictures[2] = {};
  AlignedBuffer difference{}, maps[2] = {};
  AlignedBuffer lineBuffers{};  // three rows of chroma flags for the 4:2:0 conversion
  AlignedBuffer packed{};       // a 4:2:2 picture on its way to RGB
  AlignedBuffer reducedPlanes{};
  AlignedBuffer work[2] = {};  // source-format pictures a later output of the group reuses
  AlignedBuffer blend{};       // the blended rows of a deinterlaced picture
  AlignedBuffer deinterlaceMaps[2] = {};
  int32_t columnTable[720] = {}, chromaColumnTable[360] = {};
  int32_t rowTable[240] = {}, chromaRowTable[120] = {};

  uint32_t calls = 0;
  uint32_t firstFrame = 0;
  GroupState groupState{};
  GroupDecision decision{};
  uint16_t manualWords[5] = {};
  uint8_t outputPosition = 0;
  uint32_t groupFirst = 0;
  bool previousOutputManual = false;
  FrameClock clock{};
  SequenceTable sequence{};
  PlanState plan{};
};

// What the host receives for this filter (ivtc_definition.cpp).
extern FilterDefinition ivtcDefinition;
