find_package(GTest REQUIRED)
include(GoogleTest)

# tarvik_add_test(<name> LABELS <layer> [peer] [gui] SOURCES ... LIBS ...)
# Each GoogleTest case becomes one CTest test carrying the given labels.
function(tarvik_add_test name)
    cmake_parse_arguments(T "" "" "LABELS;SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE tarvik_options ${T_LIBS} GTest::gtest GTest::gtest_main
        Threads::Threads)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${T_LABELS}" TIMEOUT 120)
endfunction()
