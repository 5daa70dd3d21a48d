#include "tools/qtitle/commands.h"

namespace quorvel::qtitle {

int CmdAnnotate(const Args&, std::ostream&, std::ostream& err) {
  err << "qtitle annotate: not available yet\n";
  return 1;
}

}  // namespace quorvel::qtitle
