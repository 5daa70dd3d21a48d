// The file chooser for a title file anywhere on the computer (the reader's
// File > Open File...): a modal QFileDialog over parent that lists titles
// and the books the reader imports (EPUB, HTML, plain text) first and
// picks one existing file.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <string>

namespace quorvel {

inline constexpr const char* kOpenFileCaption = "Open File";
inline constexpr const char* kTitleFileFilter = 
    "Titles and books (*.pdb *.epub *.html *.htm *.xhtml *.txt);;Titles (*.pdb);;"
    "Books (*.epub *.html *.htm *.xhtml *.txt);;All files (*)";

// Shows the chooser in startFolder (the home folder when empty); the
// chosen file's absolute host path, or none when the user cancels. The
// folder the user ended in is left in startFolder for the next run.
std::optional<std::string> ChooseTitleFile(QWidget* parent, QString& startFolder);

}  // namespace quorvel
