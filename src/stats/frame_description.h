// The statistics that describe one frame and need no memory of earlier ones. Any thread.
#pragma once

#include "props/node.h"

#include <kestrix/frame.h>

namespace kx {

// "video", "v_colors" and "v_hdr".
void DescribeVideo(XMLParse::XMLNodeImpl& _node, IUnknown* _frame, const VidProps& _video);

// The levels that the runtime measured. They stay as they are for a frame on which it measured no loudness.
void DescribeAudioLevels(XMLParse::XMLNodeImpl& _node, const AVProps& _props);
void RemoveAudioLevels(XMLParse::XMLNodeImpl& _node);

// The formats of attached frames, and the "packets." totals of attached stream packets.
void DescribeAttachedObjects(XMLParse::XMLNodeImpl& _node, IUnknown* _frame);

}  // namespace kx
