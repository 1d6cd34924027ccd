/*
 * Tests GenerateEmptyRoofFile. It asks for an output name through a save dialog and writes a CC3
 * roof file that has no entries. On success nothing is reported, and where extended attributes
 * exist the file's Mac type is CC5R. A cancel ends the run silently, while a file that cannot be
 * created is reported in a single message.
 */
#include "roofs/emptyrooffile.h"

#include <gtest/gtest.h>

#include "common/enginesteps.h"
#include <sys/stat.h>

#include "platform/io/macinfo.h"
#include "support/rooffiles.h"
#include "support/withoutrootrights.h"

namespace wendrake {
namespace {

using namespace test;

using EmptyRoofFileTest = EngineTest;

TEST_F(EmptyRoofFileTest, WritesTheHeaderWithoutEntriesAndFourUnusedVertices) {
  // An existing file of the chosen name is replaced.
  const std::string target = put("empty.rfm", "something else entirely");
  dialogs.answer(target);
  GenerateEmptyRoofFile(ctx, 3);
  // The expected file is the CC3 tag, then 12 zero header bytes, then 16 bytes of 0xCD that the
  // test name calls the four unused vertices.
  EXPECT_EQ(readFile(target), kCC3Tag + std::string(12, '\0') + std::string(16, '\xCD'));
  EXPECT_TRUE(dialogs.messages.empty());
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].kind, DialogKind::SaveFile);
  EXPECT_EQ(request(0).title, "Set Name for empty Roof-File");
  EXPECT_EQ(request(0).prompt, "enter name for an empty CC3-roof-graphics file.");
  EXPECT_EQ(request(0).actionCaption, "Generate");
  EXPECT_EQ(request(0).suggestedName, "empty.rfm");
  EXPECT_EQ(request(0).filter, "special/any");
  MacInfo info = readMacInfo(target);
  // Where the file system keeps no Mac type, the type comes back empty and this check is skipped.
  if (!info.type.empty()) {
    EXPECT_EQ(info.type, "CC5R");
  }
}

TEST_F(EmptyRoofFileTest, ReportsAFileItCannotCreate) {
  dialogs.cancel();
  GenerateEmptyRoofFile(ctx, 3);
  EXPECT_TRUE(dialogs.messages.empty());

  // A name inside a folder that does not exist is reported as FileProblem::Missing.
  dialogs.answer(dir.file("no such folder/empty.rfm"));
  GenerateEmptyRoofFile(ctx, 3);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{cannotCreateMessage(
                                  FileItem(dir.file("no such folder/empty.rfm")), FileProblem::Missing)});

  // A read-only file is not replaced behind its owner's back, and is refused in the words of every
  // other engine's output.
  dialogs.messages.clear();
  // The folder is made writable, so only the file's own 0444 mode stands in the way of replacing
  // it.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string locked = put("locked.rfm", "keep");
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  dialogs.answer(locked);
  {
    // Root could write the 0444 file anyway, so its rights are given up for this run; the test is
    // skipped where that fails.
    WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    GenerateEmptyRoofFile(ctx, 3);
  }
  EXPECT_EQ(readFile(locked), "keep");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"could not create the output file \"" + locked +
                                                       "\": it is read-only, and you may not write it."});
}

}  // namespace
}  // namespace wendrake
