#ifndef VISION_COUNTED_REF_H
#define VISION_COUNTED_REF_H

// A reference-counted object of the runtime that counts its deletions (in
// CountedRef::deletedS, which a test resets).

#include "ert_Functions.h"
#include "ert_TmplPtr.h"

namespace vision_test
{
	class CountedRef : public virtual ert_RefCounter
	{
	public:
		CountedRef() {}
		CountedRef( const CountedRef& ) : ert_RefCounter() {}
		CountedRef& operator=( const CountedRef& ) = default;
		~CountedRef() override { deletedS++; }
		static inline int deletedS = 0;
	};
}

#endif
