// The tovra program as users run it: the demo, real encoded video through Remove Frames, Y4M in
// and out unchanged, raw RGB through Wide Screen at every pitch and host version, scripts, and
// the one-line messages and exit codes of the usual mistakes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "host/tovra_host.h"
#include "platform/frame_records.h"
#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using namespace tovra;

using Outcome = tovra::testing::ProgramOutcome;
using tovra::testing::HaveFfmpeg;
using tovra::testing::ReadAll;
using tovra::testing::WriteAll;

// Gives each test a scratch directory and two ways to start programs in it. Tovra() builds a shell
// command and hands back exit code, standard output and standard error, and Ffmpeg() makes encoded
// inputs. The tests then judge what a user would see: those three results, plus the files left in
// the directory, read whole or probed through libavformat.
class TovraProgram : public tovra::testing::ScratchDirectoryTest {
 protected:
  // Runs tovra in the test's directory; `arguments` are shell words. Standard input is the
  // file `input`, or a pipe from it.
  Outcome Tovra(const std::string& arguments, const std::string& input = "/dev/null",
                bool throughPipe = false) const {
    // The program's path and the input file are put in single quotes, but `arguments` goes to the
    // shell as it stands. A test therefore quotes filter names and Config texts itself, and
    // neither path may hold a single quote.
    const std::string program = "'" TOVRA_PROGRAM_PATH "' " + arguments;
    // Through `cat`, standard input is a pipe with no known length and no seeking; with `<` it is
    // the file itself. The shell gives a pipeline the exit status of its last command, so the code
    // returned is tovra's and not that of `cat`.
    return Capture(throughPipe ? "cat '" + input + "' | " + program
                               : program + " < '" + input + "'");
  }
  // The -y lets ffmpeg overwrite without asking, which matters because nobody answers a prompt
  // here. Callers wrap this in ASSERT_TRUE, so a clip that could not be made ends the test before
  // tovra runs on it.
  bool Ffmpeg(const std::string& arguments) const {
    return Shell("ffmpeg -v error -y " + arguments) == 0;
  }
};

// Packets of the video stream, its frame rate, codec, pixel format and field order, as
// libavformat reads the file back.
struct Probe {
  // Stays -1 when the file cannot be opened or has no video stream, and starts from 0 once a
  // stream is found. An unreadable output thus looks different from one with an empty stream.
  int64_t packets = -1;
  AVRational rate{0, 1};
  AVCodecID codec = AV_CODEC_ID_NONE;
  // Kept as an int because codecpar->format is one; it holds an AVPixelFormat for video, and -1
  // equals AV_PIX_FMT_NONE.
  int pixelFormat = -1;
  AVFieldOrder fieldOrder = AV_FIELD_UNKNOWN;
  char firstFrameOrder = '?';  // as the decoded first frame says it: 'p', 't' or 'b'
};

// Decodes the first frame of `stream` for the field order it carries (H.264 in MP4 says it per
// picture, not in the stream's parameters).
char FirstFrameOrder(AVFormatContext* format, int stream) {
  const AVCodecParameters* parameters = format->streams[stream]->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  // An unknown codec leaves `codec` null. The condition below tests it before use, so that case
  // falls through to the frees and returns '?'.
  AVCodecContext* codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // '?' is both the answer for "no frame decoded" and the sign that keeps the loop below going.
  char order = '?';
  if (codec && avcodec_parameters_to_context(codec, parameters) >= 0 &&
      avcodec_open2(codec, decoder, nullptr) >= 0) {
    bool sent = true;
    // Each pass feeds one packet of the wanted stream and then asks for one frame. A decoder that
    // reorders pictures may take several packets before it gives the first; until then
    // avcodec_receive_frame returns a negative code and the loop goes round again.
    while (order == '?' && sent) {
      sent = false;
      // Packets of other streams are read and dropped until one of ours turns up. If the file ends
      // first, `sent` stays false, which makes this the last pass.
      while (av_read_frame(format, packet) >= 0) {
        const bool ours = packet->stream_index == stream;
        // The decoder takes its own reference to the data or copies it, so the packet can be
        // released on the next line whether it was sent or not.
        if (ours) avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        if (ours) {
          sent = true;
          break;
        }
      }
      // A null packet tells the decoder that the input is over, so it gives out pictures it was
      // holding back. Without it, a clip shorter than the decoder's delay would end as '?'.
      if (!sent) avcodec_send_packet(codec, nullptr);
      // The top_field_first flag means something only for an interlaced picture, so
      // interlaced_frame is asked first: a progressive frame is 'p' whatever the other flag says.
      if (avcodec_receive_frame(codec, frame) >= 0)
        order = !frame->interlaced_frame ? 'p' : (frame->top_field_first ? 't' : 'b');
    }
  }
  // The three free functions accept a pointer to null, so this one way out serves both a finished
  // decode and a decoder that never opened.
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  return order;
}
// Reads the container twice: once to the end to count packets, then again from the start to decode
// one frame. On any failure the fields not yet filled keep their defaults, so the caller's
// comparisons fail instead of this function.
Probe ProbeVideo(const fs::path& path) {
  Probe probe;
  AVFormatContext* format = nullptr;
  // When opening fails, libavformat has already freed the context, so returning here leaves
  // nothing to close.
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return probe;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream >= 0) {
      probe.rate = format->streams[stream]->avg_frame_rate;
      probe.codec = format->streams[stream]->codecpar->codec_id;
      probe.pixelFormat = format->streams[stream]->codecpar->format;
      probe.fieldOrder = format->streams[stream]->codecpar->field_order;
      probe.packets = 0;
      AVPacket* packet = av_packet_alloc();
      while (av_read_frame(format, packet) >= 0) {
        // One packet is taken as one encoded frame, which is what lets the tests compare this
        // count with the number of frames they expect.
        if (packet->stream_index == stream) ++probe.packets;
        av_packet_unref(packet);
      }
      av_packet_free(&packet);
      // The counting loop has left the file at its end, so it must be rewound before a frame can
      // be decoded. If the seek fails, firstFrameOrder stays '?'.
      if (av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD) >= 0)
        probe.firstFrameOrder = FirstFrameOrder(format, stream);
    }
  }
  avformat_close_input(&format);
  return probe;
}

// A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte name, so
// the width lies at byte 16 and the height at byte 20, both big-endian. Text that is too short or
// has another signature gives {0, 0}, which no expected size equals.
std::pair<uint32_t, uint32_t> PngSize(const std::string& png) {
  // Each byte goes through uint8_t first because plain char may be signed: a byte of 0xD0 would
  // otherwise widen to a negative number and spoil the bits above it.
  auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(
        static_cast<uint8_t>(png[at]) << 24 | static_cast<uint8_t>(png[at + 1]) << 16 |
        static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]));
  };
  // The length is checked before anything is read, since be32(20) reaches up to byte 23.
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  return {be32(16), be32(20)};
}

// `frames` 4:2:0 frames of noise with the given Y4M interlace letter.
std::string Y4mClip(int width, int height, int frames, char interlace = 'p') {
  std::string y4m = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) +
                    " F25:1 I" + interlace + " C420jpeg\n";
  // The seed is fixed and the C++ standard defines the sequence of mt19937, so each run of the
  // tests gets the same noise.
  std::mt19937 random(7);
  // Right for even sizes only, where each chroma plane is exactly a quarter of the luma: 64x48
  // gives 3072 + 2 * 768 = 4608 bytes.
  const size_t bytes = static_cast<size_t>(width) * height * 3 / 2;
  for (int frame = 0; frame < frames; ++frame) {
    y4m += "FRAME\n";
    for (size_t i = 0; i < bytes; ++i) y4m += static_cast<char>(random() & 0xff);
  }
  return y4m;
}

// Each full group of five frames loses the one at index 3 and gives four. A rest of up to three
// frames ends before that index and is kept whole, while a rest of four loses one. For 103 frames,
// q = 20 and r = 3, so 4 * 20 + 3 = 83.
int64_t RemoveFramesCount(int64_t frames) {  // defaults 3, 1, 5
  const int64_t q = frames / 5, r = frames % 5;
  return 4 * q + (r <= 3 ? r : r - 1);
}

// The numbers hang together by the default rule of dropping one frame in five: 300 frames become
// 300 / 5 * 4 = 240. The rate is checked as the exact fraction 24000/1001, because a rounded
// 23.976 would drift over a long clip.
TEST_F(TovraProgram, DemoWrites240FramesAt24000Over1001AndAPreview) {
  const Outcome demo = Tovra("demo");
  ASSERT_EQ(demo.code, 0) << demo.err;
  EXPECT_NE(demo.out.find("300 frames in"), std::string::npos) << demo.out;
  EXPECT_NE(demo.out.find("240 frames out"), std::string::npos) << demo.out;
  const Probe probe = ProbeVideo(File("demo.mkv"));
  EXPECT_EQ(probe.packets, 240);
  EXPECT_EQ(probe.rate.num, 24000);
  EXPECT_EQ(probe.rate.den, 1001);
  EXPECT_EQ(PngSize(ReadAll(File("demo.png"))), (std::pair<uint32_t, uint32_t>{2 * 720 + 8, 480}));
  // Comparing the whole directory, and not just the two files, also catches a temporary file that
  // was left behind.
  EXPECT_EQ(Names(), (std::vector<std::string>{"demo.mkv", "demo.png"}));
}

// Dropping one frame in five must slow the rate by the same 4/5, from 30000/1001 to 24000/1001, or
// the clip's duration would change. The same input goes to Y4M and to three containers, so each
// writer has to carry both the count and the rate.
TEST_F(TovraProgram, EncodedVideoThroughRemoveFramesKeepsItsRulesInEveryOutput) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  ASSERT_TRUE(
      Ffmpeg("-f lavfi -i testsrc2=size=176x144:rate=30000/1001 -frames:v 103 "
             "-pix_fmt yuv420p -c:v libx264 in.mp4"));
  // 103 is not a multiple of five on purpose of coverage: the three frames after the last full
  // group must come out as well.
  const int64_t expected = RemoveFramesCount(103);  // 83
  const size_t frameBytes = 176 * 144 * 3 / 2;
  for (const char* output : {"out.y4m", "out.mkv", "out.avi", "out.mp4"}) {
    SCOPED_TRACE(output);
    const Outcome run = Tovra(std::string("run -q -i in.mp4 -f \"remove frames\" -o ") + output);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    if (std::string(output) == "out.y4m") {
      const std::string y4m = ReadAll(File(output));
      const std::string header = y4m.substr(0, y4m.find('\n') + 1);
      EXPECT_NE(header.find(" F24000:1001 "), std::string::npos) << header;
      // The exact size stands in for a frame count: each frame is the 6 bytes of "FRAME\n" and
      // 38016 bytes of picture, so 83 frames add 83 * 38022 bytes to the header.
      EXPECT_EQ(y4m.size(), header.size() + expected * (6 + frameBytes));
    } else {
      const Probe probe = ProbeVideo(File(output));
      EXPECT_EQ(probe.packets, expected);
      // av_cmp_q compares the values of the two fractions, so a container that stores the same
      // rate with other terms still passes.
      EXPECT_EQ(av_cmp_q(probe.rate, AVRational{24000, 1001}), 0)
          << probe.rate.num << "/" << probe.rate.den;
    }
  }
}

// With no filter the program has to hand back the header text and each sample untouched, including
// tokens it has no use for. Each clip goes once from file to file and once from standard input to
// standard output.
TEST_F(TovraProgram, EmptyChainFromY4mToY4mIsByteIdentical) {
  // Headers as other tools write them, with every kind of token kept.
  std::mt19937 random(7);
  struct Case {
    const char* header;
    // Bytes of one frame's three planes, worked out by hand per chroma format, because subsampled
    // planes round up at odd sizes.
    size_t frameBytes;
  };
  // The odd sizes are the point of several cases. 33x17 in 4:2:0 has 561 luma bytes and two chroma
  // planes of 17x9, together 867. 10x3 in 4:1:1 has 30 luma bytes and two planes of 3x3, since 10
  // / 4 rounds up to 3, together 48. Rounding down anywhere would shift the frames that follow.
  const Case cases[] = {
      {"YUV4MPEG2 W64 H48 F25:1 Ip A1:1 C420jpeg XYSCSS=420JPEG\n", 64 * 48 * 3 / 2},
      {"YUV4MPEG2 W33 H17 F30000:1001 It A10:11 C420mpeg2 XYSCSS=420MPEG2\n", 33 * 17 + 2 * 17 * 9},
      {"YUV4MPEG2 W20 H6 F24000:1001 Ib C422 XYSCSS=422\n", 20 * 6 * 2},
      {"YUV4MPEG2 W9 H4 F50:1 C444 XCOLORRANGE=LIMITED\n", 9 * 4 * 3},
      {"YUV4MPEG2 W10 H3 F1:1 C411\n", 10 * 3 + 2 * 3 * 3},
      {"YUV4MPEG2 W8 H8 F60:1 Ip Cmono\n", 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    std::string y4m = c.header;
    for (int frame = 0; frame < 3; ++frame) {
      y4m += "FRAME\n";
      for (size_t i = 0; i < c.frameBytes; ++i) y4m.push_back(static_cast<char>(random()));
    }
    WriteAll(File("in.y4m"), y4m);
    // This run adds row padding and the piped run below does not, yet both must give the same
    // bytes, so padding may not leak into the file.
    const Outcome file = Tovra("run -q -i in.y4m -o out.y4m --pitch-pad 4");
    ASSERT_EQ(file.code, 0) << file.err;
    // The comparison sits inside EXPECT_TRUE so that a failure does not print two clips of binary
    // data; the other large comparisons do the same.
    EXPECT_TRUE(ReadAll(File("out.y4m")) == y4m);
    const Outcome pipe = Tovra("run -q -i - -o -", File("in.y4m").string());
    ASSERT_EQ(pipe.code, 0) << pipe.err;
    EXPECT_TRUE(pipe.out == y4m);
  }
  // The check for ffmpeg comes only here, so the generated cases above run even on a machine
  // without it.
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  ASSERT_TRUE(
      Ffmpeg("-f lavfi -i testsrc2=size=96x64:rate=25 -frames:v 5 -pix_fmt yuv422p "
             "ffmpeg.y4m"));
  ASSERT_EQ(Tovra("run -q -i ffmpeg.y4m -o out.y4m").code, 0);
  EXPECT_TRUE(ReadAll(File("out.y4m")) == ReadAll(File("ffmpeg.y4m")));
}

// Wide Screen's rules on one XRGB8888 frame (B, G, R, X bytes, rows top first).
std::string WideScreenExpected(const std::string& frame, int width, int height, int top,
                               int bottom) {
  // Works on a copy, so a pixel that no rule touches keeps all four bytes, X included.
  std::string out = frame;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      char* pixel = &out[(static_cast<size_t>(y) * width + x) * 4];
      // Reads the byte as unsigned; with a signed char, a value of 200 would be -56 and count as
      // dark.
      const auto bright = [&](int i) { return static_cast<uint8_t>(pixel[i]) >= 32; };
      // Rows of the top band are cleared whatever they hold. In the bottom band a pixel survives
      // only if B, G and R all reach 32: (32, 32, 32) stays, (40, 40, 31) goes. That is how bright
      // subtitles live on while the band turns black. The X byte has no say.
      const bool clear =
          y < top || (y >= height - bottom && !(bright(0) && bright(1) && bright(2)));
      if (clear) std::fill(pixel, pixel + 4, '\0');
    }
  }
  return out;
}

TEST_F(TovraProgram, RawRgbThroughWideScreenFollowsItsRulesAtEveryPitchAndHost) {
  // With the bands of 2 and 3 used below, rows 0 and 1 are cleared, rows 2 to 5 pass, and rows 6
  // to 8 are judged pixel by pixel.
  constexpr int kWidth = 7, kHeight = 9, kFrames = 3;
  std::mt19937 random(11);
  std::string raw, expected;
  for (int frame = 0; frame < kFrames; ++frame) {
    // About a quarter of the bytes take any value and the rest lie from 28 to 35, half of them
    // under 32. All-random bytes would seldom land on 31 or 32, where a wrong comparison shows.
    std::string picture(kWidth * kHeight * 4, '\0');
    // Values near the threshold of 32 decide most pixels of the bottom band.
    for (char& byte : picture)
      byte = static_cast<char>(random() % 4 == 0 ? random() : 28 + random() % 8);
    raw += picture;
    // The bands 2 and 3 here must stay the same as the Config(2, 3) given to the program below.
    expected += WideScreenExpected(picture, kWidth, kHeight, 2, 3);
  }
  ASSERT_NE(expected, raw);  // the bands really change something
  WriteAll(File("in.rgb"), raw);
  // All four mixes of host version and padding must give the same bytes. The frames are xrgb8888
  // because host version 11 offers no other format, as the table of mistakes below also checks.
  for (const int host : {11, 14}) {
    for (const int pad : {0, 4}) {
      SCOPED_TRACE(::testing::Message() << "host " << host << " pad " << pad);
      const Outcome run = Tovra(
          "run -q --raw 7x9:xrgb8888 -i in.rgb -f \"wide s\" -c "
          "\"Config(2, 3)\" -o out.rgb --host-api " +
          std::to_string(host) + " --pitch-pad " + std::to_string(pad));
      ASSERT_EQ(run.code, 0) << run.err;
      EXPECT_TRUE(ReadAll(File("out.rgb")) == expected);
    }
  }
  // Without filters the raw frames pass bit-exact.
  ASSERT_EQ(Tovra("run -q --raw 7x9:rgb32 -i in.rgb -o same.raw --pitch-pad 4").code, 0);
  // No filter touches the frames here, so the random X bytes have to come back too, from rows that
  // were padded inside the program.
  EXPECT_TRUE(ReadAll(File("same.raw")) == raw);
}

// Each case must give one line on standard error, nothing on standard output, its own exit code
// and an unchanged directory. The cases share one input file, so a run that left something behind
// would also fail the cases after it.
TEST_F(TovraProgram, MistakesGiveOneLineAndTheirExitCode) {
  // An 8x4 frame in 4:2:0 has 48 bytes, so frame 0 is whole and frame 1 breaks off after 20. A run
  // that reads on past the first frame fails as truncated, so any other message shows that the
  // mistake was found earlier; some cases add --frames 1 to stay clear of the break.
  WriteAll(File("in.y4m"), "YUV4MPEG2 W8 H4 F25:1 C420jpeg\nFRAME\n" + std::string(48, 'x') +
                               "FRAME\n" + std::string(20, 'x'));
  struct Case {
    const char* arguments;
    // In this table 2 stands for a command line that cannot be accepted as written, and 1 for a
    // request that was understood but failed on a file, a module, a filter or the frames.
    int code;
    const char* message;  // the start of the line after "tovra: "
  };
  // Filter names match without regard to case and may be cut short, so "wide" and "remove" are
  // enough. "wide screen" fails because the module's own name is spelled "Wide Sreen", and the
  // message offers that spelling. The expected texts must keep it.
  const Case cases[] = {
      {"run -i in.y4m -f nosuch -o out.y4m", 2, "unknown filter 'nosuch'"},
      {"run -i in.y4m -f \"wide screen\" -o out.y4m", 2,
       "unknown filter 'wide screen' (did you mean 'Wide Sreen v2.1.0'?)"},
      {"run -i in.y4m --frames 1 -f wide -o out.y4m", 1,
       "Wide Sreen v2.1.0: refuses yuv420p frames; it accepts xrgb8888"},
      {"run -i in.y4m -f remove -c \"Config(3, 1\" -o out.y4m", 2,
       "Remove Frames v1.0.0: bad Config text 'Config(3, 1'"},
      {"run -i in.y4m -f remove -c \"Config(1, 1 , 1)\" -o out.y4m", 1,
       "Remove Frames v1.0.0: Incorrect parameters !"},
      {"run -i missing.mp4 -o out.y4m", 1, "cannot open missing.mp4: No such file or directory"},
      {"run -i in.y4m -o out.y4m", 1, "in.y4m: truncated input: frame 1 has 20 of 48 bytes"},
      {"run -i in.y4m -o out.wmv", 2, "cannot tell the output format of 'out.wmv'"},
      {"run --raw 8x4 -i in.y4m -o out.y4m", 2, "--raw wants WxH:FORMAT[:RATE]"},
      {"run -i in.y4m --format nv12 -o out.y4m", 2, "--format: unknown format 'nv12'"},
      {"run -i in.y4m -o out.y4m --host-api 11 --format yuv420p", 2,
       "--host-api 11 offers only xrgb8888 frames"},
      {"run -i in.y4m", 2, "--output is required"},
      {"run -i in.y4m -o out.y4m --module nowhere.vdf", 1, "cannot load ./nowhere.vdf"},
      {"run -i in.y4m --frames 1 -o out.y4m --preview p.png --preview-frame 5", 1,
       "--frame 5 is past the end"},
      // Encoder settings are refused before the first frame (which would fail as truncated).
      {"run -i in.y4m -o out.mkv --codec nosuch", 2, "--codec: no video encoder 'nosuch'"},
      {"run -i in.y4m -o out.mkv --codec aac", 2, "--codec: 'aac' is not a video encoder"},
      {"run -i in.y4m -o out.mp4 --codec prores_ks", 2,
       "--codec: .mp4 files cannot carry prores_ks video"},
      {"run -i in.y4m -o out.mkv --codec-opt nosuch=1", 2,
       "--codec-opt: the ffv1 encoder has no option 'nosuch'"},
      {"run -i in.y4m -o out.mkv --codec libx264 --codec-opt g=abc", 2,
       "--codec-opt: bad value 'abc' for the libx264 option 'g'"},
      {"run -i in.y4m -o out.mkv --crf 20", 2, "--crf: the ffv1 encoder has no option 'crf'"},
      {"run -i in.y4m -o out.mp4 --preset nosuch", 2, "the libx264 encoder refuses these settings"},
      {"run -i in.y4m -o out.mkv --codec-opt g", 2, "--codec-opt wants KEY=VALUE, not 'g'"},
      {"run -i in.y4m -o out.y4m --codec ffv1", 2,
       "--codec, --crf, --preset, --codec-opt and --threads apply to .mkv, .avi and .mp4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome outcome = Tovra(c.arguments);
    EXPECT_EQ(outcome.code, c.code);
    // rfind with position 0 can match only at the very start, so this asks whether the line begins
    // with the message without searching the rest. The same idiom is used throughout the tests.
    EXPECT_EQ(outcome.err.rfind(std::string("tovra: ") + c.message, 0), 0u) << outcome.err;
    // A single newline means one line in all, so the pointer to --help that usage errors carry has
    // to be on that same line.
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    // A failed run leaves nothing behind, not even a temporary file.
    EXPECT_EQ(Names(), (std::vector<std::string>{"in.y4m"}));
    // Only usage errors point to the help text; it would not help a user whose file is missing or
    // cut.
    if (c.code == 2) {
      EXPECT_NE(outcome.err.find("--help"), std::string::npos) << outcome.err;
    }
  }
}

// The program first encodes whole files itself, then gets each one back cut in half, along with a
// file that is no video at all. Each must end with exit code 1, one line that starts with the
// input's name, and no output file.
TEST_F(TovraProgram, CutOrDamagedEncodedInputsGiveOneLineAndLeaveNothing) {
  std::string y4m = "YUV4MPEG2 W64 H48 F25:1 C420jpeg\n";
  std::mt19937 random(3);
  for (int frame = 0; frame < 40; ++frame) {
    y4m += "FRAME\n";
    // Noise hardly compresses, so the encoded files stay large next to their headers.
    for (int i = 0; i < 64 * 48 * 3 / 2; ++i) y4m.push_back(static_cast<char>(random()));
  }
  WriteAll(File("in.y4m"), y4m);
  std::string noise(50000, '\0');
  for (char& byte : noise) byte = static_cast<char>(random());
  WriteAll(File("noise.mkv"), noise);
  // The list of files that may exist grows with the ones the test makes itself; anything beyond it
  // at the end was left by a failed run.
  std::vector<std::string> keep = {"in.y4m", "noise.mkv"};
  for (const char* whole : {"whole.mkv", "whole.avi", "whole.mp4"}) {
    ASSERT_EQ(Tovra(std::string("run -q -i in.y4m -o ") + whole).code, 0) << whole;
    const std::string bytes = ReadAll(File(whole));
    WriteAll(File(std::string("half-") + whole), bytes.substr(0, bytes.size() / 2));
    keep.push_back(whole);
    keep.push_back(std::string("half-") + whole);
  }
  // The files were added in the order they were made, while Names() is compared as a sorted list,
  // so the order has to be put right first.
  std::sort(keep.begin(), keep.end());
  for (const char* input : {"half-whole.mkv", "half-whole.avi", "half-whole.mp4", "noise.mkv"}) {
    SCOPED_TRACE(input);
    const Outcome outcome = Tovra(std::string("run -i ") + input + " -f remove -o out.mkv");
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.err.rfind(std::string("tovra: ") + input + ": ", 0), 0u) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    // Checks that out.mkv is gone as well, even when the cut input gave some good frames before
    // the failure.
    EXPECT_EQ(Names(), keep);
  }
}

// Runs the filter twice on the same frames, once through the test host in this process and once
// through the program, and wants the same bytes. Because the filter has a lag, the program has to
// feed it past the end and shift its output back; otherwise frames would be lost or land one place
// late.
TEST_F(TovraProgram, DeinterlaceWithLagGivesEveryInputFrameInItsPlace) {
  constexpr int kWidth = 16, kHeight = 8, kFrames = 6;
  // No CPU features here, to match the --cpu none of the program's run: both sides then take the
  // same code path in the filter.
  Host host({.interfaceVersion = 14, .cpuFlags = 0, .mmxEnabled = false});
  FilterModule module(host, TOVRA_MODULE_PATH);
  const FilterDefinition* deinterlace = module.Find("Deinterlace");
  if (deinterlace == nullptr) GTEST_SKIP() << "the module has no Deinterlace yet";
  std::vector<Frame> frames;
  std::string y4m = "YUV4MPEG2 W16 H8 F25:1 C444\n";
  // The same random picture goes into the host's frame and into the Y4M text, row by row and only
  // kWidth bytes of each, so padding in the frame stays out of the file. In 4:4:4 the three planes
  // have the same size, so one loop serves them all.
  for (int n = 0; n < kFrames; ++n) {
    frames.emplace_back(YUV444Planar, kWidth, kHeight);
    frames.back().FillRandom(static_cast<uint32_t>(n + 1));
    y4m += "FRAME\n";
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < kHeight; ++y)
        y4m.append(reinterpret_cast<const char*>(frames.back().Row(p, y)), kWidth);
  }
  WriteAll(File("in.y4m"), y4m);
  std::vector<Frame> expected;
  {
    HostedFilter filter(host, *deinterlace);
    // The order matters: the settings come first because the output description, and with it the
    // lag, depends on them; Start, the frames and End follow.
    filter.CallScript("Config(5, 0, \"\")");
    const OutputDescription out =
        filter.DescribeOutput({.format = YUV444Planar, .width = kWidth, .height = kHeight});
    // If this setting had no lag, the rest would pass without testing what the test is for.
    ASSERT_EQ(out.lag, 1);
    filter.Start();
    expected = RunSequence(filter, frames);
    filter.End();
  }
  ASSERT_EQ(expected.size(), static_cast<size_t>(kFrames));
  std::string expectedY4m = "YUV4MPEG2 W16 H8 F25:1 C444\n";
  for (const Frame& frame : expected) {
    expectedY4m += "FRAME\n";
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < kHeight; ++y)
        expectedY4m.append(reinterpret_cast<const char*>(frame.Row(p, y)), kWidth);
  }
  // Guards against a filter that does nothing, which would make the comparison below pass for any
  // program that copies frames.
  ASSERT_NE(expectedY4m, y4m);
  for (const char* pad : {"0", "4"}) {
    SCOPED_TRACE(pad);
    // The Config text holds an empty string in double quotes, so it is wrapped in single quotes
    // for the shell.
    const Outcome run = Tovra(std::string("run -q -i in.y4m -f deinterlace -c 'Config(5, 0, \"\")' "
                                          "--cpu none -o out.y4m --pitch-pad ") +
                              pad);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(ReadAll(File("out.y4m")) == expectedY4m);
  }
}

TEST_F(TovraProgram, FramesLimitsAnyInputWithoutClaimingItEndedEarly) {
  std::string y4m = "YUV4MPEG2 W4 H2 F30:1 C444\n";
  // A 4x2 frame in 4:4:4 has 24 bytes, all set to one letter, so the kept frames can be read off
  // as a word.
  for (int frame = 0; frame < 10; ++frame)
    y4m += "FRAME\n" + std::string(24, static_cast<char>('a' + frame));
  WriteAll(File("in.y4m"), y4m);
  struct Case {
    const char* frames;
    const char* kept;  // the frames Remove Frames keeps, by their letters
  };
  // The limit counts input frames, before the filter. Seven frames are a to g, of which d is
  // dropped. A limit of 100 is more than the ten there are, so all are read and both d and i go.
  // The rate falls from 30 to 24 in each case.
  for (const Case& c : {Case{"3", "abc"}, Case{"7", "abcefg"}, Case{"100", "abcefghj"}}) {
    SCOPED_TRACE(c.frames);
    std::string expected = "YUV4MPEG2 W4 H2 F24:1 C444\n";
    for (const char frame : std::string(c.kept)) expected += "FRAME\n" + std::string(24, frame);
    // The pipe is connected for both inputs, but only "-" reads it. A named file and a stream of
    // unknown length must behave alike.
    for (const char* input : {"in.y4m", "-"}) {
      const Outcome run =
          Tovra(std::string("run -i ") + input + " --frames " + c.frames + " -f remove -o -",
                File("in.y4m").string(), /*throughPipe=*/true);
      ASSERT_EQ(run.code, 0) << run.err;
      // The runs leave out -q so that a warning would show up here if there were one.
      EXPECT_EQ(run.err.find("warning"), std::string::npos) << input << ": " << run.err;
      EXPECT_TRUE(run.out == expected) << input;
    }
  }
  // The demo's preview shows its last frame when the clip is shorter than the usual one.
  const Outcome demo = Tovra("demo -q --frames 10");
  ASSERT_EQ(demo.code, 0) << demo.err;
  // Ten frames are two full groups of five, which give four frames each.
  EXPECT_EQ(ProbeVideo(File("demo.mkv")).packets, 8);
  EXPECT_EQ(PngSize(ReadAll(File("demo.png"))), (std::pair<uint32_t, uint32_t>{2 * 720 + 8, 480}));
}

TEST_F(TovraProgram, VirtualDubScriptsBuildTheChain) {
  std::string y4m = "YUV4MPEG2 W4 H2 F30:1 C444\n";
  for (int frame = 0; frame < 10; ++frame)
    y4m += "FRAME\n" + std::string(24, static_cast<char>('a' + frame));
  WriteAll(File("in.y4m"), y4m);
  // The script mixes lines that build the chain with ones that do not, and its last line ends in a
  // carriage return and a newline, as on Windows, which the reader must accept.
  WriteAll(File("chain.vcf"),
           "// saved by VirtualDub\n"
           "VirtualDub.video.filters.Clear();\n"
           "VirtualDub.video.filters.Add(\"Remove Frames v1.0.0\");\n"
           "VirtualDub.audio.SetMode(0);\n"
           "VirtualDub.video.filters.instance[0].Config(0, 1 , 2);\r\n");
  const Outcome run = Tovra("run -i in.y4m --script chain.vcf -o out.y4m");
  ASSERT_EQ(run.code, 0) << run.err;
  // The note must be the first thing on standard error. It counts two of the script's five lines.
  EXPECT_EQ(
      run.err.rfind("tovra: ignored 2 lines that only set VirtualDub options; -v lists them\n", 0),
      0u)
      << run.err;
  // Every second frame, from the second: b d f h j, at 15 fps.
  std::string expected = "YUV4MPEG2 W4 H2 F15:1 C444\n";
  for (const char frame : std::string("bdfhj")) expected += "FRAME\n" + std::string(24, frame);
  EXPECT_TRUE(ReadAll(File("out.y4m")) == expected);

  // The closing bracket is missing on the second line, and the message has to name that line. The
  // two scripts after it fail for other reasons: settings for an instance that was never added,
  // and text that is no VirtualDub call.
  WriteAll(File("bad.vcf"),
           "VirtualDub.video.filters.Add(\"Remove Frames v1.0.0\");\n"
           "VirtualDub.video.filters.instance[0].Config(0, 1;\n");
  const Outcome bad = Tovra("run -i in.y4m --script bad.vcf -o out2.y4m");
  EXPECT_EQ(bad.code, 2);
  EXPECT_EQ(bad.err.rfind("tovra: bad.vcf:2: cannot read this line", 0), 0u) << bad.err;
  WriteAll(File("bad.vcf"), "VirtualDub.video.filters.instance[1].Config(0, 1 , 2);\n");
  EXPECT_EQ(Tovra("run -i in.y4m --script bad.vcf -o out2.y4m").code, 2);
  WriteAll(File("bad.vcf"), "let x = 1\n");
  EXPECT_EQ(Tovra("run -i in.y4m --script bad.vcf -o out2.y4m").code, 2);
  // The bad runs write to out2.y4m and not out.y4m, which the good run has already made, so
  // finding this file would mean that a bad script produced output.
  EXPECT_FALSE(fs::exists(File("out2.y4m")));
}

// Saved settings files as VirtualDub writes them give the frames of the explicit command line
// that means the same, with the options-only lines counted in one line.
TEST_F(TovraProgram, SavedSettingsGiveTheFramesOfTheEquivalentCommandLine) {
  std::string y4m = "YUV4MPEG2 W16 H8 F30:1 C444\n";
  for (int frame = 0; frame < 10; ++frame) {
    y4m += "FRAME\n";
    // Each frame repeats the same ramp from another starting value, so frames differ from one
    // another and a wrong choice of frame shows in the bytes.
    for (int i = 0; i < 16 * 8 * 3; ++i) y4m += static_cast<char>((i * 7 + frame * 13) % 256);
  }
  WriteAll(File("in.y4m"), y4m);
  // Fourteen lines that come before the filter lines. Adding or removing one changes both the
  // count of ignored lines and the line number of $reloadstop expected below.
  const std::string options =
      "// VirtualDub settings\n"
      "VirtualDub.audio.SetSource(1);\n"
      "VirtualDub.audio.SetMode(0);\n"
      "VirtualDub.audio.SetInterleave(1,500,1,0,0);\n"
      "VirtualDub.audio.SetClipMode(1,1);\n"
      "VirtualDub.audio.SetConversion(0,0,0,0,0);\n"
      "VirtualDub.audio.filters.Clear();\n"
      "VirtualDub.video.SetMode(3);\n"
      "VirtualDub.video.SetSmartRendering(0);\n"
      "VirtualDub.video.SetPreserveEmptyFrames(0);\n"
      "VirtualDub.video.SetCompression(0x64697678,0,10000,0);\n"
      "VirtualDub.video.SetCompData(2,\"AAA=\");\n"
      "VirtualDub.video.filters.BeginUpdate();\n"
      "VirtualDub.video.filters.Clear();\n";
  // Seven lines that follow the filters. Their zero ranges and rates ask for no change, which is
  // why they may stand in a script whose output equals a plain command line; a real change of rate
  // is refused further down.
  const std::string ends =
      "VirtualDub.video.filters.EndUpdate();\n"
      "VirtualDub.subset.Clear();\n"
      "VirtualDub.video.SetRange(0, 0);\n"
      "VirtualDub.video.SetFrameRate2(0,0,1);\n"
      "VirtualDub.video.SetTargetFrameRate(0,1);\n"
      "VirtualDub.project.ClearTextInfo();\n"
      "$reloadstop\n";
  // In the second case the instance numbers count disabled filters too, so instance[2] is the
  // third Add. Its last SetEnabled wins, which leaves one filter running with its default
  // settings. The name explicit_ ends in an underscore because explicit is a C++ keyword.
  const struct {
    std::string filters;    // the script's filter lines
    std::string explicit_;  // the same chain on the command line
    std::string note;       // a line the script run says
  } cases[] = {
      {"VirtualDub.video.filters.Add(\"Remove Frames v1.0.0\");\n"
       "VirtualDub.video.filters.instance[0].Config(1, 2 , 3);\n",
       "-f 'remove frames' -c 'Config(1, 2 , 3)'",
       "tovra: ignored 16 lines that only set VirtualDub options; -v lists them\n"},
      // A disabled filter is left out, and its clipping of nothing is no clipping.
      {"VirtualDub.video.filters.Add(\"Remove Frames v1.0.0\");\n"
       "VirtualDub.video.filters.instance[0].Config(0, 1 , 2);\n"
       "VirtualDub.video.filters.instance[0].SetEnabled(false);\n"
       "VirtualDub.video.filters.Add(\"Remove Frames v1.0.0\");\n"
       "VirtualDub.video.filters.instance[1].SetClipping(0,0,0,0);\n"
       "VirtualDub.video.filters.instance[1].SetEnabled(0);\n"
       "VirtualDub.video.filters.Add(\"Remove Frames v1.0.0\");\n"
       "VirtualDub.video.filters.instance[2].SetEnabled(0);\n"
       "VirtualDub.video.filters.instance[2].SetEnabled(true);\n",
       "-f 'remove frames'", ""},
      // Wide Screen takes only 32-bit RGB: the script run converts in front of it.
      {"VirtualDub.video.filters.Add(\"Wide Sreen v2.1.0\");\n"
       "VirtualDub.video.filters.instance[0].Config(2, 2);\n",
       "-f 'wide sreen' -c 'Config(2, 2)' --auto-convert",
       "tovra: converting to 32-bit RGB, as VirtualDub does, in front of the filters that refuse "
       "their input: Wide Sreen v2.1.0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filters);
    WriteAll(File("saved.vcf"), options + c.filters + ends);
    const Outcome script = Tovra("run -i in.y4m --script saved.vcf -o script.y4m");
    ASSERT_EQ(script.code, 0) << script.err;
    // A case with an empty note passes here by itself, since find of an empty string gives
    // position 0.
    EXPECT_NE(script.err.find(c.note), std::string::npos) << script.err;
    EXPECT_EQ(script.err.find("warning"), std::string::npos) << script.err;
    const Outcome line = Tovra("run -i in.y4m " + c.explicit_ + " -o explicit.y4m");
    ASSERT_EQ(line.code, 0) << line.err;
    EXPECT_TRUE(ReadAll(File("script.y4m")) == ReadAll(File("explicit.y4m")));
  }
  // Uses the saved.vcf that the last case of the loop left behind, the one with two filter lines.
  // Reordering the cases can therefore change the numbers expected here.
  const Outcome listed = Tovra("run -i in.y4m --script saved.vcf -v -o script.y4m");
  EXPECT_NE(listed.err.find("tovra: ignored 16 lines that only set VirtualDub options:\n"
                            "tovra:   saved.vcf:1: // VirtualDub settings\n"
                            "tovra:   saved.vcf:2: VirtualDub.audio.SetSource(1);\n"),
            std::string::npos)
      << listed.err;
  EXPECT_NE(listed.err.find("tovra:   saved.vcf:23: $reloadstop\n"), std::string::npos)
      << listed.err;

  // What tovra cannot follow stops the run before a frame is read, naming the line.
  const struct {
    std::string line;
    std::string message;
  } refused[] = {
      {"VirtualDub.video.filters.Add(\"Median Filter\");",
       "tovra: refused.vcf:2: unknown filter 'Median Filter'"},
      {"VirtualDub.video.filters.instance[0].SetClipping(2,0,0);",
       "tovra: refused.vcf:2: cannot read this line"},
      {"VirtualDub.video.SetFrameRate2(-1,0,1);", "tovra: refused.vcf:2: tovra cannot honour"},
      {"VirtualDub.video.filters.instance[0].SetEnabled(2);",
       "tovra: refused.vcf:2: cannot read this line"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.line);
    WriteAll(File("refused.vcf"),
             "VirtualDub.video.filters.Add(\"Remove Frames v1.0.0\");\n" + r.line + "\n");
    // The input does not exist. A run that opened it first would say so and exit with 1, so exit
    // code 2 with the script's line proves that the script is judged before the input.
    const Outcome run = Tovra("run -i missing.y4m --script refused.vcf -o refused.y4m");
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err.rfind(r.message, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(fs::exists(File("refused.y4m")));
  }
}

// An edit list and a selection give the frames the explicit chain gives on the cut input.
TEST_F(TovraProgram, EditListsAndSelectionsGiveTheFramesOfTheCutInput) {
  // Turns letters into frames, one letter per frame, so a cut can be written as a word: "bcd" is
  // the clip of source frames 1 to 3.
  auto clip = [](const std::string& frames) {
    std::string y4m = "YUV4MPEG2 W4 H2 F30:1 C444\n";
    for (const char frame : frames) y4m += "FRAME\n" + std::string(24, frame);
    return y4m;
  };
  WriteAll(File("in.y4m"), clip("abcdefghij"));
  const std::string removeEveryThird =
      "VirtualDub.video.filters.Add(\"Remove Frames v1.0.0\");\n"
      "VirtualDub.video.filters.instance[0].Config(2, 1 , 3);\n";
  // AddRange takes a start and a count, so (1,3) and (6,3) pick bcd and ghi. SetRangeFrames takes
  // a start and an end that is left out, counted on the edited clip: (1,5) of bcdghi is cdgh.
  // SetRange trims milliseconds from both ends: at 30 fps 100 ms are 3 frames, which leaves defg,
  // and 34 ms are 1 frame.
  const struct {
    std::string lines;
    // A range may run past the source and is then cut at its end: AddRange(5,100) on ten frames
    // gives fghij.
    std::string kept;  // the source frames of the cut input
    // The filter counts its frames on the cut clip, not on the source. In the last case it sees
    // bcdfghi and drops the ones at 2 and 5, d and h; counted on the source it would pick others.
    std::string chain;
  } cases[] = {
      {"VirtualDub.subset.Clear();\nVirtualDub.subset.AddRange(1,3);\n"
       "VirtualDub.subset.AddRange(6,3);\n",
       "bcdghi", ""},
      {"VirtualDub.subset.AddRange(1,3);\nVirtualDub.subset.AddRange(6,3);\n"
       "VirtualDub.video.SetRangeFrames(1,5);\n",
       "cdgh", ""},
      {"VirtualDub.video.SetRange(100, 100);\n", "defg", ""},
      {"VirtualDub.subset.AddRange(2,4);\nVirtualDub.video.SetRange(34, 0);\n", "def", ""},
      {"VirtualDub.subset.AddRange(5,100);\nVirtualDub.video.SetRange();\n", "fghij", ""},
      // Two stretches, a selection, a filter with a clipping of nothing and a disabled filter.
      {"VirtualDub.subset.Clear();\nVirtualDub.subset.AddRange(0,4);\n"
       "VirtualDub.subset.AddRange(5,5);\nVirtualDub.video.SetRangeFrames(1,8);\n" +
           removeEveryThird +
           "VirtualDub.video.filters.instance[0].SetClipping(0,0,0,0,1);\n"
           "VirtualDub.video.filters.Add(\"Remove Frames v1.0.0\");\n"
           "VirtualDub.video.filters.instance[1].SetEnabled(false);\n",
       "bcdfghi", "-f 'remove frames' -c 'Config(2, 1 , 3)'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    WriteAll(File("cut.vcf"), c.lines);
    WriteAll(File("cut.y4m"), clip(c.kept));
    // Both sides are written by the program, so any difference comes from how the script was
    // followed.
    const Outcome script = Tovra("run -i in.y4m --script cut.vcf -o script.y4m");
    ASSERT_EQ(script.code, 0) << script.err;
    const Outcome line = Tovra("run -i cut.y4m " + c.chain + " -o explicit.y4m");
    ASSERT_EQ(line.code, 0) << line.err;
    EXPECT_TRUE(ReadAll(File("script.y4m")) == ReadAll(File("explicit.y4m")));
  }

  // A selection that ends before the end of a source of unknown length, or stretches out of
  // order, stop the run before a frame is read.
  WriteAll(File("cut.vcf"), "VirtualDub.video.SetRange(0, 100);\n");
  // The range trims 100 ms off the end, and the end of a pipe is not known before it has been
  // read. The same script line with a named file could be worked out from its length.
  const Outcome piped =
      Tovra("run -i - --script cut.vcf -o out.y4m", File("in.y4m").string(), true);
  EXPECT_EQ(piped.code, 2);
  EXPECT_EQ(piped.err.rfind("tovra: cut.vcf:1: the selection ends", 0), 0u) << piped.err;
  WriteAll(File("cut.vcf"), "VirtualDub.subset.AddRange(5,2);\nVirtualDub.subset.AddRange(0,2);\n");
  const Outcome backwards = Tovra("run -i in.y4m --script cut.vcf -o out.y4m");
  EXPECT_EQ(backwards.code, 2);
  EXPECT_EQ(backwards.err.rfind("tovra: cut.vcf:2: tovra cannot honour this line", 0), 0u)
      << backwards.err;
  EXPECT_FALSE(fs::exists(File("out.y4m")));
}

// A filter's clipping gives the frames the filter gives on the input cut by hand.
TEST_F(TovraProgram, ClippedFiltersSeeTheCutPicture) {
  // Frames of distinct bytes; `cut` keeps the insets' inside of every plane.
  struct Shape {
    std::string tag;
    // How many luma samples one chroma sample spans across and down: 2 and 2 for 4:2:0, 1 and 1
    // for 4:4:4.
    int chromaX, chromaY;
  };
  // Sample values are computed from the position in the full picture, so the clip made with insets
  // holds exactly the bytes that the full clip has inside them. With all insets 0 it is the full
  // picture.
  auto clip = [](const Shape& shape, int width, int height, int left, int top, int right,
                 int bottom) {
    const int w = width - left - right, h = height - top - bottom;
    std::string y4m = "YUV4MPEG2 W" + std::to_string(w) + " H" + std::to_string(h) + " F30:1 C" +
                      shape.tag + "\n";
    for (int frame = 0; frame < 6; ++frame) {
      y4m += "FRAME\n";
      for (int plane = 0; plane < 3; ++plane) {
        const int dx = plane ? shape.chromaX : 1, dy = plane ? shape.chromaY : 1;
        // Insets are divided down to each plane's own grid. With 2, 2, 4, 0 on 8x6 in 4:2:0 the
        // luma keeps columns 2 and 3 of rows 2 to 5, and each chroma plane keeps column 1 of rows
        // 1 and 2. This needs insets that are multiples of the chroma step.
        for (int y = top / dy; y < (top + h) / dy; ++y)
          for (int x = left / dx; x < (left + w) / dx; ++x)
            y4m += static_cast<char>(frame * 31 + plane * 71 + y * 13 + x * 5);
      }
    }
    return y4m;
  };
  const Shape yuv420{"420jpeg", 2, 2}, yuv444{"444", 1, 1};
  const std::string removeEveryThird =
      "VirtualDub.video.filters.Add(\"Remove Frames v1.0.0\");\n"
      "VirtualDub.video.filters.instance[0].Config(2, 1 , 3);\n";
  const struct {
    Shape shape;
    std::string lines;
    // In the same order as the arguments of SetClipping. They differ from the script's numbers
    // where the clipping is not precise: 3, 1, 1, 3 round down to 2, 0, 0, 2, so an 8x6 picture
    // becomes 6x4 and not 4x2.
    int left, top, right, bottom;  // the cut the explicit run gets
    std::string chain;
  } cases[] = {
      {yuv420, removeEveryThird + "VirtualDub.video.filters.instance[0].SetClipping(2,2,4,0);\n", 2,
       2, 4, 0, "-f 'remove frames' -c 'Config(2, 1 , 3)'"},
      // Not precise: rounded down to the chroma grid.
      {yuv420, removeEveryThird + "VirtualDub.video.filters.instance[0].SetClipping(3,1,1,3,0);\n",
       2, 0, 0, 2, "-f 'remove frames' -c 'Config(2, 1 , 3)'"},
      // Converted to 32-bit RGB first, then cut.
      {yuv444,
       "VirtualDub.video.filters.Add(\"Wide Sreen v2.1.0\");\n"
       "VirtualDub.video.filters.instance[0].Config(1, 1);\n"
       "VirtualDub.video.filters.instance[0].SetClipping(1,1,3,0);\n",
       1, 1, 3, 0, "-f 'wide sreen' -c 'Config(1, 1)' --auto-convert"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    WriteAll(File("in.y4m"), clip(c.shape, 8, 6, 0, 0, 0, 0));
    WriteAll(File("cut.y4m"), clip(c.shape, 8, 6, c.left, c.top, c.right, c.bottom));
    WriteAll(File("clip.vcf"), c.lines);
    const Outcome script = Tovra("run -i in.y4m --script clip.vcf -o script.y4m");
    ASSERT_EQ(script.code, 0) << script.err;
    const Outcome line = Tovra("run -i cut.y4m " + c.chain + " -o explicit.y4m");
    ASSERT_EQ(line.code, 0) << line.err;
    EXPECT_TRUE(ReadAll(File("script.y4m")) == ReadAll(File("explicit.y4m")));
  }

  // Odd insets are on the grid of the 32-bit RGB the filter is given.
  WriteAll(File("in.y4m"), clip(yuv420, 8, 6, 0, 0, 0, 0));
  WriteAll(File("clip.vcf"),
           "VirtualDub.video.filters.Add(\"Wide Sreen v2.1.0\");\n"
           "VirtualDub.video.filters.instance[0].SetClipping(1,1,3,0);\n");
  const Outcome odd = Tovra("run -i in.y4m --script clip.vcf -o odd.y4m");
  ASSERT_EQ(odd.code, 0) << odd.err;
  // 8 - 1 - 3 = 4 columns and 6 - 1 - 0 = 5 rows. A height of 5 shows that the insets were not
  // rounded to the 2x2 grid of the 4:2:0 input.
  EXPECT_EQ(ReadAll(File("odd.y4m")).rfind("YUV4MPEG2 W4 H5 ", 0), 0u);

  const struct {
    std::string clipping;
    std::string message;
  } refused[] = {
      {"SetClipping(3,0,0,0)",
       "tovra: Remove Frames v1.0.0: clip.vcf:3: SetClipping(3, 0, 0, 0) is off the 2x2 chroma "
       "grid of yuv420p frames\n"},
      {"SetClipping(4,0,4,0)",
       "tovra: Remove Frames v1.0.0: clip.vcf:3: SetClipping(4, 0, 4, 0) leaves nothing of 8x6 "
       "frames\n"},
  };
  WriteAll(File("in.y4m"), clip(yuv420, 8, 6, 0, 0, 0, 0));
  for (const auto& r : refused) {
    WriteAll(File("clip.vcf"),
             removeEveryThird + "VirtualDub.video.filters.instance[0]." + r.clipping + ";\n");
    const Outcome run = Tovra("run -i in.y4m --script clip.vcf -o refused.y4m");
    // Exit code 1 and not 2: whether the insets fit depends on the format and size of the input's
    // frames, so the script alone cannot be blamed.
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, r.message);
    EXPECT_FALSE(fs::exists(File("refused.y4m")));
  }
}

TEST_F(TovraProgram, ListDescribeAndPreviewTalkToTheModule) {
  const Outcome list = Tovra("list");
  ASSERT_EQ(list.code, 0) << list.err;
  EXPECT_NE(list.out.find("\tRemove Frames v1.0.0\tFilter to remove frames.\n"), std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find("\tWide Sreen v2.1.0\tBlack WideScreen and left subtitles.[ASM] "
                          "Optimised.\n"),
            std::string::npos)
      << list.out;

  // The last line of the output is the Config text in the filter's own form, so it can be pasted
  // back as a -c argument or into a script.
  const Outcome describe = Tovra("describe -f \"remove frames\" -c \"Config(2, 1 , 4)\"");
  ASSERT_EQ(describe.code, 0) << describe.err;
  EXPECT_EQ(describe.out,
            "filter:   Remove Frames v1.0.0\n"
            "settings: Offset : 2 Removed : 1 Period : 4\n"
            "script:   Config(2, 1 , 4)\n");

  // --frame counts the frames that leave the chain. Twelve frames in give 4 * 2 + 2 = 10 out,
  // numbered 0 to 9, so 5 exists and 10 in the run below is the first one past the end.
  const Outcome preview =
      Tovra("preview -q -i demo:interlaced --frames 12 -f remove --frame 5 -o p.png");
  ASSERT_EQ(preview.code, 0) << preview.err;
  EXPECT_EQ(PngSize(ReadAll(File("p.png"))), (std::pair<uint32_t, uint32_t>{2 * 720 + 8, 480}));
  const Outcome past =
      Tovra("preview -q -i demo:interlaced --frames 12 -f remove --frame 10 -o q.png");
  EXPECT_EQ(past.code, 1);
  EXPECT_FALSE(fs::exists(File("q.png")));
}

TEST_F(TovraProgram, VersionSaysTovraAndItsFfmpeg) {
  const Outcome version = Tovra("--version");
  ASSERT_EQ(version.code, 0) << version.err;
  // Only the major version is fixed, so a new minor release does not break the test.
  EXPECT_EQ(version.out.rfind("tovra 1.", 0), 0u) << version.out;
  EXPECT_NE(version.out.find("libavcodec "), std::string::npos) << version.out;
}

TEST_F(TovraProgram, TheUsersEncoderAndItsOptionsReachTheFile) {
  WriteAll(File("in.y4m"), Y4mClip(64, 48, 6));
  struct Case {
    const char* arguments;
    const char* output;
    AVCodecID codec;
    AVPixelFormat pixelFormat;
    // Looked for with a space on both sides, so that "keyint=12" does not match "keyint=120". This
    // can work only for x264; the other codecs leave the list empty.
    std::vector<std::string> inBitstream;  // x264 writes its settings into the stream
  };
  // The two cases without arguments pin the defaults: H.264 at crf 18 for .mp4 and FFV1 for .mkv.
  // In the third, g=12 shows up as keyint=12 and bf=0 as bframes=0, and the fast preset as subme=6
  // where the default gives 7. The ProRes case also needs a conversion, since its output is 10-bit
  // 4:2:2 while the input is 8-bit 4:2:0.
  const Case cases[] = {
      {"", "default.mp4", AV_CODEC_ID_H264, AV_PIX_FMT_YUV420P, {"crf=18.0", "subme=7"}},
      {"", "default.mkv", AV_CODEC_ID_FFV1, AV_PIX_FMT_YUV420P, {}},
      {"--codec libx264 --crf 20 --preset fast --codec-opt g=12 --codec-opt bf=0 --threads 2",
       "x264.mp4",
       AV_CODEC_ID_H264,
       AV_PIX_FMT_YUV420P,
       {"crf=20.0", "subme=6", "keyint=12", "bframes=0", "threads=2"}},
      {"--codec libx264 --crf 20", "x264.mkv", AV_CODEC_ID_H264, AV_PIX_FMT_YUV420P, {"crf=20.0"}},
      {"--codec prores_ks --codec-opt profile=hq",
       "prores.mkv",
       AV_CODEC_ID_PRORES,
       AV_PIX_FMT_YUV422P10LE,
       {}},
      {"--codec ffvhuff", "huffyuv.avi", AV_CODEC_ID_FFVHUFF, AV_PIX_FMT_YUV420P, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const Outcome run = Tovra(std::string("run -q -i in.y4m ") + c.arguments + " -o " + c.output);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Probe probe = ProbeVideo(File(c.output));
    EXPECT_EQ(probe.packets, 6);
    EXPECT_EQ(probe.codec, c.codec) << avcodec_get_name(probe.codec);
    EXPECT_EQ(probe.pixelFormat, c.pixelFormat);
    const std::string bytes = ReadAll(File(c.output));
    for (const std::string& setting : c.inBitstream)
      EXPECT_NE(bytes.find(" " + setting + " "), std::string::npos) << setting;
  }
}

// An output wrongly marked interlaced would be deinterlaced again by a player, and one wrongly
// marked progressive would show combing. The declared order therefore has to follow the chain as
// well as the input.
TEST_F(TovraProgram, TheOutputDeclaresProgressiveAfterADeinterlacerAndTheInputsOrderElse) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  // setfield only changes the label on the frames and leaves the picture as it is, so the two
  // files differ in what they declare and not in content.
  for (const char* order : {"tff", "bff"}) {
    ASSERT_TRUE(Ffmpeg(std::string("-f lavfi -i testsrc2=size=176x144:rate=25 -frames:v 8 "
                                   "-pix_fmt yuv420p -vf setfield=") +
                       order + " -c:v ffv1 " + order + ".mkv"));
  }
  // DV files rarely say it, but DV is bottom field first.
  ASSERT_TRUE(
      Ffmpeg("-f lavfi -i testsrc2=size=720x576:rate=25 -frames:v 4 -pix_fmt yuv420p "
             "-c:v dvvideo dv.avi"));
  struct Case {
    const char* arguments;
    char order;  // what the output declares
  };
  // The same filter can end either way depending on its settings: ivtc gives a progressive output
  // by default, but with the settings listed here the input's order stays. An explicit
  // --field-order wins over both, even after a deinterlacer. A filter that only drops frames, such
  // as Remove Frames, keeps the order.
  const Case cases[] = {
      {"-i tff.mkv", 't'},
      {"-i bff.mkv", 'b'},
      {"-i bff.mkv -f remove", 'b'},
      {"-i bff.mkv -f deinterlace", 'p'},  // blending
      {"-i tff.mkv -f deinterlace -c 'Config(3, 0, \"\")'", 'p'},
      {"-i tff.mkv -f deinterlace -c 'Config(5, 0, \"\")' -f remove", 'p'},
      {"-i bff.mkv --format xrgb8888 -f 'smart deinterlace'", 'p'},
      {"-i tff.mkv -f ivtc", 'p'},
      {"-i bff.mkv -f ivtc -c 'Config(2, 15, 2, 4, 25, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, \"\")'", 'b'},
      {"-i tff.mkv -f deinterlace --field-order bff", 'b'},
      {"-i bff.mkv --field-order progressive", 'p'},
      {"-i dv.avi", 'b'},
      {"-i dv.avi -f deinterlace -c 'Config(6, 0, \"\")'", 'p'},
  };
  const std::map<char, AVFieldOrder> streamOrder = {
      {'p', AV_FIELD_PROGRESSIVE}, {'t', AV_FIELD_TT}, {'b', AV_FIELD_BB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    for (const char* output : {"out.mkv", "out.mp4"}) {
      SCOPED_TRACE(output);
      const Outcome run = Tovra(std::string("run -q ") + c.arguments + " -o " + output);
      ASSERT_EQ(run.code, 0) << run.err;
      const Probe probe = ProbeVideo(File(output));
      // Taken from a decoded picture, which works for both containers; the stream's own field is
      // compared only for .mkv.
      EXPECT_EQ(probe.firstFrameOrder, c.order);
      // ffprobe reads H.264's order from the pictures, where a bottom-first stream shows as tt.
      if (std::string(output) == "out.mkv") {
        EXPECT_EQ(probe.fieldOrder, streamOrder.at(c.order));
      }
    }
  }

  // The summary and describe say what the input declares; a Yadif set to the other order warns.
  const Outcome run = Tovra("run -i bff.mkv -f deinterlace -c 'Config(5, 0, \"\")' -o out.mkv");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.err.find("8 frames in (ffv1 176x144 yuv420p, 25, bottom field first)"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("tovra: warning: Deinterlace v3.1.0 is set to TFF but the input is "
                         "bottom field first\n"),
            std::string::npos)
      << run.err;
  const Outcome describe = Tovra("describe -f deinterlace -i tff.mkv");
  ASSERT_EQ(describe.code, 0) << describe.err;
  EXPECT_NE(describe.out.find("\ninput:    ffv1 176x144 yuv420p, 176x144 yuv420p, 25, top field "
                              "first\n"),
            std::string::npos)
      << describe.out;
}

TEST_F(TovraProgram, SaturationOnAnEncodedClipKeepsOrGreysThePicture) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  ASSERT_TRUE(
      Ffmpeg("-f lavfi -i testsrc2=size=176x144:rate=25 -frames:v 10 -pix_fmt yuv420p "
             "-c:v libx264 in.mp4"));
  // Lossy encoding has already changed the picture, so the baseline is the program's own
  // unfiltered decode and not the clip ffmpeg drew.
  ASSERT_EQ(Tovra("run -q -i in.mp4 -o plain.y4m").code, 0);
  // Full range with no change is the decoded picture itself.
  const Outcome same = Tovra("run -q -i in.mp4 -f sat -c \"Config(0, 0, 0, 0, 0, 1)\" -o same.y4m");
  ASSERT_EQ(same.code, 0) << same.err;
  EXPECT_TRUE(ReadAll(File("same.y4m")) == ReadAll(File("plain.y4m")));
  // Black and white: every chroma byte of every frame is 128.
  const Outcome grey = Tovra("run -q -i in.mp4 -f sat -c \"Config(0, 0, 0, 0, 1, 1)\" -o grey.y4m");
  ASSERT_EQ(grey.code, 0) << grey.err;
  const std::string y4m = ReadAll(File("grey.y4m"));
  // Here `chroma` is both planes together: 25344 luma bytes and 12672 chroma bytes, so a frame
  // with its 6-byte marker takes 38022.
  const size_t header = y4m.find('\n') + 1, luma = 176 * 144, chroma = luma / 2;
  const size_t frame = 6 + luma + chroma;
  // Must hold before the loop: substr throws when its start lies past the end of the string.
  ASSERT_EQ(y4m.size(), header + 10 * frame);
  for (size_t f = 0; f < 10; ++f) {
    // Skips the file header, the earlier frames, this frame's marker and its luma, and takes Cb
    // and Cr in one piece.
    const std::string planes = y4m.substr(header + f * frame + 6 + luma, chroma);
    EXPECT_EQ(planes, std::string(chroma, '\x80')) << "frame " << f;
  }
}

// The planes of every frame of a 4:2:0 Y4M file, as strings per plane.
std::vector<std::array<std::string, 3>> Y4mFrames(const std::string& y4m, int width, int height) {
  std::vector<std::array<std::string, 3>> frames;
  const size_t luma = static_cast<size_t>(width) * height;
  // Rounded up, so an odd width or height gets its last chroma sample.
  const size_t chroma = static_cast<size_t>((width + 1) / 2) * ((height + 1) / 2);
  size_t at = y4m.find('\n') + 1;
  // Goes on only while a whole frame is left, so a cut tail is dropped without a word. Callers
  // compare the number of frames for that reason. Frame markers are taken to be the bare 6 bytes,
  // with no parameters.
  while (at + 6 + luma + 2 * chroma <= y4m.size()) {
    at += 6;  // "FRAME\n"
    frames.push_back({y4m.substr(at, luma), y4m.substr(at + luma, chroma),
                      y4m.substr(at + luma + chroma, chroma)});
    at += luma + 2 * chroma;
  }
  return frames;
}

TEST_F(TovraProgram, AddBorderOnAnEncodedClipGivesALargerFileWithThePictureInside) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  ASSERT_TRUE(
      Ffmpeg("-f lavfi -i testsrc2=size=176x144:rate=25 -frames:v 10 -pix_fmt yuv420p "
             "-c:v libx264 in.mp4"));
  ASSERT_EQ(Tovra("run -q -i in.mp4 -o plain.y4m").code, 0);
  // Top 8, bottom 8, left 15 (16 on the 4:2:0 grid), right 16, in white.
  const Outcome run = Tovra(
      "run -q -i in.mp4 -f \"add border\" -c \"Config(8, 8, 15, 16, 255, 255, 255)\" "
      "-o out.y4m");
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string out = ReadAll(File("out.y4m"));
  // 176 + 16 + 16 = 208 wide and 144 + 8 + 8 = 160 high: the left border of 15 has been widened by
  // one so that the picture starts on a whole chroma sample.
  ASSERT_EQ(out.rfind("YUV4MPEG2 W208 H160 ", 0), 0u) << out.substr(0, 40);
  const auto plain = Y4mFrames(ReadAll(File("plain.y4m")), 176, 144);
  const auto bordered = Y4mFrames(out, 208, 160);
  ASSERT_EQ(plain.size(), 10u);
  ASSERT_EQ(bordered.size(), 10u);
  for (size_t f = 0; f < 10; ++f) {
    SCOPED_TRACE(f);
    for (int p = 0; p < 3; ++p) {
      // Chroma planes are half as large both ways, so the picture, the border and the offsets are
      // all halved for them: 88x72 inside 104x80, starting at 4 down and 8 across.
      const int shift = p == 0 ? 0 : 1;
      const int w = 176 >> shift, h = 144 >> shift, ow = 208 >> shift, oh = 160 >> shift;
      const int top = 8 >> shift, left = 16 >> shift;
      const char fill = p == 0 ? '\xEB' : '\x80';  // white: Y 235, Cb and Cr 128
      // The results are gathered into two flags, so a wrong plane gives one or two failures and
      // not one for each of its samples.
      bool inside = true, border = true;
      for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
          const char got = bordered[f][p][static_cast<size_t>(y * ow + x)];
          if (y >= top && y < top + h && x >= left && x < left + w) {
            // Subtracting the border maps the position back into the unbordered frame, which must
            // be found there unchanged.
            inside = inside && got == plain[f][p][static_cast<size_t>((y - top) * w + x - left)];
          } else {
            border = border && got == fill;
          }
        }
      }
      EXPECT_TRUE(inside) << "plane " << p;
      EXPECT_TRUE(border) << "plane " << p;
    }
  }
  // Into an encoded file the new size goes too.
  ASSERT_EQ(Tovra("run -q -i in.mp4 -f \"add border\" -c \"Config(8, 8, 16, 16, 0, 0, 0)\" "
                  "-o out.mkv")
                .code,
            0);
  // Decodes the encoded file back to Y4M, because the size in that header is easy to read and
  // comes from what the encoder was really given.
  ASSERT_EQ(Tovra("run -q -i out.mkv -o back.y4m").code, 0);
  EXPECT_EQ(ReadAll(File("back.y4m")).rfind("YUV4MPEG2 W208 H160 ", 0), 0u);
}

TEST_F(TovraProgram, ChromaShiftOnAnEncodedClipMovesOnlyTheCbPlane) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  ASSERT_TRUE(
      Ffmpeg("-f lavfi -i testsrc2=size=176x144:rate=25 -frames:v 6 -pix_fmt yuv420p "
             "-c:v libx264 in.mp4"));
  ASSERT_EQ(Tovra("run -q -i in.mp4 -o plain.y4m").code, 0);
  // Cb 3 pixels to the left: 2 chroma samples; Cr off.
  const Outcome run =
      Tovra("run -q -i in.mp4 -f \"chroma shift\" -c \"Config(1, 1, 3, 0, 0, 0)\" -o out.y4m");
  ASSERT_EQ(run.code, 0) << run.err;
  const auto plain = Y4mFrames(ReadAll(File("plain.y4m")), 176, 144);
  const auto shifted = Y4mFrames(ReadAll(File("out.y4m")), 176, 144);
  // Checked before the loop, which uses the same index for both clips.
  ASSERT_EQ(shifted.size(), plain.size());
  ASSERT_EQ(plain.size(), 6u);
  for (size_t f = 0; f < plain.size(); ++f) {
    // Luma and Cr must be the plain decode byte for byte; only Cb may differ.
    EXPECT_TRUE(shifted[f][0] == plain[f][0]);
    EXPECT_TRUE(shifted[f][2] == plain[f][2]);
    std::string expected = plain[f][1];
    for (size_t row = 0; row < 72; ++row) {
      // A Cb row has 88 samples. Dropping the first two moves the rest left, and two samples of
      // 128, the neutral value, fill the gap at the right: sample 2 lands at 0 and the last two
      // become grey.
      std::string line = plain[f][1].substr(row * 88, 88);
      expected.replace(row * 88, 88, line.substr(2) + "\x80\x80");
    }
    EXPECT_TRUE(shifted[f][1] == expected) << "frame " << f;
  }
}

// Doubled frames of an ffmpeg clip as raw 32-bit RGB through the two filters made for them: the
// program's output is what the filter gives through the test host.
TEST_F(TovraProgram, BlurAndInterlaceMotionOnADoubledClip) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  constexpr int kWidth = 64, kHeight = 48;
  ASSERT_TRUE(
      Ffmpeg("-f lavfi -i testsrc2=size=64x48:rate=10 -vf fps=20 -frames:v 8 -pix_fmt bgra "
             "-f rawvideo in.rgb"));
  const std::string raw = ReadAll(File("in.rgb"));
  // 64 * 48 * 4 = 12288 bytes. ffmpeg's bgra has the same byte order as xrgb8888, so the raw file
  // can be used as it is on both sides.
  const size_t frameBytes = size_t{kWidth} * kHeight * 4;
  ASSERT_EQ(raw.size(), 8 * frameBytes);
  Host host({.interfaceVersion = 14, .cpuFlags = 0, .mmxEnabled = false});
  FilterModule module(host, TOVRA_MODULE_PATH);
  for (const char* name : {"Correct Frame Rate Blur", "InterlaceMotion"}) {
    SCOPED_TRACE(name);
    // A new filter instance for each name, so that frames remembered from one run cannot reach the
    // next.
    HostedFilter filter(host, *module.Find(name));
    filter.DescribeOutput({.format = XRGB8888, .width = kWidth, .height = kHeight});
    filter.Start();
    std::vector<Frame> sources;
    for (size_t n = 0; n < 8; ++n) {
      // Frames come from the filter, after its output has been described, and may have rows longer
      // than 64 pixels. The tight rows of the raw file are therefore copied one at a time.
      sources.push_back(filter.MakeSourceFrame());
      for (int y = 0; y < kHeight; ++y)
        std::memcpy(sources.back().Row(0, y), raw.data() + n * frameBytes + y * kWidth * 4,
                    kWidth * 4);
    }
    std::string expected;
    for (const Frame& frame : RunSequence(filter, sources))
      for (int y = 0; y < kHeight; ++y)
        expected.append(reinterpret_cast<const char*>(frame.Row(0, y)), kWidth * 4);
    filter.End();
    ASSERT_NE(expected, raw);  // repeats were blended or woven
    const Outcome run = Tovra(std::string("run -q --raw 64x48:xrgb8888 -i in.rgb -f \"") + name +
                              "\" --cpu none -o out.rgb --pitch-pad 4");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(ReadAll(File("out.rgb")) == expected);
  }
}

TEST_F(TovraProgram, DeinterlaceFamilyRunsOnTheInterlacedDemo) {
  // The same clip in the same format without a filter is the measure for the size and content of
  // the filtered outputs.
  const Outcome plain =
      Tovra("run -q -i demo:interlaced --frames 6 --format xrgb8888 -o plain.y4m");
  ASSERT_EQ(plain.code, 0) << plain.err;
  const std::string unfiltered = ReadAll(File("plain.y4m"));
  // Counts frame markers, starting again one character after each hit until none is left.
  const auto frames = [](const std::string& y4m) {
    size_t count = 0;
    for (size_t at = y4m.find("FRAME\n"); at != std::string::npos; at = y4m.find("FRAME\n", at + 1))
      ++count;
    return count;
  };
  ASSERT_EQ(frames(unfiltered), 6u);
  struct Case {
    const char* filter;
    const char* script;
  };
  for (const Case& c :
       {Case{"smart", "Config(10, 0, 1, 1, 0)"}, Case{"field", "Config(1, 0, \"\")"},
        Case{"deinterlace ii", "Config(0, 0, 1)"}}) {
    SCOPED_TRACE(c.filter);
    const Outcome run =
        Tovra(std::string("run -q -i demo:interlaced --frames 6 --format xrgb8888 -f '") +
              c.filter + "' -c '" + c.script + "' -o out.y4m");
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string out = ReadAll(File("out.y4m"));
    EXPECT_EQ(frames(out), 6u);  // Deinterlace II's lag included
    // The size must match as well as the count, so a filter that halved the height would fail
    // here. The next check makes sure that it did something.
    EXPECT_EQ(out.size(), unfiltered.size());
    EXPECT_NE(out, unfiltered);
  }
}

TEST_F(TovraProgram, MedianAndVhsOnAnEncodedClip) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  ASSERT_TRUE(
      Ffmpeg("-f lavfi -i testsrc2=size=176x144:rate=25 -frames:v 10 -vf noise=alls=40:allf=t "
             "-pix_fmt yuv420p -c:v libx264 in.mp4"));
  ASSERT_EQ(Tovra("run -q -i in.mp4 -o plain.y4m").code, 0);
  // Threshold 255 never replaces a sample; the defaults take specks out.
  const Outcome kept = Tovra(
      "run -q -i in.mp4 -f median -c \"Config(2, 2, 2, 255, 255, 255, 0, 1, 0, 0, 0, 0)\" "
      "-o kept.y4m");
  ASSERT_EQ(kept.code, 0) << kept.err;
  // With nothing replaced, the output must equal the unfiltered decode; this shows that the way
  // into and out of the filter loses nothing.
  EXPECT_TRUE(ReadAll(File("kept.y4m")) == ReadAll(File("plain.y4m")));
  const Outcome cleaned = Tovra("run -q -i in.mp4 -f median -o cleaned.y4m");
  ASSERT_EQ(cleaned.code, 0) << cleaned.err;
  // The same size means that neither frames nor rows were lost, while the next line wants other
  // content. Noise was added to the clip so that the filter has something to remove.
  EXPECT_EQ(ReadAll(File("cleaned.y4m")).size(), ReadAll(File("plain.y4m")).size());
  EXPECT_FALSE(ReadAll(File("cleaned.y4m")) == ReadAll(File("plain.y4m")));
  // The VHS filters take 32-bit RGB; VHS II's lag keeps every frame in its place.
  ASSERT_EQ(Tovra("run -q -i in.mp4 --format xrgb8888 -o rgb.y4m").code, 0);
  for (const char* vhs : {"\"VHS I v2.1.0\"", "\"VHS II v2.1.0\""}) {
    const Outcome run =
        Tovra(std::string("run -q -i in.mp4 --format xrgb8888 -f ") + vhs + " -o vhs.y4m");
    ASSERT_EQ(run.code, 0) << vhs << ": " << run.err;
    // Compared with rgb.y4m and not plain.y4m, because that file went through the same conversion
    // to RGB; the difference found below is then due to the filter alone.
    EXPECT_EQ(ReadAll(File("vhs.y4m")).size(), ReadAll(File("rgb.y4m")).size()) << vhs;
    EXPECT_FALSE(ReadAll(File("vhs.y4m")) == ReadAll(File("rgb.y4m"))) << vhs;
  }
}

}  // namespace
