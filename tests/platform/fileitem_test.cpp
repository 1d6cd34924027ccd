#include "platform/io/fileitem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/io/filekinds.h"
#include "platform/io/macinfo.h"
#include "support/testfiles.h"
#include "support/withoutrootrights.h"

namespace wendrake {
namespace {

using test::fileExists;
using test::readFile;
using test::TempDir;
using test::WithoutRootRights;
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
  ASSERT_TRUE(out->replace().outcome == OutputOutcome::Written);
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

// The never-replace finish keeps whatever stands under the name: a file that stood when the output
// was created, and one that appeared during the run, which a plain rename would replace.
TEST_F(OutputFiles, NeverReplaceKeepsAFileThatStoodOrAppeared) {
  writeFile(dir.file("existing"), "whole old file");
  auto over = FileItem(dir.file("existing")).createBinaryFile("test/kind");
  ASSERT_TRUE(over);
  EXPECT_TRUE(over->fileStood());
  over->write(std::string("part"));
  EXPECT_EQ(over->neverReplace().outcome, OutputOutcome::KeptExisting);
  EXPECT_EQ(readFile(dir.file("existing")), "whole old file");

  auto fresh = FileItem(dir.file("fresh")).createBinaryFile("test/kind");
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(fresh->fileStood());
  fresh->write(std::string("part"));
  EXPECT_EQ(fresh->neverReplace().outcome, OutputOutcome::Written);
  EXPECT_EQ(readFile(dir.file("fresh")), "part");

  auto late = FileItem(dir.file("late")).createBinaryFile("test/kind");
  ASSERT_TRUE(late);
  late->write(std::string("part"));
  writeFile(dir.file("late"), "appeared meanwhile");
  EXPECT_EQ(late->neverReplace().outcome, OutputOutcome::KeptExisting);
  EXPECT_EQ(readFile(dir.file("late")), "appeared meanwhile");
  EXPECT_EQ(FileItem(dir.path()).count(), 3);  // no temporary file left behind
}

// An input that another program cuts short while it is read turns replace() into neverReplace().
TEST_F(OutputFiles, AnInputThatEndedEarlyNeverLetsTheOutputReplaceAFile) {
  writeFile(dir.file("in"), std::string(5000, 'i'));
  writeFile(dir.file("out"), "old");
  auto in = FileItem(dir.file("in")).openForReading();
  auto out = FileItem(dir.file("out")).createBinaryFile("test/kind");
  out->addInput(*in);
  ASSERT_EQ(truncate(dir.file("in").c_str(), 100), 0);
  in->close();  // what the stream noted outlives it
  out->write(std::string("new"));
  const OutputFile::Result r = out->replace();
  EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
  ASSERT_EQ(r.inputs.size(), 1u);
  EXPECT_EQ(r.inputs[0].path, dir.file("in"));
  EXPECT_EQ(r.inputs[0].change, InputChange::EndedEarly);
  EXPECT_EQ(readFile(dir.file("out")), "old");
}

// Modders protect original game files with chmod a-w: a rename needs only the folder's permission,
// so the output must refuse the file before the run writes anything.
TEST_F(OutputFiles, AFileTheUserMayNotWriteIsRefusedAtCreation) {
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  writeFile(dir.file("protected"), "original");
  ASSERT_EQ(chmod(dir.file("protected").c_str(), 0444), 0);
  WithoutRootRights unprivileged;
  if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
  FileError error;
  EXPECT_FALSE(FileItem(dir.file("protected")).createBinaryFile("test/kind", &error));
  EXPECT_EQ(error.problem, FileProblem::ReadOnlyFile);
  EXPECT_EQ(readFile(dir.file("protected")), "original");
  EXPECT_EQ(FileItem(dir.path()).count(), 1);
}

// The temporary name is short, so a name longer than the file system allows would only fail at the
// rename, after the whole run: it is refused when the output is created.
TEST_F(OutputFiles, ANameTooLongIsRefusedAtCreation) {
  FileError error;
  EXPECT_FALSE(FileItem(dir.file(std::string(256, 'n'))).createBinaryFile("test/kind", &error));
  EXPECT_EQ(error.problem, FileProblem::NameTooLong);
  EXPECT_EQ(FileItem(dir.path()).count(), 0);
}

// A new file gets the mode a plain new file gets under the process's umask, without the process
// changing its umask to learn it (another thread would create a file of mode 0666 meanwhile).
TEST_F(OutputFiles, ANewFileTakesTheUmasksMode) {
  const mode_t old = umask(027);
  auto out = FileItem(dir.file("new")).createBinaryFile("test/kind");
  umask(old);
  ASSERT_TRUE(out);
  out->write(std::string("x"));
  ASSERT_EQ(out->replace().outcome, OutputOutcome::Written);
  struct stat st {};
  ASSERT_EQ(stat(dir.file("new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A replacement takes the old file's mode only after its kind is stamped: a mode that does not let
// its owner write would make the stamping fail, and the file would lose its type and creator. Here
// the user writes a file of root's through the permission it gives to others.
TEST_F(OutputFiles, AReplacementIsStampedBeforeItTakesTheOldMode) {
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  writeFile(dir.file("shared"), "old");
  if (setxattr(dir.file("shared").c_str(), "user.probe", "x", 1, 0) != 0)
    GTEST_SKIP() << "no extended attributes on this file system";
  ASSERT_EQ(chmod(dir.file("shared").c_str(), 0466), 0);
  WithoutRootRights unprivileged;
  if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
  auto out = FileItem(dir.file("shared")).createBinaryFile("test/kind");
  ASSERT_TRUE(out);
  out->write(std::string("new"));
  ASSERT_EQ(out->replace().outcome, OutputOutcome::Written);
  struct stat st {};
  ASSERT_EQ(stat(dir.file("shared").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0466u);
  EXPECT_EQ(readFile(dir.file("shared")), "new");
  EXPECT_EQ(readMacInfo(dir.file("shared")).type, "TYPE");
}

TEST_F(OutputFiles, ReplacedFileKeepsItsPermissions) {
  writeFile(dir.file("private"), "old");
  ASSERT_EQ(chmod(dir.file("private").c_str(), 0600), 0);
  auto out = FileItem(dir.file("private")).createBinaryFile("test/kind");
  out->write(std::string("new"));
  ASSERT_TRUE(out->replace().outcome == OutputOutcome::Written);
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
    EXPECT_TRUE(out->replace().outcome == OutputOutcome::Written) << length;
    EXPECT_EQ(readFile(dir.file(name)), "x");
  }
}

TEST_F(OutputFiles, CommittedOutputCarriesTheKindsTypeAndCreator) {
  auto out = FileItem(dir.file("typed")).createBinaryFile("test/kind");
  ASSERT_TRUE(out);
  out->write(std::string("x"));
  ASSERT_TRUE(out->replace().outcome == OutputOutcome::Written);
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
