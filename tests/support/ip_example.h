// The ST 2110 document that the documentation shows. The suite USES kx_test_ip_example.
#pragma once

#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

namespace kx::test {

inline nlohmann::json IpExample() {
    return nlohmann::json::parse(std::ifstream("st2110.json"));
}

inline std::wstring AsText(const nlohmann::json& _document) {
    const std::string ascii = _document.dump(-1, ' ', true);
    return {ascii.begin(), ascii.end()};
}

// The example with one value or section replaced, and each third time with one character too. The same in every run.
class IpMutations {
public:
    std::wstring Next() {
        using nlohmann::json;
        const json kinds[] = {nullptr,          true,          -1, 1e300, "video2", std::string(40, '9'),
                              json::array({1}), json::object()};
        json::json_pointer place(std::next(m_leaves.begin(), static_cast<int>(m_random() % m_leaves.size())).key());
        while (!place.empty() && m_random() % 3 == 0) place.pop_back();
        json document = m_example;
        document[place] = kinds[m_random() % std::size(kinds)];

        std::wstring text = AsText(document);
        if (m_random() % 3 == 0) {
            const size_t at = m_random() % text.size();
            text[at] = static_cast<wchar_t>(1 + m_random() % 0xFFFF);
        }
        return text;
    }

private:
    const nlohmann::json m_example = IpExample();
    const nlohmann::json m_leaves = m_example.flatten();
    std::minstd_rand m_random{2110};
};

}  // namespace kx::test
