// The reader page's face for screen readers (Qt's accessibility
// interface). The view paints its text itself, so without this a screen
// reader would find an empty widget: the client area of every
// ReaderViewWidget gets a read-only document whose text is the lines
// shown (ShownPageText), whose caret and selection are the reading place
// (the current search hit when one is on the page, else the top line's
// start), whose links are child objects that a press follows as a tap
// does, and whose actions page on. Without a chapter the text is what the
// empty page says.
//
// The widget calls AnnouncePageChange after anything that may have changed
// the page; when a screen reader listens, a changed text is sent to it as
// a text update (and a changed chapter as a name change). User-interface
// thread only.
#pragma once

class QAccessibleEvent;

namespace quorvel::reader {

class ReaderViewWidget;

// Registers the interface's factory with Qt; once per program, later calls
// do nothing.
void InstallReaderViewAccessibility();

// Tells a listening screen reader what changed on widget's page since the
// last announcement; nothing when none listens.
void AnnouncePageChange(ReaderViewWidget& widget);

// Whether announcements are heard: a screen reader is listening (Qt's
// accessibility is active) or a listener is set.
bool PageAnnouncementsHeard();
// Sends the announcements to listener in place of Qt's accessibility
// (which a platform without a screen reader bridge never activates, as in
// the tests); null gives them back to Qt.
using PageAnnouncementListener = void (*)(QAccessibleEvent* event);
void ListenToPageAnnouncements(PageAnnouncementListener listener);

}  // namespace quorvel::reader
