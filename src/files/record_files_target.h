// What differs where the records' folder lives: on a disk a file written is kept; the page's
// folder is in memory, and each change is copied to the page's own store at once.
#pragma once

#include <string>

// A file of the records' folder was written, removed or moved (its name, as it is now or was).
void record_files_changed(const std::string& name);
