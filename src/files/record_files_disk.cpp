// The records' folder on a disk: a file renamed into place is kept; nothing more to do.
#include "files/record_files_target.h"

void record_files_changed(const std::string&) {}
