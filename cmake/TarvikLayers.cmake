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
