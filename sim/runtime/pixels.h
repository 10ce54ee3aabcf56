// What the stand-in runtime does to pixels. The records are normalised and the buffers are as large as they say.
#pragma once

#include <kestrix/media.h>

#include <span>

namespace kx::sim {

void FillBlack(const VidProps& _props, std::span<uint8_t> _picture);

// From any planar layout to UYVY or HDYC of the same size. Colours are not converted. A 4:2:0 chroma row serves two
// picture rows, of one field when the picture is interlaced; 4:4:4 chroma is averaged over each pair of pixels.
void PackPlanar(const VidProps& _from, const uint8_t* _source, const VidProps& _to, uint8_t* _target);

}  // namespace kx::sim
