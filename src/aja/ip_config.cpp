/*
 * Keeps the ST 2110 settings of one device and hands them to the board's setup at a start. A
 * reload merges a new document into the kept settings under the lock that a start also takes, and
 * whether the last document counted decides if a start sets up anything.
 */
#include "aja/ip_config.h"

#include "log/log.h"
#include "runtime/factory.h"

namespace kx {

IpConfig::IpConfig(NTV2DeviceID _model, Direction _direction, std::optional<Settings2110> _settings)
    : m_isIpBoard(_model == DEVICE_ID_KONAIP_2110),
      m_direction(_direction),
      m_hasDocument(_settings.has_value()),
      m_settings(std::move(_settings).value_or(Settings2110())) {}

void IpConfig::Reload(std::wstring_view _value, XMLParse::XMLNodeImpl& _root) {
    if (!m_isIpBoard || _value.empty()) return;
    {
        // Over the load too, so that the state in the tree is that of the document which counts.
        const std::lock_guard guard(m_lock);
        Read2110Config(Json2110_LoadConfig(_value, _root, m_direction));
    }
    KXFactory_PropsSet(kIpConfigProperty, _value);
}

void IpConfig::Read2110Config(const IpDocument& _document) {
    if (_document.outcome == IpDocument::Outcome::NotLoaded) return;
    Settings2110 settings = _document.settings;
    // A section that the new document lacks keeps its former settings: one with only video changes
    // video and leaves network, audio and anc.
    if (!settings.network) settings.network = m_settings.network;
    for (const auto section : {&Settings2110::video, &Settings2110::audio, &Settings2110::anc}) {
        if (!(settings.*section)) settings.*section = m_settings.*section;
    }
    m_settings = std::move(settings);
    // A null document keeps every section, yet starts are turned down until a later one is read.
    m_hasDocument = _document.outcome == IpDocument::Outcome::Read;
}

HRESULT IpConfig::SetupBoard2110(const IpStart& _start, NTV2VideoFormat _format, int& _audioChannels) const {
    if (!m_isIpBoard) return S_OK;
    const std::lock_guard guard(m_lock);
    if (!m_hasDocument) {
        KX_LOG(kLogError, L"JSON file is incorrect");
        // S_FALSE passes SUCCEEDED, so a playout start is not failed by this, while a capture
        // start is.
        return m_direction == Direction::Capture ? E_FAIL : S_FALSE;
    }
    return m_direction == Direction::Capture ? SetupReceive2110(_start, m_settings, _format, _audioChannels)
                                             : SetupTransmit2110(_start, m_settings, _format);
}

}  // namespace kx
