// The ST 2110 document that the documentation shows. The suite USES kx_test_ip_example.
#pragma once

#include <fstream>

#include <nlohmann/json.hpp>

namespace kx::test {

inline nlohmann::json IpExample() {
    return nlohmann::json::parse(std::ifstream("st2110.json"));
}

}  // namespace kx::test
