/*
 * Forwards frames 0, n, 2n and so on to a wrapped sink, which it owns, and drops the others.
 */
#include "tovra/every_nth_sink.h"

#include <string>

namespace tovra {

namespace {

class EveryNthSink : public VideoSink {
 public:
  EveryNthSink(std::unique_ptr<VideoSink> sink, int64_t every)
      : sink_(std::move(sink)), every_(every) {}

  void Write(const Frame& frame) override {
    if (given_++ % every_ == 0) sink_->Write(frame);
  }
  void Finish() override { sink_->Finish(); }
  std::string Kind() const override { return sink_->Kind(); }

 private:
  std::unique_ptr<VideoSink> sink_;
  int64_t every_;
  int64_t given_ = 0;
};

}  // namespace

std::unique_ptr<VideoSink> KeepEveryNth(std::unique_ptr<VideoSink> sink, int64_t every) {
  // Returning the sink unwrapped for 0 or less also keeps the modulo in Write from dividing by
  // zero.
  if (every <= 1) return sink;
  return std::make_unique<EveryNthSink>(std::move(sink), every);
}

}  // namespace tovra
