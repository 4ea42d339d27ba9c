// Primitives over zero-terminated UTF-16 (`wchar`) arrays: length, copy,
// compare, search, tokenising, UTF conversions, classification for text
// layout, search folding and locale-independent decimal parsing.
#pragma once
#include "Platform/TQ7Types.h"

uint32 TQ7StrLen(const wchar* s);
wchar* TQ7StrCpy(wchar* dst, const wchar* src);
// Copies min(length, n) units, then a terminator unless the source length is
// exactly n. A longer source therefore gets its terminator at index n: dst
// needs room for n + 1 units.
wchar* TQ7StrNCpy(wchar* dst, const wchar* src, uint32 n);
wchar* TQ7StrCat(wchar* dst, const wchar* src);
const wchar* TQ7StrChr(const wchar* s, wchar c);
const wchar* TQ7StrRChr(const wchar* s, wchar c);
// An empty needle gives hay, except in an empty hay (null).
const wchar* TQ7StrStr(const wchar* hay, const wchar* needle);
const wchar* TQ7StrPBrk(const wchar* s, const wchar* set);

// Three-way comparisons give -1, 0 or 1; the string that ends first is smaller.
int32 TQ7StrCmp(const wchar* a, const wchar* b);
int32 TQ7StrNCmp(const wchar* a, const wchar* b, uint32 n);
int32 TQ7StrICmp(const wchar* a, const wchar* b);
int32 TQ7StrNICmp(const wchar* a, const wchar* b, uint32 n);
int32 TQ7StrCmpNoAccent(const wchar* a, const wchar* b);
int32 TQ7StrNCmpNoAccent(const wchar* a, const wchar* b, int32 n);
int32 TQ7StrICmpNoAccent(const wchar* a, const wchar* b);
int32 TQ7StrNICmpNoAccent(const wchar* a, const wchar* b, int32 n);
// Narrow: ASCII is lowered, bytes from 0x80 compare as signed (before ASCII).
int32 TQ7StrICmpA(const char* a, const char* b);
int32 TQ7StrNICmpA(const char* a, const char* b, uint32 n);

wchar* TQ7StrTok(wchar* s, const wchar* delims, wchar** context);

// Folds s in place for name search (punctuation to spaces, letters to their
// lower-case base; without keepDigraphs ae/oe/ue/ss are merged).
void TQ7StrNormalizeForSearch(wchar* s, bool keepDigraphs);
wchar TQ7FoldSearchChar(wchar c);
// The search-folding entry of a unit below U+2000 (c itself from U+2000 on).
wchar TQ7SearchFoldEntry(wchar c);

// Map-data strings "\x08marked\x08rest".
void TQ7StrDropMarkedPrefix(wchar* s);
void TQ7StrKeepMarkedPrefix(wchar* s);

bool TQ7StrHasRightToLeft(const wchar* s);
bool TQ7IsRightToLeftChar(wchar c);
bool TQ7StrNeedsComplexLayout(const wchar* s);
bool TQ7IsCJKChar(wchar c);
bool TQ7IsHangulSyllable(wchar c);
// True for units that take no advance width of their own (combining marks).
bool TQ7IsRightToLeftRange(wchar c);

// UTF-16 to UTF-8 of at most n units (a 0 unit ends early). dstSize 0 only
// measures. Otherwise dst must hold dstSize bytes PLUS a terminator; when the
// text does not fit the output is empty and the result 0. Surrogate pairs
// become 4-byte sequences, a lone surrogate 3 bytes.
int32 TQ7WideToUTF8(const wchar* src, int32 n, char* dst, int32 dstSize);
// UTF-8 to UTF-16 of n bytes. dstSize 0 only counts units. Otherwise dst must
// hold dstSize units PLUS a terminator; overflow gives an empty output and 0.
// 4-byte sequences become surrogate pairs; overlong forms are dropped.
int32 TQ7UTF8ToWide(const char* src, int32 n, wchar* dst, int32 dstSize);
int32 TQ7UTF16ToUTF32(const wchar* src, int32 n, uint32* dst, int32 dstCount);
int32 TQ7UTF32ToUTF16(const uint32* src, int32 n, wchar* dst, int32 dstSize);

// Sized forms for new code: capacity counts the terminator too, n = -1 means
// up to the terminator; the output is always terminated when capacity > 0.
int32 TQ7WideToUTF8Sized(const wchar* src, int32 n, char* dst, uint32 capacity);
int32 TQ7UTF8ToWideSized(const char* src, int32 n, wchar* dst, uint32 capacity);

double TQ7StrToDouble(const char* s);
double TQ7WStrToDouble(const wchar* s);

#include <cstdarg>

// The engine's wide printf-style formatter. Writes at most size units; the
// result is the number of units written (no terminator counted), or size
// when the output reached size units, in which case nothing terminates it.
// Conversions: c C s S(UTF-8 text) d i u o x X p f e g G n and %%; flags
// + space 0 - #; width and precision (also *); length h hh l ll I64 I32.
int32 TQ7VSNPrintfW(wchar* dst, uint32 size, const wchar* format, va_list args);
int32 TQ7SNPrintfW(wchar* dst, uint32 size, const wchar* format, ...);
// The estimated length of a wide format's output (never too small for the
// integer, string and character conversions).
uint32 TQ7EstimateFormatW(const wchar* format, va_list args);
uint32 TQ7EstimateFormatA(const char* format, va_list args);

// Scanners: the number of fields stored. Fields: d i o u (decimal), x (hex),
// e E f g G (float), s S (text up to white space; a width is required and the
// buffer must hold width + 1 characters), c C (one character), p (the input
// position). The narrow scanner reads numbers locale-independently.
int32 TQ7VSScanfW(const wchar* input, const wchar* format, va_list args);
int32 TQ7VSScanfA(const char* input, const char* format, va_list args);
int32 TQ7SScanfA(const char* input, const char* format, ...);
int32 TQ7SScanfW(const wchar* input, const wchar* format, ...);
