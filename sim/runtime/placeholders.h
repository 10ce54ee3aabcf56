// The slots of the runtime's interfaces that no device module calls. Each answers E_NOTIMPL.
#pragma once

#include <kestrix/frame.h>

namespace kx::sim {

// A deriving frame class writes bodies for whatever else IKXFrame declares. The numbers have gaps,
// such as 9 to 11, 14 and 25, so find a slot by its own number and not by counting down this list.
// `override` makes the compiler refuse a name or signature that the interface does not declare as
// virtual, so a slip here cannot add a new slot in silence.
struct FramePlaceholders : IKXFrame {
    STDMETHODIMP Reserved8() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved12() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved13() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved15() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved16() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved17() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved18() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved19() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved20() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved21() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved22() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved23() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved24() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved26() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved27() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved28() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved29() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved30() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved33() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved34() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved35() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved36() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved39() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved40() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved42() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved43() noexcept override { return E_NOTIMPL; }
};

// The answer is a plain constant: no argument is read and no state is touched, so no lock is
// needed on any thread.
struct FrameEventPlaceholders : IKXFrameEvent {
    STDMETHODIMP Reserved3() noexcept override { return E_NOTIMPL; }
};

// These bodies do not pass through Answer, as the working methods of NamedValuesImpl do, so they
// have no RuntimeCall of their own.
struct SharedObjectPlaceholders : IKXSharedObject {
    STDMETHODIMP Reserved3() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved4() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved5() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved6() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved7() noexcept override { return E_NOTIMPL; }
};

// The base of NamedValuesImpl, which adds the working calls Int64Get, Int64Set, ObjectGetByIndex
// and StrGet.
struct NamedValuesPlaceholders : IKXNamedValues {
    STDMETHODIMP Reserved3() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved7() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved8() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Reserved9() noexcept override { return E_NOTIMPL; }
};

}  // namespace kx::sim
