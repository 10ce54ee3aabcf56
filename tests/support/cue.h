// A splice request as a host hands it to a playout, and the identifiers of the packets that carry cues and captions.
#pragma once

#include <string>
#include <string_view>

namespace kx::test {

constexpr int kCdp = 0x6101;  // DID and SDID
constexpr int kCue = 0x4107;

// `_attributes` go into the opening tag, after a space.
inline std::wstring CueText(std::wstring_view _attributes = {}) {
    std::wstring text = L"<SCTE104";
    if (!_attributes.empty()) text.append(L" ").append(_attributes);
    return text.append(
        L"><multiple_operation_message><ops><op><opID>257</opID><data><splice_request_data>"
        L"<splice_insert_type>1</splice_insert_type><splice_event_id>305419896</splice_event_id>"
        L"<unique_program_id>1</unique_program_id><pre_roll_time>4000</pre_roll_time><break_duration>300</"
        L"break_duration>"
        L"<avail_num>0</avail_num><avails_expected>0</avails_expected><auto_return_flag>1</auto_return_flag>"
        L"</splice_request_data></data></op></ops></multiple_operation_message></SCTE104>");
}

}  // namespace kx::test
