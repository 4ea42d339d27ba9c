#include "vtp_TopologyFit.h"

#include <cfloat>
#include <cmath>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_BraceFields.h"
#include "vtp_Init.h"

namespace
{
	const int32 vtp_TOPOLOGY_FIT_VERSION = 100;
	/** more rigid iterations than any fit needs: a larger count read from a stream is refused */
	const int32 vtp_MAX_RIGID_ITERATIONS = 100000;

	std::vector< vcf_braces::Field > fitFields( vtp_TopologyFit& fA )
	{
		return { vcf_braces::member( "topology", fA.topologyE ), vcf_braces::value( "default std dev", fA.defaultStdDevE ),
		         vcf_braces::value( "rigid iterations", fA.rigidIterationsE ), vcf_braces::value( "isotropic fit", fA.isotropicFitE ) };
	}

	/** the common checks of the fits: equal, non-empty id arrays and a sound topology */
	void checkIds( const vtp_Topology& topologyA, const vtp_Detection& detectionA, const char* sigA )
	{
		if( !topologyA.idArrE.isEqual( detectionA.idArrE ) ) throw ert_Error( "%s:\nid arrays do not match", sigA );
		if( topologyA.idArrE.size() == 0 ) throw ert_Error( "%s:\nid array is empty", sigA );
		topologyA.checkConsistency( sigA );
		if( detectionA.detArrE.size() != detectionA.idArrE.size() ) throw ert_Error( "%s:\nthe detection holds %i record lists for %i ids", sigA, detectionA.detArrE.size(), detectionA.idArrE.size() );
	}

	/** hA = the inverse of the isotropic system of the topology and the detection (without
	 *  detections its first diagonal term is raised by one); false when it cannot be inverted */
	bool invertedIsotropicSystem( const vtp_Topology& topologyA, const vtp_Detection& detectionA, ets_FloatMat& hA )
	{
		topologyA.isotropicPrecisionMat( hA );
		detectionA.addIsotropicMat( hA );
		if( detectionA.detectionsE == 0 ) hA[ 0 ][ 0 ] += 1.0f;
		bool okL = false;
		hA.invert( &okL );
		return okL;
	}

	/** H^-1 v */
	void multiply( const ets_FloatMat& hA, ets_FloatVec& vA ) { vA = hA * vA; }

	/** the symmetric 3x3 sum M = sum w m m^T */
	struct SymSums
	{
		float xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0;
	};

	/** q^T A q - 2 q^T r + c in double */
	double quadratic( const ets_FloatMat& aA, const ets_FloatVec& rA, const ets_FloatVec& qA, double cA )
	{
		double sL = cA;
		for( int32 iL = 0; iL < 4; iL++ )
		{
			for( int32 jL = 0; jL < 4; jL++ ) sL += double( qA[ iL ] ) * aA[ iL ][ jL ] * qA[ jL ];
			sL -= 2.0 * double( qA[ iL ] ) * rA[ iL ];
		}
		return sL;
	}

	void setRow( ets_FloatMat& aA, int32 rowA, float aL, float bL, float cL, float dL )
	{
		aA[ rowA ][ 0 ] = aL;
		aA[ rowA ][ 1 ] = bL;
		aA[ rowA ][ 2 ] = cL;
		aA[ rowA ][ 3 ] = dL;
	}
}

vtp_TopologyFit::vtp_TopologyFit( const vtp_TopologyFit& fitA ) : ert_RefCounter(), vde_PoseEstimator() { operator=( fitA ); }

vtp_TopologyFit::vtp_TopologyFit( const ebs_Object& objectA ) : vtp_TopologyFit() { operator=( objectA ); }

const ebs_ClassId& vtp_TopologyFit::classId() const { return vtp_classIdArrG[ vtp_TopologyFit_ID & 0xFFF ]; }

ebs_Object& vtp_TopologyFit::operator=( const ebs_Object& objectA )
{
	const ebs_ClassId& cidL = vtp_classIdArrG[ vtp_TopologyFit_ID & 0xFFF ];
	if( !objectA.isKindOf( cidL ) ) ebs_throwCannotConvert( "ebs_Object& vtp_TopologyFit::operator=( const ebs_Object& objectA ) ", objectA, cidL );
	return operator=( static_cast< const vtp_TopologyFit& >( objectA ) );
}

vtp_TopologyFit& vtp_TopologyFit::operator=( const vtp_TopologyFit& fitA )
{
	if( &fitA == this ) return *this;
	topologyE = fitA.topologyE;
	defaultStdDevE = fitA.defaultStdDevE;
	rigidIterationsE = fitA.rigidIterationsE;
	isotropicFitE = fitA.isotropicFitE;
	return *this;
}

esm_OutStream& vtp_TopologyFit::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vtp_TOPOLOGY_FIT_VERSION, true );
	vcf_braces::write( outA, fitFields( const_cast< vtp_TopologyFit& >( *this ) ), 19 );
	return outA;
}

esm_InStream& vtp_TopologyFit::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), vtp_TOPOLOGY_FIT_VERSION, true );
	vtp_TopologyFit fL;
	vcf_braces::read( inA, fitFields( fL ) );
	if( fL.rigidIterationsE > vtp_MAX_RIGID_ITERATIONS )
		throw ert_Error( "%s:\n%i rigid iterations exceed %i", "esm_InStream& vtp_TopologyFit::read( esm_InStream& inA )", fL.rigidIterationsE, vtp_MAX_RIGID_ITERATIONS );
	operator=( fL );
	return inA;
}

float vtp_TopologyFit::fit( const vtp_Topology& topologyA, const vtp_Detection& detectionA, ets_FloatVec& pA ) const
{
	checkIds( topologyA, detectionA, "float vtp_TopologyFit::fit( const vtp_Topology& topologyA, const vtp_Detection& detectionA, ets_FloatVec& pA )" );
	ets_FloatMat hL;
	topologyA.precisionMat( hL );
	detectionA.addPrecisionMat( hL );
	// the pairs fix relative positions only: node 0's depth, and without records its x and y, are held at 0
	if( detectionA.detectionsE == 0 )
	{
		hL[ 0 ][ 0 ] += 1.0f;
		hL[ 1 ][ 1 ] += 1.0f;
	}
	hL[ 2 ][ 2 ] += 1.0f;
	ets_FloatVec bL;
	topologyA.precisionVec( bL );
	detectionA.addPrecisionVec( bL );
	bool okL = false;
	pA = hL.solve( bL, &okL );
	return okL ? topologyA.error( pA ) : FLT_MAX;
}

float vtp_TopologyFit::isotropicFit( const vtp_Topology& topologyA, const vtp_Detection& detectionA, ets_FloatVec& pA ) const
{
	checkIds( topologyA, detectionA, "float vtp_TopologyFit::isotropicFit( const vtp_Topology& topologyA, const vtp_Detection& detectionA, ets_FloatVec& pA )" );
	ets_FloatMat hL;
	if( !invertedIsotropicSystem( topologyA, detectionA, hL ) ) return FLT_MAX;
	ets_FloatVec bxL, byL, bzL, dxL, dyL;
	topologyA.isotropicPrecisionVecs( bxL, byL, bzL );
	detectionA.isotropicVecs( dxL, dyL );
	bxL += dxL;
	byL += dyL;
	const ets_FloatVec xL = hL * bxL, yL = hL * byL, zL = hL * bzL;
	const int32 nL = topologyA.nodeCount();
	pA.size( 3 * nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		pA[ 3 * iL ] = xL[ iL ];
		pA[ 3 * iL + 1 ] = yL[ iL ];
		pA[ 3 * iL + 2 ] = zL[ iL ];
	}
	return topologyA.error( pA );
}

float vtp_TopologyFit::fit( const vtp_Topology& topologyA, const vtp_Detection& detectionA, int32 iterationsA, ets_Float3DMat& rigidA ) const
{
	checkIds( topologyA, detectionA, "float vtp_TopologyFit::fit( const vtp_Topology& topologyA, const vtp_Detection& detectionA, int32 iterationsA, ets_Float3DMat& rigidA )" );
	rigidA.toIdentity();
	ets_FloatMat hL;
	if( !invertedIsotropicSystem( topologyA, detectionA, hL ) ) return FLT_MAX;

	// the isotropic shape split into the observations' part u and the mean shape's part m
	ets_FloatVec bxL, byL, bzL, dxL, dyL;
	topologyA.isotropicPrecisionVecs( bxL, byL, bzL );
	detectionA.isotropicVecs( dxL, dyL );
	for( ets_FloatVec* vL : { &bxL, &byL, &bzL, &dxL, &dyL } ) multiply( hL, *vL );

	float sL = 0;
	ets_Float3DVec gxL( 0, 0, 0 ), gyL( 0, 0, 0 );
	SymSums mL;
	for( int32 iL = 0; iL < detectionA.nodeCount(); iL++ )
	{
		const ets_FloatVec& recL = detectionA.records( iL );
		const float mxL = bxL[ iL ], myL = byL[ iL ], mzL = bzL[ iL ];
		for( int32 kL = 0; kL + 5 <= recL.size(); kL += 5 )
		{
			const float wL = ( recL[ kL + 2 ] + recL[ kL + 4 ] ) * 0.5f;
			const float exL = dxL[ iL ] - recL[ kL ], eyL = dyL[ iL ] - recL[ kL + 1 ];
			sL += wL * ( exL * exL + eyL * eyL );
			gxL.x += wL * exL * mxL;
			gxL.y += wL * exL * myL;
			gxL.z += wL * exL * mzL;
			gyL.x += wL * eyL * mxL;
			gyL.y += wL * eyL * myL;
			gyL.z += wL * eyL * mzL;
			mL.xx += wL * mxL * mxL;
			mL.xy += wL * mxL * myL;
			mL.xz += wL * mxL * mzL;
			mL.yy += wL * myL * myL;
			mL.yz += wL * myL * mzL;
			mL.zz += wL * mzL * mzL;
		}
	}

	// a count of 0 or less solves nothing: the value is that of the zero solution
	ets_FloatMat aL( 4, 4 );
	aL.fill( 0.0f );
	ets_FloatVec rL( 4 ), qL( 4 );
	rL.fill( 0.0f );
	qL.fill( 0.0f );
	float cL = 0.0f;
	bool okL = false;
	for( int32 itL = 0; itL < iterationsA; itL++ )
	{
		setRow( aL, 0, sL, 0, gxL.x, -gxL.z );
		setRow( aL, 1, 0, sL, gyL.x, -gyL.z );
		setRow( aL, 2, gxL.x, gyL.x, mL.xx, -mL.xz );
		setRow( aL, 3, -gxL.z, -gyL.z, -mL.xz, mL.zz );
		rL[ 0 ] = -gyL.y;
		rL[ 1 ] = gxL.y;
		rL[ 2 ] = 0.0f;
		rL[ 3 ] = 0.0f;
		qL = aL.solve( rL, &okL );
		if( !okL ) return FLT_MAX;
		const float len1L = std::sqrt( qL[ 2 ] * qL[ 2 ] + qL[ 3 ] * qL[ 3 ] );
		const float hL1 = len1L > 1e-8f ? 1.0f / len1L : 1.0f;
		const float cosPhiL = qL[ 2 ] * hL1, sinPhiL = qL[ 3 ] * hL1;
		float lenL = len1L;
		float cosPsiL = 1.0f, sinPsiL = 0.0f;
		if( std::fabs( cosPhiL ) > 0.1f )
		{
			const float s2L = sinPhiL * sinPhiL;
			const float a02L = gyL.y - sinPhiL * gxL.z, a03L = gyL.z + sinPhiL * gxL.y;
			const float a12L = -gxL.y - sinPhiL * gyL.z, a13L = -gxL.z + sinPhiL * gyL.y;
			const float a23L = mL.yz * ( 1.0f - s2L );
			setRow( aL, 0, sL, 0, a02L, a03L );
			setRow( aL, 1, 0, sL, a12L, a13L );
			setRow( aL, 2, a02L, a12L, mL.yy + s2L * mL.zz, a23L );
			setRow( aL, 3, a03L, a13L, a23L, mL.zz + s2L * mL.yy );
			rL[ 0 ] = -cosPhiL * gxL.x;
			rL[ 1 ] = -cosPhiL * gyL.x;
			rL[ 2 ] = cosPhiL * sinPhiL * mL.xz;
			rL[ 3 ] = -cosPhiL * sinPhiL * mL.xy;
			cL = cosPhiL * cosPhiL * mL.xx;
			qL = aL.solve( rL, &okL );
			if( !okL ) return FLT_MAX;
			const float len2L = std::sqrt( qL[ 2 ] * qL[ 2 ] + qL[ 3 ] * qL[ 3 ] );
			const float h2L = len2L > 1e-8f ? 1.0f / len2L : 1.0f;
			cosPsiL = qL[ 2 ] * h2L;
			sinPsiL = qL[ 3 ] * h2L;
			lenL = len2L;
		}
		const float scL = std::sqrt( qL[ 0 ] * qL[ 0 ] + qL[ 1 ] * qL[ 1 ] );
		const float hsL = scL > 1e-8f ? 1.0f / scL : 1.0f;
		const float cosAL = qL[ 0 ] * hsL, sinAL = qL[ 1 ] * hsL;
		const float kL = lenL * hsL;
		// Rz( alpha ) Ry( -phi ) Rx( -psi ), scaled
		ets_Float3DMat r2L( cosAL * cosPhiL, -sinAL * cosPsiL + cosAL * sinPhiL * sinPsiL, -cosAL * sinPhiL * cosPsiL - sinAL * sinPsiL,
		                    sinAL * cosPhiL, cosAL * cosPsiL + sinAL * sinPhiL * sinPsiL, cosAL * sinPsiL - sinAL * sinPhiL * cosPsiL,
		                    sinPhiL, -cosPhiL * sinPsiL, cosPhiL * cosPsiL );
		r2L *= kL;
		rigidA = r2L * rigidA;
		// the sums as if every m had been replaced by R2 m
		gxL = r2L * gxL;
		gyL = r2L * gyL;
		const ets_Float3DMat symL( mL.xx, mL.xy, mL.xz, mL.xy, mL.yy, mL.yz, mL.xz, mL.yz, mL.zz );
		const ets_Float3DMat r2TL( r2L.a11, r2L.a21, r2L.a31, r2L.a12, r2L.a22, r2L.a32, r2L.a13, r2L.a23, r2L.a33 );
		const ets_Float3DMat movedL = r2L * ( symL * r2TL );
		mL.xx = movedL.a11;
		mL.xy = movedL.a12;
		mL.xz = movedL.a13;
		mL.yy = movedL.a22;
		mL.yz = movedL.a23;
		mL.zz = movedL.a33;
	}
	return float( quadratic( aL, rL, qL, double( cL ) ) );
}

const vtp_Topology& vtp_TopologyFit::storedTopology( const char* sigA ) const
{
	if( topologyE.isEmpty() || !topologyE->isKindOf( vtp_classIdArrG[ vtp_Topology_ID & 0xFFF ] ) ) throw ert_Error( "%s:\ninvalid topology", sigA );
	return static_cast< const vtp_Topology& >( *topologyE.ptr() );
}

ets_Float3DMat vtp_TopologyFit::rigidMat( const vtp_Detection& detectionA ) const
{
	const vtp_Topology& tL = storedTopology( "ets_Float3DMat vtp_TopologyFit::rigidMat( const vtp_Detection& detectionA ) const" );
	ets_Float3DMat rigidL;
	fit( tL, detectionA, rigidIterationsE, rigidL );
	return rigidL;
}

ets_Float3DMat vtp_TopologyFit::rigidMat( const egp_SpatialGraph& graphA ) const
{
	vtp_Detection detectionL;
	detectionL.set( storedTopology( "ets_Float3DMat vtp_TopologyFit::rigidMat( const egp_SpatialGraph& graphA ) const" ).idArrE, graphA, defaultStdDevE );
	return rigidMat( detectionL );
}

void vtp_TopologyFit::process( const egp_SpatialGraph& graphA, ets_Float3DMat& outPoseMatA ) const
{
	ets_Float3DMat rL = rigidMat( graphA );
	const float dL = rL.det();
	if( dL > 0.0f ) rL *= float( std::pow( double( dL ), double( -0.333333f ) ) );
	outPoseMatA = rL;
}

float vtp_TopologyFit::fit( const vtp_Detection& detectionA, ets_Float3DMat& rigidA, egp_SpatialGraph& graphA )
{
	workTopologyE = storedTopology( "float vtp_TopologyFit::fit( const vtp_Detection& detectionA, ets_Float3DMat& rigidA, egp_SpatialGraph& graphA )" );
	fit( workTopologyE, detectionA, rigidIterationsE, rigidA );
	workTopologyE.transform( rigidA );
	ets_FloatVec pL;
	const float valueL = isotropicFitE ? isotropicFit( workTopologyE, detectionA, pL ) : fit( workTopologyE, detectionA, pL );
	// a singular isotropic system leaves the shape empty: the rotated mean stands in
	graphA = workTopologyE.graph( pL.size() == 3 * workTopologyE.nodeCount() ? pL : workTopologyE.posVecE );
	return valueL;
}
