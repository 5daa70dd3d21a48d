#include "tools/qtitle/commands.h"

namespace quorvel::qtitle {

int CmdInfo(const Args&, std::ostream&, std::ostream& err) {
  err << "qtitle info: not available yet\n";
  return 1;
}

}  // namespace quorvel::qtitle
