// IKXFormat: for each format type, the format that the host chose and a list to choose from. Any thread may call it.
//
// The format lock is the innermost of the object's locks: no hook runs under it. So a hook may take the device lock,
// and a device's thread can read and adopt the input format while a close waits for that thread.
#pragma once

#include <kestrix/device.h>
#include <kestrix/media.h>

#include <array>
#include <vector>

#include "base/lock.h"
#include "framework/format_list.h"
#include "props/node.h"

namespace kx {

class IMFormatImpl : public IKXFormat {
public:
    STDMETHODIMP FormatVideoGetCount(int _type, int* _count) noexcept override;
    STDMETHODIMP FormatVideoGetByIndex(int _type, int _index, VidProps* _format, BSTR* _text) noexcept override;
    STDMETHODIMP FormatVideoSet(int _type, const VidProps* _format) noexcept override;
    STDMETHODIMP FormatVideoGet(int _type, VidProps* _format, int* _index, BSTR* _text) noexcept override;
    STDMETHODIMP FormatAudioGetCount(int _type, int* _count) noexcept override;
    STDMETHODIMP FormatAudioGetByIndex(int _type, int _index, AudProps* _format, BSTR* _text) noexcept override;
    STDMETHODIMP FormatAudioSet(int _type, const AudProps* _format) noexcept override;
    STDMETHODIMP FormatAudioGet(int _type, AudProps* _format, int* _index, BSTR* _text) noexcept override;

protected:
    // `_settings` is the root of the object's property tree.
    explicit IMFormatImpl(XMLParse::XMLNodePtr _settings);
    ~IMFormatImpl() = default;

    // Whether the object accepts a format.
    virtual bool CheckVideoFormat(eMFormatType /*_type*/, const VidProps& /*_format*/) { return true; }
    virtual bool CheckAudioFormat(eMFormatType /*_type*/, const AudProps& /*_format*/) { return true; }

    // The list of a type. By default, the standard formats that the object accepts.
    virtual std::vector<VidProps> FillVideoFormats(eMFormatType _type);
    virtual std::vector<AudProps> FillAudioFormats(eMFormatType _type);

    // Follows a change of the input format. False undoes the change.
    virtual bool OnChangeFormat() { return true; }

    AVProps GetInputFormat() const noexcept;
    bool HasInputVideo() const noexcept;

    // Makes a frame's video and audio the input format, each where the frame has it. Unless forced, it leaves an input
    // alone that has a video format, or that a host is just setting.
    void AdoptInputFormat(const AVProps& _frame, bool _force) noexcept;

private:
    static constexpr size_t kTypes = eMFT_Result + 1;

    FormatList<VidProps>& VideoList(eMFormatType _type);
    FormatList<AudProps>& AudioList(eMFormatType _type);
    VidProps GetVideo(eMFormatType _type) const noexcept;
    AudProps GetAudio(eMFormatType _type) const noexcept;
    HRESULT SetVideo(int _type, const VidProps* _format);
    HRESULT SetAudio(int _type, const AudProps* _format);
    template <class Props>
    HRESULT ApplyInput(const Props& _toCheck, Props& _stored, const Props& _former);
    bool Accepts(const VidProps& _input) { return CheckVideoFormat(eMFT_Input, _input); }
    bool Accepts(const AudProps& _input) { return CheckAudioFormat(eMFT_Input, _input); }

    const XMLParse::XMLNodePtr m_settings;

    // Held through a whole set, hooks included, so that a set which is undone cannot undo another.
    CriticalSection m_setLock;

    mutable CSRWLock m_formatLock;
    std::array<VidProps, eMFT_Adjust + 1> m_video{};
    std::array<AudProps, eMFT_Output + 1> m_audio{};
    // From a set's store until its hooks have answered. The frames of that time are still in the former format.
    bool m_inputOnTrial = false;

    std::array<FormatList<VidProps>, kTypes> m_arrVideoFormat;
    std::array<FormatList<AudProps>, kTypes> m_arrAudioFormat;
};

}  // namespace kx
