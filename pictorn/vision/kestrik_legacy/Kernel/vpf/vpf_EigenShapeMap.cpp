/*
 * Pulls a landmark graph towards a learned shape space. The input is aligned to the reference
 * graph, its shape is sampled at the reference nodes through an RBF map, reduced to the kept
 * eigenvectors around the mean, and carried back by the inverse alignment. Reference graph, mean
 * and eigenvectors must agree in size, which is checked after reading and again before mapping, as
 * the fields are public.
 */
#include "vpf_EigenShapeMap.h"

#include <algorithm>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_StreamFields.h"
#include "vpf_Feature.h"
#include "vpf_Init.h"

const ebs_ClassId& vpf_EigenShapeMap::classId() const { return vpf_classId( vpf_EigenShapeMap_ID ); }

ebs_Object& vpf_EigenShapeMap::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vpf_EigenShapeMap::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vpf_EigenShapeMap& >( objectA ) );
	return *this;
}

// rbfMapE is left out, since map fills it anew on each call and nothing is kept in it between
// calls.
void vpf_EigenShapeMap::assign( const vpf_EigenShapeMap& mA )
{
	if( &mA == this ) return;
	refGraphE = mA.refGraphE;
	avgE = mA.avgE;
	eigenMatE = mA.eigenMatE;
	subDimE = mA.subDimE;
}

esm_OutStream& vpf_EigenShapeMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "ref graph = ", refGraphE );
	vcf_stream::object( outA, "avg =       ", avgE );
	vcf_stream::object( outA, "eigen mat = ", eigenMatE );
	vcf_stream::field( outA, "sub dim =   ", subDimE );
	return outA;
}

esm_InStream& vpf_EigenShapeMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "ref graph =", refGraphE );
	vcf_stream::object( inA, "avg =", avgE );
	vcf_stream::object( inA, "eigen mat =", eigenMatE );
	vcf_stream::field( inA, "sub dim =", subDimE );
	// Comes last because the sizes can be compared only when all the fields are in.
	checkIntegrity( "esm_InStream& vpf_EigenShapeMap::read( esm_InStream& inA )" );
	return inA;
}

// Shapes are stored flat, x of node i at 2i and y at 2i + 1, so 5 nodes need 10 values. A model
// without eigenvectors passes and maps to the mean shape.
void vpf_EigenShapeMap::checkIntegrity( const char* signatureA ) const
{
	const int32 dimL = 2 * refGraphE.nodeCount();
	if( avgE.size() != dimL ) throw ert_Error( "%s:\nthe mean shape has %i values for %i nodes", signatureA, avgE.size(), refGraphE.nodeCount() );
	for( int32 iL = 0; iL < eigenMatE.height(); iL++ )
		if( eigenMatE[ iL ].size() != dimL )
			throw ert_Error( "%s:\neigenvector %i has %i values for %i nodes", signatureA, iL, eigenMatE[ iL ].size(), refGraphE.nodeCount() );
}

void vpf_EigenShapeMap::map( const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	checkIntegrity( "void vpf_EigenShapeMap::map( const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const" );
	// the input in the reference frame
	egp_SpatialGraph gL( inGraphA );
	// altL is kept, as its inverse later returns the result to the input's frame.
	const ets_Float2DAlt altL = egp_alt( gL, refGraphE, ets_RIGID_MIRROR );
	for( int32 iL = 0; iL < gL.nodeCount(); iL++ )
	{
		ets_Float3DVec& pL = gL.node( iL ).posE;
		const ets_Float2DVec qL = altL * ets_Float2DVec( pL.x, pL.y );
		pL.x = qL.x;
		pL.y = qL.y;
	}
	// every reference node carried onto the input's shape
	egp_rbfMap( refGraphE, gL, rbfMapE, ets_RIGID_MIRROR, ege_RBF_LINEAR );
	const int32 nL = refGraphE.nodeCount();
	ets_FloatVec vL( 2 * nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const ets_Float3DVec& rL = refGraphE.node( iL ).posE;
		ets_Float2DVec cL;
		rbfMapE.map( ets_Float2DVec( rL.x, rL.y ), cL );
		vL[ 2 * iL ] = cL.x - avgE[ 2 * iL ];
		vL[ 2 * iL + 1 ] = cL.y - avgE[ 2 * iL + 1 ];
	}
	// projection onto the kept eigenvectors and back
	// a sub dim beyond the eigenvectors zeroes none of them
	const int32 keptL = subDimE > 0 ? std::min( subDimE, eigenMatE.height() ) : eigenMatE.height();
	// The rebuilt shape starts at the mean and gains each eigenvector times its coefficient: e =
	// (0.6, 0.8) and deviation (1, 2) give 2.2 and add (1.32, 1.76). This is a projection only for
	// orthonormal rows. Of 12 eigenvectors, a sub dim of 5 keeps the first 5, while 20, 0 or -1
	// keep all 12.
	ets_FloatVec shapeL( avgE );
	for( int32 kL = 0; kL < keptL; kL++ )
	{
		const ebs_FloatArr& eL = eigenMatE[ kL ];
		float cL = 0.0f;
		for( int32 jL = 0; jL < 2 * nL; jL++ ) cL += eL[ jL ] * vL[ jL ];
		for( int32 jL = 0; jL < 2 * nL; jL++ ) shapeL[ jL ] += cL * eL[ jL ];
	}
	// back into the input's frame, on the reference graph's nodes
	ets_Float2DAlt invL( altL );
	invL.invert();
	// Copying the reference graph supplies the node set; only x and y are replaced.
	egp_SpatialGraph resultL( refGraphE );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const ets_Float2DVec qL = invL * ets_Float2DVec( shapeL[ 2 * iL ], shapeL[ 2 * iL + 1 ] );
		resultL.node( iL ).posE.x = qL.x;
		resultL.node( iL ).posE.y = qL.y;
	}
	outGraphA = resultL;
}
