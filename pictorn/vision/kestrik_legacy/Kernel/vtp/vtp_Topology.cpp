#include "vtp_Topology.h"

#include <cmath>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_BraceFields.h"
#include "vtp_Init.h"

namespace
{
	const int32 vtp_TOPOLOGY_VERSION = 100;
	const int32 vtp_DETECTION_VERSION = 100;

	/** a symmetric 3x3 matrix from its upper triangle */
	ets_Float3DMat pairMat( const float* pA ) { return ets_Float3DMat( pA[ 0 ], pA[ 1 ], pA[ 2 ], pA[ 1 ], pA[ 3 ], pA[ 4 ], pA[ 2 ], pA[ 4 ], pA[ 5 ] ); }

	ets_Float3DMat transposed( const ets_Float3DMat& mA ) { return ets_Float3DMat( mA.a11, mA.a21, mA.a31, mA.a12, mA.a22, mA.a32, mA.a13, mA.a23, mA.a33 ); }

	ets_Float3DVec position( const ets_FloatVec& pA, int32 iA ) { return ets_Float3DVec( pA[ 3 * iA ], pA[ 3 * iA + 1 ], pA[ 3 * iA + 2 ] ); }

	/** calls fA( i, j, pair floats ) for every pair in stored order */
	template< class F > void forPairs( const vtp_Topology& tA, F fA )
	{
		const int32 nL = tA.nodeCount();
		const float* pL = tA.precVecE.data();
		for( int32 iL = 1; iL < nL; iL++ )
			for( int32 jL = 0; jL < iL; jL++, pL += 6 ) fA( iL, jL, pL );
	}

	std::vector< vcf_braces::Field > topologyFields( vtp_Topology& tA )
	{
		return { vcf_braces::member( "id arr", tA.idArrE ), vcf_braces::member( "pos vec", tA.posVecE ), vcf_braces::member( "prec vec", tA.precVecE ) };
	}

	std::vector< vcf_braces::Field > detectionFields( vtp_Detection& dA )
	{
		return { vcf_braces::member( "id arr", dA.idArrE ), vcf_braces::member( "det arr", dA.detArrE ), vcf_braces::value( "detections", dA.detectionsE ),
		         vcf_braces::value( "positions", dA.positionsE ) };
	}

	/** Ainv^T P Ainv of a symmetric 2x2 precision stored as (p11, p12, p22) */
	void transformPrecision( const ets_Float2DMat& invA, float* pA )
	{
		const float p11L = pA[ 0 ], p12L = pA[ 1 ], p22L = pA[ 2 ];
		// P Ainv
		const float m11L = p11L * invA.a11 + p12L * invA.a21, m12L = p11L * invA.a12 + p12L * invA.a22;
		const float m21L = p12L * invA.a11 + p22L * invA.a21, m22L = p12L * invA.a12 + p22L * invA.a22;
		pA[ 0 ] = invA.a11 * m11L + invA.a21 * m21L;
		pA[ 1 ] = invA.a11 * m12L + invA.a21 * m22L;
		pA[ 2 ] = invA.a12 * m12L + invA.a22 * m22L;
	}
}

// ---------------------------------------------------------------- vtp_Topology

vtp_Topology::vtp_Topology( const vtp_Topology& topologyA ) : ert_RefCounter(), ebs_Object() { operator=( topologyA ); }

const ebs_ClassId& vtp_Topology::classId() const { return vtp_classIdArrG[ vtp_Topology_ID & 0xFFF ]; }

ebs_Object& vtp_Topology::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( vtp_classIdArrG[ vtp_Topology_ID & 0xFFF ] ) )
		ebs_throwCannotConvert( "ebs_Object& vtp_Topology::operator=( const ebs_Object& objectA ) ", objectA, vtp_classIdArrG[ vtp_Topology_ID & 0xFFF ] );
	return operator=( static_cast< const vtp_Topology& >( objectA ) );
}

vtp_Topology& vtp_Topology::operator=( const vtp_Topology& topologyA )
{
	if( &topologyA == this ) return *this;
	idArrE = topologyA.idArrE;
	posVecE = topologyA.posVecE;
	precVecE = topologyA.precVecE;
	return *this;
}

bool vtp_Topology::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( vtp_classIdArrG[ vtp_Topology_ID & 0xFFF ] ) ) return false;
	const vtp_Topology& tL = static_cast< const vtp_Topology& >( objectA );
	return idArrE.isEqual( tL.idArrE ) && posVecE.isEqual( tL.posVecE ) && precVecE.isEqual( tL.precVecE );
}

esm_OutStream& vtp_Topology::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vtp_TOPOLOGY_VERSION, true );
	vcf_braces::write( outA, topologyFields( const_cast< vtp_Topology& >( *this ) ), 11 );
	return outA;
}

esm_InStream& vtp_Topology::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), vtp_TOPOLOGY_VERSION, true );
	vtp_Topology tL;
	vcf_braces::read( inA, topologyFields( tL ) );
	tL.checkConsistency( "esm_InStream& vtp_Topology::read( esm_InStream& inA )" );
	operator=( tL );
	return inA;
}

void vtp_Topology::checkConsistency( const char* sigA ) const
{
	const int64 nL = idArrE.size();
	if( posVecE.size() != 3 * nL ) throw ert_Error( "%s:\n%i ids need %i mean coordinates, not %i", sigA, int32( nL ), int32( 3 * nL ), posVecE.size() );
	if( precVecE.size() != 3 * nL * ( nL > 0 ? nL - 1 : 0 ) )
		throw ert_Error( "%s:\n%i ids need %i pair floats, not %i", sigA, int32( nL ), int32( 3 * nL * ( nL > 0 ? nL - 1 : 0 ) ), precVecE.size() );
}

int32 vtp_Topology::nodeIndex( int32 idA ) const
{
	const int32 iL = idArrE.index( idA );
	return iL < idArrE.size() ? iL : -1;
}

float vtp_Topology::error( const ets_FloatVec& pA ) const
{
	if( pA.size() != 3 * nodeCount() ) throw ert_Error( "%s:\npA has incorrect size", "float vtp_Topology::error( const ets_FloatVec& pA ) const" );
	double sumL = 0.0;
	forPairs( *this, [ & ]( int32 iA, int32 jA, const float* qA )
	{
		const float dxL = ( pA[ 3 * iA ] - posVecE[ 3 * iA ] ) - ( pA[ 3 * jA ] - posVecE[ 3 * jA ] );
		const float dyL = ( pA[ 3 * iA + 1 ] - posVecE[ 3 * iA + 1 ] ) - ( pA[ 3 * jA + 1 ] - posVecE[ 3 * jA + 1 ] );
		const float dzL = ( pA[ 3 * iA + 2 ] - posVecE[ 3 * iA + 2 ] ) - ( pA[ 3 * jA + 2 ] - posVecE[ 3 * jA + 2 ] );
		const float eL = qA[ 0 ] * dxL * dxL + qA[ 3 ] * dyL * dyL + qA[ 5 ] * dzL * dzL + 2.0f * ( qA[ 1 ] * dxL * dyL + qA[ 2 ] * dxL * dzL + qA[ 4 ] * dyL * dzL );
		sumL += double( eL );
	} );
	return float( sumL );
}

void vtp_Topology::scale( const vde_RefDistance& refDistanceA )
{
	const char* const sigL = "void vtp_Topology::scale( const vde_RefDistance& refDistanceA )";
	const int32 i1L = nodeIndex( refDistanceA.id1E ), i2L = nodeIndex( refDistanceA.id2E );
	if( i1L < 0 || i2L < 0 ) throw ert_Error( "%s:\nrefernce nodes (%i,%i) not found", sigL, refDistanceA.id1E, refDistanceA.id2E );
	const float dL = float( ( position( posVecE, i1L ) - position( posVecE, i2L ) ).norm() );
	// coinciding nodes would give an infinite scale
	if( !( dL > 0.0f ) ) throw ert_Error( "%s:\nreference nodes (%i,%i) coincide", sigL, refDistanceA.id1E, refDistanceA.id2E );
	const float sL = refDistanceA.valueE / dL;
	transform( ets_Float3DMat( sL, 0, 0, 0, sL, 0, 0, 0, sL ) );
}

void vtp_Topology::transform( const ets_Float3DMat& matA )
{
	for( int32 iL = 0; iL < nodeCount(); iL++ )
	{
		const ets_Float3DVec pL = matA * position( posVecE, iL );
		posVecE[ 3 * iL ] = pL.x;
		posVecE[ 3 * iL + 1 ] = pL.y;
		posVecE[ 3 * iL + 2 ] = pL.z;
	}
	const ets_Float3DMat invL = matA.inverse();
	const ets_Float3DMat invTL = transposed( invL );
	float* qL = precVecE.data();
	for( int32 kL = 0; kL + 6 <= precVecE.size(); kL += 6 )
	{
		const ets_Float3DMat mL = invTL * ( pairMat( qL + kL ) * invL );
		qL[ kL ] = mL.a11;
		qL[ kL + 1 ] = mL.a12;
		qL[ kL + 2 ] = mL.a13;
		qL[ kL + 3 ] = mL.a22;
		qL[ kL + 4 ] = mL.a23;
		qL[ kL + 5 ] = mL.a33;
	}
}

void vtp_Topology::precisionMat( ets_FloatMat& matA ) const
{
	const int32 nL = 3 * nodeCount();
	matA.size( nL, nL );
	matA.fill( 0.0f );
	forPairs( *this, [ & ]( int32 iA, int32 jA, const float* qA )
	{
		const float mL[ 3 ][ 3 ] = { { qA[ 0 ], qA[ 1 ], qA[ 2 ] }, { qA[ 1 ], qA[ 3 ], qA[ 4 ] }, { qA[ 2 ], qA[ 4 ], qA[ 5 ] } };
		for( int32 rL = 0; rL < 3; rL++ )
			for( int32 cL = 0; cL < 3; cL++ )
			{
				matA[ 3 * iA + rL ][ 3 * jA + cL ] = -mL[ rL ][ cL ];
				matA[ 3 * jA + rL ][ 3 * iA + cL ] = -mL[ rL ][ cL ];
				matA[ 3 * iA + rL ][ 3 * iA + cL ] += mL[ rL ][ cL ];
				matA[ 3 * jA + rL ][ 3 * jA + cL ] += mL[ rL ][ cL ];
			}
	} );
}

void vtp_Topology::precisionVec( ets_FloatVec& vecA ) const
{
	vecA.size( 3 * nodeCount() );
	vecA.fill( 0.0f );
	forPairs( *this, [ & ]( int32 iA, int32 jA, const float* qA )
	{
		const ets_Float3DVec dL = pairMat( qA ) * ( position( posVecE, iA ) - position( posVecE, jA ) );
		vecA[ 3 * iA ] += dL.x;
		vecA[ 3 * iA + 1 ] += dL.y;
		vecA[ 3 * iA + 2 ] += dL.z;
		vecA[ 3 * jA ] -= dL.x;
		vecA[ 3 * jA + 1 ] -= dL.y;
		vecA[ 3 * jA + 2 ] -= dL.z;
	} );
}

void vtp_Topology::isotropicPrecisionMat( ets_FloatMat& matA ) const
{
	const int32 nL = nodeCount();
	matA.size( nL, nL );
	matA.fill( 0.0f );
	forPairs( *this, [ & ]( int32 iA, int32 jA, const float* qA )
	{
		const float wL = ( qA[ 0 ] + qA[ 3 ] + qA[ 5 ] ) * 0.33333334f;
		matA[ iA ][ jA ] = -wL;
		matA[ jA ][ iA ] = -wL;
		matA[ iA ][ iA ] += wL;
		matA[ jA ][ jA ] += wL;
	} );
}

void vtp_Topology::isotropicPrecisionVecs( ets_FloatVec& xA, ets_FloatVec& yA, ets_FloatVec& zA ) const
{
	const int32 nL = nodeCount();
	for( ets_FloatVec* vL : { &xA, &yA, &zA } )
	{
		vL->size( nL );
		vL->fill( 0.0f );
	}
	forPairs( *this, [ & ]( int32 iA, int32 jA, const float* qA )
	{
		const float wL = ( qA[ 0 ] + qA[ 3 ] + qA[ 5 ] ) * 0.33333334f;
		ets_Float3DVec dL = position( posVecE, iA ) - position( posVecE, jA );
		dL *= wL;
		xA[ iA ] += dL.x;
		yA[ iA ] += dL.y;
		zA[ iA ] += dL.z;
		xA[ jA ] -= dL.x;
		yA[ jA ] -= dL.y;
		zA[ jA ] -= dL.z;
	} );
}

egp_SpatialGraph vtp_Topology::graph() const { return graph( posVecE ); }

egp_SpatialGraph vtp_Topology::graph( const ets_FloatVec& pA ) const
{
	if( pA.size() != 3 * nodeCount() )
		throw ert_Error( "%s:\npA has incorrect size", "egp_SpatialGraph vtp_Topology::graph( const ets_FloatVec& pA ) const" );
	egp_SpatialGraph gL;
	for( int32 iL = 0; iL < nodeCount(); iL++ )
	{
		egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
		nL.idE = idArrE[ iL ];
		nL.posE = position( pA, iL );
	}
	return gL;
}

// ---------------------------------------------------------------- vtp_Detection

vtp_Detection::vtp_Detection( const vtp_Detection& detectionA ) : ert_RefCounter(), ebs_Object() { operator=( detectionA ); }

const ebs_ClassId& vtp_Detection::classId() const { return vtp_classIdArrG[ vtp_Detection_ID & 0xFFF ]; }

ebs_Object& vtp_Detection::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( vtp_classIdArrG[ vtp_Detection_ID & 0xFFF ] ) )
		ebs_throwCannotConvert( "ebs_Object& vtp_Detection::operator=( const ebs_Object& objectA ) ", objectA, vtp_classIdArrG[ vtp_Detection_ID & 0xFFF ] );
	return operator=( static_cast< const vtp_Detection& >( objectA ) );
}

vtp_Detection& vtp_Detection::operator=( const vtp_Detection& detectionA )
{
	if( &detectionA == this ) return *this;
	idArrE = detectionA.idArrE;
	detArrE = detectionA.detArrE;
	detectionsE = detectionA.detectionsE;
	positionsE = detectionA.positionsE;
	return *this;
}

bool vtp_Detection::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( vtp_classIdArrG[ vtp_Detection_ID & 0xFFF ] ) ) return false;
	const vtp_Detection& dL = static_cast< const vtp_Detection& >( objectA );
	return idArrE.isEqual( dL.idArrE ) && detArrE == dL.detArrE && detectionsE == dL.detectionsE && positionsE == dL.positionsE;
}

esm_OutStream& vtp_Detection::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vtp_DETECTION_VERSION, true );
	vcf_braces::write( outA, detectionFields( const_cast< vtp_Detection& >( *this ) ), 13 );
	return outA;
}

esm_InStream& vtp_Detection::read( esm_InStream& inA )
{
	const char* const sigL = "esm_InStream& vtp_Detection::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), vtp_DETECTION_VERSION, true );
	vtp_Detection dL;
	vcf_braces::read( inA, detectionFields( dL ) );
	if( dL.detArrE.size() != dL.idArrE.size() ) throw ert_Error( "%s:\n%i ids but %i record lists", sigL, dL.idArrE.size(), dL.detArrE.size() );
	int32 recordsL = 0, usedL = 0;
	for( int32 iL = 0; iL < dL.detArrE.size(); iL++ )
	{
		const int32 sL = dL.detArrE[ iL ].size();
		if( sL % 5 != 0 ) throw ert_Error( "%s:\nthe record list of node %i holds %i floats, not a multiple of 5", sigL, iL, sL );
		recordsL += sL / 5;
		usedL += sL > 0 ? 1 : 0;
	}
	if( dL.detectionsE != recordsL || dL.positionsE != usedL )
		throw ert_Error( "%s:\ncounters %i and %i do not match the %i records of %i nodes", sigL, dL.detectionsE, dL.positionsE, recordsL, usedL );
	operator=( dL );
	return inA;
}

void vtp_Detection::init( const ebs_IntArr& idArrA )
{
	idArrE = idArrA;
	detArrE.size( idArrA.size() );
	for( int32 iL = 0; iL < detArrE.size(); iL++ ) detArrE[ iL ].size( 0 );
	detectionsE = 0;
	positionsE = 0;
}

void vtp_Detection::reset()
{
	for( int32 iL = 0; iL < detArrE.size(); iL++ ) detArrE[ iL ].size( 0 );
	detectionsE = 0;
	positionsE = 0;
}

void vtp_Detection::add( int32 indexA, float xA, float yA, float p11A, float p12A, float p22A )
{
	if( indexA < 0 || indexA >= detArrE.size() )
		throw ert_Error( "%s:\nnode index %i outside [0, %i)", "void vtp_Detection::add( int32 indexA, float xA, float yA, float p11A, float p12A, float p22A )", indexA,
		                 detArrE.size() );
	ets_FloatVec& lL = detArrE[ indexA ];
	if( lL.size() == 0 ) positionsE++;
	detectionsE++;
	for( float vL : { xA, yA, p11A, p12A, p22A } ) lL.append( vL );
}

void vtp_Detection::addCovariance( int32 indexA, float xA, float yA, float c11A, float c12A, float c22A )
{
	const float detL = c11A * c22A - c12A * c12A;
	if( detL == 0.0f ) return;
	const float iL = 1.0f / detL;
	add( indexA, xA, yA, c22A * iL, -c12A * iL, c11A * iL );
}

void vtp_Detection::remove( int32 idA )
{
	const int32 iL = idArrE.index( idA );
	if( iL >= idArrE.size() || iL >= detArrE.size() ) return;
	const int32 kL = detArrE[ iL ].size();
	detArrE[ iL ].size( 0 );
	if( kL >= 1 ) positionsE--;
	detectionsE -= kL / 5;
}

void vtp_Detection::set( const ebs_IntArr& idArrA, const egp_SpatialGraph& graphA, float stdDevA )
{
	init( idArrA );
	const float pL = stdDevA > 0.0f ? 1.0f / ( stdDevA * stdDevA ) : 0.0f;
	for( int32 nL = 0; nL < graphA.nodeCount(); nL++ )
	{
		const egp_SpatialNode& gL = graphA.node( nL );
		const int32 iL = idArrE.index( gL.idE );
		if( iL < idArrE.size() ) add( iL, gL.posE.x, gL.posE.y, pL, 0.0f, pL );
	}
}

void vtp_Detection::transform( const ets_Float2DAlt& altA )
{
	ets_Float2DMat invL = altA.mat;
	invL.invert();
	for( int32 iL = 0; iL < detArrE.size(); iL++ )
	{
		float* rL = detArrE[ iL ].data();
		for( int32 kL = 0; kL + 5 <= detArrE[ iL ].size(); kL += 5 )
		{
			const ets_Float2DVec pL = altA * ets_Float2DVec( rL[ kL ], rL[ kL + 1 ] );
			rL[ kL ] = pL.x;
			rL[ kL + 1 ] = pL.y;
			transformPrecision( invL, rL + kL + 2 );
		}
	}
}

void vtp_Detection::addPrecisionMat( ets_FloatMat& matA ) const
{
	for( int32 iL = 0; iL < detArrE.size(); iL++ )
	{
		float s11L = 0, s12L = 0, s22L = 0;
		const float* rL = detArrE[ iL ].data();
		for( int32 kL = 0; kL + 5 <= detArrE[ iL ].size(); kL += 5 )
		{
			s11L += rL[ kL + 2 ];
			s12L += rL[ kL + 3 ];
			s22L += rL[ kL + 4 ];
		}
		matA[ 3 * iL ][ 3 * iL ] += s11L;
		matA[ 3 * iL ][ 3 * iL + 1 ] += s12L;
		matA[ 3 * iL + 1 ][ 3 * iL ] += s12L;
		matA[ 3 * iL + 1 ][ 3 * iL + 1 ] += s22L;
	}
}

void vtp_Detection::addPrecisionVec( ets_FloatVec& vecA ) const
{
	for( int32 iL = 0; iL < detArrE.size(); iL++ )
	{
		float bxL = 0, byL = 0;
		const float* rL = detArrE[ iL ].data();
		for( int32 kL = 0; kL + 5 <= detArrE[ iL ].size(); kL += 5 )
		{
			bxL += rL[ kL + 2 ] * rL[ kL ] + rL[ kL + 3 ] * rL[ kL + 1 ];
			byL += rL[ kL + 3 ] * rL[ kL ] + rL[ kL + 4 ] * rL[ kL + 1 ];
		}
		vecA[ 3 * iL ] += bxL;
		vecA[ 3 * iL + 1 ] += byL;
	}
}

void vtp_Detection::addIsotropicMat( ets_FloatMat& matA ) const
{
	for( int32 iL = 0; iL < detArrE.size(); iL++ )
	{
		float sL = 0;
		const float* rL = detArrE[ iL ].data();
		for( int32 kL = 0; kL + 5 <= detArrE[ iL ].size(); kL += 5 ) sL += rL[ kL + 2 ] + rL[ kL + 4 ];
		matA[ iL ][ iL ] = float( double( matA[ iL ][ iL ] ) + 0.5 * double( sL ) );
	}
}

void vtp_Detection::isotropicVecs( ets_FloatVec& xA, ets_FloatVec& yA ) const
{
	const int32 nL = detArrE.size();
	xA.size( nL );
	yA.size( nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		float sxL = 0, syL = 0;
		const float* rL = detArrE[ iL ].data();
		for( int32 kL = 0; kL + 5 <= detArrE[ iL ].size(); kL += 5 )
		{
			const float wL = ( rL[ kL + 2 ] + rL[ kL + 4 ] ) * 0.5f;
			sxL += wL * rL[ kL ];
			syL += wL * rL[ kL + 1 ];
		}
		xA[ iL ] = sxL;
		yA[ iL ] = syL;
	}
}
