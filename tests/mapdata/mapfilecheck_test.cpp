// The map window's check of a map data file, for files it cannot read at all: the status says which
// file and why, where it would otherwise report missing line ends.
#include "mapdata/mapfilecheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/enginesteps.h"
#include "support/testfiles.h"
#include "support/withoutrootrights.h"

namespace wendrake {
namespace {

TEST(MapFileCheck, AnUnreadableInputIsNamedWithItsReason) {
  test::TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  test::writeFile(dir.file("secret"), "41\r3 X Max\r3 Y Max\r");
  ASSERT_EQ(chmod(dir.file("secret").c_str(), 0000), 0);
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0666), 0);
  std::filesystem::create_symlink(dir.file("nothing"), dir.file("dangling"));
  struct Case {
    const char* name;
    FileProblem problem;
  };
  const Case cases[] = {
      {"pipe", FileProblem::NotAFile}, {"dangling", FileProblem::DanglingLink}, {"secret", FileProblem::NoPermission}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileItem file(dir.file(c.name));
    test::WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    const MapFileCheck check = CheckMapDataFile(file);
    EXPECT_FALSE(check.valid);
    EXPECT_EQ(check.status, cannotReadMessage(file, c.problem));
  }
}

}  // namespace
}  // namespace wendrake
