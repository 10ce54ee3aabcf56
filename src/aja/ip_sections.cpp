/*
 * Turns a parsed ST 2110 document into a Settings2110 for one direction. Tables pair JSON names
 * with member pointers, ReadKeys walks a table, and the type of the field picks the Read overload
 * that converts the value. Json2110_ReadSections goes through kSections, and ReadArray hands the
 * entries of each section to Json2110_ReadStream. Member does the lookups; its pointers lead into
 * the document, which has to outlive the reading.
 */
#include "aja/ip_sections.h"

#include <algorithm>
#include <span>
#include <variant>

#include <nlohmann/json.hpp>

#include "base/numbers.h"
#include "base/text.h"
#include "log/log.h"

namespace kx {
namespace {

using Json = nlohmann::json;

// As many as IndexBehind has digits for. ReadArray drops further entries without logging them.
constexpr size_t kMostStreams = 4;
constexpr size_t kMostSfps = 2;
constexpr size_t kLongestAddress = 31;

// The type of the field decides how the value is read.
template <class Record>
struct Key {
    const char* name;
    // A field of a new type needs an alternative here and a Read overload of its own. Without the
    // first its table does not compile, without the second the std::visit in ReadKeys.
    std::variant<bool Record::*, uint32_t Record::*, std::string Record::*, NTV2VideoFormat Record::*,
                 NTV2Channel Record::*, eNTV2PacketInterval Record::*, GrandMasterId Record::*>
        field;
};

template <class Record>
using Keys = std::span<const Key<Record>>;

constexpr Key<Net2110Settings> kNetworkKeys[] = {
    {"ptpDomain", &Net2110Settings::ptpDomain},
    {"ptpPreferredGMID", &Net2110Settings::ptpPreferredGMID},
    {"setup4k", &Net2110Settings::setup4k},
    {"audioCombine", &Net2110Settings::audioCombine},
};
constexpr Key<Sfp2110Settings> kSfpKeys[] = {
    {"ipAddress", &Sfp2110Settings::ipAddress},
    {"subnetMask", &Sfp2110Settings::subnetMask},
    {"gateWay", &Sfp2110Settings::gateWay},
    {"enable", &Sfp2110Settings::enable},
};

// Each of these stands behind "sfp1" and behind "sfp2".
constexpr Key<Path2110> kReceivePathKeys[] = {
    {"srcIPAddress", &Path2110::sourceAddress},
    {"DestIPAddress", &Path2110::destinationAddress},
    {"srcPort", &Path2110::sourcePort},
    {"DestPort", &Path2110::destinationPort},
    {"Enable", &Path2110::enable},
};
constexpr Key<Path2110> kTransmitPathKeys[] = {
    {"RemoteIPAddress", &Path2110::destinationAddress},
    {"RemotePort", &Path2110::destinationPort},
    {"LocalPort", &Path2110::sourcePort},
    {"Enable", &Path2110::enable},
};

constexpr Key<Stream2110> kStreamKeys[] = {
    {"enable", &Stream2110::enable},
    {"ssrc", &Stream2110::ssrc},
    {"payloadType", &Stream2110::payloadType},
};
constexpr Key<Stream2110> kReceiveKeys[] = {{"vlan", &Stream2110::vlan}};
constexpr Key<Stream2110> kTransmitKeys[] = {{"ttl", &Stream2110::ttl}};
constexpr Key<Stream2110> kVideoKeys[] = {{"videoFormat", &Stream2110::videoFormat}};
constexpr Key<Stream2110> kReceiveAudioKeys[] = {
    {"numAudioChannels", &Stream2110::audioChannels},
    {"audioPktInterval", &Stream2110::audioPacketInterval},
};
constexpr Key<Stream2110> kTransmitAudioKeys[] = {
    {"designator", &Stream2110::audioDesignator},
    {"firstAudioChannel", &Stream2110::firstAudioChannel},
    {"audioPktInterval", &Stream2110::audioPacketInterval},
};

struct Section {
    Direction direction;
    const char* name;
    // The capture row and the playout row of a kind point to the same member. That works because
    // one call reads the rows of one direction only.
    std::optional<Streams2110> Settings2110::*entries;
    std::string_view streamName;  // followed by 1 to 4
    // Json2110_ReadStream adds an index to it, so the four streams of a kind must have consecutive
    // values: "audio3" gives NTV2_AUDIO1_STREAM + 2.
    NTV2Stream firstStream;
    Keys<Stream2110> ownKeys;
};

constexpr Section kSections[] = {
    {Direction::Capture, "receiveVideo2110", &Settings2110::video, "video", NTV2_VIDEO1_STREAM, kVideoKeys},
    {Direction::Capture, "receiveAudio2110", &Settings2110::audio, "audio", NTV2_AUDIO1_STREAM, kReceiveAudioKeys},
    {Direction::Capture, "receiveAnc2110", &Settings2110::anc, "anc", NTV2_ANC1_STREAM, {}},
    {Direction::Playout, "transmitVideo2110", &Settings2110::video, "video", NTV2_VIDEO1_STREAM, kVideoKeys},
    {Direction::Playout, "transmitAudio2110", &Settings2110::audio, "audio", NTV2_AUDIO1_STREAM, kTransmitAudioKeys},
    {Direction::Playout, "transmitAnc2110", &Settings2110::anc, "anc", NTV2_ANC1_STREAM, {}},
};

// A member of an object. It is there unless it is missing or null.
class Member {
public:
    Member(const Json& _object, std::string _name) : m_name(std::move(_name)) {
        // On a value that is no object find() returns end(), so every member of such a value is
        // simply missing.
        const auto found = _object.find(m_name);
        if (found != _object.end() && !found->is_null()) m_value = &*found;
    }

    using Test = bool (Json::*)() const noexcept;

    const Json* If(Test _isKind) const { return m_value && (m_value->*_isKind)() ? m_value : nullptr; }

    // The same, but another kind is logged.
    const Json* Expect(Test _isKind) const {
        if (m_value && !If(_isKind)) Complain("is of the wrong kind");
        return If(_isKind);
    }

    std::string Text() const {
        const Json* text = Expect(&Json::is_string);
        return text ? text->get<std::string>() : std::string();
    }

    void Complain(const char* _complaint) const {
        KX_LOG(kLogWarning, L"aja.ip_config: \"%hs\" %hs and is ignored", m_name.c_str(), _complaint);
    }

private:
    std::string m_name;
    const Json* m_value = nullptr;
};

// 0 to 3 for the prefix followed by 1 to 4.
std::optional<int> IndexBehind(std::string_view _prefix, std::string_view _text) {
    // Exactly one character may follow the prefix. Behind "video", both "video" and "video12" fail
    // here, and "video3" goes on to give 2.
    if (_text.size() != _prefix.size() + 1 || !_text.starts_with(_prefix)) return std::nullopt;
    return _text.back() >= '1' && _text.back() <= '4' ? std::optional(_text.back() - '1') : std::nullopt;
}

void Read(const Member& _member, bool& _field) {
    const Json* value = _member.If(&Json::is_boolean);
    // The text "true" counts as well as the JSON value. All else is false, a missing key and
    // "True" included.
    _field = value ? value->get<bool>() : _member.Text() == "true";
}

void Read(const Member& _member, uint32_t& _field) {
    const Json* value = _member.Expect(&Json::is_number);
    // The field keeps the default of its struct. The other overloads assign in every case.
    if (!value) return;
    // A fraction is cut off, not rounded: 5004.9 gives 5004.
    _field = static_cast<uint32_t>(value->is_number_float() ? RoundToInt64(std::trunc(value->get<double>()))
                                                            : value->get<int64_t>());
}

// An address that was cut short could be someone else's.
void Read(const Member& _member, std::string& _address) {
    _address = _member.Text();
    // JSON text can hold a zero character, and code that reads the address as a C string would see
    // only what stands before it. An address of 31 characters passes, one of 32 is cleared.
    if (_address.size() <= kLongestAddress && _address.find('\0') == std::string::npos) return;
    _member.Complain("is no address");
    _address.clear();
}

void Read(const Member& _member, NTV2VideoFormat& _field) {
    const std::string name = _member.Text();
    _field = VideoFormatFromName(name);
    // A missing key gives an empty name and is no mistake: the stream then takes the format of the
    // start.
    if (_field == NTV2_FORMAT_UNKNOWN && !name.empty()) _member.Complain("names no format");
}

void Read(const Member& _member, NTV2Channel& _field) {
    _field = static_cast<NTV2Channel>(IndexBehind("channel", _member.Text()).value_or(NTV2_CHANNEL_INVALID));
}

void Read(const Member& _member, eNTV2PacketInterval& _field) {
    _field = _member.Text() == "1000us" ? PACKET_INTERVAL_1mS : PACKET_INTERVAL_125uS;
}

// Hexadecimal numbers between "-", ":" or blanks. Those that are missing stay 0.
void Read(const Member& _member, GrandMasterId& _id) {
    std::wstring text = Widen(_member.Text());
    std::ranges::replace_if(
        text, [](wchar_t _character) { return _character == L'-' || _character == L':'; }, L' ');
    std::wstring_view rest = text;
    // Each round takes one number and goes on behind it. "08:00:11" fills the first three bytes
    // with 0x08, 0x00 and 0x11. What follows an eighth number is not looked at.
    for (uint8_t& part : _id) {
        const Parsed<uint64_t> number = ParseUInt64(rest, 16);
        part = static_cast<uint8_t>(number.value);
        rest = number.rest;
    }
}

// type_identity_t keeps _keys out of the deduction, so Record comes from _record alone and a plain
// array of keys can convert to the span.
template <class Record>
void ReadKeys(const Json& _object, std::type_identity_t<Keys<Record>> _keys, Record& _record,
              const std::string& _prefix = {}) {
    for (const Key<Record>& key : _keys) {
        // The names are joined before the lookup: "sfp1" and "srcPort" look for "sfp1srcPort",
        // which is also the name that a complaint shows.
        std::visit([&](auto _field) { Read(Member(_object, _prefix + key.name), _record.*_field); }, key.field);
    }
}

// An entry that is no object reads as an empty one, so that those after it keep their places.
template <class ReadEntry>
auto ReadArray(const Member& _member, size_t _most, ReadEntry _readEntry) {
    std::optional<std::vector<decltype(_readEntry(Json()))>> entries;
    const Json* array = _member.Expect(&Json::is_array);
    if (!array) return entries;
    entries.emplace();
    for (size_t index = 0; index < std::min(array->size(), _most); ++index) {
        if (!(*array)[index].is_object()) _member.Complain("has an entry that is no object");
        entries->push_back(_readEntry((*array)[index]));
    }
    return entries;
}

Net2110Settings Json2110_ReadNetwork(const Json& _section) {
    Net2110Settings network;
    ReadKeys(_section, kNetworkKeys, network);
    const auto readSfp = [](const Json& _entry) {
        Sfp2110Settings sfp;
        ReadKeys(_entry, kSfpKeys, sfp);
        return sfp;
    };
    if (auto sfps = ReadArray(Member(_section, "sfps"), kMostSfps, readSfp)) network.sfps = std::move(*sfps);
    return network;
}

Stream2110 Json2110_ReadStream(const Json& _entry, const Section& _section) {
    Stream2110 stream;
    const Member name(_entry, "stream");
    // An entry without a valid name stays in the list with NTV2_STREAM_INVALID. EntriesOf does not
    // pick it, but it still counts towards the four video entries of a 4K picture.
    if (const std::optional<int> index = IndexBehind(_section.streamName, name.Text())) {
        stream.stream = static_cast<NTV2Stream>(_section.firstStream + *index);
    } else {
        name.Complain("names no stream of its section");
    }
    const bool receives = _section.direction == Direction::Capture;
    // The two tables differ in length and so in type; the explicit span gives both branches a
    // common one. kReceiveKeys and kTransmitKeys have one key each and need none.
    const Keys<Path2110> pathKeys = receives ? Keys<Path2110>(kReceivePathKeys) : kTransmitPathKeys;
    ReadKeys(_entry, pathKeys, stream.paths[SFP_1], "sfp1");
    ReadKeys(_entry, pathKeys, stream.paths[SFP_2], "sfp2");
    ReadKeys(_entry, kStreamKeys, stream);
    ReadKeys(_entry, receives ? kReceiveKeys : kTransmitKeys, stream);
    ReadKeys(_entry, _section.ownKeys, stream);
    return stream;
}

}  // namespace

Settings2110 Json2110_ReadSections(const Json& _document, Direction _direction) {
    Settings2110 settings;
    // Reading goes on after the warning. No section is found then, and all four optionals come
    // back empty.
    if (!_document.is_object()) KX_LOG(kLogWarning, L"aja.ip_config: the document is no object");
    if (const Json* network = Member(_document, "network2110").Expect(&Json::is_object)) {
        settings.network = Json2110_ReadNetwork(*network);
    }
    for (const Section& section : kSections) {
        if (section.direction != _direction) continue;
        settings.*section.entries = ReadArray(Member(_document, section.name), kMostStreams,
                                              [&](const Json& _entry) { return Json2110_ReadStream(_entry, section); });
    }
    return settings;
}

}  // namespace kx
