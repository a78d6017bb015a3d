# Adds the layer folders below the current source folder that exist, core layers first;
# the GUI layers only when the desktop tool is built. The source tree and the test tree
# share this order.
function(tarvik_add_layers)
    set(layers ${TARVIK_CORE_LAYERS})
    if(TARVIK_BUILD_GUI)
        list(APPEND layers ${TARVIK_GUI_LAYERS})
    endif()
    foreach(layer IN LISTS layers)
        if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/CMakeLists.txt")
            add_subdirectory(${layer})
        endif()
    endforeach()
endfunction()

# tarvik_export_headers(<target> [RECURSE] [HEADERS <file>...])
# Makes the headers of the current folder (with RECURSE, also of its subfolders; with
# HEADERS, only the named ones) visible to the target and to what links it, and to nothing
# else. Each header gets a link in an include root of the target's own, which the target
# exports; no target sees the source tree as a whole, so a header of a layer that a target
# does not link fails its build.
function(tarvik_export_headers target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "RECURSE" "" "HEADERS")
    if(arg_HEADERS)
        list(TRANSFORM arg_HEADERS PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" OUTPUT_VARIABLE headers)
    elseif(arg_RECURSE)
        file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    else()
        file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    endif()
    set(root "${PROJECT_BINARY_DIR}/include_roots/${target}")
    file(REMOVE_RECURSE "${root}")
    foreach(header IN LISTS headers)
        file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}" "${header}")
        get_filename_component(folder "${root}/${name}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(CREATE_LINK "${header}" "${root}/${name}" SYMBOLIC)
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE "${root}")
    else()
        target_include_directories(${target} PUBLIC "${root}")
    endif()
endfunction()
