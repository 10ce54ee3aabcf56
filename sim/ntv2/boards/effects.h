// What the widgets of a board do to a picture. Any thread may call these.
#pragma once

#include "ntv2sim/board_state.h"
#include "ntv2sim/picture.h"

namespace ntv2sim {

// Between full-range RGB and legal-range YCbCr, by BT.601 for SD and BT.709 above.
Picture Converted(const Picture& _picture, bool _toRgb);
// The alpha of an RGB picture as legal-range luma. A YCbCr picture is opaque.
Picture KeyOf(const Picture& _picture);
// All three are YCbCr pictures of one size.
Picture Mixed(const Picture& _foreground, const Picture& _key, const Picture& _background, const MixerState& _mixer);
// Half the width and height, each pixel the mean of four.
Picture Halved(const Picture& _picture);

}  // namespace ntv2sim
