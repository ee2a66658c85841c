// The texts of a request as the board reads them: its path and query values unescaped as the
// HTTP library does, with the one twist the board needs. The server and its fuzzer share it.
#pragma once

#include <cstddef>

// Unescapes `text` (%XX) in place and gives its new length. One that held a NUL ("%00")
// would be cut short there unseen, so it becomes "?", a path and a value that name nothing.
std::size_t unescape_request_text(char* text);
