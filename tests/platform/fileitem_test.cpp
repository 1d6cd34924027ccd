#include "platform/io/fileitem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/io/filekinds.h"
#include "platform/io/macinfo.h"
#include "support/testfiles.h"

namespace wendrake {
namespace {

using test::fileExists;
using test::readFile;
using test::TempDir;
using test::writeFile;

TEST(FileItem, DescribesFilesAndFolders) {
  TempDir dir;
  writeFile(dir.file("a.txt"), "hello");
  FileItem f(dir.file("a.txt"));
  EXPECT_EQ(f.name(), "a.txt");
  EXPECT_EQ(f.absolutePath(), dir.file("a.txt"));
  EXPECT_TRUE(f.exists());
  EXPECT_FALSE(f.isFolder());
  EXPECT_TRUE(f.isReadable());
  EXPECT_TRUE(f.isWritable());
  EXPECT_EQ(f.length(), 5);
  FileItem folder(dir.path() + "/");
  EXPECT_TRUE(folder.isFolder());
  EXPECT_EQ(folder.absolutePath(), dir.path());
  EXPECT_EQ(f.parent().absolutePath(), dir.path());
  FileItem missing(dir.file("nope"));
  EXPECT_FALSE(missing.exists());
  EXPECT_FALSE(missing.isReadable());
  EXPECT_FALSE(FileItem().valid());
}

TEST(FileItem, ChildrenSortedByteWiseWithoutMacSidecars) {
  TempDir dir;
  for (const char* n : {"b", "B", "a", "._a", "Z1", "\xC3\xA9", "10", "9"}) writeFile(dir.file(n), "x");
  mkdir(dir.file("__MACOSX").c_str(), 0755);
  mkdir(dir.file("sub").c_str(), 0755);
  std::vector<std::string> names;
  for (const auto& c : FileItem(dir.path()).children()) names.push_back(c.name());
  EXPECT_EQ(names, (std::vector<std::string>{"10", "9", "B", "Z1", "a", "b", "sub", "\xC3\xA9"}));
  EXPECT_EQ(FileItem(dir.path()).count(), 8);
}

TEST(FileItem, CopyRefusesAnExistingTarget) {
  TempDir dir;
  writeFile(dir.file("src"), "payload");
  writeFile(dir.file("taken"), "keep");
  FileItem src(dir.file("src"));
  EXPECT_TRUE(src.copyTo(FileItem(dir.file("copy"))));
  EXPECT_EQ(readFile(dir.file("copy")), "payload");
  EXPECT_FALSE(src.copyTo(FileItem(dir.file("taken"))));
  EXPECT_EQ(readFile(dir.file("taken")), "keep");
}

TEST(FileItem, SameFileByIdentityNotByPathText) {
  TempDir dir;
  writeFile(dir.file("input"), "x");
  writeFile(dir.file("other"), "x");
  mkdir(dir.file("sub").c_str(), 0755);
  ASSERT_EQ(symlink(dir.file("input").c_str(), dir.file("link").c_str()), 0);
  ASSERT_EQ(symlink(dir.path().c_str(), dir.file("sub/up").c_str()), 0);
  ASSERT_EQ(link(dir.file("input").c_str(), dir.file("hard").c_str()), 0);
  const FileItem input(dir.file("input"));
  const std::pair<std::string, bool> cases[] = {
      {dir.file("input"), true},      {dir.file("sub/../input"), true}, {dir.file("link"), true},
      {dir.file("sub/up/input"), true}, {dir.file("hard"), true},        {dir.file("other"), false},
      {dir.file("missing"), false},   {dir.path(), false},
  };
  for (const auto& [path, same] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FileItem(path).isSameFile(input), same);
    EXPECT_EQ(input.isSameFile(FileItem(path)), same);
  }
  EXPECT_FALSE(FileItem(dir.file("missing")).isSameFile(FileItem(dir.file("missing"))));
}

class OutputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    filekinds::add({"test/kind", ".tk", "TYPE", "CRTR"});
  }
  void TearDown() override { filekinds::release("test/kind"); }
  TempDir dir;
};

TEST_F(OutputFiles, OutputOverItsOwnInputReplacesItOnlyOnCommit) {
  std::string original(100000, 'i');
  writeFile(dir.file("map"), original);
  FileItem item(dir.file("map"));
  auto in = item.openForReading();
  auto out = item.createBinaryFile("test/kind");
  ASSERT_TRUE(in && out);
  // The input stays readable to its end while the output is written under the same name.
  std::string copied;
  while (!in->eof()) {
    std::string chunk = in->read(4096);
    copied += chunk;
    out->write(std::string(chunk.size(), 'o'));
  }
  EXPECT_EQ(copied, original);
  EXPECT_EQ(readFile(dir.file("map")), original);
  ASSERT_TRUE(out->commit());
  EXPECT_EQ(readFile(dir.file("map")), std::string(100000, 'o'));
  EXPECT_EQ(FileItem(dir.path()).count(), 1);  // no temporary file left behind
}

TEST_F(OutputFiles, OutputGivenUpLeavesTheExistingFileUntouched) {
  writeFile(dir.file("keep"), "old contents");
  {
    auto out = FileItem(dir.file("keep")).createBinaryFile("test/kind");
    ASSERT_TRUE(out);
    out->write(std::string("half written"));
  }  // destroyed without commit
  EXPECT_EQ(readFile(dir.file("keep")), "old contents");
  EXPECT_EQ(FileItem(dir.path()).count(), 1);
  auto out = FileItem(dir.file("fresh")).createBinaryFile("test/kind");
  out->close();
  EXPECT_FALSE(fileExists(dir.file("fresh")));
}

TEST_F(OutputFiles, PartialResultNeverReplacesAnExistingFile) {
  writeFile(dir.file("existing"), "whole old file");
  auto over = FileItem(dir.file("existing")).createBinaryFile("test/kind");
  ASSERT_TRUE(over);
  EXPECT_TRUE(over->replacesExisting());
  over->write(std::string("part"));
  EXPECT_FALSE(over->commitPartial());
  EXPECT_EQ(readFile(dir.file("existing")), "whole old file");

  auto fresh = FileItem(dir.file("fresh")).createBinaryFile("test/kind");
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(fresh->replacesExisting());
  fresh->write(std::string("part"));
  EXPECT_TRUE(fresh->commitPartial());
  EXPECT_EQ(readFile(dir.file("fresh")), "part");
  EXPECT_EQ(FileItem(dir.path()).count(), 2);
}

TEST_F(OutputFiles, ReplacedFileKeepsItsPermissions) {
  writeFile(dir.file("private"), "old");
  ASSERT_EQ(chmod(dir.file("private").c_str(), 0600), 0);
  auto out = FileItem(dir.file("private")).createBinaryFile("test/kind");
  out->write(std::string("new"));
  ASSERT_TRUE(out->commit());
  struct stat st {};
  ASSERT_EQ(stat(dir.file("private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(readFile(dir.file("private")), "new");
}

TEST_F(OutputFiles, TargetNamesUpToTheFileSystemsLimit) {
  for (size_t length : {200u, 239u, 255u}) {
    std::string name(length, 'n');
    auto out = FileItem(dir.file(name)).createBinaryFile("test/kind");
    ASSERT_TRUE(out) << length;
    out->write(std::string("x"));
    EXPECT_TRUE(out->commit()) << length;
    EXPECT_EQ(readFile(dir.file(name)), "x");
  }
}

TEST_F(OutputFiles, CommittedOutputCarriesTheKindsTypeAndCreator) {
  auto out = FileItem(dir.file("typed")).createBinaryFile("test/kind");
  ASSERT_TRUE(out);
  out->write(std::string("x"));
  ASSERT_TRUE(out->commit());
  MacInfo info = readMacInfo(dir.file("typed"));
  if (info.type.empty()) GTEST_SKIP() << "no extended attributes on this file system";
  EXPECT_EQ(info.type, "TYPE");
  EXPECT_EQ(info.creator, "CRTR");
  setMacCreator(dir.file("typed"), "ttxt");
  EXPECT_EQ(readMacInfo(dir.file("typed")).creator, "ttxt");
  EXPECT_EQ(readMacInfo(dir.file("typed")).type, "TYPE");
}

TEST_F(OutputFiles, UnknownKindCreatesNothing) {
  EXPECT_FALSE(FileItem(dir.file("x")).createBinaryFile("special/unknown"));
}

TEST_F(OutputFiles, FiltersAdmitByKindExtensionOrAny) {
  writeFile(dir.file("a.TK"), "");
  writeFile(dir.file("b.dat"), "");
  EXPECT_TRUE(filekinds::admits("test/kind", dir.file("a.TK")));
  EXPECT_FALSE(filekinds::admits("test/kind", dir.file("b.dat")));
  EXPECT_TRUE(filekinds::admits("test/kind;special/any", dir.file("b.dat")));
  EXPECT_TRUE(filekinds::admits("", dir.file("b.dat")));
}

}  // namespace
}  // namespace wendrake
