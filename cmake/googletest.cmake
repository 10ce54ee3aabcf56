# GoogleTest as the target kx_gtest, built for Windows from the sources that Debian installs.
include(GoogleTest)
set(KX_GTEST_DIR /usr/src/googletest/googletest CACHE PATH "GoogleTest's sources")
add_library(kx_gtest STATIC EXCLUDE_FROM_ALL ${KX_GTEST_DIR}/src/gtest-all.cc)
target_include_directories(kx_gtest SYSTEM PUBLIC ${KX_GTEST_DIR}/include PRIVATE ${KX_GTEST_DIR})
target_compile_options(kx_gtest PRIVATE -w)
