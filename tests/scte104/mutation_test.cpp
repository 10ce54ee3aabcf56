#include "messages.h"

#include <gtest/gtest.h>

#include <random>

namespace kx::test {
namespace {

constexpr int kRoundsPerSample = 100;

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
    for (size_t edits = 1 + _random() % 3; edits > 0 && !_text.empty(); --edits) {
        const Text& piece = _pieces[_random() % _pieces.size()];
        const size_t position = _random() % _text.size();
        _text.replace(position, _random() % 4 != 0 ? piece.size() : _random() % 40, piece);
    }
    return _text;
}

size_t NumberAt(const std::string& _payload, size_t _offset, size_t _bytes) {
    return std::stoul(_payload.substr(2 * _offset, 2 * _bytes), nullptr, 16);
}

// Walks the payload as a receiver would, by its sizes and counts alone.
void ExpectSizesAddUp(const std::string& _payload) {
    const size_t size = _payload.size() / 2;
    ASSERT_LE(size, 255U);
    ASSERT_EQ(NumberAt(_payload, 3, 2), size - 1);
    if (NumberAt(_payload, 1, 2) != 0xFFFF) return;
    const std::vector<size_t> timeBytes = {0, 6, 4, 2};
    size_t offset = 12 + timeBytes.at(NumberAt(_payload, 11, 1));
    for (size_t ops = NumberAt(_payload, offset++, 1); ops > 0; --ops) offset += 4 + NumberAt(_payload, offset + 2, 2);
    EXPECT_EQ(offset, size);
}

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
    const std::vector<std::string> pieces = {"", "0", "1", "B", "00", "02", "7F", "FF", "FFFF", "0108", "010B", "zz"};
    for (const std::string& sample : SamplePayloads()) {
        for (int round = 0; round < kRoundsPerSample; ++round) {
            const std::string payload = Mutated(sample, pieces, random);
            SCOPED_TRACE(payload);
            const Captured parsed = Parse(payload);
            if (parsed.result == S_OK) {
                ExpectWholePacketOrNone(Wrapped(parsed.message));
            } else {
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
            const size_t end = text.rfind(L"</", text.find(L"</") + random() % text.size());
            const size_t start = text.rfind(L'>', end) + 1;
            ExpectWholePacketOrNone(text.replace(start, end - start, numbers[random() % numbers.size()]));
        }
    }
}

}  // namespace
}  // namespace kx::test
