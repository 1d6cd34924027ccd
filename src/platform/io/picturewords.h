// Memory for the pixel words of a whole picture, for an engine that must hold one (a transposition
// needs every input row before it can write its first output row), and how much of it the system
// can give.
//
// The words are not cleared: the engine reads the picture over them, and clearing a hundred
// megabytes costs as much as reading them. A picture of some megabytes lies in the system's large
// pages where it offers them: a pass that steps from row to row at every word (the transposition
// does) would otherwise wait for the processor to look up a new page at nearly every step, and
// taking the memory in small pages costs the system one fault per 4 KiB.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wendrake {

class PictureWords {
 public:
  // Throws std::bad_alloc when the memory cannot be had.
  explicit PictureWords(size_t words);
  ~PictureWords();
  PictureWords(const PictureWords&) = delete;
  PictureWords& operator=(const PictureWords&) = delete;

  uint16_t* data() { return words_; }
  const uint16_t* data() const { return words_; }

 private:
  uint16_t* words_ = nullptr;
};

// The bytes a picture may take now: of what the system can give this process without taking it
// from other programs (the memory it has free or can free at once, its file cache, and its free
// swap, within the limits set on the process: its control group's, its data and address-space
// limits), what is left once the run's other needs are kept aside, a fixed part and a share of the
// picture. A header that names a picture larger than this is refused before the user names an
// output: the system would refuse the memory, or give it and then end the process while the picture
// is read into it or the output is written. Where the system says nothing of its memory, no limit
// (the largest value).
int64_t freePictureMemory();

}  // namespace wendrake
