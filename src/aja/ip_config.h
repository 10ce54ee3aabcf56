// One device's SMPTE ST 2110 settings. On any board but the KONA IP 2110 it does nothing. Any thread may call it: a
// start sees the settings from before a reload or from after it, never a mix.
#pragma once

#include "aja/ip_document.h"
#include "aja/ip_setup.h"
#include "base/lock.h"

namespace kx {

class IpConfig {
public:
    // `_settings` are those that the board was listed with, if any.
    IpConfig(NTV2DeviceID _model, Direction _direction, std::optional<Settings2110> _settings);

    bool IsIpBoard() const noexcept { return m_isIpBoard; }

    // For a set of "aja.ip_config". The sections of the new document replace the former ones at the next start, and
    // the value becomes the runtime's, whether it is valid or not.
    void Reload(std::wstring_view _value, XMLParse::XMLNodeImpl& _root);

    // For a start. `_audioChannels` is as SetupReceive2110 has it, and playout leaves it alone.
    HRESULT SetupBoard2110(const IpStart& _start, NTV2VideoFormat _format, int& _audioChannels) const;

private:
    void Read2110Config(const IpDocument& _document);

    const bool m_isIpBoard;
    const Direction m_direction;
    mutable CriticalSection m_lock;
    bool m_hasDocument;
    Settings2110 m_settings;
};

}  // namespace kx
