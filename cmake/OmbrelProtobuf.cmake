# Protocol message libraries: protoc's C++ classes with the API that tools/protoc-gen-om
# adds to them, generated in one protoc call per library.

find_package(Protobuf REQUIRED)

# ombrel_add_proto_library(<target> PROTOS <files...> [DEPENDS <proto targets...>]
#                          [IMPORT_ROOT <dir>])
# The .proto files are named relative to the current folder. Imports are relative to
# IMPORT_ROOT (default: the source tree's protocol/ folder), which is also where the
# output goes in the build tree, so `envelope/ClientCommon.proto` is included as
# "envelope/ClientCommon.pb.h". DEPENDS names the proto libraries whose files these
# import. protoc's own output compiles with warnings off; the plugin's with the
# project's warnings.
function(ombrel_add_proto_library target)
    cmake_parse_arguments(ARG "" "IMPORT_ROOT" "PROTOS;DEPENDS" ${ARGN})
    if(NOT ARG_IMPORT_ROOT)
        set(ARG_IMPORT_ROOT ${PROJECT_SOURCE_DIR}/protocol)
    endif()
    get_filename_component(import_root ${ARG_IMPORT_ROOT} ABSOLUTE)
    file(RELATIVE_PATH root_in_tree ${PROJECT_SOURCE_DIR} ${import_root})
    set(out_dir ${PROJECT_BINARY_DIR}/${root_in_tree})

    set(proto_paths)
    set(protoc_sources)
    set(plugin_sources)
    set(outputs)
    foreach(proto ${ARG_PROTOS})
        get_filename_component(proto_path ${proto} ABSOLUTE)
        file(RELATIVE_PATH relative ${import_root} ${proto_path})
        string(REGEX REPLACE "\\.proto$" "" stem ${relative})
        list(APPEND proto_paths ${proto_path})
        list(APPEND protoc_sources ${out_dir}/${stem}.pb.cc)
        list(APPEND plugin_sources ${out_dir}/${stem}.om.cc)
        list(APPEND outputs ${out_dir}/${stem}.pb.cc ${out_dir}/${stem}.pb.h
             ${out_dir}/${stem}.om.cc ${out_dir}/${stem}.om.h)
    endforeach()

    set(imported_protos)
    foreach(dep ${ARG_DEPENDS})
        list(APPEND imported_protos $<TARGET_PROPERTY:${dep},OMBREL_PROTO_FILES>)
    endforeach()

    file(MAKE_DIRECTORY ${out_dir})
    add_custom_command(
        OUTPUT ${outputs}
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                $<TARGET_FILE:protobuf::protoc>
                --plugin=protoc-gen-om=$<TARGET_FILE:protoc-gen-om>
                -I ${import_root} -I ${PROJECT_SOURCE_DIR}/protocol
                --cpp_out=${out_dir} --om_out=${out_dir}
                ${proto_paths}
        DEPENDS ${proto_paths} ${imported_protos} protoc-gen-om
        COMMENT "protoc with protoc-gen-om: ${ARG_PROTOS}"
        COMMAND_EXPAND_LISTS
        VERBATIM)

    add_library(${target} STATIC ${protoc_sources} ${plugin_sources})
    set_target_properties(${target} PROPERTIES OMBREL_PROTO_FILES "${proto_paths}")
    set_source_files_properties(${protoc_sources} PROPERTIES COMPILE_OPTIONS "-w")
    target_include_directories(${target} PUBLIC ${out_dir} ${PROJECT_BINARY_DIR}/protocol
                               ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} ombrel_protocol_runtime
                          protobuf::libprotobuf)
    ombrel_set_warnings(${target})
endfunction()
