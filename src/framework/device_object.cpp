#include "framework/device_object.h"

#include <utility>

namespace kx {

MDeviceBase::MDeviceBase(std::wstring _name, XMLParse::XMLNodePtr _props)
    : m_props(std::move(_props)), m_name(std::move(_name)) {}

AVProps MDeviceBase::GetFormat() const noexcept {
    const CSRWLockGuard guard(m_formatLock, LockMode::Shared);
    return m_format;
}

void MDeviceBase::SetFormat(const AVProps& _format) noexcept {
    const CSRWLockGuard guard(m_formatLock, LockMode::Exclusive);
    m_format = _format;
}

}  // namespace kx
