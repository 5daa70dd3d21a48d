#include "tools/qtitle/commands.h"

namespace quorvel::qtitle {

int CmdAnnotations(const Args&, std::ostream&, std::ostream& err) {
  err << "qtitle annotations: not available yet\n";
  return 1;
}

}  // namespace quorvel::qtitle
