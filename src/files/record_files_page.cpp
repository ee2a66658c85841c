// The records' folder in the page: the game's in-memory file system, which the page fills
// from its own store (IndexedDB) before the game starts; each change is handed to the page,
// which copies it to the store at once (a file as it is now, or its removal).
#include <emscripten/emscripten.h>

#include "files/record_files.h"
#include "files/record_files_target.h"

void record_files_changed(const std::string& name) {
    const std::string path = record_file_path(name);
    EM_ASM({ if (Module.recordChanged) Module.recordChanged(UTF8ToString($0), UTF8ToString($1)); }, name.c_str(),
           path.c_str());
}
