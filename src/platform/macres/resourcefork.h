// The classic Mac resource fork, and the fork of a file as its AppleDouble sidecar holds it.
//
// Layout, every number big-endian:
//   header    0: data offset, map offset, data length, map length (4 bytes each);
//             16..255: reserved for the system and the application (kept as read)
//   data      per resource: length (4) and its bytes
//   map       0: a copy of the header (16), reserved (6), fork attributes (2), offset of the type
//             list (2) and of the name list (2), both from the start of the map
//   type list number of types - 1 (2); per type: type (4), resources - 1 (2), offset of its
//             reference list from the start of the type list (2)
//   references per resource: ID (2), name offset from the start of the name list (2, 0xFFFF none),
//             attributes (1), data offset from the start of the data (3), reserved (4)
//   name list per name: length (1) and its bytes
//
// A typical change:
//   auto fork = openResourceFork(path);                // nullopt: no fork, or a damaged one
//   std::string data = fork->get("stri", 1000);       // empty when there is none
//   fork->add(newData, "stri", 1000, "CC Strings");   // replaces the resource of that type and ID
//   saveResourceFork(path, *fork);                     // the sidecar's other entries stay
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/macres/appledouble.h"

namespace wendrake {

class ResourceFork {
 public:
  struct Resource {
    int16_t id = 0;
    uint8_t attributes = 0;
    std::optional<std::string> name;
    std::string data;
  };
  struct Type {
    std::string code;  // four bytes
    std::vector<Resource> resources;
  };

  // An empty fork: no resources.
  ResourceFork();
  // nullopt when the bytes are no resource fork or a part of it lies outside them.
  static std::optional<ResourceFork> parse(const std::string& bytes);
  // The fork laid out anew, types and resources in their order; nullopt when it is too large for
  // the format (16 MiB in all, 64 KiB of map).
  std::optional<std::string> build() const;

  // The data of the resource of `type` and `id`; empty when there is none.
  std::string get(const std::string& type, int16_t id) const;
  bool contains(const std::string& type, int16_t id) const { return findResource(type, id) != nullptr; }
  // Adds a resource, or replaces the data and name of the one of that type and ID (which keeps
  // its place and attributes). Names longer than 255 bytes are cut there.
  void add(const std::string& data, const std::string& type, int16_t id, const std::string& name);

  const std::vector<Type>& types() const { return types_; }
  // What the stream that read the fork's sidecar noted of it (none for a fork made here): saved back,
  // the fork goes only over the sidecar it came from, unchanged since.
  std::shared_ptr<const InputState> source() const { return source_; }
  void setSource(std::shared_ptr<const InputState> source) { source_ = std::move(source); }

 private:
  Resource* findResource(const std::string& type, int16_t id);
  const Resource* findResource(const std::string& type, int16_t id) const {
    return const_cast<ResourceFork*>(this)->findResource(type, id);
  }

  std::string reserved_;     // header bytes 16..255
  std::string mapReserved_;  // map bytes 16..21
  uint16_t attributes_ = 0;
  std::vector<Type> types_;
  std::shared_ptr<const InputState> source_;
};

// The resource fork of the file at `path`, from its AppleDouble sidecar; nullopt when the file or
// its sidecar does not exist or cannot be read, when the sidecar is damaged or passes the bounds of
// its format (which `sidecar`, when given, tells: such a sidecar is not read), when it holds no
// fork (or an empty one), or when the fork is damaged.
std::optional<ResourceFork> openResourceFork(const std::string& path, appledouble::SidecarState* sidecar = nullptr);

// What became of a fork to be saved into its sidecar.
struct ForkSave {
  enum class Status {
    Written,
    NoFork,      // the sidecar (no longer) holds a fork, or cannot be read
    TooLarge,    // the fork, or the sidecar with it, would pass the bounds of their formats
    NotWritten,  // the sidecar's output did not take its place: `output` says why
  };
  Status status = Status::NotWritten;
  OutputFile::Result output;
  bool written() const { return status == Status::Written; }
};
// Writes `fork` into the sidecar of `path` through a temporary file, keeping every other byte of the
// sidecar; the old sidecar stays as it was unless the result is Written.
ForkSave saveResourceFork(const std::string& path, const ResourceFork& fork);

}  // namespace wendrake
