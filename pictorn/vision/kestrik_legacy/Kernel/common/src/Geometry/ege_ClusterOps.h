#ifndef EGE_CLUSTEROPS_H
#define EGE_CLUSTEROPS_H

// Point operations shared by the 2-D and 3-D clusters. C is the cluster class (its
// virtual size( int32 ) keeps the per-point data of derived clusters in step), V its point.

#include "ebs_Arrays.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

template< class C > void ege_copyPoints( C& dstA, const C& srcA )
{
	if( &dstA == &srcA ) return;
	dstA.size( srcA.size() );
	for( int32 iL = 0; iL < srcA.size(); iL++ ) dstA[ iL ] = srcA[ iL ];
}

template< class C > bool ege_samePoints( const C& aA, const C& bA )
{
	if( aA.size() != bA.size() ) return false;
	for( int32 iL = 0; iL < aA.size(); iL++ )
		if( !( aA[ iL ] == bA[ iL ] ) ) return false;
	return true;
}

/** the count and the points: in text "size = n" and one point per line */
template< class C > void ege_writePoints( esm_OutStream& outA, const C& cA )
{
	if( outA.isText() ) outA.write( "size = " );
	outA.write( cA.size() );
	if( outA.isText() ) outA.write( "\n" );
	for( int32 iL = 0; iL < cA.size(); iL++ )
	{
		cA[ iL ].write( outA );
		if( outA.isText() ) outA.write( "\n" );
	}
}

/** the counterpart of ege_writePoints; the count is checked against the bytes left */
template< class C > void ege_readPoints( esm_InStream& inA, C& cA, int32 textBytesA, int32 binaryBytesA, const char* signatureA )
{
	if( inA.isText() ) inA.expect( "size =" );
	int32 nL = ebs_readCount( inA, inA.isText() ? textBytesA : binaryBytesA, signatureA );
	cA.size( nL );
	for( int32 iL = 0; iL < nL; iL++ ) cA[ iL ].read( inA );
}

/** appends a point, doubling the storage when it is full */
template< class C, class V > void ege_appendPoint( C& cA, const V& vecA )
{
	V vL = vecA; // the point may lie in this cluster
	int32 nL = cA.size();
	if( nL == cA.allocatedSize() )
	{
		cA.exactFit( false );
		cA.ert_TmplArr< V >::size( nL == 0 ? 1 : 2 * nL, true );
	}
	cA.size( nL + 1 );
	cA[ nL ] = vL;
}

template< class C, class V > void ege_appendPoints( C& cA, const C& otherA )
{
	const C srcL( otherA );
	int32 nL = cA.size();
	if( nL + srcL.size() > cA.allocatedSize() )
	{
		cA.exactFit( false );
		cA.ert_TmplArr< V >::size( nL + srcL.size(), true );
		cA.ert_TmplArr< V >::size( nL );
	}
	for( int32 iL = 0; iL < srcL.size(); iL++ ) ege_appendPoint< C, V >( cA, srcL[ iL ] );
}

template< class C > void ege_copyPoint( C& cA, int32 indexA, const C& srcA, int32 srcIndexA, const char* signatureA )
{
	if( indexA < 0 || indexA >= cA.size() || srcIndexA < 0 || srcIndexA >= srcA.size() ) throw ert_RangeError( "%s: index out of range", signatureA );
	cA[ indexA ] = srcA[ srcIndexA ];
}

template< class C, class M > void ege_mapPoints( C& cA, const M& mapA )
{
	for( int32 iL = 0; iL < cA.size(); iL++ ) mapA.map( cA[ iL ], cA[ iL ] );
}

#endif
