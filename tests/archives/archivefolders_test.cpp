// What every image-archive engine does with a folder it cannot use: a set folder that cannot be
// listed, and an output folder that is missing, no folder or read-only. Each is named with its
// reason, and nothing is written.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "archives/gadgettga.h"
#include "archives/intrfacetga.h"
#include "common/enginesteps.h"
#include "gadgetfiles.h"
#include "latergraphics/archivetga.h"
#include "support/archivefiles.h"
#include "support/withoutrootrights.h"

namespace wendrake {
namespace {

using namespace test;
namespace fs = std::filesystem;

struct Engine {
  const char* name;
  std::function<void(EngineContext&)> run;
};

class ArchiveFolders : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Every name below must stay reachable for the user "nobody" the unprivileged cases run as.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  }
  // Starts a new run: answers a refusal left unused are dropped, requests and messages forgotten.
  void reset() {
    while (dialogs.pendingAnswers()) dialogs.openFile({});
    dialogs.messages.clear();
    dialogs.requests.clear();
    ctx = ScriptedContext();
  }
};

// An unlistable folder looks empty: it once gave an archive of no entries over the chosen file.
TEST_F(ArchiveFolders, RebuildsRefuseASetFolderTheyCannotList) {
  const Engine rebuilds[] = {
      {"gadget", [](EngineContext& c) { CC2GadgetRebuild(c, 2); }},
      {"interface", [](EngineContext& c) { RebuildIntrfaceCC2(c); }},
      {"fx", [](EngineContext& c) { TGAtoCCImagesOrTEX(c, kFxArchive, "CCImages.fx"); }},
      {"pix", [](EngineContext& c) { TGAtoCCImagesOrTEX(c, kPixArchive, "CCImages.pix"); }},
  };
  fs::create_directory(dir.file("set"));
  writeFile(dir.file("set/Gadget1-0AB-0000.tga"), tgaBytes(patterned(1, 1)));
  ASSERT_EQ(chmod(dir.file("set").c_str(), 0000), 0);
  writeFile(dir.file("new"), "old");
  ASSERT_EQ(chmod(dir.file("new").c_str(), 0666), 0);
  const std::string refusal = cannotListMessage(FileItem(dir.file("set")), FileProblem::NoPermission);
  for (const Engine& e : rebuilds) {
    SCOPED_TRACE(e.name);
    reset();
    dialogs.answer(dir.file("set"));
    dialogs.answer(dir.file("new"));
    WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    e.run(ctx);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{refusal});
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(readFile(dir.file("new")), "old");
  }
}

// An item named like an image that is no readable file once was passed over in silence: the
// archive that replaced the old one lacked its image, and in the interface archive every later image
// moved up a place. It is refused by name before the new archive is named.
TEST_F(ArchiveFolders, RebuildsRefuseAnItemNamedLikeAnImageThatIsNoReadableFile) {
  const Engine rebuilds[] = {
      {"gadget", [](EngineContext& c) { CC2GadgetRebuild(c, 3); }},
      {"interface", [](EngineContext& c) { RebuildIntrfaceCC2(c); }},
      {"fx", [](EngineContext& c) { TGAtoCCImagesOrTEX(c, kFxArchive, "CCImages.fx"); }},
      {"pix", [](EngineContext& c) { TGAtoCCImagesOrTEX(c, kPixArchive, "CCImages.pix"); }},
  };
  // 25 images every rebuild takes, numbered 0 to 25 but for the stranger's 12.
  auto imageName = [](int k) {
    char name[32];
    std::snprintf(name, sizeof name, "Gadget1-0AB-%04d.tga", k);
    return std::string(name);
  };
  const std::string stranger = dir.file("set/" + imageName(12));
  struct Stranger {
    const char* what;
    FileProblem problem;
    std::function<void()> make;
  };
  const Stranger strangers[] = {
      {"a folder", FileProblem::Folder, [&] { fs::create_directory(stranger); }},
      {"a link to nothing", FileProblem::DanglingLink, [&] { fs::create_symlink("nowhere.tga", stranger); }},
      {"a loop of links", FileProblem::LinkLoop, [&] { fs::create_symlink(imageName(12), stranger); }},
      {"a named pipe", FileProblem::NotAFile, [&] { ASSERT_EQ(mkfifo(stranger.c_str(), 0666), 0); }},
  };
  for (const Engine& e : rebuilds) {
    for (const Stranger& s : strangers) {
      SCOPED_TRACE(std::string(e.name) + ", " + s.what);
      reset();
      fs::remove_all(dir.file("set"));
      fs::create_directory(dir.file("set"));
      for (int k = 0; k <= 25; ++k)
        if (k != 12) writeFile(dir.file("set/" + imageName(k)), tgaBytes(patterned(1, 1, uint32_t(k))));
      s.make();
      writeFile(dir.file("new"), "old");
      dialogs.answer(dir.file("set"));
      dialogs.answer(dir.file("new"));
      e.run(ctx);
      EXPECT_EQ(dialogs.messages, std::vector<std::string>{cannotReadMessage(FileItem(stranger), s.problem)});
      EXPECT_EQ(dialogs.requests.size(), 1u);  // no save dialog
      EXPECT_EQ(readFile(dir.file("new")), "old");
    }
  }
}

TEST_F(ArchiveFolders, ExtractionsNameAnOutputFolderTheyCannotWriteInto) {
  put("Gadget1", gadgetBytes(goldenImages(), false));
  put("Intrface.cc2", fxArchiveBytes(archiveImages(19, 1, 1)));
  put("CCImages.fx", fxArchiveBytes(archiveImages(3, 1, 1)));
  put("CCImages.pix", pixArchiveBytes(archiveImages(3, 1, 1, {"a", "b", "c"})));
  const std::pair<std::string, Engine> extractions[] = {
      {"Gadget1", {"gadget", [](EngineContext& c) { CC2GadgetExtract(c, 3); }}},
      {"Intrface.cc2", {"interface", [](EngineContext& c) { ExtractIntrfaceCC2(c); }}},
      {"CCImages.fx", {"fx", [](EngineContext& c) { CC3fxImagesToTGA(c, false, "fx"); }}},
      {"CCImages.pix", {"pix", [](EngineContext& c) { CC4ImagesToTGA(c, false, "pix"); }}},
  };
  fs::create_directory(dir.file("locked"));
  ASSERT_EQ(chmod(dir.file("locked").c_str(), 0555), 0);
  const std::pair<std::string, FileProblem> folders[] = {
      {"nowhere", FileProblem::Missing}, {"Gadget1", FileProblem::NotAFolder}, {"locked", FileProblem::NoPermission}};
  for (const auto& [archive, e] : extractions) {
    for (const auto& [folder, problem] : folders) {
      SCOPED_TRACE(std::string(e.name) + " into " + folder);
      reset();
      dialogs.answer(dir.file(archive));
      dialogs.answer(dir.file(folder));
      WithoutRootRights unprivileged;
      if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
      e.run(ctx);
      EXPECT_EQ(dialogs.messages,
                std::vector<std::string>{cannotWriteIntoMessage(FileItem(dir.file(folder)), problem)});
      EXPECT_EQ(dialogs.requests.size(), 2u);
    }
  }
  EXPECT_TRUE(fs::is_empty(dir.file("locked")));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 5);
}

// Every extraction stops at the first image it cannot create: a folder standing at its name, or an
// image of an earlier run made read-only after the check before the run. The images before it are
// written, the others stay as they were, and the message says how many were written, at the first
// image, a middle one and the last alike.
TEST_F(ArchiveFolders, ExtractionsSayHowFarTheSetCameWhereTheyStop) {
  std::vector<GadgetImage> gadgets;
  for (uint16_t id = 1; id <= 5; ++id) gadgets.push_back({id, patterned(1, 1, id)});
  put("Gadget1", gadgetBytes(gadgets, false));
  put("Intrface.cc2", fxArchiveBytes(archiveImages(19, 1, 1)));
  put("CCImages.fx", fxArchiveBytes(archiveImages(5, 1, 1)));
  put("CCImages.pix", pixArchiveBytes(archiveImages(5, 1, 1, {"a", "b", "c", "d", "e"})));
  struct Extraction {
    std::string archive;
    Engine engine;
    int runStartsAt;  // the first refresh after the check of the set's names
  };
  const Extraction extractions[] = {
      {"Gadget1", {"gadget", [](EngineContext& c) { CC2GadgetExtract(c, 3); }}, 1},
      {"Intrface.cc2", {"interface", [](EngineContext& c) { ExtractIntrfaceCC2(c); }}, 4},
      {"CCImages.fx", {"fx", [](EngineContext& c) { CC3fxImagesToTGA(c, false, "fx"); }}, 1},
      {"CCImages.pix", {"pix", [](EngineContext& c) { CC4ImagesToTGA(c, false, "pix"); }}, 1},
  };
  const std::string set = dir.file("set");
  auto emptySet = [&] {
    fs::remove_all(set);
    fs::create_directory(set);
    ASSERT_EQ(chmod(set.c_str(), 0777), 0);
  };
  for (const Extraction& x : extractions) {
    // The images in the order they are written, which is their names' order here.
    reset();
    emptySet();
    dialogs.answer(dir.file(x.archive));
    dialogs.answer(set);
    x.engine.run(ctx);
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
    std::map<std::string, std::string> written;
    for (const auto& entry : fs::directory_iterator(set)) written[entry.path().filename()] = readFile(entry.path());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : written) names.push_back(name);
    const size_t total = names.size();
    for (const bool folder : {true, false}) {
      for (const size_t at : {size_t{0}, total / 2, total - 1}) {
        SCOPED_TRACE(testing::Message() << x.engine.name << (folder ? ", a folder at image " : ", a read-only image ")
                                        << at);
        reset();
        emptySet();
        WithoutRootRights unprivileged;
        if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
        const std::string stop = set + "/" + names[at];
        if (folder) {
          fs::create_directory(stop);
        } else {
          for (const std::string& name : names) writeFile(set + "/" + name, "earlier");
          ctx.onRefresh = [&](int n) {
            if (n == x.runStartsAt) {
              ASSERT_EQ(chmod(stop.c_str(), 0444), 0);
            }
          };
        }
        dialogs.answer(dir.file(x.archive));
        dialogs.answer(set);
        x.engine.run(ctx);
        const std::string reason = folder ? "it is a folder, not a file" : "it is read-only, and you may not write it";
        EXPECT_EQ(dialogs.messages,
                  std::vector<std::string>{"could not create the output file \"" + stop + "\": " + reason + ". " +
                                           setStoppedSentence(int64_t(at), int64_t(total))});
        for (size_t i = 0; i < total; ++i) {
          SCOPED_TRACE(names[i]);
          const std::string path = set + "/" + names[i];
          if (i < at) {
            EXPECT_EQ(readFile(path), written[names[i]]);
          } else if (folder) {
            EXPECT_EQ(fs::exists(path), i == at);
          } else {
            EXPECT_EQ(readFile(path), "earlier");
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace wendrake
