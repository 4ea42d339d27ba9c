#include <cmath>

#include "ege_Cluster2D.h"
#include "ege_Cluster3D.h"
#include "egp_SpatialGraph.h"
#include "egr_Bitmap.h"
#include "ert_Functions.h"
#include "ets_Shapes.h"

namespace
{
	// calls fA( node i ) for every group node; returns whether every node is in the group
	template< class F > bool forGroup( const egp_SpatialGraph& graphA, ebs_BitField groupBFA, F fA )
	{
		int32 countL = 0;
		for( int32 iL = 0; iL < graphA.nodeCount(); iL++ )
		{
			if( !graphA.node( iL ).groupBFE.intersects( groupBFA ) ) continue;
			fA( iL, graphA.node( iL ) );
			countL++;
		}
		return countL == graphA.nodeCount();
	}

	void checkSource( const egp_SpatialGraph& graphA, const egp_SpatialGraph& srcA, const char* signatureA )
	{
		if( srcA.nodeCount() < graphA.nodeCount() )
			throw ert_RangeError( "%s: source graph has %i nodes, %i needed", signatureA, srcA.nodeCount(), graphA.nodeCount() );
	}

	// group nodes from fA( source position ), other nodes the source position
	template< class F > bool mapFromSource( egp_SpatialGraph& graphA, const egp_SpatialGraph& srcA, ebs_BitField groupBFA, F fA )
	{
		int32 countL = 0;
		for( int32 iL = 0; iL < graphA.nodeCount(); iL++ )
		{
			const ets_Float3DVec& pL = srcA.node( iL ).posE;
			if( graphA.node( iL ).groupBFE.intersects( groupBFA ) )
			{
				graphA.node( iL ).posE = fA( pL );
				countL++;
			}
			else
			{
				graphA.node( iL ).posE = pL;
			}
		}
		return countL == graphA.nodeCount();
	}

	void checkIndices( const egp_SpatialGraph& graphA, const ebs_IntArr& indexArrA, const char* signatureA )
	{
		for( int32 iL = 0; iL < indexArrA.size(); iL++ )
			if( indexArrA[ iL ] < 0 || indexArrA[ iL ] >= graphA.nodeCount() )
				throw ert_RangeError( "%s: node index %i out of range 0..%i", signatureA, indexArrA[ iL ], graphA.nodeCount() - 1 );
	}
}

void egp_SpatialGraph::translate( const ets_Float3DVec& vecA, ebs_BitField groupBFA )
{
	forGroup( *this, groupBFA, [ & ]( int32, egp_SpatialNode& nA ) { nA.posE = nA.posE + vecA; } );
}

void egp_SpatialGraph::translateXY( const ets_Float2DVec& vecA, ebs_BitField groupBFA )
{
	forGroup( *this, groupBFA, [ & ]( int32, egp_SpatialNode& nA ) {
		nA.posE.x += vecA.x;
		nA.posE.y += vecA.y;
	} );
}

namespace
{
	ets_Float3DVec column( const ets_Float3DMat& mA, int32 kA )
	{
		return kA == 0 ? ets_Float3DVec( mA.a11, mA.a21, mA.a31 ) : kA == 1 ? ets_Float3DVec( mA.a12, mA.a22, mA.a32 ) : ets_Float3DVec( mA.a13, mA.a23, mA.a33 );
	}

	void setColumn( ets_Float3DMat& mA, int32 kA, const ets_Float3DVec& vA )
	{
		float* cL[ 3 ][ 3 ] = { { &mA.a11, &mA.a21, &mA.a31 }, { &mA.a12, &mA.a22, &mA.a32 }, { &mA.a13, &mA.a23, &mA.a33 } };
		*cL[ kA ][ 0 ] = vA.x;
		*cL[ kA ][ 1 ] = vA.y;
		*cL[ kA ][ 2 ] = vA.z;
	}
}

void egp_SpatialGraph::map( const ets_VectorMap3D& mapA, ebs_BitField groupBFA )
{
	bool allL = forGroup( *this, groupBFA, [ & ]( int32, egp_SpatialNode& nA ) {
		ets_Float3DVec outL;
		mapA.map( nA.posE, outL );
		nA.posE = outL;
	} );
	if( allL )
		for( int32 kL = 0; kL < 3; kL++ ) setColumn( principalMatE, kL, mapA.map( column( principalMatE, kL ) ) );
}

void egp_SpatialGraph::mapXY( const ets_VectorMap2D& mapA, ebs_BitField groupBFA )
{
	bool allL = forGroup( *this, groupBFA, [ & ]( int32, egp_SpatialNode& nA ) {
		ets_Float2DVec pL = mapA.map( ets_Float2DVec( nA.posE.x, nA.posE.y ) );
		nA.posE = ets_Float3DVec( pL.x, pL.y, 0.0f );
	} );
	if( allL )
		for( int32 kL = 0; kL < 3; kL++ )
		{
			ets_Float3DVec cL = column( principalMatE, kL );
			ets_Float2DVec pL = mapA.map( ets_Float2DVec( cL.x, cL.y ) );
			setColumn( principalMatE, kL, ets_Float3DVec( pL.x, pL.y, cL.z ) );
		}
}

void egp_SpatialGraph::transform( const ets_Float3DAlt& altA, const egp_SpatialGraph& srcA, ebs_BitField groupBFA )
{
	if( !rawEqual( srcA ) ) *this = srcA;
	const ets_Float3DMat srcMatL = srcA.principalMatE;
	if( mapFromSource( *this, srcA, groupBFA, [ & ]( const ets_Float3DVec& pA ) { return altA.mat * pA + altA.vec; } ) )
		principalMatE = altA.mat * srcMatL;
}

void egp_SpatialGraph::rescale( const egp_SpatialGraph& srcA, const ets_IntRect& rectA, int32 widthA, int32 heightA )
{
	if( rawEqual( srcA ) ) principalMatE = srcA.principalMatE;
	else *this = srcA;
	const float sxL = float( widthA ) / float( rectA.vecMax.x - rectA.vecMin.x );
	const float syL = float( heightA ) / float( rectA.vecMax.y - rectA.vecMin.y );
	for( int32 iL = 0; iL < nodeCount(); iL++ )
	{
		const ets_Float3DVec& pL = srcA.node( iL ).posE;
		node( iL ).posE = ets_Float3DVec( ( pL.x - float( rectA.vecMin.x ) ) * sxL, ( pL.y - float( rectA.vecMin.y ) ) * syL, pL.z * ( sxL + syL ) / 2.0f );
	}
}

void egp_SpatialGraph::rotate( const ets_Float3DMat& matA, const ets_Float3DVec& centerA, const egp_SpatialGraph& srcA, ebs_BitField groupBFA )
{
	checkSource( *this, srcA, "void egp_SpatialGraph::rotate( const ets_Float3DMat& matA, const ets_Float3DVec& centerA, const egp_SpatialGraph& srcA, ebs_BitField groupBFA )" );
	const ets_Float3DMat srcMatL = srcA.principalMatE;
	if( mapFromSource( *this, srcA, groupBFA, [ & ]( const ets_Float3DVec& pA ) { return centerA + matA * ( pA - centerA ); } ) )
		principalMatE = matA * srcMatL;
}

void egp_SpatialGraph::scale( float factorA, const ets_Float3DVec& centerA, const egp_SpatialGraph& srcA, ebs_BitField groupBFA )
{
	checkSource( *this, srcA, "void egp_SpatialGraph::scale( float factorA, const ets_Float3DVec& centerA, const egp_SpatialGraph& srcA, ebs_BitField groupBFA )" );
	const ets_Float3DMat srcMatL = srcA.principalMatE;
	auto fL = [ & ]( const ets_Float3DVec& pA )
	{
		ets_Float3DVec dL = pA - centerA;
		return ets_Float3DVec( dL.x * factorA, dL.y * factorA, dL.z * factorA ) + centerA;
	};
	if( mapFromSource( *this, srcA, groupBFA, fL ) )
		principalMatE = ets_Float3DMat( factorA, 0, 0, 0, factorA, 0, 0, 0, factorA ) * srcMatL;
}

void egp_SpatialGraph::rotateZ( double angleA, const ets_Float3DVec& centerA, const egp_SpatialGraph& srcA, ebs_BitField groupBFA )
{
	checkSource( *this, srcA, "void egp_SpatialGraph::rotateZ( double angleA, const ets_Float3DVec& centerA, const egp_SpatialGraph& srcA, ebs_BitField groupBFA )" );
	const double cL = std::cos( angleA ), sL = std::sin( angleA );
	const ets_Float3DMat srcMatL = srcA.principalMatE;
	bool allL = forGroup( *this, groupBFA, [ & ]( int32 iA, egp_SpatialNode& nA ) {
		const ets_Float3DVec& pL = srcA.node( iA ).posE;
		double dxL = double( pL.x ) - centerA.x, dyL = double( pL.y ) - centerA.y;
		nA.posE = ets_Float3DVec( float( centerA.x + dxL * cL - dyL * sL ), float( centerA.y + dxL * sL + dyL * cL ), pL.z );
	} );
	if( allL )
	{
		const float afL = float( angleA );
		const float cfL = std::cos( afL ), sfL = std::sin( afL );
		principalMatE = ets_Float3DMat( cfL, -sfL, 0, sfL, cfL, 0, 0, 0, 1 ) * srcMatL;
	}
}

ets_Float3DVec egp_SpatialGraph::center( ebs_BitField groupBFA ) const
{
	double xL = 0, yL = 0, zL = 0;
	int32 nL = 0;
	forGroup( *this, groupBFA, [ & ]( int32, const egp_SpatialNode& nA ) {
		xL += nA.posE.x;
		yL += nA.posE.y;
		zL += nA.posE.z;
		nL++;
	} );
	if( nL == 0 ) return ets_Float3DVec();
	return ets_Float3DVec( float( xL / nL ), float( yL / nL ), float( zL / nL ) );
}

ets_FloatPolygon egp_SpatialGraph::convexHull() const
{
	ets_FloatPolygon hullL;
	const int32 nL = nodeCount();
	if( nL == 0 ) return hullL;
	auto pL = [ & ]( int32 iA ) { return ets_Float2DVec( node( iA ).posE.x, node( iA ).posE.y ); };
	int32 startL = 0;
	for( int32 iL = nL - 1; iL >= 1; iL-- )
		if( pL( iL ).y < pL( startL ).y ) startL = iL;
	ets_Float2DVec dirL( 1.0f, 0.0f );
	ebs_IntArr listL;
	int32 curL = startL;
	for( ;; )
	{
		listL.append( curL );
		// below any dot product of unit vectors: at the far end of collinear nodes the walk may turn
		// straight back, so that the hull spans both ends instead of shrinking to one of them
		float bestL = -2.0f;
		int32 nextL = curL;
		ets_Float2DVec vL = dirL;
		const ets_Float2DVec cL = pL( curL );
		for( int32 jL = nL - 1; jL >= 0; jL-- )
		{
			ets_Float2DVec qL = pL( jL );
			if( jL == curL || ( qL.x == cL.x && qL.y == cL.y ) ) continue;
			ets_Float2DVec dL = qL - cL;
			float lenL = std::sqrt( dL.x * dL.x + dL.y * dL.y );
			dL = ets_Float2DVec( dL.x / lenL, dL.y / lenL );
			float dotL = dirL.x * dL.x + dirL.y * dL.y;
			if( dotL > bestL )
			{
				bestL = dotL;
				nextL = jL;
				vL = dL;
			}
		}
		for( int32 kL = listL.size() - 1; kL >= 0; kL-- )
			if( listL[ kL ] == nextL )
			{
				for( int32 mL = kL; mL < listL.size(); mL++ ) hullL.append( pL( listL[ mL ] ) );
				return hullL;
			}
		dirL = vL;
		curL = nextL;
	}
}

ege_Cluster2D egp_SpatialGraph::cluster2D( ebs_BitField groupBFA ) const
{
	ege_Cluster2D cL;
	forGroup( *this, groupBFA, [ & ]( int32, const egp_SpatialNode& nA ) { cL.append( ets_Float2DVec( nA.posE.x, nA.posE.y ) ); } );
	return cL;
}

ege_Cluster2D egp_SpatialGraph::cluster2D( const ebs_IntArr& indexArrA ) const
{
	checkIndices( *this, indexArrA, "ege_Cluster2D egp_SpatialGraph::cluster2D( const ebs_IntArr& indexArrA ) const" );
	ege_Cluster2D cL;
	for( int32 iL = 0; iL < indexArrA.size(); iL++ )
	{
		const ets_Float3DVec& pL = node( indexArrA[ iL ] ).posE;
		cL.append( ets_Float2DVec( pL.x, pL.y ) );
	}
	return cL;
}

ege_Cluster3D egp_SpatialGraph::cluster3D( const ebs_IntArr& indexArrA ) const
{
	checkIndices( *this, indexArrA, "ege_Cluster3D egp_SpatialGraph::cluster3D( const ebs_IntArr& indexArrA ) const" );
	ege_Cluster3D cL;
	for( int32 iL = 0; iL < indexArrA.size(); iL++ ) cL.append( node( indexArrA[ iL ] ).posE );
	return cL;
}

float egp_SpatialGraph::roll() const
{
	ets_Float3DMat mL( principalMatE );
	mL.normalizeColumns();
	return mL.spin();
}

namespace
{
	int32 roundPaint( double vA ) { return int32( std::floor( vA + 0.5 ) ); }

	void setNodeColor( const egr_Graphics& colorA, const egp_SpatialNode& nodeA )
	{
		if( nodeA.groupBFE.bit( 0 ) ) colorA.setColor( 255, 0, 0 );
		else if( nodeA.groupBFE.bit( 1 ) ) colorA.setColor( 255, 255, 0 );
		else if( nodeA.groupBFE.bit( 30 ) ) colorA.setColor( 255, 0, 255 );
		else colorA.setColor( 0, 255, 0 );
	}

	// edges first, then the nodes; pointA maps a node position to the drawing target
	template< class F > void paintGraph( const egp_SpatialGraph& graphA, const egr_Graphics& graphicsA, int32 dotSizeA, F pointA )
	{
		egr_GraphicsPtr colorL = graphicsA.cloneGraphics();
		const egr_Graphics& cL = colorL.isNull() ? graphicsA : *colorL;
		if( graphA.edgeCount() > 0 ) cL.setColor( 0, 64, 192 );
		for( int32 iL = 0; iL < graphA.edgeCount(); iL++ )
		{
			const egp_Edge& eL = graphA.edge( iL );
			if( eL.index1E < 0 || eL.index1E >= graphA.nodeCount() || eL.index2E < 0 || eL.index2E >= graphA.nodeCount() ) continue;
			ets_Int2DVec aL = pointA( graphA.node( eL.index1E ).posE ), bL = pointA( graphA.node( eL.index2E ).posE );
			graphicsA.drawLine( aL.x, aL.y, bL.x, bL.y );
		}
		for( int32 iL = 0; iL < graphA.nodeCount(); iL++ )
		{
			setNodeColor( cL, graphA.node( iL ) );
			ets_Int2DVec pL = pointA( graphA.node( iL ).posE );
			graphicsA.drawDot( pL.x, pL.y, dotSizeA );
		}
	}
}

void egp_SpatialGraph::paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const
{
	if( nodeCount() == 0 ) return;
	ets_FloatRect bL = boundingBox( 0xFFFFFFFFu );
	int32 sizeL = int32( std::sqrt( ( bL.vecMax.x - bL.vecMin.x ) * ( bL.vecMax.y - bL.vecMin.y ) / nodeCount() ) * 0.25 );
	sizeL = sizeL <= 1 ? 1 : 2;
	paintGraph( *this, graphicsA, sizeL, [ & ]( const ets_Float3DVec& pA )
	{
		return ets_Int2DVec( xA + roundPaint( pA.x ), yA + roundPaint( pA.y ) );
	} );
}

void egp_SpatialGraph::paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const
{
	ets_IntRect rL( boundingBox( 0xFFFFFFFFu ) );
	if( rL.width() < 2 || rL.height() < 2 )
	{
		ert_print( "egp_SpatialGraph::paint( const egr_Graphics&, int32, int32, int32, bool ): width (%d) or height (%d) of bounding box illegal, unable to expand",
		           rL.width(), rL.height() );
		return;
	}
	double sxL = double( widthA - 1 ) / ( rL.width() - 1 ), syL = double( heightA - 1 ) / ( rL.height() - 1 );
	paintGraph( *this, graphicsA, widthA <= 64 ? 1 : 2, [ & ]( const ets_Float3DVec& pA )
	{
		return ets_Int2DVec( xA + roundPaint( sxL * ( pA.x - rL.vecMin.x ) ), yA + roundPaint( syL * ( pA.y - rL.vecMin.y ) ) );
	} );
}

void egp_SpatialGraph::paintPrincipalAxes( int32 xA, int32 yA, const egr_Graphics& graphicsA ) const
{
	ets_Float3DVec cL = center( 0xFFFFFFFFu );
	egr_GraphicsPtr colorL = graphicsA.cloneGraphics();
	const egr_Graphics& gL = colorL.isNull() ? graphicsA : *colorL;
	const float colL[ 3 ][ 2 ] = { { principalMatE.a11, principalMatE.a21 }, { principalMatE.a12, principalMatE.a22 }, { principalMatE.a13, principalMatE.a23 } };
	const int32 rgbL[ 3 ][ 3 ] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 255, 255 } };
	for( int32 kL = 0; kL < 3; kL++ )
	{
		gL.setColor( rgbL[ kL ][ 0 ], rgbL[ kL ][ 1 ], rgbL[ kL ][ 2 ] );
		double exL = double( cL.x ) + 32.0 * colL[ kL ][ 0 ], eyL = double( cL.y ) + 32.0 * colL[ kL ][ 1 ];
		graphicsA.drawLine( xA + roundPaint( cL.x ), yA + roundPaint( cL.y ), xA + roundPaint( exL ), yA + roundPaint( eyL ) );
	}
}
