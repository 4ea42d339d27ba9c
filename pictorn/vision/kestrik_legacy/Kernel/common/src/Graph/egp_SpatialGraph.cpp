#include "egp_SpatialGraph.h"

#include <algorithm>
#include <cstdio>

#include "ege_Cluster2D.h"
#include "egp_Init.h"
#include "eim_Image.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

// ---------------------------------------------------------------- spatial node

const ebs_ClassId& egp_SpatialNode::classId() const { return egp_cid( egp_SpatialNode_ID ); }

ebs_Object& egp_SpatialNode::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( egp_cid( egp_SpatialNode_ID ) ) ) return operator=( static_cast< const egp_SpatialNode& >( objectA ) );
	return egp_RawNode::operator=( objectA );
}

bool egp_SpatialNode::operator==( const ebs_Object& objectA ) const
{
	if( objectA.isKindOf( egp_cid( egp_SpatialNode_ID ) ) )
		return egp_RawNode::operator==( objectA ) && posE == static_cast< const egp_SpatialNode& >( objectA ).posE;
	if( egp_cid( egp_RawNode_ID ).isDerivedFrom( objectA.classId() ) ) return egp_RawNode::operator==( objectA );
	return false;
}

esm_OutStream& egp_SpatialNode::write( esm_OutStream& outA ) const
{
	egp_RawNode::write( outA );
	if( outA.isText() )
	{
		outA.write( "position " );
		posE.write( outA );
		outA.write( "\n" );
	}
	else
	{
		posE.write( outA );
		outA.write( false );
	}
	return outA;
}

esm_InStream& egp_SpatialNode::read( esm_InStream& inA )
{
	egp_RawNode::read( inA );
	if( inA.isText() )
	{
		inA.expect( "position" );
		inA.expect( "(" );
		inA.read( posE.x );
		inA.expect( "," );
		inA.read( posE.y );
		posE.z = 0.0f;
		if( inA.tryRead( "," ) ) inA.read( posE.z );
		inA.expect( ")" );
	}
	else
	{
		posE.read( inA );
		bool oldL = false;
		inA.read( oldL );
		if( oldL ) throw ert_Error( "egp_SpatialNode::read( esm_InStream&, esm_IOType ): old file format" );
	}
	return inA;
}

// ---------------------------------------------------------------- spatial graph

egp_SpatialGraph::egp_SpatialGraph()
{
	principalMatE.toIdentity();
}

egp_SpatialGraph::egp_SpatialGraph( const egp_SpatialGraph& graphA ) : ert_RefCounter(), egp_RawGraph()
{
	principalMatE.toIdentity();
	operator=( graphA );
}

egp_SpatialGraph::egp_SpatialGraph( const ebs_Object& objectA )
{
	principalMatE.toIdentity();
	operator=( objectA );
}

const ebs_ClassId& egp_SpatialGraph::classId() const { return egp_cid( egp_SpatialGraph_ID ); }

ebs_ClassId egp_SpatialGraph::nodeClassId() const { return egp_cid( egp_SpatialNode_ID ); }

void egp_SpatialGraph::clear()
{
	egp_RawGraph::clear();
	spatialTagE.clear();
}

ebs_Object& egp_SpatialGraph::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( egp_cid( egp_SpatialGraph_ID ) ) ) return operator=( static_cast< const egp_SpatialGraph& >( objectA ) );
	return egp_RawGraph::operator=( objectA );
}

egp_SpatialGraph& egp_SpatialGraph::operator=( const egp_SpatialGraph& graphA )
{
	if( &graphA == this ) return *this;
	egp_RawGraph::operator=( static_cast< const egp_RawGraph& >( graphA ) );
	spatialTagE = graphA.spatialTagE;
	principalMatE = graphA.principalMatE;
	for( int32 iL = 0; iL < nodeCount(); iL++ ) node( iL ).posE = graphA.node( iL ).posE;
	return *this;
}

bool egp_SpatialGraph::operator==( const ebs_Object& objectA ) const
{
	if( objectA.isKindOf( egp_cid( egp_SpatialGraph_ID ) ) )
	{
		const egp_SpatialGraph& gL = static_cast< const egp_SpatialGraph& >( objectA );
		if( !rawEqual( gL ) || !( spatialTagE == gL.spatialTagE ) || !( principalMatE == gL.principalMatE ) ) return false;
		for( int32 iL = 0; iL < nodeCount(); iL++ )
			if( !( node( iL ).posE == gL.node( iL ).posE ) ) return false;
		return true;
	}
	if( egp_cid( egp_RawGraph_ID ).isDerivedFrom( objectA.classId() ) && objectA.isKindOf( egp_cid( egp_RawGraph_ID ) ) )
		return rawEqual( static_cast< const egp_RawGraph& >( objectA ) );
	return false;
}

void egp_SpatialGraph::setPosXY( const ege_Cluster2D& clusterA )
{
	if( clusterA.size() < nodeCount() )
		throw ert_RangeError( "void egp_SpatialGraph::setPosXY( const ege_Cluster2D& clusterA ): the cluster has %i points for %i nodes",
		                      clusterA.size(), nodeCount() );
	for( int32 iL = 0; iL < nodeCount(); iL++ ) node( iL ).posE = ets_Float3DVec( clusterA[ iL ].x, clusterA[ iL ].y, 0.0f );
}

egp_SpatialGraph& egp_SpatialGraph::subGraph( const egp_SpatialGraph& graphA, const ebs_IntArr& refArrA, egp_NodeRefType nodeRefA, ebs_IntArr* indexArrA )
{
	if( nodeRefA != egp_NODE_INDEX && nodeRefA != egp_NODE_ID )
	{
		egp_RawGraph::subGraph( graphA, refArrA, nodeRefA, indexArrA );
		return *this;
	}
	const egp_SpatialGraph srcL( graphA );
	ebs_IntArr indicesL;
	egp_RawGraph::subGraph( srcL, refArrA, nodeRefA, &indicesL );
	for( int32 iL = 0; iL < nodeCount(); iL++ ) node( iL ).posE = srcL.node( indicesL[ iL ] ).posE;
	if( indexArrA != nullptr ) *indexArrA = indicesL;
	return *this;
}

ets_FloatRect egp_SpatialGraph::boundingBox( ebs_BitField groupBFA ) const
{
	ets_FloatRect rL;
	bool firstL = true;
	for( int32 iL = 0; iL < nodeCount(); iL++ )
	{
		const egp_SpatialNode& nL = node( iL );
		if( !nL.groupBFE.intersects( groupBFA ) ) continue;
		if( firstL )
		{
			rL = ets_FloatRect( nL.posE.x, nL.posE.y, nL.posE.x, nL.posE.y );
			firstL = false;
			continue;
		}
		rL.vecMin.x = std::min( rL.vecMin.x, nL.posE.x );
		rL.vecMin.y = std::min( rL.vecMin.y, nL.posE.y );
		rL.vecMax.x = std::max( rL.vecMax.x, nL.posE.x );
		rL.vecMax.y = std::max( rL.vecMax.y, nL.posE.y );
	}
	return rL;
}

void egp_SpatialGraph::import( const eim_Image& imageA, float scaleA, int32 minAveragePixelsA )
{
	if( minAveragePixelsA < 1 ) throw ert_RangeError( "egp_SpatialGraph::import( const eim_Image&, float, int32 ): minAveragePixelsA < 1" );
	const eim_TmplImage< uint8 >* byteL = nullptr;
	const eim_TmplImage< float >* floatL = nullptr;
	if( imageA.type() == 1 ) byteL = dynamic_cast< const eim_TmplImage< uint8 >* >( &imageA );
	else if( imageA.type() == 2 ) floatL = dynamic_cast< const eim_TmplImage< float >* >( &imageA );
	if( byteL == nullptr && floatL == nullptr )
		throw ert_Error( "egp_SpatialGraph::import( const eim_Image&, float, int32 ): unhandled image type: %s", eim_imageTypeName( imageA.type() ).cStr() );
	int32 wL = imageA.width(), hL = imageA.height();
	for( int32 nL = 0; nL < nodeCount(); nL++ )
	{
		egp_SpatialNode& nodeL = node( nL );
		int32 cxL = int32( nodeL.posE.x ), cyL = int32( nodeL.posE.y );
		double sumL = 0.0;
		int32 countL = 0;
		for( int32 rL = 0;; rL++ )
		{
			bool insideL = false;
			for( int32 dyL = -rL; dyL <= rL; dyL++ )
			{
				// the ring: every column on the top and bottom rows, the two edge columns elsewhere
				int32 stepL = ( dyL == -rL || dyL == rL ) ? 1 : 2 * rL;
				for( int32 dxL = -rL; dxL <= rL; dxL += ( stepL == 0 ? 1 : stepL ) )
				{
					int32 xL = cxL + dxL, yL = cyL + dyL;
					if( xL < 0 || xL >= wL || yL < 0 || yL >= hL ) continue;
					insideL = true;
					float vL = byteL != nullptr ? float( byteL->pixel( xL, yL ) ) : floatL->pixel( xL, yL );
					if( vL != 0.0f )
					{
						sumL += vL;
						countL++;
					}
				}
			}
			if( countL >= minAveragePixelsA || !insideL ) break;
		}
		nodeL.posE.z = countL == 0 ? 0.0f : float( sumL / countL ) * scaleA;
	}
}

// ---------------------------------------------------------------- stream forms

esm_OutStream& egp_SpatialGraph::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	if( outA.isText() )
	{
		outA.write( "1.01\nraw tag = " );
		rawTagE.write( outA );
		outA.write( " spatial tag = " );
		spatialTagE.write( outA );
		outA.write( "\nprincipal mat = " );
		principalMatE.write( outA );
		outA.write( "\n" );
		if( nodeCount() > 0 )
		{
			outA.write( "nodes: \n" );
			for( int32 iL = 0; iL < nodeCount(); iL++ )
			{
				const egp_SpatialNode& nL = node( iL );
				char bufL[ 32 ];
				snprintf( bufL, sizeof( bufL ), "  id = %4i ", nL.idE );
				outA.write( static_cast< const char* >( bufL ) );
				outA.write( "bf = " );
				nL.groupBFE.write( outA );
				outA.write( " pos = " );
				nL.posE.write( outA );
				outA.write( "\n" );
			}
			outA.write( "end_of_nodes\n" );
		}
		if( edgeCount() > 0 )
		{
			outA.write( "edges: \n" );
			for( int32 iL = 0; iL < edgeCount(); iL++ )
			{
				outA.write( "  " );
				edge( iL ).write( outA );
				outA.write( "\n" );
			}
			outA.write( "end_of_edges\n" );
		}
	}
	else
	{
		outA.write( int32( 101 ) );
		rawTagE.write( outA );
		spatialTagE.write( outA );
		principalMatE.write( outA );
		outA.write( nodeCount() );
		for( int32 iL = 0; iL < nodeCount(); iL++ ) node( iL ).write( outA );
		outA.write( edgeCount() );
		for( int32 iL = 0; iL < edgeCount(); iL++ ) edge( iL ).write( outA );
	}
	return outA;
}

esm_InStream& egp_SpatialGraph::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	int32 versionL = ebs_version( inA, classId(), 101, true );
	if( versionL <= 100 ) readOld( inA );
	else if( inA.isText() ) readText( inA );
	else readBinary( inA );
	return inA;
}

void egp_SpatialGraph::readText( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& egp_SpatialGraph::read( esm_InStream& inA )";
	clear();
	inA.expect( "raw tag =" );
	rawTagE.read( inA );
	inA.expect( "spatial tag =" );
	spatialTagE.read( inA );
	inA.expect( "principal mat =" );
	principalMatE.read( inA );
	if( inA.tryRead( "nodes:" ) )
	{
		while( !inA.tryRead( "end_of_nodes" ) )
		{
			if( inA.eof() ) inA.error( "%s: unexpected end of data; 'end_of_nodes' expected", sigL );
			int32 idL = 0;
			ebs_BitField bfL;
			ets_Float3DVec posL;
			inA.expect( "id =" );
			inA.read( idL );
			inA.expect( "bf =" );
			bfL.read( inA );
			inA.expect( "pos =" );
			posL.read( inA );
			bfL |= 0x80000000u;
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( addNode() );
			nL.idE = idL;
			nL.groupBFE = bfL;
			nL.posE = posL;
		}
	}
	if( inA.tryRead( "edges:" ) )
	{
		while( !inA.tryRead( "end_of_edges" ) )
		{
			if( inA.eof() ) inA.error( "%s: unexpected end of data; 'end_of_edges' expected", sigL );
			egp_Edge eL;
			eL.read( inA );
			if( eL.index1E < 0 || eL.index1E >= nodeCount() || eL.index2E < 0 || eL.index2E >= nodeCount() )
				throw ert_RangeError( "%s: edge %i, %i connects nodes outside [ 0, %i ]", sigL, eL.index1E, eL.index2E, nodeCount() - 1 );
			addEdge( eL.index1E, eL.index2E );
		}
	}
	linkEdges();
}

void egp_SpatialGraph::readBinary( esm_InStream& inA )
{
	rawTagE.read( inA );
	spatialTagE.read( inA );
	principalMatE.read( inA );
	// a node: class header, id, bit field, position and flag
	readNodesAndEdges( inA, "egp_SpatialGraph", 30, 27 );
}

void egp_SpatialGraph::readOld( esm_InStream& inA )
{
	if( inA.isText() )
	{
		inA.expect( "raw tag =" );
		inA.skipBlanks();
		rawTagE.readLine( inA );
		inA.expect( "spatial tag =" );
		inA.skipBlanks();
		spatialTagE.readLine( inA );
		inA.expect( "principal matrix =" );
		principalMatE.read( inA );
	}
	else
	{
		rawTagE.readLine( inA );
		spatialTagE.readLine( inA );
		principalMatE.read( inA );
	}
	readNodesAndEdges( inA, "egp_SpatialGraph", 30, 27 );
}
