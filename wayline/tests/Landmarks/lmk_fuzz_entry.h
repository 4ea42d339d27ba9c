// The landmark readers' fuzz entry. The first byte chooses the form: bit 0
// clear, the rest is one landmark record in its stored byte form (bit 1:
// the older 2.0 layout, bit 2: the short read), read, and when it reads,
// written and read again (the same bytes must come back); bit 0 set, the
// rest is a whole ".lmk" store file: opened, its landmarks and categories
// listed, searched by area and by name, a landmark added to and removed
// from it and a category added (each change on the working file), then
// closed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// 1 when the bytes read (a record) or opened (a store), else 0.
int ReadLandmarkBytes(const uint8_t* data, size_t size, const std::string& folder);
