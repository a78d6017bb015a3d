# One interface target carries the language level and warning flags for every target.
add_library(tarvik_options INTERFACE)
target_compile_features(tarvik_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(tarvik_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough -Werror)

find_package(Threads REQUIRED)

# The desktop layers let text into QString only through the one explicit door (Utf8() and
# the string table), so that no text's encoding is guessed.
add_library(tarvik_gui_options INTERFACE)
target_compile_definitions(tarvik_gui_options INTERFACE QT_NO_CAST_FROM_ASCII)
