// The reader application is built on the rendering engine: the engine's
// names (quorvel::render) are used unqualified in quorvel::reader.
#pragma once

namespace quorvel::render {}

namespace quorvel::reader {
using namespace quorvel::render;
}  // namespace quorvel::reader
