/*
 * Holds the whole help text as one constant piece of HTML, which the help window hands to its text
 * browser when it is built. Nothing is filled in at run time: the menu names, keys, paths and the
 * variable's name are typed out by hand and are not tied to the code that carries them out. A
 * change to a command, a key or a folder rule therefore needs the same change here.
 */
#include "view/qt/help_window.h"

namespace quorvel::reader {

// Returns a pointer to a string literal, which lives as long as the program, so the caller neither
// frees nor changes it. Some keys are described in several places that have to be kept in step:
// Alt+Left, for example, stands in the table under Reading, in the section on links and in the
// list of keys at the end.
const char* ReaderHelpText() {
  // In a raw string a backslash stands for itself, so the folder \My Documents is written with a
  // single one, and quotation marks need no escape. The text ends at the first closing parenthesis
  // directly followed by a quotation mark, so that pair must not appear within the help. HTML
  // rules still hold: the menu arrow is written as &gt;, so "File &gt; Open..." shows as "File >
  // Open...", and a plain line break counts as a space, so paragraphs and table rows need their
  // tags. Comments placed between the lines would become part of the text.
  return R"(<h2>Quorvel Reader</h2>
<p>Quorvel Reader shows compressed electronic books, called <i>titles</i>. A title is
a file ending in <tt>.pdb</tt>; the reader lists the titles it finds in its title
folders, decodes one chapter at a time and lays it out for the window.</p>

<h3>Opening a title</h3>
<p><b>File &gt; Open...</b> (Ctrl+O) lists the titles of the title folders. Click a title,
or choose it and press OK. The icon button beside the hint searches the whole
device for folders that hold titles and adds them to the list of title folders.
Cancel goes back to the title you were reading. <b>File &gt; Open File...</b>
(Ctrl+Shift+O) reads a title file from any folder of the computer where it lies,
without copying it into the device. <b>File &gt; Properties...</b>
shows the open title's name, chapters and size, and deletes it.</p>

<h3>Reading</h3>
<table cellpadding="2">
<tr><td><b>Click the lower half</b></td><td>the next page (at the end of a chapter, the next chapter)</td></tr>
<tr><td><b>Click the upper half</b></td><td>the previous page</td></tr>
<tr><td><b>Down, Up</b></td><td>a page or a line, as Preferences says; past either end of a chapter, the next or previous chapter</td></tr>
<tr><td><b>Page Down, Page Up</b></td><td>a page; with Ctrl, the next or previous chapter</td></tr>
<tr><td><b>Space, Shift+Space</b></td><td>the next page, the previous page</td></tr>
<tr><td><b>Right, Left</b></td><td>the next page, the previous page</td></tr>
<tr><td><b>Alt+Left</b></td><td>jump back to where you were before a link, a search hit, the navigator or a bookmark</td></tr>
<tr><td><b>Home, End</b></td><td>the start and the end of the chapter (the last line at the bottom)</td></tr>
<tr><td><b>Mouse wheel, scroll bar</b></td><td>line by line</td></tr>
<tr><td><b>File &gt; Next Chapter, Previous Chapter</b></td><td>the chapters in order</td></tr>
<tr><td><b>F11, View &gt; Full Screen</b></td><td>the page on the whole screen: the menus and the tool bar show while the pointer is at the top edge; Esc or F11 leaves</td></tr>
</table>
<p>A screen reader reads the page shown and its links: the page is a document
whose text is the lines on screen, and each link on it can be followed from there.</p>

<h3>Links</h3>
<p>Underlined text is a link: click it to go to another chapter, another place in
the chapter or another title. <b>File &gt; Goto Last Position</b> (Alt+Left) jumps
back to where you were before the link; so it does after a search hit, a chapter
chosen in the navigator, a bookmark or an annotation. A click on the chapter header, or
<b>Tools &gt; Quick Navigation</b>, lists the chapter's links;
<b>Tools &gt; Resource Navigation</b> lists its resources. Web links open in the
desktop's browser (web and mail addresses only).</p>

<h3>Finding your way</h3>
<p><b>File &gt; Goto Navigator...</b> shows the title's contents and its index lists.
<b>Edit &gt; Find...</b> searches the title's text forwards and backwards; the hits
show on a coloured band, the current one in the strongest colour. A search that
finds nothing leaves you where you were. <b>Edit &gt; Search All Titles...</b>
(Ctrl+Shift+F) searches every title of the library and its notes at once; the
results are grouped by title, and Return or a double-click opens one at the hit.</p>

<h3>Notes</h3>
<p><b>Tools &gt; Add Annotation...</b> attaches a note to a line; a small marker in
the text opens it again. <b>Tools &gt; Add Bookmark...</b> keeps the place in a
category; <b>Tools &gt; Bookmarks...</b> lists them and goes to them.
<b>Tools &gt; Add to Favorites</b> adds the chapter to the title's favourites list.
Notes are kept on the device and stay with it.</p>

<h3>Copying</h3>
<p><b>Edit &gt; Copy</b> (Ctrl+C) turns copy mode on: the menu item is checked, the
status bar says so and the pointer is a text cursor. The next click copies the
paragraph under it to the clipboard, each item of a list on a line of its own.
Copy again turns it off.</p>

<h3>Text size</h3>
<p><b>View &gt; Larger Text</b> (Ctrl++), <b>Smaller Text</b> (Ctrl+-) and
<b>Normal Text Size</b> (Ctrl+0). The text flows anew for the size and for the
window's width, and the place you were reading stays at the top.</p>

<h3>Title folders and the device</h3>
<p>The reader works on one device folder: <tt>--device DIR</tt>, else the variable
<tt>QUORVEL_DEVICE</tt>, else <tt>~/.local/share/quorvel/device</tt>. Its
<tt>files</tt> folder is the device's file system, and the title folders are
folders in it (the first is <tt>\My Documents</tt>). Titles are added with
Shelvane, the desktop title manager, by receiving them from another reader
(<b>File &gt; Receive</b>), or by copying them into a title folder. A title file
named on the command line by its path (with a <tt>/</tt>, or a file of the current
folder) is read where it lies; a bare name opens at once when it lies in a title
folder.</p>

<h3>Keys at a glance</h3>
<p>Ctrl+O open, Ctrl+Shift+O open a file, Ctrl+C copy, Ctrl+F find, Ctrl+Shift+F search all titles, Ctrl++ / Ctrl+- / Ctrl+0 text size,
Space / Shift+Space and Right / Left page, Alt+Left jump back, Home / End chapter start and end, F11 full screen, F1 this help.</p>
)";
}

}  // namespace quorvel::reader
