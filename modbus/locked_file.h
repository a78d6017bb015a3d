#pragma once

#include <cstdio>
#include <string>

// How a locked file starts: emptied once the lock is held, or kept with lines appended.
enum class LockedFileStart { Empty, Append };

// Opens a file for writing, locked against other writers: a file that another process
// holds is refused, never shared or emptied. Returns the stream, or nullptr with error set
// to the errno of the step that failed.
std::FILE* OpenLockedFile(const std::string& path, LockedFileStart start, int& error);
