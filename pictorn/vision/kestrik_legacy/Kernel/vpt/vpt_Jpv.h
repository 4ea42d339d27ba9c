#ifndef VPT_JPV_H
#define VPT_JPV_H

#include "vpi_Jpv.h"

/** The block codec's parameters of the pre-cue library: the fields, labels,
 *  version and behaviour of vpi_JpvParam under its own class. */
class vpt_JpvParam : public vpi_JpvParam
{
public:
	vpt_JpvParam() = default;
	vpt_JpvParam( const vpt_JpvParam& pA ) : ert_RefCounter(), vpi_JpvParam( pA ) {}
	vpt_JpvParam& operator=( const vpt_JpvParam& pA )
	{
		vpi_JpvParam::operator=( pA );
		return *this;
	}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
};

/** The block codec of the pre-cue library. */
class vpt_Jpv : public vpi_TmplJpv< vpt_JpvParam >
{
public:
	vpt_Jpv() = default;
	vpt_Jpv( const vpt_Jpv& jA ) : ert_RefCounter(), vpi_TmplJpv< vpt_JpvParam >() { paramE = jA.paramE; }
	vpt_Jpv& operator=( const vpt_Jpv& jA )
	{
		paramE = jA.paramE;
		return *this;
	}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
};

/** the element's class id record of the vpt table */
const ebs_ClassId& vpt_classId( uint32 idA );

#endif
