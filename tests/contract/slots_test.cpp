// Each method is called on an object that only notes which of its slots was entered.
#include <gtest/gtest.h>
#include <kestrix/device.h>
#include <kestrix/frame.h>
#include <kestrix/object.h>
#include <kestrix/props.h>
#include <kestrix/source.h>

#include <array>
#include <utility>

namespace {

using Slots = std::vector<int>;

// Poses as a COM object. The table pointer must remain the first member, because a virtual call
// takes the method table from the start of the object. If no entry was called, entered keeps -1,
// which is no valid slot.
struct Recorder {
    using Entry = HRESULT (*)(Recorder*);

    const Entry* table;
    int entered = -1;
};

// In the 64-bit calling convention the caller removes the arguments, so one shape of function serves every method.
template <int... Slot>
constexpr std::array<Recorder::Entry, sizeof...(Slot)> MakeTable(std::integer_sequence<int, Slot...>) {
    // One lambda is made for each slot number. It captures nothing and so converts to a plain
    // function pointer, and it reads only the object pointer, whatever else the caller passes.
    return {[](Recorder* _self) {
        _self->entered = Slot;
        return S_OK;
    }...};
}

// A virtual call through a slot of 64 or above would read past this table; the highest slot
// expected below is 44.
constexpr auto kTable = MakeTable(std::make_integer_sequence<int, 64>());

// Calls the method through its member pointer, so that the compiler itself picks the slot from the
// declaration. For IKXFactory::FrameConvert it reads entry 4 of the table, whose function stores 4
// in entered. The arguments are zeros and null pointers, which no entry looks at.
template <class Interface, class Result, class... Arguments>
int SlotOf(Result (Interface::*_method)(Arguments...)) {
    Recorder recorder{kTable.data()};
    // Reading the pointer back from a volatile variable hides the real type from the compiler,
    // which must then make a true virtual call through the table and cannot assume that entered is
    // still -1.
    void* volatile unknownToTheOptimiser = &recorder;
    (static_cast<Interface*>(unknownToTheOptimiser)->*_method)(Arguments{}...);
    return recorder.entered;
}

// The results stand in the order of the arguments, so a failed comparison shows which method has
// moved.
template <class... Methods>
Slots SlotsOf(Methods... _methods) {
    return {SlotOf(_methods)...};
}

template <class Interface>
std::wstring IdOf() {
    // A GUID in braces has 38 characters, and the terminating zero makes 39.
    wchar_t text[39] = {};
    StringFromGUID2(__uuidof(Interface), text, std::size(text));
    return text;
}

// Interfaces that the runtime implements: identifier and slots must both match, as a wrong
// identifier finds no interface and a wrong slot enters another method. The first three slots are
// those of IUnknown, so an interface's own methods start at 3.
TEST(Slots, OfTheRuntimeAreWhereItHasThem) {
    EXPECT_EQ(IdOf<IKXFactory>(), L"{4F365010-473F-4AD5-A5C2-428FE0C8E03E}");
    EXPECT_EQ(SlotsOf(&IKXFactory::FrameWrap, &IKXFactory::FrameConvert, &IKXFactory::FrameCreate), (Slots{3, 4, 5}));

    EXPECT_EQ(IdOf<IKXFrame>(), L"{4F377000-473F-4AD5-A5C2-428FE0C8E03E}");
    // The slots between the listed ones must still be declared. InfoGet is expected in 9 after
    // TimeSet in 7, so removing the declaration that takes up slot 8 would move it and everything
    // behind it down by one.
    EXPECT_EQ(SlotsOf(&IKXFrame::ProcessIdGet, &IKXFrame::AVPropsGet, &IKXFrame::AVPropsSet, &IKXFrame::TimeGet,
                      &IKXFrame::TimeSet, &IKXFrame::InfoGet, &IKXFrame::AudioDataGet, &IKXFrame::AudioGet,
                      &IKXFrame::AudioPut, &IKXFrame::Clone, &IKXFrame::BlobGet, &IKXFrame::BlobSet, &IKXFrame::StrGet,
                      &IKXFrame::StrSet, &IKXFrame::OnReceive, &IKXFrame::VideoBufferGet),
              (Slots{3, 4, 5, 6, 7, 9, 10, 11, 14, 25, 31, 32, 37, 38, 41, 44}));

    EXPECT_EQ(IdOf<IMFrame>(), L"{4F366000-473F-4AD5-A5C2-428FE0C8E03E}");

    EXPECT_EQ(IdOf<IKXFrameInfo>(), L"{CD5A96AF-96CA-4143-82EF-F292DAF0462C}");
    EXPECT_EQ(SlotsOf(&IKXFrameInfo::InfoGet), (Slots{3}));

    EXPECT_EQ(IdOf<IKXFrameEvent>(), L"{54046F61-74AA-42CA-8D95-60C7F05A6D44}");
    // The expected slot is 4 and not 3, so one declaration has to precede EventGet.
    EXPECT_EQ(SlotsOf(&IKXFrameEvent::EventGet), (Slots{4}));

    EXPECT_EQ(IdOf<IKXNamedValues>(), L"{04FBC164-877B-4AEB-B30C-408E98E6B397}");
    EXPECT_EQ(SlotsOf(&IKXNamedValues::Int64Get, &IKXNamedValues::Int64Set, &IKXNamedValues::ObjectGetByIndex,
                      &IKXNamedValues::StrGet),
              (Slots{4, 5, 6, 10}));

    EXPECT_EQ(IdOf<IKXStreamInfo>(), L"{04FBCF64-887B-4AEB-B30C-408E98E6B397}");
    EXPECT_EQ(SlotsOf(&IKXStreamInfo::InfoGet, &IKXStreamInfo::StreamInfoGet), (Slots{3, 4}));

    EXPECT_EQ(IdOf<IKXSharedObject>(), L"{04FBCB23-887B-4AEB-B30C-408E98E6B397}");
    EXPECT_EQ(SlotsOf(&IKXSharedObject::InfoGet), (Slots{8}));

    EXPECT_EQ(IdOf<IKXSharedObjectFactory>(), L"{04FBCB24-887B-4AEB-B30C-408E98E6B397}");
    EXPECT_EQ(SlotsOf(&IKXSharedObjectFactory::FrameFromShared), (Slots{3}));

    EXPECT_EQ(IdOf<IKXConfig>(), L"{4F364005-473F-4AD5-A5C2-428FE0C8E03E}");
    EXPECT_EQ(SlotsOf(&IKXConfig::ConfigSet, &IKXConfig::ConfigGet), (Slots{3, 4}));

    EXPECT_EQ(IdOf<IMProps>(), L"{4F366020-473F-4AD5-A5C2-428FE0C8E03E}");
    EXPECT_EQ(SlotsOf(&IMProps::PropsSet, &IMProps::PropsGet, &IMProps::PropsGetCount, &IMProps::PropsGetByIndex,
                      &IMProps::PropsRemove),
              (Slots{3, 4, 5, 6, 7}));
}

// Here hosts call into the module, so inserting, removing or reordering a method would send their
// calls to the wrong one. The listed slots run from 3 without a gap, which means that a new method
// in the middle shifts at least one number.
TEST(Slots, OfTheModuleAreWhereHostsCallThem) {
    EXPECT_EQ(IdOf<IKXProps>(), L"{4F366720-473F-4AD5-A5C2-428FE0C8E03E}");
    // The first five methods sit in the same slots, 3 to 7, as those of IMProps, but under another
    // identifier; slots 8 to 12 come on top.
    EXPECT_EQ(SlotsOf(&IKXProps::PropsSet, &IKXProps::PropsGet, &IKXProps::PropsGetCount, &IKXProps::PropsGetByIndex,
                      &IKXProps::PropsRemove, &IKXProps::PropsInfoGet, &IKXProps::PropsOptionGetCount,
                      &IKXProps::PropsOptionGetByIndex, &IKXProps::PropsOptionSet, &IKXProps::PropsOptionGet),
              (Slots{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    EXPECT_EQ(IdOf<IKXObject>(), L"{04FCCF26-887B-4AEB-B30C-408E98E6B397}");
    EXPECT_EQ(SlotsOf(&IKXObject::ObjectGet, &IKXObject::ObjectCallbackSet, &IKXObject::ObjectCallbackFnSet,
                      &IKXObject::ObjectReserved, &IKXObject::ObjectClose, &IKXObject::ObjectFlagsSet),
              (Slots{3, 4, 5, 6, 7, 8}));

    EXPECT_EQ(IdOf<IKXDevice>(), L"{10DB43D6-89AF-4CD2-90A4-FB91B32DB3E0}");
    // The reserved methods are checked too because they hold places: without DeviceReserved7,
    // DeviceOpen would slide from slot 8 to 7.
    EXPECT_EQ(SlotsOf(&IKXDevice::DeviceGetCount, &IKXDevice::DeviceGetByIndex, &IKXDevice::DeviceSet,
                      &IKXDevice::DeviceGet, &IKXDevice::DeviceReserved7, &IKXDevice::DeviceOpen,
                      &IKXDevice::DeviceClose, &IKXDevice::DeviceReserved10),
              (Slots{3, 4, 5, 6, 7, 8, 9, 10}));

    EXPECT_EQ(IdOf<IKXFormat>(), L"{4F366705-473F-4AD5-A5C2-428FE0C8E03E}");
    EXPECT_EQ(SlotsOf(&IKXFormat::FormatVideoGetCount, &IKXFormat::FormatVideoGetByIndex, &IKXFormat::FormatVideoSet,
                      &IKXFormat::FormatVideoGet, &IKXFormat::FormatAudioGetCount, &IKXFormat::FormatAudioGetByIndex,
                      &IKXFormat::FormatAudioSet, &IKXFormat::FormatAudioGet),
              (Slots{3, 4, 5, 6, 7, 8, 9, 10}));

    EXPECT_EQ(IdOf<IKXSource_I>(), L"{CD799A77-3FD4-4237-92D4-D187B588D999}");
    EXPECT_EQ(SlotsOf(&IKXSource_I::SourceFrameGet, &IKXSource_I::SourceFrameGetEx, &IKXSource_I::SourceInit,
                      &IKXSource_I::SourceClose, &IKXSource_I::ExternalAddRef, &IKXSource_I::ExternalRelease,
                      &IKXSource_I::ExternalCheckRefs, &IKXSource_I::SourceAVPropsGet, &IKXSource_I::Source_FlushAll),
              (Slots{3, 4, 5, 6, 7, 8, 9, 10, 11}));

    EXPECT_EQ(IdOf<IKXReceiver>(), L"{CD799F87-3FD4-4237-92D4-D187B588D999}");
    EXPECT_EQ(SlotsOf(&IKXReceiver::ReceiverFramePut), (Slots{3}));

    // For the callback only the slots are compared, not an identifier.
    EXPECT_EQ(SlotsOf(&IMCallback::OnEvent, &IMCallback::OnFrame), (Slots{3, 4}));
}

}  // namespace
