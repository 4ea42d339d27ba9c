/*
 * Turns a face image into a feature vector and supplies a linear map that projects vectors onto a
 * set of basis rows. In vfs_ImageProjector, project() has patch() warp the face onto the reference
 * graph, flattens the result with vfs_normalizedVec() and hands that vector to the object held in
 * vectorMapE. That object can be a vfs_Projector or another ets_VectorMap. The fields are public,
 * so size and map type are checked both on reading and again on use.
 */
#include "vfs_Projectors.h"

#include <algorithm>

#include "egp_Alignment.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Alts.h"
#include "ets_Init.h"
#include "vfs_Init.h"

namespace
{
	// Raise a version together with a matching branch in read(). For the image projector, streams
	// below 101 hold an affine map, 101 brought the general vector map and 102 the landmark flag.
	const int32 vfs_PROJECTOR_VERSION = 100;
	const int32 vfs_IMAGE_PROJECTOR_VERSION = 102;
	// patch sides read from data are bounded before any patch is sized
	const int32 vfs_MAX_PATCH_SIDE = 4096;
	const char* const vfs_IPJ_READ_SIG = "esm_InStream& vfs_ImageProjector::read( esm_InStream& inA )";
	const char* const vfs_IPJ_PROJECT_SIG = "void vfs_ImageProjector::project( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const";

	// Only the low 12 bits select the entry, so 0x413002 gives index 2. The library part of the id
	// is not compared, hence one helper for each library's table.
	const ebs_ClassId& vfs_cid( uint32 idA ) { return vfs_classIdArrG[ idA & 0xFFF ]; }
	const ebs_ClassId& ets_cid( uint32 idA ) { return ets_classIdArrG[ idA & 0xFFF ]; }
}

// For the pixels 10, 20, 30 the mean is 20, the differences are -10, 0, 10 and the unit vector is
// about -0.707, 0, 0.707. This takes out uniform changes of brightness and contrast before the
// vector map sees the patch.
ets_FloatVec vfs_normalizedVec( const eim_ByteImage& imageA )
{
	const int64 nL = int64( imageA.width() ) * imageA.height();
	ets_FloatVec vecL;
	vecL.size( int32( nL ) );
	// An empty image returns an empty vector here, before the mean would divide by zero.
	if( nL == 0 ) return vecL;
	const uint8* pL = imageA.data();
	double sumL = 0.0;
	for( int64 iL = 0; iL < nL; iL++ ) sumL += pL[ iL ];
	const float meanL = float( sumL / double( nL ) );
	for( int64 iL = 0; iL < nL; iL++ ) vecL[ int32( iL ) ] = float( pL[ iL ] ) - meanL;
	vecL.normalize();
	return vecL;
}

// ---------------------------------------------------------------- vfs_Projector

const ebs_ClassId& vfs_Projector::classId() const { return vfs_cid( vfs_Projector_ID ); }

// The class test comes first because both casts below are unchecked. A matrix replaces the basis
// as it stands; its rows are not made orthonormal.
ebs_Object& vfs_Projector::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( classId() ) ) return operator=( static_cast< const vfs_Projector& >( objectA ) );
	if( objectA.isKindOf( ets_cid( ets_FloatMat_ID ) ) )
	{
		altE = static_cast< const ets_FloatMat& >( objectA );
		return *this;
	}
	ebs_throwCannotConvert( "ebs_Object& vfs_Projector::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

vfs_Projector& vfs_Projector::operator=( const vfs_Projector& projectorA )
{
	if( &projectorA != this ) altE = projectorA.altE;
	return *this;
}

esm_OutStream& vfs_Projector::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vfs_PROJECTOR_VERSION, true );
	if( outA.isText() ) outA.write( "alt = " );
	altE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfs_Projector::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), vfs_PROJECTOR_VERSION, true );
	if( inA.isText() ) inA.expect( "alt =" );
	altE.read( inA );
	return inA;
}

// With the rows (1,0,0) and (0,1,0) the input (3,4,5) gives (3,4,0). This is an orthogonal
// projection only if the rows are orthonormal, since nothing is divided by their lengths.
const ets_VectorMap& vfs_Projector::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	const int32 rowsL = altE.height();
	// The first row sets the output length; without rows the output is empty.
	const int32 nL = rowsL > 0 ? altE[ 0 ].size() : 0;
	ets_FloatVec resultL;
	resultL.size( nL );
	resultL.fill( 0.0f );
	for( int32 iL = 0; iL < rowsL; iL++ )
	{
		const ets_FloatVec& rowL = altE[ iL ];
		// the dot product runs over the row; elements past the input count as 0
		const int32 dotLenL = std::min( rowL.size(), inVecA.size() );
		float dotL = 0.0f;
		for( int32 kL = 0; kL < dotLenL; kL++ ) dotL += rowL[ kL ] * inVecA[ kL ];
		// A row longer than the first still enters the dot product in full, but adds back only its
		// first nL elements.
		const int32 addLenL = std::min( rowL.size(), nL );
		for( int32 kL = 0; kL < addLenL; kL++ ) resultL[ kL ] += rowL[ kL ] * dotL;
	}
	// The sum is built in a local vector, so inVecA and outVecA may be the same object.
	outVecA = resultL;
	return *this;
}

// ---------------------------------------------------------------- vfs_ImageProjector

vfs_ImageProjector::vfs_ImageProjector( const vfs_ImageProjector& projectorA ) : ert_RefCounter(), ebs_Object()
{
	operator=( projectorA );
}

const ebs_ClassId& vfs_ImageProjector::classId() const { return vfs_cid( vfs_ImageProjector_ID ); }

ebs_Object& vfs_ImageProjector::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfs_ImageProjector::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfs_ImageProjector& >( objectA ) );
}

vfs_ImageProjector& vfs_ImageProjector::operator=( const vfs_ImageProjector& projectorA )
{
	if( &projectorA == this ) return *this;
	vectorMapE = projectorA.vectorMapE;
	widthE = projectorA.widthE;
	heightE = projectorA.heightE;
	graphE = projectorA.graphE;
	normalizeLandmarksE = projectorA.normalizeLandmarksE;
	return *this;
}

bool vfs_ImageProjector::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

esm_OutStream& vfs_ImageProjector::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vfs_IMAGE_PROJECTOR_VERSION, true );
	if( outA.isText() ) outA.write( "width =  " );
	outA.write( widthE );
	if( outA.isText() ) outA.write( "\nheight = " );
	outA.write( heightE );
	if( outA.isText() ) outA.write( "\ngraph =  " );
	graphE.write( outA );
	if( outA.isText() ) outA.write( "\nvector map = " );
	vectorMapE.write( outA );
	if( outA.isText() ) outA.write( "\nnormalize landmarks = " );
	outA.write( normalizeLandmarksE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

// The order of the fields depends on the version: below 101 the map comes before the size, from
// 101 on it follows the graph. A stream older than 102 has no landmark flag, and the member keeps
// the value it had, which is true in a fresh object.
esm_InStream& vfs_ImageProjector::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vfs_IMAGE_PROJECTOR_VERSION, true );
	if( versionL < 101 )
	{
		// the first form held an affine map in place of the vector map
		if( inA.isText() ) inA.expect( "alt =" );
		ets_FloatAlt altL;
		altL.read( inA );
		vectorMapE = altL;
	}
	if( inA.isText() ) inA.expect( "width =" );
	inA.read( widthE );
	if( inA.isText() ) inA.expect( "height =" );
	inA.read( heightE );
	// Checked as soon as both sides are known, so a bad size stops the read before the graph is
	// loaded.
	checkSettings( vfs_IPJ_READ_SIG );
	if( inA.isText() ) inA.expect( "graph =" );
	graphE.read( inA );
	if( versionL >= 101 )
	{
		if( inA.isText() ) inA.expect( "vector map =" );
		vectorMapE.read( inA );
	}
	if( versionL >= 102 )
	{
		if( inA.isText() ) inA.expect( "normalize landmarks =" );
		inA.read( normalizeLandmarksE );
	}
	// An empty reference is accepted here and refused only by project().
	if( !vectorMapE.isEmpty() && !vectorMapE->isKindOf( ets_cid( ets_VectorMap_ID ) ) )
		throw ert_Error( "%s:\nvector map '%s' is no ets_VectorMap", vfs_IPJ_READ_SIG, vectorMapE->classId().nameE );
	return inA;
}

void vfs_ImageProjector::checkSettings( const char* sigA ) const
{
	if( widthE < 1 || widthE > vfs_MAX_PATCH_SIDE || heightE < 1 || heightE > vfs_MAX_PATCH_SIDE )
		throw ert_Error( "%s:\npatch size %i x %i out of range (1 ... %i)", sigA, widthE, heightE, vfs_MAX_PATCH_SIDE );
}

// The two branches pass the graphs in opposite order because they use the map in opposite
// directions: warpInverse() takes the one built from graphE to graphA, warp() the one from graphA
// to graphE. Both produce a patch of widthE x heightE.
void vfs_ImageProjector::patch( const eim_Image& imageA, const egp_SpatialGraph& graphA, eim_ByteImage& patchA ) const
{
	checkSettings( vfs_IPJ_PROJECT_SIG );
	if( normalizeLandmarksE )
	{
		const ege_RBFMap2D mapL = egp_rbfMap2D( graphE, graphA, ets_RIGID_MIRROR, ege_RBF_LINEAR );
		patchA.warpInverse( imageA, mapL, widthE, heightE );
	}
	else
	{
		const ets_Float2DAlt altL = egp_alt( graphA, graphE, ets_RIGID_MIRROR );
		patchA.warp( imageA, altL, widthE, heightE );
	}
}

void vfs_ImageProjector::project( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const
{
	// Both tests run before the patch is warped, and the second one is what permits the
	// static_cast below.
	if( vectorMapE.isEmpty() ) throw ert_Error( "%s:\nvector map is missing", vfs_IPJ_PROJECT_SIG );
	if( !vectorMapE->isKindOf( ets_cid( ets_VectorMap_ID ) ) )
		throw ert_Error( "%s:\nvector map '%s' is no ets_VectorMap", vfs_IPJ_PROJECT_SIG, vectorMapE->classId().nameE );
	eim_ByteImage patchL;
	patch( imageA, graphA, patchL );
	// The vector has one entry per patch pixel, 4096 for the default 64 x 64, so the vector map
	// has to be made for the same patch size.
	const ets_FloatVec vL = vfs_normalizedVec( patchL );
	vecA = static_cast< const ets_VectorMap& >( *vectorMapE.ptr() ).map( vL );
}
