/*
 * Reads input through a small buffer and writes output through a temporary file. On the input
 * side, line reads and block reads share that buffer, so they can be mixed freely without losing
 * bytes. On the output side, buffered and scattered writes go to one file in call order, and
 * Commit closes and renames it. Failed system calls become InputError or OutputError with the
 * system's reason.
 */
#include "tovra/io/video_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tovra/io/video_stream.h"

namespace tovra {

namespace {

// Reads errno, so it must be called before anything else can overwrite it.
std::string SystemReason() { return std::strerror(errno); }

}  // namespace

namespace {

constexpr size_t kReadBuffer = 64 * 1024;

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path), buffer_(kReadBuffer) {
  if (path == "-") {
    fd_ = STDIN_FILENO;
  } else {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw InputError("cannot open " + path + ": " + SystemReason());
    owned_ = true;
  }
  struct stat status {};
  // Standard input redirected from a regular file gets a size too; pipes keep -1.
  if (fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) size_ = status.st_size;
  // Opening a directory for reading succeeds, so it has to be caught here. The descriptor is
  // closed by hand because the destructor does not run after a throwing constructor.
  if (owned_ && fstat(fd_, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd_);
    fd_ = -1;
    throw InputError("cannot read " + path + ": it is a directory");
  }
}

InputFile::~InputFile() {
  if (owned_ && fd_ >= 0) close(fd_);
}

void InputFile::Fail() const { throw InputError("cannot read " + path_ + ": " + SystemReason()); }

// Call only when the buffer is used up, as it discards what is there. The end of input is
// remembered, so a terminal is not asked again after it.
bool InputFile::Refill() {
  begin_ = end_ = 0;
  if (ended_) return false;
  for (;;) {
    const ssize_t got = read(fd_, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail();
    if (got == 0) ended_ = true;
    end_ = static_cast<size_t>(got);
    return got > 0;
  }
}

size_t InputFile::Read(void* buffer, size_t bytes) {
  const iovec range{buffer, bytes};
  return ReadScattered(std::span(&range, 1));
}

size_t InputFile::ReadScattered(std::span<const iovec> ranges, size_t lookahead) {
  // What is left to fill, the buffered bytes taken first.
  std::vector<iovec> wanted;
  wanted.reserve(ranges.size() + 1);
  size_t total = 0;
  for (const iovec& range : ranges) {
    auto* base = static_cast<char*>(range.iov_base);
    size_t length = range.iov_len;
    const size_t buffered = std::min(length, end_ - begin_);
    std::memcpy(base, buffer_.data() + begin_, buffered);
    begin_ += buffered;
    total += buffered;
    // Only unfilled parts are kept, so no entry is empty and a readv result of 0 can only mean the
    // end of the input.
    if (length > buffered) wanted.push_back({base + buffered, length - buffered});
  }
  if (wanted.empty() || ended_) return total;
  // The buffer is empty here: what comes after the ranges lands at its start.
  begin_ = end_ = 0;
  const size_t inRanges = wanted.size();
  // The lookahead entry sits after the real ranges and is not counted in inRanges: the loop stops
  // once the ranges are full, even if no byte was read ahead.
  if (lookahead > 0) wanted.push_back({buffer_.data(), std::min(lookahead, buffer_.size())});
  size_t first = 0;  // the first range not yet full
  while (first < inRanges) {
    // The system takes at most IOV_MAX ranges a call; the others wait for a later round.
    const int count = static_cast<int>(std::min<size_t>(wanted.size() - first, IOV_MAX));
    const ssize_t got = readv(fd_, wanted.data() + first, count);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail();
    if (got == 0) {
      ended_ = true;
      break;
    }
    auto left = static_cast<size_t>(got);
    // A short read may stop inside a range. With ranges of 10 and 20 bytes and 15 read, the first
    // is done and the second moves on by 5 with 15 still to come.
    while (left > 0 && first < inRanges) {
      const size_t step = std::min(left, wanted[first].iov_len);
      wanted[first].iov_base = static_cast<char*>(wanted[first].iov_base) + step;
      wanted[first].iov_len -= step;
      total += step;
      left -= step;
      if (wanted[first].iov_len == 0) ++first;
    }
    end_ += left;  // read ahead into the buffer
    if (left > 0) {
      wanted.back().iov_base = static_cast<char*>(wanted.back().iov_base) + left;
      wanted.back().iov_len -= left;
    }
  }
  return total;
}

bool InputFile::ReadLine(std::string& line, size_t limit) {
  line.clear();
  for (;;) {
    // A last line without a line feed still counts as a line; false comes only when nothing was
    // left.
    if (begin_ == end_ && !Refill()) return !line.empty();
    const char c = buffer_[begin_++];
    if (c == '\n') return true;
    // Checked after the line feed test, so with a limit of 80 a line of 80 bytes passes and the
    // 81st throws.
    if (line.size() >= limit) throw InputError(path_ + ": header line too long");
    line.push_back(c);
  }
}

// For process 42, "out/a.mkv" becomes "out/.a.mkv.tovra-42.part". Keeping the directory matters
// because a rename cannot cross file systems.
std::string TemporaryNameFor(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return directory + "." + name + ".tovra-" + std::to_string(getpid()) + ".part";
}

void MoveIntoPlace(const std::string& temporary, const std::string& target) {
  if (std::rename(temporary.c_str(), target.c_str()) != 0)
    throw OutputError("cannot rename " + temporary + " to " + target + ": " + SystemReason());
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
  if (path == "-") {
    temporaryPath_ = path;
    file_ = stdout;
    return;
  }
  temporaryPath_ = TemporaryNameFor(path);
  file_ = std::fopen(temporaryPath_.c_str(), "wb");
  if (!file_) throw OutputError("cannot create " + path + ": " + SystemReason());
  // With a buffer of 1 MiB, a full disk may only show up in a later Write or in Commit.
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

// After a failed Commit file_ is already null, so the file is only removed, not closed twice.
OutputFile::~OutputFile() {
  if (committed_ || isStandardOutput()) return;
  if (file_) std::fclose(file_);
  std::remove(temporaryPath_.c_str());
}

void OutputFile::Fail() const {
  throw OutputError("cannot write " + (isStandardOutput() ? "standard output" : path_) + ": " +
                    SystemReason());
}

void OutputFile::Write(const void* data, size_t bytes) {
  if (std::fwrite(data, 1, bytes, file_) != bytes) Fail();
}

void OutputFile::WriteScattered(std::span<const iovec> ranges) {
  // What Write buffered goes first; the ranges then go to the descriptor without a copy.
  if (std::fflush(file_) != 0) Fail();
  std::vector<iovec> left(ranges.begin(), ranges.end());
  size_t first = 0;
  while (first < left.size()) {
    // Empty ranges are skipped so that each call has at least one byte to write and makes
    // progress.
    if (left[first].iov_len == 0) {
      ++first;
      continue;
    }
    const int count = static_cast<int>(std::min<size_t>(left.size() - first, IOV_MAX));
    const ssize_t done = writev(fileno(file_), left.data() + first, count);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) Fail();
    // Moves past what was written, as a short write may end inside a range; the next call goes on
    // from there.
    for (auto rest = static_cast<size_t>(done); rest > 0;) {
      const size_t step = std::min(rest, left[first].iov_len);
      left[first].iov_base = static_cast<char*>(left[first].iov_base) + step;
      left[first].iov_len -= step;
      rest -= step;
      if (left[first].iov_len == 0) ++first;
    }
  }
}

void OutputFile::Commit() {
  // Standard output is flushed but left open, and there is nothing to rename.
  if (isStandardOutput()) {
    if (std::fflush(file_) != 0)
      throw OutputError("cannot write standard output: " + SystemReason());
    committed_ = true;
    return;
  }
  FILE* file = file_;
  // Cleared before closing, because fclose ends the stream even when it fails and the destructor
  // must not close it again.
  file_ = nullptr;
  if (std::fclose(file) != 0) throw OutputError("cannot write " + path_ + ": " + SystemReason());
  MoveIntoPlace(temporaryPath_, path_);
  committed_ = true;
}

}  // namespace tovra
