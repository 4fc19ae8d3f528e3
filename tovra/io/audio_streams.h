// The sound and subtitle streams of a file, written beside the filtered picture into the same
// output: copied as they are when the container takes their codec, else sound encoded again
// (FLAC in Matroska, AAC in MP4, 16-bit PCM in AVI), and cut to the stretches of the source the
// output shows, with their times moved to the output's.
//
// Use: open, PlanFor the container, AddTo the muxer before its header, WriteUntil the picture's
// time after each video frame (so the file stays interleaved), Finish at the picture's end
// before the trailer. Every call after AddTo runs on the thread that writes the muxer.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "tovra/io/sound_timeline.h"

struct AVFormatContext;
struct AVStream;
struct AVPacket;

namespace tovra {

class AudioTranscoder;

class AudioStreams {
 public:
  // Opens `path`. `ranges` are the source times the output shows, in microseconds from the
  // file's first video frame (or its start, for a file without video). Without `withSound` only
  // the subtitles go along. Throws InputError.
  explicit AudioStreams(const std::string& path, std::vector<TimeRange> ranges = {TimeRange{}},
                        bool withSound = true);
  ~AudioStreams();
  AudioStreams(const AudioStreams&) = delete;
  AudioStreams& operator=(const AudioStreams&) = delete;

  // True when the file has no sound or subtitle stream.
  bool empty() const { return tracks_.empty(); }

  // Decides for each stream what the container ("matroska", "mp4", "avi") gets; returns one
  // note for each stream that is encoded again or left out.
  std::vector<std::string> PlanFor(const std::string& container);
  // The codecs written, for the summary: " + mp2 + subrip" ("" when none).
  std::string Kind() const;
  // Adds the planned streams to `muxer`, whose header is not written yet. Throws OutputError.
  void AddTo(AVFormatContext* muxer);
  // Writes what plays before output time `until` (microseconds).
  void WriteUntil(int64_t until);
  // Writes the rest up to output time `end`, where the picture ends, and drains the encoders.
  void Finish(int64_t end);

 private:
  struct Track;
  bool ReadOne();                // false at the end of the file
  void Release(int64_t before);  // processes the read packets that start before source time
  void Process(AVPacket* packet);
  void Write(Track& track, AVPacket* packet);
  int64_t SourceTime(const AVPacket* packet) const;  // from the first video frame, us
  int64_t Late(const AVStream& stream) const;  // how long after the output's start it begins, us

  std::string path_;
  AVFormatContext* input_ = nullptr;
  AVFormatContext* muxer_ = nullptr;
  std::vector<std::unique_ptr<Track>> tracks_;
  std::vector<Track*> byStream_;
  SoundTimeline timeline_;
  int64_t origin_ = 0;  // file time of the first video frame, us
  std::deque<AVPacket*> read_;
  int64_t lastRead_ = -1;  // source time of the newest read packet
  bool ended_ = false;
};

}  // namespace tovra
