#include "tovra/io/video_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tovra/io/video_stream.h"

namespace tovra {

namespace {

std::string SystemReason() { return std::strerror(errno); }

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path) {
  if (path == "-") {
    file_ = stdin;
  } else {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) throw InputError("cannot open " + path + ": " + SystemReason());
    owned_ = true;
  }
  struct stat status {};
  if (fstat(fileno(file_), &status) == 0 && S_ISREG(status.st_mode)) size_ = status.st_size;
  if (owned_ && fstat(fileno(file_), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file_);
    file_ = nullptr;
    throw InputError("cannot read " + path + ": it is a directory");
  }
}

InputFile::~InputFile() {
  if (owned_ && file_) std::fclose(file_);
}

size_t InputFile::Read(void* buffer, size_t bytes) {
  const size_t got = std::fread(buffer, 1, bytes, file_);
  if (got < bytes && std::ferror(file_))
    throw InputError("cannot read " + path_ + ": " + SystemReason());
  return got;
}

bool InputFile::ReadLine(std::string& line, size_t limit) {
  line.clear();
  for (;;) {
    const int c = std::fgetc(file_);
    if (c == EOF) {
      if (std::ferror(file_)) throw InputError("cannot read " + path_ + ": " + SystemReason());
      return !line.empty();
    }
    if (c == '\n') return true;
    if (line.size() >= limit) throw InputError(path_ + ": header line too long");
    line.push_back(static_cast<char>(c));
  }
}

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
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

OutputFile::~OutputFile() {
  if (committed_ || isStandardOutput()) return;
  if (file_) std::fclose(file_);
  std::remove(temporaryPath_.c_str());
}

void OutputFile::Write(const void* data, size_t bytes) {
  if (std::fwrite(data, 1, bytes, file_) != bytes)
    throw OutputError("cannot write " + (isStandardOutput() ? "standard output" : path_) + ": " +
                      SystemReason());
}

void OutputFile::Commit() {
  if (isStandardOutput()) {
    if (std::fflush(file_) != 0)
      throw OutputError("cannot write standard output: " + SystemReason());
    committed_ = true;
    return;
  }
  FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) throw OutputError("cannot write " + path_ + ": " + SystemReason());
  MoveIntoPlace(temporaryPath_, path_);
  committed_ = true;
}

}  // namespace tovra
