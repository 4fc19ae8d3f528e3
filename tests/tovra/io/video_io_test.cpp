// Video input and output pieces of tovra: Y4M headers, raw frame shapes, rates, format mapping,
// the Y4M and raw readers on good and damaged streams, bit-exact copies and the
// temporary-then-rename output file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/scratch_directory.h"
#include "tovra/io/raw_video.h"
#include "tovra/io/video_convert.h"
#include "tovra/io/video_file.h"
#include "tovra/io/video_format.h"
#include "tovra/io/y4m_header.h"
#include "tovra/io/y4m_reader.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

using ::tovra::testing::ScratchDirectory;
using ::tovra::testing::WriteAll;

// Checks the stages a video passes through between file and chain: header text to StreamInfo and
// back, names and rates to values, files to Frames, and Frames back to bytes on disk. The header
// and format tests work on values alone, while the reader and output tests put their files in a
// ScratchDirectory of their own. Readers are drained through Next(), which gives a frame, an empty
// optional at a clean end, or an InputError that names the damaged frame. Pictures are written
// through an OutputFile, whose target name appears only after Commit().
TEST(Y4mHeader, WritesBackTheInputHeaderWithWhatTheChainChanged) {
  struct Case {
    const char* input;  // tokens after the signature
    int32_t format;
    Rational rate;
    int32_t width;
    const char* expected;
  };
  // A changed field replaces just its own token, in place, so H2 before W3 stays that way round. A
  // new chroma format also drops the XYSCSS token, which would contradict it, but keeps
  // XCOLORRANGE; a header without a C token gets one at its end.
  const Case cases[] = {
      {"W64 H48 F25:1 Ip A1:1 C420jpeg XYSCSS=420JPEG",
       YUV420Planar,
       {25, 1},
       64,
       "YUV4MPEG2 W64 H48 F25:1 Ip A1:1 C420jpeg XYSCSS=420JPEG\n"},
      {"W720 H480 F30000:1001 It A10:11 C420mpeg2 XYSCSS=420MPEG2",
       YUV420Planar,
       {24000, 1001},
       720,
       "YUV4MPEG2 W720 H480 F24000:1001 It A10:11 C420mpeg2 XYSCSS=420MPEG2\n"},
      {"W64 H48 F25:1 Ip C420jpeg XYSCSS=420JPEG XCOLORRANGE=FULL",
       YUV444Planar,
       {25, 1},
       32,
       "YUV4MPEG2 W32 H48 F25:1 Ip C444 XCOLORRANGE=FULL\n"},
      {"H2 W3 F1:1", YUV422Planar, {1, 1}, 3, "YUV4MPEG2 H2 W3 F1:1 C422\n"},
      {"W8 H8 F50:1 Cmono", Y8, {50, 1}, 8, "YUV4MPEG2 W8 H8 F50:1 Cmono\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    StreamInfo info = ParseY4mHeader(c.input);
    info.format = c.format;
    info.rate = c.rate;
    info.width = c.width;
    EXPECT_EQ(FormatY4mHeader(info), c.expected);
  }
  // With no parsed header behind it, the text is built from the fields alone. The pixel aspect was
  // never set and is written as A0:0, which means unknown in Y4M.
  StreamInfo fresh;
  fresh.width = 720;
  fresh.height = 480;
  fresh.format = YUV420Planar;
  fresh.rate = {30000, 1001};
  fresh.interlace = 't';
  EXPECT_EQ(FormatY4mHeader(fresh),
            "YUV4MPEG2 W720 H480 F30000:1001 It A0:0 C420jpeg XYSCSS=420JPEG\n");
}

TEST(Y4mHeader, RefusesHeadersItCannotRead) {
  // Both dimensions must be present and positive, a rate needs two nonzero parts, and chroma with
  // more than 8 bits or with alpha has no chain format to hold it.
  for (const char* header : {"H48 F25:1", "W64 F25:1", "W0 H48", "W64 H48 F25", "W64 H48 F0:1",
                             "W64 H48 C420p10", "W64 H48 C444alpha", "W-3 H2"}) {
    EXPECT_THROW(ParseY4mHeader(header), InputError) << header;
  }
  // A missing F token is no error: the rate falls back to 25/1. The width of 5 need not divide by
  // the 4 of 4:1:1.
  const StreamInfo info = ParseY4mHeader("W5 H3 C411 Ib");
  EXPECT_EQ(info.format, YUV411Planar);
  EXPECT_EQ(info.interlace, 'b');
  EXPECT_EQ(info.rate, (Rational{25, 1}));
}

TEST(VideoFormat, RatesFormatsAndRawShapesReadAsTyped) {
  EXPECT_EQ(ParseRate("30000/1001"), (Rational{30000, 1001}));
  EXPECT_EQ(ParseRate("25"), (Rational{25, 1}));
  // Read as a plain decimal this would be 2997/100 and drift from real NTSC material, so the usual
  // short forms map to the exact 1001 rates. Other decimals become thousandths, as 12.5 does
  // below.
  EXPECT_EQ(ParseRate("29.97"), (Rational{30000, 1001}));
  EXPECT_EQ(ParseRate("23.976"), (Rational{24000, 1001}));
  EXPECT_EQ(ParseRate("12.5"), (Rational{12500, 1000}));
  EXPECT_EQ(ParseRate("0.001"), (Rational{1, 1000}));
  EXPECT_EQ(ParseRate(".00024"), std::nullopt);  // below a thousandth: no rate, not rate 0
  for (const char* bad : {"", "0", "1/0", "0/5", "x", "25fps", "-25", "1/2/3"})
    EXPECT_FALSE(ParseRate(bad)) << bad;

  EXPECT_EQ(ChainFormatFromName("RGB32"), XRGB8888);
  EXPECT_EQ(ChainFormatFromName("yuy2"), YUYV);
  EXPECT_EQ(ChainFormatFromName("yuv410p"), YUV410Planar);
  EXPECT_FALSE(ChainFormatFromName("nv12"));

  struct Nearest {
    AVPixelFormat av;
    int32_t chain;
  };
  // The nearest format keeps the chroma resolution and gives up extra bit depth. 4:4:0 has full
  // chroma across but half down, which no chain format matches, so it goes up to 4:4:4 rather than
  // lose any.
  const Nearest nearest[] = {
      {AV_PIX_FMT_YUV420P10LE, YUV420Planar},
      {AV_PIX_FMT_YUVJ422P, YUV422Planar},
      {AV_PIX_FMT_NV12, YUV420Planar},
      {AV_PIX_FMT_RGB24, XRGB8888},
      {AV_PIX_FMT_PAL8, XRGB8888},
      {AV_PIX_FMT_GRAY16LE, Y8},
      {AV_PIX_FMT_YUV440P, YUV444Planar},
      {AV_PIX_FMT_UYVY422, UYVY},
      {AV_PIX_FMT_YUV410P, YUV410Planar},
      {AV_PIX_FMT_GBRP, XRGB8888},
  };
  for (const Nearest& n : nearest) EXPECT_EQ(NearestChainFormat(n.av), n.chain) << n.av;
  // YUVJ420P differs from YUV420P only in its value range, so the bytes lie the same way. NV12
  // interleaves Cb and Cr in one plane and has to be converted.
  EXPECT_TRUE(SameLayout(AV_PIX_FMT_YUVJ420P, YUV420Planar));
  EXPECT_FALSE(SameLayout(AV_PIX_FMT_NV12, YUV420Planar));

  const std::optional<RawLayout> layout = ParseRawLayout("720x480:uyvy:30000/1001", nullptr);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->width, 720);
  EXPECT_EQ(layout->height, 480);
  EXPECT_EQ(layout->format, UYVY);
  EXPECT_EQ(layout->rate, (Rational{30000, 1001}));
  EXPECT_EQ(ParseRawLayout("5x3:yuv420p", nullptr)->rate, (Rational{25, 1}));
  for (const char* bad : {"720x480", "720:480:yuv420p", "0x480:y8", "720x:y8", "7x5:nv12",
                          "7x5:y8:0", "x5:y8", "7x5:"}) {
    std::string why;
    EXPECT_FALSE(ParseRawLayout(bad, &why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
  // Odd sizes round the chroma up; packed rows hold whole pixel pairs.
  EXPECT_EQ(RawFrameBytes(YUV420Planar, 5, 3), 15u + 2 * 3 * 2);
  // 4:1:0 divides both ways by four, rounding up: 5 becomes 2 and 3 becomes 1, so the picture has
  // 15 + 2 + 2 = 19 bytes.
  EXPECT_EQ(RawFrameBytes(YUV410Planar, 5, 3), 15u + 2 * 2 * 1);
  EXPECT_EQ(RawFrameBytes(YUYV, 5, 3), 12u * 3);
  EXPECT_EQ(RawFrameBytes(XRGB8888, 5, 3), 60u);
}

TEST(Y4mReader, ReadsFramesAndNamesTheDamage) {
  ScratchDirectory directory;
  const std::string header = "YUV4MPEG2 W4 H2 F25:1 Ip C420jpeg\n";
  const std::string picture =
      "ABCDEFGH"
      "ij"
      "kl";  // 4x2 luma, 2x1 Cb and Cr
  struct Case {
    std::string body;
    int frames;           // frames read before the end or the error
    const char* failure;  // nullptr: ends cleanly
  };
  // Parameters after FRAME are accepted, but FRAMES is not a marker. A marker with no bytes after
  // it counts as truncation, not as a clean end.
  const Case cases[] = {
      {"FRAME\n" + picture + "FRAME Ixyz\n" + picture, 2, nullptr},
      {"FRAME\n" + picture + "FRAME\n" + picture.substr(0, 5), 1, "truncated input: frame 1"},
      {"FRAME\n" + picture + "FRAME\n", 1, "truncated input: frame 1"},
      {"FRAME\n" + picture + "FRAMES\n" + picture, 1, "no FRAME marker before frame 1"},
      {"JUNK\n", 0, "no FRAME marker before frame 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    const std::string path = directory.File("in.y4m");
    WriteAll(path, header + c.body);
    ASSERT_TRUE(LooksLikeY4m(path));
    Y4mSource source(path, {.padding = 3});
    int frames = 0;
    try {
      while (std::optional<Frame> frame = source.Next()) {
        // Four luma bytes plus the requested padding of 3: the reader has to place rows by pitch,
        // not in one block.
        EXPECT_EQ(frame->pitch(0), 7);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(frame->Row(0, 1)), 4), "EFGH");
        EXPECT_EQ(frame->At(2, 1, 0), 'l');
        ++frames;
      }
      // Reached only when Next() ended without throwing, so a case that expects damage fails here.
      EXPECT_EQ(c.failure, nullptr);
    } catch (const InputError& error) {
      ASSERT_NE(c.failure, nullptr) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.failure), std::string::npos) << error.what();
    }
    // Checked after either ending: the intact frames before the damage must still have been
    // delivered.
    EXPECT_EQ(frames, c.frames);
  }
  WriteAll(directory.File("not.y4m"), "RIFF....AVI LIST");
  EXPECT_FALSE(LooksLikeY4m(directory.File("not.y4m")));
  // A wrong signature and a missing file are both reported by the constructor, before a frame is
  // asked for.
  EXPECT_THROW(Y4mSource(directory.File("not.y4m"), {}), InputError);
  EXPECT_THROW(Y4mSource(directory.File("missing.y4m"), {}), InputError);
}

TEST(RawVideo, FramesPassBitExactIntoAnyPitchAndTruncationIsAnError) {
  ScratchDirectory directory;
  for (const int32_t format : {XRGB8888, YUYV, UYVY, Y8, YUV444Planar, YUV422Planar, YUV420Planar,
                               YUV411Planar, YUV410Planar}) {
    SCOPED_TRACE(ChainFormatName(format));
    const size_t frameBytes = RawFrameBytes(format, 5, 3);
    std::string bytes(2 * frameBytes + 1, '\0');  // two frames and one byte of a third
    // 37 is odd, so the values repeat only after 256 bytes. The longest file here has 121, so no
    // two of its bytes are equal and a shifted or swapped byte shows.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 37 + 11);
    const std::string path = directory.File("in.raw");
    WriteAll(path, bytes);
    RawSource source(path, {5, 3, format, {25, 1}}, {.padding = 4, .misalign = 3});
    // Only whole frames count: for XRGB8888, 121 bytes at 60 a frame give 2.
    EXPECT_EQ(source.info().frameCount, 2);
    for (int n = 0; n < 2; ++n) {
      std::optional<Frame> frame = source.Next();
      ASSERT_TRUE(frame);
      // Back to packed rows, the frame is the bytes of the file.
      const std::string out = directory.File("out.raw");
      {
        OutputFile file(out);
        WriteRawPicture(file, *frame);
        // The same name is committed for each frame and format, so Commit() must also replace a
        // file that already exists.
        file.Commit();
      }
      std::ifstream written(out, std::ios::binary);
      const std::string got((std::istreambuf_iterator<char>(written)), {});
      EXPECT_EQ(got, bytes.substr(n * frameBytes, frameBytes)) << n;
      // A copy into another layout keeps every picture byte, odd-width packed rows included.
      Frame copy(format, 5, 3, FrameSpacing{.padding = 1});
      uint8_t* data[4] = {};
      int linesize[4] = {};
      for (int p = 0; p < copy.planeCount(); ++p) {
        data[p] = copy.plane(p);
        linesize[p] = static_cast<int>(copy.pitch(p));
      }
      // The two frames have different padding and so different pitches; the copy has to go row by
      // row, with each side's own line size.
      CopyPicture(AvPictureOf(*frame), data, linesize);
      EXPECT_TRUE(copy.SamePicture(*frame));
    }
    try {
      // One leftover byte must raise an error instead of looking like the end of the file. Frames
      // are numbered from 0, so the third one is frame 2 in the message.
      source.Next();
      FAIL() << "a truncated frame was read";
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find("truncated input: frame 2 has 1 of"),
                std::string::npos)
          << error.what();
    }
  }
}

TEST(OutputFile, OnlyACommittedFileAppearsUnderItsName) {
  ScratchDirectory directory;
  const std::string target = directory.File("out.y4m");
  {
    OutputFile file(target);
    file.Write("partial", 7);
    EXPECT_NE(file.writingPath(), target);
    EXPECT_TRUE(fs::exists(file.writingPath()));
    EXPECT_FALSE(fs::exists(target));
  }
  EXPECT_EQ(directory.Names().size(), 0u);  // abandoned: the temporary file is gone too
  {
    OutputFile file(target);
    file.Write("done", 4);
    file.Commit();
  }
  // Four bytes, not eleven: nothing of the abandoned "partial" was carried over.
  EXPECT_EQ(fs::file_size(target), 4u);
  EXPECT_EQ(directory.Names().size(), 1u);
  EXPECT_THROW(OutputFile(directory.File("no/such/dir/out.y4m")), OutputError);
}

}  // namespace
}  // namespace tovra
