#ifndef ERT_TMPLPTR_H
#define ERT_TMPLPTR_H

#include "ert_RefCounter.h"

template< class T > class ert_TmplString;
enum esm_IOType : int32;

/** Counted pointer over an ert_RefCounter object. */
template< class T > class ert_TmplPtr
{
public:
	ert_TmplPtr() : ptrE( nullptr ) {}
	ert_TmplPtr( T* ptrA ) : ptrE( nullptr ) { assign( ptrA ); }
	ert_TmplPtr( const ert_TmplPtr& ptrA ) : ptrE( nullptr ) { assign( ptrA.ptrE ); }

	/** opens a file stream by name (defined for the stream pointers only) */
	ert_TmplPtr( const ert_TmplString< char >& fileA, esm_IOType ioTypeA );
	ert_TmplPtr( const ert_TmplString< char >& fileA, esm_IOType ioTypeA, bool truncateA );

	virtual ~ert_TmplPtr() { release(); }

	ert_TmplPtr& operator=( const ert_TmplPtr& ptrA ) { assign( ptrA.ptrE ); return *this; }
	ert_TmplPtr& operator=( T* ptrA ) { assign( ptrA ); return *this; }

	void assign( T* ptrA )
	{
		if( ptrA == ptrE ) return;
		if( ptrA != nullptr ) static_cast< ert_RefCounter* >( ptrA )->refCountE++;
		release();
		ptrE = ptrA;
	}

	void release()
	{
		T* oldL = ptrE;
		ptrE = nullptr;
		if( oldL != nullptr )
		{
			ert_RefCounter* rcL = static_cast< ert_RefCounter* >( oldL );
			if( --rcL->refCountE == 0 ) delete rcL;
		}
	}

	T* ptr() const { return ptrE; }
	T* operator->() const { return ptrE; }
	T& operator*() const { return *ptrE; }
	bool isNull() const { return ptrE == nullptr; }
	explicit operator bool() const { return ptrE != nullptr; }

protected:
	T* ptrE;
};

#endif
