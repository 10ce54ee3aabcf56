# Language, warnings and output folders for every target.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_SHARED_MODULE_PREFIX "")

add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)

if(MSVC)
    add_compile_options(/W4 /WX /permissive- /utf-8 /Zc:preprocessor)
    return()
endif()

# clang-tidy reads the compile commands and must see the include folders themselves.
set(CMAKE_CXX_USE_RESPONSE_FILE_FOR_INCLUDES OFF)

add_compile_options(
    "$<$<COMPILE_LANGUAGE:CXX>:-Wall;-Wextra;-Wpedantic;-Wshadow;-Wconversion;-Wno-sign-conversion;-Werror>"
    # Designated initialisers that leave the other fields at their defaults are how tables are written here.
    "$<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>"
    # Log lines name their source file; they must not carry the folder of the build.
    "$<$<COMPILE_LANGUAGE:CXX>:-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=>"
    # GCC does not align the Windows stack to 32 bytes, yet spills AVX registers as if it did.
    "$<$<COMPILE_LANGUAGE:CXX>:-Wa,-muse-unaligned-vector-move>")

# A binary imports only system DLLs, so that FreeLibrary really unloads it.
add_link_options(-static)

if(KX_CHECKED)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-O1;-g1;-fsanitize=undefined;-fsanitize-undefined-trap-on-error>")
endif()
