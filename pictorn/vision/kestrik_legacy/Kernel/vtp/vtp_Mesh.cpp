/*
 * Stores, edits, warps and streams a triangle mesh. Positions, ids and mirror indices are parallel
 * arrays with one entry per node, and the triangles refer to nodes by index, so an edit that adds
 * or removes a node has to touch all of them. An id or mirror index of -1 stands for none. The
 * corner order of a triangle decides which way it faces, and the editing methods preserve it. The
 * moving methods carry principalAltE along with the nodes, and read() ends with a consistency
 * check because later code indexes without checks.
 */
#include "vtp_Mesh.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "ege_Cluster3D.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_BraceFields.h"
#include "vtp_Init.h"

namespace
{
	const int32 vtp_MESH_VERSION = 100;

	bool hasCorner( const ets_Int3DVec& tA, int32 iA ) { return tA.x == iA || tA.y == iA || tA.z == iA; }
	bool hasEdge( const ets_Int3DVec& tA, int32 aA, int32 bA ) { return hasCorner( tA, aA ) && hasCorner( tA, bA ); }
	void rotateLeft( ets_Int3DVec& tA ) { tA = ets_Int3DVec( tA.y, tA.z, tA.x ); }
	int32& corner( ets_Int3DVec& tA, int32 kA ) { return kA == 0 ? tA.x : ( kA == 1 ? tA.y : tA.z ); }
	int32 corner( const ets_Int3DVec& tA, int32 kA ) { return kA == 0 ? tA.x : ( kA == 1 ? tA.y : tA.z ); }

	void replaceCorner( ets_Int3DVec& tA, int32 fromA, int32 toA )
	{
		for( int32 kL = 0; kL < 3; kL++ )
			if( corner( tA, kL ) == fromA ) corner( tA, kL ) = toA;
	}

	/** the affine map altA composed after the pose (M, t): (A M, A t + a) */
	void composePose( ets_Float3DAlt& poseA, const ets_Float3DAlt& altA )
	{
		poseA.vec = altA * poseA.vec;
		poseA.mat = altA.mat * poseA.mat;
	}

	// One list serves both write() and read(), so the labels and members of the two cannot drift
	// apart.
	std::vector< vcf_braces::Field > meshFields( vtp_Mesh& mA )
	{
		return { vcf_braces::member( "pos arr", mA.posArrE ), vcf_braces::member( "id arr", mA.idArrE ), vcf_braces::member( "sym map", mA.symMapE ),
		         vcf_braces::member( "triag arr", mA.triagArrE ), vcf_braces::member( "principal alt", mA.principalAltE ) };
	}

	[[noreturn]] void noCommonEdge( const ets_Int3DVec& t1A, const ets_Int3DVec& t2A )
	{
		throw ert_Error( "%s:\ntriangles (%i,%i,%i) and (%i,%i,%i) have no common edge", "bool vtp_Mesh::commonSurface( const ets_Int3DVec& t1A, const ets_Int3DVec& t2A )",
		                 t1A.x, t1A.y, t1A.z, t2A.x, t2A.y, t2A.z );
	}
}

// The length is twice the triangle's area, and a collapsed triangle gives the zero vector. Corners
// (0,0,0), (1,0,0), (0,1,0) give (0,0,1); swapping two corners flips the sign.
ets_Float3DVec vtp_triagNormal( const ets_Triangle3D& triagA )
{
	const ets_Float3DVec uL = triagA.p2 - triagA.p1;
	const ets_Float3DVec vL = triagA.p3 - triagA.p2;
	return ets_Float3DVec( uL.y * vL.z - uL.z * vL.y, uL.z * vL.x - uL.x * vL.z, uL.x * vL.y - uL.y * vL.x );
}

vtp_Mesh::vtp_Mesh() { principalAltE.toIdentity(); }

vtp_Mesh::vtp_Mesh( const vtp_Mesh& meshA ) : ert_RefCounter(), ebs_Object() { operator=( meshA ); }

// Delegates to the default constructor first, so the pose is an identity before the checked
// assignment, which throws for an object that is no mesh.
vtp_Mesh::vtp_Mesh( const ebs_Object& objectA ) : vtp_Mesh() { operator=( objectA ); }

const ebs_ClassId& vtp_Mesh::classId() const { return vtp_classIdArrG[ vtp_Mesh_ID & 0xFFF ]; }

ebs_Object& vtp_Mesh::operator=( const ebs_Object& objectA )
{
	const ebs_ClassId& cidL = vtp_classIdArrG[ vtp_Mesh_ID & 0xFFF ];
	if( !objectA.classId().isDerivedFrom( cidL ) ) ebs_throwCannotConvert( "ebs_Object& vtp_Mesh::operator=( const ebs_Object& objectA ) ", objectA, cidL );
	return operator=( static_cast< const vtp_Mesh& >( objectA ) );
}

// Compares classes only: the node and triangle data play no part in the result.
bool vtp_Mesh::operator==( const ebs_Object& objectA ) const { return objectA.classId().isDerivedFrom( vtp_classIdArrG[ vtp_Mesh_ID & 0xFFF ] ); }

vtp_Mesh& vtp_Mesh::operator=( const vtp_Mesh& meshA )
{
	if( &meshA == this ) return *this;
	posArrE = meshA.posArrE;
	idArrE = meshA.idArrE;
	symMapE = meshA.symMapE;
	triagArrE = meshA.triagArrE;
	principalAltE = meshA.principalAltE;
	return *this;
}

void vtp_Mesh::clear()
{
	posArrE.size( 0 );
	idArrE.size( 0 );
	symMapE.size( 0 );
	triagArrE.size( 0 );
}

esm_OutStream& vtp_Mesh::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vtp_MESH_VERSION, true );
	vcf_braces::write( outA, meshFields( const_cast< vtp_Mesh& >( *this ) ), 16 );
	return outA;
}

esm_InStream& vtp_Mesh::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), vtp_MESH_VERSION, true );
	vcf_braces::read( inA, meshFields( *this ) );
	checkConsistency( "esm_InStream& vtp_Mesh::read( esm_InStream& inA )" );
	return inA;
}

// With 3 nodes a mirror index may run from -1 to 2, but a corner only from 0 to 2, since a
// triangle cannot do without a corner.
void vtp_Mesh::checkConsistency( const char* sigA ) const
{
	const int32 nL = posArrE.size();
	if( idArrE.size() != nL || symMapE.size() != nL )
		throw ert_Error( "%s:\n%i positions, %i ids and %i mirror indices do not match", sigA, nL, idArrE.size(), symMapE.size() );
	for( int32 iL = 0; iL < nL; iL++ )
		if( symMapE[ iL ] < -1 || symMapE[ iL ] >= nL ) throw ert_Error( "%s:\nmirror index %i of node %i is out of range", sigA, symMapE[ iL ], iL );
	for( int32 tL = 0; tL < triagArrE.size(); tL++ )
		for( int32 kL = 0; kL < 3; kL++ )
		{
			const int32 cL = corner( triagArrE[ tL ], kL );
			if( cL < 0 || cL >= nL ) throw ert_Error( "%s:\ncorner %i of triangle %i is out of range", sigA, cL, tL );
		}
}

ets_Triangle3D vtp_Mesh::triangle( int32 triagIndexA ) const
{
	ets_Triangle3D tL;
	tL.set( triagArrE[ triagIndexA ], posArrE );
	return tL;
}

// A linear search. Asking for -1 finds the first node without an id, so callers that mean a real
// id must rule out -1 themselves.
int32 vtp_Mesh::nodeIndex( int32 idA ) const
{
	for( int32 iL = 0; iL < idArrE.size(); iL++ )
		if( idArrE[ iL ] == idA ) return iL;
	return -1;
}

// Keeps the three node arrays equally long. The new node's index is the node count before the
// call, which callers save beforehand.
void vtp_Mesh::appendNode( const ets_Float3DVec& posA, int32 idA )
{
	posArrE.append( posA );
	idArrE.append( idA );
	symMapE.append( -1 );
}

// Searches for the edge from the front and from the back; both searches meet in the same triangle
// when only one has the edge. With (0,1,2) and (2,1,3), edge 1-2 gives 0 and 1, so it is inner,
// while edge 0-1 gives 0 and 0. An edge found in no triangle gives -1 twice and also counts as
// border.
bool vtp_Mesh::isBorderEdge( int32 aA, int32 bA ) const
{
	int32 firstL = -1;
	for( int32 tL = 0; tL < triagArrE.size() && firstL < 0; tL++ )
		if( hasEdge( triagArrE[ tL ], aA, bA ) ) firstL = tL;
	int32 lastL = -1;
	for( int32 tL = triagArrE.size() - 1; tL >= 0 && lastL < 0; tL-- )
		if( hasEdge( triagArrE[ tL ], aA, bA ) ) lastL = tL;
	return firstL == lastL;
}

int32 vtp_Mesh::borderNeighbour( const ets_Int3DVec& tA, int32 vA ) const
{
	int32 uL = -1;
	for( int32 kL = 0; kL < 3; kL++ )
	{
		const int32 cL = corner( tA, kL );
		if( cL != vA && isBorderEdge( vA, cL ) ) uL = cL;
	}
	return uL;
}

// Each half gets the new node in place of one end of the edge, in the same slot, so the facing is
// kept: splitting edge 0-1 of (0,1,2) with new node 3 gives (3,1,2) and (0,3,2). The node is added
// even if no triangle has the edge.
void vtp_Mesh::splitEdge( const ets_Int2DVec& edgeA, const ets_Float3DVec& posA, int32 idA )
{
	const int32 nL = posArrE.size();
	appendNode( posA, idA );
	const int32 countL = triagArrE.size();
	for( int32 tL = 0; tL < countL; tL++ )
	{
		if( !hasEdge( triagArrE[ tL ], edgeA.x, edgeA.y ) ) continue;
		ets_Int3DVec copyL = triagArrE[ tL ];
		replaceCorner( triagArrE[ tL ], edgeA.x, nL );
		replaceCorner( copyL, edgeA.y, nL );
		triagArrE.append( copyL );
	}
}

void vtp_Mesh::splitTriag( int32 triagIndexA, const ets_Float3DVec& posA, int32 idA )
{
	// Checked before anything is appended, so a refused call leaves the mesh as it was.
	if( triagIndexA < 0 || triagIndexA >= triagArrE.size() )
		throw ert_Error( "%s:\ntriangle %i is not in the mesh", "void vtp_Mesh::splitTriag( int32 triagIndexA, const ets_Float3DVec& posA, int32 idA )", triagIndexA );
	const int32 nL = posArrE.size();
	appendNode( posA, idA );
	// A copy, because the next line overwrites the slot. Triangle (0,1,2) with new node 3 becomes
	// (3,1,2), (0,3,2) and (0,1,3), all facing the same way.
	const ets_Int3DVec tL = triagArrE[ triagIndexA ];
	triagArrE[ triagIndexA ] = ets_Int3DVec( nL, tL.y, tL.z );
	triagArrE.append( ets_Int3DVec( tL.x, nL, tL.z ) );
	triagArrE.append( ets_Int3DVec( tL.x, tL.y, nL ) );
}

// Fills gaps with the last element instead of shifting, so the order of nodes and triangles
// changes and indices held outside become stale. Removing node 1 of 5 turns node 4 into node 1:
// mirrors and corners that said 4 now say 1, and mirrors that said 1 become -1.
bool vtp_Mesh::removeNode( int32 indexA )
{
	const int32 nL = posArrE.size();
	if( indexA < 0 || indexA >= nL ) return false;
	const int32 lastL = nL - 1;
	int32 countL = triagArrE.size();
	for( int32 tL = 0; tL < countL; )
	{
		if( hasCorner( triagArrE[ tL ], indexA ) )
		{
			// tL stays put here, because the triangle just moved into the slot has not been tested
			// yet.
			triagArrE[ tL ] = triagArrE[ countL - 1 ];
			countL--;
		}
		else
		{
			tL++;
		}
	}
	triagArrE.size( countL, true );
	posArrE[ indexA ] = posArrE[ lastL ];
	idArrE[ indexA ] = idArrE[ lastL ];
	symMapE[ indexA ] = symMapE[ lastL ];
	posArrE.size( lastL, true );
	idArrE.size( lastL, true );
	symMapE.size( lastL, true );
	// a mirror of the removed node is no mirror any more; the moved node keeps its mirrors
	for( int32 iL = 0; iL < lastL; iL++ )
	{
		if( symMapE[ iL ] == indexA ) symMapE[ iL ] = -1;
		else if( symMapE[ iL ] == lastL ) symMapE[ iL ] = indexA;
	}
	// Must follow the removal of the node's triangles; otherwise old corners indexA would be
	// mistaken for the moved node.
	for( int32 tL = 0; tL < countL; tL++ ) replaceCorner( triagArrE[ tL ], lastL, indexA );
	return true;
}

// Turns both triangles until a shared corner stands first in each, then compares the remaining
// two. For (0,1,2) and (2,1,3) the shared corner 1 leads after one turn, (1,2,0) and (1,3,2); node
// 2 stands second in one and third in the other, so the edge runs in opposite directions and the
// result is true. Throws when fewer than two corners are shared.
bool vtp_Mesh::commonSurface( const ets_Int3DVec& t1A, const ets_Int3DVec& t2A ) const
{
	ets_Int3DVec t1L = t1A;
	ets_Int3DVec t2L = t2A;
	bool stopL = false;
	for( int32 kL = 0; kL < 3 && !stopL; kL++ )
	{
		// An edge uses two of the three corners of t1L, so one of them is x or y; testing these
		// two over the three turns of t2L is enough.
		if( t1L.x == t2L.x || t1L.y == t2L.y ) stopL = true;
		else rotateLeft( t2L );
	}
	if( !stopL ) noCommonEdge( t1A, t2A );
	for( int32 kL = 0; kL < 3 && t1L.x != t2L.x; kL++ )
	{
		rotateLeft( t1L );
		rotateLeft( t2L );
	}
	if( t1L.x != t2L.x ) noCommonEdge( t1A, t2A );
	if( t1L.y == t2L.y || t1L.z == t2L.z ) return false;
	if( t1L.y == t2L.z || t1L.z == t2L.y ) return true;
	noCommonEdge( t1A, t2A );
}

float vtp_Mesh::distance( int32 id1A, int32 id2A ) const
{
	const char* const sigL = "float vtp_Mesh::distance( int32 id1A, int32 id2A ) const";
	const int32 i1L = nodeIndex( id1A );
	const int32 i2L = nodeIndex( id2A );
	if( i1L < 0 ) throw ert_Error( "%s:\nid1 (%i) not in mesh", sigL, id1A );
	if( i2L < 0 ) throw ert_Error( "%s:\nid2 (%i) not in mesh", sigL, id2A );
	const ets_Float3DVec dL = posArrE[ i1L ] - posArrE[ i2L ];
	return std::sqrt( dL.x * dL.x + dL.y * dL.y + dL.z * dL.z );
}

// Needs a mirror for all three corners; otherwise outA is left untouched.
bool vtp_Mesh::symTriag( int32 triagIndexA, ets_Int3DVec& outA ) const
{
	const ets_Int3DVec& tL = triagArrE[ triagIndexA ];
	const int32 aL = symMapE[ tL.x ], bL = symMapE[ tL.y ], cL = symMapE[ tL.z ];
	if( aL == -1 || bL == -1 || cL == -1 ) return false;
	outA = ets_Int3DVec( aL, bL, cL );
	return true;
}

int32 vtp_Mesh::triagIndex( const ets_Float2DVec& posA ) const
{
	for( int32 tL = 0; tL < triagArrE.size(); tL++ )
	{
		const ets_Triangle3D triL = triangle( tL );
		// Written as a negated comparison so that a NaN normal is skipped too, along with edge-on
		// and back-facing triangles.
		if( !( vtp_triagNormal( triL ).z > 0.0f ) ) continue;
		if( triL.inside( posA ) ) return tL;
	}
	return -1;
}

// An empty mesh gives an inverted rectangle, with the minimum at FLT_MAX and the maximum at
// -FLT_MAX.
ets_FloatRect vtp_Mesh::boundingRect() const
{
	float x1L = FLT_MAX, y1L = FLT_MAX, x2L = -FLT_MAX, y2L = -FLT_MAX;
	for( int32 iL = 0; iL < posArrE.size(); iL++ )
	{
		const ets_Float3DVec& pL = posArrE[ iL ];
		x1L = std::min( x1L, pL.x );
		y1L = std::min( y1L, pL.y );
		x2L = std::max( x2L, pL.x );
		y2L = std::max( y2L, pL.y );
	}
	return ets_FloatRect( x1L, y1L, x2L, y2L );
}

ets_Float3DVec vtp_Mesh::center() const
{
	double xL = 0.0, yL = 0.0, zL = 0.0;
	for( int32 iL = 0; iL < posArrE.size(); iL++ )
	{
		xL += posArrE[ iL ].x;
		yL += posArrE[ iL ].y;
		zL += posArrE[ iL ].z;
	}
	// An empty mesh keeps the factor 1, so its centre is the origin and nothing is divided by 0.
	const double fL = posArrE.size() > 0 ? 1.0 / double( posArrE.size() ) : 1.0;
	return ets_Float3DVec( float( xL * fL ), float( yL * fL ), float( zL * fL ) );
}

void vtp_Mesh::translate( const ets_Float3DVec& vecA )
{
	for( int32 iL = 0; iL < posArrE.size(); iL++ ) posArrE[ iL ] = posArrE[ iL ] + vecA;
	principalAltE.vec = principalAltE.vec + vecA;
}

void vtp_Mesh::transform( const ets_Float3DAlt& altA )
{
	for( int32 iL = 0; iL < posArrE.size(); iL++ ) posArrE[ iL ] = altA * posArrE[ iL ];
	composePose( principalAltE, altA );
}

// The offset c - M c keeps the centre in place. Scaling by 2 about x = 1 gives the offset -1, so 1
// maps to 2 - 1 = 1 and 3 maps to 5. A null centre means the origin.
void vtp_Mesh::transform( const ets_Float3DMat& matA, const ets_Float3DVec* centerPtrA )
{
	const ets_Float3DVec cL = centerPtrA != nullptr ? *centerPtrA : ets_Float3DVec( 0, 0, 0 );
	transform( ets_Float3DAlt( cL - matA * cL, matA ) );
}

// The factor also enters principalAltE.mat, which is then no pure rotation; vtp_Model::light()
// divides the scale out again.
void vtp_Mesh::scale( float factorA, const ets_Float3DVec* centerPtrA )
{
	transform( ets_Float3DMat( factorA, 0, 0, 0, factorA, 0, 0, 0, factorA ), centerPtrA );
}

void vtp_Mesh::transform( const ege_RBFMap3D& mapA )
{
	for( int32 iL = 0; iL < posArrE.size(); iL++ )
	{
		ets_Float3DVec outL;
		mapA.map( posArrE[ iL ], outL );
		posArrE[ iL ] = outL;
	}
	// The pose can only take an affine map, so it follows the affine part while the nodes follow
	// the full one.
	composePose( principalAltE, mapA.altE );
}

// Pairs the mesh nodes whose id occurs in the graph with the graph's positions, fits the map to
// these pairs and moves all nodes by it, including those without an id. The map is returned so
// that a caller can apply it to other points.
ege_RBFMap3D vtp_Mesh::adapt( const egp_SpatialGraph& graphA )
{
	const ebs_IntArr idsL = graphA.idArr( 0xFFFFFFFFu );
	ege_RBFMap3D mapL;
	mapL.typeE = ege_RBF_LINEAR;
	mapL.altTypeE = ets_RIGID;
	int32 nL = 0;
	// Counts with the same test as the filling loop below; the clusters must have exactly one slot
	// per pair.
	for( int32 iL = 0; iL < posArrE.size(); iL++ )
		if( idArrE[ iL ] != -1 && idsL.contains( idArrE[ iL ] ) ) nL++;
	mapL.srcClusterE.size( nL );
	mapL.dstClusterE.size( nL );
	int32 kL = 0;
	for( int32 iL = 0; iL < posArrE.size(); iL++ )
	{
		if( idArrE[ iL ] == -1 || !idsL.contains( idArrE[ iL ] ) ) continue;
		mapL.srcClusterE[ kL ] = posArrE[ iL ];
		mapL.dstClusterE[ kL ] = graphA.node( graphA.nodeIndex( idArrE[ iL ] ) ).posE;
		kL++;
	}
	mapL.init();
	transform( mapL );
	// Set after transform(), which would otherwise compose the map onto the graph's pose.
	principalAltE.mat = graphA.principalMatE;
	principalAltE.vec = graphA.center( 0xFFFFFFFFu );
	return mapL;
}

egp_SpatialGraph vtp_Mesh::graph( bool allNodesA ) const
{
	egp_SpatialGraph gL;
	int32 nL = 0;
	for( int32 iL = 0; iL < posArrE.size(); iL++ )
		if( allNodesA || idArrE[ iL ] >= 0 ) nL++;
	gL.setNodeCount( nL );
	int32 kL = 0;
	for( int32 iL = 0; iL < posArrE.size(); iL++ )
	{
		if( !allNodesA && idArrE[ iL ] < 0 ) continue;
		gL.node( kL ).idE = idArrE[ iL ];
		gL.node( kL ).posE = posArrE[ iL ];
		kL++;
	}
	// Edges are added only here because graph and mesh indices agree only when no node was left
	// out.
	if( allNodesA )
		for( int32 tL = 0; tL < triagArrE.size(); tL++ )
		{
			const ets_Int3DVec& cL = triagArrE[ tL ];
			gL.addEdge( cL.x, cL.y );
			gL.addEdge( cL.y, cL.z );
			gL.addEdge( cL.z, cL.x );
		}
	gL.principalMatE = principalAltE.mat;
	return gL;
}

// Works in one of two ways. If posA lies in a front-facing triangle, a new triangle closes the
// notch between that one and the one at fromA, and no node is added. Otherwise a new node at posA
// is joined to a border edge. A refusal changes nothing, since the checks come before the first
// append.
bool vtp_Mesh::extend( const ets_Float2DVec& fromA, const ets_Float2DVec& posA, int32 idA )
{
	const int32 t1L = triagIndex( fromA );
	if( t1L == -1 ) return false;
	const int32 t2L = triagIndex( posA );
	if( t2L != -1 )
	{
		// closing a notch between two triangles that share one corner
		const ets_Int3DVec aL = triagArrE[ t1L ];
		const ets_Int3DVec bL = triagArrE[ t2L ];
		int32 sharedL = 0;
		int32 vL = -1;
		for( int32 kL = 0; kL < 3; kL++ )
			if( hasCorner( bL, corner( aL, kL ) ) )
			{
				sharedL++;
				vL = corner( aL, kL );
			}
		// Three shared corners mean the same triangle and two mean neighbours with a common edge;
		// neither leaves a notch to close.
		if( sharedL != 1 ) return false;
		const int32 uL = borderNeighbour( aL, vL );
		if( uL == -1 ) return false;
		const int32 wL = borderNeighbour( bL, vL );
		if( wL == -1 || wL == uL ) return false;
		ets_Int3DVec newL( vL, uL, wL );
		// The new triangle must run its common edge against aL to face the same way, so it is
		// turned round if it does not. If it then disagrees with bL, the two sides face
		// differently and the call is refused.
		if( !commonSurface( aL, newL ) ) newL = ets_Int3DVec( vL, wL, uL );
		if( !commonSurface( bL, newL ) ) return false;
		triagArrE.append( newL );
		return true;
	}

	const ets_Int3DVec tL = triagArrE[ t1L ];
	const ets_Triangle3D triL = triangle( t1L );
	const ets_Float3DVec nrmL = vtp_triagNormal( triL );
	if( nrmL.z == 0.0f ) return false;
	const int32 fxL = int32( fromA.x ), fyL = int32( fromA.y );
	const int32 dxL = int32( posA.x - fromA.x ), dyL = int32( posA.y - fromA.y );
	// This vector is perpendicular to the way from fromA to posA, so its dot product with an
	// offset from fromA is 0 exactly on the line through both.
	const int32 pxL = dyL, pyL = -dxL;
	const ets_Float3DVec* cornersL[ 3 ] = { &triL.p1, &triL.p2, &triL.p3 };
	const int32 idxL[ 3 ] = { tL.x, tL.y, tL.z };
	const int32 nL = posArrE.size();
	for( int32 eL = 0; eL < 3; eL++ )
	{
		const ets_Float3DVec& xL = *cornersL[ eL ];
		const ets_Float3DVec& yL = *cornersL[ ( eL + 1 ) % 3 ];
		const float sL = float( int64( fxL - int32( xL.x ) ) * pxL + int64( fyL - int32( xL.y ) ) * pyL );
		const float enL = ( yL.x - xL.x ) * float( pxL ) + ( yL.y - xL.y ) * float( pyL );
		// The line cuts the edge at the fraction sL / enL, which must lie strictly between 0 and
		// 1. For edge (0,0)-(4,0), fromA (2,2) and posA (2,-3), the perpendicular is (-5,0), sL is
		// -10 and enL is -20: a cut at one half. Parallel edges and a zero step give products of 0
		// and are passed over.
		if( !( sL * enL > 0.0f && std::fabs( sL ) < std::fabs( enL ) ) ) continue;
		const int32 aL = idxL[ eL ], bL = idxL[ ( eL + 1 ) % 3 ];
		if( !isBorderEdge( aL, bL ) ) continue;
		// The three forms run the shared edge backwards, so the new triangle faces like the old
		// one. Index nL becomes valid with the appendNode() below.
		if( eL == 0 ) triagArrE.append( ets_Int3DVec( tL.y, tL.x, nL ) );
		else if( eL == 1 ) triagArrE.append( ets_Int3DVec( nL, tL.z, tL.y ) );
		else triagArrE.append( ets_Int3DVec( tL.z, nL, tL.x ) );
		const ets_Float3DVec& pAL = triL.p1;
		// Puts the node into the plane of the starting triangle. With normal (1,0,1), corner
		// (0,0,5) and posA.x = 2, the depth is 5 - 2 = 3.
		const float zL = pAL.z + ( ( pAL.x - posA.x ) * nrmL.x + ( pAL.y - posA.y ) * nrmL.y ) / nrmL.z;
		appendNode( ets_Float3DVec( posA.x, posA.y, zL ), idA );
		return true;
	}
	return false;
}
