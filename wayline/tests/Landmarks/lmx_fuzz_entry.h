// The landmark exchange readers' fuzz entry. The first byte chooses the
// form: bit 0 clear, the rest is an exchange document, imported into a
// list and, when it imports, exported again and imported again (the same
// number of landmarks must come back); bit 0 set, the rest is a binary
// landmark list file, read, and what was read written and read again (the
// same number of landmarks).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// 1 when the bytes imported or read completely, else 0.
int ReadExchangeBytes(const uint8_t* data, size_t size, const std::string& folder);
