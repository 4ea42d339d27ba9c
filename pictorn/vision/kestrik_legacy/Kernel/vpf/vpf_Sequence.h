#ifndef VPF_SEQUENCE_H
#define VPF_SEQUENCE_H

#include "ebs_Collections.h"
#include "vpf_Feature.h"

/** One grey patch with its mean and inverse deviation, pixels row by row. */
class vpf_Sample : public ebs_Object
{
public:
	vpf_Sample() = default;
	vpf_Sample( const vpf_Sample& sA ) : ert_RefCounter(), ebs_Object() { assign( sA ); }
	vpf_Sample& operator=( const vpf_Sample& sA ) { assign( sA ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	virtual void assign( const vpf_Sample& sA );
	/** the sample of a w x h patch (rows strideA bytes apart) with its own statistics */
	void set( const uint8* patchA, int32 strideA, int32 widthA, int32 heightA );

	ebs_ByteArr dataE;
	float avgE = 0.0f;
	float invDevE = 0.0f;
};

/** A cascade of pixel features: the activities add up stage by stage, and a stage's reject or
 *  accept threshold ends the evaluation early. */
class vpf_Sequence : public vpf_Feature
{
public:
	vpf_Sequence() = default;
	vpf_Sequence( const vpf_Sequence& sA ) : ert_RefCounter(), vpf_Feature() { assign( sA ); }
	vpf_Sequence& operator=( const vpf_Sequence& sA ) { assign( sA ); return *this; }
	using vpf_Feature::activity;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	float activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const override;
	virtual void assign( const vpf_Sequence& sA );

	ebs_ObjectArr featureArrE;
	ebs_FloatArr accThrArrE;
	ebs_FloatArr rejThrArrE;
	int32 patchWidthE = 0;
	int32 patchHeightE = 0;
	bool normalizedOutputE = false;
};

#endif
