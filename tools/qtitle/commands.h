// The qtitle commands. Each takes the arguments after its name, writes its
// result to out and a one-line message to err on failure, and returns the
// process exit code (0 on success).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quorvel::qtitle {

using Args = std::vector<std::string>;

int CmdInfo(const Args& args, std::ostream& out, std::ostream& err);
int CmdBuild(const Args& args, std::ostream& out, std::ostream& err);
int CmdConvertKjv(const Args& args, std::ostream& out, std::ostream& err);
int CmdChapter(const Args& args, std::ostream& out, std::ostream& err);
int CmdIndex(const Args& args, std::ostream& out, std::ostream& err);
int CmdAnnotate(const Args& args, std::ostream& out, std::ostream& err);
int CmdAnnotations(const Args& args, std::ostream& out, std::ostream& err);
int CmdBookmark(const Args& args, std::ostream& out, std::ostream& err);
int CmdBookmarks(const Args& args, std::ostream& out, std::ostream& err);
int CmdCategory(const Args& args, std::ostream& out, std::ostream& err);
int CmdCategories(const Args& args, std::ostream& out, std::ostream& err);
int CmdAnnotation(const Args& args, std::ostream& out, std::ostream& err);
int CmdNotes(const Args& args, std::ostream& out, std::ostream& err);
int CmdFavorite(const Args& args, std::ostream& out, std::ostream& err);
int CmdFavorites(const Args& args, std::ostream& out, std::ostream& err);
int CmdLayout(const Args& args, std::ostream& out, std::ostream& err);
int CmdRender(const Args& args, std::ostream& out, std::ostream& err);
int CmdExport(const Args& args, std::ostream& out, std::ostream& err);
int CmdImport(const Args& args, std::ostream& out, std::ostream& err);
int CmdPictures(const Args& args, std::ostream& out, std::ostream& err);
int CmdPicture(const Args& args, std::ostream& out, std::ostream& err);
int CmdSend(const Args& args, std::ostream& out, std::ostream& err);
int CmdReceive(const Args& args, std::ostream& out, std::ostream& err);
int CmdIndexLibrary(const Args& args, std::ostream& out, std::ostream& err);
int CmdSearch(const Args& args, std::ostream& out, std::ostream& err);

// The names of the commands, in the order --help lists them.
std::vector<std::string> CommandNames();
// Writes a command's usage ("Usage: qtitle NAME ...") to out; nothing for
// an unknown name. What `qtitle NAME --help` prints.
void PrintCommandUsage(const std::string& name, std::ostream& out);

// Runs a whole command line (argv without the program name). Any command
// given --help or -h prints its usage and returns 0.
int Run(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace quorvel::qtitle
