/*
 * Prepares the inverse telecine filter for a run, takes and frees its buffers, and turns its
 * settings into text and back. Start works in a fixed order: frame layout and size checks,
 * processor routines, analysis size, sequence file, plane shapes, then the buffers and a reset of
 * the run's state. The sizes computed early decide which buffers are taken and how large they are.
 * Config and WriteScriptLine share one argument order and have to change together.
 */
#include "filters/telecine/ivtc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "filters/deinterlace/comb_map.h"
#include "frame/host_report.h"
#include "frame/module_state.h"

namespace {

constexpr int32_t kReducedWidth = 720, kReducedHeight = 480;
// The reduced chroma width of 360 taken up to the next multiple of 16.
constexpr int32_t kReducedChromaStride = 368;

bool AcceptedFormat(int32_t format) {
  return format == XRGB8888 || format == UYVY || format == YUYV || format == YUV420Planar;
}

// An empty or negative shape counts as 0 bytes; cast directly, a negative size would become a huge
// unsigned one.
size_t Bytes(const PlaneShape& shape) {
  if (shape.rowBytes <= 0 || shape.rows <= 0) return 0;
  return static_cast<size_t>(shape.rowBytes) * static_cast<size_t>(shape.rows);
}

PlaneShape Common(const PlaneShape& a, const PlaneShape& b) {
  return {std::min(a.width, b.width), std::min(a.rowBytes, b.rowBytes), std::min(a.rows, b.rows)};
}

// Point-sampling table: entry j takes floor((j + 0.5) / (count / size)).
void SamplingTable(int32_t* table, int32_t count, int32_t size) {
  // For 720 entries over 1920 columns the step is 0.375: entry 0 takes column 1 and entry 719
  // column 1918. The half keeps the samples centred, and the clamp keeps each index inside the
  // source.
  const double step = static_cast<double>(count) / size;
  for (int32_t j = 0; j < count; ++j) {
    const auto at = static_cast<int32_t>(std::floor((j + 0.5) / step));
    table[j] = std::clamp(at, 0, std::max(size - 1, 0));
  }
}

}  // namespace

bool TOVRA_IVTC::Init() {
  for (HistoryRecord& record : history) record = HistoryRecord{};
  for (AlignedBuffer* buffer :
       {&combPictures[0], &combPictures[1], &difference, &maps[0], &maps[1], &lineBuffers, &packed,
        &reducedPlanes, &work[0], &work[1], &blend, &deinterlaceMaps[0], &deinterlaceMaps[1]})
    *buffer = AlignedBuffer{};
  // Start runs Init as well, so the conversion tables are built again on each start.
  BuildYuvToRgbTables(rgbTables);
  BuildChromaWeightTables(weightTables);
  return true;
}

int32_t TOVRA_IVTC::DescribeOutput() {
  const FrameBitmap& source = *activation->source;
  // The format is tested only from host version 12 on; with an older host, Start treats the
  // picture as legacy 32-bit RGB.
  if (HostApiVersion() >= 12 && !AcceptedFormat(source.layout->format)) return NotSupported;
  activation->destination->offset = source.offset;
  return AltFormats | LagFlags(kLag);
}

void TOVRA_IVTC::Start() {
  const int32_t host = HostApiVersion();
  layout = FillFrameLayout(*activation, host, RowWalk::BottomUp);
  videoMode = host >= 12 ? static_cast<VideoMode>(layout.sourceMode) : ModeLegacyRgb32;
  width = layout.source.width[0];
  height = layout.source.height[0];
  if (videoMode == ModeYUV420Planar) {
    // 4:2:0 has one chroma row for two luma rows, and each of the two fields needs whole chroma
    // rows of its own, hence 4 rather than 2.
    if (height % 4 != 0)
      ReportError(hostFunctions, "Vertical size must be multiple of 4 for 4:2:0 !");
  } else if (height % 2 != 0) {
    ReportError(hostFunctions, "Vertical size must be multiple of 2 !");
  }
  if (height < 8 || width < 4) ReportError(hostFunctions, "Size must be at least 4x8 !");
  // For a height of 480, 119 lines pass (4 · 119 + 2 = 478) and 120 are refused (482).
  if (4 * settings.linesRemoved + 2 >= height)
    ReportError(hostFunctions, "More line removed than image size !");

  cpu = ReadCpuFeatures(hostFunctions);
  InitIvtcKernels(kernels, cpu);
  // The 4:2:0 conversion's vector rows give its plain bytes, so the analysis picture is the same.
  InitAutoYuy2Kernels(conversion, cpu);
  // Only large 4:2:0 pictures are measured on a 720 by 480 reduction; the other formats are
  // analysed at full size whatever their dimensions.
  largeFrame = videoMode == ModeYUV420Planar && height >= 600 && width >= 800;
  analysisWidth = largeFrame ? kReducedWidth : width;
  analysisHeight = largeFrame ? kReducedHeight : height;

  // Cleared even without manual mode, so that ranges read for an earlier run can't take over
  // frames in this one.
  sequence.count = 0;
  if (settings.manualMode)
    ReadSequenceFile(sequence, settings.fileName, SequenceReader::Ivtc, hostFunctions);

  // A format the filter refused never runs; should a host start it anyway, nothing is touched.
  const bool handled = host < 12 || AcceptedFormat(activation->source->pixmap->format);
  // With no planes the shapes stay empty, frameBytes stays 0 and no buffers are taken.
  planeCount = handled ? PlaneCount(videoMode) : 0;
  const VideoMode destinationMode =
      host >= 12 ? static_cast<VideoMode>(layout.destinationMode) : ModeLegacyRgb32;
  frameBytes = 0;
  for (int plane = 0; plane < 3; ++plane) {
    storedShape[plane] = shape[plane] = PlaneShape{0, 0, 0};
    if (plane >= planeCount) continue;
    storedShape[plane] = PlaneGeometry(videoMode, plane, width, height);
    // The kept copy holds the full source plane, while this smaller shape limits the area to what
    // both source and destination have. frameBytes therefore counts the stored shape.
    shape[plane] = Common(storedShape[plane],
                          PlaneGeometry(destinationMode, plane, layout.destination.width[0],
                                        layout.destination.height[0]));
    frameBytes += Bytes(storedShape[plane]);
  }
  if (largeFrame) {
    SamplingTable(columnTable, kReducedWidth, width);
    SamplingTable(chromaColumnTable, kReducedWidth / 2, (width + 1) / 2);
    // The row tables cover half the height for luma and a quarter for chroma: at 1080 rows, 240
    // entries over 540 and 120 over 270.
    SamplingTable(rowTable, kReducedHeight / 2, height / 2);
    SamplingTable(chromaRowTable, kReducedHeight / 4, height / 4);
  }

  // The pointers held now may be a copied instance's; they are replaced, never freed, here.
  Init();
  // A failure part of the way leaves some buffers taken, so they are given back before the error
  // is reported.
  if (planeCount > 0 && !AllocateAll()) {
    FreeAll();
    ReportOutOfMemory(hostFunctions);
  }
  clock.Restart();
  // Comes after the allocation, because Restart clears the evidence entries only once their buffer
  // exists.
  Restart(0);
}

bool TOVRA_IVTC::AllocateAll() {
  const auto w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  const auto aw = static_cast<size_t>(analysisWidth), ah = static_cast<size_t>(analysisHeight);
  const bool rgbInput = videoMode == ModeXRGB8888 || videoMode == ModeLegacyRgb32;
  const size_t mapBytes = static_cast<size_t>(CombMapStride(analysisWidth)) * ah;
  const size_t fullMapBytes = static_cast<size_t>(CombMapStride(width)) * h;
  bool ok = true;
  // After the first failure the remaining requests are skipped and ok stays false, so one test at
  // the end covers them all. A size of 0 is no failure and leaves the buffer as it was.
  auto take = [&ok](AlignedBuffer& buffer, size_t bytes) {
    if (ok && bytes > 0) ok = Allocate(buffer, bytes);
  };
  for (HistoryRecord& record : history) {
    take(record.frame, frameBytes);
    // For 32-bit input the frame copy serves as the RGB picture, so only the other formats need
    // this buffer.
    if (!rgbInput) take(record.rgb, 4 * w * h);
    if (largeFrame) take(record.reduced, 4 * aw * ah);
  }
  for (AlignedBuffer& comb : combPictures) take(comb, 4 * aw * ah);
  take(difference, 4 * aw * ah);
  for (AlignedBuffer& map : maps) take(map, mapBytes);
  take(lineBuffers, 3 * ((w + 1) / 2 + 16));
  // Four bytes hold two pixels, with an odd width rounded up: 721 pixels take 361 pairs, or 1444
  // bytes a row.
  if (videoMode == ModeYUV420Planar) take(packed, 4 * ((w + 1) / 2) * h);
  // One luma plane and two chroma planes of half the height: 720 · 480 + 2 · 368 · 240 = 522240
  // bytes.
  if (largeFrame)
    take(reducedPlanes, aw * ah + 2 * static_cast<size_t>(kReducedChromaStride) * (ah / 2));
  for (AlignedBuffer& picture : work) take(picture, frameBytes);
  take(blend, frameBytes);
  // Sized for the full picture, unlike `maps`, which follow the analysis size.
  for (AlignedBuffer& map : deinterlaceMaps) take(map, fullMapBytes);
  take(evidenceStore, sizeof(Evidence) * kSlots);
  if (!ok) return false;
  // The entries are raw memory at this point; Restart gives them their first values.
  evidence = reinterpret_cast<Evidence*>(evidenceStore.data);
  // Gives a slot defined contents even before a source frame has been stored in it.
  for (HistoryRecord& record : history) std::memset(record.frame.data, 0, frameBytes);
  return true;
}

// Everything Start took, given back in the reverse order.
void TOVRA_IVTC::FreeAll() {
  // Cleared before its memory goes, since Restart takes a non-null pointer as a sign that the
  // entries exist.
  evidence = nullptr;
  Free(evidenceStore);
  for (AlignedBuffer& map : deinterlaceMaps) Free(map);
  Free(blend);
  for (AlignedBuffer& picture : work) Free(picture);
  Free(reducedPlanes);
  Free(packed);
  Free(lineBuffers);
  for (AlignedBuffer& map : maps) Free(map);
  Free(difference);
  for (AlignedBuffer& comb : combPictures) Free(comb);
  for (int i = kSlots - 1; i >= 0; --i) {
    Free(history[i].reduced);
    Free(history[i].rgb);
    Free(history[i].frame);
  }
}

void TOVRA_IVTC::End() { FreeAll(); }

// History and decision start again from `first`: the output is then that of a run begun there.
void TOVRA_IVTC::Restart(uint32_t first) {
  calls = 0;
  firstFrame = first;
  groupState = GroupState{};
  decision = GroupDecision{};
  std::memset(manualWords, 0, sizeof(manualWords));
  outputPosition = 0;
  groupFirst = 0;
  previousOutputManual = false;
  plan = PlanState{};
  // Has to follow the reset of the plan, which puts this number back to 0.
  plan.firstFrame = first;
  if (evidence)
    for (int slot = 0; slot < kSlots; ++slot) evidence[slot] = Evidence{};
}

void TOVRA_IVTC::DescribeSettings(char* buffer, int maxLength) {
  // Formatted in two passes. The first joins the pieces into a format string, where %%d turns into
  // %d and the placeholders inside the pieces are copied as they are; the second fills in the
  // values. The default settings give " Progressive [15] Out [4] (Off)". The file name enters only
  // as a value of the second pass, so a percent sign in it is not taken as a placeholder.
  char format[160];
  FormatSettings(format, sizeof(format), "%s Out [%%d] %s%s%s%s",
                 settings.outputMode == Progressive ? " Progressive [%d]" : " Telecine [%d]",
                 settings.outputFiltering ? "(On)" : "(Off)",
                 settings.linesRemoved != 0 ? " Removed : %d" : "",
                 settings.invertPolarity ? " Inv. Pol." : "",
                 settings.manualMode ? " Manual mode : %s" : "");
  // The pieces present decide which values follow the two thresholds.
  if (settings.linesRemoved != 0 && settings.manualMode)
    FormatSettings(buffer, maxLength, format, settings.telecineThreshold,
                   settings.outputFilterThreshold, settings.linesRemoved, settings.fileName);
  else if (settings.linesRemoved != 0)
    FormatSettings(buffer, maxLength, format, settings.telecineThreshold,
                   settings.outputFilterThreshold, settings.linesRemoved);
  else if (settings.manualMode)
    FormatSettings(buffer, maxLength, format, settings.telecineThreshold,
                   settings.outputFilterThreshold, settings.fileName);
  else
    FormatSettings(buffer, maxLength, format, settings.telecineThreshold,
                   settings.outputFilterThreshold);
}

void TOVRA_IVTC::WriteScriptLine(char* buffer, int maxLength) {
  const Settings& s = settings;
  // The third value packs two flags, output filtering as 1 and yOnly as 2, so the defaults write
  // 2. The escaped path is a temporary that lives until the call has returned.
  FormatSettings(buffer, maxLength,
                 "Config(%d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, \"%s\")",
                 s.outputMode, s.telecineThreshold, (s.outputFiltering ? 1 : 0) | (s.yOnly ? 2 : 0),
                 s.outputFilterThreshold, s.deinterlaceThreshold, s.invertPolarity ? 1 : 0,
                 s.linesRemoved, s.deinterlaceMode, s.disableDeinterlace ? 1 : 0,
                 s.blendAnime ? 1 : 0, s.trilinear ? 1 : 0, s.disableZeroMode ? 1 : 0,
                 s.disableMotionMapFiltering ? 1 : 0, s.stableSequence ? 1 : 0,
                 s.manualMode ? 1 : 0, EscapePath(s.fileName).text);
}

void TOVRA_IVTC::Config(const ScriptValue* arguments, int count) {
  // Values are stored without a range check; linesRemoved, for one, is tested against the picture
  // height only in Start.
  Settings& s = settings;
  s.outputMode = ScriptLow8(arguments, count, 0);
  s.telecineThreshold = ScriptLow8(arguments, count, 1);
  const uint8_t outputFlags = ScriptLow8(arguments, count, 2);
  s.outputFiltering = (outputFlags & 1) != 0;
  s.yOnly = (outputFlags & 2) != 0;
  s.outputFilterThreshold = ScriptLow8(arguments, count, 3);
  s.deinterlaceThreshold = ScriptLow8(arguments, count, 4);
  s.invertPolarity = ScriptFlag(arguments, count, 5);
  s.linesRemoved = ScriptLow8(arguments, count, 6);
  s.deinterlaceMode = ScriptLow8(arguments, count, 7);
  s.disableDeinterlace = ScriptFlag(arguments, count, 8);
  s.blendAnime = ScriptFlag(arguments, count, 9);
  s.trilinear = ScriptFlag(arguments, count, 10);
  s.disableZeroMode = ScriptFlag(arguments, count, 11);
  s.disableMotionMapFiltering = ScriptFlag(arguments, count, 12);
  s.stableSequence = ScriptFlag(arguments, count, 13);
  s.manualMode = ScriptFlag(arguments, count, 14);
  ScriptPath(arguments, count, 15, s.fileName);
}
