#include "tools/qtitle/commands.h"

namespace quorvel::qtitle {

int CmdChapter(const Args&, std::ostream&, std::ostream& err) {
  err << "qtitle chapter: not available yet\n";
  return 1;
}

}  // namespace quorvel::qtitle
