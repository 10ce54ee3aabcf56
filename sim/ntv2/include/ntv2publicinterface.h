// The records that pass between a program and a board's driver. None of them locks: one thread at a time.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "ntv2enums.h"

enum NTV2RegisterNumber {
    kRegStatus = 21,
    kRegRP188InOut1DBB = 29,
    kRegRP188InOut2DBB = 64,
    kRegHDMIOutControl = 125,
    kRegStatus2 = 265,
    kRegRP188InOut3DBB = 268,
    kRegRP188InOut4DBB = 273,
    kRegRP188InOut5DBB = 342,
    kRegDC1 = 354,
    kRegRasterizerControl = 358,
    kRegRP188InOut6DBB = 418,
    kRegRP188InOut7DBB = 427,
    kRegRP188InOut8DBB = 436,
};

enum RegisterMask {
    kRegMask4KDCRGBMode = 0x1,
    kRegMaskRasterMode = 0x3,
    kRegMaskHDMIV2TxBypass = 0x80,
    kLHIRegMaskHDMIOutColorSpace = 0x100,
};

enum RegisterShift {
    kRegShift4KDCRGBMode = 0,
    kRegShiftRasterMode = 0,
    kRegShiftHDMIV2TxBypass = 7,
    kLHIRegShiftHDMIOutColorSpace = 8,
};

enum NTV2EveryFrameTaskMode {
    NTV2_DISABLE_TASKS,
    NTV2_STANDARD_TASKS,
    NTV2_OEM_TASKS,
    NTV2_TASK_MODE_INVALID = 0xFF,
};

enum NTV2AutoCirculateState {
    NTV2_AUTOCIRCULATE_DISABLED,
    NTV2_AUTOCIRCULATE_INIT,
    NTV2_AUTOCIRCULATE_STARTING,
    NTV2_AUTOCIRCULATE_PAUSED,
    NTV2_AUTOCIRCULATE_STOPPING,
    NTV2_AUTOCIRCULATE_RUNNING,
};

inline constexpr ULWord AUTOCIRCULATE_WITH_RP188 = 0x01;
inline constexpr ULWord AUTOCIRCULATE_WITH_LTC = 0x02;
inline constexpr ULWord AUTOCIRCULATE_WITH_ANC = 0x40;

// The first character is the most significant byte.
constexpr ULWord NTV2_FOURCC(UByte _first, UByte _second, UByte _third, UByte _fourth) {
    return ULWord{_first} << 24 | ULWord{_second} << 16 | ULWord{_third} << 8 | ULWord{_fourth};
}

using NTV2ChannelSet = std::set<NTV2Channel>;

// Channels past the eighth are left out.
AJAExport NTV2ChannelSet NTV2MakeChannelSet(NTV2Channel _first, UWord _count = 1);

// Bytes that are either the caller's, which are only pointed at, or the buffer's own. A copy owns its bytes.
class AJAExport NTV2Buffer {
public:
    NTV2Buffer(std::size_t _size = 0);
    explicit NTV2Buffer(const void* _data, std::size_t _size);
    explicit NTV2Buffer(const NTV2Buffer& _other);
    NTV2Buffer& operator=(const NTV2Buffer& _other);
    ~NTV2Buffer() = default;

    void* GetHostPointer() const { return m_data; }
    ULWord GetByteCount() const { return m_size; }
    bool IsNULL() const { return m_size == 0; }
    explicit operator bool() const { return !IsNULL(); }

    // Points at the caller's bytes. A pointer without a size, or the reverse, empties the buffer and fails.
    bool Set(const void* _data, std::size_t _size);
    // The new bytes are zero.
    bool Allocate(std::size_t _size);

    // Bytes behind the last whole value are left alone.
    template <typename T>
    bool Fill(const T& _value) {
        for (std::size_t offset = 0; offset + sizeof(T) <= m_size; offset += sizeof(T)) {
            std::memcpy(static_cast<UByte*>(m_data) + offset, &_value, sizeof(T));
        }
        return m_size >= sizeof(T);
    }

private:
    std::vector<UByte> m_owned;
    void* m_data = nullptr;
    ULWord m_size = 0;
};

// An SMPTE ST 12 timecode as the board's registers hold it. All ones means none.
struct NTV2_RP188 {
    explicit NTV2_RP188(ULWord _dbb = 0xFFFFFFFF, ULWord _low = 0xFFFFFFFF, ULWord _high = 0xFFFFFFFF)
        : fDBB(_dbb), fLo(_low), fHi(_high) {}

    bool IsValid() const { return (fDBB & fLo & fHi) != 0xFFFFFFFF; }

    ULWord fDBB;
    ULWord fLo;
    ULWord fHi;
};

using NTV2TimeCodes = std::map<NTV2TCIndex, NTV2_RP188>;

struct AUTOCIRCULATE_STATUS {
    explicit AUTOCIRCULATE_STATUS() = default;

    NTV2AutoCirculateState GetState() const { return acState; }
    bool IsRunning() const { return acState == NTV2_AUTOCIRCULATE_RUNNING; }
    bool IsStopping() const { return acState == NTV2_AUTOCIRCULATE_STOPPING; }
    bool IsStopped() const { return acState == NTV2_AUTOCIRCULATE_DISABLED; }
    UWord GetStartFrame() const { return static_cast<UWord>(acStartFrame); }
    ULWord GetFrameCount() const { return IsStopped() ? 0 : static_cast<ULWord>(acEndFrame - acStartFrame + 1); }
    ULWord GetProcessedFrameCount() const { return acFramesProcessed; }
    ULWord GetDroppedFrameCount() const { return acFramesDropped; }
    ULWord GetBufferLevel() const { return acBufferLevel; }
    NTV2AudioSystem GetAudioSystem() const { return acAudioSystem; }
    ULWord GetNumAvailableOutputFrames() const { return GetFrameCount() - (std::min)(GetFrameCount(), acBufferLevel); }
    // The frame that is being played or recorded counts in the level.
    bool CanAcceptMoreOutputFrames() const { return GetNumAvailableOutputFrames() > 1; }
    bool HasAvailableInputFrame() const { return acBufferLevel > 1; }

    NTV2AutoCirculateState acState = NTV2_AUTOCIRCULATE_DISABLED;
    LWord acStartFrame = 0;
    LWord acEndFrame = 0;
    LWord acActiveFrame = 0;
    ULWord acFramesProcessed = 0;
    ULWord acFramesDropped = 0;
    ULWord acBufferLevel = 0;
    ULWord acOptionFlags = 0;
    NTV2AudioSystem acAudioSystem = NTV2_AUDIOSYSTEM_INVALID;
};

// What the board noted about a captured frame.
struct AJAExport FRAME_STAMP {
    explicit FRAME_STAMP() = default;

    // Succeeds for every slot that exists; ask the timecode whether it is valid.
    bool GetInputTimeCode(NTV2_RP188& _timecode, NTV2TCIndex _index = NTV2_TCINDEX_SDI1) const;
    bool SetInputTimecode(NTV2TCIndex _index, const NTV2_RP188& _timecode);

    // One NTV2_RP188 per NTV2TCIndex. They are zero, not invalid, until a transfer has filled them.
    NTV2Buffer acTimeCodes{NTV2_MAX_NUM_TIMECODE_INDEXES * sizeof(NTV2_RP188)};
};

struct AUTOCIRCULATE_TRANSFER_STATUS {
    explicit AUTOCIRCULATE_TRANSFER_STATUS() = default;
    AUTOCIRCULATE_TRANSFER_STATUS(const AUTOCIRCULATE_TRANSFER_STATUS&) = delete;
    AUTOCIRCULATE_TRANSFER_STATUS& operator=(const AUTOCIRCULATE_TRANSFER_STATUS&) = delete;
    ~AUTOCIRCULATE_TRANSFER_STATUS() = default;

    ULWord GetBufferLevel() const { return acBufferLevel; }
    ULWord GetProcessedFrameCount() const { return acFramesProcessed; }
    ULWord GetDroppedFrameCount() const { return acFramesDropped; }

    NTV2AutoCirculateState acState = NTV2_AUTOCIRCULATE_DISABLED;
    LWord acTransferFrame = 0;
    ULWord acBufferLevel = 0;
    ULWord acFramesProcessed = 0;
    ULWord acFramesDropped = 0;
    FRAME_STAMP acFrameStamp;
    ULWord acAudioTransferSize = 0;
    ULWord acAncTransferSize = 0;
    ULWord acAncField2TransferSize = 0;
};

// One frame on its way to or from a board. It cannot be copied.
struct AJAExport AUTOCIRCULATE_TRANSFER {
    explicit AUTOCIRCULATE_TRANSFER();

    bool SetVideoBuffer(ULWord* _video, ULWord _size);
    bool SetAudioBuffer(ULWord* _audio, ULWord _size);
    bool SetAncBuffers(ULWord* _field1, ULWord _field1Size, ULWord* _field2 = nullptr, ULWord _field2Size = 0);
    bool SetFrameBufferFormat(NTV2FrameBufferFormat _format);

    // The slots that are not named become invalid.
    bool SetOutputTimeCodes(const NTV2TimeCodes& _timecodes);
    bool SetOutputTimeCode(const NTV2_RP188& _timecode, NTV2TCIndex _index = NTV2_TCINDEX_SDI1);
    bool SetAllOutputTimeCodes(const NTV2_RP188& _timecode, bool _includeField2 = true);

    bool GetInputTimeCode(NTV2_RP188& _timecode, NTV2TCIndex _index = NTV2_TCINDEX_SDI1) const {
        return GetFrameInfo().GetInputTimeCode(_timecode, _index);
    }
    const AUTOCIRCULATE_TRANSFER_STATUS& GetTransferStatus() const { return acTransferStatus; }
    const FRAME_STAMP& GetFrameInfo() const { return acTransferStatus.acFrameStamp; }
    ULWord GetCapturedAudioByteCount() const { return acTransferStatus.acAudioTransferSize; }
    ULWord GetCapturedAncByteCount(bool _field2 = false) const {
        return _field2 ? acTransferStatus.acAncField2TransferSize : acTransferStatus.acAncTransferSize;
    }

    NTV2Buffer acVideoBuffer;
    NTV2Buffer acAudioBuffer;
    NTV2Buffer acANCBuffer;
    NTV2Buffer acANCField2Buffer;
    // One NTV2_RP188 per NTV2TCIndex, at first all invalid.
    NTV2Buffer acOutputTimeCodes{NTV2_MAX_NUM_TIMECODE_INDEXES * sizeof(NTV2_RP188)};
    AUTOCIRCULATE_TRANSFER_STATUS acTransferStatus;
    // Where in the board's frame the video buffer begins.
    ULWord acInVideoDMAOffset = 0;
    NTV2FrameBufferFormat acFrameBufferFormat = NTV2_FBF_10BIT_YCBCR;
};
