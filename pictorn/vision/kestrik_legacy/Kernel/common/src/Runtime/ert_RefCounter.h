#ifndef ERT_REFCOUNTER_H
#define ERT_REFCOUNTER_H

#include "ert_Types.h"

/** Reference count carried by every counted object (usually as a virtual base).
 *  Every complete object starts with count 1; copies never take over the count. */
class ert_RefCounter
{
public:
	ert_RefCounter() : refCountE( 1 ) {}
	ert_RefCounter( const ert_RefCounter& ) : refCountE( 1 ) {}
	ert_RefCounter& operator=( const ert_RefCounter& ) { return *this; }
	virtual ~ert_RefCounter() {}

	int32 refCount() const { return refCountE; }

	int32 refCountE;
};

/** Hand-over rule: a new heap object (count 1) is lowered to 0 before a counted pointer takes it. */
template< class T > inline T* ert_handOver( T* objA )
{
	if( objA != nullptr ) static_cast< ert_RefCounter* >( objA )->refCountE = 0;
	return objA;
}

#endif
