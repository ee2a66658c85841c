// The catalogues of translations as the build compiles them in (catalogues.cpp, generated
// from po/LANG.po): each one's language code and its bytes. Read only by texts.cpp.
#pragma once

#include <cstddef>

struct CatalogueData {
    const char* code;  // "en"
    const unsigned char* bytes;
    std::size_t size;
};

extern const CatalogueData CATALOGUES[];
extern const int CATALOGUE_COUNT;
