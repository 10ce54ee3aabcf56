// The description of a data stream's packet, to be attached to a frame. It never changes; any thread may call it.
#pragma once

#include "com/bstr.h"
#include "sim/runtime/calls.h"

namespace kx::sim {

class Stream : public IKXStreamInfo, public CComObjectRoot {
public:
    using Interfaces = HidingMap<IKXStreamInfo>;

    STDMETHODIMP InfoGet(MStreamPacket* _packet) noexcept override {
        return Answer(RuntimeCall::StreamPacketGet, [&] { Required(_packet) = {.payloadBytes = m_payloadBytes}; });
    }

    STDMETHODIMP StreamInfoGet(M_STREAM_INFO* _info) noexcept override {
        return Answer(RuntimeCall::StreamInfoGet, [&] {
            Required(_info) = {.kind = m_kind};
            _info->tag = CComBSTR(m_tag).Detach();
        });
    }

protected:
    Stream(unsigned int _kind, unsigned int _payloadBytes, const wchar_t* _tag)
        : m_kind(_kind), m_payloadBytes(_payloadBytes), m_tag(_tag) {}
    ~Stream() = default;

private:
    const unsigned int m_kind;
    const unsigned int m_payloadBytes;
    const CComBSTR m_tag;
};

}  // namespace kx::sim
