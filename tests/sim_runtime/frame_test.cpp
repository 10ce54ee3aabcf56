#include <gtest/gtest.h>

#include "com/bstr.h"
#include "support/sim_runtime.h"

namespace kx::test {
namespace {

using Samples = std::vector<int16_t>;

constexpr AudProps kStereo{2, 48000, 16};

DWORD ProcessOf(const Frame& _frame) {
    MFrameOrigin origin{};
    EXPECT_EQ(_frame->ProcessIdGet(&origin), S_OK);
    return origin.processId;
}

TEST(SimFrame, AudioIsAppendedReadByChannelAndRemoved) {
    const SimRuntime runtime;
    const Frame frame = runtime.MakeFrame();
    PutAudio(frame, kStereo, Samples{1, -1, 2, -2});
    PutAudio(frame, kStereo, Samples{3, -3});
    EXPECT_THROW(PutAudio(frame, {1, 48000, 16}, Samples{4}), HResultError);
    EXPECT_EQ(AudioOf<int16_t>(frame), (Samples{1, -1, 2, -2, 3, -3}));
    EXPECT_EQ(InfoOf(frame).audioSamples, 3u);

    unsigned int bytes = 0;
    BYTE* data = nullptr;
    ASSERT_EQ(frame->AudioGet(1, 0, &bytes, &data), S_OK);
    EXPECT_EQ(Samples(reinterpret_cast<int16_t*>(data), reinterpret_cast<int16_t*>(data + bytes)),
              (Samples{-1, -2, -3}));

    ASSERT_EQ(frame->AudioPut(nullptr, 0, nullptr), S_OK);
    EXPECT_EQ(InfoOf(frame).audioData, nullptr);
    EXPECT_EQ(InfoOf(frame).props.audio.channels, 0);
    ASSERT_EQ(frame->AudioGet(0, 0, &bytes, &data), S_OK);
    EXPECT_EQ(bytes, 0u);
}

TEST(SimFrame, ItemsAndTextsAreNamedValuesToo) {
    const SimRuntime runtime;
    const Frame frame = runtime.MakeFrame();
    SetBlob(frame, L"C608", {0, 0, 0, 0});
    SetBlob(frame, L"empty", {});
    SetText(frame, L"SCTE-104", L"<first/>");
    SetText(frame, L"SCTE-104", L"<second/>");

    EXPECT_EQ(NumberOf(frame, L"C608"), 4);
    EXPECT_EQ(BlobOf(frame, L"empty"), std::vector<uint8_t>());
    EXPECT_EQ(BlobOf(frame, L"C708"), std::nullopt);
    EXPECT_EQ(NumberOf(frame, L"C708"), std::nullopt);
    CComBSTR text;
    ASSERT_EQ(Need<IKXNamedValues>(frame.Get())->StrGet(CComBSTR(L"SCTE-104").Get(), text.Put()), S_OK);
    EXPECT_EQ(text.Str(), L"<second/>");
}

TEST(SimFrame, EveryKindOfCopyHasAllTheContentSharesNoneAndIsLocal) {
    const SimRuntime runtime;
    const Frame frame = runtime.MakeFrame(eMVF_PAL);
    PixelsOf(frame).back() = 77;
    PutAudio(frame, kStereo, Samples{5, 6});
    SetTime(frame, {.start = 10, .stop = 20});
    SetBlob(frame, L"item", {1, 2});
    SetText(frame, L"text", L"words");
    runtime.AttachStream(frame.Get(), L"stream", eMSK_Data, 9);
    runtime.MakeForeign(frame.Get());
    ASSERT_NE(ProcessOf(frame), GetCurrentProcessId());
    ASSERT_EQ(NumberOf(frame, kValueProcessId), ProcessOf(frame));

    CComPtr<IUnknown> copies[4];
    Frame clone;
    frame->Clone(clone.Put(), kCopyWritable, 0);
    copies[0] = clone;
    runtime.Factory()->FrameConvert(frame.Get(), copies[1].Put(), kCopyFull, 0);
    runtime.Factory()->FrameWrap(frame.Get(), copies[2].Put(), 0);
    Need<IKXSharedObjectFactory>(runtime.Factory())
        ->FrameFromShared(Need<IKXSharedObject>(frame.Get()).Get(), copies[3].Put(), kCopyFromShared);
    PixelsOf(frame).back() = 0;
    SetText(frame, L"text", L"changed");

    for (const auto& object : copies) {
        const Frame copy = Need<IKXFrame>(object.Get());
        EXPECT_EQ(PixelsOf(copy).back(), 77);
        EXPECT_EQ(AudioOf<int16_t>(copy), (Samples{5, 6}));
        EXPECT_EQ(InfoOf(copy).time.stop, 20);
        EXPECT_EQ(InfoOf(copy).objectCount, 1u);
        EXPECT_EQ(BlobOf(copy, L"item"), (std::vector<uint8_t>{1, 2}));
        EXPECT_EQ(TextOf(copy, L"text"), L"words");
        EXPECT_EQ(NumberOf(copy, kValueCreationTime), NumberOf(frame, kValueCreationTime));
        EXPECT_EQ(ProcessOf(copy), GetCurrentProcessId());
        EXPECT_EQ(NumberOf(copy, kValueProcessId), GetCurrentProcessId());
    }
    EXPECT_EQ(runtime.Factory()->FrameConvert(frame.Get(), copies[0].Put(), kCopyWritable, 0), E_INVALIDARG);
    EXPECT_EQ(runtime.Factory()->FrameWrap(runtime.Factory(), copies[0].Put(), 0), E_INVALIDARG);
}

TEST(SimFrame, OnlyAnEventFrameAndItsCopyGiveAnEvent) {
    const SimRuntime runtime;
    EXPECT_EQ(Need<IKXFrameEvent>(runtime.MakeFrame().Get())->EventGet(0, nullptr, nullptr), kNotFound);

    Frame copy;
    ASSERT_EQ(runtime.MakeEventFrame(L"cue", L"now")->Clone(copy.Put(), kCopyWritable, 0), S_OK);
    CComBSTR name;
    CComBSTR parameter;
    ASSERT_EQ(Need<IKXFrameEvent>(copy.Get())->EventGet(0, name.Put(), parameter.Put()), S_OK);
    EXPECT_EQ(name.Str() + L" " + parameter.Str(), L"cue now");
}

TEST(SimFrame, AttachedObjectsComeInOrderAndLiveAsLongAsTheFrame) {
    const SimRuntime runtime;
    Frame frame = runtime.MakeFrame();
    runtime.Attach(frame.Get(), L"key", runtime.MakeFrame(eMVF_PAL).Get());
    runtime.AttachStream(frame.Get(), L"teletext", eMSK_Subtitles, 46, L"eng");
    EXPECT_EQ(runtime.FramesAlive(), 2);
    {
        const auto values = Need<IKXNamedValues>(frame.Get());
        CComBSTR name;
        CComPtr<IUnknown> object;
        values->ObjectGetByIndex(0, name.Put(), object.Put(), 0);
        EXPECT_EQ(name.Str(), L"key");
        EXPECT_TRUE(Query<IKXFrame>(object));

        values->ObjectGetByIndex(1, name.Put(), object.Put(), 0);
        MStreamPacket packet{};
        M_STREAM_INFO stream{};
        Need<IKXStreamInfo>(object.Get())->InfoGet(&packet);
        Need<IKXStreamInfo>(object.Get())->StreamInfoGet(&stream);
        *name.Put() = stream.tag;
        EXPECT_EQ(packet.payloadBytes, 46u);
        EXPECT_EQ(stream.kind, 4u);
        EXPECT_EQ(name.Str(), L"eng");

        values->ObjectGetByIndex(2, name.Put(), object.Put(), 0);
        EXPECT_FALSE(object);
    }
    frame.Release();
    EXPECT_EQ(runtime.FramesAlive(), 0);
}

}  // namespace
}  // namespace kx::test
