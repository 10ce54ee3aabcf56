// A host that includes nothing of the contract and knows only identifiers, slot numbers and offsets. The runtime's
// stand-in is built from the contract, so what this host can do with it shows that arguments and fields are in place.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>

#include "com/bstr.h"
#include "com/ptr.h"

namespace kx::test {
namespace {

using Object = CComPtr<IUnknown>;

// The first word of a COM object points to its table of methods, and the object itself is the
// first argument. The parameter types are deduced from the call, so each argument must be written
// in the width that the method expects: 0LL for a 64-bit value, 0 for a 32-bit one.
template <class... Arguments>
HRESULT Call(const Object& _object, int _slot, Arguments... _arguments) {
    using Method = HRESULT (*)(IUnknown*, Arguments...);
    return (*reinterpret_cast<Method**>(_object.Get()))[_slot](_object.Get(), _arguments...);
}

IID Id(const wchar_t* _text) {
    IID id{};
    EXPECT_EQ(IIDFromString(_text, &id), S_OK);
    return id;
}

Object Ask(const Object& _object, const wchar_t* _iid) {
    Object found;
    EXPECT_EQ(_object->QueryInterface(Id(_iid), found.PutVoid()), S_OK);
    return found;
}

// A block of raw bytes in place of a structure of the contract, aligned for pointers and 64-bit
// fields. Fields are copied in and out with memcpy, which avoids reading the bytes through a
// pointer of another type. An offset beyond the block makes at() throw.
template <size_t Size>
struct Record {
    alignas(8) std::array<BYTE, Size> bytes{};

    template <class Field>
    Field At(size_t _offset) const {
        Field field;
        std::memcpy(&field, &bytes.at(_offset), sizeof(Field));
        return field;
    }

    template <class Field>
    void Put(size_t _offset, Field _field) {
        std::memcpy(&bytes.at(_offset), &_field, sizeof(Field));
    }
};

class BareHost : public testing::Test {
protected:
    void SetUp() override {
        const auto getClassObject = std::bit_cast<LPFNGETCLASSOBJECT>(
            GetProcAddress(LoadLibraryW(L"Quintara.Runtime.dll"), "DllGetClassObject"));
        ASSERT_TRUE(getClassObject);
        Object maker;
        ASSERT_EQ(getClassObject(Id(L"{4F365177-473F-4AD5-A5C2-428FE0C8E03E}"), IID_IClassFactory, maker.PutVoid()),
                  S_OK);
        const IID factoryId = Id(L"{4F365010-473F-4AD5-A5C2-428FE0C8E03E}");
        // Slots 0 to 2 belong to IUnknown, so slot 3 of a class factory is CreateInstance. An
        // interface identifier is passed by reference, which for the callee is a pointer, hence
        // the address of a named variable.
        ASSERT_EQ(Call(maker, 3, nullptr, &factoryId, m_factory.Put()), S_OK);

        Record<2144> props;
        props.Put(0, 4);            // PAL
        props.Put(4, 0x773C9AC0u);  // ARGB32
        Object made;
        ASSERT_EQ(Call(m_factory, 5, &props, 0LL, 0LL, 0LL, made.Put(), CComBSTR(L"gpu=false").Get()), S_OK);
        m_frame = Ask(made, L"{4F377000-473F-4AD5-A5C2-428FE0C8E03E}");
    }

    Object m_factory;
    Object m_frame;
};

TEST_F(BareHost, FindsEveryFieldOfAFrameAtItsOffset) {
    const int32_t audioProps[4] = {2, 48000, 16, 3};
    const int16_t samples[4] = {1, 2, 3, 4};
    // Four samples of two bytes each make the 8 bytes given here, and the same size must come back
    // at offset 2200.
    ASSERT_EQ(Call(m_frame, 14, audioProps, 8, samples), S_OK);
    Record<48> time;
    time.Put(8, 400'000LL);
    time.Put(16, 23);
    time.Put(40, 0x101);
    ASSERT_EQ(Call(m_frame, 7, &time), S_OK);

    Record<2248> info;
    ASSERT_EQ(Call(m_frame, 9, &info), S_OK);
    // The time record lies at offset 8 of the info: its fields at 8, 16 and 40 reappear at 16, 24
    // and 48. With its 48 bytes it ends at 56, where the properties begin.
    EXPECT_EQ(info.At<int64_t>(16), 400'000);
    EXPECT_EQ(info.At<int32_t>(24), 23);
    EXPECT_EQ(info.At<int32_t>(48), 0x101);
    EXPECT_EQ(info.At<int32_t>(56 + 8), 720);
    // The height is negative although only the PAL format and the pixel type were asked for.
    EXPECT_EQ(info.At<int32_t>(56 + 12), -576);
    EXPECT_EQ(info.At<int32_t>(56 + 20), 1);
    EXPECT_EQ(info.At<int16_t>(56 + 26), 3);
    EXPECT_EQ(info.At<double>(56 + 32), 25.0);
    // The audio properties follow 48 bytes after the video ones, and the sample rate is their
    // second 32-bit field.
    EXPECT_EQ(info.At<int32_t>(56 + 48 + 4), 48000);
    EXPECT_EQ(info.At<int32_t>(2200), 8);
    EXPECT_EQ(info.At<int32_t>(2204), 720 * 576 * 4);
    EXPECT_EQ(info.At<const int16_t*>(2216)[3], 4);

    Record<80> buffer;
    ASSERT_EQ(Call(m_frame, 44, &buffer), S_OK);
    // The buffer is described from the last row in memory: a row takes 720 * 4 = 2880 bytes, row
    // 575 is the last, and the negative pitch leads back from there to the first.
    EXPECT_EQ(buffer.At<BYTE*>(0), info.At<BYTE*>(2208) + 575 * 2880);
    EXPECT_EQ(buffer.At<int32_t>(36), 576);
    EXPECT_EQ(buffer.At<int32_t>(64), -2880);

    DWORD processId = 0;
    ASSERT_EQ(Call(m_frame, 3, &processId), S_OK);
    EXPECT_EQ(processId, GetCurrentProcessId());
}

TEST_F(BareHost, PassesItemsAndValuesThroughACopy) {
    const CComBSTR item(L"item");
    const CComBSTR number(L"number");
    const wchar_t* const valuesId = L"{04FBC164-877B-4AEB-B30C-408E98E6B397}";
    ASSERT_EQ(Call(m_frame, 32, item.Get(), uint16_t{3}, "abc"), S_OK);
    ASSERT_EQ(Call(m_frame, 38, CComBSTR(L"text").Get(), CComBSTR(L"words").Get()), S_OK);
    // 1LL << 40 does not fit into 32 bits, so a value cut short on the way would be noticed.
    ASSERT_EQ(Call(Ask(m_frame, valuesId), 5, number.Get(), 0, 1LL << 40), S_OK);

    Object clone;
    Object copy;
    ASSERT_EQ(Call(m_frame, 25, clone.Put(), 0x311, 0), S_OK);
    // The items have to survive two steps, a clone of the frame and then a conversion by the
    // factory.
    ASSERT_EQ(Call(m_factory, 4, clone.Get(), copy.Put(), 0x312, 0), S_OK);

    const Object values = Ask(copy, valuesId);
    int64_t value = 0;
    CComBSTR text;
    EXPECT_EQ(Call(values, 4, number.Get(), -1, &value), S_OK);
    EXPECT_EQ(value, 1LL << 40);
    EXPECT_EQ(Call(values, 4, item.Get(), -1, &value), S_OK);
    // The blob's name, read as a number, yields the size that was given with it.
    EXPECT_EQ(value, 3);
    EXPECT_EQ(Call(values, 10, CComBSTR(L"text").Get(), text.Put()), S_OK);
    EXPECT_EQ(text.Str(), L"words");
}

}  // namespace
}  // namespace kx::test
