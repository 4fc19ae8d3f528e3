/*
 * Joins segment files either by remuxing packets through libavformat or by copying bytes. In the
 * encoded path the first file sets up the output stream and its header, and later files must match
 * its codec parameters; a running frame count turns into the timestamp offset of each file and
 * paces the sound. Y4M and raw files go through an OutputFile in chunks, with repeated Y4M headers
 * left out. Encoded output is moved to its final name only after the trailer is written.
 */
#include "tovra/io/segment_join.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

#include "tovra/io/video_decoder.h"
#include "tovra/io/video_file.h"
#include "tovra/io/video_stream.h"

namespace tovra {

namespace {

constexpr size_t kCopyChunk = 1 << 20;

// Closes the input on every way out, exceptions included; a null context is accepted, so a failed
// open needs no special case.
struct InputContext {
  AVFormatContext* context = nullptr;
  ~InputContext() { avformat_close_input(&context); }
};

// The file handle hangs off the context, so it has to be closed before the context is freed;
// `opened` tells whether there is one to close.
struct OutputContext {
  AVFormatContext* context = nullptr;
  bool opened = false;
  ~OutputContext() {
    if (!context) return;
    if (opened) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};

// One output header serves all segments, so the setup data in extradata must be identical too. The
// sizes are compared first, which lets one length serve both sides of the memcmp.
bool SameParameters(const AVCodecParameters& a, const AVCodecParameters& b) {
  return a.codec_id == b.codec_id && a.width == b.width && a.height == b.height &&
         a.format == b.format && a.extradata_size == b.extradata_size &&
         (a.extradata_size == 0 || std::memcmp(a.extradata, b.extradata, a.extradata_size) == 0);
}

// Writes the joined file under `temporary` and returns the video packets of each file, taking one
// packet as one frame. The caller renames or removes the temporary file.
std::vector<int64_t> JoinEncoded(const std::vector<std::string>& files, const std::string& output,
                                 const std::string& temporary, AudioStreams* sound) {
  std::vector<int64_t> counts;
  OutputContext out;
  AVStream* outStream = nullptr;
  AVCodecParameters* firstParameters = nullptr;
  AVRational frameTime{0, 1};
  int64_t framesBefore = 0;
  AVPacket* packet = av_packet_alloc();
  if (!packet) throw OutputError("out of memory");
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packetOwner(
      packet, [](AVPacket* p) { av_packet_free(&p); });
  std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)> parametersOwner(
      nullptr, [](AVCodecParameters* p) { avcodec_parameters_free(&p); });

  for (const std::string& file : files) {
    InputContext in;
    int result = avformat_open_input(&in.context, file.c_str(), nullptr, nullptr);
    if (result < 0) throw InputError(file + ": " + AvErrorText(result));
    if (avformat_find_stream_info(in.context, nullptr) < 0)
      throw InputError(file + ": cannot read stream information");
    const int index = av_find_best_stream(in.context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) throw InputError(file + ": no video stream");
    AVStream* inStream = in.context->streams[index];
    if (!outStream) {
      // The container is guessed from the final name, not from the temporary one the data is
      // written to.
      const AVOutputFormat* format = av_guess_format(nullptr, output.c_str(), nullptr);
      if (!format) throw OutputError("cannot tell the output format of " + output);
      if (avformat_alloc_output_context2(&out.context, format, nullptr, temporary.c_str()) < 0)
        throw OutputError("cannot set up " + output);
      // The same segments always join into the same bytes.
      out.context->flags |= AVFMT_FLAG_BITEXACT;
      outStream = avformat_new_stream(out.context, nullptr);
      if (!outStream || avcodec_parameters_copy(outStream->codecpar, inStream->codecpar) < 0)
        throw OutputError("cannot set up " + output);
      // A codec tag belongs to its container; zero lets the output's muxer choose its own.
      outStream->codecpar->codec_tag = 0;
      // Only a wish: writing the header may change the time base, so the offset and the timestamps
      // below read it from outStream afterwards.
      outStream->time_base = inStream->time_base;
      outStream->avg_frame_rate = inStream->avg_frame_rate;
      outStream->r_frame_rate = inStream->r_frame_rate;
      const AVRational rate = av_guess_frame_rate(in.context, inStream, nullptr);
      if (rate.num <= 0 || rate.den <= 0) throw InputError(file + ": its frame rate is not known");
      // Seconds per frame, the inverse of the rate: 30000/1001 becomes 1001/30000.
      frameTime = {rate.den, rate.num};
      // A copy, because the first input is closed at the end of its pass while later files are
      // still compared with it.
      parametersOwner.reset(avcodec_parameters_alloc());
      firstParameters = parametersOwner.get();
      if (!firstParameters || avcodec_parameters_copy(firstParameters, inStream->codecpar) < 0)
        throw OutputError("out of memory");
      if (avio_open(&out.context->pb, temporary.c_str(), AVIO_FLAG_WRITE) < 0)
        throw OutputError("cannot create " + output);
      out.opened = true;
      // Has to come before the header, which fixes the set of streams in the output.
      if (sound) sound->AddTo(out.context);
      if ((result = avformat_write_header(out.context, nullptr)) < 0)
        throw OutputError("cannot write " + output + ": " + AvErrorText(result));
    } else if (!SameParameters(*firstParameters, *inStream->codecpar)) {
      throw InputError(file + ": encoded unlike the first segment; the segments cannot be joined");
    }
    // With 250 frames before at 25 per second and a time base of 1/12800, the offset is 128000.
    const int64_t offset = av_rescale_q(framesBefore, frameTime, outStream->time_base);
    int64_t packets = 0;
    while ((result = av_read_frame(in.context, packet)) >= 0) {
      if (packet->stream_index != index) {
        av_packet_unref(packet);
        continue;
      }
      // Rescaled first, because the offset is in units of the output's time base.
      av_packet_rescale_ts(packet, inStream->time_base, outStream->time_base);
      if (packet->pts != AV_NOPTS_VALUE) packet->pts += offset;
      if (packet->dts != AV_NOPTS_VALUE) packet->dts += offset;
      packet->stream_index = outStream->index;
      // The byte position in the input means nothing in the output; -1 marks it unknown.
      packet->pos = -1;
      ++packets;
      // Takes over the packet's reference and leaves the packet blank, so it can be read into
      // again without an unref here.
      if ((result = av_interleaved_write_frame(out.context, packet)) < 0)
        throw OutputError("cannot write " + output + ": " + AvErrorText(result));
      // Sound is written up to the end of the picture so far: 50 frames at 25 per second give
      // 2000000 microseconds.
      if (sound) sound->WriteUntil(av_rescale_q(framesBefore + packets, frameTime, {1, 1000000}));
    }
    // The loop stops on any error; only the end of the file is a normal stop.
    if (result != AVERROR_EOF) throw InputError(file + ": cannot read: " + AvErrorText(result));
    counts.push_back(packets);
    framesBefore += packets;
  }
  if (out.context) {
    if (sound) sound->Finish(av_rescale_q(framesBefore, frameTime, {1, 1000000}));
    const int result = av_write_trailer(out.context);
    if (result < 0) throw OutputError("cannot write " + output + ": " + AvErrorText(result));
    avio_closep(&out.context->pb);
    out.opened = false;
  }
  return counts;
}

// Copies `file` from byte `from` on into `out`.
void CopyBytes(const std::string& file, std::streamoff from, OutputFile& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw InputError("cannot open " + file);
  in.seekg(from);
  std::vector<char> buffer(kCopyChunk);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually comes up short and sets the fail state, yet gcount still tells how
    // many bytes arrived, so they are written before the loop ends.
    const std::streamsize got = in.gcount();
    if (got > 0) out.Write(buffer.data(), static_cast<size_t>(got));
  }
  if (in.bad()) throw InputError("cannot read " + file);
}

// The length of the Y4M header line of `file`, line feed included.
std::streamoff Y4mHeaderLength(const std::string& file, std::string& header) {
  std::ifstream in(file, std::ios::binary);
  if (!in || !std::getline(in, header) || header.rfind("YUV4MPEG2 ", 0) != 0)
    throw InputError(file + ": not a Y4M file");
  // getline drops the line feed, hence the 1: a header of 60 characters puts the first frame at
  // byte 61.
  return static_cast<std::streamoff>(header.size() + 1);
}

}  // namespace

std::vector<int64_t> JoinSegmentFiles(const std::vector<std::string>& files,
                                      const std::string& output, OutputKind kind,
                                      std::unique_ptr<AudioStreams> sound) {
  if (files.empty()) throw InputError("no segment files to join");
  if (IsEncodedOutput(kind)) {
    const std::string temporary = TemporaryNameFor(output);
    try {
      std::vector<int64_t> counts = JoinEncoded(files, output, temporary, sound.get());
      MoveIntoPlace(temporary, output);
      return counts;
    } catch (...) {
      // Reached when joining or renaming fails; the partial file goes and the caller still gets
      // the original exception.
      std::remove(temporary.c_str());
      throw;
    }
  }
  OutputFile out(output);
  // The byte copy below does not count frames, so the entries stay at -1.
  std::vector<int64_t> counts(files.size(), -1);
  std::string firstHeader;
  for (size_t i = 0; i < files.size(); ++i) {
    std::streamoff from = 0;
    if (kind == OutputKind::Y4m) {
      std::string header;
      const std::streamoff length = Y4mHeaderLength(files[i], header);
      if (i == 0)
        firstHeader = header;
      else if (header != firstHeader)
        throw InputError(files[i] + ": its Y4M header differs from the first segment's");
      // The first file is copied from byte 0 and brings the header for the whole output.
      if (i > 0) from = length;
    }
    CopyBytes(files[i], from, out);
  }
  out.Commit();
  return counts;
}

}  // namespace tovra
