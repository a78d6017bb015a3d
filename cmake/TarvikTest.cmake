find_package(GTest REQUIRED)
include(GoogleTest)

set(TARVIK_TEST_LABELS "" CACHE STRING
    "Build only the tests carrying one of these labels (every test when empty)")

# Sets <out> to whether a test with these labels is built. A sanitizer build that judges
# only some layers skips compiling the tests of the others.
function(tarvik_test_selected out)
    set(selected FALSE)
    if(NOT TARVIK_TEST_LABELS)
        set(selected TRUE)
    endif()
    foreach(label IN LISTS ARGN)
        if(label IN_LIST TARVIK_TEST_LABELS)
            set(selected TRUE)
        endif()
    endforeach()
    set(${out} ${selected} PARENT_SCOPE)
endfunction()

# tarvik_add_test(<name> LABELS <layer> [peer] [gui] SOURCES ... LIBS ...
#                 [PROGRAMS <macro> <target> ...])
# Each GoogleTest case becomes one CTest test carrying the given labels. Each program named
# is built first, and its path reaches the test as the macro.
function(tarvik_add_test name)
    cmake_parse_arguments(T "" "" "LABELS;SOURCES;LIBS;PROGRAMS" ${ARGN})
    tarvik_test_selected(selected ${T_LABELS})
    if(NOT selected)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE tarvik_options tarvik_test_headers ${T_LIBS} GTest::gtest
        GTest::gtest_main Threads::Threads)
    while(T_PROGRAMS)
        list(POP_FRONT T_PROGRAMS macro program)
        target_compile_definitions(${name} PRIVATE ${macro}="$<TARGET_FILE:${program}>")
        add_dependencies(${name} ${program})
    endwhile()
    # Tests with Qt Widgets run in the locale of our users: the toolkit takes the C locale
    # from it, and a Russian one writes numbers with a decimal comma.
    # The client and the tool record into the service history of the user's data folder: the
    # tests' runs go to one in the build tree instead, never the user's own.
    set(environment "XDG_DATA_HOME=${PROJECT_BINARY_DIR}/test-data")
    if("gui" IN_LIST T_LABELS)
        list(APPEND environment "LANG=ru_RU.UTF-8" "LC_ALL=ru_RU.UTF-8")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 120 ENVIRONMENT "${environment}")
    # A label list does not survive the discovery's argument passing; set it on the
    # discovered tests afterwards, from a file CTest reads after the discovered list.
    set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${labels_file}"
        "if(${name}_TESTS)\n"
        "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
endfunction()

option(TARVIK_FUZZ "Link fuzz targets with libFuzzer (clang only)" OFF)
if(TARVIK_FUZZ)
    # Builds every fuzz entry.
    add_custom_target(tarvik_fuzz)
endif()

# Compiles the library target and every library it links, as far down as they are built
# here, with libFuzzer's coverage instrumentation, so that the fuzzer is guided by the code
# under test and not only by the entry point.
function(tarvik_instrument_for_fuzzing target)
    get_target_property(imported ${target} IMPORTED)
    get_target_property(done ${target} TARVIK_FUZZ_INSTRUMENTED)
    if(imported OR done)
        return()
    endif()
    set_property(TARGET ${target} PROPERTY TARVIK_FUZZ_INSTRUMENTED TRUE)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
        get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
        if(TARGET ${link})
            tarvik_instrument_for_fuzzing(${link})
        endif()
    endforeach()
endfunction()

# tarvik_add_fuzz(<name> TEST <test name> LABEL <layer> SOURCE <file> [CORPUS <folder>]
#                 LIBS ...)
# A fuzz entry point. With clang and TARVIK_FUZZ=ON it links libFuzzer, the libraries it
# links are instrumented, and a file fuzz_entries/<name> in the build tree names the program
# and its seed corpus for scripts/fuzz; otherwise a replay main feeds it the seed corpus (by
# default the folder "corpus" beside the source) as a test.
function(tarvik_add_fuzz name)
    cmake_parse_arguments(F "" "TEST;LABEL;SOURCE;CORPUS" "LIBS" ${ARGN})
    tarvik_test_selected(selected ${F_LABEL})
    if(NOT selected AND NOT TARVIK_FUZZ)
        return()
    endif()
    if(NOT F_CORPUS)
        set(F_CORPUS corpus)
    endif()
    set(corpus "${CMAKE_CURRENT_SOURCE_DIR}/${F_CORPUS}")
    add_executable(${name} ${F_SOURCE})
    target_link_libraries(${name} PRIVATE tarvik_options tarvik_test_headers ${F_LIBS})
    if(TARVIK_FUZZ)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        foreach(lib IN LISTS F_LIBS)
            tarvik_instrument_for_fuzzing(${lib})
        endforeach()
        add_dependencies(tarvik_fuzz ${name})
        file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/fuzz_entries/${name}"
            CONTENT "$<TARGET_FILE:${name}>\n${corpus}\n")
    else()
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz_replay_main.cpp)
        add_test(NAME ${F_TEST} COMMAND ${name} ${corpus})
        set_tests_properties(${F_TEST} PROPERTIES LABELS ${F_LABEL} TIMEOUT 120)
    endif()
endfunction()

# A check of a file for users against the program's --help: tests/packaging/<script>.
function(tarvik_add_help_check name script program file labels)
    add_test(NAME ${name}_${program}
        COMMAND bash "${PROJECT_SOURCE_DIR}/tests/packaging/${script}"
            "$<TARGET_FILE:${program}>" "${file}")
    set_tests_properties(${name}_${program} PROPERTIES LABELS "${labels}")
endfunction()

# tarvik_add_manual_page_test(<program target> [COMPLETION <file>] LABELS <layer> ...)
# Checks the program's manual page in packaging/man against its --help and --version, and
# its bash completion (a file in packaging), when it has one, against its --help.
function(tarvik_add_manual_page_test program)
    cmake_parse_arguments(M "" "COMPLETION" "LABELS" ${ARGN})
    tarvik_test_selected(selected ${M_LABELS})
    if(NOT selected)
        return()
    endif()
    tarvik_add_help_check(manual_page check_manual_page ${program}
        "${PROJECT_SOURCE_DIR}/packaging/man/${program}.1" "${M_LABELS}")
    if(M_COMPLETION)
        tarvik_add_help_check(completion check_completion ${program}
            "${PROJECT_SOURCE_DIR}/packaging/${M_COMPLETION}" "${M_LABELS}")
    endif()
endfunction()

# tarvik_add_include_fence_test(<target> OWN <header> FOREIGN <header> LABELS <layer> ...)
# Checks that the target's sources see the OWN header and do not see the FOREIGN one: a
# source including both is compiled with the target's include path, and the test passes
# only when the compiler stops at the foreign header because no folder holds it.
function(tarvik_add_include_fence_test target)
    cmake_parse_arguments(F "" "OWN;FOREIGN" "LABELS" ${ARGN})
    tarvik_test_selected(selected ${F_LABELS})
    if(NOT selected)
        return()
    endif()
    set(probe "include_fence_${target}")
    set(source "${CMAKE_CURRENT_BINARY_DIR}/${probe}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT
        "#include \"${F_OWN}\"\n#include \"${F_FOREIGN}\"\n")
    add_library(${probe} OBJECT EXCLUDE_FROM_ALL "${source}")
    target_link_libraries(${probe} PRIVATE ${target})
    add_test(NAME ${probe}
        COMMAND ${CMAKE_COMMAND} --build "${PROJECT_BINARY_DIR}" --target ${probe})
    string(REPLACE "." "\\." foreign "${F_FOREIGN}")
    # Two builds at once in one tree would trip over each other's records.
    set_tests_properties(${probe} PROPERTIES LABELS "${F_LABELS}" RESOURCE_LOCK build_tree
        PASS_REGULAR_EXPRESSION "${foreign}('|:)? (file not found|No such file)")
endfunction()
