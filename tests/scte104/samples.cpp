/*
 * Holds the operations of single and of multiple messages in two tables, each entry pairing an id
 * and its data with the outline the parser has to give. The tests wrap the data in a payload,
 * compare the parsed elements with the outline and expect the same bytes back from Build; the
 * mutation tests use the entries as the material they damage. Numbers within an entry mostly count
 * upwards, so that a field read from the wrong place shows a wrong value.
 */
#include "messages.h"

namespace kx::test {

// The data is only what follows the header, which SinglePayload adds. Blanks separate the fields
// for the reader, so code that cuts or counts digits has to take them out first. An operation
// without data is still shown by an empty element with its name, as in "general_response_data=".
const std::vector<Sample>& SingleSamples() {
    // In 0x000B, 03 services follow each other without an element around each. The first has an
    // address, a socket number, a name of 32 bytes, 01 PID with its three fields and
    // component_mode 00, which ends it. Modes 02 and 01 are followed by a component list: 0E is
    // the video tag, 02 counts the audio tags 0F and 10, and 01 counts the data tag 11. The third
    // service has no PIDs, and both of its counts of tags are 0. In its name, C3 and A9 are shown
    // as two characters, one for each byte.
    static const std::vector<Sample> kSamples = {
        {0x0000, "", "general_response_data="},
        {0x0001, "", "init_request_data="},
        {0x0002, "", "init_response_data="},
        {0x0003, "FFFFFFFF 00000002", "alive_request_data{time{seconds=4294967295 microseconds=2}}"},
        {0x0004, "00000001 00000002", "alive_response_data{time{seconds=1 microseconds=2}}"},
        {0x0007, "05", "inject_response_data{message_number=5}"},
        {0x0008, "05 06", "inject_complete_response_data{message_number=5 cue_message_count=6}"},
        {0x0009, "00000001 0002 03 04 05 0006 07",
         "config_request_data{AS_IP_address=1 AS_socket_number=2 activeflag=3 protocol_version=4 last_AS_index=5 "
         "last_injectorcount=6 permanent_connection_requested=7}"},
        {0x000A, "01 02", "config_response_data{AS_index=1 permanent_connection_requested=2}"},
        // Three services that differ in every count. The names need escaping, fill their field and go beyond ASCII.
        {0x000B,
         "03 00000001 0002 413C26 0000000000000000000000000000000000000000000000000000000000 01 0003 04 05 00"
         "   00000006 0007 4242424242424242424242424242424242424242424242424242424242424242 02 0008 09 0A 000B 0C 0D"
         "   02 0E 02 0F 10 01 11"
         "   00000012 0013 C3A943C3A9 000000000000000000000000000000000000000000000000000000 00 01 14 00 00",
         "provisioning_request_data{service_count=3 "
         "injector_IP_address=1 injector_socket_number=2 service_name=A<& number_of_DPI_PIDs=1 "
         "DPI_PID_index=3 shared_PID=4 cue_stream_type=5 component_mode=0 "
         "injector_IP_address=6 injector_socket_number=7 service_name=BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB "
         "number_of_DPI_PIDs=2 DPI_PID_index=8 shared_PID=9 cue_stream_type=10 "
         "DPI_PID_index=11 shared_PID=12 cue_stream_type=13 component_mode=2 "
         "injector_component_list{video_component_tag=14 number_of_audio_component_tags=2 audio_component_tag=15 "
         "audio_component_tag=16 number_of_data_component_tags=1 data_component_tag=17} "
         "injector_IP_address=18 injector_socket_number=19 service_name=\\FFC3\\FFA9C\\FFC3\\FFA9 "
         "number_of_DPI_PIDs=0 component_mode=1 injector_component_list{video_component_tag=20 "
         "number_of_audio_component_tags=0 number_of_data_component_tags=0}}"},
        {0x000C, "", "provisioning_response_data="},
        {0x000F, "00000001 0002 5456 000000000000000000000000000000000000000000000000000000000000 0003",
         "fault_request_data{injector_IP_address=1 injector_socket_number=2 injector_service_name=TV DPI_PID_index=3}"},
        {0x0010, "", "fault_response_data="},
        {0x0011, "", "AS_alive_request_data="},
        {0x0012, "", "AS_alive_response_data="},
    };
    // The table is built on the first call and lives until the program ends, so callers may keep
    // references to its entries.
    return kSamples;
}

// An id may stand here more than once, where its data can take different shapes. For 0x0108 the
// first entry is split by lengths: 0A01FF is a tag, a length of 1 and one byte. In the second the
// length 09 does not fit, and two images of three bytes are expected. 0x010B comes with an upid of
// two bytes and with none, the latter ending at device_restrictions. 0x0106 has no count, so its 9
// bytes make three components of 3 bytes.
const std::vector<Sample>& MultipleSamples() {
    // Some values lie at the edge of what a number type holds. 80000002 is 2147483650, too large
    // for a signed 32-bit number, and six bytes of FF are 281474976710655. In 0x0301, CW_A is the
    // largest 64-bit number, CW_B is 2^53 + 1, which a double would round, and CW_C is beyond the
    // signed range. ISO_code is three bytes read as one number: 656E67 gives 6647399.
    static const std::vector<Sample> kSamples = {
        {0x0100, "0003 01 06 0AFE00",
         "inject_section_data_request{SCTE35_command_length=3 SCTE35_protocol_version=1 SCTE35_command_type=6 "
         "SCTE35_command_contents=0afe00}"},
        {0x0101, "01 80000002 0003 0004 0005 06 07 08",
         "splice_request_data{splice_insert_type=1 splice_event_id=2147483650 unique_program_id=3 pre_roll_time=4 "
         "break_duration=5 avail_num=6 avails_expected=7 auto_return_flag=8}"},
        {0x0102, "", "splice_null_request_data{splice_null_request_data=}"},
        {0x0103, "02 00000003 00000004",
         "start_schedule_download_request_data{num_provider_avails=2 provider_avail=3 provider_avail=4}"},
        {0x0104, "FFFF", "time_signal_request_data{pre-roll_time=65535}"},
        {0x0105, "01", "transmit_schedule_request_data{cancel=1}"},
        {0x0106, "01 0002 03 0004 05 0006",
         "component_mode_DPI_request_data{component{component_tag=1 component_preroll=2} "
         "component{component_tag=3 component_preroll=4} component{component_tag=5 component_preroll=6}}"},
        {0x0107, "01 02", "encrypted_DPI_request_data{encryption_algorithm=1 CW_index=2}"},
        {0x0108, "03 0A01FF 0B00 0C03010203",
         "insert_descriptor_request_data{descriptor_count=3 descriptor_image=0a01ff descriptor_image=0b00 "
         "descriptor_image=0c03010203}"},
        {0x0108, "02 0A09FF 0B0001",
         "insert_descriptor_request_data{descriptor_count=2 descriptor_image=0a09ff descriptor_image=0b0001}"},
        {0x0108, "00", "insert_descriptor_request_data{descriptor_count=0}"},
        {0x0109, "0A 03 30 2A 80",
         "insert_DTMF_descriptor_request_data{pre-roll=10 dtmf_length=3 DTMF=0 DTMF=* DTMF=\\FF80}"},
        {0x010A, "01 00000002", "insert_avail_descriptor_request_data{num_provider_avails=1 provider_avail=2}"},
        {0x010B, "00000001 02 0003 04 02 0A01 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10",
         "insert_segmentation_descriptor_request_data{segmentation_event_id=1 segmentation_event_cancel_indicator=2 "
         "duration=3 segmentation_upid_type=4 segmentation_upid_length=2 segmentation_upid=0a01 "
         "segmentation_type_id=5 segment_num=6 segments_expected=7 duration_extension_frames=8 "
         "delivery_not_restricted_flag=9 web_delivery_allowed_flag=10 no_regional_blackout_flag=11 "
         "archive_allowed_flag=12 device_restrictions=13 insert_sub_segment_info=14 sub_segment_num=15 "
         "sub_segments_expected=16}"},
        {0x010B, "00000001 02 0003 04 00 05 06 07 08 09 0A 0B 0C 0D",
         "insert_segmentation_descriptor_request_data{segmentation_event_id=1 segmentation_event_cancel_indicator=2 "
         "duration=3 segmentation_upid_type=4 segmentation_upid_length=0 segmentation_upid= "
         "segmentation_type_id=5 segment_num=6 segments_expected=7 duration_extension_frames=8 "
         "delivery_not_restricted_flag=9 web_delivery_allowed_flag=10 no_regional_blackout_flag=11 "
         "archive_allowed_flag=12 device_restrictions=13}"},
        {0x010C, "00000001 02 00AB",
         "proprietary_command_request_data{proprietary_id=1 proprietary_command=2 proprietary_data=00ab}"},
        {0x010C, "00000001 02",
         "proprietary_command_request_data{proprietary_id=1 proprietary_command=2 proprietary_data=}"},
        {0x010D, "01 00000002 03 00000004",
         "schedule_component_mode_request_data{component_tag=1 time{seconds=2} component_tag=3 time{seconds=4}}"},
        {0x010E, "01 00000002 00000003 0004 05 0006 07 08",
         "schedule_definition_data{splice_schedule_command=1 splice_event_id=2 time{seconds=3} unique_program_id=4 "
         "auto_return=5 break_duration=6 avail_num=7 avails_expected=8}"},
        {0x010F, "0FFF", "insert_tier_data{tier_data=4095}"},
        {0x0110, "FFFFFFFFFFFF 00000002 0025",
         "insert_insert_time_descriptor{TAI_seconds=281474976710655 TAI_ns=2 UTC_offset=37}"},
        {0x0111, "02 01 000002 03 04 05 06 656E67 07 08 09",
         "insert_audio_descriptor{audio_count=2 component_tag=1 ISO_code=2 Bit_Stream_Mode=3 Num_Channels=4 "
         "Full_Srvc_Audio=5 component_tag=6 ISO_code=6647399 Bit_Stream_Mode=7 Num_Channels=8 Full_Srvc_Audio=9}"},
        {0x0300, "07", "delete_ControlWord_data{CW_index=7}"},
        {0x0301, "07 FFFFFFFFFFFFFFFF 0020000000000001 8000000000000001",
         "update_ControlWord_data{CW_index=7 CW_A=18446744073709551615 CW_B=9007199254740993 "
         "CW_C=9223372036854775809}"},
    };
    // As with the other table, the same vector is returned each time, and entries drawn from it
    // stay valid.
    return kSamples;
}

}  // namespace kx::test
