#include "utilities/eolfoldertree.h"

#include <initializer_list>
#include <string_view>
#include <vector>

#include "common/enginesteps.h"
#include "common/utilities.h"
#include "utilities/eolconvert.h"

namespace wendrake {

namespace {

bool beginsWith(std::string_view name, std::string_view head) { return name.substr(0, head.size()) == head; }
bool endsWith(std::string_view name, std::string_view tail) {
  return name.size() >= tail.size() && name.substr(name.size() - tail.size()) == tail;
}
bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (auto n : names)
    if (name == n) return true;
  return false;
}

// One set of file names of a folder rule, switched on and off by one check box.
struct FileSet {
  bool EolFileChoice::*box;
  bool (*accepts)(std::string_view upperName);
};

struct FolderRule {
  std::string_view name;
  bool alsoDirectlyInside;  // the rule holds too for the folders directly inside one of this name
  bool walksSubfolders;
  std::vector<FileSet> files;
};

// Tried in this order; the first that holds decides.
const std::vector<FolderRule>& folderRules() {
  static const std::vector<FolderRule> rules = {
      {"DATA", false, true, {}},
      {"BASE",
       false,
       false,
       {{&EolFileChoice::baseNames, [](std::string_view n) { return endsWith(n, "NAMES"); }},
        {&EolFileChoice::baseSol, [](std::string_view n) { return beginsWith(n, "SOL") || n == "ELEMENTS"; }},
        {&EolFileChoice::baseTeams,
         [](std::string_view n) { return beginsWith(n, "TEAM") || isOneOf(n, {"VEHICLES", "WEAPONS"}); }}}},
      {"BATTLES",
       true,
       true,
       {{&EolFileChoice::battles,
         [](std::string_view n) { return isOneOf(n, {"ALOOB", "AXOOB", "SCENARIO", "SCRIPT"}); }}}},
      {"BRIEF",
       false,
       false,
       {{&EolFileChoice::briefing, [](std::string_view n) { return beginsWith(n, "ALBR") || beginsWith(n, "AXBR"); }}}},
      {"CAMPAIGN",
       true,
       true,
       {{&EolFileChoice::campaign,
         [](std::string_view n) { return isOneOf(n, {"SECTOR", "GRAND", "XXXOOB", "XXXREQ"}); }}}},
      {"OPS",
       true,
       true,
       {{&EolFileChoice::ops, [](std::string_view n) { return isOneOf(n, {"ALOOB", "AXOOB", "ALREQ", "AXREQ", "OPS"}); }}}},
      {"MAPS",
       false,
       false,
       {{&EolFileChoice::maps, [](std::string_view n) { return beginsWith(n, "MAP") && !endsWith(n, "LOS"); }}}},
  };
  return rules;
}

const FolderRule* ruleFor(const std::string& folderName, const std::string& parentName) {
  for (const auto& rule : folderRules())
    if (folderName == rule.name || (rule.alsoDirectlyInside && parentName == rule.name)) return &rule;
  return nullptr;
}

// Items the walk passes over without a row. A link is never followed, so the walk ends wherever
// links lead and converts nothing outside the chosen tree. A file must be one that may be replaced; a
// folder one that takes new files, since each of its files is rewritten through a temporary file
// beside it: the walk does not enter a folder the user may not write, so neither its own files (which
// could only fail) nor those of a writable folder inside it are touched.
bool passesItemTest(const FileItem& item) {
  if (item.isLink() || !item.exists() || !item.isReadable()) return false;
  if (item.isFolder()) return item.writeIntoProblem() == FileProblem::None;
  return replaceProblem(item.absolutePath()) == FileProblem::None;
}

bool selects(const FolderRule& rule, const EolFileChoice& choice, const FileItem& file) {
  const std::string name = upperCase(file.name());
  bool selected = false;
  for (const auto& set : rule.files)
    if (choice.*set.box) selected = selected || set.accepts(name);
  return selected;
}

// Said when a folder run handed no file to the conversion: a user who chose the game's own folder
// instead of its DATA folder learns which folders the files are looked for in.
std::string nothingFound(const FileItem& folder, const EolFileChoice& choice) {
  const std::string where = "No file to convert was found in \"" + folder.absolutePath() + "\"";
  if (!choice.scanOnlyNames) return where + ": it holds no file that can be read and written.";
  std::string names;
  const auto& rules = folderRules();
  for (size_t i = 0; i < rules.size(); ++i)
    names += (i == 0 ? "" : i + 1 == rules.size() ? " or " : ", ") + std::string(rules[i].name);
  return where + ". The files of the chosen kinds are looked for in folders named " + names +
         ": choose the game's DATA folder, or one of these.";
}

// An item the walk listed and found gone when it reached it: moved or removed meanwhile, alone or with its
// folder.
struct GoneItem {
  std::string path;  // where it stands now, where its folder was moved and the run can tell where
  bool folder = false;
  enum class How { Itself, FolderMoved, FolderGone } how = How::Itself;
  std::string parent;  // its folder when listed
  // Whether the closing message says that move already, in the words of a file of that folder.
  bool moveSaid = false;
};

// What the closing message says of the items gone before the walk reached them, one sentence for each run
// of items of one folder and kind.
std::vector<std::string> goneSentences(const std::vector<GoneItem>& gone) {
  std::vector<std::string> sentences;
  for (size_t i = 0; i < gone.size();) {
    const GoneItem& first = gone[i];
    std::vector<std::string> paths;
    size_t j = i;
    for (; j < gone.size() && gone[j].parent == first.parent && gone[j].folder == first.folder &&
           gone[j].how == first.how && gone[j].moveSaid == first.moveSaid;
         ++j)
      paths.push_back("\"" + gone[j].path + "\"");
    i = j;
    const bool one = paths.size() == 1;
    const std::string items = std::string(first.folder ? (one ? "the folder " : "the folders ")
                                                       : (one ? "the file " : "the files ")) +
                              listText(paths);
    const std::string notConverted =
        first.folder ? ", so nothing in " + std::string(one ? "it" : "them") + " was converted."
                     : std::string(one ? ", so it was not converted." : ", so they were not converted.");
    const std::string whose = one ? "its" : "their";
    // (A move the words of a file of that folder said is not said again.)
    if (first.how != GoneItem::How::Itself && first.moveSaid) {
      sentences.push_back("The walk had not reached " + items + notConverted);
      continue;
    }
    switch (first.how) {
      case GoneItem::How::Itself:
        sentences.push_back("T" + items.substr(1) + (one ? " was" : " were") + " moved or removed during the run before the walk " +
                            "reached " + (one ? "it" : "them") + notConverted);
        break;
      case GoneItem::How::FolderMoved:
        sentences.push_back("The walk had not reached " + items + " when " + whose + " folder was moved" + notConverted);
        break;
      case GoneItem::How::FolderGone:
        sentences.push_back("The walk had not reached " + items + " when " + whose +
                            " folder was moved or removed during the run" + notConverted);
        break;
    }
  }
  return sentences;
}

// What the walk of ScanFolder gathers for its closing message.
struct FilesToName {
  std::vector<UnsureConversion> unsure;  // the files converted whose names may not have reached the disk
  std::vector<std::string> leftBeside;  // what is said of each file that has a temporary file beside it
  // The entries in the run's account of the conversions whose words are gathered, held until the closing
  // message is shown: where an exception comes first, the run's words say what they left.
  std::vector<RunAccount::Ref> accounts;
  // The items the walk listed and found gone when it reached them.
  std::vector<GoneItem> gone;
};

// An item listed in `folder` (held as `held`) that is gone now: a file the choice takes gets its row, "err"
// under R, and the closing message names it, as it does a folder the walk would have entered.
void noteGone(EngineContext& ctx, const HeldFolder& held, const FileItem& folder, const FileItem& item, bool isFolder,
              bool moveSaid, FilesToName& named) {
  GoneItem gone;
  gone.folder = isFolder;
  gone.moveSaid = moveSaid;
  gone.parent = folder.absolutePath();
  const std::string now = RunAccount::folderNow(held.fd, gone.parent);
  gone.how = now.empty()              ? GoneItem::How::FolderGone
             : now == gone.parent ? GoneItem::How::Itself
                                  : GoneItem::How::FolderMoved;
  gone.path = (now.empty() ? gone.parent : now) + "/" + item.name();
  if (!isFolder) {
    const int row = ctx.addRow(kListFilesDone, "-");
    ctx.setCell(kListFilesDone, row, 2, gone.path);
    ctx.setCell(kListFilesDone, row, 0, "err");
  }
  named.gone.push_back(std::move(gone));
}

// The walk of ScanFolder.
void scanFolder(EngineContext& ctx, const std::string& parentName, const FileItem* folder, int32_t mode,
                const EolFileChoice& choice, FilesToName& named) {
  if (!folder || !folder->isFolder()) return;
  // Listed once, before anything in it is rewritten, and held: an item gone when the walk reaches it (moved
  // or removed meanwhile, alone or with this folder) is said, never passed over in silence, and named where
  // it stands where this folder was moved.
  const std::vector<FileItem> items = folder->children();
  const HeldFolder held(folder->absolutePath());
  std::vector<char> listedFolder;
  listedFolder.reserve(items.size());
  for (const FileItem& item : items) listedFolder.push_back(!item.isLink() && item.isFolder());
  // Whether the words of a file of this folder said that it was moved.
  bool moveSaid = false;
  const std::string folderName = upperCase(folder->name());
  const FolderRule* rule = nullptr;
  if (choice.scanOnlyNames) {
    rule = ruleFor(folderName, parentName);
    if (!rule) return;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const FileItem& item = items[i];
    if (!item.isLink() && !item.exists()) {
      const bool isFolder = listedFolder[i] != 0;
      if (isFolder ? (!rule || rule->walksSubfolders) : (!rule || selects(*rule, choice, item)))
        noteGone(ctx, held, *folder, item, isFolder, moveSaid, named);
      continue;
    }
    if (!passesItemTest(item)) continue;
    if (item.isFolder()) {
      if (!rule || rule->walksSubfolders) scanFolder(ctx, folderName, &item, mode, choice, named);
    } else if (!rule || selects(*rule, choice, item)) {
      const EolConversion result = convertWithResultRow(ctx, item, mode);
      moveSaid = moveSaid || result.folderMoveSaid;
      const bool toSay = result.nameUnflushed.problem != FileProblem::None || !result.leftBeside.empty();
      if (!toSay) continue;
      named.accounts.push_back(result.account);
      if (result.nameUnflushed.problem != FileProblem::None)
        named.unsure.push_back({result.fileNow.empty() ? item.absolutePath() : result.fileNow, result.nameUnflushed,
                                result.nameUnflushedFileSystem});
      if (!result.leftBeside.empty()) named.leftBeside.push_back(result.leftBeside);
    }
  }
}
}  // namespace

void ScanFolder(EngineContext& ctx, const std::string& parentName, const FileItem* folder, int32_t mode,
                const EolFileChoice& choice) {
  FilesToName named;
  scanFolder(ctx, parentName, folder, mode, choice, named);
  // Their rows show "err" under W as for a file left as it was, yet each holds its new content, which a
  // restart may take away. One message for them all, after the walk: a disk that refuses flushes may
  // refuse them for every file of the tree. A file whose copy in place stopped part way shows its row
  // alike, yet may hold neither text whole, and a file protected too late shows "ok" under W: each is
  // named in the same message, with the temporary file that holds its whole new text, and so is every
  // other temporary file the run left.
  std::vector<std::string> sentences{unsureConversionsMessage(named.unsure)};
  sentences.insert(sentences.end(), named.leftBeside.begin(), named.leftBeside.end());
  const std::vector<std::string> gone = goneSentences(named.gone);
  sentences.insert(sentences.end(), gone.begin(), gone.end());
  if (const std::string said = joinSentences(sentences); !said.empty()) ctx.message(said);
  for (const RunAccount::Ref& account : named.accounts) account.said();
}

void AskForThisFolder(EngineContext& ctx, int32_t mode, const EolFileChoice& choice) {
  auto folder =
      chooseFolder(ctx, "Search a folder to change it's contents", "select a CC2 folder to convert it's text files.");
  if (!folder || !folder->exists() || !folder->isFolder()) return;
  // A folder marked immutable or append-only takes the new text of none of its files (in an append-only one
  // each would leave its temporary file behind): said as marked, before anything is written.
  if (const FileProblem marked = folder->writeIntoProblem();
      marked == FileProblem::FolderImmutable || marked == FileProblem::FolderAppendOnly) {
    ctx.message(cannotWriteIntoMessage(*folder, marked));
    return;
  }
  ctx.removeAllRows(kListFilesDone);
  ScanFolder(ctx, "", &*folder, mode, choice);
  if (ctx.rowCount(kListFilesDone) == 0) ctx.message(nothingFound(*folder, choice));
}

}  // namespace wendrake
