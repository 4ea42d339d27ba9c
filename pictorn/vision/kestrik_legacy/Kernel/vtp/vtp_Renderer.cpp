/*
 * Draws a mesh or a textured model into a grey or colour image. render checks the image,
 * renderToImage picks the mode by class and settings, and each mode walks the triangles and scans
 * them through one Target. The Target's depth buffer lets the nearest triangle win in whatever
 * order they come. The textured modes also record in a mask how each pixel was drawn, and the
 * post-pass reads that mask after the last triangle. Triangles with corner indices out of range
 * are skipped.
 */
#include "vtp_Renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_Init.h"
#include "eim_NumImages.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_BraceFields.h"
#include "vtp_Init.h"
#include "vtp_Raster.h"

namespace
{
	const int32 vtp_RENDERER_VERSION = 100;

	// The field holds a reference to the colour, so it must not outlive the renderer it was made
	// from.
	vcf_braces::Field colourField( const char* labelA, ebs_RGBByte& cA )
	{
		return vcf_braces::Field{ labelA, [ &cA ]( esm_OutStream& outA ) { ebs_writeValue( outA, cA ); }, [ &cA ]( esm_InStream& inA ) { ebs_readValue( inA, cA ); } };
	}

	std::vector< vcf_braces::Field > rendererFields( vtp_Renderer& rA )
	{
		return { colourField( "background color", rA.backgroundColorE ), colourField( "fallback color", rA.fallbackColorE ),
		         colourField( "light color", rA.lightColorE ), vcf_braces::member( "light vec", rA.lightVecE ),
		         vcf_braces::value( "ambient intensity", rA.ambientIntensityE ), vcf_braces::value( "show texture", rA.showTextureE ),
		         vcf_braces::value( "render inside", rA.renderInsideE ), vcf_braces::value( "render reversed", rA.renderReversedE ),
		         vcf_braces::value( "interpolate reversed", rA.interpolateReversedE ), vcf_braces::value( "texture render method", rA.textureRenderMethodE ),
		         vcf_braces::value( "background smoothing", rA.backgroundSmoothingE ), vcf_braces::value( "blend ratio", rA.blendRatioE ),
		         vcf_braces::value( "mirror texture", rA.mirrorTextureE ) };
	}

	/** the target of one rendering: grey or colour pixels, the depth buffer and the mask */
	class Target
	{
	public:
		// Prepares the buffers and finds the pixel type: afterwards exactly one of rgbE and greyE
		// is set, which put and postPass rely on. The image is resized before its type is tested,
		// so an unsupported one already has the new size when this throws.
		Target( eim_Image& imageA, int32 widthA, int32 heightA, const ebs_RGBByte& backgroundA, bool maskA, const char* sigA ) : widthE( widthA ), heightE( heightA )
		{
			vtp_initDepth( depthE, std::max( widthA, 0 ), std::max( heightA, 0 ) );
			imageA.size( widthA, heightA );
			if( imageA.isKindOf( eim_cid( eim_RGBByteImage_ID ) ) ) rgbE = static_cast< eim_RGBByteImage* >( &imageA );
			else if( imageA.isKindOf( eim_cid( eim_ByteImage_ID ) ) ) greyE = static_cast< eim_ByteImage* >( &imageA );
			else throw ert_Error( "%s:\ntype of imageA (%s) not supported", sigA, imageA.classId().nameE );
			for( int32 kL = 0; kL < widthA * heightA; kL++ ) put( kL, backgroundA );
			// Without a mask, the methods flat, mask and postPass must not be called;
			// renderSurface gets by with put and scan.
			if( maskA )
			{
				maskE.size( widthA, heightA );
				for( int32 kL = 0; kL < maskE.size(); kL++ ) maskE.data()[ kL ] = vtp_MASK_NONE;
			}
		}

		void put( int32 kA, const ebs_RGBByte& cA )
		{
			if( rgbE != nullptr ) rgbE->data()[ kA ] = cA;
			else greyE->data()[ kA ] = vtp_grey( cA );
		}

		void scan( const ets_Triangle3D& triA, const vtp_PixelAction& actionA ) { vtp_scanTriangle( triA, depthE, widthE, heightE, actionA ); }

		void mask( int32 kA, uint8 vA ) { maskE.data()[ kA ] = vA; }

		/** a pixel drawn flat: reversed when it faces the viewer, else not covered */
		void flat( int32 kA, const ebs_RGBByte& cA, bool backA )
		{
			put( kA, cA );
			// The mask decides what the post-pass may do: a reversed pixel can be filled from its
			// row, an uncovered one can be faded over. A nearer flat pixel also replaces the
			// texture mark of a farther one.
			mask( kA, backA ? vtp_MASK_NONE : vtp_MASK_REVERSED );
		}

		void postPass( const vtp_PostPass& passA )
		{
			if( rgbE != nullptr ) vtp_postPass( passA, maskE, *rgbE );
			else vtp_postPass( passA, maskE, *greyE );
		}

		bool colour() const { return rgbE != nullptr; }
		int32 widthE;
		int32 heightE;

	private:
		eim_FloatImage depthE;
		eim_ByteImage maskE;
		// Borrowed from the caller, as is greyE; the image has to outlive the target.
		eim_RGBByteImage* rgbE = nullptr;
		eim_ByteImage* greyE = nullptr;
	};

	ets_Float3DVec normalisedLight( const ets_Float3DVec& vA )
	{
		const float lL = std::sqrt( vA.x * vA.x + vA.y * vA.y + vA.z * vA.z );
		// A zero vector stays zero, which leaves the ambient intensity to set the brightness.
		return lL > 0.0f ? ets_Float3DVec( vA.x / lL, vA.y / lL, vA.z / lL ) : vA;
	}

	ebs_RGBByte litColour( const ebs_RGBByte& lightA, float sA )
	{
		// Too much light saturates: a channel of 200 gives 100 at 0.5 and 255 at 1.5.
		const auto chL = [ sA ]( uint8 vA ) { return vtp_byte( std::min( float( vA ) * sA, 255.0f ) ); };
		return ebs_RGBByte{ chL( lightA.r ), chL( lightA.g ), chL( lightA.b ) };
	}

	/** the flat colour of a triangle with unit normal nA: lit by its own normal when it faces the
	 *  viewer or inside rendering is on (only the surface mode turns a back normal round), else
	 *  the fallback colour, which always draws flat */
	ebs_RGBByte flatColour( const vtp_Renderer& rA, const ets_Float3DVec& nA, const ets_Float3DVec& lA, bool& flatA )
	{
		// flatA is set here but never cleared, so a triangle the caller already marked flat stays
		// flat.
		if( nA.z < 0.0f && !rA.renderInsideE )
		{
			flatA = true;
			return rA.fallbackColorE;
		}
		// The ambient intensity is a floor and is not added: a cosine of 0.1 with ambient 0.3
		// gives 0.3.
		return litColour( rA.lightColorE, std::max( nA.x * lA.x + nA.y * lA.y + nA.z * lA.z, rA.ambientIntensityE ) );
	}

	vtp_PostPass postPassOf( const vtp_Renderer& rA )
	{
		vtp_PostPass pL;
		pL.background = rA.backgroundColorE;
		pL.interpolateReversed = rA.interpolateReversedE;
		pL.backgroundSmoothing = rA.backgroundSmoothingE;
		return pL;
	}

	ebs_RGBByte toBytes( const ets_Float3DVec& vA ) { return ebs_RGBByte{ vtp_byte( vA.x ), vtp_byte( vA.y ), vtp_byte( vA.z ) }; }

	/** the texture triangle of corners (x, y of the texture positions, z 0) */
	ets_Triangle3D textureTriangle( const ets_Float3DVecArr& refA, const ets_Int3DVec& cA )
	{
		ets_Triangle3D tL;
		tL.p1 = ets_Float3DVec( refA[ cA.x ].x, refA[ cA.x ].y, 0.0f );
		tL.p2 = ets_Float3DVec( refA[ cA.y ].x, refA[ cA.y ].y, 0.0f );
		tL.p3 = ets_Float3DVec( refA[ cA.z ].x, refA[ cA.z ].y, 0.0f );
		return tL;
	}

	bool validTriangle( const ets_Int3DVec& cA, int32 nA ) { return cA.x >= 0 && cA.y >= 0 && cA.z >= 0 && cA.x < nA && cA.y < nA && cA.z < nA; }

	/** a model whose texture the textured modes can sample (the texture positions parallel to the nodes) */
	const eim_Image& checkedTexture( const vtp_Model& modelA, const char* sigA )
	{
		const eim_Image* tL = modelA.texture();
		if( tL == nullptr ) throw ert_Error( "%s:\nmodel has no texture", sigA );
		if( modelA.refArrE.size() != modelA.posArrE.size() ) throw ert_Error( "%s:\n%i texture positions for %i nodes", sigA, modelA.refArrE.size(), modelA.posArrE.size() );
		return *tL;
	}

	/** the mirror triangle of a mesh, when all its mirror indices are valid */
	bool mirrorOf( const vtp_Mesh& meshA, int32 tA, ets_Int3DVec& outA )
	{
		// A symmetry map that is not parallel to the nodes means no mirror triangle. outA counts
		// only when this returns true, as its range is checked last.
		if( meshA.symMapE.size() != meshA.posArrE.size() ) return false;
		if( !meshA.symTriag( tA, outA ) ) return false;
		return validTriangle( outA, meshA.nodeCount() );
	}
}

vtp_Renderer::vtp_Renderer( const vtp_Renderer& rA ) : ert_RefCounter(), ebs_Object() { operator=( rA ); }

const ebs_ClassId& vtp_Renderer::classId() const { return vtp_classIdArrG[ vtp_Renderer_ID & 0xFFF ]; }

ebs_Object& vtp_Renderer::operator=( const ebs_Object& objectA )
{
	if( !objectA.classId().isDerivedFrom( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vtp_Renderer::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vtp_Renderer& >( objectA ) );
}

// Compares the class alone: two renderers with different settings are equal.
bool vtp_Renderer::operator==( const ebs_Object& objectA ) const { return objectA.classId().isDerivedFrom( classId() ); }

vtp_Renderer& vtp_Renderer::operator=( const vtp_Renderer& rA )
{
	if( &rA == this ) return *this;
	backgroundColorE = rA.backgroundColorE;
	fallbackColorE = rA.fallbackColorE;
	lightColorE = rA.lightColorE;
	lightVecE = rA.lightVecE;
	ambientIntensityE = rA.ambientIntensityE;
	showTextureE = rA.showTextureE;
	renderInsideE = rA.renderInsideE;
	renderReversedE = rA.renderReversedE;
	interpolateReversedE = rA.interpolateReversedE;
	textureRenderMethodE = rA.textureRenderMethodE;
	backgroundSmoothingE = rA.backgroundSmoothingE;
	blendRatioE = rA.blendRatioE;
	mirrorTextureE = rA.mirrorTextureE;
	return *this;
}

esm_OutStream& vtp_Renderer::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vtp_RENDERER_VERSION, true );
	vcf_braces::write( outA, rendererFields( const_cast< vtp_Renderer& >( *this ) ), 24 );
	return outA;
}

esm_InStream& vtp_Renderer::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), vtp_RENDERER_VERSION, true );
	vcf_braces::read( inA, rendererFields( *this ) );
	return inA;
}

void vtp_Renderer::render( const ebs_Object& objectA, ebs_Object& imageA, int32 widthA, int32 heightA ) const
{
	if( !imageA.isKindOf( eim_cid( eim_Image_ID ) ) )
		throw ert_Error( "%s:\ncannot render to %s", "void vtp_Renderer::render( const ebs_Object& objectA, ebs_Object& imageA, int32 widthA, int32 heightA ) const", imageA.classId().nameE );
	renderToImage( objectA, static_cast< eim_Image& >( imageA ), widthA, heightA );
}

void vtp_Renderer::renderToImage( const ebs_Object& objectA, eim_Image& imageA, int32 widthA, int32 heightA ) const
{
	// A model is a mesh too, so it has to be tested first; with showTextureE off it falls through
	// to the plain surface.
	if( showTextureE && objectA.classId().isDerivedFrom( vtp_classIdArrG[ vtp_Model_ID & 0xFFF ] ) )
	{
		const vtp_Model& mL = static_cast< const vtp_Model& >( objectA );
		// Method 2 blends both halves of the face; other values go to renderTexture, which treats
		// method 1 specially.
		if( textureRenderMethodE == 2 ) renderSymMorphTexture( mL, imageA, widthA, heightA );
		else renderTexture( mL, imageA, widthA, heightA );
		return;
	}
	if( objectA.classId().isDerivedFrom( vtp_classIdArrG[ vtp_Mesh_ID & 0xFFF ] ) )
	{
		renderSurface( static_cast< const vtp_Mesh& >( objectA ), imageA, widthA, heightA );
		return;
	}
	throw ert_Error( "%s:\ncannot render object '%s'\n", "void vtp_Renderer::renderToImage( const ebs_Object& objectA, eim_Image& imageA, int32 widthA, int32 heightA ) const",
	                 objectA.classId().nameE );
}

void vtp_Renderer::renderSurface( const vtp_Mesh& meshA, eim_Image& imageA, int32 widthA, int32 heightA ) const
{
	Target targetL( imageA, widthA, heightA, backgroundColorE, false,
	                "void vtp_Renderer::renderSurface( const vtp_Mesh& meshA, eim_Image& imageA, int32 widthA, int32 heightA ) const" );
	const ets_Float3DVec lL = normalisedLight( lightVecE );
	for( int32 tL = 0; tL < meshA.triagArrE.size(); tL++ )
	{
		if( !validTriangle( meshA.triagArrE[ tL ], meshA.nodeCount() ) ) continue;
		const ets_Triangle3D triL = meshA.triangle( tL );
		ets_Float3DVec nL = vtp_unitNormal( triL );
		// Turned round before the light is applied, so the inside is lit as if it faced the
		// viewer. flatColour differs here: it lights by the unturned normal.
		if( renderInsideE && nL.z < 0.0f ) nL = ets_Float3DVec( -nL.x, -nL.y, -nL.z );
		const float sL = std::max( nL.x * lL.x + nL.y * lL.y + nL.z * lL.z, ambientIntensityE );
		const ebs_RGBByte cL = nL.z > 0.0f ? litColour( lightColorE, sL ) : fallbackColorE;
		// The row centre is the row plus 0.5, so the cast recovers the row: centre 3.5, column 7
		// and width 100 give pixel 307.
		targetL.scan( triL, [ & ]( int32 xA, float ycA, float ) { targetL.put( int32( ycA ) * widthA + xA, cL ); } );
	}
}

void vtp_Renderer::renderTexture( const vtp_Model& modelA, eim_Image& imageA, int32 widthA, int32 heightA ) const
{
	const char* const sigL = "void vtp_Renderer::renderTexture( const vtp_Model& modelA, eim_Image& imageA, int32 widthA, int32 heightA ) const";
	// Checked before the target is made, so the image is still untouched if the model cannot be
	// drawn.
	const eim_Image& texL = checkedTexture( modelA, sigL );
	Target targetL( imageA, widthA, heightA, backgroundColorE, true, sigL );
	const ets_Float3DVec lL = normalisedLight( lightVecE );
	for( int32 tL = 0; tL < modelA.triagArrE.size(); tL++ )
	{
		const ets_Int3DVec& cL = modelA.triagArrE[ tL ];
		if( !validTriangle( cL, modelA.nodeCount() ) ) continue;
		const ets_Triangle3D triL = modelA.triangle( tL );
		const ets_Float3DVec nL = vtp_unitNormal( triL );
		ets_Triangle3D texTriL = textureTriangle( modelA.refArrE, cL );
		// A negative z means that the texture triangle is reversed, so the photo did not see this
		// part of the face from the front.
		float ntzL = vtp_triagNormal( texTriL ).z;
		ets_Int3DVec mirrorL;
		if( mirrorOf( modelA, tL, mirrorL ) )
		{
			const ets_Triangle3D mirTriL = textureTriangle( modelA.refArrE, mirrorL );
			const float ntmzL = vtp_triagNormal( mirTriL ).z;
			// Mirroring turns the winding round, so the partner's z counts with its sign changed.
			// Method 1 takes the better seen half: with 0.2 here and -0.7 for the partner it
			// compares 0.2 with 0.7 and takes the partner. Other methods follow mirrorTextureE.
			if( textureRenderMethodE == 1 ? ntzL < -ntmzL : mirrorTextureE )
			{
				texTriL = mirTriL;
				ntzL = -ntmzL;
			}
		}
		// Leads from screen to texture positions; it is affine, so one map serves the whole
		// triangle.
		const ets_Float2DAlt mapL = triL.alt( texTriL );
		const bool backL = nL.z < 0.0f;
		bool flatL = ntzL < 0.0f && !renderReversedE;
		// flatColour may still switch flatL on, so the scan has to come after it. The colour
		// matters just for flat triangles.
		const ebs_RGBByte flatColourL = flatColour( *this, nL, lL, flatL );
		targetL.scan( triL, [ & ]( int32 xA, float ycA, float ) {
			const int32 kL = int32( ycA ) * widthA + xA;
			if( flatL )
			{
				targetL.flat( kL, flatColourL, backL );
				return;
			}
			targetL.put( kL, toBytes( vtp_rgbVec( texL, mapL * ets_Float2DVec( float( xA ) + 0.5f, ycA ) ) ) );
			targetL.mask( kL, vtp_MASK_TEXTURE );
		} );
	}
	// Needs the final mask, since a later triangle can still cover a pixel drawn before.
	targetL.postPass( postPassOf( *this ) );
}

void vtp_Renderer::renderSymMorphTexture( const vtp_Model& modelA, eim_Image& imageA, int32 widthA, int32 heightA ) const
{
	const char* const sigL = "void vtp_Renderer::renderSymMorphTexture( const vtp_Model& modelA, eim_Image& imageA, int32 widthA, int32 heightA ) const";
	const eim_Image& texL = checkedTexture( modelA, sigL );
	Target targetL( imageA, widthA, heightA, backgroundColorE, true, sigL );
	const ets_Float3DVec lL = normalisedLight( lightVecE );
	const int32 nL = modelA.nodeCount();

	// how well each vertex was seen: the mean texture normal z of its triangles
	std::vector< float > visL( size_t( nL ), 0.0f );
	std::vector< int32 > countL( size_t( nL ), 0 );
	for( int32 tL = 0; tL < modelA.triagArrE.size(); tL++ )
	{
		const ets_Int3DVec& cL = modelA.triagArrE[ tL ];
		if( !validTriangle( cL, nL ) ) continue;
		// The sign is kept, so triangles turned away from the camera pull the mean of their nodes
		// down.
		const float zL = vtp_triagNormal( textureTriangle( modelA.refArrE, cL ) ).z;
		for( int32 iL : { cL.x, cL.y, cL.z } )
		{
			visL[ size_t( iL ) ] += zL;
			countL[ size_t( iL ) ]++;
		}
	}
	// A node without triangles is divided by 1 and stays at 0.
	for( int32 iL = 0; iL < nL; iL++ ) visL[ size_t( iL ) ] /= float( std::max( countL[ size_t( iL ) ], 1 ) );

	const bool greyL = !targetL.colour();
	for( int32 tL = 0; tL < modelA.triagArrE.size(); tL++ )
	{
		const ets_Int3DVec& cL = modelA.triagArrE[ tL ];
		if( !validTriangle( cL, nL ) ) continue;
		const ets_Triangle3D triL = modelA.triangle( tL );
		const ets_Float3DVec nrmL = vtp_unitNormal( triL );
		ets_Triangle3D ownL = textureTriangle( modelA.refArrE, cL );
		float ntoL = vtp_triagNormal( ownL ).z;
		// The inverse turns three corner values into the plane a x + b y + c through them. Corners
		// (0, 0), (10, 0), (0, 10) with 0.2, 0.8, 0.4 give a 0.06, b 0.02, c 0.2, hence 0.6 at (5,
		// 5). The same inverse serves both halves.
		const ets_Float3DMat vInvL = ets_Float3DMat( triL.p1.x, triL.p1.y, 1.0f, triL.p2.x, triL.p2.y, 1.0f, triL.p3.x, triL.p3.y, 1.0f ).inverse();
		ets_Float3DVec coL = vInvL * ets_Float3DVec( visL[ size_t( cL.x ) ], visL[ size_t( cL.y ) ], visL[ size_t( cL.z ) ] );
		// Without a mirror triangle both sides stay equal, and as the weights add up to 1 the
		// blend gives the triangle's own texture.
		ets_Triangle3D mirL = ownL;
		float ntmL = ntoL;
		ets_Float3DVec cmL = coL;
		ets_Int3DVec sL;
		if( mirrorOf( modelA, tL, sL ) )
		{
			mirL = textureTriangle( modelA.refArrE, sL );
			ntmL = -vtp_triagNormal( mirL ).z;
			cmL = vInvL * ets_Float3DVec( visL[ size_t( sL.x ) ], visL[ size_t( sL.y ) ], visL[ size_t( sL.z ) ] );
			if( mirrorTextureE )
			{
				// All three change places together, so that positions, normal and visibility still
				// match. The swap decides which half blendRatioE weighs; at a ratio of 1 the
				// picture stays the same.
				std::swap( ownL, mirL );
				std::swap( ntoL, ntmL );
				std::swap( coL, cmL );
			}
		}
		const ets_Float2DAlt mapOL = triL.alt( ownL );
		const ets_Float2DAlt mapML = triL.alt( mirL );
		const bool backL = nrmL.z < 0.0f;
		// One half seen from the front is enough for texture; without renderReversedE, both must
		// be reversed to make the triangle flat here.
		bool flatL = ntoL < 0.0f && ntmL < 0.0f && !renderReversedE;
		const ebs_RGBByte flatColourL = flatColour( *this, nrmL, lL, flatL );
		targetL.scan( triL, [ & ]( int32 xA, float ycA, float ) {
			const int32 kL = int32( ycA ) * widthA + xA;
			if( flatL )
			{
				targetL.flat( kL, flatColourL, backL );
				return;
			}
			const ets_Float2DVec pL( float( xA ) + 0.5f, ycA );
			// Visibility interpolated below 0 counts as unseen, or its square would give it
			// weight.
			const float aL = std::max( coL.x * pL.x + coL.y * pL.y + coL.z, 0.0f );
			const float bL = std::max( cmL.x * pL.x + cmL.y * pL.y + cmL.z, 0.0f );
			// The squares favour the better seen half: 0.6 against 0.3 at ratio 1 gives 0.36 /
			// 0.45 = 0.8 and 0.2. If the sum is 0, each half gets 0.5.
			const float sumL = aL * aL + blendRatioE * bL * bL;
			const float foL = sumL > 0.0f ? aL * aL / sumL : 0.5f;
			const float fmL = sumL > 0.0f ? blendRatioE * bL * bL / sumL : 0.5f;
			const ets_Float2DVec qoL = mapOL * pL;
			const ets_Float2DVec qmL = mapML * pL;
			if( greyL )
			{
				const uint8 vL = vtp_byte( fmL * vtp_floatPixel( texL, qmL ) + foL * vtp_floatPixel( texL, qoL ) );
				// put hands exactly vL on to a grey image, since vtp_grey leaves equal channels
				// unchanged.
				targetL.put( kL, ebs_RGBByte{ vL, vL, vL } );
			}
			else
			{
				const ets_Float3DVec oL = vtp_rgbVec( texL, qoL ), mL = vtp_rgbVec( texL, qmL );
				targetL.put( kL, ebs_RGBByte{ vtp_byte( foL * oL.x + fmL * mL.x ), vtp_byte( foL * oL.y + fmL * mL.y ), vtp_byte( foL * oL.z + fmL * mL.z ) } );
			}
			targetL.mask( kL, vtp_MASK_TEXTURE );
		} );
	}
	targetL.postPass( postPassOf( *this ) );
}
