// Resource forks, AppleDouble sidecars, Finder info in sidecars and Mac Roman text.
#include <gtest/gtest.h>

#include "platform/io/fileitem.h"
#include "platform/io/filekinds.h"
#include "platform/io/macinfo.h"
#include "platform/macres/appledouble.h"
#include "platform/macres/macroman.h"
#include "platform/macres/resourcefork.h"
#include "support/macfixtures.h"
#include "support/testfiles.h"

namespace wendrake {
namespace {

using appledouble::AppleDouble;
using appledouble::SidecarState;
using test::appleDouble;
using test::finderInfo;
using test::ForkResource;
using test::readFile;
using test::resourceFork;
using test::writeFile;

const std::vector<ForkResource> kResources = {
    {"stri", 1000, "CC Strings", 0x20, std::string("stri\0\0\0\0", 8)},
    {"ICN#", 128, "", 0x00, std::string("\x01\x02\x00\x03", 4)},
    {"stri", 1001, "Other", 0x00, "xyz"},
};

uint32_t be32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
  return v;
}

TEST(ResourceFork, ReadsEveryResourceByTypeAndID) {
  auto fork = ResourceFork::parse(resourceFork(kResources));
  ASSERT_TRUE(fork);
  for (const auto& r : kResources) EXPECT_EQ(fork->get(r.type, r.id), r.data) << r.type << r.id;
  EXPECT_EQ(fork->get("stri", 999), "");
  EXPECT_EQ(fork->get("STRI", 1000), "");  // types compare byte for byte
  ASSERT_EQ(fork->types().size(), 2u);
  EXPECT_EQ(fork->types()[0].resources[1].name, "Other");
  EXPECT_FALSE(fork->types()[1].resources[0].name);
}

TEST(ResourceFork, ReplacingKeepsEveryOtherResourceAndTheReservedBytes) {
  auto fork = ResourceFork::parse(resourceFork(kResources));
  ASSERT_TRUE(fork);
  fork->add("new", "stri", 1000, "CC Strings");
  fork->add("added", "TEXT", -5, "t");
  auto bytes = fork->build();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->substr(16, 240), std::string(240, '\x5A'));
  auto again = ResourceFork::parse(*bytes);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->get("stri", 1000), "new");
  EXPECT_EQ(again->get("TEXT", -5), "added");
  EXPECT_EQ(again->get("stri", 1001), "xyz");
  EXPECT_EQ(again->get("ICN#", 128), kResources[1].data);
  const auto& stri = again->types()[0].resources[0];
  EXPECT_EQ(stri.attributes, 0x20);  // the replaced resource keeps its attributes and place
  EXPECT_EQ(stri.name, "CC Strings");
  ASSERT_EQ(again->types().size(), 3u);
  EXPECT_EQ(again->types()[2].code, "TEXT");
  // Built twice, the same bytes: nothing depends on where the data lay before.
  EXPECT_EQ(again->build(), bytes);
}

TEST(ResourceFork, EmptyForkHasNoTypes) {
  auto bytes = ResourceFork().build();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 256u + 30u);
  EXPECT_EQ(bytes->substr(bytes->size() - 2), "\xFF\xFF");
  auto fork = ResourceFork::parse(*bytes);
  ASSERT_TRUE(fork);
  EXPECT_TRUE(fork->types().empty());
  EXPECT_TRUE(ResourceFork::parse(resourceFork({})));
}

TEST(ResourceFork, DamagedForksAreRefused) {
  const std::string good = resourceFork(kResources);
  const uint32_t mapAt = be32(good, 4);
  struct Case {
    const char* what;
    size_t at;
    std::string bytes;
  };
  const Case cases[] = {
      {"data length past the end", 8, std::string("\x00\xFF\xFF\xFF", 4)},
      {"map length past the end", 12, std::string("\x00\xFF\xFF\xFF", 4)},
      {"type count past the map", mapAt + 28, "\x10\x00"},
      {"reference list past the map", mapAt + 28 + 2 + 6, "\x7F\x00"},
      {"resource data past the data", mapAt + 28 + 2 + 16 + 5, std::string("\xFF\xFF\x00", 3)},
      {"name past the map", mapAt + 28 + 2 + 16 + 2, "\x70\x00"},
  };
  for (const auto& c : cases) {
    std::string bad = good;
    bad.replace(c.at, c.bytes.size(), c.bytes);
    EXPECT_FALSE(ResourceFork::parse(bad)) << c.what;
  }
  EXPECT_FALSE(ResourceFork::parse(good.substr(0, 15)));
  EXPECT_FALSE(ResourceFork::parse(good.substr(0, good.size() - 1)));
}

TEST(AppleDouble, ReplacingTheForkKeepsTheOtherEntriesWhereTheyLie) {
  const std::string info = finderInfo("APPL", "ZIVO");
  const std::string comment = "a comment";
  const std::string original =
      appleDouble({{appledouble::kFinderInfoEntry, info}, {4, comment}, {appledouble::kResourceForkEntry, "fork"}});
  auto ad = AppleDouble::parse(original);
  ASSERT_TRUE(ad);
  EXPECT_EQ(ad->entry(appledouble::kResourceForkEntry), "fork");
  EXPECT_EQ(ad->entry(3), "");

  // The fork is last: resized where it lies, whether it grows or shrinks.
  const size_t forkAt = original.size() - 4;
  for (const std::string& fork : {std::string("a much longer fork"), std::string("f")}) {
    ASSERT_TRUE(ad->replace(appledouble::kResourceForkEntry, fork));
    // Only the fork's length field (bytes 58-61 of its descriptor) and the fork change.
    EXPECT_EQ(ad->bytes().substr(0, 58), original.substr(0, 58));
    EXPECT_EQ(ad->bytes().substr(62, forkAt - 62), original.substr(62, forkAt - 62));
    EXPECT_EQ(be32(ad->bytes(), 58), fork.size());
    EXPECT_EQ(ad->bytes().size(), forkAt + fork.size());
    auto reread = AppleDouble::parse(ad->bytes());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->entry(appledouble::kResourceForkEntry), fork);
    EXPECT_EQ(reread->entry(appledouble::kFinderInfoEntry), info);
  }

  // An entry in the middle that grows does so where it lies, and what follows moves along; what
  // comes before stays where it was.
  ASSERT_TRUE(ad->replace(4, "a longer comment than before"));
  auto reread = AppleDouble::parse(ad->bytes());
  ASSERT_TRUE(reread);
  EXPECT_EQ(reread->entry(4), "a longer comment than before");
  EXPECT_EQ(reread->entry(appledouble::kResourceForkEntry), "f");
  EXPECT_EQ(be32(ad->bytes(), 26 + 4), 62u);  // Finder info still right after the descriptors
  EXPECT_EQ(ad->bytes().substr(62, info.size()), info);
  EXPECT_FALSE(ad->replace(3, "absent"));
}

TEST(AppleDouble, RefusesWhatIsNoSidecar) {
  const std::string good = appleDouble({{appledouble::kResourceForkEntry, "fork"}});
  EXPECT_TRUE(AppleDouble::parse(good));
  EXPECT_FALSE(AppleDouble::parse(std::string("\x00\x05\x16\x00", 4) + good.substr(4)));  // AppleSingle
  EXPECT_FALSE(AppleDouble::parse(good.substr(0, good.size() - 1)));      // entry past the end
  EXPECT_FALSE(AppleDouble::parse(good.substr(0, 30)));                   // descriptor cut off
  EXPECT_FALSE(AppleDouble::parse(""));
  // Entries that share bytes, which replacing one of them would change in the other.
  std::string overlapping = appleDouble({{appledouble::kFinderInfoEntry, std::string(32, 'i')}, {4, "note"}});
  const uint32_t infoAt = be32(overlapping, 26 + 4);
  for (uint32_t at : {infoAt + 31, infoAt - 1, 0u}) {
    SCOPED_TRACE(at);
    std::string bad = overlapping;
    bad.replace(26 + 12 + 4, 4, std::string{char(at >> 24), char(at >> 16), char(at >> 8), char(at)});
    EXPECT_FALSE(AppleDouble::parse(bad));
  }
  // An empty entry shares no bytes, wherever it is said to lie; given bytes, it takes them where they
  // go into nothing else.
  for (uint32_t at : {0u, infoAt + 5}) {
    SCOPED_TRACE(at);
    std::string empty = appleDouble({{appledouble::kFinderInfoEntry, std::string(32, 'i')}, {4, ""}});
    empty.replace(26 + 12 + 4, 4, std::string{char(at >> 24), char(at >> 16), char(at >> 8), char(at)});
    auto ad = AppleDouble::parse(empty);
    ASSERT_TRUE(ad);
    ASSERT_TRUE(ad->replace(4, "a note"));
    EXPECT_EQ(ad->bytes().substr(0, 38), empty.substr(0, 38));
    EXPECT_EQ(ad->bytes().substr(infoAt, 32), std::string(32, 'i'));
    EXPECT_EQ(AppleDouble::parse(ad->bytes())->entry(4), "a note");
  }
}

// Each entry is taken up to its kind's bound, and the file up to its own; a sidecar within them is
// written back byte for byte. One byte more, and it is refused as too large; a length the file
// merely claims, and it is damaged.
TEST(AppleDouble, SidecarsAreTakenWithinTheBoundsOfTheirFormat) {
  using appledouble::kMaxSidecarSize;
  const uint64_t fork = appledouble::kMaxResourceForkSize, info = appledouble::kMaxFinderInfoEntrySize;
  const uint64_t other = appledouble::kMaxOtherEntrySize;
  // A Finder info and a fork of 16 bytes, then filler: the most the whole file may be.
  const std::string small = appleDouble({{appledouble::kFinderInfoEntry, finderInfo("APPL", "ZIVO")},
                                         {appledouble::kResourceForkEntry, std::string(16, 'f')}});
  const std::string fullFile = small + std::string(kMaxSidecarSize - small.size(), '\0');
  std::string claimsAFork = appleDouble({{appledouble::kResourceForkEntry, "fork"}});
  claimsAFork.replace(26 + 8, 4, "\xFF\xFF\xFF\xFF");  // its length field: 4 GiB in a file of 42 bytes
  std::string claimsAComment = appleDouble({{4, "note"}});
  claimsAComment.replace(26 + 8, 4, std::string("\0\x01\0\0", 4));  // 64 KiB: within its bound, not the file
  std::string bothWrong = appleDouble({{4, std::string(other + 1, 'c')}, {3, "name"}});
  bothWrong.resize(bothWrong.size() - 2);
  struct Case {
    const char* what;
    std::string bytes;
    SidecarState state;
  };
  const Case cases[] = {
      {"the largest fork", appleDouble({{appledouble::kResourceForkEntry, std::string(fork, 'r')}}), SidecarState::Good},
      {"a fork too large", appleDouble({{appledouble::kResourceForkEntry, std::string(fork + 1, 'r')}}),
       SidecarState::TooLarge},
      {"the largest Finder info", appleDouble({{appledouble::kFinderInfoEntry, std::string(info, 'i')}}),
       SidecarState::Good},
      {"a Finder info too large", appleDouble({{appledouble::kFinderInfoEntry, std::string(info + 1, 'i')}}),
       SidecarState::TooLarge},
      {"the largest comment", appleDouble({{4, std::string(other, 'c')}}), SidecarState::Good},
      {"a comment too large", appleDouble({{4, std::string(other + 1, 'c')}}), SidecarState::TooLarge},
      {"the largest file", fullFile, SidecarState::Good},
      {"a file too large", fullFile + std::string(1, '\0'), SidecarState::TooLarge},
      {"a claimed fork", claimsAFork, SidecarState::Damaged},
      {"a claimed comment", claimsAComment, SidecarState::Damaged},
      // A comment too large, and a name past the end: the file's own length is looked at first.
      {"too large and cut", bothWrong, SidecarState::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool taken = c.state == SidecarState::Good;
    SidecarState state = SidecarState::Absent;
    EXPECT_EQ(AppleDouble::parse(c.bytes, &state).has_value(), taken);
    EXPECT_EQ(state, c.state);
    test::TempDir dir;
    writeFile(dir.file("file"), "");
    writeFile(dir.file("._file"), c.bytes);
    state = SidecarState::Absent;
    const auto sidecar = appledouble::readSidecar(dir.file("file"), &state);
    EXPECT_EQ(state, c.state);
    ASSERT_EQ(sidecar.has_value(), taken);
    if (!sidecar) continue;
    ASSERT_TRUE(appledouble::writeSidecar(dir.file("file"), *sidecar).outcome == OutputOutcome::Written);
    auto written = BinaryStream::openForReading(dir.file("._file"));
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->read(c.bytes.size() + 1) == c.bytes);  // not printed: megabytes
  }
  // A sidecar grown past its bound by a new fork is not made: it would not be read back.
  auto ad = AppleDouble::parse(small);
  ASSERT_TRUE(ad);
  EXPECT_FALSE(ad->replace(appledouble::kResourceForkEntry, std::string(fork + 1, 'r')));
  EXPECT_TRUE(ad->replace(appledouble::kResourceForkEntry, std::string(fork, 'r')));
  // Nor is a fork larger than the format holds laid out.
  ResourceFork large;
  // Its header, the data's length, the map's head and type count, one type, one reference and an
  // empty name take 311 bytes.
  large.add(std::string(fork - 311, 'd'), "TEST", 1, "");
  EXPECT_TRUE(large.build());
  large.add("x", "TEST", 2, "");
  EXPECT_FALSE(large.build());
}

class Sidecars : public ::testing::Test {
 protected:
  void SetUp() override {
    filekinds::add({"test/kind", ".tk", "TYPE", "CRTR"});
  }
  void TearDown() override { filekinds::release("test/kind"); }
  std::string sidecar(const std::string& name) { return dir.file("._" + name); }
  test::TempDir dir;
};

TEST_F(Sidecars, ResourceForkOfAFileComesFromItsSidecar) {
  writeFile(dir.file("app"), "data fork");
  EXPECT_FALSE(openResourceFork(dir.file("app")));  // no sidecar
  writeFile(sidecar("app"), appleDouble({{appledouble::kFinderInfoEntry, finderInfo("APPL", "ZIVO")}}));
  EXPECT_FALSE(openResourceFork(dir.file("app")));  // a sidecar without a fork
  EXPECT_TRUE(saveResourceFork(dir.file("app"), ResourceFork()).status == ForkSave::Status::NoFork);
  writeFile(sidecar("app"), appleDouble({{appledouble::kFinderInfoEntry, finderInfo("APPL", "ZIVO")},
                                         {appledouble::kResourceForkEntry, resourceFork(kResources)}}));
  auto fork = openResourceFork(dir.file("app"));
  ASSERT_TRUE(fork);
  EXPECT_EQ(fork->get("stri", 1001), "xyz");
  EXPECT_FALSE(openResourceFork(dir.file("gone")));  // a sidecar alone does not make a file
  writeFile(sidecar("gone"), readFile(sidecar("app")));
  EXPECT_FALSE(openResourceFork(dir.file("gone")));
}

TEST_F(Sidecars, FinderInfoIsReadFromTheSidecarAndStampedIntoIt) {
  writeFile(dir.file("map"), "x");
  writeFile(sidecar("map"), appleDouble({{appledouble::kFinderInfoEntry, finderInfo("BGMp", "ZIVO")},
                                         {appledouble::kResourceForkEntry, "fork"}}));
  MacInfo info = readMacInfo(dir.file("map"));
  EXPECT_EQ(info.type, "BGMp");
  EXPECT_EQ(info.creator, "ZIVO");
  EXPECT_FALSE(filekinds::admits("test/kind", dir.file("map")));

  setMacCreator(dir.file("map"), "ttxt");
  auto ad = appledouble::readSidecar(dir.file("map"));
  ASSERT_TRUE(ad);
  std::string expected = finderInfo("BGMp", "ttxt");
  EXPECT_EQ(ad->entry(appledouble::kFinderInfoEntry), expected);  // flags and attributes stay
  EXPECT_EQ(ad->entry(appledouble::kResourceForkEntry), "fork");

  // An output replacing the file brings the sidecar's type and creator up to date.
  auto out = FileItem(dir.file("map")).createBinaryFile("test/kind");
  ASSERT_TRUE(out);
  out->write(std::string("new"));
  ASSERT_TRUE(out->replace().outcome == OutputOutcome::Written);
  EXPECT_EQ(appledouble::readSidecar(dir.file("map"))->entry(appledouble::kFinderInfoEntry),
            finderInfo("TYPE", "CRTR"));
  EXPECT_TRUE(filekinds::admits("test/kind", dir.file("map")));
}

// Saving a fork keeps every byte of the sidecar it does not own: the other entries, and bytes that
// belong to no entry. A fork that grows does so where it lies, what follows moving along, so its old
// bytes are not counted twice against the sidecar's bound; only a Finder info behind it, whose
// attributes are addressed from the start of the file, keeps its place, and the fork moves past it.
TEST_F(Sidecars, SavingAForkKeepsEveryByteItDoesNotOwn) {
  const std::string info = finderInfo("APPL", "ZIVO");
  const std::string small = resourceFork(kResources);
  const std::string nineMiB = resourceFork({{"DATA", 1, "", 0, std::string(9 << 20, 'd')}});
  const std::string behind(26, '\x7E');
  struct Case {
    const char* what;
    std::string sidecar;
    std::string fork;       // the fork in it
    bool forkMovesToTheEnd;
  };
  const Case cases[] = {
      {"bytes behind the fork", appleDouble({{appledouble::kFinderInfoEntry, info}, {2, small}}) + behind, small,
       false},
      {"a 9 MiB fork before a comment",
       appleDouble({{appledouble::kFinderInfoEntry, info}, {2, nineMiB}, {4, "a comment"}}), nineMiB, false},
      {"a fork before the Finder info", appleDouble({{2, small}, {appledouble::kFinderInfoEntry, info}}) + behind,
       small, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(dir.file("app"), "data fork");
    writeFile(sidecar("app"), c.sidecar);
    auto fork = openResourceFork(dir.file("app"));
    ASSERT_TRUE(fork);
    fork->add(std::string(1 << 20, 'n'), "NEW ", 1, "a new mebibyte");
    const std::string built = fork->build().value();

    const ForkSave save = saveResourceFork(dir.file("app"), *fork);
    ASSERT_TRUE(save.written());
    const std::string saved = readFile(sidecar("app"));
    auto ad = AppleDouble::parse(saved);
    ASSERT_TRUE(ad);
    // Compared as truth values: the strings run to megabytes.
    EXPECT_TRUE(ad->entry(appledouble::kResourceForkEntry) == built);
    EXPECT_EQ(ad->entry(appledouble::kFinderInfoEntry), info);
    EXPECT_EQ(ad->entry(4), AppleDouble::parse(c.sidecar)->entry(4));
    if (c.forkMovesToTheEnd) {
      // Only the fork's offset and length (bytes 30 to 37, its descriptor being the first) change.
      EXPECT_EQ(saved.substr(0, 30), c.sidecar.substr(0, 30));
      EXPECT_TRUE(saved.substr(38, c.sidecar.size() - 38) == c.sidecar.substr(38));
      EXPECT_TRUE(saved.substr(c.sidecar.size()) == built);
    } else {
      const size_t descriptorsEnd = 26 + 12 * static_cast<size_t>(be32(c.sidecar, 22) & 0xFFFF);
      const size_t forkAt = c.sidecar.find(c.fork);
      EXPECT_EQ(saved.substr(descriptorsEnd, forkAt - descriptorsEnd),
                c.sidecar.substr(descriptorsEnd, forkAt - descriptorsEnd));
      EXPECT_TRUE(saved.substr(forkAt, built.size()) == built);
      EXPECT_EQ(saved.substr(forkAt + built.size()), c.sidecar.substr(forkAt + c.fork.size()));
    }
  }
}

// A sidecar of gigabytes (sparse: it costs no disk) beside an output is neither read nor changed,
// and the output is saved all the same; the sidecar's length alone refuses it.
TEST_F(Sidecars, ASidecarOfGigabytesIsNeitherReadNorChanged) {
  writeFile(dir.file("map"), "old");
  const std::string head = appleDouble({{appledouble::kFinderInfoEntry, finderInfo("BGMp", "ZIVO")},
                                        {appledouble::kResourceForkEntry, resourceFork(kResources)}});
  writeFile(sidecar("map"), head);
  test::makeSparse(sidecar("map"), int64_t{8} << 30);
  const test::FileState before = test::fileState(sidecar("map"));
  const int64_t readBefore = test::bytesReadSoFar();

  EXPECT_FALSE(openResourceFork(dir.file("map")));
  auto out = FileItem(dir.file("map")).createBinaryFile("test/kind");
  ASSERT_TRUE(out);
  out->write(std::string("new"));
  EXPECT_TRUE(out->replace().outcome == OutputOutcome::Written);
  setMacCreator(dir.file("map"), "ttxt");
  readMacInfo(dir.file("map"));

  if (readBefore >= 0) {
    EXPECT_LT(test::bytesReadSoFar() - readBefore, int64_t{1} << 20);
  }
  EXPECT_EQ(readFile(dir.file("map")), "new");
  EXPECT_TRUE(test::fileState(sidecar("map")) == before);
  auto in = BinaryStream::openForReading(sidecar("map"));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->read(head.size()), head);
}

TEST(MacRoman, EveryByteHasACharacterAndComesBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string text = macroman::toUtf8(all);
  EXPECT_EQ(macroman::fromUtf8(text), all);
  struct Case {
    std::string mac;
    std::string utf8;
  };
  const Case cases[] = {
      {"Gr\x9A\xA7" "e", "Größe"}, {"\xDB 5", "€ 5"}, {"\xD2Hi\xD3", "“Hi”"}, {"\xF0", "\xEF\xA3\xBF"},
      {"tab\there", "tab\there"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(macroman::toUtf8(c.mac), c.utf8);
    EXPECT_EQ(macroman::fromUtf8(c.utf8), c.mac);
  }
  for (const char* refused : {"日本", "\xE2\x82", "\xC0\xA0", "\xF0\x9F\x98\x80"})
    EXPECT_FALSE(macroman::fromUtf8(refused)) << refused;
}

}  // namespace
}  // namespace wendrake
