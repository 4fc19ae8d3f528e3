/*
 * Keeps the last nine source frames in a ring of slots and weaves each output picture from the top
 * field of one slot and the bottom field of another, as a sequence file prescribes. Start reads
 * the file, works out the plane sizes and allocates the slots. Run stores one frame per call and,
 * after six calls that only fill the ring, also writes one picture per call. Every fifth picture
 * begins a group, for which BuildGroupPlan and OutputPicks settle five picks relative to
 * groupBase. A jump in the frame numbers restarts the count but keeps the slots allocated.
 */
#include "filters/telecine/ivtc_manual.h"

#include <algorithm>
#include <cstring>

#include "frame/host_report.h"
#include "frame/module_state.h"

namespace {

constexpr int kGroup = 5;

bool AcceptedFormat(int32_t format) {
  switch (format) {
    case XRGB8888:
    case Y8:
    case UYVY:
    case YUYV:
    case YUV444Planar:
    case YUV422Planar:
    case YUV420Planar:
    case YUV411Planar:
    case YUV410Planar:
      return true;
    default:
      return false;
  }
}

// Empty or negative shapes count as 0 bytes, so a negative number never reaches the casts to
// size_t.
size_t Bytes(const PlaneShape& shape) {
  if (shape.rowBytes <= 0 || shape.rows <= 0) return 0;
  return static_cast<size_t>(shape.rowBytes) * static_cast<size_t>(shape.rows);
}

PlaneShape Common(const PlaneShape& a, const PlaneShape& b) {
  return {std::min(a.width, b.width), std::min(a.rowBytes, b.rowBytes), std::min(a.rows, b.rows)};
}

}  // namespace

bool TOVRA_IVTC_Manual::Init() {
  for (AlignedBuffer& slot : slots) slot = AlignedBuffer{};
  return true;
}

int32_t TOVRA_IVTC_Manual::DescribeOutput() {
  const FrameBitmap& source = *activation->source;
  // The version test comes first, so the source layout is not looked at here for a host below 12,
  // whose pictures Start takes as legacy RGB32.
  if (HostApiVersion() >= 12 && !AcceptedFormat(source.layout->format)) return NotSupported;
  activation->destination->offset = source.offset;
  return AltFormats | LagFlags(kLag);
}

void TOVRA_IVTC_Manual::Start() {
  const int32_t host = HostApiVersion();
  layout = FillFrameLayout(*activation, host, RowWalk::BottomUp);
  videoMode = host >= 12 ? static_cast<VideoMode>(layout.sourceMode) : ModeLegacyRgb32;
  const int32_t height = layout.source.height[0];
  // Chroma of 4:2:0 has half the rows and must still split evenly into two fields, hence a
  // multiple of 4: a height of 482 would give 241 chroma rows. 4:1:0 has a quarter of the rows,
  // hence 8.
  if (videoMode == ModeYUV420Planar) {
    if (height % 4 != 0)
      ReportError(hostFunctions, "Vertical size must be multiple of 4 for 4:2:0 !");
  } else if (videoMode == ModeYUV410Planar) {
    if (height % 8 != 0)
      ReportError(hostFunctions, "Vertical size must be multiple of 8 for 4:1:0 !");
  } else if (height % 2 != 0) {
    ReportError(hostFunctions, "Vertical size must be multiple of 2 !");
  }

  sequence.count = 0;
  ReadSequenceFile(sequence, settings.fileName, SequenceReader::IvtcManual, hostFunctions);

  // A format the filter refused never runs; should a host start it anyway, nothing is touched.
  const bool handled = host < 12 || AcceptedFormat(activation->source->pixmap->format);
  // With no planes slotBytes stays 0, and the loops in StoreSource and WeaveInto have nothing to
  // visit.
  planeCount = handled ? PlaneCount(videoMode) : 0;
  const int32_t width = layout.source.width[0];
  const VideoMode destinationMode =
      host >= 12 ? static_cast<VideoMode>(layout.destinationMode) : ModeLegacyRgb32;
  uint64_t slotBytes = 0;
  for (int plane = 0; plane < 3; ++plane) {
    storedShape[plane] = shape[plane] = PlaneShape{0, 0, 0};
    if (plane >= planeCount) continue;
    storedShape[plane] = PlaneGeometry(videoMode, plane, width, height);
    // Rows are written only as far as both pictures reach.
    shape[plane] = Common(storedShape[plane],
                          PlaneGeometry(destinationMode, plane, layout.destination.width[0],
                                        layout.destination.height[0]));
    slotBytes += Bytes(storedShape[plane]);
  }

  // The pointers held now may be a copied instance's; they are replaced, never freed, here.
  for (AlignedBuffer& slot : slots) slot = AlignedBuffer{};
  // The sum is held in 64 bits so that it can be compared with SIZE_MAX before it is narrowed.
  // After one failed allocation the rest are skipped, and FreeSlots then releases those already
  // made.
  bool allocated = slotBytes <= SIZE_MAX - 64;
  for (AlignedBuffer& slot : slots) {
    if (allocated) allocated = Allocate(slot, static_cast<size_t>(slotBytes));
  }
  if (!allocated) {
    FreeSlots();
    ReportOutOfMemory(hostFunctions);
  }
  clock.Restart();
  Restart(0);
}

void TOVRA_IVTC_Manual::End() { FreeSlots(); }

void TOVRA_IVTC_Manual::FreeSlots() {
  for (AlignedBuffer& slot : slots) Free(slot);
}

// History starts again from `first`: the output is then that of a run begun at that frame.
void TOVRA_IVTC_Manual::Restart(uint32_t first) {
  framesTaken = 0;
  firstFrame = first;
  writeSlot = 0;
  groupBase = 0;
  outputIndex = 0;
  plan = PlanState{};
  // Must follow the reset of plan, which would wipe it.
  plan.firstFrame = first;
}

// Spreads four field picks over five pictures. Take picks 1, 2 and 3 with top and bottom fields at
// positions 1 and 1, 3 and 2, 4 and 4: Progressive gives 0x32 for both middle pictures, while the
// telecine pattern mixes neighbours into 0x12 and 0x34.
void TOVRA_IVTC_Manual::OutputPicks(const GroupPlan& plan, uint8_t outputMode,
                                    uint8_t (&picks)[5]) {
  const FieldPick* f = plan.picks;
  picks[0] = PackPick(f[0].top, f[0].bottom);
  picks[1] = PackPick(f[1].top, f[1].bottom);
  if (outputMode == Progressive) {
    picks[2] = PackPick(f[2].top, f[2].bottom);
    picks[3] = picks[2];
  } else {
    picks[2] = PackPick(f[1].top, f[2].bottom);
    picks[3] = PackPick(f[2].top, f[3].bottom);
  }
  picks[4] = PackPick(f[3].top, f[3].bottom);
}

void TOVRA_IVTC_Manual::Run() {
  if (layout.source.width[0] == 0 || layout.source.height[0] == 0) return;
  const int32_t host = HostApiVersion();
  // The file speaks of the frames' own numbers; a jump starts the history again there.
  const FrameTick tick = clock.Tick(*activation->source, host);
  if (!tick.follows) Restart(static_cast<uint32_t>(tick.frame));

  StoreSource(BottomUpPlanesOf(*activation->source, host, videoMode), slots[writeSlot].data);
  writeSlot = static_cast<uint8_t>((writeSlot + 1) % kSlots);
  // The frame is already stored at this point. The first six calls fill slots 0 to 5 and leave the
  // destination alone; the seventh writes picture 0 with frame 6 at hand.
  if (framesTaken < kLag) {
    ++framesTaken;
    return;
  }

  const uint32_t due = framesTaken - kLag;
  // The picks are made once per group and kept in outputPicks for the four calls that follow.
  if (due % kGroup == 0) {
    const GroupPlan groupPlan = BuildGroupPlan(sequence, plan, firstFrame + due,
                                               settings.invertPolarity, PlanVariant::IvtcManual);
    OutputPicks(groupPlan, settings.outputMode, outputPicks);
    outputIndex = 0;
  }
  const uint8_t pick = outputPicks[outputIndex];
  // Positions count from the group's first frame, which lies in slot groupBase. For the group
  // starting at frame 10 groupBase is 1, so pick 0x32 takes the top field from slot 4 (frame 13)
  // and the bottom field from slot 3 (frame 12). The fourth picture comes after position 0 has
  // been overwritten, the fifth after position 1 too, so their picks must point further on.
  const int topSlot = ((pick >> 4) + groupBase) % kSlots;
  const int bottomSlot = ((pick & 15) + groupBase) % kSlots;
  WeaveInto(BottomUpPlanesOf(*activation->destination, host, videoMode), slots[topSlot].data,
            slots[bottomSlot].data);
  if (++outputIndex == kGroup) {
    outputIndex = 0;
    // The base runs 0, 5, 1, 6 and so on, which is the slot writeSlot gave to each group's first
    // frame.
    groupBase = static_cast<uint8_t>((groupBase + kGroup) % kSlots);
  }
  ++framesTaken;
}

// Planes go back to back into the slot, each from its bottom row up, rows packed.
void TOVRA_IVTC_Manual::StoreSource(const FramePlanes& source, uint8_t* slot) const {
  for (int plane = 0; plane < planeCount; ++plane) {
    const PlaneShape& stored = storedShape[plane];
    const auto rowBytes = static_cast<size_t>(std::max(stored.rowBytes, 0));
    for (int32_t row = 0; row < stored.rows; ++row) {
      std::memcpy(slot, source.data[plane] + source.pitch[plane] * row, rowBytes);
      slot += rowBytes;
    }
  }
}

// Rows at even distance from the bottom row form the bottom field, the others the top field.
void TOVRA_IVTC_Manual::WeaveInto(const FramePlanes& destination, const uint8_t* topSlot,
                                  const uint8_t* bottomSlot) const {
  // Offsets into the slot use the stored sizes while the copy uses the common ones, so with a
  // smaller destination each row and plane is still found where StoreSource put it.
  size_t planeStart = 0;
  for (int plane = 0; plane < planeCount; ++plane) {
    const auto storedRow = static_cast<size_t>(std::max(storedShape[plane].rowBytes, 0));
    const auto rowBytes = static_cast<size_t>(std::max(shape[plane].rowBytes, 0));
    // Rows go in pairs, one of each field; with an odd count the last row is not written.
    for (int32_t pair = 0; pair < shape[plane].rows / 2; ++pair) {
      for (int32_t row = 2 * pair; row <= 2 * pair + 1; ++row) {
        const uint8_t* field = (row % 2 == 0) ? bottomSlot : topSlot;
        std::memcpy(destination.data[plane] + destination.pitch[plane] * row,
                    field + planeStart + storedRow * static_cast<size_t>(row), rowBytes);
      }
    }
    planeStart += Bytes(storedShape[plane]);
  }
}

void TOVRA_IVTC_Manual::DescribeSettings(char* buffer, int maxLength) {
  FormatSettings(buffer, maxLength, " Inverse polarity : %s%s File : %s",
                 settings.invertPolarity ? "On" : "Off",
                 settings.outputMode == Progressive ? " Progressive" : " Telecine",
                 settings.fileName);
}

void TOVRA_IVTC_Manual::WriteScriptLine(char* buffer, int maxLength) {
  // The arguments stand in the order in which Config reads them. The escaped path is a temporary
  // that lasts only until this call ends.
  FormatSettings(buffer, maxLength, "Config(%d, %d, \"%s\")", settings.invertPolarity ? 1 : 0,
                 settings.outputMode, EscapePath(settings.fileName).text);
}

void TOVRA_IVTC_Manual::Config(const ScriptValue* arguments, int count) {
  settings.invertPolarity = ScriptFlag(arguments, count, 0);
  // The number is kept as given; OutputPicks treats whatever differs from Progressive as telecine.
  settings.outputMode = ScriptLow8(arguments, count, 1);
  ScriptPath(arguments, count, 2, settings.fileName);
}
