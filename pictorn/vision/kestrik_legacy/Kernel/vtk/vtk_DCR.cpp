/*
 * Stores an image in an owned epi_CommonDCR and reads face data back out of it as plain numbers
 * and bytes. putImage first clears the earlier detection results, then fills the image items and
 * approves the carrier; the readers look up named items such as the template, the toolkit graph or
 * the pose. Absent data is answered in two ways: landmark and pose queries return false, while
 * template, age and bounding box throw. Library errors are rethrown as vtk_Error, except in
 * acquisitionTime. A vtk_Error thrown inside a try block passes its handler unchanged, as it does
 * not derive from ert_Error.
 */
#include "vtk_DCR.h"

#include <cstring>

#include "ebs_Arrays.h"
#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_Init.h"
#include "epi_CommonDCR.h"
#include "ert_Error.h"
#include "ets_Init.h"
#include "evc_CueArr.h"
#include "evc_Init.h"
#include "vde_Pose.h"

namespace
{
	const char* const vtk_PUT_IMAGE_SIG = "void vtk_DCR::putImage( const void* bufferPtrA, uint32 widthA, uint32 heightA, vtk_ImageType typeA )";
	const char* const vtk_AGE_SIG = "float vtk_DCR::age() const";
	const char* const vtk_TEMPLATE_SIZE_SIG = "uint32 vtk_DCR::templateSize() const";
	const char* const vtk_GET_TEMPLATE_SIG = "uint32 vtk_DCR::getTemplate( void* bufferPtrA, uint32 bufferSizeA ) const";
	const char* const vtk_POSE_SIG = "bool vtk_DCR::getPoseAngles( float* tiltPtrA, float* panPtrA, float* rollPtrA ) const";
	const char* const vtk_NODE_SIG = "bool vtk_DCR::getNodePosition( int32 nodeIdA, float* xPtrA, float* yPtrA, float* zPtrA ) const";
	const char* const vtk_BOX_SIG = "void vtk_DCR::boundingBox( float& xMinA, float& yMinA, float& xMaxA, float& yMaxA ) const";

	inline uint8 vtk_clampByte( int32 valueA )
	{
		return valueA < 0 ? uint8( 0 ) : valueA > 255 ? uint8( 255 ) : uint8( valueA );
	}

	/** one RGB pixel into its luminance and colour differences */
	inline void vtk_rgbPixel( const uint8* srcA, uint8& yA, ebs_UVByte& uvA )
	{
		const int32 rL = srcA[ 0 ], gL = srcA[ 1 ], bL = srcA[ 2 ];
		// The factors are fractions of 65536 and add up to exactly 65536, so white (255, 255, 255)
		// gives 255; adding 32768 before the shift rounds to nearest.
		yA = vtk_clampByte( ( 19596 * rL + 38469 * gL + 7471 * bL + 32768 ) >> 16 );
		// The factors of each difference add up to 1 or -1, so any grey pixel lands on the neutral
		// value 128. Strong colours leave the byte range and need the clamp: pure red gives v =
		// 157 + 128 = 285, stored as 255, and pure green gives v = -132 + 128 = -4, stored as 0.
		uvA.u = vtk_clampByte( ( ( -9568 * rL - 18874 * gL + 28443 * bL + 32768 ) >> 16 ) + 128 );
		uvA.v = vtk_clampByte( ( ( 40436 * rL - 33883 * gL - 6554 * bL + 32768 ) >> 16 ) + 128 );
	}

	/** pixelsA RGB pixels into the luminance and colour-difference planes: in
	 *  whole blocks of 32 with unaliased pointers, which the compiler turns
	 *  into vector code, the rest pixel by pixel. The compiler needs byte
	 *  shuffles for the three interleaved channels: on x86-64 a second copy
	 *  for processors with AVX2 is chosen at load time. */
#if defined( __x86_64__ ) && defined( __GNUC__ ) && !defined( __clang__ )
	__attribute__( ( target_clones( "avx2", "default" ) ) )
#endif
	void vtk_rgbToYuv( const uint8* __restrict srcA, uint8* __restrict yA, ebs_UVByte* __restrict uvA, size_t pixelsA )
	{
		// Declared outside the loops because the tail goes on where the blocks end: with 70 pixels
		// the blocks cover 0 to 63 and the last loop 64 to 69.
		size_t iL = 0;
		for( ; iL + 32 <= pixelsA; iL += 32 )
			for( int32 kL = 0; kL < 32; kL++ )
			{
				const uint8* sL = srcA + 3 * ( iL + kL );
				const int32 rL = sL[ 0 ], gL = sL[ 1 ], bL = sL[ 2 ];
				// Must stay the same arithmetic as vtk_rgbPixel, otherwise the last pixels of an
				// image would be converted differently from the rest.
				yA[ iL + kL ] = vtk_clampByte( ( 19596 * rL + 38469 * gL + 7471 * bL + 32768 ) >> 16 );
				uvA[ iL + kL ].u = vtk_clampByte( ( ( -9568 * rL - 18874 * gL + 28443 * bL + 32768 ) >> 16 ) + 128 );
				uvA[ iL + kL ].v = vtk_clampByte( ( ( 40436 * rL - 33883 * gL - 6554 * bL + 32768 ) >> 16 ) + 128 );
			}
		for( ; iL < pixelsA; iL++ ) vtk_rgbPixel( srcA + 3 * iL, yA[ iL ], uvA[ iL ] );
	}

	/** the stored face template, unwrapped from an id cue */
	const evc_Cue& vtk_templateCue( const epi_CommonDCR& dcrA, const char* signatureA )
	{
		// Tested before get so that a carrier without a template gives this plain message; as a
		// vtk_Error it escapes the callers' handlers and gets no "Internal Error" prefix.
		if( !dcrA.contains( epi_MAIN_VISUAL_CUE ) ) throw vtk_Error( "%s:\nNo template available.", signatureA );
		const ebs_Object& objectL = dcrA.get( epi_MAIN_VISUAL_CUE );
		// The static casts below rely on this check.
		if( !objectL.isKindOf( ebs_classId( evc_Cue_ID ) ) )
			throw ert_Error( "%s:\nobject '%s' is not a cue", signatureA, objectL.classId().nameE );
		// An id cue is only the wrapper: size and export must both come from the cue it holds.
		if( objectL.isKindOf( ebs_classId( evc_IdCue_ID ) ) )
			return static_cast< const evc_IdCue& >( objectL ).heldCue( signatureA );
		return static_cast< const evc_Cue& >( objectL );
	}

	/** the template's size in bytes (the cue's export size in 32-bit words times 4) */
	uint32 vtk_templateBytes( const evc_Cue& cueA, const char* signatureA )
	{
		// The bound keeps the product within 32 bits: 0x3FFFFFFF words give 0xFFFFFFFC bytes, and
		// one word more would wrap to 0. The negative test comes first because the cast would turn
		// -1 into a huge count.
		const int32 wordsL = cueA.exportSize();
		if( wordsL < 0 || uint32( wordsL ) > 0x3FFFFFFFu )
			throw ert_Error( "%s:\ntemplate size '%i' is out of range", signatureA, wordsL );
		return uint32( wordsL ) * 4u;
	}
}

void vtk_checkImageSize( uint32 widthA, uint32 heightA, uint32 bytesPerPixelA, const char* signatureA )
{
	// The limit is counted in pixels: 0x7FFFFFFF for one byte per pixel, 715827882 for three. A
	// pixel size of 0 is treated like 1, which avoids a division by zero.
	const uint64 limitL = bytesPerPixelA == 0 ? 0x7FFFFFFFull : 0x7FFFFFFFull / bytesPerPixelA;
	// Multiplied in 64 bits, since 65536 x 65536 would be 0 in 32 bits and pass. With one byte per
	// pixel 46340 x 46340 is accepted and 46341 x 46341 refused.
	if( uint64( widthA ) * uint64( heightA ) > limitL )
		throw vtk_Error( "%s:\nImage is too large.\nImages bigger than 2 Gigabytes are currently not supported by the SDK.", signatureA );
}

vtk_DCR::vtk_DCR() : dcrE( new epi_CommonDCR() )
{
}

// Each carrier needs an epi_CommonDCR of its own, because the destructor deletes dcrE; copying the
// pointer would delete it twice.
vtk_DCR::vtk_DCR( const vtk_DCR& dcrA ) : dcrE( new epi_CommonDCR() )
{
	*dcrE = *dcrA.dcrE;
}

vtk_DCR::vtk_DCR( const epi_CommonDCR& commonDCRA ) : dcrE( new epi_CommonDCR() )
{
	*dcrE = commonDCRA;
}

vtk_DCR::~vtk_DCR()
{
	delete dcrE;
}

vtk_DCR& vtk_DCR::operator=( const vtk_DCR& dcrA )
{
	// Assigns into the existing object instead of replacing it, so references obtained from
	// commonDCR() stay valid.
	if( this != &dcrA ) *dcrE = *dcrA.dcrE;
	return *this;
}

vtk_DCR& vtk_DCR::operator=( const epi_CommonDCR& commonDCRA )
{
	// The argument may be this carrier's own commonDCR(), hence the comparison with dcrE rather
	// than with this.
	if( dcrE != &commonDCRA ) *dcrE = commonDCRA;
	return *this;
}

void vtk_DCR::putImage( const void* bufferPtrA, uint32 widthA, uint32 heightA, vtk_ImageType typeA )
{
	try
	{
		// Runs before the type and size are checked, so a call that is refused has already dropped
		// the previous detection results.
		dcrE->resetDetection();
		if( typeA == vtk_GRAY_BYTE )
		{
			vtk_checkImageSize( widthA, heightA, 1, vtk_PUT_IMAGE_SIG );
			// A grey image has no colour planes; those of an earlier colour image would otherwise
			// stay beside the new luminance.
			dcrE->remove( epi_MAIN_UV_IMAGE );
			// The cast relies on set delivering an item of the class it is given.
			eim_ByteImage& imageL = static_cast< eim_ByteImage& >( dcrE->set( epi_MAIN_BYTE_IMAGE, ebs_classId( eim_ByteImage_ID ) ) );
			imageL.size( int32( widthA ), int32( heightA ) );
			const size_t bytesL = size_t( widthA ) * heightA;
			// An empty image copies nothing, so its buffer pointer may be null.
			if( bytesL > 0 ) std::memcpy( imageL.pixels(), bufferPtrA, bytesL );
		}
		else if( typeA == vtk_RGB_BYTE )
		{
			vtk_checkImageSize( widthA, heightA, 3, vtk_PUT_IMAGE_SIG );
			eim_ByteImage& imageL = static_cast< eim_ByteImage& >( dcrE->set( epi_MAIN_BYTE_IMAGE, ebs_classId( eim_ByteImage_ID ) ) );
			eim_UVByteImage& uvL = static_cast< eim_UVByteImage& >( dcrE->set( epi_MAIN_UV_IMAGE, ebs_classId( eim_UVByteImage_ID ) ) );
			imageL.size( int32( widthA ), int32( heightA ) );
			// Both planes get the full image size: there is one u,v pair for every pixel, without
			// subsampling.
			uvL.size( int32( widthA ), int32( heightA ) );
			// The source must hold 3 * width * height bytes and must not overlap the planes, as
			// the conversion declares its pointers unaliased.
			vtk_rgbToYuv( static_cast< const uint8* >( bufferPtrA ), imageL.pixels(), uvL.pixels(), size_t( widthA ) * heightA );
		}
		else
		{
			throw vtk_Error( "%s:\ninvalid type value '%i'", vtk_PUT_IMAGE_SIG, int32( typeA ) );
		}
		// Comes last, so an image that failed to load does not reach the approval.
		dcrE->approved( true );
	}
	catch( const ert_Error& errorA )
	{
		throw vtk_Error( "%s:\n%s", vtk_PUT_IMAGE_SIG, errorA.message() );
	}
}

void vtk_DCR::acquisitionTime( double timeA )
{
	dcrE->acquisitionTime( timeA );
}

int32 vtk_DCR::trackID() const
{
	try
	{
		return dcrE->trackID();
	}
	catch( const ert_Error& errorA )
	{
		// The text is formatted into the new error's own buffer, so it outlives errorA.
		throw vtk_Error( "int32 vtk_DCR::trackID() const:\n%s", errorA.message() );
	}
}

float vtk_DCR::confidence() const
{
	try
	{
		return dcrE->confidence();
	}
	catch( const ert_Error& errorA )
	{
		throw vtk_Error( "float vtk_DCR::confidence() const:\n%s", errorA.message() );
	}
}

float vtk_DCR::age() const
{
	try
	{
		// A missing age is an error here, not a default value; callers that cannot be sure of one
		// must be ready for the exception.
		if( !dcrE->contains( epi_AGE ) ) throw vtk_Error( "%s:\nData Carrier does not contain an age value.\n", vtk_AGE_SIG );
		const ebs_Object& objectL = dcrE->get( epi_AGE );
		if( !objectL.isKindOf( ebs_classId( ebs_FloatObj_ID ) ) )
			throw vtk_Error( "%s:\nInvalid age object in data carrier.\n", vtk_AGE_SIG );
		return static_cast< const ebs_FloatObj& >( objectL ).value();
	}
	catch( const ert_Error& errorA )
	{
		throw vtk_Error( "%s:\n%s\n", vtk_AGE_SIG, errorA.message() );
	}
}

bool vtk_DCR::approved() const
{
	try
	{
		return dcrE->approved();
	}
	catch( const ert_Error& errorA )
	{
		throw vtk_Error( "bool vtk_DCR::approved() const:\n%s", errorA.message() );
	}
}

void vtk_DCR::approved( bool approvedA )
{
	try
	{
		dcrE->approved( approvedA );
	}
	catch( const ert_Error& errorA )
	{
		throw vtk_Error( "void vtk_DCR::approved( bool approvedA ):\n%s", errorA.message() );
	}
}

uint32 vtk_DCR::templateSize() const
{
	try
	{
		// Uses the same two helpers as getTemplate, so a buffer of the size returned here is large
		// enough there while the template is unchanged.
		return vtk_templateBytes( vtk_templateCue( *dcrE, vtk_TEMPLATE_SIZE_SIG ), vtk_TEMPLATE_SIZE_SIG );
	}
	catch( const ert_Error& errorA )
	{
		// Reached for library errors only, such as an item that is not a cue or a size out of
		// range.
		throw vtk_Error( "%s:\nInternal Error\n%s", vtk_TEMPLATE_SIZE_SIG, errorA.message() );
	}
}

uint32 vtk_DCR::getTemplate( void* bufferPtrA, uint32 bufferSizeA ) const
{
	try
	{
		const evc_Cue& cueL = vtk_templateCue( *dcrE, vtk_GET_TEMPLATE_SIG );
		const uint32 bytesL = vtk_templateBytes( cueL, vtk_GET_TEMPLATE_SIG );
		// Nothing is written to a buffer that is too small; the message tells the size needed.
		if( bufferSizeA < bytesL )
			throw vtk_Error( "%s:\nBuffer size is too small - %i bytes required.", vtk_GET_TEMPLATE_SIG, int32( bytesL ) );
		// Rounds down to whole words: a 103-byte buffer offers 25 words. This cannot fall below
		// the template's need, as bytesL is a multiple of 4 and was checked above.
		const uint32 wordsL = bufferSizeA / 4u;
		// The buffer is written as 32-bit words and must be aligned for them. The result counts
		// words, not bytes: 25 for a 100-byte template.
		return uint32( cueL.exportArr( static_cast< uint32* >( bufferPtrA ), wordsL > 0x7FFFFFFFu ? 0x7FFFFFFF : int32( wordsL ) ) );
	}
	catch( const ert_Error& errorA )
	{
		throw vtk_Error( "%s:\nInternal Error\n%s", vtk_GET_TEMPLATE_SIG, errorA.message() );
	}
}

bool vtk_DCR::getNodePosition( int32 nodeIdA, float* xPtrA, float* yPtrA, float* zPtrA ) const
{
	try
	{
		// Without a toolkit graph there are no landmarks, which is an ordinary answer and not an
		// error.
		if( !dcrE->contains( epi_TOOLKIT_GRAPH ) ) return false;
		const egp_SpatialGraph& graphL = dcrE->spatialGraph( epi_TOOLKIT_GRAPH );
		const int32 indexL = graphL.nodeIndex( nodeIdA );
		// Rejects an index outside the node array at either end, so an id without a node yields
		// false before any output is written.
		if( indexL < 0 || indexL >= graphL.nodeCount() ) return false;
		const ets_Float3DVec& posL = graphL.node( indexL ).posE;
		// Each coordinate is optional; with three null pointers the call just tells whether the
		// landmark exists.
		if( xPtrA != nullptr ) *xPtrA = posL.x;
		if( yPtrA != nullptr ) *yPtrA = posL.y;
		if( zPtrA != nullptr ) *zPtrA = posL.z;
		return true;
	}
	catch( const ert_Error& errorA )
	{
		throw vtk_Error( "%s:\n%s", vtk_NODE_SIG, errorA.message() );
	}
}

void vtk_DCR::boundingBox( float& xMinA, float& yMinA, float& xMaxA, float& yMaxA ) const
{
	try
	{
		if( !dcrE->contains( epi_TOOLKIT_BOUNDING_BOX ) )
			throw vtk_Error( "void vtk_DCR::boundingBox( float& xMinA, float& yMinA, float& xMaxA, float& yMaxA ) const:\nNo bounding box information available in data carrier." );
		const ets_FloatRect& boxL = dcrE->boundingBox();
		// Written only after the box was obtained, so the caller's values are unchanged when an
		// exception leaves.
		xMinA = boxL.vecMin.x;
		yMinA = boxL.vecMin.y;
		xMaxA = boxL.vecMax.x;
		yMaxA = boxL.vecMax.y;
	}
	catch( const ert_Error& errorA )
	{
		throw vtk_Error( "%s:\n%s", vtk_BOX_SIG, errorA.message() );
	}
}

bool vtk_DCR::getPoseAngles( float* tiltPtrA, float* panPtrA, float* rollPtrA ) const
{
	try
	{
		// Collected locally first, so the outputs stay untouched unless all three angles are
		// known.
		float anglesL[ 3 ];
		// A stored pose takes precedence; the spatial graph is consulted only when there is no
		// such item.
		if( dcrE->contains( epi_POSE_INFO ) )
		{
			const ebs_Object& objectL = dcrE->get( epi_POSE_INFO );
			if( !objectL.isKindOf( ebs_classId( ebs_FloatArr_ID ) ) )
				throw ert_Error( "%s:\npose object '%s' is not an ebs_FloatArr", vtk_POSE_SIG, objectL.classId().nameE );
			const ebs_FloatArr& poseL = static_cast< const ebs_FloatArr& >( objectL );
			// Too short an array ends the query without trying the graph; of a longer one the
			// first three values count, in the order tilt, pan, roll.
			if( poseL.size() < 3 ) return false;
			for( int32 iL = 0; iL < 3; iL++ ) anglesL[ iL ] = poseL[ iL ];
		}
		else if( dcrE->contains( epi_MAIN_SPATIAL_GRAPH ) )
		{
			// Derives the angles from the graph's principal matrix; x, y and z take the places of
			// tilt, pan and roll.
			const ets_Float3DVec vecL = vde_poseVec( dcrE->spatialGraph( epi_MAIN_SPATIAL_GRAPH ).principalMatE, 1 );
			anglesL[ 0 ] = vecL.x;
			anglesL[ 1 ] = vecL.y;
			anglesL[ 2 ] = vecL.z;
		}
		else
		{
			return false;
		}
		if( tiltPtrA != nullptr ) *tiltPtrA = anglesL[ 0 ];
		if( panPtrA != nullptr ) *panPtrA = anglesL[ 1 ];
		if( rollPtrA != nullptr ) *rollPtrA = anglesL[ 2 ];
		return true;
	}
	catch( const ert_Error& errorA )
	{
		throw vtk_Error( "%s:\nInternal Error\n%s", vtk_POSE_SIG, errorA.message() );
	}
}
