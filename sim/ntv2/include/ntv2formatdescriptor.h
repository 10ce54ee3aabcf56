// The layout of one frame in a board's memory. A plain value.
#pragma once

#include "ntv2publicinterface.h"

class AJAExport NTV2FormatDescriptor {
public:
    explicit NTV2FormatDescriptor() = default;
    // Its video format stays unknown.
    explicit NTV2FormatDescriptor(NTV2Standard _standard, NTV2FrameBufferFormat _pixelFormat,
                                  NTV2VANCMode _vancMode = NTV2_VANCMODE_OFF);
    explicit NTV2FormatDescriptor(NTV2VideoFormat _format, NTV2FrameBufferFormat _pixelFormat,
                                  NTV2VANCMode _vancMode = NTV2_VANCMODE_OFF);

    // Every size of an invalid descriptor is 0.
    bool IsValid() const { return m_rowBytes != 0; }
    NTV2VideoFormat GetVideoFormat() const { return m_format; }

    ULWord GetRasterWidth() const { return m_width; }
    ULWord GetVisibleRasterHeight() const { return m_height; }
    // The VANC lines lie above the picture.
    ULWord GetFirstActiveLine() const { return m_vancLines; }
    ULWord GetFullRasterHeight() const { return m_vancLines + m_height; }

    UWord GetNumPlanes() const;
    ULWord GetBytesPerRow(UWord _plane = 0) const;
    ULWord GetTotalRasterBytes(UWord _plane = 0) const;
    ULWord GetTotalBytes() const;

private:
    void Describe(NTV2Standard _standard, NTV2FrameBufferFormat _pixelFormat, NTV2VANCMode _vancMode);

    NTV2VideoFormat m_format = NTV2_FORMAT_UNKNOWN;
    NTV2FrameBufferFormat m_pixelFormat = NTV2_FBF_INVALID;
    ULWord m_width = 0;
    ULWord m_height = 0;
    ULWord m_vancLines = 0;
    ULWord m_rowBytes = 0;
};
