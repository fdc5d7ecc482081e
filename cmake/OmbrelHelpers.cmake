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

# ombrel_compile_in_batches(target): with OMBREL_BATCHES (the CI presets), the
# target's files compile up to OMBREL_BATCH_SIZE (16) to a translation unit. They
# include the same heavy headers (googletest, the generated protocol, Qt), which are
# then parsed and their templates compiled once per batch instead of once per file;
# a batch of sixteen test files peaks under 1.8 GB in a sanitized clang compile.
# The files of a batch share one scope in CI: files that declare one name at their
# top level (where a file's own helpers and anonymous namespace live; an alias
# clashes only with the same name for another type) go to different batches, but a
# name declared indented, or a macro left defined, reaches the files after it. A file
# that cannot share a scope compiles alone with ombrel_compile_file_alone(<file>...),
# and so does a file with compile settings of its own or one that Qt's moc reads.
# The batches are written by ombrel_write_batches once every folder has added its
# files. They include their files by their path from the checkout's root
# ("tests/protocol/FooTest.cpp"), never by an absolute path, so that ccache serves
# them to a clone in any folder.
function(ombrel_compile_in_batches name)
    if(NOT OMBREL_BATCHES)
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY OMBREL_BATCHED_TARGETS ${name})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A file's own types may live in its anonymous namespace and still be used
        # by its classes; GCC warns about that only when the file is included, as it
        # is in a batch.
        target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

function(ombrel_compile_file_alone)
    foreach(file ${ARGN})
        get_filename_component(path ${file} ABSOLUTE)
        set_property(GLOBAL APPEND PROPERTY OMBREL_FILES_ALONE ${path})
    endforeach()
endfunction()

# Whether a target's source may join a batch: our own C++ file, in the checkout, with
# no compile settings of its own.
function(ombrel_batchable target path out)
    set(${out} FALSE PARENT_SCOPE)
    get_property(alone GLOBAL PROPERTY OMBREL_FILES_ALONE)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE in_checkout)
    if(NOT path MATCHES "\\.(cpp|cc)$" OR NOT in_checkout OR path IN_LIST alone)
        return()
    endif()
    foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                     GENERATED HEADER_FILE_ONLY SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(value "${path}" TARGET_DIRECTORY ${target} ${property})
        if(value)
            return()
        endif()
    endforeach()
    # Qt's moc reads a file that declares its own QObject classes or includes its moc
    # output; such a file stays in the target's sources. (One that includes a form's
    # header joins a batch: see ombrel_write_batches.)
    file(STRINGS "${path}" moc REGEX "Q_OBJECT|Q_GADGET|\\.moc\"")
    if(moc)
        return()
    endif()
    set(${out} TRUE PARENT_SCOPE)
endfunction()

# Writes batch <index> of <target> (only when its text changes, so nothing rebuilds
# without need) and sets the batch's file in <out>.
function(ombrel_write_batch target index files out)
    set(content "// Made by the build (ombrel_compile_in_batches): one batch of ${target}.\n")
    foreach(file ${files})
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${file})
        string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    set(batch ${PROJECT_BINARY_DIR}/batches/${target}/${target}_${index}.cpp)
    file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
    set(${out} ${batch} PARENT_SCOPE)
endfunction()

# The names a file declares at its top level, where a file's own helpers live (its
# anonymous namespace is not indented): types, constants, free functions, aliases
# and macros.
# Two files that share one of them go to different batches, so that the idioms every
# file repeats (a log tag kTag, a colour kWhite, a fixture's helper) never clash.
function(ombrel_file_scope_names path out)
    file(READ "${path}" text)
    string(ASCII 10 nl)
    set(names "")
    set(id "[A-Za-z_][A-Za-z0-9_]*")
    string(REGEX MATCHALL "${nl}(class|struct|union|enum|enum class|enum struct) ${id}[^;${nl}]*[{:]"
           types "${text}")
    string(REGEX MATCHALL "${nl}[A-Za-z_][^;=(){}${nl}]* [*&]?${id}[ ]*[=({[]" declarations "${text}")
    string(REGEX MATCHALL "${nl}using ${id} = [^;${nl}]*" aliases "${text}")
    string(REGEX MATCHALL "${nl}#define ${id}" macros "${text}")
    foreach(match ${types})
        string(REGEX REPLACE "^${nl}(class|struct|union|enum|enum class|enum struct) (${id}).*" "\\2"
               name "${match}")
        list(APPEND names ${name})
    endforeach()
    foreach(match ${declarations})
        if(match MATCHES "^${nl}(class|struct|union|enum|using|namespace|typedef|template|friend) ")
            continue()
        endif()
        string(REGEX REPLACE ".* [*&]?(${id})[ ]*[=({[]$" "\\1" name "${match}")
        list(APPEND names ${name})
    endforeach()
    foreach(match ${aliases})
        # Kept whole ("usingRoot=OMRequestRoot"): the same alias in two files is no
        # clash, the same name for two types is (see ombrel_names_clash).
        string(REGEX REPLACE "[ ${nl}]" "" name "${match}")
        list(APPEND names ${name})
    endforeach()
    foreach(match ${macros})
        string(REGEX REPLACE "^${nl}#define " "" name "${match}")
        list(APPEND names ${name})
    endforeach()
    list(REMOVE_ITEM names TEST TEST_F TEST_P TYPED_TEST INSTANTIATE_TEST_SUITE_P namespace
         return if for while switch operator)
    set(${out} ${names} PARENT_SCOPE)
endfunction()

# Whether two files' top-level names clash in one scope: a name both declare, or an
# alias both declare for different types (one alias declared twice alike is fine).
function(ombrel_names_clash names others out)
    set(${out} TRUE PARENT_SCOPE)
    foreach(name ${names})
        if(name MATCHES "^(using[A-Za-z0-9_]+=)")
            set(alias ${CMAKE_MATCH_1})
            foreach(other ${others})
                if(other MATCHES "^${alias}" AND NOT other STREQUAL name)
                    return()
                endif()
            endforeach()
        elseif(name IN_LIST others)
            return()
        endif()
    endforeach()
    set(${out} FALSE PARENT_SCOPE)
endfunction()

# The batched files leave the target's sources, which the batches take instead (a
# file another target also compiles stays that target's as before). Each file goes to
# the first batch that has room and shares none of its top-level names.
function(ombrel_write_batches)
    get_property(targets GLOBAL PROPERTY OMBREL_BATCHED_TARGETS)
    list(REMOVE_DUPLICATES targets)
    foreach(target ${targets})
        get_target_property(sources ${target} SOURCES)
        get_target_property(directory ${target} SOURCE_DIR)
        set(kept "")
        set(count 0)
        foreach(source ${sources})
            set(batchable FALSE)
            if(NOT source MATCHES "\\$<")
                cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${directory} NORMALIZE
                           OUTPUT_VARIABLE path)
                ombrel_batchable(${target} "${path}" batchable)
            endif()
            if(NOT batchable)
                list(APPEND kept ${source})
                continue()
            endif()
            # Its header stays, for moc to find (automoc reads the headers beside a
            # target's sources).
            cmake_path(REPLACE_EXTENSION path .h OUTPUT_VARIABLE header)
            if(EXISTS ${header})
                list(APPEND kept ${header})
            endif()
            # A file that includes a form's header stays too, as a header, for uic to
            # read which forms to make.
            file(STRINGS "${path}" forms REGEX "#include [\"<]ui_[A-Za-z0-9_]+\\.h")
            if(forms)
                list(APPEND kept ${source})
                set_source_files_properties(${path} TARGET_DIRECTORY ${target}
                                            PROPERTIES HEADER_FILE_ONLY ON)
            endif()
            ombrel_file_scope_names("${path}" names)
            set(chosen ${count})
            set(index 0)
            while(index LESS count)
                list(LENGTH batch_${index} size)
                ombrel_names_clash("${names}" "${names_${index}}" clash)
                if(size LESS OMBREL_BATCH_SIZE AND NOT clash)
                    set(chosen ${index})
                    break()
                endif()
                math(EXPR index "${index} + 1")
            endwhile()
            if(chosen EQUAL count)
                math(EXPR count "${count} + 1")
            endif()
            list(APPEND batch_${chosen} ${path})
            list(APPEND names_${chosen} ${names})
        endforeach()
        set(index 0)
        while(index LESS count)
            ombrel_write_batch(${target} ${index} "${batch_${index}}" file)
            list(APPEND kept ${file})
            unset(batch_${index})
            unset(names_${index})
            math(EXPR index "${index} + 1")
        endwhile()
        set_property(TARGET ${target} PROPERTY SOURCES ${kept})
    endforeach()
endfunction()
if(CMAKE_CURRENT_SOURCE_DIR STREQUAL CMAKE_SOURCE_DIR)
    # At the end of the top folder, when every folder has added its files.
    cmake_language(DEFER CALL ombrel_write_batches)
endif()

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
    set(labels ${ARG_LABELS})
    if("concurrent" IN_LIST labels AND NOT ARG_SERIAL)
        if(NOT TARGET ombrel_concurrent_tests)
            add_custom_target(ombrel_concurrent_tests)
        endif()
        add_dependencies(ombrel_concurrent_tests ${name})
    elseif(ARG_SERIAL)
        # Not built for the ThreadSanitizer run, so its cases must not be selected
        # there either: a test registered for a program never built fails as "Not Run".
        list(REMOVE_ITEM labels concurrent)
    endif()
    if(OMBREL_TEST_SHARDS)
        ombrel_add_test_shards(${name} ${serial} "${labels}")
    else()
        gtest_discover_tests(${name}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            PROPERTIES LABELS "${labels}" RUN_SERIAL ${serial}
            DISCOVERY_TIMEOUT 60)
    endif()
endfunction()

# With OMBREL_TEST_SHARDS=n (the CI presets) CTest runs each program as n processes,
# GoogleTest's shards, instead of one process per test case: a sanitized process
# spends about half a CPU-second starting, and a run has some 1,500 cases. A SERIAL
# program runs alone anyway and stays one process. Each shard writes its cases'
# results to test-results/ (scripts/test counts them and names the failed ones); its
# output, shown when it fails, names the failing case as well.
function(ombrel_add_test_shards name serial labels)
    set(shards ${OMBREL_TEST_SHARDS})
    if(serial)
        set(shards 1)
    endif()
    math(EXPR last "${shards} - 1")
    set(tests "")
    foreach(shard RANGE ${last})
        set(test ${name})
        if(shards GREATER 1)
            set(test ${name}/${shard})
        endif()
        add_test(NAME ${test}
            COMMAND ${name} --gtest_output=xml:${PROJECT_BINARY_DIR}/test-results/${name}-${shard}.xml
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
        # A whole shard under a sanitizer may take minutes; the time bound of one case
        # (the test presets' 300 s) would be too tight for it.
        set_tests_properties(${test} PROPERTIES
            LABELS "${labels}" RUN_SERIAL ${serial} TIMEOUT 900
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
        list(APPEND tests ${test})
    endforeach()
    # Once the folders below have added their files: CTest starts the costliest
    # shards first, so that a long one does not run alone at the end.
    # (A deferred call reads its arguments when it runs: they are written out here.)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL ombrel_weigh_tests ${name} ${tests})")
endfunction()

# A program's weight is its number of files, the shards of a SERIAL program (which
# runs alone) not counted.
function(ombrel_weigh_tests name)
    get_target_property(sources ${name} SOURCES)
    list(LENGTH sources cost)
    get_test_property(${ARGV1} RUN_SERIAL serial)
    if(serial)
        set(cost 0)
    endif()
    set_tests_properties(${ARGN} PROPERTIES COST ${cost})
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
