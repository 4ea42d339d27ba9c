#ifndef VTR_RANGE_H
#define VTR_RANGE_H

#include "ebs_Object.h"

/** A {min, max} pair of the trackers' settings; a setting p in [0, 1] picks max + (min - max) p. */
class vtr_Range : public ebs_Object
{
public:
	vtr_Range() = default;
	vtr_Range( float minA, float maxA ) : minE( minA ), maxE( maxA ) {}
	vtr_Range( const vtr_Range& rangeA ) : ert_RefCounter(), ebs_Object(), minE( rangeA.minE ), maxE( rangeA.maxE ) {}
	vtr_Range& operator=( const vtr_Range& rangeA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	/** the object form, or in text the short form "[ min , max ]" without header */
	esm_InStream& read( esm_InStream& inA ) override;
	/** max + (min - max) p */
	float interpolate( float pA ) const { return maxE + ( minE - maxE ) * pA; }

	float minE = 0.0f;
	float maxE = 0.0f;
};

#endif
