// The replay tool on Windows reads and writes bytes as on Linux: standard input and output
// in binary mode (no CR added before LF, no stop at Ctrl+Z), and arguments as given (the C
// runtime does not expand wildcards in them).
#include <fcntl.h>
#include <io.h>

#include <cstdio>

extern "C" {
int _dowildcard = 0;
}

namespace {

struct BinaryStdio {
    BinaryStdio() {
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
    }
};
const BinaryStdio binary_stdio;

}  // namespace
