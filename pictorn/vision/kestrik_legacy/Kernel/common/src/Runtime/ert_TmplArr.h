#ifndef ERT_TMPLARR_H
#define ERT_TMPLARR_H

#include <new>
#include "ert_Error.h"

/** Growable array. It allocates exactly the size asked for; without the exact-fit
 *  flag a smaller size keeps the buffer. Elements with constructors are
 *  default-constructed for the whole buffer and destroyed back to front. */
template< class Type > class ert_TmplArr
{
public:
	ert_TmplArr() : dataE( nullptr ), sizeE( 0 ), allocatedSizeE( 0 ), exactFitE( false ), ownsDataE( false ) {}
	ert_TmplArr( const ert_TmplArr& arrA ) : ert_TmplArr() { operator=( arrA ); }
	virtual ~ert_TmplArr() { clear(); }

	ert_TmplArr& operator=( const ert_TmplArr& arrA )
	{
		if( &arrA == this ) return *this;
		size( arrA.sizeE );
		for( int32 iL = 0; iL < arrA.sizeE; iL++ ) dataE[ iL ] = arrA.dataE[ iL ];
		return *this;
	}

	void size( int32 sizeA ) { size( sizeA, false ); }

	void size( int32 sizeA, bool keepA )
	{
		if( sizeA < 0 ) sizeA = 0;
		if( sizeA <= allocatedSizeE && ( sizeA == allocatedSizeE || !exactFitE ) )
		{
			sizeE = sizeA;
			return;
		}
		if( !keepA ) clear();
		Type* newL = nullptr;
		if( sizeA >= 1 )
		{
			if( uint64( sizeA ) * sizeof( Type ) > 0xFFFFFFFFull ) newL = nullptr;
			else newL = new( std::nothrow ) Type[ sizeA ];
			if( newL == nullptr )
			{
				clear();
				throw ert_Error( "%s:\nFailed to allocate %i units of %i bytes\n",
				                 "void ert_TmplArr<Type>::size( int32 sizeA )", sizeA, int32( sizeof( Type ) ) );
			}
		}
		if( keepA )
		{
			int32 nL = sizeE < sizeA ? sizeE : sizeA;
			for( int32 iL = 0; iL < nL; iL++ ) newL[ iL ] = dataE[ iL ];
			clear();
		}
		dataE = newL;
		allocatedSizeE = sizeA;
		ownsDataE = true;
		sizeE = sizeA;
	}

	int32 size() const { return sizeE; }
	int32 allocatedSize() const { return allocatedSizeE; }

	Type& operator[]( int32 indexA ) { return dataE[ indexA ]; }
	const Type& operator[]( int32 indexA ) const { return dataE[ indexA ]; }

	Type* data() { return dataE; }
	const Type* data() const { return dataE; }

	void clear()
	{
		if( ownsDataE && dataE != nullptr ) delete[] dataE;
		dataE = nullptr;
		sizeE = 0;
		allocatedSizeE = 0;
		ownsDataE = false;
	}

	void exactFit( bool exactFitA ) { exactFitE = exactFitA; }
	bool exactFit() const { return exactFitE; }
	bool ownsData() const { return ownsDataE; }

	/** refers to memory owned elsewhere (not freed by this array) */
	void setExternal( Type* dataA, int32 sizeA )
	{
		clear();
		dataE = dataA;
		sizeE = sizeA;
		allocatedSizeE = sizeA;
		ownsDataE = false;
	}

protected:
	Type* dataE;
	int32 sizeE;
	int32 allocatedSizeE;
	bool exactFitE;
	bool ownsDataE;
};

#endif
