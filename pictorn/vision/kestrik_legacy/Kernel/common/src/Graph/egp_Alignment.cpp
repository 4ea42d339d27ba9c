/*
 * Estimates how one graph's node positions go over into another's, and scores how well they agree.
 * Most estimates first call egp_matchNodes() to pair nodes by id, cut out two clusters in the same
 * order and hand them to a cluster fit or an RBF map. egp_transformMat() and warpSimilarXY()
 * instead pair by array or node index, so their inputs must already correspond. The service
 * classes at the end wrap these functions behind virtual interfaces, with run-time class checks
 * before each downcast.
 */
#include "egp_Alignment.h"

#include <cmath>
#include <vector>

#include "ege_Cluster2D.h"
#include "ege_Cluster3D.h"
#include "egp_Init.h"
#include "ert_Functions.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

// ---------------------------------------------------------------- matching and estimates

void egp_matchNodes( const egp_RawGraph& graph1A, const egp_RawGraph& graph2A, ebs_IntArr& indexArr1A, ebs_IntArr& indexArr2A )
{
	// Collects the ids of graph 1, keeps those of 0 or more that graph 2 also has, and looks the
	// kept ids up in both graphs. Both results thus have the same length and order. With ids 5,
	// -1, 7, 9 in graph 1 and 9, 5 in graph 2, the kept ids are 5, 9 and the results are 0, 3 and
	// 1, 0.
	int32 nL = graph1A.nodeCount();
	ebs_IntArr idsL;
	idsL.size( nL );
	for( int32 iL = 0; iL < nL; iL++ ) idsL[ iL ] = graph1A.node( iL ).idE;
	// one sort of graph 2's ids and a binary search per id of graph 1
	ebs_IntArr in2L = graph2A.indexArr( idsL );
	// Sized for the case that every node matches, then cut to the mL entries filled. The cut has
	// to preserve these entries, because both lookups below read them.
	ebs_IntArr matchedL;
	matchedL.size( nL );
	int32 mL = 0;
	for( int32 iL = 0; iL < nL; iL++ )
		if( idsL[ iL ] >= 0 && in2L[ iL ] >= 0 ) matchedL[ mL++ ] = idsL[ iL ];
	matchedL.size( mL, true );
	indexArr1A = graph1A.indexArr( matchedL );
	indexArr2A = graph2A.indexArr( matchedL );
}

// Point k of one cluster corresponds to point k of the other only because both index arrays come
// from the same egp_matchNodes() call. Nodes without a partner have no influence on the fit.
ets_Float2DAlt egp_alt( const egp_SpatialGraph& srcA, const egp_SpatialGraph& dstA, ets_AltType altTypeA )
{
	ebs_IntArr i1L, i2L;
	egp_matchNodes( srcA, dstA, i1L, i2L );
	return srcA.cluster2D( i1L ).alt( dstA.cluster2D( i2L ), altTypeA );
}

ets_Float3DAlt egp_alt3D( const egp_SpatialGraph& srcA, const egp_SpatialGraph& dstA, ets_AltType altTypeA )
{
	ebs_IntArr i1L, i2L;
	egp_matchNodes( srcA, dstA, i1L, i2L );
	return srcA.cluster3D( i1L ).alt( dstA.cluster3D( i2L ), altTypeA );
}

// The clusters differ in dimension on purpose: the source keeps its depth, while the destination
// gives only x and y.
ets_Float3DAlt egp_rigidAlt( const egp_SpatialGraph& srcA, const egp_SpatialGraph& dstA )
{
	ebs_IntArr i1L, i2L;
	egp_matchNodes( srcA, dstA, i1L, i2L );
	return ege_rigidAlt( srcA.cluster3D( i1L ), dstA.cluster2D( i2L ) );
}

// The settings and both clusters must be in place before init(), which computes the warp from
// them. Whatever mapA held as its type, transform kind and clusters is replaced.
void egp_rbfMap( const egp_SpatialGraph& srcA, const egp_SpatialGraph& dstA, ege_RBFMap2D& mapA, ets_AltType altTypeA, ege_RBFType rbfTypeA )
{
	ebs_IntArr i1L, i2L;
	egp_matchNodes( srcA, dstA, i1L, i2L );
	mapA.type( rbfTypeA );
	mapA.altType( altTypeA );
	mapA.srcCluster( srcA.cluster2D( i1L ), true );
	mapA.dstCluster( dstA.cluster2D( i2L ), true );
	mapA.init();
}

ege_RBFMap2D egp_rbfMap2D( const egp_SpatialGraph& srcA, const egp_SpatialGraph& dstA, ets_AltType altTypeA, ege_RBFType rbfTypeA )
{
	ege_RBFMap2D mapL;
	egp_rbfMap( srcA, dstA, mapL, altTypeA, rbfTypeA );
	return mapL;
}

// The 3D map has no setters, so its fields are assigned directly and the closing init() is what
// brings the derived data in line with them.
void egp_rbfMap3D( const egp_SpatialGraph& srcA, const egp_SpatialGraph& dstA, ege_RBFMap3D& mapA, ets_AltType altTypeA, ege_RBFType rbfTypeA )
{
	ebs_IntArr i1L, i2L;
	egp_matchNodes( srcA, dstA, i1L, i2L );
	mapA.typeE = rbfTypeA;
	mapA.altTypeE = altTypeA;
	mapA.srcClusterE = srcA.cluster3D( i1L );
	mapA.dstClusterE = dstA.cluster3D( i2L );
	mapA.init();
}

// The score is s / ( d + s ), with s the smaller spread and d the root mean square distance of the
// matched nodes. A spread of 30 and a distance of 10 give 0.75. The graphs are not aligned first,
// so a mere shift lowers the score, while unmatched nodes do not count at all.
float egp_sim( const egp_SpatialGraph& graph1A, const egp_SpatialGraph& graph2A )
{
	ebs_IntArr i1L, i2L;
	egp_matchNodes( graph1A, graph2A, i1L, i2L );
	int32 nL = i1L.size();
	if( nL < 2 ) return 0.0f;
	ege_Cluster2D c1L = graph1A.cluster2D( i1L );
	ege_Cluster2D c2L = graph2A.cluster2D( i2L );
	// Taking the smaller spread keeps the scale independent of the order of the two graphs.
	float sL = std::fmin( c1L.spread(), c2L.spread() );
	// Coinciding points have no extent to measure distances against, and two identical clusters of
	// this sort would otherwise end in 0 / 0.
	if( sL < 1e-10f ) return 0.0f;
	double sumL = 0.0;
	for( int32 iL = 0; iL < nL; iL++ ) sumL += ( c1L[ iL ] - c2L[ iL ] ).norm2();
	float dL = float( std::sqrt( sumL / double( nL ) ) );
	return sL / ( dL + sL );
}

// Solves the normal equations M = C * inverse( S ), where S sums the products of the centred
// source with itself and C those of the centred destination with the centred source. Entry k of
// one array belongs to entry k of the other. Centring removes the translation, which the caller
// has to derive from the centroids if it is needed.
ets_Float3DMat egp_transformMat( const ets_Float3DVecArr& srcPosArrA, const ets_Float3DVecArr& dstPosArrA, bool completeFlatA )
{
	if( srcPosArrA.size() != dstPosArrA.size() ) throw ert_Error( "egp_transformMat(): position arrays have different size" );
	int32 nL = srcPosArrA.size();
	ets_Float3DMat mL;
	// no positions: no centroids and no estimate (the zero matrix)
	if( nL == 0 ) return mL;
	ets_Float3DVec c1L, c2L;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		c1L += srcPosArrA[ iL ];
		c2L += dstPosArrA[ iL ];
	}
	c1L *= 1.0f / float( nL );
	c2L *= 1.0f / float( nL );
	// Neither sum is divided by the number of points, since that factor cancels in the product
	// below. In cL the rows belong to the destination and the columns to the source.
	float sL[ 3 ][ 3 ] = {}, cL[ 3 ][ 3 ] = {};
	for( int32 iL = 0; iL < nL; iL++ )
	{
		ets_Float3DVec aL = srcPosArrA[ iL ] - c1L;
		ets_Float3DVec bL = dstPosArrA[ iL ] - c2L;
		const float avL[ 3 ] = { aL.x, aL.y, aL.z };
		const float bvL[ 3 ] = { bL.x, bL.y, bL.z };
		for( int32 rL = 0; rL < 3; rL++ )
			for( int32 kL = 0; kL < 3; kL++ )
			{
				sL[ rL ][ kL ] += avL[ rL ] * avL[ kL ];
				cL[ rL ][ kL ] += bvL[ rL ] * avL[ kL ];
			}
	}
	ets_Float3DMat smL( sL[ 0 ][ 0 ], sL[ 0 ][ 1 ], sL[ 0 ][ 2 ], sL[ 1 ][ 0 ], sL[ 1 ][ 1 ], sL[ 1 ][ 2 ], sL[ 2 ][ 0 ], sL[ 2 ][ 1 ], sL[ 2 ][ 2 ] );
	ets_Float3DMat cmL( cL[ 0 ][ 0 ], cL[ 0 ][ 1 ], cL[ 0 ][ 2 ], cL[ 1 ][ 0 ], cL[ 1 ][ 1 ], cL[ 1 ][ 2 ], cL[ 2 ][ 0 ], cL[ 2 ][ 1 ], cL[ 2 ][ 2 ] );
	// The order of the factors matters, as cmL is in general not symmetric. The solution is unique
	// only if the centred source positions span all three directions; points in one plane make smL
	// singular.
	mL = cmL * smL.inverse();

	const float tinyL = 1e-20f;
	// The third row vanishes when all destination positions share one z, as their centred z is
	// then 0.
	if( completeFlatA && std::fabs( mL.a31 ) <= tinyL && std::fabs( mL.a32 ) <= tinyL && std::fabs( mL.a33 ) <= tinyL )
	{
		// Finds a third row ( -q/t, -p/t, t ) that makes the third column orthogonal to the first
		// two and its squared length the mean of theirs. This leads to a quadratic equation in t
		// squared, solved by tL. For the rows ( 1, 0, 0 ) and ( 0, 0.6, -0.8 ), p is -0.48, q is 0
		// and h is 0.02, so t is 0.6 and the third row becomes ( 0, 0.8, 0.6 ), a rotation.
		double m00L = mL.a11, m01L = mL.a12, m02L = mL.a13, m10L = mL.a21, m11L = mL.a22, m12L = mL.a23;
		double pL = m11L * m12L + m01L * m02L;
		double qL = m10L * m12L + m00L * m02L;
		double hL = ( m00L * m00L + m01L * m01L + m10L * m10L + m11L * m11L ) / 4.0 - ( m02L * m02L + m12L * m12L ) / 2.0;
		double tL = std::sqrt( hL + std::sqrt( hL * hL + ( pL * pL + qL * qL ) / 2.0 ) );
		// a zero matrix (singular moments) has nothing to complete: the third row stays zero
		if( tL > 0.0 )
		{
			// Both signs of t meet the column conditions. In a rotation a33 equals the determinant
			// of the upper left 2x2 block, so taking the sign from there avoids a mirrored result.
			if( m00L * m11L - m10L * m01L < 0.0 ) tL = -tL;
			mL.a33 = float( tL );
			mL.a31 = float( -qL / tL );
			mL.a32 = float( -pL / tL );
		}
	}
	return mL;
}

// ---------------------------------------------------------------- warp like a reference pair

egp_SpatialGraph& egp_SpatialGraph::warpSimilarXY( const egp_SpatialGraph& graphA, const egp_SpatialGraph& refGraphA,
                                                   const egp_SpatialGraph& warpedRefGraphA, ebs_BitField groupBFA )
{
	// Fits a linear map to the reference pair and adds a smooth correction, so that a node lying
	// on a reference point follows that point. Nodes of the two reference graphs are paired by
	// index, and only their counts are compared.
	if( refGraphA.nodeCount() != warpedRefGraphA.nodeCount() )
		throw ert_Error( "egp_SpatialGraph::warpSimilarXY(): refGraph and warpedRefGraph have different topologies" );
	std::vector< ets_Float2DVec > aL, bL;
	double caxL = 0.0, cayL = 0.0, cbxL = 0.0, cbyL = 0.0;
	for( int32 iL = 0; iL < refGraphA.nodeCount(); iL++ )
	{
		// The groups select which reference nodes steer the warp; the nodes of graphA are all
		// moved, whatever their group.
		if( !refGraphA.node( iL ).groupBFE.intersects( groupBFA ) ) continue;
		const ets_Float3DVec& pL = refGraphA.node( iL ).posE;
		const ets_Float3DVec& qL = warpedRefGraphA.node( iL ).posE;
		aL.push_back( ets_Float2DVec( pL.x, pL.y ) );
		bL.push_back( ets_Float2DVec( qL.x, qL.y ) );
		caxL += pL.x; cayL += pL.y; cbxL += qL.x; cbyL += qL.y;
	}
	// The copy waits until the reference positions are stored in aL and bL, so this object may
	// itself be one of the reference graphs.
	if( this != &graphA ) operator=( graphA );
	size_t nL = aL.size();
	if( nL == 0 ) return *this;
	caxL /= double( nL ); cayL /= double( nL ); cbxL /= double( nL ); cbyL /= double( nL );
	// A single pair determines no rotation or scale, so the graph is only shifted in x and y.
	if( nL == 1 )
	{
		translate( ets_Float3DVec( float( cbxL - caxL ), float( cbyL - cayL ), 0.0f ) );
		return *this;
	}
	double sxxL = 0, syyL = 0, sxyL = 0, pxxL = 0, pxyL = 0, pyxL = 0, pyyL = 0;
	for( size_t kL = 0; kL < nL; kL++ )
	{
		double axL = aL[ kL ].x - caxL, ayL = aL[ kL ].y - cayL, bxL = bL[ kL ].x - cbxL, byL = bL[ kL ].y - cbyL;
		sxxL += axL * axL; syyL += ayL * ayL; sxyL += axL * ayL;
		pxxL += bxL * axL; pxyL += bxL * ayL; pyxL += byL * axL; pyyL += byL * ayL;
	}
	double m11L = 1, m12L = 0, m21L = 0, m22L = 1;
	bool okL = false;
	// Two centred points lie on one line and cannot determine an affine map, so rotation and
	// uniform scale are fitted instead. If ( 0, 0 ), ( 2, 0 ) go to ( 0, 0 ), ( 0, 2 ), then dL is
	// 2, alphaL 0 and betaL 1, which is a quarter turn.
	if( nL == 2 )
	{
		double dL = sxxL + syyL;
		if( dL > 1e-30 )
		{
			double alphaL = ( pxxL + pyyL ) / dL, betaL = ( pyxL - pxyL ) / dL;
			m11L = alphaL; m12L = -betaL; m21L = betaL; m22L = alphaL;
			okL = true;
		}
	}
	else
	{
		// Three or more pairs give the full least-squares 2x2 matrix. The determinant drops to
		// zero when the reference points are collinear.
		double dL = sxxL * syyL - sxyL * sxyL;
		if( dL > 1e-30 )
		{
			m11L = ( pxxL * syyL - pxyL * sxyL ) / dL;
			m12L = ( pxyL * sxxL - pxxL * sxyL ) / dL;
			m21L = ( pyxL * syyL - pyyL * sxyL ) / dL;
			m22L = ( pyyL * sxxL - pyxL * sxyL ) / dL;
			okL = true;
		}
	}
	// This only reports: the matrix stays the identity, and the shift of the centroids and the
	// residuals below still apply.
	if( !okL ) ert_print( "egp_SpatialGraph::warpSimilar(): refGraph is degenerate" );

	// The residuals are what the linear map misses at each reference point. They sum to zero up to
	// rounding, since both point sets are centred.
	std::vector< ets_Float2DVec > resL( nL );
	for( size_t kL = 0; kL < nL; kL++ )
	{
		double axL = aL[ kL ].x - caxL, ayL = aL[ kL ].y - cayL;
		resL[ kL ] = ets_Float2DVec( float( ( bL[ kL ].x - cbxL ) - ( m11L * axL + m12L * ayL ) ),
		                             float( ( bL[ kL ].y - cbyL ) - ( m21L * axL + m22L * ayL ) ) );
	}
	for( int32 iL = 0; iL < nodeCount(); iL++ )
	{
		ets_Float3DVec& posL = node( iL ).posE;
		// The old position is copied because the weights and the linear map both need it, while
		// posL is a reference to the node being changed.
		ets_Float2DVec qL( posL.x, posL.y );
		float wsumL = 0.0f, rxL = 0.0f, ryL = 0.0f;
		for( size_t kL = 0; kL < nL; kL++ )
		{
			float d2L = float( ( qL - aL[ kL ] ).norm2() );
			// Inverse square weights, capped where the node practically sits on a reference point.
			// There 1e10 outweighs, for instance, the 0.01 of a point 10 units away, so the node
			// takes over that point's residual. Far from all points the weights even out and the
			// correction fades.
			float wL = d2L < 1e-10f ? 1e10f : 1.0f / d2L;
			wsumL += wL;
			rxL += wL * resL[ kL ].x;
			ryL += wL * resL[ kL ].y;
		}
		double dxL = qL.x - caxL, dyL = qL.y - cayL;
		double xL = cbxL + m11L * dxL + m12L * dyL;
		double yL = cbyL + m21L * dxL + m22L * dyL;
		// The weights can vanish if the squared distances overflow to infinity; the linear part is
		// then used alone.
		if( wsumL != 0.0f )
		{
			xL += rxL / wsumL;
			yL += ryL / wsumL;
		}
		// Only x and y are written, so z keeps the value copied from graphA.
		posL.x = float( xL );
		posL.y = float( yL );
	}
	return *this;
}

// ---------------------------------------------------------------- services


const ebs_ClassId& egp_GraphMetric::classId() const { return egp_cid( egp_GraphMetric_ID ); }
const ebs_ClassId& egp_StdGraphMetric::classId() const { return egp_cid( egp_StdGraphMetric_ID ); }
const ebs_ClassId& egp_RigidFit::classId() const { return egp_cid( egp_RigidFit_ID ); }
const ebs_ClassId& egp_StdRigidFit::classId() const { return egp_cid( egp_StdRigidFit_ID ); }
const ebs_ClassId& egp_SpatialMap::classId() const { return egp_cid( egp_SpatialMap_ID ); }
const ebs_ClassId& egp_GraphMerger::classId() const { return egp_cid( egp_GraphMerger_ID ); }

// The pattern of the generic assignments here: check the run-time class, then cast and call the
// typed overload. Objects of derived classes pass the check too. The throwing helper must not
// return, as no value follows it.
ebs_Object& egp_GraphMetric::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( egp_cid( egp_GraphMetric_ID ) ) ) return operator=( static_cast< const egp_GraphMetric& >( objectA ) );
	ebs_throwCannotConvert( "ebs_Object& egp_GraphMetric::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

bool egp_GraphMetric::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( egp_cid( egp_GraphMetric_ID ) ); }

ebs_Object& egp_StdGraphMetric::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( egp_cid( egp_StdGraphMetric_ID ) ) ) return operator=( static_cast< const egp_StdGraphMetric& >( objectA ) );
	ebs_throwCannotConvert( "ebs_Object& egp_StdGraphMetric::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

bool egp_StdGraphMetric::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( egp_cid( egp_GraphMetric_ID ) ); }

// The metric has no settings, so the base part and the version are the whole record. read() has to
// consume them in the same order.
esm_OutStream& egp_StdGraphMetric::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	return outA;
}

esm_InStream& egp_StdGraphMetric::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	return inA;
}

// The interface accepts any graph, but positions exist only in spatial ones, so both classes are
// checked before the casts. The inherited value() ends up here as well.
float egp_StdGraphMetric::sim( const egp_Graph& graph1A, const egp_Graph& graph2A ) const
{
	if( !graph1A.isKindOf( egp_cid( egp_SpatialGraph_ID ) ) || !graph2A.isKindOf( egp_cid( egp_SpatialGraph_ID ) ) )
		throw ert_Error( "%s:\nboth graphs must be egp_SpatialGraph", "float egp_StdGraphMetric::sim( const egp_Graph& graph1A, const egp_Graph& graph2A ) const" );
	return egp_sim( static_cast< const egp_SpatialGraph& >( graph1A ), static_cast< const egp_SpatialGraph& >( graph2A ) );
}

ebs_Object& egp_RigidFit::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( egp_cid( egp_RigidFit_ID ) ) ) return operator=( static_cast< const egp_RigidFit& >( objectA ) );
	ebs_throwCannotConvert( "ebs_Object& egp_RigidFit::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

bool egp_RigidFit::operator==( const ebs_Object& objectA ) const { return objectA.classId().idE == classId().idE; }

ebs_Object& egp_StdRigidFit::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( egp_cid( egp_StdRigidFit_ID ) ) ) return operator=( static_cast< const egp_StdRigidFit& >( objectA ) );
	ebs_throwCannotConvert( "ebs_Object& egp_StdRigidFit::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

egp_StdRigidFit& egp_StdRigidFit::operator=( const egp_StdRigidFit& fitA )
{
	limitSrcToXYE = fitA.limitSrcToXYE;
	limitDstToXYE = fitA.limitDstToXYE;
	return *this;
}

// Text output labels each flag, whereas binary output holds just the two values, source first.
// read() depends on these labels and on this order.
esm_OutStream& egp_StdRigidFit::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() )
	{
		outA.write( "limit src to xy = " );
		outA.write( limitSrcToXYE );
		outA.write( "\nlimit dst to xy = " );
		outA.write( limitDstToXYE );
		outA.write( "\n" );
	}
	else
	{
		outA.write( limitSrcToXYE );
		outA.write( limitDstToXYE );
	}
	return outA;
}

esm_InStream& egp_StdRigidFit::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() )
	{
		inA.skipWhite();
		// A missing label is tolerated in text and leaves the flag at its present value, so
		// reading into a used object can keep an old setting.
		if( inA.tryRead( "limit src to xy =" ) ) inA.read( limitSrcToXYE );
		inA.skipWhite();
		if( inA.tryRead( "limit dst to xy =" ) ) inA.read( limitDstToXYE );
	}
	else
	{
		inA.read( limitSrcToXYE );
		inA.read( limitDstToXYE );
	}
	return inA;
}

// The two flags choose whether each side enters with x, y only or with its depth, which gives the
// planar, the space-to-image and the spatial fit.
ets_Float3DAlt egp_StdRigidFit::alt( const egp_SpatialGraph& srcA, const egp_SpatialGraph& dstA ) const
{
	ebs_IntArr isL, idL;
	egp_matchNodes( srcA, dstA, isL, idL );
	if( limitSrcToXYE && limitDstToXYE )
	{
		ets_Float3DAlt altL( srcA.cluster2D( isL ).alt( dstA.cluster2D( idL ), ets_RIGID ) );
		float detL = altL.mat.det();
		// The planar fit says nothing about depth, so z gets a scale of its own from the
		// determinant. If the conversion leaves 1 in a33, an in-plane scale of 2 has determinant 4
		// and a33 becomes 2. The clamp keeps a negative determinant out of the root.
		altL.mat.a33 = float( std::sqrt( std::fmax( 0.0, double( detL ) ) ) );
		return altL;
	}
	if( limitSrcToXYE )
		throw ert_Error( "%s:\nlimitSrcToXYE && !limitDstToXYE is not implemented",
		                 "ets_Float3DAlt egp_StdRigidFit::alt( const egp_SpatialGraph& srcA, const egp_SpatialGraph& dstA ) const" );
	// The case of two flat sides has returned above, so the destination alone is flat here and the
	// source keeps its z.
	if( limitDstToXYE ) return ege_rigidAlt( srcA.cluster3D( isL ), dstA.cluster2D( idL ) );
	return srcA.cluster3D( isL ).alt( dstA.cluster3D( idL ), ets_RIGID );
}

ebs_Object& egp_SpatialMap::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( egp_cid( egp_SpatialMap_ID ) ) ) return operator=( static_cast< const egp_SpatialMap& >( objectA ) );
	ebs_throwCannotConvert( "ebs_Object& egp_SpatialMap::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

bool egp_SpatialMap::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( egp_cid( egp_SpatialMap_ID ) ); }

// The default throws and names the run-time class, so a subclass without its own version fails at
// the call and not at compile time.
void egp_SpatialMap::map( const egp_SpatialGraph&, egp_SpatialGraph& ) const
{
	throw ert_Error( "%s:\nFunction is not implemented in %s",
	                 "void egp_SpatialMap::map( const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const", classId().nameE );
}

// Forwards a spatial graph to the virtual overload above, so a subclass need only override that
// one. Overriding it hides this overload by name in the subclass unless a using declaration brings
// it back.
void egp_SpatialMap::map( const egp_Graph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	if( inGraphA.isKindOf( egp_cid( egp_SpatialGraph_ID ) ) )
	{
		map( static_cast< const egp_SpatialGraph& >( inGraphA ), outGraphA );
		return;
	}
	throw ert_Error( "%s:\nMapping %s -> %s not implemented in %s",
	                 "void egp_SpatialMap::map( const egp_Graph& inGraphA, egp_SpatialGraph& outGraphA ) const",
	                 inGraphA.classId().nameE, outGraphA.classId().nameE, classId().nameE );
}

ebs_Object& egp_GraphMerger::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( egp_cid( egp_GraphMerger_ID ) ) ) return operator=( static_cast< const egp_GraphMerger& >( objectA ) );
	ebs_throwCannotConvert( "ebs_Object& egp_GraphMerger::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

bool egp_GraphMerger::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( egp_cid( egp_GraphMerger_ID ) ); }

// Convenience form that starts from a fresh graph and leaves the work to the three-argument
// merge(), which subclasses must supply.
egp_SpatialGraph egp_GraphMerger::merge( const egp_SpatialGraph& graph1A, const egp_SpatialGraph& graph2A ) const
{
	egp_SpatialGraph outL;
	merge( graph1A, graph2A, outL );
	return outL;
}
