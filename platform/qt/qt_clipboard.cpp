/*
 * Passes clipboard calls to the application's QClipboard, looked up afresh in each call; without
 * one, reads give empty text and the other calls return false.
 */
#include "platform/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quorvel::platform {

bool QtClipboard::Open() { return QGuiApplication::clipboard() != nullptr; }

bool QtClipboard::Empty() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  clipboard->clear();
  return true;
}

std::u16string QtClipboard::GetUnicodeText() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return {};
  return clipboard->text().toStdU16String();
}

bool QtClipboard::SetUnicodeText(std::u16string_view text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  // The length is passed because a string view need not end in a zero.
  clipboard->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  return true;
}

}  // namespace quorvel::platform
