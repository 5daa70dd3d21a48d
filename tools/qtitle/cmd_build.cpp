#include "tools/qtitle/commands.h"

namespace quorvel::qtitle {

int CmdBuild(const Args&, std::ostream&, std::ostream& err) {
  err << "qtitle build: not available yet\n";
  return 1;
}

}  // namespace quorvel::qtitle
