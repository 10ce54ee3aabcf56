# The kinds of target in this project. USES names folders of src/ (or any other library target);
# NEEDS names what must lie beside a program when it runs, such as a stand-in DLL.

set(KX_TEST_TIMEOUT 240 CACHE STRING "Seconds after which one test counts as hung")

# Adds every folder below `parent` that has a CMakeLists.txt.
function(kx_add_folders parent)
    file(GLOB lists CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${parent}/*/CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory(${folder})
    endforeach()
endfunction()

function(kx_link target scope)
    foreach(name IN LISTS ARGN)
        if(name STREQUAL "contract" OR IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${name})
            set(name kx_${name})
        endif()
        target_link_libraries(${target} ${scope} ${name})
    endforeach()
endfunction()

# kx_library(name SOURCES ... USES ...): the folder src/<name> as the static library kx_<name>.
function(kx_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES")
    file(GLOB_RECURSE files CONFIGURE_DEPENDS *.h *.cpp)
    add_custom_command(
        OUTPUT layers.stamp
        COMMAND ${CMAKE_COMMAND} -DFOLDER=${name} -P ${PROJECT_SOURCE_DIR}/cmake/layers.cmake
        COMMAND ${CMAKE_COMMAND} -E touch layers.stamp
        DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/layers.cmake
        COMMENT "Checking the includes of src/${name}")
    add_library(kx_${name} STATIC ${arg_SOURCES} layers.stamp)
    target_include_directories(kx_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    kx_link(kx_${name} PUBLIC ${arg_USES})
endfunction()

function(kx_program target support)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;USES;NEEDS")
    add_executable(${target} ${arg_SOURCES})
    kx_link(${target} PRIVATE ${support} ${arg_USES})
    if(arg_NEEDS)
        add_dependencies(${target} ${arg_NEEDS})
    endif()
endfunction()

# kx_test(name [ALONE] SOURCES ... USES ... NEEDS ...): the suite <name>. Each of its tests runs in a process of its
# own; those of a suite that is ALONE run while no other test does, since they hold what all tests share, such as the
# named mutexes of the whole desktop.
function(kx_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "ALONE" "" "")
    kx_program(${name}_tests kx_test_main ${arg_UNPARSED_ARGUMENTS})
    set(alone)
    if(arg_ALONE)
        set(alone RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${name}_tests
        TEST_PREFIX ${name}.
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT ${KX_TEST_TIMEOUT}
        NO_PRETTY_VALUES
        WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
        PROPERTIES TIMEOUT ${KX_TEST_TIMEOUT} ${alone})
endfunction()

# kx_bench(name SOURCES ... USES ... NEEDS ...): a program that prints figures.
add_custom_target(benchmarks)
function(kx_bench name)
    kx_program(${name}_bench kx_bench_main ${ARGN})
    add_dependencies(benchmarks ${name}_bench)
endfunction()
