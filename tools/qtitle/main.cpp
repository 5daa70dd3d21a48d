// qtitle: the command-line companion of the reader. Argument handling only;
// the commands live in the qtitle_commands library.
#include <iostream>

#include "tools/qtitle/commands.h"

int main(int argc, char** argv) {
  quorvel::qtitle::Args args(argv + 1, argv + argc);
  return quorvel::qtitle::Run(args, std::cout, std::cerr);
}
