#ifndef VFH_CONVERTERS_H
#define VFH_CONVERTERS_H

#include "ebs_ObjectRef.h"
#include "ege_RBFMap.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "epi_Module.h"
#include "ets_FloatVec.h"

/** Binarises the normalised face image into a bit image cue on the carrier. */
class vfh_BitImgConverter : public epi_Module
{
public:
	vfh_BitImgConverter() {}
	vfh_BitImgConverter( const vfh_BitImgConverter& moduleA ) : ert_RefCounter(), epi_Module() { copy( moduleA ); }
	vfh_BitImgConverter& operator=( const vfh_BitImgConverter& moduleA )
	{
		copy( moduleA );
		return *this;
	}
	using epi_Module::copy;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	void copy( const epi_Module& moduleA ) override;

	ebs_ObjectRef lmRefE;
	ebs_ObjectRef refGraphE;
	float eyeDistanceE = 0.0f;
	bool warpImageE = false;
	bool warpGraphE = true;
	int32 ulcIdE = 0;
	int32 llcIdE = 0;
	int32 filterRadiusE = 0;
	bool storeGraphE = true;
	float minEyeDistanceE = -1.0f;
	float minConfidenceE = -1.0f;

	/** the normalised face image of the last frame */
	mutable eim_ByteImage normImageE;
	mutable eim_ByteImage spareImageE;
	mutable ege_RBFMap2D mapE;
	/** the reference graph in normalised-image coordinates of the last frame */
	mutable egp_SpatialGraph workGraphE;
};

/** Concatenates unit-length grey-level patch vectors at the reference landmarks into a float cue. */
class vfh_AdvancedConverter : public epi_Module
{
public:
	vfh_AdvancedConverter() {}
	vfh_AdvancedConverter( const vfh_AdvancedConverter& moduleA ) : ert_RefCounter(), epi_Module() { copy( moduleA ); }
	vfh_AdvancedConverter& operator=( const vfh_AdvancedConverter& moduleA )
	{
		copy( moduleA );
		return *this;
	}
	using epi_Module::copy;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	void copy( const epi_Module& moduleA ) override;

	ebs_ObjectRef lmRefE;
	ebs_ObjectRef refGraphE;
	float eyeDistanceE = 0.0f;
	int32 patchWidthE = 0;
	int32 patchBitE = -1;
	bool warpImageE = false;
	ebs_ObjectRef localVecMapE;
	ebs_ObjectRef globalVecMapE;

	mutable eim_ByteImage normImageE;
	mutable ege_RBFMap2D mapE;
	mutable egp_SpatialGraph workGraphE;
	mutable ets_FloatVec featureVecE;
};

#endif
