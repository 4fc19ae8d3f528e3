// Files as tovra reads and writes them: "-" is standard input or output; an output file is
// written under a temporary name beside its target and renamed only when complete, so a failed
// run never leaves a file that looks finished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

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
  // Reads one line up to its line feed (not kept); false at the end of the input. Lines longer
  // than `limit` throw InputError.
  bool ReadLine(std::string& line, size_t limit);
  // Size of a regular file, -1 for pipes and terminals.
  int64_t size() const { return size_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  FILE* file_ = nullptr;
  bool owned_ = false;
  int64_t size_ = -1;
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
  // Flushes, closes and renames the temporary file to the target.
  void Commit();

  const std::string& path() const { return path_; }
  // The name written to until Commit (the path itself for standard output).
  const std::string& writingPath() const { return temporaryPath_; }
  bool isStandardOutput() const { return path_ == "-"; }

 private:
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
