/*
 * Implements smooth warps of plane and space points, defined by paired source and destination
 * clusters. Each map first fits an affine transform with the cluster's alt(), then solves for
 * kernel weights that account for what that transform leaves over; mapping a point adds the
 * weighted kernels to its affine image. Solving, summing, copying and streaming are shared
 * templates, and the two classes differ in dimension and in how they notice stale weights. Weights
 * are never streamed or copied but recomputed, by the plane map on next use and by the space map
 * on assignment or next use.
 */
#include "ege_RBFMap.h"

#include <cmath>

#include "ege_Init.h"
#include "ert_Functions.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Matrices.h"

namespace
{
	// The table translates kinds to text and back, so the position of a name ties it to its enum
	// value, and changing the spelling changes what ege_rbfType() accepts.
	const char* const RBF_NAMES[ 11 ] =
	{
		"ege_RBF_IDENTITY", "ege_RBF_LINEAR", "ege_RBF_THIN_PLATE_SPLINE", "ege_RBF_GAUSSIAN", "ege_RBF_GAUSSIAN_AUTO",
		"ege_RBF_GAUSSIAN_AUTO_LOCAL", "ege_RBF_TRANS_FUNC", "ege_RBF_ONE_SIDE_CUBIC_SPLINE", "ege_RBF_HAIRY",
		"ege_RBF_HAIRY_AUTO", "ege_RBF_HAIRY_AUTO_LOCAL"
	};

	// Start value for the searches for a smallest distance.
	const float ege_FLT_MAX = 3.4028235e38f;

	// Relies on the kinds being numbered without gaps between these two; a new kind has to go
	// inside that range.
	bool ege_validRBF( ege_RBFType typeA ) { return typeA >= ege_RBF_IDENTITY && typeA <= ege_RBF_HAIRY_AUTO_LOCAL; }

	bool ege_isLocal( ege_RBFType typeA ) { return typeA == ege_RBF_GAUSSIAN_AUTO_LOCAL || typeA == ege_RBF_HAIRY_AUTO_LOCAL; }

	/** kernel of squared distance r2A; sigmaA the width, w2A the squared width of a local kind */
	float ege_kernel( ege_RBFType typeA, double r2A, float sigmaA, float w2A )
	{
		double rL = std::sqrt( r2A );
		double sL = sigmaA;
		switch( typeA )
		{
			case ege_RBF_LINEAR:
				return float( rL );
			case ege_RBF_THIN_PLATE_SPLINE:
				// r^2 * log( r ) tends to 0 as r does, so 0 is returned there instead of
				// evaluating log( 0 ).
				return rL > 0.0 ? float( r2A * std::log( rL ) ) : 0.0f;
			case ege_RBF_GAUSSIAN:
			case ege_RBF_GAUSSIAN_AUTO:
				// There is no factor 2 in the exponent: at a distance of one width the value is
				// exp( -1 ), about 0.37.
				return float( std::exp( -r2A / ( sL * sL ) ) );
			case ege_RBF_GAUSSIAN_AUTO_LOCAL:
				// w2A is already squared, unlike sigmaA, and so is used as it stands.
				return float( std::exp( -r2A / double( w2A ) ) );
			case ege_RBF_TRANS_FUNC:
			{
				if( rL > sL ) return 0.0f;
				double uL = rL / sL;
				// Falls smoothly from 1 at the centre over 0.5 at half the width to 0 at the full
				// width; beyond that the kernel has no effect.
				return float( 1.0 - uL * uL * ( 3.0 - 2.0 * uL ) );
			}
			case ege_RBF_ONE_SIDE_CUBIC_SPLINE:
			{
				double uL = rL / sL;
				// The two pieces meet at half the width: 1 + 6 * 0.25 * ( -0.5 ) and 2 * 0.5^3 are
				// both 0.25.
				if( rL <= sL / 2.0 ) return float( 1.0 + 6.0 * uL * uL * ( uL - 1.0 ) );
				if( rL <= sL ) return float( 2.0 * std::pow( 1.0 - uL, 3.0 ) );
				return 0.0f;
			}
			case ege_RBF_HAIRY:
			case ege_RBF_HAIRY_AUTO:
				// Grows with distance; a width of 0 turns it into the plain distance, so this kind
				// needs no guard against coincident points.
				return float( std::sqrt( r2A + sL * sL ) );
			case ege_RBF_HAIRY_AUTO_LOCAL:
				return float( std::sqrt( r2A + double( w2A ) ) );
			default:
				// Reached for the identity kind and for values outside the enum.
				return 0.0f;
		}
	}

	// Plane vectors have no z; this overload only lets the shared template compile for them, since
	// their coordinate loop stops at 2.
	float ege_thirdOf( const ets_Float2DVec& ) { return 0.0f; }

	float ege_thirdOf( const ets_Float3DVec& vA ) { return vA.z; }

	template< class Vec > double ege_dist2( const Vec& aA, const Vec& bA ) { return ( aA - bA ).norm2(); }

	/** Solves the kernel system of one warp: the common part of the plane and the space map.
	 *  Returns false when the map stays affine (too few points, identity kind, coincident
	 *  points under a self-scaling Gaussian kind); weights are then left untouched or cleared. */
	template< class Cluster, class AltT >
	bool ege_solveKernel( const char* classA, ege_RBFType typeA, const Cluster& srcA, const Cluster& dstA,
	                      const AltT& altA, int32 minPointsA, float& sigmaA, ebs_FloatArr& localA,
	                      ebs_FloatArr* coeffsA[], int32 dimA )
	{
		int32 nL = srcA.size();
		// This comes before the check of the kind, so small clusters never reach that error. The
		// minimum is 3 points in the plane and 4 in space, the number that fixes a general affine
		// map when they don't lie in one line or plane.
		if( nL < minPointsA || typeA == ege_RBF_IDENTITY ) return false;
		if( !ege_validRBF( typeA ) ) throw ert_Error( "estimateRBFTransform: undefined radial basis function type '%d'", int32( typeA ) );

		if( typeA == ege_RBF_GAUSSIAN_AUTO || typeA == ege_RBF_HAIRY_AUTO )
		{
			// The width becomes the smallest distance between any two source points: x positions
			// 0, 3 and 10 give squared distances 9, 100 and 49, hence sigmaA = 3.
			float mL = ege_FLT_MAX;
			for( int32 iL = 0; iL < nL; iL++ )
				for( int32 jL = 0; jL < iL; jL++ )
				{
					float dL = float( ege_dist2( srcA[ iL ], srcA[ jL ] ) );
					if( dL < mL ) mL = dL;
				}
			// The Gaussian divides by the squared width, which would be 0 here; the other
			// automatic kind accepts it and goes on.
			if( mL == 0.0f && typeA == ege_RBF_GAUSSIAN_AUTO )
			{
				ert_print( "%s::init: coincident source points; the map stays affine.\n", classA );
				// Emptied weights no longer match the point count, and that's how map() knows to
				// use the affine part alone.
				for( int32 kL = 0; kL < dimA; kL++ ) coeffsA[ kL ]->size( 0 );
				return false;
			}
			sigmaA = float( std::sqrt( double( mL ) ) );
		}
		if( ege_isLocal( typeA ) )
		{
			localA.size( nL );
			for( int32 iL = 0; iL < nL; iL++ ) localA[ iL ] = ege_FLT_MAX;
			// Point 0 has no earlier point, so its width comes from all the others.
			for( int32 jL = 1; jL < nL; jL++ )
			{
				float dL = float( ege_dist2( srcA[ 0 ], srcA[ jL ] ) );
				if( dL < localA[ 0 ] ) localA[ 0 ] = dL;
			}
			// Later points are compared only with those before them, so the order of the points
			// affects the widths: x positions 0, 10 and 11 give squared widths 100, 100 and 1.
			for( int32 iL = 1; iL < nL; iL++ )
				for( int32 jL = 0; jL < iL; jL++ )
				{
					float dL = float( ege_dist2( srcA[ iL ], srcA[ jL ] ) );
					if( dL < localA[ iL ] ) localA[ iL ] = dL;
				}
			if( typeA == ege_RBF_GAUSSIAN_AUTO_LOCAL )
				for( int32 iL = 0; iL < nL; iL++ )
					if( localA[ iL ] == 0.0f )
					{
						ert_print( "%s::init: coincident source points; the map stays affine.\n", classA );
						for( int32 kL = 0; kL < dimA; kL++ ) coeffsA[ kL ]->size( 0 );
						return false;
					}
		}

		// The system matrix has one row and one column per source point; time and memory therefore
		// grow quickly with the cluster size.
		ets_FloatMat kL( nL, nL );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			float wL = ege_isLocal( typeA ) ? localA[ iL ] : 0.0f;
			for( int32 jL = 0; jL < iL; jL++ )
			{
				float vL = ege_kernel( typeA, ege_dist2( srcA[ iL ], srcA[ jL ] ), sigmaA, wL );
				kL[ iL ][ jL ] = vL;
				// One kernel value serves both halves, so each pair is evaluated once and the
				// matrix is symmetric.
				kL[ jL ][ iL ] = vL;
			}
			kL[ iL ][ iL ] = ege_kernel( typeA, 0.0, sigmaA, wL );
		}

		// A copy is moved by the affine transform, as srcA itself must keep the positions the
		// kernels are centred on.
		Cluster mappedL( srcA );
		mappedL.map( altA );
		static const char* const WARN_L[ 3 ] =
		{
			"init: matrix inversion failed for xCoeffs.\n", "init: matrix inversion failed for yCoeffs.\n", "init: matrix inversion failed for zCoeffs.\n"
		};
		for( int32 cL = 0; cL < dimA; cL++ )
		{
			ets_FloatVec rhsL( nL );
			for( int32 iL = 0; iL < nL; iL++ )
			{
				// The right-hand side is the error of the affine fit: an image at (4,4) with
				// destination (5,3) gives 1 for x and -1 for y.
				auto dL = dstA[ iL ] - mappedL[ iL ];
				rhsL[ iL ] = cL == 0 ? dL.x : ( cL == 1 ? dL.y : ege_thirdOf( dL ) );
			}
			bool okL = false;
			// The same matrix serves each coordinate with its own right-hand side. A failed solve
			// is only reported, and the loop goes on with the next coordinate.
			ets_FloatVec solL = kL.solve( rhsL, &okL );
			if( !okL ) ert_print( "%s", WARN_L[ cL ] );
			*coeffsA[ cL ] = solL;
		}
		return true;
	}

	/** sum of the kernels of inA around the source points, weighted per coordinate */
	template< class Cluster, class Vec >
	void ege_kernelSum( const char* errorA, ege_RBFType typeA, const Cluster& srcA, float sigmaA, const ebs_FloatArr& localA,
	                    const Vec& inA, const ebs_FloatArr* coeffsA[], int32 dimA, float sumA[ 3 ] )
	{
		// errorA is used as the format string, so it must contain exactly one integer placeholder.
		if( !ege_validRBF( typeA ) ) throw ert_Error( errorA, int32( typeA ) );
		int32 nL = srcA.size();
		bool localL = ege_isLocal( typeA );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			float phiL = ege_kernel( typeA, ege_dist2( inA, srcA[ iL ] ), sigmaA, localL ? localA[ iL ] : 0.0f );
			// Adds to sumA without clearing it, so the caller has to pass zeros.
			for( int32 cL = 0; cL < dimA; cL++ ) sumA[ cL ] += phiL * ( *coeffsA[ cL ] )[ iL ];
		}
	}

	/** copies what defines a map: the clusters, the two kinds and the width */
	template< class Map >
	void ege_copyFields( Map& dstA, const Map& srcA )
	{
		// The affine part and the weights aren't copied, so the caller has to mark them stale or
		// rebuild them.
		dstA.srcClusterE = srcA.srcClusterE;
		dstA.dstClusterE = srcA.dstClusterE;
		dstA.typeE = srcA.typeE;
		dstA.altTypeE = srcA.altTypeE;
		dstA.sigmaE = srcA.sigmaE;
	}

	template< class Map >
	bool ege_sameMap( const Map& aA, const ebs_Object& objectA )
	{
		// With the same exact class the cast below is valid. Only the defining fields are
		// compared, not the weights.
		if( objectA.classId().idE != aA.classId().idE ) return false;
		const Map& mL = static_cast< const Map& >( objectA );
		return aA.typeE == mL.typeE && aA.altTypeE == mL.altTypeE && aA.sigmaE == mL.sigmaE &&
		       aA.srcClusterE == mL.srcClusterE && aA.dstClusterE == mL.dstClusterE;
	}

	template< class Map, class Text >
	void ege_writeMap( esm_OutStream& outA, const Map& mapA, const Text& nameA )
	{
		if( outA.isText() )
		{
			// These labels have to agree with those in ege_readMap(), and the field order is the
			// same in text and binary.
			outA.write( nameA );
			outA.write( " version = 1.01 \n" );
			outA.write( "src cluster = " );
			mapA.srcClusterE.write( outA );
			outA.write( "\ndst cluster = " );
			mapA.dstClusterE.write( outA );
			outA.write( "\ntype = " );
			outA << mapA.typeE;
			outA.write( "\nalt type = " );
			outA << mapA.altTypeE;
			outA.write( "\nsigma = " );
			outA.write( mapA.sigmaE );
			outA.write( "\n" );
		}
		else
		{
			// 101 is the binary form of version 1.01. The weights are left out because they follow
			// from the fields written here.
			outA.write( int32( 101 ) );
			mapA.srcClusterE.write( outA );
			mapA.dstClusterE.write( outA );
			outA.write( int32( mapA.typeE ) );
			outA.write( int32( mapA.altTypeE ) );
			outA.write( mapA.sigmaE );
		}
	}

	template< class Map >
	void ege_readMap( esm_InStream& inA, Map& mapA, const char* labelA )
	{
		if( inA.isText() ) inA.expect( labelA );
		ebs_version( inA, mapA.classId(), 101, true );
		float sigmaL = 0.0f;
		if( inA.isText() )
		{
			inA.expect( "src cluster =" );
			mapA.srcClusterE.read( inA );
			inA.expect( "dst cluster =" );
			mapA.dstClusterE.read( inA );
			inA.expect( "type =" );
			inA >> mapA.typeE;
			inA.expect( "alt type =" );
			inA >> mapA.altTypeE;
			inA.expect( "sigma =" );
			inA.read( sigmaL );
		}
		else
		{
			mapA.srcClusterE.read( inA );
			mapA.dstClusterE.read( inA );
			int32 typeL = 0, altL = 0;
			inA.read( typeL );
			inA.read( altL );
			inA.read( sigmaL );
			// The integers are cast without a check at this point; an undefined kernel kind raises
			// an error once the weights are solved or summed.
			mapA.typeE = ege_RBFType( typeL );
			mapA.altTypeE = ets_AltType( altL );
		}
		mapA.sigmaE = sigmaL;
	}
}

constexpr ebs_EnumNames< ege_RBFType > ebs_EnumText< ege_RBFType >::namesS( RBF_NAMES, 1,
	"ege_RBFType( ebs_String stringA ): invalid string '%s'",
	"ets_string( ege_RBFType ): invalid type number '%i'" );

ebs_String ets_string( ege_RBFType typeA ) { return ebs_enumName( typeA ); }

ege_RBFType ege_rbfType( ebs_String stringA ) { return ebs_EnumText< ege_RBFType >::namesS.value( stringA.cStr() ); }

// ---------------------------------------------------------------- plane

ege_RBFMap2D::ege_RBFMap2D()
	: typeE( ege_RBF_LINEAR ), altTypeE( ets_LINEAR ), sigmaE( 1.0f ), initializedE( false )
{
	// Gives altE a defined value until init() fits it.
	altE.toIdentity();
}

ege_RBFMap2D::ege_RBFMap2D( const ege_RBFMap2D& mapA )
	: ert_RefCounter(), ets_VectorMap2D(), typeE( ege_RBF_LINEAR ), altTypeE( ets_LINEAR ), sigmaE( 1.0f ), initializedE( false )
{
	altE.toIdentity();
	// The assignment leaves initializedE false, so the copy solves for its own weights on first
	// use.
	operator=( mapA );
}

const ebs_ClassId& ege_RBFMap2D::classId() const { return ege_cid( ege_RBFMap2D_ID ); }

ebs_Object& ege_RBFMap2D::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( ege_cid( ege_RBFMap2D_ID ) ) ) return operator=( static_cast< const ege_RBFMap2D& >( objectA ) );
	ebs_throwCannotConvert( "ebs_Object& ege_RBFMap2D::operator=( const ebs_Object& objectA )", objectA, classId() );
}

ege_RBFMap2D& ege_RBFMap2D::operator=( const ege_RBFMap2D& mapA )
{
	if( &mapA == this ) return *this;
	ege_copyFields( *this, mapA );
	initializedE = false;
	return *this;
}

bool ege_RBFMap2D::operator==( const ebs_Object& objectA ) const
{
	return ege_sameMap( *this, objectA );
}

esm_OutStream& ege_RBFMap2D::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ege_writeMap( outA, *this, "ege_RBFMap2D" );
	return outA;
}

esm_InStream& ege_RBFMap2D::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ege_readMap( inA, *this, "ege_RBFMap2D version =" );
	// Weights from before the read belong to other clusters, so the next use has to solve again.
	initializedE = false;
	return inA;
}

void ege_RBFMap2D::free()
{
	// Only clusters and weights go; the kinds and sigmaE stay. The next use then fits two empty
	// clusters, for which alt() returns the identity, so points pass unchanged.
	srcClusterE.clear();
	dstClusterE.clear();
	xCoeffsE.clear();
	yCoeffsE.clear();
	initializedE = false;
}

void ege_RBFMap2D::srcCluster( const ege_Cluster2D& clusterA, bool forceA )
{
	// Setting an equal cluster keeps the solved weights. forceA skips the comparison and always
	// causes a new solve.
	if( !forceA && clusterA == srcClusterE ) return;
	srcClusterE = clusterA;
	initializedE = false;
}

void ege_RBFMap2D::dstCluster( const ege_Cluster2D& clusterA, bool forceA )
{
	if( !forceA && clusterA == dstClusterE ) return;
	dstClusterE = clusterA;
	initializedE = false;
}

void ege_RBFMap2D::type( ege_RBFType typeA )
{
	if( typeA == typeE ) return;
	// Changing a setting only marks the map stale, so several changes in a row cost a single
	// solve.
	typeE = typeA;
	initializedE = false;
}

void ege_RBFMap2D::altType( ets_AltType altTypeA )
{
	if( altTypeA == altTypeE ) return;
	altTypeE = altTypeA;
	initializedE = false;
}

void ege_RBFMap2D::init() const
{
	// Checked here and not in the setters, because between setting one cluster and the other their
	// sizes may differ for a while.
	if( srcClusterE.size() != dstClusterE.size() )
		throw ert_Error( "void ege_RBFMap2D::init() const: source and destination clusters have incompatible size '%d' '%d'",
		                 srcClusterE.size(), dstClusterE.size() );
	// The affine part must come first, since the weights are solved for what it leaves over.
	altE = srcClusterE.alt( dstClusterE, altTypeE );
	ebs_FloatArr* coeffsL[ 2 ] = { &xCoeffsE, &yCoeffsE };
	// sigmaE is passed by reference because the automatic kinds replace it with the width they
	// find. All of this changes members of a const object, so a first use must not run in parallel
	// with another use of the same map.
	ege_solveKernel( "ege_RBFMap2D", typeE, srcClusterE, dstClusterE, altE, 3, sigmaE, localSigma2ArrE, coeffsL, 2 );
	// Set last: if a step above throws, the map stays stale and the next use tries again.
	initializedE = true;
}

const ets_Float2DAlt& ege_RBFMap2D::alt() const
{
	if( !initializedE ) init();
	return altE;
}

const ets_VectorMap2D& ege_RBFMap2D::map( const ets_Float2DVec& inVecA, ets_Float2DVec& outVecA ) const
{
	if( !initializedE ) init();
	// The result is built in a local, so inVecA and outVecA may be the same vector, as when a
	// cluster maps its points in place.
	ets_Float2DVec resL = altE * inVecA;
	int32 nL = srcClusterE.size();
	// weights of another point count (coincident points) leave the map affine
	if( nL >= 3 && typeE != ege_RBF_IDENTITY && xCoeffsE.size() == nL && yCoeffsE.size() == nL )
	{
		float sumL[ 3 ] = { 0.0f, 0.0f, 0.0f };
		const ebs_FloatArr* coeffsL[ 2 ] = { &xCoeffsE, &yCoeffsE };
		// The kernels are measured from the original point, not from its affine image, because the
		// centres are unmoved source points.
		ege_kernelSum( "ege_RBFMap2D::project: undefined radial basis function type %d", typeE, srcClusterE, sigmaE,
		               localSigma2ArrE, inVecA, coeffsL, 2, sumL );
		resL.x += sumL[ 0 ];
		resL.y += sumL[ 1 ];
	}
	outVecA = resL;
	return *this;
}

void ege_RBFMap2D::map( const ege_Cluster2D& srcA, ege_Cluster2D& dstA ) const
{
	dstA.size( srcA.size() );
	// The first call solves the weights if they are stale; the remaining points reuse them.
	for( int32 iL = 0; iL < srcA.size(); iL++ ) map( srcA[ iL ], dstA[ iL ] );
}

// ---------------------------------------------------------------- space

ege_RBFMap3D::ege_RBFMap3D()
	: typeE( ege_RBF_LINEAR ), altTypeE( ets_LINEAR ), sigmaE( 1.0f ), initSizeE( -1 )
{
	// initSizeE starts at -1, which no cluster size equals, so the first map() has to run init().
	altE.toIdentity();
}

ege_RBFMap3D::ege_RBFMap3D( const ege_RBFMap3D& mapA )
	: ert_RefCounter(), ets_VectorMap3D(), typeE( ege_RBF_LINEAR ), altTypeE( ets_LINEAR ), sigmaE( 1.0f ), initSizeE( -1 )
{
	altE.toIdentity();
	operator=( mapA );
}

const ebs_ClassId& ege_RBFMap3D::classId() const { return ege_cid( ege_RBFMap3D_ID ); }

ebs_Object& ege_RBFMap3D::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( ege_cid( ege_RBFMap3D_ID ) ) ) return operator=( static_cast< const ege_RBFMap3D& >( objectA ) );
	ebs_throwCannotConvert( "ebs_Object& ege_RBFMap3D::operator=( const ebs_Object& objectA )", objectA, classId() );
}

ege_RBFMap3D& ege_RBFMap3D::operator=( const ege_RBFMap3D& mapA )
{
	if( &mapA == this ) return *this;
	ege_copyFields( *this, mapA );
	// Unlike the plane map, this one solves at once, so assigning a map whose clusters differ in
	// size throws here.
	init();
	return *this;
}

bool ege_RBFMap3D::operator==( const ebs_Object& objectA ) const
{
	return ege_sameMap( *this, objectA );
}

esm_OutStream& ege_RBFMap3D::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ege_writeMap( outA, *this, "ege_RBFMap3D" );
	return outA;
}

esm_InStream& ege_RBFMap3D::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ege_readMap( inA, *this, "ege_RBFMap3D version =" );
	// -1 forces a new solve even if the clusters just read have as many points as the old ones.
	initSizeE = -1;
	return inA;
}

void ege_RBFMap3D::free()
{
	srcClusterE.clear();
	dstClusterE.clear();
	xCoeffsE.clear();
	yCoeffsE.clear();
	zCoeffsE.clear();
	initSizeE = -1;
}

void ege_RBFMap3D::init() const
{
	if( srcClusterE.size() != dstClusterE.size() )
		throw ert_Error( "void ege_RBFMap3D::init() const: source and destination clusters have incompatible size '%d' '%d'",
		                 srcClusterE.size(), dstClusterE.size() );
	altE = srcClusterE.alt( dstClusterE, altTypeE );
	ebs_FloatArr* coeffsL[ 3 ] = { &xCoeffsE, &yCoeffsE, &zCoeffsE };
	ege_solveKernel( "ege_RBFMap3D", typeE, srcClusterE, dstClusterE, altE, 4, sigmaE, localSigma2ArrE, coeffsL, 3 );
	// Records the point count the weights belong to, and does so last, so a failed init() doesn't
	// pass for a finished one.
	initSizeE = srcClusterE.size();
}

const ets_VectorMap3D& ege_RBFMap3D::map( const ets_Float3DVec& inVecA, ets_Float3DVec& outVecA ) const
{
	// weights computed for another set of source points (after a read, a free or a
	// change of the clusters) are recomputed before they are used
	int32 nL = srcClusterE.size();
	if( initSizeE != nL ) init();
	ets_Float3DVec resL = altE * inVecA;
	// The minimum of 4 has to agree with the one init() passes to the solver. The size checks also
	// cover weights emptied because of coincident points.
	if( nL >= 4 && typeE != ege_RBF_IDENTITY && xCoeffsE.size() == nL && yCoeffsE.size() == nL && zCoeffsE.size() == nL )
	{
		float sumL[ 3 ] = { 0.0f, 0.0f, 0.0f };
		const ebs_FloatArr* coeffsL[ 3 ] = { &xCoeffsE, &yCoeffsE, &zCoeffsE };
		ege_kernelSum( "ege_RBFMap3D::map: undefined radial basis function type %d", typeE, srcClusterE, sigmaE,
		               localSigma2ArrE, inVecA, coeffsL, 3, sumL );
		resL.x += sumL[ 0 ];
		resL.y += sumL[ 1 ];
		resL.z += sumL[ 2 ];
	}
	outVecA = resL;
	return *this;
}
