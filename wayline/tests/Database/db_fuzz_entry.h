// The reader's fuzz entry: the bytes are written to a temporary file, opened
// as a database read-only, every table of the directory opened in each
// order and header version and walked record by record, then closed; read
// only over a memory stream the same way; then, over the file and over a
// writable memory stream, records are inserted into fresh keys and read
// back at once, after erases, and after a commit and a reopen (a record
// that reads back different aborts); last, opened writable (in place) for
// inserts and erases with either header form.
#pragma once
#include <cstddef>
#include <cstdint>

// 1 when something could be opened and walked, 0 for a refused file.
int WalkDatabaseBytes(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
