/*
 * Allocates pictures with controlled pitch and alignment, and checks later whether anything wrote
 * outside their rows. Both public layout constructors end in Allocate, which places each plane in
 * its own byte vector between guards and records where the top row lies. Fills, copies and
 * comparisons then reach picture bytes through Row, so they work for either pitch sign and leave
 * padding and guards alone. GuardsIntact and PaddingIntact rescan the bytes Allocate filled, using
 * the same firstByte, span and pitch.
 */
#include "host/frame_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/pixel_formats.h"

namespace tovra {
namespace {

constexpr uint8_t kPaddingValue = 0xC3;

// A plane with no rows rejects every y. Columns are not checked here; Pixel32 and SetPixel32 test
// x themselves.
void CheckPlane(const Frame& frame, int plane, int32_t y) {
  if (plane < 0 || plane >= frame.planeCount() || y < 0 || y >= frame.planeSize(plane).rows)
    throw std::out_of_range("plane " + std::to_string(plane) + " row " + std::to_string(y) +
                            " is outside the frame");
}

}  // namespace

bool IsKnownFormat(int32_t format) { return FindPixelFormat(format) != nullptr; }

// An unknown format counts as one plane, in step with the fallback in FormatPlaneSize.
int FormatPlaneCount(int32_t format) {
  const PixelFormatInfo* info = FindPixelFormat(format);
  return info != nullptr && info->planes == 3 ? 3 : 1;
}

PlaneSize FormatPlaneSize(int32_t format, int plane, int32_t w, int32_t h) {
  const PixelFormatInfo* info = FindPixelFormat(format);
  // Unknown formats are sized as one plane of 4 bytes per pixel: width 10 gives rows of 40 bytes.
  if (info == nullptr) return plane == 0 ? PlaneSize{w, 4 * w, h} : PlaneSize{0, 0, 0};
  if (plane > 2) return {0, 0, 0};
  const PlaneShape shape = PlaneShapeOf(*info, plane, w, h);
  return {shape.width, shape.rowBytes, shape.rows};
}

const char* FormatName(int32_t format) {
  const PixelFormatInfo* info = FindPixelFormat(format);
  return info != nullptr ? info->name : "?";
}

// With 40 row bytes and 8 of padding the pitch is 48, or -48 when bottom-up.
ptrdiff_t PlanePitch(int32_t rowBytes, const FrameSpacing& spacing) {
  const ptrdiff_t step = static_cast<ptrdiff_t>(rowBytes) + spacing.padding;
  return spacing.bottomUp ? -step : step;
}

Frame::Frame(int32_t format, int32_t width, int32_t height, FrameSpacing spacing)
    : format_(format), width_(width), height_(height) {
  ptrdiff_t pitches[3] = {0, 0, 0};
  for (int p = 0; p < FormatPlaneCount(format); ++p)
    pitches[p] = PlanePitch(FormatPlaneSize(format, p, width, height).rowBytes, spacing);
  Allocate(pitches, spacing.misalign);
}

Frame::Frame(int32_t format, int32_t width, int32_t height, const ptrdiff_t (&pitches)[3],
             int32_t misalign)
    : format_(format), width_(width), height_(height) {
  Allocate(pitches, misalign);
}

// Rows are copied one at a time because the new vector may sit differently against the 16-byte
// grid, which shifts firstByte. Guards and padding are filled afresh by Allocate, so damage to
// them in the source is not carried over.
Frame::Frame(const Frame& other)
    : Frame(other.format_, other.width_, other.height_,
            {other.planes_[0].pitch, other.planes_[1].pitch, other.planes_[2].pitch},
            other.misalign_) {
  for (int p = 0; p < planeCount(); ++p) {
    const PlaneSize size = planeSize(p);
    for (int32_t y = 0; y < size.rows; ++y)
      std::memcpy(Row(p, y), other.Row(p, y), static_cast<size_t>(size.rowBytes));
  }
}

Frame& Frame::operator=(const Frame& other) {
  // The copy is complete before the move, so a failed allocation leaves this frame unchanged.
  // Moving hands over each vector's heap block, which keeps the top pointers valid.
  if (this != &other) *this = Frame(other);
  return *this;
}

void Frame::Allocate(const ptrdiff_t (&pitches)[3], int32_t misalign) {
  if (width_ < 0 || height_ < 0) throw std::invalid_argument("negative frame size");
  if (misalign < 0 || misalign > 15) throw std::invalid_argument("misalign must be 0..15");
  misalign_ = misalign;
  for (int p = 0; p < planeCount(); ++p) {
    const PlaneSize size = planeSize(p);
    const ptrdiff_t pitch = pitches[p];
    const size_t step = static_cast<size_t>(std::abs(pitch));
    // With at most one row the pitch never leads to another row, so any value is accepted then.
    if (size.rows > 1 && step < static_cast<size_t>(size.rowBytes))
      throw std::invalid_argument("pitch shorter than a row");
    PlaneStorage& plane = planes_[p];
    plane.pitch = pitch;
    plane.span = size.rows == 0 ? 0
                                : step * static_cast<size_t>(size.rows - 1) +
                                      static_cast<size_t>(size.rowBytes);
    // One pass clears the rows; only the guards and the padding are filled after it.
    plane.bytes.assign(2 * kGuardBytes + 16 + static_cast<size_t>(misalign) + plane.span, 0);
    // The lowest row starts `misalign` bytes past a 16-byte boundary, with a full guard before.
    const auto base = reinterpret_cast<uintptr_t>(plane.bytes.data());
    // Distance to the first 16-byte boundary that leaves a full guard in front. If base is 8 past
    // a boundary, base + 64 is too, so 8 more bytes make 72; the outer % 16 turns a shift of 16
    // into 0 when the address is already aligned.
    const size_t aligned = kGuardBytes + ((16 - (base + kGuardBytes) % 16) % 16);
    plane.firstByte = aligned + static_cast<size_t>(misalign);
    uint8_t* lowest = plane.bytes.data() + plane.firstByte;
    std::memset(plane.bytes.data(), kGuardValue, plane.firstByte);
    // The shift above takes at most 15 of the 16 slack bytes, so at least 65 bytes remain behind
    // the span. All of them become guard.
    std::memset(lowest + plane.span, kGuardValue,
                plane.bytes.size() - plane.firstByte - plane.span);
    plane.top =
        pitch >= 0 || size.rows == 0 ? lowest : lowest + step * static_cast<size_t>(size.rows - 1);
    // Rows in memory order from the lowest; all but the highest carry padding inside the span.
    for (int32_t i = 0; i < size.rows; ++i) {
      uint8_t* row = lowest + step * static_cast<size_t>(i);
      // The highest row in memory has no padding of its own: the bytes behind it already belong to
      // the guard.
      if (i + 1 < size.rows)
        std::memset(row + size.rowBytes, kPaddingValue, step - static_cast<size_t>(size.rowBytes));
    }
  }
}

uint8_t* Frame::Row(int p, int32_t y) {
  CheckPlane(*this, p, y);
  // The signed pitch does the flipping: with -48, row 2 lies 96 bytes below top in memory.
  return planes_[p].top + planes_[p].pitch * y;
}

const uint8_t* Frame::Row(int p, int32_t y) const {
  CheckPlane(*this, p, y);
  return planes_[p].top + planes_[p].pitch * y;
}

uint32_t Frame::Pixel32(int32_t x, int32_t y) const {
  if (x < 0 || x >= width_) throw std::out_of_range("pixel outside the frame");
  const uint8_t* pixel = Row(0, y) + 4 * x;
  // Built byte by byte, lowest first, so the result does not depend on the machine's byte order or
  // on alignment.
  return uint32_t{pixel[0]} | uint32_t{pixel[1]} << 8 | uint32_t{pixel[2]} << 16 |
         uint32_t{pixel[3]} << 24;
}

void Frame::SetPixel32(int32_t x, int32_t y, uint32_t value) {
  if (x < 0 || x >= width_) throw std::out_of_range("pixel outside the frame");
  uint8_t* pixel = Row(0, y) + 4 * x;
  for (int i = 0; i < 4; ++i) pixel[i] = static_cast<uint8_t>(value >> (8 * i));
}

void Frame::FillPlane(int p, uint8_t value) {
  const PlaneSize size = planeSize(p);
  for (int32_t y = 0; y < size.rows; ++y)
    std::memset(Row(p, y), value, static_cast<size_t>(size.rowBytes));
}

void Frame::Fill(uint8_t value) {
  for (int p = 0; p < planeCount(); ++p) FillPlane(p, value);
}

void Frame::FillRandom(uint32_t seed) {
  // The generator advances once per picture byte and never for padding, so equal seed, format and
  // size give equal pictures whatever the spacing.
  uint32_t state = seed * 2654435761u + 0x9E3779B9u;
  for (int p = 0; p < planeCount(); ++p) {
    const PlaneSize size = planeSize(p);
    for (int32_t y = 0; y < size.rows; ++y) {
      uint8_t* row = Row(p, y);
      for (int32_t i = 0; i < size.rowBytes; ++i) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        row[i] = static_cast<uint8_t>(state >> 11);
      }
    }
  }
}

bool Frame::FirstDifference(const Frame& other, int* plane, int32_t* column, int32_t* y) const {
  auto report = [&](int p, int32_t c, int32_t r) {
    if (plane != nullptr) *plane = p;
    if (column != nullptr) *column = c;
    if (y != nullptr) *y = r;
    return true;
  };
  // A mismatch in format or size reports -1 for all three positions, since rows of different
  // shapes cannot be compared.
  if (format_ != other.format_ || width_ != other.width_ || height_ != other.height_)
    return report(-1, -1, -1);
  for (int p = 0; p < planeCount(); ++p) {
    const PlaneSize size = planeSize(p);
    for (int32_t r = 0; r < size.rows; ++r) {
      const uint8_t* a = Row(p, r);
      const uint8_t* b = other.Row(p, r);
      for (int32_t c = 0; c < size.rowBytes; ++c)
        if (a[c] != b[c]) return report(p, c, r);
    }
  }
  return false;
}

bool Frame::SamePicture(const Frame& other) const {
  return !FirstDifference(other, nullptr, nullptr, nullptr);
}

bool Frame::GuardsIntact() const {
  for (int p = 0; p < planeCount(); ++p) {
    const PlaneStorage& plane = planes_[p];
    // This stretch includes the alignment slack and the misalign bytes, which Allocate also filled
    // with the guard value.
    for (size_t i = 0; i < plane.firstByte; ++i)
      if (plane.bytes[i] != kGuardValue) return false;
    for (size_t i = plane.firstByte + plane.span; i < plane.bytes.size(); ++i)
      if (plane.bytes[i] != kGuardValue) return false;
  }
  return true;
}

bool Frame::PaddingIntact() const {
  for (int p = 0; p < planeCount(); ++p) {
    const PlaneStorage& plane = planes_[p];
    const PlaneSize size = planeSize(p);
    const size_t step = static_cast<size_t>(std::abs(plane.pitch));
    const uint8_t* lowest = plane.bytes.data() + plane.firstByte;
    // Every row but the highest in memory has its padding inside the span.
    for (int32_t i = 0; i + 1 < size.rows; ++i) {
      const uint8_t* padding = lowest + step * static_cast<size_t>(i) + size.rowBytes;
      // The subtraction cannot wrap: this loop only runs for planes of two or more rows, where
      // Allocate refused a pitch shorter than a row.
      for (size_t b = 0; b < step - static_cast<size_t>(size.rowBytes); ++b)
        if (padding[b] != kPaddingValue) return false;
    }
  }
  return true;
}

}  // namespace tovra
