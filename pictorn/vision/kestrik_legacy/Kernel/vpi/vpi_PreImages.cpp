/*
 * Turns images into stored pre-images, made of a coded luminance plane, an optional coded colour
 * plane and the parameters needed to decode them, and turns them back. The creator splits the
 * input into luminance and colour, may shrink the colour, adapts the luminance steps to the
 * image's contrast and fills in the pre-image. The getters of the pre-image decode with the
 * parameters stored in it, so data and parameters must stay together. In binary streams the
 * pre-image's fields travel in a frame with length and checksum, while text streams carry labelled
 * fields. The test runs a creator over a synthetic picture and very small sizes.
 */
#include "vpi_PreImages.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "eim_Init.h"
#include "eim_SegmLCByteImage.h"
#include "esm_MemStream.h"
#include "ets_SmallMats.h"
#include "vpi_Coders.h"
#include "vpi_Init.h"

namespace
{
	// Written ahead of the fields and handed to the version check on reading, so a change of the
	// field order or of a field's type concerns this number as well.
	const int32 vpi_PRE_IMAGE_VERSION = 100;
	const int32 vpi_CREATOR_VERSION = 100;
	// the body of a framed object is read in pieces of at most this size, so that a stated
	// length the stream cannot hold fails before much is allocated
	const int32 vpi_FRAME_CHUNK = 1 << 20;

	const char* const vpi_READ_SIG = "esm_InStream& vpi_JpvPreImage::read( esm_InStream& inA )";
	const char* const vpi_UV_SIG = "void vpi_JpvPreImage::getUVByteImage( eim_UVByteImage& imageA ) const";
	const char* const vpi_CREATE_SIG = "void vpi_JpvPreImageCreator::createPreImage( const eim_Image& imageA, eim_PreImage& preImageA ) const";
	const char* const vpi_TEST_SIG = "void vpi_PreImageTest::run() const";

	// Only the low 12 bits of an id select the table entry: an id of 0x3005 would use entry 5.
	const ebs_ClassId& eim_classId( uint32 idA ) { return eim_classIdArrG[ idA & 0xFFF ]; }

	// Labels and line ends exist in text streams only. The writing and reading helpers both test
	// isText, so one sequence of calls serves both modes and binary data holds bare values.
	void vpi_label( esm_OutStream& outA, const char* labelA )
	{
		if( outA.isText() ) outA.write( labelA );
	}

	void vpi_endLine( esm_OutStream& outA )
	{
		if( outA.isText() ) outA.write( "\n" );
	}

	void vpi_expect( esm_InStream& inA, const char* labelA )
	{
		if( inA.isText() ) inA.expect( labelA );
	}

}

// Used in both directions: the creator passes the colour scale to shrink, the decoder passes its
// reciprocal to enlarge again.
ets_Float2DAlt vpi_scaling( float scaleA )
{
	ets_Float2DAlt altL;
	altL.scale( scaleA, ets_Float2DVec( 0.0f, 0.0f ) );
	return altL;
}

// ---------------------------------------------------------------- helpers

void vpi_writeFramed( esm_OutStream& outA, const std::function< void( esm_OutStream& ) >& bodyA )
{
	// The body is collected in memory first because its length has to precede it in the stream. It
	// is binary whatever outA is.
	esm_OutMemStream bodyL( esm_IO_BINARY );
	bodyA( bodyL );
	const int32 sizeL = int32( bodyL.tellp() );
	const uint8* dataL = bodyL.data();
	// The checksum is the plain sum of the body bytes modulo 2^32. A body of 1, 2, 255 is written
	// as length 3, the three bytes, then 258.
	uint32 sumL = 0;
	for( int32 iL = 0; iL < sizeL; iL++ ) sumL += dataL[ iL ];
	outA.write( sizeL );
	if( sizeL > 0 ) outA._write( dataL, sizeL );
	outA.write( sumL );
}

// Reads what vpi_writeFramed wrote. bodyA runs only after length and checksum have passed, so a
// damaged frame throws before any field of the caller changes. inA ends up behind the checksum
// however much of the body bodyA consumes.
void vpi_readFramed( esm_InStream& inA, const char* sigA, const std::function< void( esm_InStream& ) >& bodyA )
{
	int32 sizeL = 0;
	inA.read( sizeL );
	// The 4 stands for the checksum behind the body: a stated size of 100 with 103 bytes remaining
	// is refused, since 104 are needed. The sum is formed in 64 bits so that a size near the int32
	// limit cannot overflow. A negative remaining() skips the comparison, and the loop below then
	// finds a short stream.
	if( sizeL < 0 || ( inA.remaining() >= 0 && int64( sizeL ) + 4 > inA.remaining() ) )
		throw ert_Error( "%s:\nbody size %i does not fit the stream", sigA, sizeL );
	std::vector< uint8 > bodyL;
	while( int32( bodyL.size() ) < sizeL )
	{
		const int32 doneL = int32( bodyL.size() );
		// A body of 2.5 MiB arrives in pieces of 1, 1 and 0.5 MiB. The buffer grows just before
		// each read, so at most one piece is allocated beyond what the stream has delivered.
		const int32 pieceL = std::min( sizeL - doneL, vpi_FRAME_CHUNK );
		bodyL.resize( size_t( doneL + pieceL ) );
		if( inA._read( bodyL.data() + doneL, pieceL ) < pieceL ) throw ert_Error( "%s:\nbody cut short", sigA );
	}
	uint32 storedL = 0;
	inA.read( storedL );
	uint32 sumL = 0;
	for( uint8 bL : bodyL ) sumL += bL;
	if( sumL != storedL ) throw ert_Error( "%s:\nchecksum test failed", sigA );
	esm_InMemStream memL( bodyL.data(), int64( bodyL.size() ), esm_IO_BINARY );
	bodyA( memL );
}

// Standard deviation of the pixels inside the centred ellipse, divided by the reference contrast.
// With half the pixels at 100 and half at 140, the mean is 120, the variance 14800 - 14400 = 400
// and the deviation 20; a reference of 40 then gives 0.5.
float vpi_contrastFactor( const eim_ByteImage& imageA, int32 radiusA, float refContrastA )
{
	// A reference of 0, below 0 or NaN turns the adaptation off, as the neutral factor 1 is
	// returned.
	if( !( refContrastA > 0.0f ) ) return 1.0f;
	const int64 wL = imageA.width(), hL = imageA.height();
	int64 countL = 0;
	uint64 sumL = 0, sqSumL = 0;
	if( wL > 0 && hL > 0 )
	{
		// Height is stretched to the width in 1/256 units, so the ellipse can be tested as a
		// circle. Coordinates are doubled to keep the centre integral, which makes rL the square
		// of radius percent times width: width 300 at 50 percent gives 300 * 75 = 22500, or 150
		// squared.
		const int64 aspectL = ( wL * 256 ) / hL;
		const int64 rL = wL * ( ( wL * int64( radiusA ) * radiusA ) / 10000 );
		const uint8* pL = imageA.data();
		for( int64 yL = 0; yL < hL; yL++ )
		{
			// Adding 128 before the shift rounds to nearest. For 300 x 256 the aspect is 300, and
			// row 0 gives (-76800 + 128) >> 8 = -300; at radius 100 its limit is 90000 - 90000 =
			// 0, so the row contributes no pixel.
			const int64 dyL = ( aspectL * ( 2 * yL - hL ) + 128 ) >> 8;
			const int64 limitL = rL - dyL * dyL;
			for( int64 xL = 0; xL < wL; xL++ )
			{
				const int64 dxL = 2 * xL - wL;
				if( dxL * dxL >= limitL ) continue;
				const uint32 vL = pL[ yL * wL + xL ];
				countL++;
				sumL += vL;
				sqSumL += vL * vL;
			}
		}
	}
	// An empty image or a radius of 0 counts no pixel; returning here avoids a division by 0.
	if( countL == 0 ) return 0.0f;
	const float meanL = float( sumL ) / float( countL );
	const float meanSqL = float( sqSumL ) / float( countL );
	// Rounding in float can push the difference slightly below 0 for a nearly uniform image, and
	// the square root would then be NaN.
	const float varL = std::max( meanSqL - meanL * meanL, 0.0f );
	return std::sqrt( varL ) / refContrastA;
}

// The creator sizes the reduced colour image with this function and the decoder checks against it,
// so both must keep the same rounding. In the default rounding mode ties go to the even number:
// side 5 at 0.5 gives 2, side 7 gives 4.
int32 vpi_scaledSide( int32 sideA, float scaleA )
{
	return int32( std::nearbyint( float( sideA ) * scaleA ) );
}

// The size stands at the front of the plane stream, but that stream is Huffman coded, so the whole
// plane is decoded to get at 8 bytes.
void vpi_planeSize( const ebs_ByteArr& codedA, int32& widthA, int32& heightA )
{
	ebs_ByteArr planeL;
	vpi_huffmanDecode( codedA, planeL );
	if( planeL.size() < 8 ) throw ert_Error( "void vpi_planeSize( const ebs_ByteArr& codedA, int32& widthA, int32& heightA ):\nplane stream cut short" );
	const uint8* pL = planeL.data();
	// Least significant byte first: 44, 1, 0, 0 reads as 44 + 256 = 300. The bytes are widened to
	// uint32 before shifting so that a high top byte does not overflow a signed int.
	widthA = int32( uint32( pL[ 0 ] ) | uint32( pL[ 1 ] ) << 8 | uint32( pL[ 2 ] ) << 16 | uint32( pL[ 3 ] ) << 24 );
	heightA = int32( uint32( pL[ 4 ] ) | uint32( pL[ 5 ] ) << 8 | uint32( pL[ 6 ] ) << 16 | uint32( pL[ 7 ] ) << 24 );
}

// Returns false for an image that is neither a byte image nor a segmented one, leaving both
// pointers null. On success yA and cA point into imageA's own planes, so imageA must outlive their
// use. A null cA means that no colour is to be coded.
bool vpi_splitImage( const eim_Image& imageA, bool allowColorA, const char* sigA, const eim_ByteImage*& yA, const eim_UVByteImage*& cA )
{
	yA = nullptr;
	cA = nullptr;
	if( imageA.isKindOf( eim_classId( eim_ByteImage_ID ) ) )
	{
		yA = &dynamic_cast< const eim_ByteImage& >( imageA );
		return true;
	}
	if( !imageA.isKindOf( eim_classId( eim_SegmLCByteImage_ID ) ) ) return false;
	const eim_SegmLCByteImage& sL = dynamic_cast< const eim_SegmLCByteImage& >( imageA );
	yA = &sL.yImage();
	// Without colour the checks below do not matter, so an image with mismatched or shifted colour
	// is still accepted for its luminance.
	if( !allowColorA ) return true;
	cA = &sL.uvImage();
	// The pre-image stores a single size and no offset, so both planes have to cover the same area
	// pixel for pixel.
	if( cA->width() != yA->width() || cA->height() != yA->height() )
		throw ert_Error( "%s:\nLuminance and crominance images differ in size.", sigA );
	if( sL.uvOffsetXE != 0 || sL.uvOffsetYE != 0 )
		throw ert_Error( "%s:\nOffset between luminance and crominance image.", sigA );
	return true;
}

// Only the luminance parameter is adapted to the contrast; uvParamA is used as given. yParamOutA
// must be stored with yOutA, because decoding needs the steps that were really used and not those
// in yParamA.
void vpi_codeImages( const eim_ByteImage& yA, const eim_UVByteImage* cA, const vpi_JpvParam& yParamA, const vpi_JpvParam& uvParamA,
                     float yRefContrastA, ebs_ByteArr& yOutA, ebs_ByteArr& uvOutA, vpi_JpvParam& yParamOutA )
{
	yParamOutA = vpi_scaledParam( yParamA, vpi_contrastFactor( yA, yParamA.radiusE, yRefContrastA ) );
	vpi_JpvCoder coderL;
	coderL.encode( yParamOutA, yA, yOutA );
	// Without colour the output is emptied explicitly, so a reused pre-image does not keep the
	// colour data of an earlier image.
	if( cA != nullptr ) coderL.encodeUV( uvParamA, *cA, uvOutA );
	else uvOutA.size( 0 );
}

void vpi_decodeStoredUV( const vpi_JpvParam& uvParamA, const ebs_ByteArr& yDataA, const ebs_ByteArr& uvDataA, float uvScaleA,
                         int32 wA, int32 hA, eim_UVByteImage& imageA, const char* sigA )
{
	vpi_JpvCoder coderL;
	// At scale 1 the colour was coded at full size, so the decoded plane is the result and takes
	// its size from its own stream.
	if( uvScaleA == 1.0f )
	{
		coderL.decodeUV( uvParamA, uvDataA, imageA );
		return;
	}
	// the resampled image takes the stated size: that must be the luminance plane's, and the
	// coded image that size times the scale, so that no stated number sizes it alone
	if( !( uvScaleA > 0.0f ) || std::isinf( uvScaleA ) )
		throw ert_Error( "%s:\nuv scale %g out of range", sigA, double( uvScaleA ) );
	int32 yWidthL = 0, yHeightL = 0;
	vpi_planeSize( yDataA, yWidthL, yHeightL );
	if( yWidthL != wA || yHeightL != hA )
		throw ert_Error( "%s:\nluminance plane %i x %i differs from the stated size %i x %i", sigA, yWidthL, yHeightL, wA, hA );
	eim_UVByteImage codedL;
	coderL.decodeUV( uvParamA, uvDataA, codedL );
	// For 300 x 256 at scale 0.5 the coded plane must be 150 x 128; the warp by 1 / 0.5 = 2 then
	// brings it back to 300 x 256.
	if( codedL.width() != vpi_scaledSide( wA, uvScaleA ) || codedL.height() != vpi_scaledSide( hA, uvScaleA ) )
		throw ert_Error( "%s:\nUV image %i x %i does not fit %i x %i at scale %g", sigA, codedL.width(), codedL.height(),
		                 wA, hA, double( uvScaleA ) );
	eim_filterWarp( imageA, codedL, vpi_scaling( 1.0f / uvScaleA ), wA, hA, 3.0f, true );
}

// ---------------------------------------------------------------- vpi_JpvPreImage

const ebs_ClassId& vpi_JpvPreImage::classId() const { return vpi_classId( vpi_JpvPreImage_ID ); }

ebs_Object& vpi_JpvPreImage::operator=( const ebs_Object& objectA )
{
	// The check must come before the static_cast below, which does not verify the type itself.
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vpi_JpvPreImage::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vpi_JpvPreImage& >( objectA ) );
}

vpi_JpvPreImage& vpi_JpvPreImage::operator=( const vpi_JpvPreImage& imageA )
{
	if( &imageA == this ) return *this;
	widthE = imageA.widthE;
	heightE = imageA.heightE;
	binarySizeE = imageA.binarySizeE;
	yDataE = imageA.yDataE;
	uvDataE = imageA.uvDataE;
	uvScaleE = imageA.uvScaleE;
	yParamE = imageA.yParamE;
	uvParamE = imageA.uvParamE;
	return *this;
}

// Serves the text stream and the framed binary body alike. The order of the fields is the format,
// so readFields has to follow it step by step.
void vpi_JpvPreImage::writeFields( esm_OutStream& outA ) const
{
	vpi_label( outA, "width =       " );
	outA.write( widthE );
	vpi_endLine( outA );
	vpi_label( outA, "height =      " );
	outA.write( heightE );
	vpi_endLine( outA );
	vpi_label( outA, "binary size = " );
	outA.write( binarySizeE );
	vpi_endLine( outA );
	vpi_label( outA, "y data =      " );
	yDataE.write( outA );
	vpi_endLine( outA );
	vpi_label( outA, "uv data =     " );
	uvDataE.write( outA );
	vpi_endLine( outA );
	vpi_label( outA, "uv scale =    " );
	outA.write( uvScaleE );
	vpi_endLine( outA );
	vpi_label( outA, "y param =     " );
	yParamE.write( outA );
	vpi_endLine( outA );
	vpi_label( outA, "uv param =    " );
	uvParamE.write( outA );
	vpi_endLine( outA );
}

// Fields are assigned as they are read, so an exception part way leaves the object with a mixture
// of new and old values.
void vpi_JpvPreImage::readFields( esm_InStream& inA )
{
	vpi_expect( inA, "width =" );
	inA.read( widthE );
	vpi_expect( inA, "height =" );
	inA.read( heightE );
	// Tested at once because the size is later used to size the resampled colour image.
	if( widthE < 0 || heightE < 0 ) throw ert_Error( "%s:\ninvalid size %i x %i", vpi_READ_SIG, widthE, heightE );
	vpi_expect( inA, "binary size =" );
	inA.read( binarySizeE );
	vpi_expect( inA, "y data =" );
	yDataE.read( inA );
	vpi_expect( inA, "uv data =" );
	uvDataE.read( inA );
	vpi_expect( inA, "uv scale =" );
	inA.read( uvScaleE );
	vpi_expect( inA, "y param =" );
	yParamE.read( inA );
	vpi_expect( inA, "uv param =" );
	uvParamE.read( inA );
}

esm_OutStream& vpi_JpvPreImage::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vpi_PRE_IMAGE_VERSION, true );
	// The version lies outside the frame and is checked on reading before the frame is opened.
	if( outA.isText() ) writeFields( outA );
	else vpi_writeFramed( outA, [ this ]( esm_OutStream& bodyA ) { writeFields( bodyA ); } );
	return outA;
}

esm_InStream& vpi_JpvPreImage::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), vpi_PRE_IMAGE_VERSION, true );
	if( inA.isText() ) readFields( inA );
	else vpi_readFramed( inA, vpi_READ_SIG, [ this ]( esm_InStream& bodyA ) { readFields( bodyA ); } );
	return inA;
}

// Serializes a copy whose size field is 0, so the result does not depend on a size measured
// earlier. It has to run after the other fields are set, since it counts them too.
void vpi_JpvPreImage::measureBinarySize()
{
	vpi_JpvPreImage copyL( *this );
	copyL.binarySizeE = 0;
	ert_TmplArr< uint8 > bytesL;
	copyL.toByteArr( bytesL, esm_IO_BINARY );
	binarySizeE = bytesL.size();
}

void vpi_JpvPreImage::getByteImage( eim_ByteImage& imageA ) const
{
	// A local codec object is used because coders keep work buffers while running; this const
	// method thus leaves the pre-image untouched.
	vpi_Jpv jL;
	jL.paramE = yParamE;
	jL.decode( yDataE, imageA );
}

void vpi_JpvPreImage::getUVByteImage( eim_UVByteImage& imageA ) const
{
	vpi_decodeStoredUV( uvParamE, yDataE, uvDataE, uvScaleE, widthE, heightE, imageA, vpi_UV_SIG );
}

// ---------------------------------------------------------------- vpi_JpvPreImageCreator

const ebs_ClassId& vpi_JpvPreImageCreator::classId() const { return vpi_classId( vpi_JpvPreImageCreator_ID ); }

const ebs_ClassId& vpi_JpvPreImageCreator::preImageClassId() const { return vpi_classId( vpi_JpvPreImage_ID ); }

ebs_Object& vpi_JpvPreImageCreator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vpi_JpvPreImageCreator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vpi_JpvPreImageCreator& >( objectA ) );
}

// Copies the settings only. workUVE is a scratch image that is refilled before each use, so it is
// left out.
vpi_JpvPreImageCreator& vpi_JpvPreImageCreator::operator=( const vpi_JpvPreImageCreator& creatorA )
{
	if( &creatorA == this ) return *this;
	allowColorE = creatorA.allowColorE;
	uvScaleE = creatorA.uvScaleE;
	yParamE = creatorA.yParamE;
	uvParamE = creatorA.uvParamE;
	yRefContrastE = creatorA.yRefContrastE;
	return *this;
}

// Unlike the pre-image, the creator writes its fields straight into the stream in binary mode as
// well, without length or checksum.
esm_OutStream& vpi_JpvPreImageCreator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vpi_CREATOR_VERSION, true );
	vpi_label( outA, "allow color =  " );
	outA.write( allowColorE );
	vpi_endLine( outA );
	vpi_label( outA, "uv scale = " );
	outA.write( uvScaleE );
	vpi_endLine( outA );
	vpi_label( outA, "y param =  " );
	yParamE.write( outA );
	vpi_endLine( outA );
	vpi_label( outA, "uv param = " );
	uvParamE.write( outA );
	vpi_endLine( outA );
	vpi_label( outA, "y ref contrast = " );
	outA.write( yRefContrastE );
	vpi_endLine( outA );
	return outA;
}

esm_InStream& vpi_JpvPreImageCreator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), vpi_CREATOR_VERSION, true );
	vpi_expect( inA, "allow color =" );
	inA.read( allowColorE );
	vpi_expect( inA, "uv scale =" );
	inA.read( uvScaleE );
	vpi_expect( inA, "y param =" );
	yParamE.read( inA );
	vpi_expect( inA, "uv param =" );
	uvParamE.read( inA );
	vpi_expect( inA, "y ref contrast =" );
	inA.read( yRefContrastE );
	return inA;
}

// Accepts byte, segmented and RGB images; preImageA must be of the class that preImageClassId
// names, as it is cast and filled in place. On an exception during coding it may already hold part
// of the new data.
void vpi_JpvPreImageCreator::createPreImage( const eim_Image& imageA, eim_PreImage& preImageA ) const
{
	if( !preImageA.isKindOf( preImageClassId() ) )
		throw ert_Error( "%s:\nincorrect preImageA (%s)", vpi_CREATE_SIG, preImageA.classId().nameE );
	vpi_JpvPreImage& pL = static_cast< vpi_JpvPreImage& >( preImageA );
	const eim_ByteImage* yL = nullptr;
	const eim_UVByteImage* cL = nullptr;
	if( !vpi_splitImage( imageA, allowColorE, vpi_CREATE_SIG, yL, cL ) )
	{
		if( !imageA.isKindOf( eim_classId( eim_RGBByteImage_ID ) ) )
			throw ert_Error( "%s:\nunsupported imageA (%s)", vpi_CREATE_SIG, imageA.classId().nameE );
		// The RGB image is converted and handed to this same method, where the segmented type is
		// split directly. segmL lives until that call returns, which keeps the plane pointers
		// valid.
		const eim_SegmLCByteImage segmL( imageA );
		createPreImage( segmL, preImageA );
		return;
	}
	// a scale of 0 or below would size the reduced image from nothing and divide by 0 on decoding
	if( cL != nullptr && !( uvScaleE > 0.0f ) )
		throw ert_Error( "%s:\nuv scale %g must be positive", vpi_CREATE_SIG, double( uvScaleE ) );
	// Only scales below 1 resample: at 0.5 a 300 x 256 colour plane is coded as 150 x 128. cL is
	// then redirected to workUVE, a buffer shared by calls on the same creator, so one creator
	// must not run in two threads at once.
	if( cL != nullptr && uvScaleE < 1.0f )
	{
		eim_filterWarp( workUVE, *cL, vpi_scaling( uvScaleE ), vpi_scaledSide( cL->width(), uvScaleE ),
		                vpi_scaledSide( cL->height(), uvScaleE ), 3.0f, true );
		cL = &workUVE;
	}
	vpi_codeImages( *yL, cL, yParamE, uvParamE, yRefContrastE, pL.yDataE, pL.uvDataE, pL.yParamE );
	// Taken from the luminance plane, which is never resampled, so the stored size is that of the
	// source image even when the colour was shrunk.
	pL.widthE = yL->width();
	pL.heightE = yL->height();
	// A scale above 1 is stored as 1, because the colour was coded at full size: with 2.0 set, the
	// decoder must not expect a doubled plane.
	pL.uvScaleE = uvScaleE <= 1.0f ? uvScaleE : 1.0f;
	pL.uvParamE = uvParamE;
	// Last, because the measured size covers all fields set above.
	pL.measureBinarySize();
}

void vpi_JpvPreImageCreator::createPreImage( const char* fileNameA, eim_PreImage& preImageA ) const
{
	// Reading into a segmented image gives the coder separate luminance and colour planes without
	// the RGB detour.
	eim_SegmLCByteImage imageL;
	imageL.readFile( fileNameA );
	createPreImage( imageL, preImageA );
}

// ---------------------------------------------------------------- vpi_PreImageTest

const ebs_ClassId& vpi_PreImageTest::classId() const { return vpi_classId( vpi_PreImageTest_ID ); }

ebs_Object& vpi_PreImageTest::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vpi_PreImageTest::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	if( &objectA != this ) preImageCreatorE = static_cast< const vpi_PreImageTest& >( objectA ).preImageCreatorE;
	return *this;
}

esm_OutStream& vpi_PreImageTest::write( esm_OutStream& outA ) const
{
	ebs_Test::write( outA );
	vpi_label( outA, "pre image creator = " );
	preImageCreatorE.write( outA );
	vpi_endLine( outA );
	return outA;
}

esm_InStream& vpi_PreImageTest::read( esm_InStream& inA )
{
	ebs_Test::read( inA );
	vpi_expect( inA, "pre image creator =" );
	preImageCreatorE.read( inA );
	return inA;
}

// Checks a round trip in two parts: a smooth 300 x 256 picture must come back with the same size
// and a limited error, and tiny images must come back with their size. Failures are reported by
// exceptions.
void vpi_PreImageTest::run() const
{
	const int32 wL = 300, hL = 256;
	eim_RGBByteImage sourceL;
	sourceL.size( wL, hL );
	// The sine plus 1 lies between 0 and 2, so a channel stays within 0 to 240 and fits a byte; an
	// argument of 0 gives 120.
	const auto channelL = []( int32 tA ) { return uint8( float( std::sin( double( float( tA ) ) * 0.001 ) + 1.0 ) * 120.0f ); };
	for( int32 yL = 0; yL < hL; yL++ )
	{
		for( int32 xL = 0; xL < wL; xL++ )
		{
			ebs_RGBByte& pL = sourceL.data()[ yL * wL + xL ];
			pL.r = channelL( xL * yL );
			pL.g = channelL( yL * yL );
			pL.b = channelL( xL * xL );
		}
	}
	// The emptiness test comes first, since the reference is dereferenced for the class check and
	// for the cast below.
	if( preImageCreatorE.isEmpty() || !preImageCreatorE->isKindOf( eim_classId( eim_PreImageCreator_ID ) ) )
		throw ert_Error( "%s:\nmissing or incorrect pre image creator", vpi_TEST_SIG );
	const eim_PreImageCreator& creatorL = static_cast< const eim_PreImageCreator& >( *preImageCreatorE.ptr() );

	const ebs_ObjectRef preL = creatorL.createPreImage( sourceL );
	eim_RGBByteImage backL;
	static_cast< const eim_PreImage& >( *preL.ptr() ).getRGBByteImage( backL );
	if( backL.width() != wL || backL.height() != hL ) throw ert_Error( "%s:\nsize mismatch", vpi_TEST_SIG );
	double sumL = 0.0;
	for( int32 iL = 0; iL < wL * hL; iL++ )
	{
		const ebs_RGBByte& aL = sourceL.data()[ iL ];
		const ebs_RGBByte& bL = backL.data()[ iL ];
		const float drL = float( aL.r ) - float( bL.r ), dgL = float( aL.g ) - float( bL.g ), dbL = float( aL.b ) - float( bL.b );
		sumL += double( drL * drL ) + double( dgL * dgL ) + double( dbL * dbL );
	}
	// Root mean square error over three channels of 300 * 256 = 76800 pixels; the constant must
	// follow wL and hL. A uniform error of exactly 20 still passes, as the comparison is strict.
	if( std::sqrt( sumL / ( 3.0 * 76800.0 ) ) > 20.0 ) throw ert_Error( "%s:\nimages deviate significantly", vpi_TEST_SIG );

	for( int32 iL = 0; iL < 16; iL++ )
	{
		// Runs through all sides from 0 to 3, for example iL = 7 gives 3 x 1. This covers empty
		// images and images smaller than one 8x8 block; only their size is compared.
		const int32 sizeWL = iL % 4, sizeHL = ( iL / 4 ) % 4;
		eim_RGBByteImage smallL;
		smallL.size( sizeWL, sizeHL );
		for( int32 kL = 0; kL < sizeWL * sizeHL; kL++ ) smallL.data()[ kL ] = ebs_RGBByte{ uint8( 40 * kL ), 128, uint8( 255 - 20 * kL ) };
		const ebs_ObjectRef smallPreL = creatorL.createPreImage( smallL );
		eim_RGBByteImage smallBackL;
		static_cast< const eim_PreImage& >( *smallPreL.ptr() ).getRGBByteImage( smallBackL );
		if( smallBackL.width() != sizeWL || smallBackL.height() != sizeHL ) throw ert_Error( "%s:\nsize mismatch", vpi_TEST_SIG );
	}
}
