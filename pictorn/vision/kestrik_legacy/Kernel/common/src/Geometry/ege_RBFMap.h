/*
 * Declares warps of the plane and of space that are fitted to a source and a destination cluster.
 * The inputs are the kernel type, the kind of affine transform and the two clusters; init()
 * derives the rest from them and stores it in mutable fields, which is why it can be const. The 2D
 * class takes its inputs through setters, whereas callers of the 3D class assign the fields and
 * then call init().
 */
#ifndef EGE_RBFMAP_H
#define EGE_RBFMAP_H

#include "ebs_Arrays.h"
#include "ebs_EnumNames.h"
#include "ege_Cluster2D.h"
#include "ege_Cluster3D.h"
#include "ets_SmallMats.h"

/** kernel of a radial-basis-function warp */
enum ege_RBFType : int32
{
	// The numbers are written out, so a kernel inserted between two others does not renumber the
	// rest. Zero stands for no kernel.
	ege_RBF_IDENTITY = 1,
	ege_RBF_LINEAR = 2,
	ege_RBF_THIN_PLATE_SPLINE = 3,
	ege_RBF_GAUSSIAN = 4,
	ege_RBF_GAUSSIAN_AUTO = 5,
	ege_RBF_GAUSSIAN_AUTO_LOCAL = 6,
	ege_RBF_TRANS_FUNC = 7,
	ege_RBF_ONE_SIDE_CUBIC_SPLINE = 8,
	ege_RBF_HAIRY = 9,
	ege_RBF_HAIRY_AUTO = 10,
	ege_RBF_HAIRY_AUTO_LOCAL = 11
};

template<> struct ebs_EnumText< ege_RBFType > { static const ebs_EnumNames< ege_RBFType > namesS; };
ebs_String ets_string( ege_RBFType typeA );
ege_RBFType ege_rbfType( ebs_String stringA );

/** Warp of the plane: an affine fit of all point pairs plus radially symmetric kernels
 *  centred on the source points, so that every source point lands on its destination. */
class ege_RBFMap2D : public ets_VectorMap2D
{
public:
	ege_RBFMap2D();
	ege_RBFMap2D( const ege_RBFMap2D& mapA );
	using ets_VectorMap2D::map;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { free(); }
	// The cast selects the virtual ebs_Object overload, which can look at the run-time class of
	// mapA. Without it the call would resolve to this same operator and recurse without end.
	ets_VectorMap2D& operator=( const ets_VectorMap2D& mapA ) override { operator=( static_cast< const ebs_Object& >( mapA ) ); return *this; }
	const ets_VectorMap2D& map( const ets_Float2DVec& inVecA, ets_Float2DVec& outVecA ) const override;

	ege_RBFMap2D& operator=( const ege_RBFMap2D& mapA );
	void free();
	void srcCluster( const ege_Cluster2D& clusterA, bool forceA );
	void dstCluster( const ege_Cluster2D& clusterA, bool forceA );
	const ege_Cluster2D& srcCluster() const { return srcClusterE; }
	const ege_Cluster2D& dstCluster() const { return dstClusterE; }
	void type( ege_RBFType typeA );
	void altType( ets_AltType altTypeA );
	ege_RBFType type() const { return typeE; }
	ets_AltType altType() const { return altTypeE; }
	void init() const;
	const ets_Float2DAlt& alt() const;
	bool initialized() const { return initializedE; }
	void map( const ege_Cluster2D& srcA, ege_Cluster2D& dstA ) const;

	ege_RBFType typeE;
	ets_AltType altTypeE;
	ege_Cluster2D srcClusterE;
	ege_Cluster2D dstClusterE;
	// From here on the fields are derived data. They are mutable, so a const map can still change
	// when init() runs on it.
	mutable float sigmaE;
	mutable ebs_FloatArr localSigma2ArrE;
	mutable ebs_FloatArr xCoeffsE;
	mutable ebs_FloatArr yCoeffsE;
	mutable ets_Float2DAlt altE;
	mutable bool initializedE;
};

/** The same warp in space. */
class ege_RBFMap3D : public ets_VectorMap3D
{
public:
	ege_RBFMap3D();
	ege_RBFMap3D( const ege_RBFMap3D& mapA );
	using ets_VectorMap3D::map;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { free(); }
	const ets_VectorMap3D& map( const ets_Float3DVec& inVecA, ets_Float3DVec& outVecA ) const override;

	ege_RBFMap3D& operator=( const ege_RBFMap3D& mapA );
	void free();
	void init() const;

	// Assigning these public fields runs no code of the map, so set all four inputs first and call
	// init() afterwards, as egp_rbfMap3D() does.
	ege_RBFType typeE;
	ets_AltType altTypeE;
	ege_Cluster3D srcClusterE;
	ege_Cluster3D dstClusterE;
	mutable float sigmaE;
	mutable ebs_FloatArr localSigma2ArrE;
	mutable ebs_FloatArr xCoeffsE;
	mutable ebs_FloatArr yCoeffsE;
	mutable ebs_FloatArr zCoeffsE;
	mutable ets_Float3DAlt altE;

private:
	// the weights were computed for this many source points (-1: not computed)
	mutable int32 initSizeE;
};

#endif
