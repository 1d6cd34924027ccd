#include "platform/ui/qtdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>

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

std::optional<FileItem> run(QFileDialog& dialog, const FileRequest& request) {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowTitle(toQt(request.title));
  if (!request.actionCaption.empty()) dialog.setLabelText(QFileDialog::Accept, toQt(request.actionCaption));
  if (!request.prompt.empty()) {
    // The prompt stands above the file list.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      auto* prompt = new QLabel(toQt(request.prompt), &dialog);
      prompt->setWordWrap(true);
      grid->addWidget(prompt, grid->rowCount(), 0, 1, grid->columnCount());
    }
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return FileItem(fromQt(files.first()));
}
}  // namespace

std::optional<FileItem> QtDialogs::openFile(const FileRequest& request) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(nameFilters(request.filter));
  return run(dialog, request);
}

std::optional<FileItem> QtDialogs::saveFile(const FileRequest& request) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(nameFilters(request.filter));
  if (!request.suggestedName.empty()) dialog.selectFile(toQt(request.suggestedName));
  return run(dialog, request);
}

std::optional<FileItem> QtDialogs::selectFolder(const FileRequest& request) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  return run(dialog, request);
}

void QtDialogs::message(const std::string& text) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(QApplication::applicationName());
  box.setText(toQt(text));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

}  // namespace wendrake::ui
