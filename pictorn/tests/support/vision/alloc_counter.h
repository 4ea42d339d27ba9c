#ifndef ALLOC_COUNTER_H
#define ALLOC_COUNTER_H

// Counts the heap allocations of a test program while armed (replaces the global allocation
// functions: include it in one source file of the program only).

#include <atomic>
#include <cstdlib>
#include <new>

namespace vision_test
{
	inline std::atomic< bool > countingG( false );
	inline std::atomic< long > allocationsG( 0 );
}

void* operator new( size_t sizeA )
{
	if( vision_test::countingG ) vision_test::allocationsG++;
	void* pL = std::malloc( sizeA == 0 ? 1 : sizeA );
	if( pL == nullptr ) throw std::bad_alloc();
	return pL;
}
void* operator new[]( size_t sizeA ) { return operator new( sizeA ); }
// the library's arrays are made with the non-throwing forms
void* operator new( size_t sizeA, const std::nothrow_t& ) noexcept
{
	if( vision_test::countingG ) vision_test::allocationsG++;
	return std::malloc( sizeA == 0 ? 1 : sizeA );
}
void* operator new[]( size_t sizeA, const std::nothrow_t& tagA ) noexcept { return operator new( sizeA, tagA ); }
void operator delete( void* pA, const std::nothrow_t& ) noexcept { std::free( pA ); }
void operator delete[]( void* pA, const std::nothrow_t& ) noexcept { std::free( pA ); }
void operator delete( void* pA ) noexcept { std::free( pA ); }
void operator delete[]( void* pA ) noexcept { std::free( pA ); }
void operator delete( void* pA, size_t ) noexcept { std::free( pA ); }
void operator delete[]( void* pA, size_t ) noexcept { std::free( pA ); }

#endif
