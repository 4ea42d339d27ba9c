/*
 * Adds a texture to the mesh and estimates lighting from it. refArrE holds a texture position for
 * each node, so the editing overrides call the mesh method first and then bring refArrE into step.
 * create() cuts and shrinks a photo and moves the mesh into its pixel coordinates; light() then
 * fits a light to the grey values under the triangles. vtp_LightEstimator chains these steps: it
 * adapts a copy of its mesh to a face graph, builds a temporary model from the photo and returns
 * that model's light.
 */
#include "vtp_Model.h"

#include <algorithm>
#include <cmath>

#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Matrices.h"
#include "vcf_BraceFields.h"
#include "vde_ImageTrafo.h"
#include "vtp_Init.h"
#include "vtp_Raster.h"

namespace
{
	const int32 vtp_MODEL_VERSION = 100;
	const char* const vtp_LIGHT_SIG = "ets_FloatVec vtp_Model::light() const";

	const ebs_ClassId& vtp_cid( uint32 idA ) { return vtp_classIdArrG[ idA & 0xFFF ]; }

	/** the interpolation weights and the lower-right pixel of a position, or false for a tiny image */
	bool sampleAt( const eim_Image& imageA, const ets_Float2DVec& posA, int32& ixA, int32& iyA, float& fxA, float& fyA )
	{
		const int32 wL = imageA.width(), hL = imageA.height();
		if( wL < 2 || hL < 2 ) return false;
		float xL = posA.x, yL = posA.y;
		// The limits keep both neighbouring pixels inside the image: 0.51 rounds to 1, so ixA - 1
		// is at least 0. The negated comparisons also catch NaN, which ends up at the upper limit.
		if( !( xL <= float( wL ) - 0.51f ) ) xL = float( wL ) - 0.51f;
		if( !( xL >= 0.51f ) ) xL = 0.51f;
		if( !( yL <= float( hL ) - 0.51f ) ) yL = float( hL ) - 0.51f;
		if( !( yL >= 0.51f ) ) yL = 0.51f;
		ixA = std::min( int32( std::lrintf( xL ) ), wL - 1 );
		iyA = std::min( int32( std::lrintf( yL ) ), hL - 1 );
		// Pixel centres lie at half positions. For x = 2.75, ixA is 3 and its weight is 0.25,
		// leaving 0.75 for pixel 2, whose centre is at 2.5.
		fxA = xL - float( ixA ) + 0.5f;
		fyA = yL - float( iyA ) + 0.5f;
		return true;
	}

	template< class F > float bilinear( int32 ixA, int32 iyA, float fxA, float fyA, const F& pA )
	{
		return ( pA( ixA, iyA ) * fxA + pA( ixA - 1, iyA ) * ( 1.0f - fxA ) ) * fyA + ( pA( ixA, iyA - 1 ) * fxA + pA( ixA - 1, iyA - 1 ) * ( 1.0f - fxA ) ) * ( 1.0f - fyA );
	}

	// Tests for the very class, unlike isKindOf(), so an image of a derived class is not accepted.
	bool isExactly( const eim_Image& imageA, uint32 idA ) { return imageA.classId().idE == idA; }

	std::vector< vcf_braces::Field > modelFields( vtp_Model& mA )
	{
		return { vcf_braces::member( "texture", mA.textureE ), vcf_braces::member( "ref arr", mA.refArrE ), vcf_braces::member( "texture principal alt", mA.texturePrincipalAltE ) };
	}
}

// A grey image gives its value in all three components. An image under 2 x 2 pixels gives zeros
// before its class is looked at, so the error for other classes needs a larger image.
ets_Float3DVec vtp_rgbVec( const eim_Image& imageA, const ets_Float2DVec& posA )
{
	int32 ixL = 0, iyL = 0;
	float fxL = 0.0f, fyL = 0.0f;
	if( !sampleAt( imageA, posA, ixL, iyL, fxL, fyL ) ) return ets_Float3DVec( 0, 0, 0 );
	const int32 wL = imageA.width();
	if( isExactly( imageA, eim_ByteImage_ID ) )
	{
		const uint8* dL = static_cast< const eim_ByteImage& >( imageA ).data();
		const float vL = bilinear( ixL, iyL, fxL, fyL, [ & ]( int32 xA, int32 yA ) { return float( dL[ xA + wL * yA ] ); } );
		return ets_Float3DVec( vL, vL, vL );
	}
	if( isExactly( imageA, eim_RGBByteImage_ID ) )
	{
		const ebs_RGBByte* dL = static_cast< const eim_RGBByteImage& >( imageA ).data();
		return ets_Float3DVec( bilinear( ixL, iyL, fxL, fyL, [ & ]( int32 xA, int32 yA ) { return float( dL[ xA + wL * yA ].r ); } ),
		                       bilinear( ixL, iyL, fxL, fyL, [ & ]( int32 xA, int32 yA ) { return float( dL[ xA + wL * yA ].g ); } ),
		                       bilinear( ixL, iyL, fxL, fyL, [ & ]( int32 xA, int32 yA ) { return float( dL[ xA + wL * yA ].b ); } ) );
	}
	throw ert_Error( "%s:\neim_ByteImage or eim_RGBByteImage required", "uint32 vtp_rgbVec( const eim_Image& imageA, const ets_Float2DVec& posA )" );
}

float vtp_floatPixel( const eim_Image& imageA, const ets_Float2DVec& posA )
{
	if( !isExactly( imageA, eim_ByteImage_ID ) && !isExactly( imageA, eim_RGBByteImage_ID ) && imageA.width() >= 2 && imageA.height() >= 2 )
		throw ert_Error( "%s:\neim_ByteImage or eim_RGBByteImage required", "float vtp_floatPixel( const eim_Image& imageA, const ets_Float2DVec& posA )" );
	if( imageA.width() < 2 || imageA.height() < 2 ) return 0.0f;
	const ets_Float3DVec vL = vtp_rgbVec( imageA, posA );
	// Colour is the plain mean of the three channels: 30, 60 and 90 give just under 60.
	return isExactly( imageA, eim_ByteImage_ID ) ? vL.x : ( vL.x + vL.y + vL.z ) * 0.33333f;
}

// ---------------------------------------------------------------- vtp_Model

vtp_Model::vtp_Model() { texturePrincipalAltE.toIdentity(); }

vtp_Model::vtp_Model( const vtp_Model& modelA ) : ert_RefCounter(), vtp_Mesh() { operator=( modelA ); }

const ebs_ClassId& vtp_Model::classId() const { return vtp_cid( vtp_Model_ID ); }

// A model is copied whole. A plain mesh replaces only the mesh part, while texture and refArrE
// stay, so refArrE may not match the nodes until create() or another assignment sets it.
ebs_Object& vtp_Model::operator=( const ebs_Object& objectA )
{
	if( objectA.classId().isDerivedFrom( vtp_cid( vtp_Model_ID ) ) ) return operator=( static_cast< const vtp_Model& >( objectA ) );
	if( objectA.classId().isDerivedFrom( vtp_cid( vtp_Mesh_ID ) ) ) return vtp_Mesh::operator=( static_cast< const vtp_Mesh& >( objectA ) );
	ebs_throwCannotConvert( "ebs_Object& vtp_Model::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

// Assigning through a vtp_Mesh reference arrives here, so that a model on the right-hand side
// still brings its texture along.
vtp_Mesh& vtp_Model::operator=( const vtp_Mesh& meshA )
{
	if( meshA.classId().isDerivedFrom( vtp_cid( vtp_Model_ID ) ) ) return operator=( static_cast< const vtp_Model& >( meshA ) );
	return vtp_Mesh::operator=( meshA );
}

vtp_Model& vtp_Model::operator=( const vtp_Model& modelA )
{
	if( &modelA == this ) return *this;
	// The qualified call avoids virtual dispatch; an unqualified one would reach the override
	// above and recurse without end.
	vtp_Mesh::operator=( static_cast< const vtp_Mesh& >( modelA ) );
	textureE = modelA.textureE;
	refArrE = modelA.refArrE;
	texturePrincipalAltE = modelA.texturePrincipalAltE;
	return *this;
}

esm_OutStream& vtp_Model::write( esm_OutStream& outA ) const
{
	vtp_Mesh::write( outA );
	ebs_writeVersion( outA, classId(), vtp_MODEL_VERSION, true );
	vcf_braces::write( outA, modelFields( const_cast< vtp_Model& >( *this ) ), 24 );
	return outA;
}

esm_InStream& vtp_Model::read( esm_InStream& inA )
{
	vtp_Mesh::read( inA );
	ebs_version( inA, classId(), vtp_MODEL_VERSION, true );
	// the longer labels are tried first, so "texture principal alt" reads wherever it stands
	vcf_braces::read( inA, modelFields( *this ) );
	const char* const sigL = "esm_InStream& vtp_Model::read( esm_InStream& inA )";
	// The mesh part has already checked its corners against posArrE, so equal lengths make them
	// valid for refArrE as well.
	if( refArrE.size() != posArrE.size() ) throw ert_Error( "%s:\n%i texture positions for %i nodes", sigL, refArrE.size(), posArrE.size() );
	if( !textureE.isEmpty() && !textureE->isKindOf( eim_cid( eim_Image_ID ) ) ) throw ert_Error( "%s:\ntexture '%s' is no image", sigL, textureE->classId().nameE );
	return inA;
}

// Null means no texture or one that is no image. The model keeps holding the image; the caller
// only gets a view of it.
const eim_Image* vtp_Model::texture() const
{
	if( textureE.isEmpty() || !textureE->isKindOf( eim_cid( eim_Image_ID ) ) ) return nullptr;
	return static_cast< const eim_Image* >( textureE.ptr() );
}

void vtp_Model::splitEdge( const ets_Int2DVec& edgeA, const ets_Float3DVec& posA, int32 idA )
{
	vtp_Mesh::splitEdge( edgeA, posA, idA );
	// The position given for the node also serves as its texture position.
	refArrE.append( posA );
}

void vtp_Model::splitTriag( int32 triagIndexA, const ets_Float3DVec& posA, int32 idA )
{
	vtp_Mesh::splitTriag( triagIndexA, posA, idA );
	refArrE.append( posA );
}

bool vtp_Model::extend( const ets_Float2DVec& fromA, const ets_Float2DVec& posA, int32 idA )
{
	const int32 nL = nodeCount();
	if( !vtp_Mesh::extend( fromA, posA, idA ) ) return false;
	// Closing a notch succeeds without a new node, hence the count comparison. The appended node
	// is read back because the mesh computed its depth.
	if( nodeCount() > nL ) refArrE.append( posArrE[ nodeCount() - 1 ] );
	return true;
}

bool vtp_Model::removeNode( int32 indexA )
{
	if( !vtp_Mesh::removeNode( indexA ) ) return false;
	// Repeats the mesh's move of the last node into the gap, so both arrays stay aligned. The test
	// skips a refArrE too short to have this entry, as after assigning a plain mesh.
	if( indexA < refArrE.size() )
	{
		refArrE[ indexA ] = refArrE[ refArrE.size() - 1 ];
		refArrE.size( refArrE.size() - 1, true );
	}
	return true;
}

void vtp_Model::create( const vtp_Mesh& meshA, const eim_Image& textureA, bool cropA, int32 downscaleA )
{
	if( downscaleA < 1 ) throw ert_Error( "%s:\ndownscaleA < 1", "void vtp_Model::create( const vtp_Mesh& meshA, const eim_Image& textureA, bool cropA, int32 downscaleA )" );
	operator=( meshA );
	ets_IntRect rectL( 0, 0, textureA.width(), textureA.height() );
	if( cropA )
	{
		// Clips the mesh's box to the photo. Raising the maximum to at least the minimum turns a
		// box beside the photo into an empty one instead of a negative one.
		const ets_FloatRect bL = boundingRect();
		const float x1L = std::max( bL.vecMin.x, 0.0f ), y1L = std::max( bL.vecMin.y, 0.0f );
		float x2L = std::min( bL.vecMax.x, float( textureA.width() ) ), y2L = std::min( bL.vecMax.y, float( textureA.height() ) );
		x2L = std::max( x2L, x1L );
		y2L = std::max( y2L, y1L );
		rectL = ets_IntRect( int32( x1L ), int32( y1L ), int32( x2L ), int32( y2L ) );
	}
	ebs_ObjectPtr imageL( ert_handOver( textureA.classId().create() ) );
	// a mesh wholly outside the photo has an empty texture (the transform reads an empty
	// rectangle as the whole image)
	if( rectL.width() > 0 && rectL.height() > 0 ) vde_DownscaleImageTrafo( rectL, downscaleA ).process( textureA, egp_SpatialGraph(), static_cast< eim_Image& >( *imageL ) );
	textureE.hold( imageL );
	// Shift first, then scale: with the cut at x = 10 and a downscale of 2, a node at 30 lands on
	// (30 - 10) / 2 = 10. The shift uses the truncated corner, the same one the image was cut at.
	translate( ets_Float3DVec( -float( rectL.vecMin.x ), -float( rectL.vecMin.y ), 0.0f ) );
	scale( float( 1.0 / double( downscaleA ) ), nullptr );
	// Taken after the shift and scale, so both copies are in pixel coordinates of the stored
	// texture.
	texturePrincipalAltE = principalAltE;
	refArrE = posArrE;
}

// Least-squares fit of grey = l . n + a over the triangles, with n the unit normal in the texture.
// The result holds the three parts of l and then the constant a. A triangle counts once, whatever
// its area, and those facing away are left out.
ets_FloatVec vtp_Model::light( bool relativeA ) const
{
	if( textureE.isEmpty() ) throw ert_Error( "%s:\nmissing texture", vtp_LIGHT_SIG );
	const bool greyL = textureE->isKindOf( eim_cid( eim_ByteImage_ID ) );
	if( !greyL && !textureE->isKindOf( eim_cid( eim_RGBByteImage_ID ) ) ) throw ert_Error( "%s:\ninvalid texture", vtp_LIGHT_SIG );
	const eim_Image& texL = static_cast< const eim_Image& >( *textureE.ptr() );
	const int32 wL = texL.width(), hL = texL.height();
	double aL[ 4 ][ 4 ] = {};
	double bL[ 4 ] = {};
	for( int32 tL = 0; tL < triagArrE.size(); tL++ )
	{
		const ets_Int3DVec& cL = triagArrE[ tL ];
		// refArrE can be shorter than the node arrays; triangles without texture positions take no
		// part.
		if( cL.x < 0 || cL.y < 0 || cL.z < 0 || cL.x >= refArrE.size() || cL.y >= refArrE.size() || cL.z >= refArrE.size() ) continue;
		ets_Triangle3D triL;
		triL.set( cL, refArrE );
		const ets_Float3DVec nL = vtp_unitNormal( triL );
		if( nL.z < 0.0f ) continue;
		float sumL = 0.0f;
		int32 countL = 0;
		vtp_scanSpans( triL, wL, hL, [ & ]( int32 yA, float, int32 x0A, int32 x1A ) {
			for( int32 xL = x0A; xL < x1A; xL++ )
			{
				const int32 kL = xL + wL * yA;
				sumL += greyL ? float( static_cast< const eim_ByteImage& >( texL ).data()[ kL ] ) : float( vtp_grey( static_cast< const eim_RGBByteImage& >( texL ).data()[ kL ] ) );
				countL++;
			}
		} );
		const double gL = countL > 0 ? double( sumL / float( countL ) ) : 0.0;
		const double vL[ 4 ] = { nL.x, nL.y, nL.z, 1.0 };
		for( int32 iL = 0; iL < 4; iL++ )
		{
			// Sums the normal equations. A triangle with normal (0,0,1) and mean grey 100 adds 1
			// to the four entries in rows and columns 2 and 3, and 100 to bL[2] and bL[3].
			for( int32 jL = 0; jL < 4; jL++ ) aL[ iL ][ jL ] += vL[ iL ] * vL[ jL ];
			bL[ iL ] += gL * vL[ iL ];
		}
	}
	ets_DoubleMat mL;
	mL.size( 4, 4 );
	for( int32 iL = 0; iL < 4; iL++ )
		for( int32 jL = 0; jL < 4; jL++ ) mL[ iL ][ jL ] = aL[ iL ][ jL ];
	// The matrix can be inverted only if at least four triangles with sufficiently different
	// normals contributed.
	const ets_DoubleMat invL = mL.inverse( nullptr );
	ets_FloatVec lightL( 4 );
	for( int32 iL = 0; iL < 4; iL++ )
	{
		double sL = 0.0;
		for( int32 jL = 0; jL < 4; jL++ ) sL += invL[ iL ][ jL ] * bL[ jL ];
		lightL[ iL ] = float( sL );
	}
	if( relativeA )
	{
		// Turns the direction into the face's own frame; the constant part does not depend on the
		// pose and stays. The matrix may carry a scale, which is removed by the cube root of its
		// determinant: a uniform scale of 0.5 has determinant 0.125, and the factor 2 restores 1.
		ets_Float3DMat rL = principalAltE.mat;
		const float dL = rL.det();
		if( dL != 0.0f ) rL *= float( std::pow( std::fabs( double( dL ) ), -0.333333333333333 ) );
		const ets_Float3DVec dirL = rL.inverse() * ets_Float3DVec( lightL[ 0 ], lightL[ 1 ], lightL[ 2 ] );
		lightL[ 0 ] = dirL.x;
		lightL[ 1 ] = dirL.y;
		lightL[ 2 ] = dirL.z;
	}
	return lightL;
}

// ---------------------------------------------------------------- vtp_LightEstimator

vtp_LightEstimator::vtp_LightEstimator( const vtp_LightEstimator& eA ) : ert_RefCounter(), vde_LightEstimator() { operator=( eA ); }

const ebs_ClassId& vtp_LightEstimator::classId() const { return vtp_cid( vtp_LightEstimator_ID ); }

ebs_Object& vtp_LightEstimator::operator=( const ebs_Object& objectA )
{
	if( !objectA.classId().isDerivedFrom( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vtp_LightEstimator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vtp_LightEstimator& >( objectA ) );
}

vtp_LightEstimator& vtp_LightEstimator::operator=( const vtp_LightEstimator& eA )
{
	if( &eA == this ) return *this;
	meshE = eA.meshE;
	relativeE = eA.relativeE;
	refDistanceE = eA.refDistanceE;
	return *this;
}

namespace
{
	// Shared by write() and read(), so both use the same labels.
	std::vector< vcf_braces::Field > estimatorFields( vtp_LightEstimator& eA )
	{
		return { vcf_braces::member( "mesh", eA.meshE ), vcf_braces::value( "relative", eA.relativeE ), vcf_braces::member( "ref distance", eA.refDistanceE ) };
	}
}

esm_OutStream& vtp_LightEstimator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_braces::write( outA, estimatorFields( const_cast< vtp_LightEstimator& >( *this ) ) );
	return outA;
}

esm_InStream& vtp_LightEstimator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_braces::read( inA, estimatorFields( *this ) );
	return inA;
}

ets_FloatVec vtp_LightEstimator::estimate( const eim_Image& imageA, const egp_SpatialGraph& graphA ) const
{
	// The answer when nothing can be estimated: no direction and a constant part of 1.
	ets_FloatVec noneL( 4 );
	noneL[ 0 ] = noneL[ 1 ] = noneL[ 2 ] = 0.0f;
	noneL[ 3 ] = 1.0f;
	if( meshE.isEmpty() ) return noneL;
	// adapt() moves the nodes, so it works on a copy and the stored mesh stays as it is for the
	// next face.
	vtp_Mesh meshL( *meshE.ptr() );
	meshL.adapt( graphA );
	const float dL = refDistanceE.distance( graphA );
	// The negated test also refuses a NaN distance.
	if( !( dL > 0.0f ) || dL > 10.0f * float( imageA.width() ) ) return noneL;
	// Shrinks a large face towards the reference size: distance 120 with reference 50 gives 2.4,
	// truncated to a downscale of 2. Smaller faces keep the factor 1, as create() throws for less.
	double fL = double( dL ) / double( refDistanceE.valueE );
	// a reference value of 0 or less gives no factor
	if( !( fL >= 1.0 ) || !std::isfinite( fL ) ) fL = 1.0;
	vtp_Model modelL;
	modelL.create( meshL, imageA, false, int32( fL ) );
	return modelL.light( relativeE );
}
