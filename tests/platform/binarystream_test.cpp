#include "platform/io/binarystream.h"
#include "platform/io/outputfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "support/testfiles.h"

namespace wendrake {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

TEST(BinaryStream, ReadsIntegersInBothByteOrders) {
  TempDir dir;
  writeFile(dir.file("f"), std::string("\x01\x02\x03\x04\x05\x06\x07", 7));
  auto s = BinaryStream::openForReading(dir.file("f"));
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->littleEndian());
  EXPECT_EQ(s->readUInt16(), 0x0102);
  EXPECT_EQ(s->readUInt32(), 0x03040506u);
  s->setPosition(0);
  s->setLittleEndian(true);
  EXPECT_EQ(s->readUInt16(), 0x0201);
  EXPECT_EQ(s->readUInt32(), 0x06050403u);
  EXPECT_EQ(s->readUInt8(), 7);
  EXPECT_TRUE(s->eof());
  s->setPosition(0);
  s->setLittleEndian(false);
  writeFile(dir.file("neg"), std::string("\xFF\xFE\xFF\xFF\xFF\xFF", 6));
  auto n = BinaryStream::openForReading(dir.file("neg"));
  EXPECT_EQ(n->readInt16(), -2);
  EXPECT_EQ(n->readInt32(), -1);
}

TEST(BinaryStream, WritesBothByteOrdersAndReadsThemBack) {
  TempDir dir;
  auto out = OutputFile::create(dir.file("o"), "", "");
  ASSERT_TRUE(out);
  out->writeUInt16(0x0102);
  out->writeInt32(-2);
  out->setLittleEndian(true);
  out->writeUInt16(0x0102);
  out->writeUInt32(0x0A0B0C0D);
  out->write(std::string("xy"));
  ASSERT_TRUE(out->replace().outcome == OutputOutcome::Written);
  EXPECT_EQ(readFile(dir.file("o")),
            std::string("\x01\x02\xFF\xFF\xFF\xFE\x02\x01\x0D\x0C\x0B\x0Axy", 14));
}

TEST(BinaryStream, ShortReadsAtTheEnd) {
  TempDir dir;
  writeFile(dir.file("f"), "abc");
  auto s = BinaryStream::openForReading(dir.file("f"));
  EXPECT_EQ(s->length(), 3);
  EXPECT_EQ(s->read(2), "ab");
  EXPECT_EQ(s->read(10), "c");
  EXPECT_TRUE(s->eof());
  EXPECT_EQ(s->read(4), "");
  s->setPosition(2);
  // An integer read past the end fills the missing bytes with zero.
  EXPECT_EQ(s->readUInt16(), 0x6300);
  EXPECT_TRUE(s->eof());
  char buf[8];
  s->setPosition(1);
  EXPECT_EQ(s->read(buf, sizeof buf), 2u);
}

TEST(BinaryStream, BulkAndValueReadsAgreeAcrossBufferBoundaries) {
  TempDir dir;
  std::string bytes(700000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 9));
  writeFile(dir.file("f"), bytes);
  auto s = BinaryStream::openForReading(dir.file("f"));
  s->setPosition(1);  // odd start so 16-bit values straddle every buffer boundary
  for (size_t i = 1; i + 1 < bytes.size(); i += 2) {
    uint16_t expect = static_cast<uint16_t>((uint8_t(bytes[i]) << 8) | uint8_t(bytes[i + 1]));
    ASSERT_EQ(s->readUInt16(), expect) << "at " << i;
  }
  s->setPosition(3);
  std::string all = s->read(bytes.size());
  EXPECT_EQ(all, bytes.substr(3));
}

// Writes of every size, some after a jump back or ahead, land where they belong however they fall
// against the pieces the stream writes the file in.
TEST(BinaryStream, WritesOfAnySizeLandInPlaceAcrossPieces) {
  TempDir dir;
  auto out = OutputFile::create(dir.file("f"), "", "");
  ASSERT_TRUE(out);
  std::string model;
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245 + 12345; };
  const size_t sizes[] = {1, 2, 18, 14400, 262143, 262144, 262145, 1 << 20, 3 * 262144 + 7};
  for (int step = 0; step < 60; ++step) {
    if (step % 7 == 6) out->setPosition(static_cast<int64_t>(next() % (model.size() + 1000)));
    const int64_t at = out->position();
    const size_t n = sizes[next() % std::size(sizes)];
    std::string piece(n, '\0');
    for (char& c : piece) c = static_cast<char>(next() >> 24);
    out->write(piece);
    if (model.size() < at + n) model.resize(at + n, '\0');
    model.replace(static_cast<size_t>(at), n, piece);
    ASSERT_EQ(out->position(), static_cast<int64_t>(at + n));
  }
  EXPECT_EQ(out->length(), static_cast<int64_t>(model.size()));
  ASSERT_TRUE(out->replace().outcome == OutputOutcome::Written);
  EXPECT_TRUE(readFile(dir.file("f")) == model);
}

TEST(BinaryStream, ReadWriteStreamSeesItsOwnWrites) {
  TempDir dir;
  writeFile(dir.file("f"), "0123456789");
  auto s = BinaryStream::openForReadWrite(dir.file("f"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->read(3), "012");
  s->write(std::string("ab"));
  EXPECT_EQ(s->read(2), "56");
  s->setPosition(12);
  s->write(std::string("Z"));
  EXPECT_EQ(s->length(), 13);
  s->setPosition(0);
  EXPECT_EQ(s->read(13), std::string("012ab56789\0\0Z", 13));
  s->close();
  EXPECT_EQ(readFile(dir.file("f")), std::string("012ab56789\0\0Z", 13));
}

TEST(BinaryStream, ReadAtLeavesThePositionAndSeesPendingWrites) {
  TempDir dir;
  writeFile(dir.file("f"), "0123456789");
  auto s = BinaryStream::openForReadWrite(dir.file("f"));
  EXPECT_EQ(s->read(2), "01");
  s->write(std::string("ab"));
  char buf[8] = {};
  EXPECT_EQ(s->readAt(1, buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "1ab4");
  EXPECT_EQ(s->readAt(8, buf, 8), 2u);  // fewer at the end
  EXPECT_EQ(std::string(buf, 2), "89");
  EXPECT_EQ(s->readAt(10, buf, 1), 0u);
  EXPECT_EQ(s->readAt(-1, buf, 1), 0u);
  EXPECT_EQ(s->position(), 4);
  EXPECT_EQ(s->read(2), "45");
}

TEST(BinaryStream, PositionsBeyondFourGibibytes) {
  TempDir dir;
  const int64_t far = (int64_t(5) << 30) + 3;  // 5 GiB + 3, a sparse file
  {
    auto out = OutputFile::create(dir.file("sparse"), "", "");
    ASSERT_TRUE(out);
    out->setPosition(far);
    out->writeUInt32(0xCAFEBABE);
    EXPECT_EQ(out->length(), far + 4);
    if (out->replace().outcome != OutputOutcome::Written) GTEST_SKIP() << "file system refuses a 5 GiB sparse file";
  }
  auto s = BinaryStream::openForReading(dir.file("sparse"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->length(), far + 4);
  s->setPosition(far);
  EXPECT_EQ(s->position(), far);
  EXPECT_EQ(s->readUInt32(), 0xCAFEBABEu);
  EXPECT_TRUE(s->eof());
  s->setPosition(far - 2);
  EXPECT_EQ(s->readUInt16(), 0u);  // the hole reads as zeros
}

// Another program cuts the file short after the stream opened it: the reads end where the file now
// ends, handing out no byte they did not read, eof() holds there (a reader's loop until eof() must not
// spin for good, nor take a zero for a byte of the file), and the stream says it ended early. Value
// reads, bulk reads and reads at a position all see it.
TEST(BinaryStream, AFileCutAfterOpeningEndsTheReadsAndSaysSo) {
  TempDir dir;
  const std::string bytes(600000, 'b');
  struct Case {
    const char* name;
    std::function<void(BinaryStream&)> read;
  };
  const Case cases[] = {
      {"values", [](BinaryStream& s) { while (!s.eof()) s.readUInt16(); }},
      // Byte by byte up to eof(), as a line reader reads: only the bytes the file still holds.
      {"bytes", [](BinaryStream& s) { std::string got; while (!s.eof()) got.push_back(char(s.readUInt8())); EXPECT_EQ(got, std::string(1000, 'b')); }},
      {"lines of bytes", [](BinaryStream& s) { while (!s.eof()) s.read(100); }},
      {"one bulk read", [](BinaryStream& s) { std::vector<char> all(600000); EXPECT_EQ(s.read(all.data(), all.size()), 1000u); }},
      {"at a position", [](BinaryStream& s) { char b[10]; EXPECT_EQ(s.readAt(995, b, 10), 5u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir.file("f"), bytes);
    auto s = BinaryStream::openForReading(dir.file("f"));
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->endedEarly());
    ASSERT_EQ(truncate(dir.file("f").c_str(), 1000), 0);
    c.read(*s);
    EXPECT_TRUE(s->endedEarly());
    EXPECT_LE(s->length(), 1000);
    s->setPosition(s->length());
    EXPECT_TRUE(s->eof());
  }
  // A file that was already short when opened has not ended early, however far a read asks.
  writeFile(dir.file("short"), "abc");
  auto s = BinaryStream::openForReading(dir.file("short"));
  EXPECT_EQ(s->read(10), "abc");
  char b[4];
  EXPECT_EQ(s->readAt(1, b, 4), 2u);
  EXPECT_FALSE(s->endedEarly());
  // A file that shrank behind what was read is noticed too, before and after the stream is closed.
  writeFile(dir.file("shrinks"), "abcdef");
  auto t = BinaryStream::openForReading(dir.file("shrinks"));
  EXPECT_EQ(t->read(2), "ab");
  ASSERT_EQ(truncate(dir.file("shrinks").c_str(), 4), 0);
  EXPECT_TRUE(t->endedEarly());
}

// Another program appends to the file while the stream reads it: the reads end at the length the
// file had when it was opened, in every way of reading, so a loop until eof() ends.
TEST(BinaryStream, ReadsNothingAppendedAfterOpening) {
  TempDir dir;
  const std::string bytes(300000, 'b');
  struct Case {
    const char* name;
    std::function<void(BinaryStream&)> read;
  };
  const Case cases[] = {
      {"values", [](BinaryStream& s) { int64_t n = 0; while (!s.eof()) { s.readUInt8(); ++n; } EXPECT_EQ(n, 300000); }},
      {"one bulk read", [](BinaryStream& s) { std::vector<char> all(900000); EXPECT_EQ(s.read(all.data(), all.size()), 300000u); }},
      {"pieces", [](BinaryStream& s) { s.setPosition(299990); EXPECT_EQ(s.read(100).size(), 10u); EXPECT_EQ(s.read(100).size(), 0u); }},
      {"at a position", [](BinaryStream& s) { char b[10]; EXPECT_EQ(s.readAt(299995, b, 10), 5u); EXPECT_EQ(s.readAt(300005, b, 10), 0u); s.setPosition(300000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir.file("f"), bytes);
    auto s = BinaryStream::openForReading(dir.file("f"));
    ASSERT_TRUE(s);
    writeFile(dir.file("f"), bytes + std::string(600000, '\0'));
    c.read(*s);
    EXPECT_EQ(s->position(), 300000);
    EXPECT_TRUE(s->eof());
    EXPECT_FALSE(s->endedEarly());
  }
}

// Another program swaps a name between a file and a device while it is opened: whatever it names at
// the moment, the stream is a regular file's or none; a device is never opened for reading.
TEST(BinaryStream, AnInputIsNeverADeviceWhileItsNameIsSwapped) {
  TempDir dir;
  writeFile(dir.file("file"), "bytes");
  const std::string name = dir.file("name");
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    for (int i = 0; !stop; ++i) {
      const std::string next = dir.file("next");
      unlink(next.c_str());
      if (symlink(i % 2 ? "/dev/null" : dir.file("file").c_str(), next.c_str()) == 0) rename(next.c_str(), name.c_str());
    }
  });
  int opened = 0;
  for (int i = 0; i < 20000; ++i) {
    auto s = BinaryStream::openForReading(name);
    if (!s) continue;
    ++opened;
    EXPECT_EQ(s->read(10), "bytes");
  }
  stop = true;
  swapper.join();
  EXPECT_GT(opened, 0);
}

TEST(BinaryStream, OpenFailsForMissingFilesAndFolders) {
  TempDir dir;
  EXPECT_FALSE(BinaryStream::openForReading(dir.file("missing")));
  EXPECT_FALSE(BinaryStream::openForReading(dir.path()));
}

}  // namespace
}  // namespace wendrake
