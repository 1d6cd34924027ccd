#include "platform/io/fileview.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/testfiles.h"

namespace wendrake {
namespace {

using test::TempDir;
using test::writeFile;

TEST(FileView, HoldsTheWholeFileAndOutlivesItsName) {
  TempDir dir;
  const std::string bytes("MAPI\0\x02\0\0 and more", 17);
  writeFile(dir.file("a"), bytes);
  auto view = FileView::open(dir.file("a"));
  ASSERT_TRUE(view);
  ASSERT_EQ(view->size(), 17);
  // A file written over by a rename (as outputs are) leaves the view as it was.
  writeFile(dir.file("b"), "other");
  std::filesystem::rename(dir.file("b"), dir.file("a"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view->data()), 17), bytes);

  writeFile(dir.file("empty"), "");
  auto empty = FileView::open(dir.file("empty"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 0);
  EXPECT_FALSE(FileView::open(dir.file("missing")));
  EXPECT_FALSE(FileView::open(dir.path()));
}

}  // namespace
}  // namespace wendrake
