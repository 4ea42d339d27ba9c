// The reader's fuzz entry: the bytes are written to a temporary file, opened
// as a database read-only, every table of the directory opened in each
// order and header version and walked record by record, then closed; then
// opened writable (in place) for a few inserts and erases.
#pragma once
#include <cstddef>
#include <cstdint>

// 1 when something could be opened and walked, 0 for a refused file.
int WalkDatabaseBytes(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
