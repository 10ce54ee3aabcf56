# nlohmann json as the target kx_json. It is reached through a folder of its own,
# because the build machine's /usr/include on the path would break a cross build.
find_path(KX_JSON_DIR json.hpp PATHS /usr/include/nlohmann PATH_SUFFIXES nlohmann REQUIRED)
file(COPY ${KX_JSON_DIR} DESTINATION ${PROJECT_BINARY_DIR}/json)
add_library(kx_json INTERFACE)
target_include_directories(kx_json SYSTEM INTERFACE ${PROJECT_BINARY_DIR}/json)
