// IVTC per frame: store the frame, build its analysis picture, measure it against the frame
// before, classify the frame three behind, decide a group when one is due, and write the frame
// seven behind.
#include <cstring>

#include "filters/deinterlace/comb_map.h"
#include "filters/geometry/yuv420_to_422.h"
#include "filters/telecine/ivtc.h"
#include "filters/telecine/ivtc_measure.h"

namespace {

// Drives the filter one call per frame: each call stores and measures the incoming picture, and
// once enough frames are held it also classifies, decides and writes. Records are found by frame
// number modulo kSlots, and `calls` is the number of the newest frame. The order matters:
// measuring frame n also completes the next-frame numbers of frame n - 1, which classifying frame
// n - 3 reads, and a group's decision reads the flags that classifying has just set. The outputs
// of a group then share that one decision.
constexpr int32_t kReducedWidth = 720, kReducedHeight = 480;
constexpr int32_t kReducedChromaStride = 368;
constexpr int kGroup = 5;

}  // namespace

// With no picture to work on it returns before touching the clock, the counters or the
// destination. `calls` goes up last because StoreAndMeasure reads it too, as the number of the
// frame being stored.
void TOVRA_IVTC::Run() {
  if (width == 0 || height == 0 || planeCount == 0) return;
  const int32_t host = HostApiVersion();
  const FrameTick tick = clock.Tick(*activation->source, host);
  if (!tick.follows) Restart(static_cast<uint32_t>(tick.frame));

  const uint32_t n = calls;
  StoreAndMeasure(BottomUpPlanesOf(*activation->source, host, videoMode));
  if (n >= 3) Classify(n);
  // With a lag of seven, call n = 7 first classifies frame 4 and then decides frames 0 to 4, so
  // the group's last flag is set just in time. Earlier calls write no output.
  if (n >= static_cast<uint32_t>(kLag)) {
    const uint32_t frame = n - kLag;
    if (frame % kGroup == 0) Decide(frame);
    WriteOutput(BottomUpPlanesOf(*activation->destination, host, videoMode), frame);
  }
  ++calls;
}

// Without an RGB store the record's frame is taken as 32-bit pixels already, so callers need not
// ask for the input format.
const uint8_t* TOVRA_IVTC::RgbPicture(int slot) const {
  const HistoryRecord& record = history[slot];
  return record.rgb.data ? record.rgb.data : record.frame.data;
}

// Only the measurements use the reduced picture; Smart deinterlacing asks RgbPicture instead,
// since its combing map must match the full-size output.
const uint8_t* TOVRA_IVTC::AnalysisPicture(int slot) const {
  return largeFrame ? history[slot].reduced.data : RgbPicture(slot);
}

// Planes go back to back into the record, each from its bottom row up, rows packed.
void TOVRA_IVTC::StoreAndMeasure(const FramePlanes& source) {
  // The slot still holds the frame stored kSlots calls ago, which is overwritten here.
  HistoryRecord& record = history[calls % kSlots];
  uint8_t* out = record.frame.data;
  for (int plane = 0; plane < planeCount; ++plane) {
    const PlaneShape& stored = storedShape[plane];
    const auto rowBytes = static_cast<size_t>(stored.rowBytes);
    for (int32_t row = 0; row < stored.rows; ++row) {
      std::memcpy(out, source.data[plane] + source.pitch[plane] * row, rowBytes);
      out += rowBytes;
    }
  }
  // Large frames get both pictures, the full-size RGB and the reduced one. Both must be ready
  // before Measure, which reads whichever AnalysisPicture picks.
  BuildAnalysisPicture(record);
  if (largeFrame) BuildReducedPicture(record);
  Measure(calls);
}

namespace {

// A packed 4:2:2 picture of `rows` rows, walking row 0 first, to RGB.
void PackedPictureToRgb(uint8_t* rgb, const uint8_t* packedRows, int32_t width, int32_t rows,
                        bool uyvy, const IvtcKernels& kernels, const YuvToRgbTables& tables) {
  // Two pixels share four bytes, so an odd width is rounded up to a whole pair: 5 pixels take 12
  // bytes.
  const size_t packedBytes = 4 * static_cast<size_t>((width + 1) / 2);
  const size_t rgbBytes = 4 * static_cast<size_t>(width);
  const PackedToRgbFn convert = uyvy ? kernels.uyvyToRgb : kernels.yuyvToRgb;
  for (int32_t row = 0; row < rows; ++row)
    convert(rgb + rgbBytes * row, packedRows + packedBytes * row, width, tables);
}

}  // namespace

// 4:2:0 planes go to YUYV by the automatic chroma mode with threshold 4, then to RGB. The
// conversion sees the picture top row first, so it is handed the top rows and negative pitches.
void TOVRA_IVTC::Yuv420ToRgb(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr,
                             ptrdiff_t lumaPitch, ptrdiff_t chromaPitch, int32_t w, int32_t h,
                             uint8_t* rgb) const {
  const int32_t chromaRows = h / 2;
  const Picture420 picture{luma + lumaPitch * (h - 1),
                           cb + chromaPitch * (chromaRows - 1),
                           cr + chromaPitch * (chromaRows - 1),
                           -lumaPitch,
                           -chromaPitch,
                           -chromaPitch,
                           w,
                           h};
  // The output also starts at its last row and steps backwards, so `packed` ends up with the
  // bottom row first again, the order PackedPictureToRgb walks.
  const auto packedBytes = static_cast<ptrdiff_t>(4 * ((w + 1) / 2));
  const Picture422 out{Layout422::Yuyv,
                       {packed.data + packedBytes * (h - 1), nullptr, nullptr},
                       {-packedBytes, 0, 0}};
  // Spacing of the three line buffers inside one store. It comes from the frame's width, not from
  // `w`, so it is the same for the full and the reduced picture: a width of 1920 puts them 976
  // apart.
  const size_t flagRow = static_cast<size_t>((width + 1) / 2 + 16);
  const ConversionTools tools{
      &conversion,
      &weightTables,
      {lineBuffers.data, lineBuffers.data + flagRow, lineBuffers.data + 2 * flagRow}};
  Convert420To422(picture, out, ChromaInterpolation::Automatic, 4, tools);
  PackedPictureToRgb(rgb, packed.data, w, h, false, kernels, rgbTables);
}

void TOVRA_IVTC::BuildAnalysisPicture(HistoryRecord& record) {
  if (!record.rgb.data) return;  // 32-bit input is its own analysis picture
  if (videoMode == ModeYUYV || videoMode == ModeUYVY) {
    PackedPictureToRgb(record.rgb.data, record.frame.data, width, height, videoMode == ModeUYVY,
                       kernels, rgbTables);
    return;
  }
  const uint8_t* luma = record.frame.data;
  // The plane offsets repeat the packed layout StoreAndMeasure wrote, so they must use the stored
  // shape. One chroma pitch is passed on for both planes, so Cb and Cr need equal row lengths.
  const uint8_t* cb = luma + static_cast<size_t>(storedShape[0].rowBytes) * storedShape[0].rows;
  const uint8_t* cr = cb + static_cast<size_t>(storedShape[1].rowBytes) * storedShape[1].rows;
  Yuv420ToRgb(luma, cb, cr, storedShape[0].rowBytes, storedShape[1].rowBytes, width, height,
              record.rgb.data);
}

// Large frames are measured on a 720 x 480 point sampling that keeps the fields apart: each
// sampled field row brings both of its picture rows.
void TOVRA_IVTC::BuildReducedPicture(HistoryRecord& record) {
  const uint8_t* luma = record.frame.data;
  const auto lumaBytes = static_cast<size_t>(storedShape[0].rowBytes);
  const auto chromaBytes = static_cast<size_t>(storedShape[1].rowBytes);
  const uint8_t* cb = luma + lumaBytes * storedShape[0].rows;
  const uint8_t* cr = cb + chromaBytes * storedShape[1].rows;
  uint8_t* outLuma = reducedPlanes.data;
  // Cb starts 720 * 480 = 345600 bytes in, and Cr a further 368 * 240 = 88320 bytes.
  uint8_t* outCb = outLuma + kReducedWidth * kReducedHeight;
  uint8_t* outCr = outCb + kReducedChromaStride * (kReducedHeight / 2);
  for (int32_t i = 0; i < kReducedHeight / 2; ++i)
    for (int k = 0; k < 2; ++k) {
      // Row parity is kept: for i = 3 and a table entry of 7, output rows 6 and 7 come from rows
      // 14 and 15. Sampling single rows could put a bottom row into the top field.
      const uint8_t* in = luma + lumaBytes * (2 * rowTable[i] + k);
      uint8_t* out = outLuma + kReducedWidth * (2 * i + k);
      for (int32_t j = 0; j < kReducedWidth; ++j) out[j] = in[columnTable[j]];
    }
  // Chroma has half the rows, so 120 pairs fill its 240 rows; 360 of the 368 bytes in each row are
  // written.
  for (int32_t i = 0; i < kReducedHeight / 4; ++i)
    for (int k = 0; k < 2; ++k) {
      const size_t inRow = chromaBytes * (2 * chromaRowTable[i] + k);
      const size_t outRow = static_cast<size_t>(kReducedChromaStride) * (2 * i + k);
      for (int32_t j = 0; j < kReducedWidth / 2; ++j) {
        outCb[outRow + j] = cb[inRow + chromaColumnTable[j]];
        outCr[outRow + j] = cr[inRow + chromaColumnTable[j]];
      }
    }
  Yuv420ToRgb(outLuma, outCb, outCr, kReducedWidth, kReducedChromaStride, kReducedWidth,
              kReducedHeight, record.reduced.data);
}

// Fills frame n's own numbers and its comparison with frame n - 1. Each comparison is stored
// twice, as the older frame's next values and the newer frame's previous ones, so a frame's
// evidence is complete only after the following call.
void TOVRA_IVTC::Measure(uint32_t n) {
  const AnalysisWindow window = WindowFor(analysisHeight, settings.linesRemoved, largeFrame);
  const int32_t w = analysisWidth, rows = window.fieldRows;
  const auto pitch = static_cast<ptrdiff_t>(4) * w;
  // Both weaves below use these stores, so the second overwrites the first. What must survive of
  // the first, its comb picture, goes to a separate buffer.
  const WeaveWork stores{difference.data, maps[0].data, maps[1].data};
  const uint8_t threshold = settings.telecineThreshold;
  auto field = [&](uint32_t frame, bool top) {
    return FieldOf(AnalysisPicture(static_cast<int>(frame % kSlots)), pitch, top, window.skip);
  };

  FrameMeasures& now = evidence[n % kSlots].measures;
  // Two buffers alternate, so the previous frame's comb picture is still intact for the comparison
  // below.
  uint8_t* comb = combPictures[n % 2].data;
  const WeaveResult own = MeasureWeave(field(n, false), field(n, true), w, rows, threshold, stores,
                                       {comb, nullptr}, kernels);
  now.ownTotal = own.total;
  now.ownComb = own.comb;
  now.histogram128 = static_cast<uint32_t>(own.bright);
  if (n == 0) return;

  const uint32_t p = n - 1;
  FrameMeasures& before = evidence[p % kSlots].measures;
  const bool invert = settings.invertPolarity;
  // Weaves across the two frames: normally the older bottom field with the newer top field, and
  // with inverted polarity the newer bottom field with the older top field.
  const WeaveResult cross = MeasureWeave(field(invert ? n : p, false), field(invert ? p : n, true),
                                         w, rows, threshold, stores, {nullptr, nullptr}, kernels);
  before.nextTotal = now.prevTotal = cross.total;
  before.nextComb = now.prevComb = cross.comb;
  before.bottom = now.prevBottom =
      FieldDifference(field(p, false), field(n, false), w, rows, kernels);
  before.top = now.prevTop = FieldDifference(field(p, true), field(n, true), w, rows, kernels);
  // Comb pictures are packed from the window's first row; their even rows are compared.
  before.comb = now.prevCombPicture =
      FieldDifference({combPictures[p % 2].data, 2 * pitch}, {comb, 2 * pitch}, w, rows, kernels);
  // Frame 0 has nothing before it, so its previous values are copied from its next ones;
  // classifying it would otherwise read values no comparison had set.
  if (n == 1) {
    before.prevTotal = before.nextTotal;
    before.prevComb = before.nextComb;
    before.prevBottom = before.bottom;
    before.prevTop = before.top;
    before.prevCombPicture = before.comb;
  }
}

void TOVRA_IVTC::Classify(uint32_t n) {
  // At n = 3 this classifies frame 0: a equals kSlots, so a - 2 gives slot kSlots - 2 instead of
  // wrapping below zero. The two conditions in the window tell whether the frames one and two
  // before it exist; here both are false.
  const uint32_t a = n - 3 + kSlots;  // kept positive for the records before frame 0
  const ClassifyWindow window{
      {&evidence[(a - 2) % kSlots].measures, &evidence[(a - 1) % kSlots].measures,
       &evidence[a % kSlots].measures, &evidence[(a + 1) % kSlots].measures,
       &evidence[(a + 2) % kSlots].measures},
      n > 3,
      n > 4};
  const ClassifyOptions options{settings.invertPolarity, settings.blendAnime,
                                settings.disableZeroMode};
  evidence[a % kSlots].flags = ClassifyFrame(window, options);
}

// `g` is the group's first frame. The slot list spans one frame before the group to one after it,
// so group 5 gets the slots of frames 4 to 10.
void TOVRA_IVTC::Decide(uint32_t g) {
  uint32_t flags[5];
  uint64_t totals[5];
  uint8_t slots[7];
  for (int p = 0; p < 5; ++p) {
    const Evidence& record = evidence[(g + p) % kSlots];
    flags[p] = record.flags;
    totals[p] = record.measures.ownTotal;
  }
  // The first group has no frame before it: its own first frame stands in.
  for (int p = -1; p <= 5; ++p)
    slots[p + 1] = static_cast<uint8_t>((g + (g == 0 && p < 0 ? 0 : p) + kSlots) % kSlots);
  const DecisionOptions options{settings.stableSequence, settings.disableZeroMode,
                                settings.disableDeinterlace, settings.invertPolarity};
  decision = DecideGroup(flags, totals, slots, groupState, options);
  // DecideGroup works on a local copy of the flags, so any change it makes is written back before
  // the observer looks at the records.
  for (int p = 0; p < 5; ++p) evidence[(g + p) % kSlots].flags = flags[p];
  if (observer) {
    const Evidence* frames[5];
    for (int p = 0; p < 5; ++p) frames[p] = &evidence[(g + p) % kSlots];
    observer->GroupDecided(firstFrame + g, frames, decision);
  }

  if (settings.manualMode) {
    const GroupPlan manual =
        BuildGroupPlan(sequence, plan, firstFrame + g, settings.invertPolarity, PlanVariant::Ivtc);
    for (int k = 0; k < 4; ++k) {
      // The bottom field's group position goes in the low four bits and the top field's in the
      // next four: top 2 with bottom 1 gives 0x21. An as-is picture needs only the bottom number.
      const FieldPick& pick = manual.picks[k];
      manualWords[k] = pick.asIs ? static_cast<uint16_t>(kShowAsIs | pick.bottom)
                                 : static_cast<uint16_t>(pick.top << 4 | pick.bottom);
    }
    manualWords[4] = manualWords[3];
  }
  // WriteOutput runs right after this in the same call: it turns manual positions into slots from
  // groupFirst and starts the group at position 0.
  groupFirst = g;
  outputPosition = 0;
}
