// Keeps the calling thread in COM's multithreaded apartment for one scope.
#pragma once

#include "com/windows.h"

namespace kx {

class MultithreadedApartment {
public:
    MultithreadedApartment() noexcept : m_joined(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    MultithreadedApartment(const MultithreadedApartment&) = delete;
    MultithreadedApartment& operator=(const MultithreadedApartment&) = delete;
    ~MultithreadedApartment() {
        if (m_joined) CoUninitialize();
    }

    bool IsJoined() const noexcept { return m_joined; }

private:
    bool m_joined;
};

}  // namespace kx
