#include "scte104/operations.h"

#include <algorithm>
#include <iterator>

namespace kx::scte104 {
namespace {

constexpr Field kSingleHeader[] = {
    {Kind::Result, L"result", 16},  {Kind::Result, L"result_extension", 16},
    Number(L"protocol_version", 8), Number(L"AS_index", 8),
    Number(L"message_number", 8),   Number(L"DPI_PID_index", 16),
};
constexpr Field kMultipleHeader[] = {
    Number(L"protocol_version", 8),        Number(L"AS_index", 8),
    Number(L"message_number", 8),          Number(L"DPI_PID_index", 16),
    Number(L"SCTE35_protocol_version", 8),
};

constexpr Field kUtc[] = {Number(L"UTC_seconds", 32), Number(L"UTC_microseconds", 16)};
constexpr Field kVitc[] = {Number(L"hours", 8), Number(L"minutes", 8), Number(L"seconds", 8), Number(L"frames", 8)};
constexpr Field kGpi[] = {Number(L"GPI_number", 8), Number(L"GPI_edge", 8)};
constexpr Fields kTimestampByType[] = {{}, kUtc, kVitc, kGpi};

constexpr Field kAliveTime[] = {Number(L"seconds", 32), Number(L"microseconds", 32)};
constexpr Field kAliveData[] = {Group(L"time", kAliveTime)};
constexpr Field kInjectResponseData[] = {Number(L"message_number", 8)};
constexpr Field kInjectCompleteResponseData[] = {Number(L"message_number", 8), Number(L"cue_message_count", 8)};
constexpr Field kConfigRequestData[] = {
    Number(L"AS_IP_address", 32),
    Number(L"AS_socket_number", 16),
    Number(L"activeflag", 8),
    Number(L"protocol_version", 8),
    Number(L"last_AS_index", 8),
    Number(L"last_injectorcount", 16),
    Number(L"permanent_connection_requested", 8),
};
constexpr Field kConfigResponseData[] = {Number(L"AS_index", 8), Number(L"permanent_connection_requested", 8)};

constexpr Field kDpiPid[] = {Number(L"DPI_PID_index", 16), Number(L"shared_PID", 8), Number(L"cue_stream_type", 8)};
constexpr Field kAudioTag[] = {Number(L"audio_component_tag", 8)};
constexpr Field kDataTag[] = {Number(L"data_component_tag", 8)};
constexpr Field kComponentTags[] = {
    Number(L"video_component_tag", 8),
    List(L"number_of_audio_component_tags", kAudioTag),
    List(L"number_of_data_component_tags", kDataTag),
};
constexpr Field kComponentList[] = {Group(L"injector_component_list", kComponentTags)};
constexpr Field kService[] = {
    Number(L"injector_IP_address", 32),   Number(L"injector_socket_number", 16),     Name(L"service_name"),
    List(L"number_of_DPI_PIDs", kDpiPid), Switch(L"component_mode", kComponentList),
};
constexpr Field kProvisioningRequestData[] = {List(L"service_count", kService)};

constexpr Field kFaultRequestData[] = {
    Number(L"injector_IP_address", 32),
    Number(L"injector_socket_number", 16),
    Name(L"injector_service_name"),
    Number(L"DPI_PID_index", 16),
};

constexpr Operation kSingleOperations[] = {
    {0x0000, L"general_response_data"},
    {0x0001, L"init_request_data"},
    {0x0002, L"init_response_data"},
    {0x0003, L"alive_request_data", kAliveData},
    {0x0004, L"alive_response_data", kAliveData},
    {0x0007, L"inject_response_data", kInjectResponseData},
    {0x0008, L"inject_complete_response_data", kInjectCompleteResponseData},
    {0x0009, L"config_request_data", kConfigRequestData},
    {0x000A, L"config_response_data", kConfigResponseData},
    {0x000B, L"provisioning_request_data", kProvisioningRequestData},
    {0x000C, L"provisioning_response_data"},
    {0x000F, L"fault_request_data", kFaultRequestData},
    {0x0010, L"fault_response_data"},
    {0x0011, L"AS_alive_request_data"},
    {0x0012, L"AS_alive_response_data"},
};

constexpr Field kInjectSectionDataRequest[] = {
    {Kind::Length, L"SCTE35_command_length", 16},
    Number(L"SCTE35_protocol_version", 8),
    Number(L"SCTE35_command_type", 8),
    {Kind::Bytes, L"SCTE35_command_contents"},
};
constexpr Field kSpliceRequestData[] = {
    Number(L"splice_insert_type", 8), Number(L"splice_event_id", 32), Number(L"unique_program_id", 16),
    Number(L"pre_roll_time", 16),     Number(L"break_duration", 16),  Number(L"avail_num", 8),
    Number(L"avails_expected", 8),    Number(L"auto_return_flag", 8),
};
// Nothing on the wire, but hosts are used to an empty element inside the operation's own.
constexpr Field kSpliceNullRequestData[] = {Group(L"splice_null_request_data", {})};

constexpr Field kProviderAvail[] = {Number(L"provider_avail", 32, L"provider_avail_id")};
constexpr Field kProviderAvails[] = {List(L"num_provider_avails", kProviderAvail)};

constexpr Field kTimeSignalRequestData[] = {Number(L"pre-roll_time", 16)};
constexpr Field kTransmitScheduleRequestData[] = {Number(L"cancel", 8)};

constexpr Field kComponentPreroll[] = {Number(L"component_tag", 8), Number(L"component_preroll", 16)};
constexpr Field kComponent[] = {Group(L"component", kComponentPreroll, Kind::Wrapper)};
constexpr Field kComponentModeDPIRequestData[] = {Repeat(kComponent)};

constexpr Field kEncryptedDPIRequestData[] = {Number(L"encryption_algorithm", 8), Number(L"CW_index", 8)};

constexpr Field kDescriptorImage[] = {{Kind::Tail, L"descriptor_image"}};
constexpr Field kInsertDescriptorRequestData[] = {List(L"descriptor_count", kDescriptorImage, Kind::Descriptors)};

constexpr Field kDtmfCharacter[] = {{Kind::Character, L"DTMF", 8, L"DTMF_char"}};
constexpr Field kInsertDTMFDescriptorRequestData[] = {Number(L"pre-roll", 8), List(L"dtmf_length", kDtmfCharacter)};

constexpr Field kInsertSegmentationDescriptorRequestData[] = {
    Number(L"segmentation_event_id", 32),
    Number(L"segmentation_event_cancel_indicator", 8),
    Number(L"duration", 16),
    Number(L"segmentation_upid_type", 8),
    {Kind::Length, L"segmentation_upid_length", 8},
    {Kind::Upid, L"segmentation_upid"},
    Number(L"segmentation_type_id", 8),
    Number(L"segment_num", 8),
    Number(L"segments_expected", 8),
    Number(L"duration_extension_frames", 8),
    Number(L"delivery_not_restricted_flag", 8),
    Number(L"web_delivery_allowed_flag", 8),
    Number(L"no_regional_blackout_flag", 8),
    Number(L"archive_allowed_flag", 8),
    Number(L"device_restrictions", 8),
    Number(L"insert_sub_segment_info", 8),
    Number(L"sub_segment_num", 8),
    Number(L"sub_segments_expected", 8),
};
constexpr size_t kSubSegmentFields = 3;

constexpr Field kProprietaryCommandRequestData[] = {
    Number(L"proprietary_id", 32),
    Number(L"proprietary_command", 8),
    {Kind::Tail, L"proprietary_data"},
};

constexpr Field kScheduleTime[] = {Number(L"seconds", 32, L"microseconds")};
constexpr Field kScheduledComponent[] = {Number(L"component_tag", 8), Group(L"time", kScheduleTime)};
constexpr Field kScheduleComponentModeRequestData[] = {Repeat(kScheduledComponent)};
constexpr Field kScheduleDefinitionData[] = {
    Number(L"splice_schedule_command", 8),
    Number(L"splice_event_id", 32),
    Group(L"time", kScheduleTime),
    Number(L"unique_program_id", 16),
    Number(L"auto_return", 8),
    Number(L"break_duration", 16),
    Number(L"avail_num", 8),
    Number(L"avails_expected", 8),
};

constexpr Field kInsertTierData[] = {Number(L"tier_data", 16)};
constexpr Field kInsertTimeDescriptor[] = {
    Number(L"TAI_seconds", 48),
    Number(L"TAI_ns", 32),
    Number(L"UTC_offset", 16),
};

constexpr Field kAudioComponent[] = {
    Number(L"component_tag", 8), Number(L"ISO_code", 24),       Number(L"Bit_Stream_Mode", 8),
    Number(L"Num_Channels", 8),  Number(L"Full_Srvc_Audio", 8),
};
constexpr Field kInsertAudioDescriptor[] = {List(L"audio_count", kAudioComponent)};

constexpr Field kDeleteControlWordData[] = {Number(L"CW_index", 8)};
constexpr Field kUpdateControlWordData[] = {
    Number(L"CW_index", 8),
    {Kind::ControlWord, L"CW_A", 64},
    {Kind::ControlWord, L"CW_B", 64},
    {Kind::ControlWord, L"CW_C", 64},
};

constexpr Operation kMultipleOperations[] = {
    {0x0100, L"inject_section_data_request", kInjectSectionDataRequest, Arity::OnePerField},
    {0x0101, L"splice_request_data", kSpliceRequestData, Arity::OnePerField},
    {0x0102, L"splice_null_request_data", kSpliceNullRequestData},
    {0x0103, L"start_schedule_download_request_data", kProviderAvails},
    {0x0104, L"time_signal_request_data", kTimeSignalRequestData},
    {0x0105, L"transmit_schedule_request_data", kTransmitScheduleRequestData},
    {0x0106, L"component_mode_DPI_request_data", kComponentModeDPIRequestData},
    {0x0107, L"encrypted_DPI_request_data", kEncryptedDPIRequestData},
    {0x0108, L"insert_descriptor_request_data", kInsertDescriptorRequestData},
    {0x0109, L"insert_DTMF_descriptor_request_data", kInsertDTMFDescriptorRequestData},
    {0x010A, L"insert_avail_descriptor_request_data", kProviderAvails},
    {0x010B, L"insert_segmentation_descriptor_request_data", kInsertSegmentationDescriptorRequestData,
     Arity::OnePerField, kSubSegmentFields},
    {0x010C, L"proprietary_command_request_data", kProprietaryCommandRequestData},
    {0x010D, L"schedule_component_mode_request_data", kScheduleComponentModeRequestData},
    {0x010E, L"schedule_definition_data", kScheduleDefinitionData, Arity::OnePerField},
    {0x010F, L"insert_tier_data", kInsertTierData, Arity::OnePerField},
    {0x0110, L"insert_insert_time_descriptor", kInsertTimeDescriptor, Arity::OnePerField, 0, L"insert_time_descriptor"},
    {0x0111, L"insert_audio_descriptor", kInsertAudioDescriptor, Arity::AtLeastOne},
    {0x0300, L"delete_ControlWord_data", kDeleteControlWordData, Arity::OnePerField},
    {kUpdateControlWord, L"update_ControlWord_data", kUpdateControlWordData, Arity::OnePerField},
};

const Operation* Find(std::span<const Operation> _operations, int64_t _id) {
    const auto found = std::ranges::find(_operations, _id, &Operation::id);
    return found == _operations.end() ? nullptr : &*found;
}

}  // namespace

const Operation* FindSingleOperation(int64_t _id) {
    return Find(kSingleOperations, _id);
}

const Operation* FindMultipleOperation(int64_t _id) {
    return Find(kMultipleOperations, _id);
}

Fields SingleOperationHeader() {
    return kSingleHeader;
}

Fields MultipleOperationHeader() {
    return kMultipleHeader;
}

std::optional<Fields> TimestampFields(uint64_t _timeType) {
    if (_timeType >= std::size(kTimestampByType)) return std::nullopt;
    return kTimestampByType[_timeType];
}

std::wstring LengthForLog(std::wstring_view _hexText) {
    return L"(" + std::to_wstring((_hexText.size() + 1) / 2) + L" bytes)";
}

}  // namespace kx::scte104
