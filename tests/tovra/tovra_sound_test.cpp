// The sound of real captures through tovra run: an MPEG-2 transport stream with MP2 sound and an
// interlaced DV AVI with PCM sound, through Yadif and through Remove Frames, into Matroska and
// MP4; and the options that choose where the sound comes from.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

using Outcome = tovra::testing::ProgramOutcome;

// What a written file holds: its video frames and where its picture and first sound stream
// begin and end (seconds), its field order and its other streams.
struct Streams {
  // The defaults mean nothing was decoded: a file that cannot be opened, or a stream without a
  // decoder, leaves zero frames and times of -1, so the expectations on the values fail.
  int64_t videoFrames = 0;
  double videoStart = -1;
  AVFieldOrder fieldOrder = AV_FIELD_UNKNOWN;
  // Set from the flags of the first decoded frame, whereas fieldOrder is what the stream's
  // parameters declare: 'p' is progressive, 't' top field first, 'b' bottom field first.
  char firstFrameOrder = '?';
  AVCodecID audioCodec = AV_CODEC_ID_NONE;
  double audioStart = -1, audioEnd = -1;
  int audioStreams = 0, subtitleStreams = 0;
};

// A stamp counts units of its stream's time base: 3600 at 1/90000 is 0.04 s.
double Seconds(int64_t stamp, AVRational base) { return stamp * av_q2d(base); }

// Decodes every packet of `stream`, calling `each` with each decoded frame.
template <typename Each>
void DecodeAll(AVFormatContext* format, int stream, Each each) {
  const AVCodecParameters* parameters = format->streams[stream]->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  // Without a decoder the context stays null, the decoding below is skipped and `each` is never
  // called.
  AVCodecContext* codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (codec && avcodec_parameters_to_context(codec, parameters) >= 0) {
    // Packet stamps are in the stream's time base, and the decoder has to be told so before it is
    // opened if it is to adjust stamps itself.
    codec->pkt_timebase = format->streams[stream]->time_base;
    if (avcodec_open2(codec, decoder, nullptr) >= 0) {
      // Read decodes the picture and then the sound through the same format context. Without going
      // back to the start, the second pass would begin at the end of the file and find no packets.
      av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD);
      bool more = true;
      while (more) {
        more = av_read_frame(format, packet) >= 0;
        // Packets of all streams come interleaved, so those of the others are released here and
        // never reach this decoder.
        if (more && packet->stream_index != stream) {
          av_packet_unref(packet);
          continue;
        }
        // When the file has ended, a null packet is sent, which makes the decoder hand out the
        // frames it still holds back for reordering. That is why the loop takes one more turn
        // after the last packet; without it the frame count could come out short.
        avcodec_send_packet(codec, more ? packet : nullptr);
        av_packet_unref(packet);
        while (avcodec_receive_frame(codec, frame) >= 0) each(frame);
      }
    }
  }
  // These run on every path, since each of the free functions accepts a pointer that is still
  // null.
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
}

// Fills a Streams by decoding the whole file, the best video stream first and then the first audio
// stream. Counts and times thus come from decoded frames and not from what the container's header
// claims.
Streams Read(const fs::path& path) {
  Streams streams;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return streams;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int audio = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      const AVMediaType type = format->streams[i]->codecpar->codec_type;
      // The counter only goes up for audio streams, because the type is tested first, and only the
      // first of them has its index kept for decoding.
      if (type == AVMEDIA_TYPE_AUDIO && streams.audioStreams++ == 0) audio = static_cast<int>(i);
      if (type == AVMEDIA_TYPE_SUBTITLE) ++streams.subtitleStreams;
    }
    if (video >= 0) {
      streams.fieldOrder = format->streams[video]->codecpar->field_order;
      DecodeAll(format, video, [&](const AVFrame* frame) {
        // The start and the field order are taken from the first frame alone; the count goes up
        // with each one.
        if (streams.videoFrames++ == 0) {
          streams.videoStart =
              Seconds(frame->best_effort_timestamp, format->streams[video]->time_base);
          streams.firstFrameOrder =
              !frame->interlaced_frame ? 'p' : (frame->top_field_first ? 't' : 'b');
        }
      });
    }
    if (audio >= 0) {
      streams.audioCodec = format->streams[audio]->codecpar->codec_id;
      DecodeAll(format, audio, [&](const AVFrame* frame) {
        const double start =
            Seconds(frame->best_effort_timestamp, format->streams[audio]->time_base);
        if (streams.audioStart < 0) streams.audioStart = start;
        // Overwritten by each frame, so the last one decoded decides. A frame of 1152 samples at
        // 48000 Hz that starts at 1.968 s ends at 1.992 s.
        streams.audioEnd = start + static_cast<double>(frame->nb_samples) / frame->sample_rate;
      });
    }
  }
  avformat_close_input(&format);
  return streams;
}

// Runs tovra on captures that are made once for the whole suite. The folder and the fixture flag
// are static, so all tests share them, and outputs of the same name replace each other from one
// run to the next.
class TovraSound : public ::testing::Test {
 protected:
  // The folder has to exist before Ffmpeg is called, as that runs its command there. Two seconds
  // at 25 frames per second make the 50 frames that the tests count from.
  static void SetUpTestSuite() {
    directory_ = std::make_unique<tovra::testing::ScratchDirectory>();
    // Two seconds of each, made from ffmpeg's test sources.
    haveFixtures_ = Ffmpeg(
                        "-f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i sine=frequency=440:"
                        "sample_rate=48000 -t 2 -c:v mpeg2video -flags +ilme+ildct -top 1 -c:a mp2 "
                        "-ac 2 capture.ts") &&
                    Ffmpeg(
                        "-f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=frequency=440:"
                        "sample_rate=48000 -t 2 -pix_fmt yuv420p -c:v dvvideo -c:a pcm_s16le -ac 2 "
                        "capture.avi");
  }
  static void TearDownTestSuite() { directory_.reset(); }
  // Skipping here keeps the test body from running, so a machine whose ffmpeg is absent or lacks
  // an encoder reports skipped tests and not failed ones.
  void SetUp() override {
    if (!haveFixtures_) GTEST_SKIP() << "ffmpeg cannot make the test captures";
  }

  // True only if ffmpeg exits with 0. Its messages are discarded, so a failed call shows as no
  // more than false.
  static bool Ffmpeg(const std::string& arguments) {
    return directory_->Shell("ffmpeg -v error -y " + arguments + " > /dev/null 2>&1") == 0;
  }
  // Standard output is thrown away; the tests judge by the exit code, standard error and the files
  // written.
  static Outcome Tovra(const std::string& arguments) {
    return directory_->Capture("'" TOVRA_PROGRAM_PATH "' " + arguments + " < /dev/null",
                               "/dev/null");
  }
  static fs::path File(const std::string& name) { return directory_->File(name); }

  static inline std::unique_ptr<tovra::testing::ScratchDirectory> directory_;
  static inline bool haveFixtures_ = false;
};

// Runs both captures through both chains into both containers, eight runs in all, and compares
// each output's picture and sound on one time line.
TEST_F(TovraSound, CapturesKeepTheirSoundInStepWithTheFilteredPicture) {
  struct Input {
    const char* name;
    // The first field expected when the chain leaves the fields alone: the transport stream is
    // encoded with the top field first, and DV of this size is bottom field first.
    char order;
    AVCodecID sound;
  };
  struct Chain {
    const char* arguments;
    bool deinterlaces;
    int frames;  // of the two seconds
  };
  struct Container {
    const char* extension;
    bool carriesPcm;
  };
  const Input inputs[] = {{"capture.ts", 't', AV_CODEC_ID_MP2},
                          {"capture.avi", 'b', AV_CODEC_ID_PCM_S16LE}};
  // The deinterlacing chain gives one frame for each of the 50 that go in. Remove Frames drops one
  // in every five, which leaves 40 in the same two seconds.
  const Chain chains[] = {{"-f deinterlace -c 'Config(5, 0, \"\")'", true, 50},
                          {"-f 'remove frames' -c 'Config(4, 1, 5)'", false, 40}};
  const Container containers[] = {{"mkv", true}, {"mp4", false}};
  for (const Input& input : inputs) {
    for (const Chain& chain : chains) {
      for (const Container& container : containers) {
        const std::string output = std::string("out.") + container.extension;
        SCOPED_TRACE(std::string(input.name) + " " + chain.arguments + " " + output);
        const Outcome run =
            Tovra(std::string("run -i ") + input.name + " " + chain.arguments + " -o " + output);
        ASSERT_EQ(run.code, 0) << run.err;
        const Streams streams = Read(File(output));
        EXPECT_EQ(streams.videoFrames, chain.frames);
        EXPECT_NEAR(streams.videoStart, 0.0, 1e-3);
        // The length of one output frame, which is also the tolerance for the sound: 2.0 / 50 is
        // 0.04 s, and 2.0 / 40 is 0.05 s.
        const double frame = 2.0 / chain.frames;
        // Comes to about 2 s for either chain, 50 x 0.04 or 40 x 0.05, so dropping frames must not
        // shorten the sound.
        const double pictureEnd = streams.videoStart + streams.videoFrames * frame;
        ASSERT_EQ(streams.audioStreams, 1);
        EXPECT_GE(streams.audioStart, 0.0);
        EXPECT_LT(streams.audioStart, frame);
        EXPECT_NEAR(streams.audioEnd, pictureEnd, frame);
        // Copied where the container takes it (MP4 carries MP2 but not PCM), else encoded.
        const bool copied = container.carriesPcm || input.sound != AV_CODEC_ID_PCM_S16LE;
        const AVCodecID expected = copied ? input.sound : AV_CODEC_ID_AAC;
        // MP4 files name MPEG-1 sound of any layer as one codec.
        if (!(expected == AV_CODEC_ID_MP2 && streams.audioCodec == AV_CODEC_ID_MP3)) {
          EXPECT_EQ(streams.audioCodec, expected) << avcodec_get_name(streams.audioCodec);
        }
        // Compared as two booleans, so the notice has to appear when the sound is encoded and must
        // be absent when it is copied.
        EXPECT_EQ(run.err.find("encoding it as AAC") != std::string::npos, !copied) << run.err;
        // The codec that standard error names must match as well, for example " + aac]" for PCM
        // going into MP4.
        EXPECT_NE(run.err.find(std::string(" + ") +
                               avcodec_get_name(copied ? input.sound : AV_CODEC_ID_AAC) + "]"),
                  std::string::npos)
            << run.err;
        // Removing whole frames leaves the fields inside the others as they were, so only the
        // deinterlacing chain changes the expected order.
        const char order = chain.deinterlaces ? 'p' : input.order;
        EXPECT_EQ(streams.firstFrameOrder, order);
        // ffprobe reads H.264's order from its pictures (checked above), Matroska's from the file.
        if (container.carriesPcm) {
          EXPECT_EQ(streams.fieldOrder, order == 'p'   ? AV_FIELD_PROGRESSIVE
                                        : order == 't' ? AV_FIELD_TT
                                                       : AV_FIELD_BB);
        }
      }
    }
  }
}

TEST_F(TovraSound, TheSoundIsCutWithThePictureAndComesFromWhereTheUserSays) {
  // Y4M holds only a picture, which gives the cases below an input without any sound of its own.
  ASSERT_TRUE(Ffmpeg("-i capture.avi -f yuv4mpegpipe -pix_fmt yuv420p capture.y4m"));
  {
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before ffmpeg or tovra reads them.
    std::ofstream(File("subtitles.srt")) << "1\n00:00:00,500 --> 00:00:01,000\nHello\n";
    // Frames 0 to 9 and 25 to 39 are kept, 25 in all, so the sound must end near 1.0 s.
    std::ofstream(File("edit.vcf")) << "VirtualDub.subset.AddRange(0,10);\n"
                                       "VirtualDub.subset.AddRange(25,15);\n";
  }
  ASSERT_TRUE(Ffmpeg("-i capture.ts -i subtitles.srt -map 0 -map 1 -c copy -c:s srt subs.mkv"));
  ASSERT_TRUE(Ffmpeg("-i capture.ts -c:v copy -c:a alac alac.mkv"));
  // Sound that starts half a second after the picture.
  ASSERT_TRUE(
      Ffmpeg("-f lavfi -i testsrc=size=176x144:rate=25 -itsoffset 0.5 -f lavfi -i "
             "sine=sample_rate=48000 -t 2 -c:v ffv1 -c:a mp3 late.mkv"));
  struct Case {
    const char* arguments;
    int frames;  // at 25 per second
    int audioStreams, subtitleStreams;
    AVCodecID sound;
  };
  const Case cases[] = {
      {"-i capture.ts --frames 20 -o out.mkv", 20, 1, 0, AV_CODEC_ID_MP2},
      {"-i capture.ts --script edit.vcf -o out.mkv", 25, 1, 0, AV_CODEC_ID_MP2},
      {"-i capture.ts --no-audio -o out.mkv", 50, 0, 0, AV_CODEC_ID_NONE},
      {"-i capture.y4m -o out.mkv", 50, 0, 0, AV_CODEC_ID_NONE},
      {"-i capture.y4m --audio capture.avi -o out.mkv", 50, 1, 0, AV_CODEC_ID_PCM_S16LE},
      {"-i capture.y4m --audio capture.avi -o out.avi", 50, 1, 0, AV_CODEC_ID_PCM_S16LE},
      {"-i subs.mkv -o out.mkv", 50, 1, 1, AV_CODEC_ID_MP2},
      {"-i subs.mkv --no-audio -o out.mkv", 50, 0, 1, AV_CODEC_ID_NONE},
      {"-i subs.mkv -o out.mp4", 50, 1, 0, AV_CODEC_ID_MP3},
      {"-i alac.mkv -o out.avi", 50, 1, 0, AV_CODEC_ID_PCM_S16LE},  // AVI does not take ALAC
      // AVI cannot say when its sound starts: silence comes first.
      {"-i late.mkv -o out.avi", 50, 1, 0, AV_CODEC_ID_PCM_S16LE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::string arguments = c.arguments;
    // The output name is whatever follows the last space, so the arguments of every case have to
    // end with it.
    const std::string output = arguments.substr(arguments.rfind(' ') + 1);
    const Outcome run = Tovra("run -q " + arguments);
    ASSERT_EQ(run.code, 0) << run.err;
    const Streams streams = Read(File(output));
    EXPECT_EQ(streams.videoFrames, c.frames);
    EXPECT_EQ(streams.audioStreams, c.audioStreams);
    EXPECT_EQ(streams.subtitleStreams, c.subtitleStreams);
    // Without a sound stream there is no codec and no end time to compare.
    if (c.audioStreams == 0) continue;
    EXPECT_EQ(streams.audioCodec, c.sound) << avcodec_get_name(streams.audioCodec);
    // The sound must end within one frame of the picture: 20 frames end at 0.8 s, give or take
    // 0.04 s.
    EXPECT_NEAR(streams.audioEnd, c.frames / 25.0, 1 / 25.0);
  }

  // Y4M and raw outputs carry no sound; asking for it there is a mistake, before any work.
  for (const char* arguments : {"-i capture.y4m --audio capture.avi -o out.y4m",
                                "-i capture.ts --audio capture.avi --no-audio -o out.mkv"}) {
    SCOPED_TRACE(arguments);
    // The folder is shared by the suite, so an older file of this name is removed first; one that
    // exists afterwards can only come from this run.
    fs::remove(File("out.y4m"));
    const Outcome run = Tovra(std::string("run ") + arguments);
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_FALSE(fs::exists(File("out.y4m")));
  }
}

}  // namespace
