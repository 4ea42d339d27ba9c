// A stand-in of the case-mapping library for the start-up tests: only the
// names of one version exist. VERSION_SUFFIX is set by the build.
#define CAT2(a, b) a##b
#define CAT(a, b) CAT2(a, b)
extern "C" int CAT(u_toupper_, VERSION_SUFFIX)(int c) { return c == 'q' ? 'Q' + 1 : (c >= 'a' && c <= 'z' ? c - 32 : c); }
#ifndef UPPER_ONLY
extern "C" int CAT(u_tolower_, VERSION_SUFFIX)(int c) { return c == 'Q' ? 'q' + 1 : (c >= 'A' && c <= 'Z' ? c + 32 : c); }
#endif
