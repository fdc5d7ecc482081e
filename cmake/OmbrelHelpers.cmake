# Build helpers shared by every folder of the tree.

function(ombrel_add_subdirectory_if_present dir)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
        add_subdirectory(${dir})
    endif()
endfunction()

# Adds every immediate child folder that has a CMakeLists.txt, in name order, so
# that parallel work in sibling folders never edits a shared list.
function(ombrel_add_child_directories)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child ${children})
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
           AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# Warnings for the project's own code (generated and third-party code opts out).
function(ombrel_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(OMBREL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# ombrel_add_library(name [STATIC|INTERFACE] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# The include root is the source tree, so headers are included by their folder
# path ("platform/log/Log.h"), which says their layer.
function(ombrel_add_library name)
    cmake_parse_arguments(ARG "INTERFACE" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    if(ARG_INTERFACE)
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
        return()
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    ombrel_set_warnings(${name})
endfunction()

# ombrel_compile_in_batches(program): with OMBREL_UNITY_TESTS (the CI presets), the
# program's files compile eight to a translation unit. They include the same heavy
# headers (googletest, the generated protocol), which are then parsed and their
# templates compiled once per batch instead of once per file. Its files then share one scope in CI:
# names local to a file (its anonymous namespace) must not repeat in another file of
# the program. A file that cannot share it compiles alone with
# ombrel_compile_test_file_alone(<file>...).
function(ombrel_compile_in_batches name)
    if(OMBREL_UNITY_TESTS)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # A file's own types may live in its anonymous namespace and still be used
            # by its test classes; GCC warns about that only when the file is included,
            # as it is in a batch.
            target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()

function(ombrel_compile_test_file_alone)
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# ombrel_add_test(name [SOURCES ...] [LIBS ...] [LABELS ...] [SERIAL])
# One GoogleTest program per concern; every case is registered with CTest. Each
# program links its libraries once, and the static engine and protocol libraries are
# the slowest part of linking, so a concern's test files join its program (see
# ombrel_add_test_sources) rather than making programs of their own.
# LABELS: "concurrent" marks programs that the ThreadSanitizer run covers; the
# target ombrel_concurrent_tests builds them all but the SERIAL ones.
# SERIAL: real-time audio tests whose results depend on meeting their deadlines
# run alone, never beside other tests, and not under ThreadSanitizer, whose slowdown
# would miss the deadlines.
function(ombrel_add_test name)
    cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
    set(serial FALSE)
    if(ARG_SERIAL)
        set(serial TRUE)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    # A position-independent program of this size applies millions of relocations at
    # every start (the sanitizers' metadata holds pointers), which was half the start
    # of a sanitized test process; CTest starts one process per test case. (Code that
    # uses Qt still compiles with -fPIC, as Qt's targets ask, and links so just as well.)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    # Line tables are what a failing test needs (file and line in a stack trace); the
    # full debug information of the optimised build took half the compile time of a
    # file that includes the generated protocol headers.
    if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
        target_compile_options(${name} PRIVATE -g1)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    ombrel_set_warnings(${name})
    if("concurrent" IN_LIST ARG_LABELS AND NOT ARG_SERIAL)
        if(NOT TARGET ombrel_concurrent_tests)
            add_custom_target(ombrel_concurrent_tests)
        endif()
        add_dependencies(ombrel_concurrent_tests ${name})
    endif()
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        PROPERTIES LABELS "${ARG_LABELS}" RUN_SERIAL ${serial}
        DISCOVERY_TIMEOUT 60)
endfunction()

# ombrel_add_test_sources(program [SOURCES] files... [LIBS ...])
# Adds test files, and the libraries they need, to the program of their concern that
# a folder above made with ombrel_add_test. A new test file of a concern is one more
# name here.
function(ombrel_add_test_sources program)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    target_sources(${program} PRIVATE ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
    if(ARG_LIBS)
        target_link_libraries(${program} PRIVATE ${ARG_LIBS})
    endif()
endfunction()

# ombrel_add_benchmark(name SOURCES ... [LIBS ...])
function(ombrel_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    ombrel_set_warnings(${name})
endfunction()

# asio orders its handlers with std::atomic_thread_fence, which ThreadSanitizer does
# not model, and GCC warns at every use (-Wtsan). Only the code that includes asio
# (the TCP connector, the stand-in server and what includes its headers) turns that
# one warning off, through OMBREL_ASIO_COMPILE_OPTIONS; the rest of the tree keeps it.
set(OMBREL_ASIO_COMPILE_OPTIONS "")
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(OMBREL_ASIO_COMPILE_OPTIONS -Wno-tsan)
endif()
