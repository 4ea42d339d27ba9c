// A stand-in for the kernel's memory summary.
//
// A test program that links wayline_test_meminfo_file has its calls of fopen
// routed through this stand-in by the linker (--wrap): while a test has named
// a file, opening "/proc/meminfo" opens that file instead; every other open
// goes to the C library unchanged.
#pragma once

namespace wayline_test {

// null gives "/proc/meminfo" back to the kernel's summary. The path must
// stay valid while it is set.
void ReadMemInfoFrom(const char* path);

}  // namespace wayline_test
