#ifndef VFV_CUE_MODEL_H
#define VFV_CUE_MODEL_H

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "ege_RBFMap.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "ets_SmallMats.h"
#include "ets_Vectors.h"

class vfv_Gabor;

/** One sampling point of a cue model: where it sits on the face, which way the surface faces
 *  there, and how it is sampled (a bank of Gabor kernels or a square grey patch). */
class vfv_CueInfo : public ebs_Object
{
public:
	vfv_CueInfo() {}
	vfv_CueInfo( const vfv_CueInfo& infoA ) : ert_RefCounter(), ebs_Object() { operator=( infoA ); }
	explicit vfv_CueInfo( const ebs_Object& objectA ) { operator=( objectA ); }
	virtual vfv_CueInfo& operator=( const vfv_CueInfo& infoA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** the jet length: levels x |spin| */
	int32 cueSize() const { return levelsE * ( spinE < 0 ? -spinE : spinE ); }
	/** the distance at which the envelope of the last level has fallen to 1 / precision */
	float effRadius() const;
	/** mirrors the cue about the plane x = xCenterA (orientation and spin direction reversed) */
	void mirror( float xCenterA );
	/** the kernel magnitudes at the image location of the cue: model point through altA into
	 *  the frame of rbfMapA, then into image pixels */
	void getAbsGaborJet( const eim_ByteImage& imageA, const ets_Float3DAlt& altA, const ege_RBFMap2D& rbfMapA,
	                     const vfv_Gabor& gaborA, ebs_FloatArr& jetA ) const;

	ets_Float3DVec positionE;
	ets_Float3DVec surfaceE;
	float kE = 0.0f;
	float factorE = 0.0f;
	float sigmaE = 0.0f;
	float radiusE = 0.0f;
	float angE = 0.0f;
	float axpE = 0.0f;
	int32 levelsE = 0;
	int32 spinE = 0;
	float precisionE = 0.0f;
	float scoreE = 0.0f;
	ebs_ObjectRef ivmapE;
	ebs_ObjectRef mapE;
};

/** An indexed collection of cues. */
class vfv_CueModel : public ebs_Object
{
public:
	vfv_CueModel() {}
	vfv_CueModel( const vfv_CueModel& ) : ert_RefCounter(), ebs_Object() {}
	virtual vfv_CueModel& operator=( const vfv_CueModel& ) { return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	virtual int32 size() const = 0;
	virtual vfv_CueInfo cueInfo( int32 indexA ) const = 0;
	virtual void cueInfo( int32 indexA, vfv_CueInfo& infoA ) const = 0;
	virtual int32 cueSize( int32 indexA ) const = 0;
	/** the sum of the cue sizes */
	virtual int32 vectorSize() const;
};

/** A cue model held as a list of cue records. */
class vfv_CueInfoList : public vfv_CueModel
{
public:
	vfv_CueInfoList() {}
	vfv_CueInfoList( const vfv_CueInfoList& listA ) : ert_RefCounter(), vfv_CueModel() { operator=( listA ); }
	vfv_CueModel& operator=( const vfv_CueModel& modelA ) override { operator=( static_cast< const ebs_Object& >( modelA ) ); return *this; }
	virtual vfv_CueInfoList& operator=( const vfv_CueInfoList& listA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 size() const override { return listE.size(); }
	vfv_CueInfo cueInfo( int32 indexA ) const override;
	void cueInfo( int32 indexA, vfv_CueInfo& infoA ) const override;
	int32 cueSize( int32 indexA ) const override;

	ebs_ObjectList listE;

private:
	/** the element at indexA, checked to be a cue record */
	const vfv_CueInfo& element( int32 indexA, const char* sigA ) const;
};

/** A left-right symmetric model: cue 2i is cue i of the base model, cue 2i+1 its mirror image
 *  about the plane x = x center. */
class vfv_SymCueModel : public vfv_CueModel
{
public:
	vfv_SymCueModel() {}
	vfv_SymCueModel( const vfv_SymCueModel& modelA ) : ert_RefCounter(), vfv_CueModel() { operator=( modelA ); }
	vfv_CueModel& operator=( const vfv_CueModel& modelA ) override { operator=( static_cast< const ebs_Object& >( modelA ) ); return *this; }
	virtual vfv_SymCueModel& operator=( const vfv_SymCueModel& modelA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 size() const override;
	vfv_CueInfo cueInfo( int32 indexA ) const override;
	void cueInfo( int32 indexA, vfv_CueInfo& infoA ) const override;
	int32 cueSize( int32 indexA ) const override;
	int32 vectorSize() const override;

	ebs_ObjectRef baseModelE;
	float xCenterE = 0.0f;

private:
	/** the base model; a missing one or one of another class is an error led by sigA */
	const vfv_CueModel& base( const char* sigA ) const;
};

/** a graph with one node (id -1) per cue at the cue's position, in cue order */
egp_SpatialGraph vfv_cueModelGraph( const vfv_CueModel& modelA );

/** the 3D distance of the nodes with ids 0 and 1 (the last of each id before both were seen);
 *  -1 when either is missing */
float vfv_eyeDistance( const egp_SpatialGraph& graphA );

#endif
