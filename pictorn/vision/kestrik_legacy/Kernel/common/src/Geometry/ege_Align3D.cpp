#include <cmath>

#include "ege_Cluster2D.h"
#include "ege_Cluster3D.h"
#include "esm_StreamRef.h"
#include "est_Eigen.h"

namespace
{
	const float ege_TINY3 = 1e-20f;

	float ege_scaleOf( float sbA, float saA )
	{
		return std::fabs( saA ) < ege_TINY3 ? float( std::sqrt( double( sbA ) / 1e-20 ) ) : float( std::sqrt( double( sbA ) / double( saA ) ) );
	}

	float ege_component( const ets_Float3DVec& vA, int32 kA ) { return kA == 0 ? vA.x : ( kA == 1 ? vA.y : vA.z ); }

	ets_Float3DMat ege_toMat( const ets_FloatMat& mA )
	{
		ets_Float3DMat rL;
		rL.a11 = mA[ 0 ][ 0 ]; rL.a12 = mA[ 0 ][ 1 ]; rL.a13 = mA[ 0 ][ 2 ];
		rL.a21 = mA[ 1 ][ 0 ]; rL.a22 = mA[ 1 ][ 1 ]; rL.a23 = mA[ 1 ][ 2 ];
		rL.a31 = mA[ 2 ][ 0 ]; rL.a32 = mA[ 2 ][ 1 ]; rL.a33 = mA[ 2 ][ 2 ];
		return rL;
	}

	ets_Float3DMat ege_diag( float xA, float yA, float zA )
	{
		ets_Float3DMat rL;
		rL.toIdentity();
		rL.a11 = xA; rL.a22 = yA; rL.a33 = zA;
		return rL;
	}
}

ets_Float3DAlt ege_Cluster3D::alt( const ege_Cluster3D& clusterA, ets_AltType altTypeA ) const
{
	int32 nL = size();
	ets_Float3DAlt altL;
	altL.toIdentity();
	if( clusterA.size() != nL )
		throw ert_Error( "ets_Float3DAlt ege_Cluster3D::alt( const ege_Cluster3D& clusterA, ets_AltType altTypeA ) const: clusterA.size() = '%i' differs from size() = '%i' ",
		                 clusterA.size(), nL );
	ets_AltType typeL = altTypeA;
	if( nL == 3 && typeL == ets_LINEAR ) typeL = ets_RIGID;
	if( nL == 2 && ( typeL == ets_LINEAR || typeL == ets_RIGID ) ) typeL = ets_TRANS_SCALE;
	if( nL == 1 && ( typeL == ets_LINEAR || typeL == ets_RIGID || typeL == ets_TRANS_SCALE ) ) typeL = ets_TRANS;
	if( nL == 0 || typeL == ets_IDENTITY ) return altL;

	const ege_Cluster3D& pL = *this;
	const ege_Cluster3D& qL = clusterA;
	ets_Float3DVec cL = pL.center();
	ets_Float3DVec dL = qL.center();

	float sL = 1.0f;
	if( typeL == ets_TRANS_SCALE || typeL == ets_RIGID || typeL == ets_LINEAR )
	{
		float saL = 0.0f, sbL = 0.0f;
		for( int32 iL = 0; iL < nL; iL++ )
		{
			ets_Float3DVec aL = pL[ iL ] - cL;
			ets_Float3DVec bL = qL[ iL ] - dL;
			saL += aL * aL;
			sbL += bL * bL;
		}
		sL = ege_scaleOf( sbL, saL );
	}

	ets_Float3DMat mL;
	mL.toIdentity();
	switch( typeL )
	{
		case ets_TRANS:
			break;
		case ets_TRANS_SCALE:
			mL = ege_diag( sL, sL, sL );
			break;
		case ets_RIGID:
		case ets_LINEAR:
		{
			// cross moments b a^T and (for the linear fit) the moments a a^T
			ets_FloatMat hL( 3, 3 ), aaL( 3, 3 );
			hL.fill( 0.0f );
			aaL.fill( 0.0f );
			for( int32 iL = 0; iL < nL; iL++ )
			{
				ets_Float3DVec aL = pL[ iL ] - cL;
				ets_Float3DVec bL = qL[ iL ] - dL;
				for( int32 rL = 0; rL < 3; rL++ )
					for( int32 kL = 0; kL < 3; kL++ )
					{
						hL[ rL ][ kL ] += ege_component( bL, rL ) * ege_component( aL, kL );
						aaL[ rL ][ kL ] += ege_component( aL, rL ) * ege_component( aL, kL );
					}
			}
			if( typeL == ets_RIGID )
			{
				ets_FloatMat uL, vL;
				ebs_FloatArr wL;
				est_svdDecompose( hL, uL, wL, vL );
				mL = ege_toMat( uL * vL.transposed() );
				mL *= sL;
			}
			else
			{
				bool okL = false;
				aaL.invert( &okL );
				if( okL ) mL = ege_toMat( hL * aaL );
				else
				{
					esm_stdOut.write( "no success\n" );
					mL = ege_diag( sL, sL, sL );
				}
			}
			break;
		}
		case ets_TRANS_SCALE_XYZ:
		{
			float saL[ 3 ] = { 0.0f, 0.0f, 0.0f }, sbL[ 3 ] = { 0.0f, 0.0f, 0.0f };
			for( int32 iL = 0; iL < nL; iL++ )
			{
				ets_Float3DVec aL = pL[ iL ] - cL;
				ets_Float3DVec bL = qL[ iL ] - dL;
				for( int32 kL = 0; kL < 3; kL++ )
				{
					saL[ kL ] += ege_component( aL, kL ) * ege_component( aL, kL );
					sbL[ kL ] += ege_component( bL, kL ) * ege_component( bL, kL );
				}
			}
			mL = ege_diag( ege_scaleOf( sbL[ 0 ], saL[ 0 ] ), ege_scaleOf( sbL[ 1 ], saL[ 1 ] ), ege_scaleOf( sbL[ 2 ], saL[ 2 ] ) );
			break;
		}
		default:
			throw ert_Error( "ets_Float3DAlt ege_Cluster3D::alt( const ege_Cluster3D& clusterA, ets_AltType altTypeA ) const: altType '%s' is not handled",
			                 ets_string( typeL ).cStr() );
	}
	altL.set( dL - mL * cL, mL );
	return altL;
}

ets_Float3DAlt ege_rigidAlt( const ege_Cluster3D& srcA, const ege_Cluster2D& dstA )
{
	if( srcA.size() != dstA.size() )
		throw ert_Error( "%s:\ncluster-sizes differ", "ets_Float3DAlt ege_rigidAlt( const ege_Cluster3D& srcA, const ege_Cluster2D& dstA )" );
	int32 nL = srcA.size();
	ets_Float3DVec cL = srcA.center();
	ets_Float2DVec dL = dstA.center();

	float sxxL = 0.0f, sxyL = 0.0f, sxzL = 0.0f, syyL = 0.0f, syzL = 0.0f, szzL = 0.0f;
	ets_Float3DMat bL;
	bL *= 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		ets_Float3DVec aL = srcA[ iL ] - cL;
		ets_Float2DVec eL = dstA[ iL ] - dL;
		sxxL += aL.x * aL.x; sxyL += aL.x * aL.y; sxzL += aL.x * aL.z;
		syyL += aL.y * aL.y; syzL += aL.y * aL.z; szzL += aL.z * aL.z;
		bL.a11 += eL.x * aL.x; bL.a12 += eL.x * aL.y; bL.a13 += eL.x * aL.z;
		bL.a21 += eL.y * aL.x; bL.a22 += eL.y * aL.y; bL.a23 += eL.y * aL.z;
	}
	bL.a31 = bL.a32 = bL.a33 = 0.0f;
	if( szzL * 1e8f < sxxL + syyL )
	{
		// flat model: keep the moment matrix invertible
		szzL = 1.0f;
		sxzL = 0.0f;
		syzL = 0.0f;
	}
	ets_Float3DMat aL;
	aL.a11 = sxxL; aL.a12 = sxyL; aL.a13 = sxzL;
	aL.a21 = sxyL; aL.a22 = syyL; aL.a23 = syzL;
	aL.a31 = sxzL; aL.a32 = syzL; aL.a33 = szzL;
	ets_Float3DMat m0L = bL * aL.inverse();

	ets_Float3DVec r1L( m0L.a11, m0L.a12, m0L.a13 );
	ets_Float3DVec r2L( m0L.a21, m0L.a22, m0L.a23 );
	ets_Float3DVec uL = r1L + r2L;
	float u2L = uL * uL;
	if( u2L >= ege_TINY3 )
	{
		// the smaller root of k^2 - k + r1.r2 / |u|^2 = 0 makes the rows orthogonal
		double qL = 0.25 - double( r1L * r2L ) / double( u2L );
		float kL = float( 0.5 - std::sqrt( qL > 0.0 ? qL : 0.0 ) );
		ets_Float3DVec kuL = uL;
		kuL *= kL;
		r1L -= kuL;
		r2L -= kuL;
	}
	float fL = float( std::sqrt( ( r1L.norm2() + r2L.norm2() ) / 2.0 ) );
	if( r1L * r1L >= ege_TINY3 ) r1L.normalize();
	if( r2L * r2L >= ege_TINY3 ) r2L.normalize();
	ets_Float3DVec r3L = r1L.cross( r2L );

	ets_Float3DMat mL;
	mL.a11 = r1L.x; mL.a12 = r1L.y; mL.a13 = r1L.z;
	mL.a21 = r2L.x; mL.a22 = r2L.y; mL.a23 = r2L.z;
	mL.a31 = r3L.x; mL.a32 = r3L.y; mL.a33 = r3L.z;
	mL *= fL;
	ets_Float3DAlt altL;
	altL.set( ets_Float3DVec( dL.x, dL.y, 0.0f ) - mL * cL, mL );
	return altL;
}
