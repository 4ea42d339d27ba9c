#include "vfh_BitImgRelators.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "egp_Alignment.h"
#include "egp_SpatialGraph.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	template< class FieldA > void writeField( esm_OutStream& outA, const char* labelA, const FieldA& valueA )
	{
		if( outA.isText() ) outA.write( labelA );
		outA.write( valueA );
		if( outA.isText() ) outA.write( "\n" );
	}

	template< class FieldA > void readField( esm_InStream& inA, const char* labelA, FieldA& valueA )
	{
		if( inA.isText() ) inA.expect( labelA );
		inA.read( valueA );
	}

	const char* const rigidTypedSigG = "float vfh_BitImgRigid32Relator::sim( const vfh_BitImgCue& cue1A, const vfh_BitImgCue& cue2A ) const";
}

float vfh_displacementScore( const std::vector< int32 >& dxA, const std::vector< int32 >& dyA, int32 colsA, int32 rowsA, int32 maxDevA )
{
	const int32 nL = colsA * rowsA;
	if( nL <= 0 ) return 0.0f;
	std::vector< int32 > labelL( size_t( nL ), 0 );
	int32 nextL = 1;
	const int64 limitL = int64( maxDevA ) * maxDevA;
	auto pairL = [ & ]( int32 aA, int32 bA )
	{
		const int64 ddxL = int64( dxA[ size_t( aA ) ] ) - dxA[ size_t( bA ) ];
		const int64 ddyL = int64( dyA[ size_t( aA ) ] ) - dyA[ size_t( bA ) ];
		if( !( ddxL * ddxL + ddyL * ddyL < limitL ) ) return;
		int32& laL = labelL[ size_t( aA ) ];
		int32& lbL = labelL[ size_t( bA ) ];
		if( laL == 0 && lbL == 0 ) laL = lbL = nextL++;
		else if( laL == 0 ) laL = lbL;
		else if( lbL == 0 ) lbL = laL;
		else if( laL != lbL )
		{
			const int32 fromL = lbL, toL = laL;
			for( int32& lL : labelL )
				if( lL == fromL ) lL = toL;
		}
	};
	for( int32 rL = 0; rL < rowsA; rL++ )
		for( int32 cL = 0; cL + 1 < colsA; cL++ ) pairL( rL * colsA + cL, rL * colsA + cL + 1 );
	for( int32 rL = 0; rL + 1 < rowsA; rL++ )
		for( int32 cL = 0; cL < colsA; cL++ ) pairL( rL * colsA + cL, ( rL + 1 ) * colsA + cL );
	std::sort( labelL.begin(), labelL.end(), std::greater< int32 >() );
	int32 totalL = 0;
	for( size_t iL = 0; iL < labelL.size() && labelL[ iL ] != 0; )
	{
		size_t jL = iL;
		while( jL < labelL.size() && labelL[ jL ] == labelL[ iL ] ) jL++;
		const int32 kL = int32( jL - iL );
		if( kL > 2 ) totalL += kL - 2;
		iL = jL;
	}
	const float sL = float( totalL ) / float( nL );
	return sL > 1.0f ? 1.0f : sL;
}

// ---------------------------------------------------------------- patches at graph nodes

const ebs_ClassId& vfh_BitImgRelator::classId() const { return vfh_cid( vfh_BitImgRelator_ID ); }

vfh_BitImgRelator& vfh_BitImgRelator::operator=( const vfh_BitImgRelator& relA )
{
	if( &relA == this ) return *this;
	patchWidthE = relA.patchWidthE;
	searchWidthE = relA.searchWidthE;
	maxDevE = relA.maxDevE;
	refGraphE = relA.refGraphE;
	patchBitE = relA.patchBitE;
	colsE = relA.colsE;
	return *this;
}

ebs_Object& vfh_BitImgRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfh_BitImgRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfh_BitImgRelator& >( objectA ) );
}

esm_OutStream& vfh_BitImgRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writeField( outA, "patch width =  ", patchWidthE );
	writeField( outA, "search width = ", searchWidthE );
	writeField( outA, "max dev =      ", maxDevE );
	if( outA.isText() ) outA.write( "ref graph =    " );
	refGraphE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	writeField( outA, "patch bit =    ", patchBitE );
	writeField( outA, "cols =         ", colsE );
	return outA;
}

esm_InStream& vfh_BitImgRelator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vfh_BitImgRelator relL;
	readField( inA, "patch width =", relL.patchWidthE );
	readField( inA, "search width =", relL.searchWidthE );
	readField( inA, "max dev =", relL.maxDevE );
	if( inA.isText() ) inA.expect( "ref graph =" );
	relL.refGraphE.read( inA );
	readField( inA, "patch bit =", relL.patchBitE );
	readField( inA, "cols =", relL.colsE );
	operator=( relL );
	return inA;
}

float vfh_BitImgRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	const char* sigL = "float vfh_BitImgRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const";
	const ebs_ClassId& cidL = vfh_cid( vfh_BitImgCue_ID );
	if( !cue1A.isKindOf( cidL ) || !cue2A.isKindOf( cidL ) ) throw ert_Error( "%s: cues must be vfh_BitImgCue", sigL );
	if( patchWidthE != 32 && patchWidthE != 16 ) throw ert_Error( "%s:\npatch width %i is not supported", sigL, patchWidthE );
	const vfh_BitImgCue& c1L = static_cast< const vfh_BitImgCue& >( cue1A );
	const vfh_BitImgCue& c2L = static_cast< const vfh_BitImgCue& >( cue2A );
	const ebs_Object* refObjL = refGraphE.ptr();
	const ebs_Object* faceObjL = c1L.refGraphE.ptr();
	if( refObjL == nullptr || faceObjL == nullptr || !refObjL->isKindOf( egp_SpatialGraph().classId() ) || !faceObjL->isKindOf( egp_SpatialGraph().classId() ) )
		throw ert_Error( "%s:\nreference graph or graph of cue 1 missing", sigL );
	egp_SpatialGraph graphL = static_cast< const egp_SpatialGraph& >( *refObjL );
	const ege_RBFMap2D mapL = egp_rbfMap2D( graphL, static_cast< const egp_SpatialGraph& >( *faceObjL ), ets_RIGID_MIRROR, ege_RBF_THIN_PLATE_SPLINE );
	std::vector< int32 > pxL, pyL;
	for( int32 iL = 0; iL < graphL.nodeCount(); iL++ )
	{
		const egp_SpatialNode& nL = graphL.node( iL );
		if( patchBitE != -1 && ( patchBitE < 0 || patchBitE > 31 || ( uint32( nL.groupBFE ) & ( 1u << patchBitE ) ) == 0 ) ) continue;
		ets_Float2DVec outL;
		mapL.map( ets_Float2DVec( nL.posE.x, nL.posE.y ), outL );
		pxL.push_back( int32( outL.x ) );
		pyL.push_back( int32( outL.y ) );
	}
	const int32 countL = int32( pxL.size() );
	if( colsE <= 0 || countL % colsE != 0 ) throw ert_Error( "%s:\ncols, rows mismatch", sigL );
	const int32 rowsL = countL / colsE;
	const int32 mL = ( searchWidthE + patchWidthE ) / 2;
	const int32 wL = c1L.bitWidth(), hL = c1L.rows();
	std::vector< int32 > dxL( size_t( countL ), 0 ), dyL( size_t( countL ), 0 );
	uint32 patchL[ 32 ];
	for( int32 iL = 0; iL < countL; iL++ )
	{
		int32 xL = std::min( pxL[ size_t( iL ) ], wL - mL - 1 );
		int32 yL = std::min( pyL[ size_t( iL ) ], hL - mL - 1 );
		xL = std::max( xL, mL + 1 );
		yL = std::max( yL, mL + 1 );
		const int32 qxL = xL - patchWidthE / 2, qyL = yL - patchWidthE / 2;
		int32 bxL = qxL, byL = qyL;
		if( patchWidthE == 32 )
		{
			c1L.getPatch32( qxL, qyL, patchL );
			c2L.bestMatch32( qxL - searchWidthE / 2, qyL - searchWidthE / 2, searchWidthE, searchWidthE, patchL, bxL, byL );
		}
		else
		{
			c1L.getPatch16( qxL, qyL, patchL );
			c2L.bestMatch16( qxL - searchWidthE / 2, qyL - searchWidthE / 2, searchWidthE, searchWidthE, patchL, bxL, byL );
		}
		dxL[ size_t( iL ) ] = bxL - qxL;
		dyL[ size_t( iL ) ] = byL - qyL;
	}
	return vfh_displacementScore( dxL, dyL, colsE, rowsL, maxDevE );
}

// ---------------------------------------------------------------- fixed block grid

const ebs_ClassId& vfh_BitImgRigid32Relator::classId() const { return vfh_cid( vfh_BitImgRigid32Relator_ID ); }

vfh_BitImgRigid32Relator& vfh_BitImgRigid32Relator::operator=( const vfh_BitImgRigid32Relator& relA )
{
	if( &relA == this ) return *this;
	xbE = relA.xbE;
	ybE = relA.ybE;
	colsE = relA.colsE;
	rowsE = relA.rowsE;
	maxDevE = relA.maxDevE;
	symmetricE = relA.symmetricE;
	return *this;
}

ebs_Object& vfh_BitImgRigid32Relator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfh_BitImgRigid32Relator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfh_BitImgRigid32Relator& >( objectA ) );
}

esm_OutStream& vfh_BitImgRigid32Relator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	writeField( outA, "xb =        ", xbE );
	writeField( outA, "yb =        ", ybE );
	writeField( outA, "cols =      ", colsE );
	writeField( outA, "rows =      ", rowsE );
	writeField( outA, "max dev =   ", maxDevE );
	writeField( outA, "symmetric = ", symmetricE );
	return outA;
}

esm_InStream& vfh_BitImgRigid32Relator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	vfh_BitImgRigid32Relator relL;
	readField( inA, "xb =", relL.xbE );
	readField( inA, "yb =", relL.ybE );
	readField( inA, "cols =", relL.colsE );
	readField( inA, "rows =", relL.rowsE );
	readField( inA, "max dev =", relL.maxDevE );
	if( versionL >= 101 ) readField( inA, "symmetric =", relL.symmetricE );
	operator=( relL );
	return inA;
}

float vfh_BitImgRigid32Relator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	const ebs_ClassId& cidL = vfh_cid( vfh_BitImgCue_ID );
	if( !cue1A.isKindOf( cidL ) || !cue2A.isKindOf( cidL ) )
		throw ert_Error( "%s: cues must be vfh_BitImgCue", "float vfh_BitImgRigid32Relator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const" );
	const vfh_BitImgCue& aL = static_cast< const vfh_BitImgCue& >( cue1A );
	const vfh_BitImgCue& bL = static_cast< const vfh_BitImgCue& >( cue2A );
	if( !symmetricE ) return sim( aL, bL );
	return 0.5f * ( sim( aL, bL ) + sim( bL, aL ) );
}

float vfh_BitImgRigid32Relator::sim( const vfh_BitImgCue& cue1A, const vfh_BitImgCue& cue2A ) const
{
	const int32 wL = cue1A.rowWords(), hL = cue1A.rows();
	if( cue2A.rowWords() != wL || cue2A.rows() != hL ) throw ert_Error( "%s: cues have different size", rigidTypedSigG );
	if( xbE < 1 || colsE < 0 || int64( xbE ) + colsE + 1 > wL )
		throw ert_Error( "%s: grid does not fit into image: xb = %i, cols = %i, width = %i", rigidTypedSigG, xbE, colsE, wL );
	if( ybE < 1 || rowsE < 0 || ( int64( ybE ) + rowsE + 1 ) * 32 > hL )
		throw ert_Error( "%s: grid does not fit into image: yb = %i, rows = %i, height = %i", rigidTypedSigG, ybE, rowsE, hL );
	const uint32* aL = reinterpret_cast< const uint32* >( cue1A.imageE.data() );
	const uint32* bL = reinterpret_cast< const uint32* >( cue2A.imageE.data() );
	const int32 nL = colsE * rowsE;
	std::vector< int32 > dxL( size_t( nL ), 0 ), dyL( size_t( nL ), 0 );
	for( int32 rL = 0; rL < rowsE; rL++ )
	{
		for( int32 cL = 0; cL < colsE; cL++ )
		{
			const int32 colL = xbE + cL, row0L = ( ybE + rL ) * 32;
			// the three words around the block column of b, as 96-bit rows, for the 96 rows around it
			uint32 bestL = 0xFFFFFFFFu;
			int32 bdxL = 0, bdyL = 0;
			for( int32 dxS = -32; dxS <= 32; dxS++ )
			{
				for( int32 dyS = -32; dyS <= 32; dyS++ )
				{
					uint32 dL = 0;
					for( int32 iL = 0; iL < 32; iL++ )
					{
						const uint32* rowL = bL + int64( row0L + dyS + iL ) * wL;
						// bits x .. x + 31 of b's row, x = 32 col + dx
						const uint64 loL = uint64( rowL[ colL - 1 ] ) | ( uint64( rowL[ colL ] ) << 32 );
						const uint64 hiL = uint64( rowL[ colL ] ) | ( uint64( rowL[ colL + 1 ] ) << 32 );
						const uint32 vL = dxS < 0 ? uint32( loL >> ( 32 + dxS ) ) : uint32( hiL >> dxS );
						dL += uint32( std::popcount( vL ^ aL[ int64( row0L + iL ) * wL + colL ] ) );
					}
					if( dL < bestL )
					{
						bestL = dL;
						bdxL = dxS;
						bdyL = dyS;
					}
				}
			}
			dxL[ size_t( rL * colsE + cL ) ] = bdxL;
			dyL[ size_t( rL * colsE + cL ) ] = bdyL;
		}
	}
	return vfh_displacementScore( dxL, dyL, colsE, rowsE, maxDevE );
}
