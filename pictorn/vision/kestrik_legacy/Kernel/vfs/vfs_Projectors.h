#ifndef VFS_PROJECTORS_H
#define VFS_PROJECTORS_H

#include "ebs_ObjectRef.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "ets_Matrices.h"
#include "ets_VectorMap.h"

/** pixels row after row minus their mean, scaled to unit length (a constant image gives zeros) */
ets_FloatVec vfs_normalizedVec( const eim_ByteImage& imageA );

/** Maps a vector onto the span of the basis rows and back: out = sum of r_i (r_i . in). */
class vfs_Projector : public ets_VectorMap
{
public:
	vfs_Projector() = default;
	vfs_Projector( const vfs_Projector& projectorA ) : ert_RefCounter(), ets_VectorMap(), altE( projectorA.altE ) {}
	using ets_VectorMap::map;

	/** accepts a vfs_Projector or a float matrix (taken as the basis) */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	vfs_Projector& operator=( const vfs_Projector& projectorA );
	ets_VectorMap& operator=( const ets_VectorMap& mapA ) override { operator=( static_cast< const ebs_Object& >( mapA ) ); return *this; }
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { altE.clear(); }
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	/** basis vectors, one per row */
	ets_FloatMat altE;
};

/** Turns a face into a feature vector: a patch aligned to the reference graph, made a
 *  zero-mean unit vector and passed through the vector map. */
class vfs_ImageProjector : public ebs_Object
{
public:
	vfs_ImageProjector() = default;
	vfs_ImageProjector( const vfs_ImageProjector& projectorA );

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vfs_ImageProjector& operator=( const vfs_ImageProjector& projectorA );
	/** true for any image projector; settings are not compared */
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** the patch of imageA aligned by the face graph graphA onto the reference graph */
	void patch( const eim_Image& imageA, const egp_SpatialGraph& graphA, eim_ByteImage& patchA ) const;
	/** the feature vector of the face: the vector map's image of the normalised patch */
	void project( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const;

	ebs_ObjectRef vectorMapE;
	int32 widthE = 64;
	int32 heightE = 64;
	egp_SpatialGraph graphE;
	bool normalizeLandmarksE = true;

private:
	void checkSettings( const char* sigA ) const;
};

#endif
