// A whole file's bytes in memory, read-only: for an engine that needs a whole large file at once
// (a picture it transposes). Where the system allows, the file is mapped rather than copied: its
// bytes come straight from the system's file cache, without filling fresh memory page by page.
// A mapped file must keep its length while the view lives: replacing it by a rename (as our outputs
// do) leaves the view intact, but another program cutting it short would end this one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wendrake {

class FileView {
 public:
  // nullptr when the file cannot be opened or read.
  static std::unique_ptr<FileView> open(const std::string& path);
  ~FileView();
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  const uint8_t* data() const { return data_; }
  int64_t size() const { return size_; }

 private:
  FileView() = default;
  const uint8_t* data_ = nullptr;
  int64_t size_ = 0;
  void* mapped_ = nullptr;
  std::vector<uint8_t> copy_;  // where mapping is not possible
};

}  // namespace wendrake
