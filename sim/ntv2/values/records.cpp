#include <cstring>
#include <span>

#include "ntv2publicinterface.h"

namespace {

std::span<NTV2_RP188> Slots(const NTV2Buffer& _timecodes) {
    return {static_cast<NTV2_RP188*>(_timecodes.GetHostPointer()), _timecodes.GetByteCount() / sizeof(NTV2_RP188)};
}

bool SetSlot(const NTV2Buffer& _timecodes, NTV2TCIndex _index, const NTV2_RP188& _timecode) {
    const auto slots = Slots(_timecodes);
    if (_index >= slots.size()) return false;
    slots[_index] = _timecode;
    return true;
}

}  // namespace

NTV2Buffer::NTV2Buffer(std::size_t _size) {
    Allocate(_size);
}

NTV2Buffer::NTV2Buffer(const void* _data, std::size_t _size) {
    Set(_data, _size);
}

NTV2Buffer::NTV2Buffer(const NTV2Buffer& _other) {
    *this = _other;
}

NTV2Buffer& NTV2Buffer::operator=(const NTV2Buffer& _other) {
    if (this == &_other) return *this;
    // Between buffers of one size the bytes are copied in place, also into a caller's memory.
    if (m_size != _other.m_size) Allocate(_other.m_size);
    if (!IsNULL()) std::memmove(m_data, _other.m_data, m_size);
    return *this;
}

bool NTV2Buffer::Set(const void* _data, std::size_t _size) {
    m_owned = std::vector<UByte>();
    // The interface hands the caller's bytes back as writable.
    m_data = _size != 0 ? const_cast<void*>(_data) : nullptr;
    m_size = _data ? static_cast<ULWord>(_size) : 0;
    return (_data != nullptr) == (_size != 0);
}

bool NTV2Buffer::Allocate(std::size_t _size) {
    m_owned.assign(_size, 0);
    m_data = _size != 0 ? m_owned.data() : nullptr;
    m_size = static_cast<ULWord>(_size);
    return true;
}

bool FRAME_STAMP::GetInputTimeCode(NTV2_RP188& _timecode, NTV2TCIndex _index) const {
    const auto slots = Slots(acTimeCodes);
    const bool exists = _index < slots.size();
    _timecode = exists ? slots[_index] : NTV2_RP188();
    return exists;
}

bool FRAME_STAMP::SetInputTimecode(NTV2TCIndex _index, const NTV2_RP188& _timecode) {
    return SetSlot(acTimeCodes, _index, _timecode);
}

AUTOCIRCULATE_TRANSFER::AUTOCIRCULATE_TRANSFER() {
    acOutputTimeCodes.Fill(NTV2_RP188());
}

bool AUTOCIRCULATE_TRANSFER::SetVideoBuffer(ULWord* _video, ULWord _size) {
    acVideoBuffer.Set(_video, _size);
    return true;
}

bool AUTOCIRCULATE_TRANSFER::SetAudioBuffer(ULWord* _audio, ULWord _size) {
    acAudioBuffer.Set(_audio, _size);
    return true;
}

bool AUTOCIRCULATE_TRANSFER::SetAncBuffers(ULWord* _field1, ULWord _field1Size, ULWord* _field2, ULWord _field2Size) {
    acANCBuffer.Set(_field1, _field1Size);
    acANCField2Buffer.Set(_field2, _field2Size);
    return true;
}

bool AUTOCIRCULATE_TRANSFER::SetFrameBufferFormat(NTV2FrameBufferFormat _format) {
    if (!NTV2_IS_VALID_FRAME_BUFFER_FORMAT(_format)) return false;
    acFrameBufferFormat = _format;
    return true;
}

bool AUTOCIRCULATE_TRANSFER::SetOutputTimeCodes(const NTV2TimeCodes& _timecodes) {
    if (!acOutputTimeCodes.Fill(NTV2_RP188())) return false;
    for (const auto& [index, timecode] : _timecodes) SetSlot(acOutputTimeCodes, index, timecode);
    return true;
}

bool AUTOCIRCULATE_TRANSFER::SetOutputTimeCode(const NTV2_RP188& _timecode, NTV2TCIndex _index) {
    return SetSlot(acOutputTimeCodes, _index, _timecode);
}

bool AUTOCIRCULATE_TRANSFER::SetAllOutputTimeCodes(const NTV2_RP188& _timecode, bool _includeField2) {
    if (!acOutputTimeCodes.Fill(_timecode)) return false;
    if (_includeField2) return true;
    for (int index = NTV2_TCINDEX_SDI1_2; index <= NTV2_TCINDEX_SDI8_2; ++index) {
        SetSlot(acOutputTimeCodes, static_cast<NTV2TCIndex>(index), NTV2_RP188());
    }
    return true;
}
