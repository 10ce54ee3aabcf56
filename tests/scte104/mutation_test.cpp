/*
 * Damages payloads and texts at random and sends them through Parse, Wrapped and Build, to check
 * that bad input is either refused or ends as a packet whose sizes add up. The first two tests
 * edit hexadecimal or XML text blindly and ask no more than that. The last two change operations
 * and fields with regard to their layout, so that much of the input is still taken, and ask for
 * the same bytes or the same elements after the way through text. Each test seeds its own
 * generator with a fixed number, so its input does not depend on which tests ran before.
 */
#include "messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <random>

namespace kx::test {
namespace {

// The test of damaged texts runs half as many rounds but builds two texts in each, so both tests
// come to 100 inputs per sample.
constexpr int kRoundsPerSample = 100;

// An operation of a multiple message is followed by a small one, so that a damaged data_length has
// real bytes after it to run into.
std::vector<std::string> SamplePayloads() {
    std::vector<std::string> payloads;
    for (const Sample& sample : SingleSamples()) payloads.push_back(SinglePayload(sample.id, sample.data));
    for (const Sample& sample : MultipleSamples()) {
        payloads.push_back(MultiplePayload({Op(sample.id, sample.data), Op(0x0105, "01")}));
    }
    return payloads;
}

// Replaces up to three short stretches by one of the pieces each.
template <class Text>
Text Mutated(Text _text, const std::vector<Text>& _pieces, std::mt19937& _random) {
    // An edit can empty the text, and the position is taken modulo its size, so the loop has to
    // stop there.
    for (size_t edits = 1 + _random() % 3; edits > 0 && !_text.empty(); --edits) {
        const Text& piece = _pieces[_random() % _pieces.size()];
        const size_t position = _random() % _text.size();
        // Three times in four the stretch is as long as the piece, which keeps the sizes in the
        // payload true unless they are hit themselves. Otherwise 0 to 39 characters go, and the
        // text grows or shrinks. A stretch that reaches past the end is cut by replace.
        _text.replace(position, _random() % 4 != 0 ? piece.size() : _random() % 40, piece);
    }
    return _text;
}

// Shows the low eight bits, so 0x1A5 gives A5. The digits are upper case because payloads are
// compared as text.
std::string Hex2(unsigned _byte) {
    return {"0123456789ABCDEF"[_byte >> 4 & 0xF], "0123456789ABCDEF"[_byte & 0xF]};
}

// Offsets and widths count bytes of two digits each: in 08FFFF000C, offset 3 and width 2 read
// 000C, which is 12. Text that ends at or before the offset makes substr or stoul throw, which
// fails the test.
size_t NumberAt(const std::string& _payload, size_t _offset, size_t _bytes) {
    return std::stoul(_payload.substr(2 * _offset, 2 * _bytes), nullptr, 16);
}

// Walks the payload as a receiver would, by its sizes and counts alone.
void ExpectSizesAddUp(const std::string& _payload) {
    const size_t size = _payload.size() / 2;
    ASSERT_LE(size, 255U);
    // messageSize leaves out the first byte: a multiple message without time or operations has 13
    // bytes and says 12.
    ASSERT_EQ(NumberAt(_payload, 3, 2), size - 1);
    // Any other opID marks a single operation, which has no count of operations to follow.
    if (NumberAt(_payload, 1, 2) != 0xFFFF) return;
    // Bytes of the timestamp that follow time_type, by its value. A type above 3 makes at() throw.
    const std::vector<size_t> timeBytes = {0, 6, 4, 2};
    size_t offset = 12 + timeBytes.at(NumberAt(_payload, 11, 1));
    // Reads num_ops and steps past it. An operation takes two bytes of opID, two of data_length
    // and then its data. Without time and with one operation of one byte, the walk goes from 12 to
    // 13 and on by 5 to 18, the whole size.
    for (size_t ops = NumberAt(_payload, offset++, 1); ops > 0; --ops) offset += 4 + NumberAt(_payload, offset + 2, 2);
    EXPECT_EQ(offset, size);
}

// A build that succeeds has to give a payload that the parser takes again, and one that fails has
// to leave no bytes that could be sent. Which of the two happens is left open, since blind damage
// may or may not matter.
void ExpectWholePacketOrNone(const std::wstring& _text) {
    const Built built = Build(_text);
    if (built.result == S_OK) {
        ExpectSizesAddUp(built.payload);
        EXPECT_EQ(Parse(built.payload).result, S_OK) << built.payload;
    } else {
        EXPECT_EQ(built.payload, "");
    }
}

TEST(Mutation, ADamagedPayloadIsRejectedOrGivesATextThatIsSafeToPlay) {
    std::mt19937 random(104);
    // Pieces of one digit can shift what follows by half a byte, zz is not hexadecimal, and 0108
    // and 010B are operations whose data holds lengths of its own.
    const std::vector<std::string> pieces = {"", "0", "1", "B", "00", "02", "7F", "FF", "FFFF", "0108", "010B", "zz"};
    for (const std::string& sample : SamplePayloads()) {
        for (int round = 0; round < kRoundsPerSample; ++round) {
            const std::string payload = Mutated(sample, pieces, random);
            SCOPED_TRACE(payload);
            const Captured parsed = Parse(payload);
            if (parsed.result == S_OK) {
                ExpectWholePacketOrNone(Wrapped(parsed.message));
            } else {
                // A refusal has to be one of these two results, so E_INVALIDARG, which is for
                // missing arguments, would fail here.
                EXPECT_TRUE(parsed.result == E_FAIL || parsed.result == HRESULT_FROM_WIN32(ERROR_UNSUPPORTED_TYPE));
            }
        }
    }
}

// Half of the rounds put a hostile number in place of a value, since blind edits mostly hit a name.
TEST(Mutation, ADamagedTextGivesAWholePacketOrNone) {
    std::mt19937 random(2010);
    const std::vector<std::wstring> pieces = {L"",  L"<",    L">",    L"</",     L"&#",
                                              L"'", L"<!--", L"<op>", L"<data>", L"\xFFFF"};
    const std::vector<std::wstring> numbers = {L"-1", L"0", L"255", L"256", L"65536", L"9T", L"1e308", L"nan", L"-inf"};
    for (const std::string& sample : SamplePayloads()) {
        SCOPED_TRACE(sample);
        const std::wstring original = Wrapped(Parse(sample).message);
        for (int round = 0; round < kRoundsPerSample / 2; ++round) {
            ExpectWholePacketOrNone(Mutated(original, pieces, random));

            std::wstring text = original;
            // The search starts at or after the first closing tag, so it finds one, and the text
            // between it and the tag before is replaced. In <a><b>5</b></a> the closing tag of b
            // gives up its 5; the closing tag of a has nothing before it, so there the number is
            // inserted.
            const size_t end = text.rfind(L"</", text.find(L"</") + random() % text.size());
            const size_t start = text.rfind(L'>', end) + 1;
            ExpectWholePacketOrNone(text.replace(start, end - start, numbers[random() % numbers.size()]));
        }
    }
}

constexpr auto kUnsupportedType = HRESULT_FROM_WIN32(ERROR_UNSUPPORTED_TYPE);
// For each of the two campaigns below, which draw a sample at random in every round instead of
// going through them in turn.
constexpr int kCampaignRounds = 20000;

// Bytes that XML does not carry as they are, and some that it does.
std::string RandomBytes(size_t _count, std::mt19937& _random) {
    constexpr const char* kTricky[] = {"00", "09", "0A", "0D", "20", "41", "7F", "80", "FF"};
    std::string bytes;
    for (size_t i = 0; i < _count; ++i) {
        // Half of the bytes come from the list, as an even draw would give each of them only once
        // in 256.
        bytes += _random() % 2 == 0 ? kTricky[_random() % std::size(kTricky)] : Hex2(_random() % 256);
    }
    return bytes;
}

// The data of a sample with a bit flipped, cut, lengthened or overwritten, such as a name.
std::string MutatedData(std::string _data, std::mt19937& _random) {
    const size_t bytes = _data.size() / 2;
    // One case in five leaves the data as it is. Positions are worked out from two digits per
    // byte, so the caller has to take the blanks out first.
    switch (_random() % 5) {
    case 0:
        if (bytes > 0) {
            // Bit 0 is the highest of the first byte. Bit 5 lies in digit 1 with the mask 8 >> 1,
            // which is 4, so 00 becomes 04.
            const size_t bit = _random() % (8 * bytes);
            const size_t digit = bit / 4;
            _data[digit] = "0123456789ABCDEF"[std::stoul(_data.substr(digit, 1), nullptr, 16) ^ (8U >> bit % 4)];
        }
        break;
    case 1: _data.resize(2 * (_random() % (bytes + 1))); break;
    case 2: _data += RandomBytes(1 + _random() % 4, _random); break;
    case 3:
        if (bytes > 0) {
            const size_t at = _random() % bytes;
            // Up to 32 bytes, the width of a name field, and no more than are left, so that the
            // length stays the same.
            const size_t count = std::min<size_t>(1 + _random() % 32, bytes - at);
            _data.replace(2 * at, 2 * count, RandomBytes(count, _random));
        }
        break;
    default: break;
    }
    return _data;
}

// One time in eight the data gets any 16-bit id, and one time in eight that of a random sample, so
// that it is read by the fields of another operation.
unsigned MutatedId(unsigned _id, const std::vector<Sample>& _samples, std::mt19937& _random) {
    switch (_random() % 8) {
    case 0: return _random() % 0x10000;
    case 1: return _samples[_random() % _samples.size()].id;
    default: return _id;
    }
}

// A payload made from the samples: mostly with its sizes and counts right, so that the damage reaches the operations.
std::string RandomPayload(std::mt19937& _random) {
    const std::vector<Sample>& singles = SingleSamples();
    const std::vector<Sample>& multiples = MultipleSamples();
    std::string payload;
    if (_random() % 4 == 0) {
        const Sample& sample = singles[_random() % singles.size()];
        payload =
            SinglePayload(MutatedId(sample.id, singles, _random), MutatedData(WithoutBlanks(sample.data), _random));
    } else {
        std::vector<std::string> ops;
        for (size_t count = 1 + _random() % 3; count > 0; --count) {
            const Sample& sample = multiples[_random() % multiples.size()];
            ops.push_back(
                Op(MutatedId(sample.id, multiples, _random), MutatedData(WithoutBlanks(sample.data), _random)));
        }
        payload = MultiplePayload(ops);
    }
    // Here the header, sizes and counts can be hit too, after they were worked out.
    if (_random() % 4 == 0) payload = MutatedData(payload, _random);
    return payload;
}

// The message, which is the cue, as playout sends it. The payload's descriptor says how a packet carried the message,
// such as 09 for a repeat, and is not part of the text; a cue that is played goes out once and whole, so as 08. What
// follows messageSize is not part of the message, and only the message is sent.
std::string MessageOf(const std::string& _payload) {
    // With a messageSize of 12, the 12 bytes after the first are kept and any that follow are
    // dropped. The payload has to be one that Parse took, since its size is read unchecked.
    return "08" + _payload.substr(2, 2 * NumberAt(_payload, 3, 2));
}

TEST(Mutation, EveryPayloadThatIsTakenPlaysOutAsTheSameBytes) {
    std::mt19937 random(35);
    int taken = 0;
    for (int round = 0; round < kCampaignRounds; ++round) {
        const std::string payload = RandomPayload(random);
        const Captured parsed = Parse(payload);
        if (FAILED(parsed.result)) {
            ASSERT_TRUE(parsed.result == E_FAIL || parsed.result == kUnsupportedType) << payload;
            continue;
        }
        // Success codes other than S_OK are not failures to FAILED, so they are caught here.
        ASSERT_EQ(parsed.result, S_OK) << payload;
        // The two layouts take turns, as the white space of one must not change the bytes.
        const auto layout = round % 2 == 0 ? XMLParse::Layout::Plain : XMLParse::Layout::Markup;
        const Built built = Build(Wrapped(parsed.message, layout));
        ASSERT_EQ(built.result, S_OK) << payload;
        ASSERT_EQ(built.payload, MessageOf(payload)) << payload;
        ++taken;
    }
    // Most damage is done within the operations, so most payloads are still taken.
    EXPECT_GT(taken, kCampaignRounds / 2);
}

// Leaves whose value says what follows them: changing one changes the message's shape.
bool IsShaping(const std::wstring& _name) {
    constexpr const wchar_t* kShaping[] = {
        L"opID",
        L"messageSize",
        L"data_length",
        L"num_ops",
        L"time_type",
        L"service_count",
        L"number_of_DPI_PIDs",
        L"component_mode",
        L"dtmf_length",
        L"audio_count",
        L"num_provider_avails",
        L"descriptor_count",
        L"SCTE35_command_length",
        L"segmentation_upid_length",
        L"number_of_audio_component_tags",
        L"number_of_data_component_tags",
    };
    return std::ranges::find(kShaping, _name) != std::end(kShaping);
}

// A random decimal number would not do in these: it can have an odd number of digits, or disagree
// with a length given elsewhere.
bool IsHexText(const std::wstring& _name) {
    constexpr const wchar_t* kHex[] = {L"data", L"SCTE35_command_contents", L"descriptor_image", L"segmentation_upid",
                                       L"proprietary_data"};
    return std::ranges::find(kHex, _name) != std::end(kHex);
}

// Goes down depth first. The nodes are those of the message itself, so setting their text changes
// the message. Elements without children count as leaves even when empty, and the caller passes
// over their empty text.
std::vector<XMLParse::XMLNodePtr> LeavesOf(const XMLParse::XMLNodePtr& _node) {
    std::vector<XMLParse::XMLNodePtr> leaves;
    for (const XMLParse::XMLNodePtr& child : _node->GetElements()) {
        if (child->GetElementCount() > 0) {
            const std::vector<XMLParse::XMLNodePtr> more = LeavesOf(child);
            leaves.insert(leaves.end(), more.begin(), more.end());
        } else if (!IsShaping(child->GetName()) && !IsHexText(child->GetName())) {
            leaves.push_back(child);
        }
    }
    return leaves;
}

// How the parser shows a random name or character: taken from a captured fault request.
std::wstring RandomCharacters(size_t _count, std::mt19937& _random) {
    // The field has 32 bytes, so _count must not exceed 32, or the padding would wrap around to a
    // huge length. Zero bytes at the end look like padding and are not shown, so the text can be
    // shorter than _count or empty.
    const std::string name = RandomBytes(_count, _random);
    const Captured parsed =
        Parse(SinglePayload(0x000F, "00000001 0002" + name + std::string(64 - name.size(), '0') + "0003"));
    return parsed.message->GetNodeText(L"data::fault_request_data::injector_service_name");
}

// Values that every field holds, and names and characters in the form that capture gives them.
TEST(Mutation, EveryTextThatCaptureGivesIsBuiltAndReadBackTheSame) {
    std::mt19937 random(104104);
    std::vector<std::string> samples = SamplePayloads();
    // These ids have no fields and are shown as hexadecimal text, which gives the edit of data
    // below something to work on.
    for (const unsigned id : {0x0000U, 0x0200U, 0xC001U}) samples.push_back(MultiplePayload({Op(id, "CAFE")}));
    for (int round = 0; round < kCampaignRounds; ++round) {
        const Captured parsed = Parse(samples[random() % samples.size()]);
        ASSERT_EQ(parsed.result, S_OK);
        std::vector<XMLParse::XMLNodePtr> leaves = LeavesOf(parsed.message);
        // Names have a fixed width and a character is replaced by one character, so messageSize
        // and data_length stay true whatever is edited.
        for (size_t edits = 1 + random() % 4; edits > 0 && !leaves.empty(); --edits) {
            const XMLParse::XMLNodePtr& leaf = leaves[random() % leaves.size()];
            const std::wstring name = leaf->GetName();
            if (name.ends_with(L"name")) {
                leaf->SetText(RandomCharacters(random() % 33, random));
            } else if (name == L"DTMF") {
                const std::wstring character = RandomCharacters(1, random);
                // A byte of 00 gives an empty text, but dtmf_length still counts a character here.
                leaf->SetText(character.empty() ? L"1" : character);
            } else if (!leaf->GetText().empty() && std::iswdigit(leaf->GetText().front())) {
                // A number up to 255 fits the narrowest field, which has one byte.
                leaf->SetText(std::to_wstring(random() % 256));
            }
        }
        for (const XMLParse::XMLNodePtr& op : parsed.message->CollectNodes(L"op")) {
            if (op->GetNode(L"data")->GetElementCount() == 0 && !op->GetNodeText(L"data").empty()) {
                // Such data is the two bytes CAFE of the ids added above, so two new bytes agree
                // with data_length.
                std::string data = RandomBytes(2, random);
                // The parser shows hexadecimal text in lower case, and the outlines are compared
                // as text.
                std::ranges::transform(data, data.begin(), [](char _digit) { return std::tolower(_digit); });
                op->GetNode(L"data")->SetText(std::wstring(data.begin(), data.end()));
            }
        }
        const std::wstring text =
            Wrapped(parsed.message, round % 2 == 0 ? XMLParse::Layout::Plain : XMLParse::Layout::Markup);
        const Built built = Build(text);
        ASSERT_EQ(built.result, S_OK) << std::string(text.begin(), text.end());
        const Captured again = Parse(built.payload);
        ASSERT_EQ(again.result, S_OK) << built.payload;
        // The edited message has no captured bytes to compare with, so its elements are compared
        // instead.
        ASSERT_EQ(OutlineOf(again.message), OutlineOf(parsed.message)) << built.payload;
    }
}

}  // namespace
}  // namespace kx::test
