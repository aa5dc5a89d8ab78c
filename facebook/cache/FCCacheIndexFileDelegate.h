#pragma once

#include "foundation/Value.h"

#include <string>

class FCCacheIndex;

// Who writes and deletes the files the index names. The index calls both
// from its database queue.
class FCCacheIndexFileDelegate {
public:
    virtual ~FCCacheIndexFileDelegate() = default;

    // Puts the whole file in place before it returns, so that the index
    // writes the row naming it only once the file is there; false when the
    // file could not be written (the index then records nothing).
    virtual bool cacheIndex(FCCacheIndex& index, const std::string& writeFileWithName, const fnd::Data& data) = 0;
    // May finish later; a missing file is no error.
    virtual void cacheIndex(FCCacheIndex& index, const std::string& deleteFileWithName) = 0;
};
