// Turning a 24-bit bitmap a quarter turn, as the image viewer's Rotate
// Left and Rotate Right do: whole 3-byte pixels move, each new row keeps the
// bitmap's row stride, width and height swap.
#pragma once

#include "library/dib.h"

namespace quorvel {

enum class Turn { kLeft, kRight };  // counter-clockwise, clockwise

// False, leaving the bitmap as it was, for an empty bitmap or one that is
// not 24 bits per pixel.
bool RotateDib(CDib& dib, Turn turn);

}  // namespace quorvel
