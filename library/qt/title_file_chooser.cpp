/*
 * Runs a modal file dialog for one existing file and carries the folder from one call to the next
 * through startFolder.
 */
#include "library/qt/title_file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace quorvel {

std::optional<std::string> ChooseTitleFile(QWidget* parent, QString& startFolder) {
  QFileDialog dialog(parent, kOpenFileCaption, startFolder.isEmpty() ? QDir::homePath() : startFolder,
                     kTitleFileFilter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  // Stored before the check for a choice, so the folder is remembered after a cancel too.
  startFolder = dialog.directory().absolutePath();
  if (!chosen) return std::nullopt;
  return QDir::cleanPath(QFileInfo(dialog.selectedFiles().front()).absoluteFilePath()).toStdString();
}

}  // namespace quorvel
