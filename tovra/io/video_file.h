// Files as tovra reads and writes them: "-" is standard input or output; an output file is
// written under a temporary name beside its target and renamed only when complete, so a failed
// run never leaves a file that looks finished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

struct iovec;

namespace tovra {

class InputFile {
 public:
  // Opens `path` ("-" for standard input); throws InputError when it cannot be read.
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Reads up to `bytes` bytes; returns how many arrived (fewer only at the end of the input).
  size_t Read(void* buffer, size_t bytes);
  // Reads into the ranges in turn, as Reads one after another would, and up to `lookahead`
  // bytes more into the file's own buffer in the same system call (a frame and the marker of
  // the next one: one call per frame). Returns the bytes that arrived in the ranges.
  size_t ReadScattered(std::span<const iovec> ranges, size_t lookahead = 0);
  // Reads one line up to its line feed (not kept); false at the end of the input. Lines longer
  // than `limit` throw InputError.
  bool ReadLine(std::string& line, size_t limit);
  // Size of a regular file, -1 for pipes and terminals.
  int64_t size() const { return size_; }
  const std::string& path() const { return path_; }

 private:
  bool Refill();
  [[noreturn]] void Fail() const;

  std::string path_;
  int fd_ = -1;
  bool owned_ = false;
  int64_t size_ = -1;
  // Bytes read ahead: lines are taken from here, and what Read wants first.
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool ended_ = false;
};

class OutputFile {
 public:
  // "-" writes to standard output directly; any other path is written as a temporary file in
  // the same directory. Throws OutputError when it cannot be created.
  explicit OutputFile(const std::string& path);
  // Removes the temporary file unless Commit succeeded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(const void* data, size_t bytes);
  // Writes the ranges in turn straight from where they are (one system call for a frame).
  void WriteScattered(std::span<const iovec> ranges);
  // Flushes, closes and renames the temporary file to the target.
  void Commit();

  const std::string& path() const { return path_; }
  // The name written to until Commit (the path itself for standard output).
  const std::string& writingPath() const { return temporaryPath_; }
  bool isStandardOutput() const { return path_ == "-"; }

 private:
  [[noreturn]] void Fail() const;

  std::string path_;
  std::string temporaryPath_;
  FILE* file_ = nullptr;
  bool committed_ = false;
};

// The temporary name used for `target` while it is written: a hidden name in the same directory,
// unique to this process.
std::string TemporaryNameFor(const std::string& target);
// Renames a finished temporary file onto its target; throws OutputError on failure.
void MoveIntoPlace(const std::string& temporary, const std::string& target);

}  // namespace tovra
