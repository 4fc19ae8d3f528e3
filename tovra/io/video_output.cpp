/*
 * Picks a sink from the output name and opens it. OutputKindOf turns the name into a kind, and
 * OpenOutput builds the matching Y4M, raw, encoder or discarding sink. A .y4m file whose chain
 * format Y4M cannot carry gets a ConvertingSink in front of the writer, while standard output
 * falls back to raw frames in the same situation. Either departure is reported through the
 * caller's note.
 */
#include "tovra/io/video_output.h"

#include <algorithm>

#include "platform/frame_records.h"
#include "tovra/io/raw_video.h"
#include "tovra/io/video_convert.h"
#include "tovra/io/video_encoder.h"
#include "tovra/io/y4m_header.h"
#include "tovra/io/y4m_writer.h"

namespace tovra {

namespace {

std::string Extension(const std::string& name) {
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  // A dot before the last slash belongs to a directory: "takes.v2/clip" has no extension. A name
  // ending in a dot gives an empty one, which no output kind matches.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = name.substr(dot + 1);
  // The unsigned char parameter matters, as std::tolower is undefined for negative char values.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// Takes frames and drops them, so a run can go through its whole chain without storing a result.
class DiscardSink final : public VideoSink {
 public:
  void Write(const Frame&) override {}
  void Finish() override {}
  std::string Kind() const override { return "null"; }
};

// Converts chain frames into the format the inner sink stores.
class ConvertingSink final : public VideoSink {
 public:
  ConvertingSink(std::unique_ptr<VideoSink> inner, const StreamInfo& stored, ColorInfo color)
      : inner_(std::move(inner)),
        stored_(stored),
        color_(color),
        converted_(stored.format, stored.width, stored.height) {}
  // The same buffer is refilled on each call, so the inner sink must be done with the frame, or
  // have copied it, by the time its Write returns.
  void Write(const Frame& frame) override {
    converter_.Convert(AvPictureOf(frame), color_, converted_);
    inner_->Write(converted_);
  }
  void Finish() override { inner_->Finish(); }
  std::string Kind() const override { return inner_->Kind(); }

 private:
  std::unique_ptr<VideoSink> inner_;
  StreamInfo stored_;
  ColorInfo color_;
  Frame converted_;  // written again for every frame
  FrameConverter converter_;
};

// The Y4M format nearest to a chain format Y4M cannot carry.
int32_t Y4mFormatFor(int32_t format) {
  // The choices never reduce chroma resolution: RGB goes to 4:4:4, packed 4:2:2 to planar 4:2:2,
  // and 4:1:0 up to 4:2:0. The default returns the format unchanged, so another format that Y4M
  // cannot carry would need its own case here.
  switch (format) {
    case XRGB8888:
      return YUV444Planar;
    case YUYV:
    case UYVY:
      return YUV422Planar;
    case YUV410Planar:
      return YUV420Planar;
    default:
      return format;
  }
}

std::unique_ptr<VideoSink> OpenY4m(const std::string& name, const StreamInfo& info,
                                   std::string* note) {
  if (Y4mCarries(info.format)) return std::make_unique<Y4mSink>(name, info);
  StreamInfo stored = info;
  stored.format = Y4mFormatFor(info.format);
  // These tokens describe the original format and would contradict the converted frames.
  stored.y4mTokens.clear();
  if (note)
    *note = std::string("Y4M cannot carry ") + ChainFormatName(info.format) + "; writing " +
            ChainFormatName(stored.format);
  // The inner sink is told the stored format, while the colour information comes from the incoming
  // stream, whose pixels it describes.
  return std::make_unique<ConvertingSink>(std::make_unique<Y4mSink>(name, stored), stored,
                                          ColorInfo{info.colorSpace, info.colorRange});
}

}  // namespace

std::optional<OutputKind> OutputKindOf(const std::string& name) {
  // The two special names must match exactly and are tested before the extension. "null.mkv" is
  // therefore a Matroska file, and "clip.MKV" is one too because Extension lowers the case.
  if (name == "-") return OutputKind::StandardOutput;
  if (name == "null") return OutputKind::Discard;
  const std::string extension = Extension(name);
  if (extension == "y4m") return OutputKind::Y4m;
  if (extension == "raw" || extension == "yuv" || extension == "rgb") return OutputKind::Raw;
  if (extension == "mkv") return OutputKind::Ffv1Matroska;
  if (extension == "avi") return OutputKind::Ffv1Avi;
  if (extension == "mp4") return OutputKind::H264Mp4;
  return std::nullopt;
}

// Written by hand, so it has to be updated together with the extensions in OutputKindOf.
std::string OutputKindList() {
  return ".y4m, .raw/.yuv/.rgb, .mkv or .avi (FFV1), .mp4 (H.264), - (standard output) or null";
}

bool IsEncodedOutput(OutputKind kind) {
  return kind == OutputKind::Ffv1Matroska || kind == OutputKind::Ffv1Avi ||
         kind == OutputKind::H264Mp4;
}

const char* SoundContainerOf(OutputKind kind) {
  switch (kind) {
    case OutputKind::Ffv1Matroska:
      return "matroska";
    case OutputKind::Ffv1Avi:
      return "avi";
    case OutputKind::H264Mp4:
      return "mp4";
    default:
      return nullptr;
  }
}

// The note is written only when the frames are stored differently from what the name suggests;
// otherwise it is left untouched, so the caller should pass it in empty. For outputs without an
// encoder, the sound passed in is simply destroyed on return.
std::unique_ptr<VideoSink> OpenOutput(const std::string& name, const StreamInfo& info,
                                      std::string* note, const EncoderSettings& encoder,
                                      std::unique_ptr<AudioStreams> sound) {
  const std::optional<OutputKind> kind = OutputKindOf(name);
  if (!kind) throw OutputError("cannot tell the output format of " + name);
  switch (*kind) {
    case OutputKind::Y4m:
      return OpenY4m(name, info, note);
    case OutputKind::StandardOutput:
      // Unlike a .y4m file, standard output is not converted: a format Y4M cannot carry is sent as
      // raw frames without a header, and the reader has to know their shape.
      if (Y4mCarries(info.format)) return std::make_unique<Y4mSink>(name, info);
      if (note)
        *note = std::string("writing raw ") + ChainFormatName(info.format) +
                " frames to standard output (Y4M cannot carry them)";
      return std::make_unique<RawSink>(name);
    case OutputKind::Raw:
      return std::make_unique<RawSink>(name);
    case OutputKind::Ffv1Matroska:
      return std::make_unique<EncoderSink>(name, EncodedKind::Ffv1Matroska, info, encoder,
                                           std::move(sound));
    case OutputKind::Ffv1Avi:
      return std::make_unique<EncoderSink>(name, EncodedKind::Ffv1Avi, info, encoder,
                                           std::move(sound));
    case OutputKind::H264Mp4:
      return std::make_unique<EncoderSink>(name, EncodedKind::H264Mp4, info, encoder,
                                           std::move(sound));
    case OutputKind::Discard:
      return std::make_unique<DiscardSink>();
  }
  // Each enumerator returns above, so this is reached only by a value outside the enumeration.
  return nullptr;
}

}  // namespace tovra
