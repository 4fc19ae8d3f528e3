// Writes a YUV4MPEG2 stream to a file or standard output.
#pragma once

#include <string>

#include "tovra/io/video_file.h"
#include "tovra/io/video_stream.h"

namespace tovra {

class Y4mSink : public VideoSink {
 public:
  // `info.format` must be one Y4M carries (Y4mCarries).
  Y4mSink(const std::string& path, const StreamInfo& info);
  void Write(const Frame& frame) override;
  void Finish() override { file_.Commit(); }
  std::string Kind() const override { return "y4m"; }

 private:
  OutputFile file_;
};

}  // namespace tovra
