#include "tools/qtitle/commands.h"

namespace quorvel::qtitle {

int CmdIndex(const Args&, std::ostream&, std::ostream& err) {
  err << "qtitle index: not available yet\n";
  return 1;
}

}  // namespace quorvel::qtitle
