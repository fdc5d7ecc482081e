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

# ombrel_add_test(name SOURCES ... [LIBS ...] [LABELS ...])
# One GoogleTest program per concern; every case is registered with CTest.
# LABELS: "concurrent" marks tests that the sanitizer runs must cover.
# SERIAL: real-time audio tests whose results depend on meeting their deadlines
# run alone, never beside other tests.
function(ombrel_add_test name)
    cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
    set(serial FALSE)
    if(ARG_SERIAL)
        set(serial TRUE)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    ombrel_set_warnings(${name})
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        PROPERTIES LABELS "${ARG_LABELS}" RUN_SERIAL ${serial}
        DISCOVERY_TIMEOUT 60)
endfunction()

# ombrel_add_benchmark(name SOURCES ... [LIBS ...])
function(ombrel_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    ombrel_set_warnings(${name})
endfunction()
