#include "platform/ui/qtdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <algorithm>
#include <vector>

#include "platform/io/filekinds.h"
#include "platform/ui/controls.h"

namespace wendrake::ui {

namespace {
// One name filter per kind of the request; files of kinds without an extension are told apart by
// their stamped type, which a name filter cannot see, so those kinds offer every file.
QStringList nameFilters(const std::string& filter) {
  QStringList filters;
  bool any = filter.empty();
  for (const auto& name : filekinds::splitFilter(filter)) {
    if (name == "special/any") {
      any = true;
      continue;
    }
    const FileKind* kind = filekinds::find(name);
    if (!kind || kind->extensions.empty()) continue;
    QStringList patterns;
    for (const auto& ext : filekinds::splitFilter(kind->extensions)) {
      QString e = QString::fromStdString(ext);
      patterns << "*" + e.toLower() << "*" + e.toUpper();
    }
    filters << QString("%1 (%2)").arg(QString::fromStdString(name), patterns.join(' '));
  }
  if (any || filters.isEmpty()) filters << "Any file (*)";
  return filters;
}

// Puts the prompt in a row of its own above everything else of the dialog (the file list too): the
// grid's rows move down by one.
void addPromptOnTop(QFileDialog& dialog, const std::string& text) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (!grid) return;
  struct Cell {
    QLayoutItem* item;
    int row, column, rowSpan, columnSpan;
  };
  std::vector<Cell> cells;
  for (int i = grid->count() - 1; i >= 0; --i) {
    Cell c{nullptr, 0, 0, 0, 0};
    grid->getItemPosition(i, &c.row, &c.column, &c.rowSpan, &c.columnSpan);
    c.item = grid->takeAt(i);
    cells.push_back(c);
  }
  const int columns = std::max(1, grid->columnCount());
  for (auto it = cells.rbegin(); it != cells.rend(); ++it)
    grid->addItem(it->item, it->row + 1, it->column, it->rowSpan, it->columnSpan);
  auto* prompt = new QLabel(toQt(text), &dialog);
  prompt->setObjectName("prompt");
  prompt->setWordWrap(true);
  grid->addWidget(prompt, 0, 0, 1, columns);
}
}  // namespace

std::optional<FileItem> QtDialogs::run(QFileDialog& dialog, DialogKind kind, const FileRequest& request) {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowTitle(toQt(request.title));
  const QString folder = toQt(folders_.startFolder(request));
  dialog.setDirectory(folder);
  if (kind == DialogKind::SaveFile && !request.suggestedName.empty())
    dialog.selectFile(folder + "/" + toQt(request.suggestedName));
  if (!request.actionCaption.empty()) dialog.setLabelText(QFileDialog::Accept, toQt(request.actionCaption));
  if (!request.prompt.empty()) addPromptOnTop(dialog, request.prompt);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  FileItem item(fromQt(files.first()));
  folders_.chosen(kind, item);
  return item;
}

std::optional<FileItem> QtDialogs::openFile(const FileRequest& request) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(nameFilters(request.filter));
  return run(dialog, DialogKind::OpenFile, request);
}

std::optional<FileItem> QtDialogs::saveFile(const FileRequest& request) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.offersReplacing);
  dialog.setNameFilters(nameFilters(request.filter));
  return run(dialog, DialogKind::SaveFile, request);
}

std::optional<FileItem> QtDialogs::selectFolder(const FileRequest& request) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  return run(dialog, DialogKind::Folder, request);
}

void QtDialogs::message(const std::string& text) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(QApplication::applicationName());
  box.setText(toQt(text));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

}  // namespace wendrake::ui
