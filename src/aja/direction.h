// Which of the two device classes shared code is working for.
#pragma once

namespace kx {

enum class Direction { Capture, Playout };

}  // namespace kx
