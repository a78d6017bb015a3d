# cmake -DROOT=<folder> -P relative_includes.cmake
# Fails naming every source under ROOT that includes a header by a path relative to itself:
# such an include finds a sibling page's header whatever the target's include path is.
file(GLOB_RECURSE sources "${ROOT}/*.h" "${ROOT}/*.cpp")
set(offenders "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"\\.")
    if(lines)
        list(APPEND offenders "${source}: ${lines}")
    endif()
endforeach()
if(offenders)
    list(JOIN offenders "\n" text)
    message(FATAL_ERROR "includes relative to the including file:\n${text}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files checked")
