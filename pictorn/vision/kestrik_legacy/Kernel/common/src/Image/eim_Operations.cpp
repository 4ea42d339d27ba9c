/*
 * Implements a camera projection model and image operators: histogram equalisation of byte images,
 * separable correlation of float images, and the settings of a boundary extractor. Each object
 * checks the class before assigning from a general ebs_Object, and its read() must consume fields
 * in the order write() produced them, base part and version first. Equalisation counts pixels over
 * the image, a rectangle or a polygon, then maps the whole image through one table. Correlation
 * filters rows into a member work image and then columns from there into the output, so every
 * process() call overwrites that shared buffer.
 */
#include "eim_Operations.h"

#include <cmath>
#include "egc_Functions.h"
#include "eim_ByteImage.h"
#include "eim_Init.h"
#include "ebs_Arrays.h"
#include "ebs_Scalars.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

// ---------------------------------------------------------------------------
// camera

eim_Camera::eim_Camera() : baseWidthE( 0.08 ), vergenceAngleE( 0.0 )
{
	// A 320 by 240 image with a horizontal angle of about 28.8 degrees, which gives a focal length
	// of 160 / tan( 0.2513 ), about 623.2 pixels.
	computeProjectionMatrix( 320.0, 240.0, 0.5026548245743669 );
}

const ebs_ClassId& eim_Camera::classId() const { return eim_cid( eim_Camera_ID ); }

// The class check must come before the static_cast, which does no checking of its own.
ebs_Object& eim_Camera::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& eim_Camera::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'",
		                 objectA.classId().nameE, classId().nameE );
	return operator=( static_cast< const eim_Camera& >( objectA ) );
}

eim_Camera& eim_Camera::operator=( const eim_Camera& cameraA )
{
	projectionMatrixE = cameraA.projectionMatrixE;
	baseWidthE = cameraA.baseWidthE;
	vergenceAngleE = cameraA.vergenceAngleE;
	return *this;
}

namespace
{
	// The tolerance is one part in 10000 of the larger magnitude: 0.08 and 0.080005 match, as
	// 0.000005 is below 0.000008. The <= matters, because two zeros give 0 <= 0; with < they would
	// differ. Zero does not match even a tiny normal value.
	bool relEqual( double aA, double bA ) { return std::fabs( aA - bA ) <= std::max( std::fabs( aA ), std::fabs( bA ) ) * 0.0001; }
}

// The tolerance applies to the two scalars; the matrix is compared by its own operator.
bool eim_Camera::operator==( const eim_Camera& cameraA ) const
{
	return projectionMatrixE == cameraA.projectionMatrixE && relEqual( baseWidthE, cameraA.baseWidthE ) && relEqual( vergenceAngleE, cameraA.vergenceAngleE );
}

// widthA and heightA are in pixels, angleA in radians. Taken row by row, the matrix places the
// camera looking along negative z: a point (x, y, -d) projects to u = width/2 + f*x/d and v =
// height/2 - f*y/d, so image rows grow downward. With the default values the point (0, 0, -1)
// lands on the image centre (160, 120).
void eim_Camera::computeProjectionMatrix( double widthA, double heightA, double angleA )
{
	// tan( 0 ) is 0, so a zero angle would divide by zero in the focal length below.
	if( angleA == 0.0 ) throw ert_RangeError( "void eim_Camera::computeProjectionMatrix( double, double, double ): horizontal visual angle is zero" );
	// Half the image width subtends half the angle, hence f = ( width / 2 ) / tan( angle / 2 ).
	double fcL = widthA / ( 2.0 * std::tan( angleA / 2.0 ) );
	const double rowsL[ 9 ] = { fcL, 0.0, -widthA / 2.0, 0.0, -fcL, -heightA / 2.0, 0.0, 0.0, -1.0 };
	for( int32 iL = 0; iL < 9; iL++ ) projectionMatrixE.aE[ iL ] = rowsL[ iL ];
}

esm_OutStream& eim_Camera::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_Version( 100 ).write( outA );
	// Text and binary streams carry the same values in the same order; text merely adds labels,
	// which read() must match.
	if( outA.isText() )
	{
		outA.write( "projection matrix:\n" );
		projectionMatrixE.write( outA );
		outA.write( "\nbase width = " ).write( baseWidthE ).write( "\nvergence angle = " ).write( vergenceAngleE ).write( "\n" );
		return outA;
	}
	projectionMatrixE.write( outA );
	outA.write( baseWidthE ).write( vergenceAngleE );
	return outA;
}

esm_InStream& eim_Camera::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_Version versionL;
	// The version is read and checked before the fields, because it says which layout follows.
	versionL.read( inA );
	ebs_Version( 100 ).checkNewer( versionL, classId() );
	// Labels are expected in text streams only; a binary stream has none at these places.
	if( inA.isText() ) inA.expect( "projection matrix:" );
	projectionMatrixE.read( inA );
	if( inA.isText() ) inA.expect( "base width =" );
	inA.read( baseWidthE );
	if( inA.isText() ) inA.expect( "vergence angle =" );
	inA.read( vergenceAngleE );
	return inA;
}

// ---------------------------------------------------------------------------
// histogram equalisation

const ebs_ClassId& eim_HistEqualization::classId() const { return eim_cid( eim_HistEqualization_ID ); }

ebs_Object& eim_HistEqualization::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& eim_HistEqualization::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'",
		                 objectA.classId().nameE, classId().nameE );
	// The operator has no settings to copy, so only the class check has an effect.
	return *this;
}

esm_OutStream& eim_HistEqualization::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_Version( 100 ).write( outA );
	return outA;
}

esm_InStream& eim_HistEqualization::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_Version versionL;
	versionL.read( inA );
	ebs_Version( 100 ).checkNewer( versionL, classId() );
	return inA;
}

// Answers by class derivation, while equalize() itself decides by the type() code.
bool eim_HistEqualization::supports( const ebs_ClassId& inClassIdA, const ebs_ClassId& outClassIdA ) const
{
	return inClassIdA.isDerivedFrom( eim_ByteImage_ID ) && outClassIdA.isDerivedFrom( eim_ByteImage_ID );
}

namespace
{
	// Returns the input as a byte image, or throws. The message names the input's type if that is
	// the wrong one and otherwise the output's, so badL means something only once the test below
	// has failed. The cast relies on code 1 belonging to eim_ByteImage.
	const eim_ByteImage& byteInput( const eim_Image& inA, const eim_Image& outA, const char* signatureA )
	{
		const eim_Image& badL = inA.type() != 1 ? inA : outA;
		if( inA.type() != 1 || outA.type() != 1 )
			throw ert_Error( "%s: image type \"%s\" not supported", signatureA, eim_imageTypeName( badL.type() ).cStr() );
		return static_cast< const eim_ByteImage& >( inA );
	}

	/** maps every pixel of a copy of the input through the cumulative histogram */
	void applyHistogram( const eim_ByteImage& inA, eim_Image& outA, const ebs_IntArr& countsA )
	{
		// Pixels are read from copyL because inA and outA may be the same object, which is resized
		// and overwritten below.
		eim_ByteImage copyL( inA );
		eim_ByteImage& oL = static_cast< eim_ByteImage& >( outA );
		oL.size( copyL.width(), copyL.height() );
		uint32 nL = 0;
		// nL is the number of counted pixels, which for a rectangle or polygon is smaller than the
		// image; dividing by it lets the table reach 255.
		for( int32 vL = 0; vL < 256; vL++ ) nL += uint32( countsA[ vL ] );
		uint8 lutL[ 256 ];
		uint32 cL = 0;
		for( int32 vL = 0; vL < 256; vL++ )
		{
			cL += uint32( countsA[ vL ] );
			// With 100 counted pixels, 25 of them at or below value 10, entry 10 becomes 25 * 255
			// / 100 = 63, rounded down. The 64-bit product is needed because cL * 255 exceeds 32
			// bits above 16843009 pixels. The test on nL avoids dividing by zero.
			lutL[ vL ] = nL > 0 ? uint8( uint32( uint64( cL ) * 255u / nL ) ) : 0;
		}
		// The whole image is mapped, even if the counts came from a part of it. Values below the
		// lowest counted one become 0, those above the highest 255.
		for( int32 iL = 0; iL < copyL.size(); iL++ ) oL.data()[ iL ] = lutL[ copyL.data()[ iL ] ];
	}

	// One counter for each uint8 value, so a pixel can index the array directly; the counters must
	// start at zero since callers only increment.
	ebs_IntArr emptyCounts()
	{
		ebs_IntArr countsL;
		countsL.size( 256 );
		countsL.fill( 0 );
		return countsL;
	}
}

void eim_HistEqualization::equalize( const eim_Image& inImageA, eim_Image& outImageA ) const
{
	const eim_ByteImage& inL = byteInput( inImageA, outImageA, "eim_HistEqualization::equalize( const eim_Image&, eim_Image& )" );
	ebs_IntArr countsL = emptyCounts();
	for( int32 iL = 0; iL < inL.size(); iL++ ) countsL[ inL.data()[ iL ] ]++;
	applyHistogram( inL, outImageA, countsL );
}

void eim_HistEqualization::equalize( const eim_Image& inImageA, const ets_IntRect& rectA, eim_Image& outImageA ) const
{
	const eim_ByteImage& inL = byteInput( inImageA, outImageA, "eim_HistEqualization::equalize( const eim_Image&, const ets_IntRect&, eim_Image& )" );
	if( rectA.isEmpty() )
	{
		outImageA = inL;
		return;
	}
	// Clips the rectangle to the image before copying: in a 40 by 30 image, (-10, 5, 50, 40)
	// becomes (0, 5, 39, 29). A rectangle lying wholly outside turns inside out and is caught by
	// the next test.
	ets_IntRect rL( std::max( rectA.vecMin.x, 0 ), std::max( rectA.vecMin.y, 0 ),
	                std::min( rectA.vecMax.x, inL.width() - 1 ), std::min( rectA.vecMax.y, inL.height() - 1 ) );
	if( rL.width() <= 0 || rL.height() <= 0 )
	{
		outImageA = inL; // a rectangle outside the image: the unchanged copy
		return;
	}
	eim_ByteImage sectionL;
	sectionL.copy( inL, rL );
	ebs_IntArr countsL = emptyCounts();
	for( int32 iL = 0; iL < sectionL.size(); iL++ ) countsL[ sectionL.data()[ iL ] ]++;
	// Passes the full input and not the section, which served for counting only.
	applyHistogram( inL, outImageA, countsL );
}

void eim_HistEqualization::equalize( const eim_Image& inImageA, const ets_FloatPolygon& polygonA, eim_Image& outImageA ) const
{
	if( inImageA.type() != 1 || outImageA.type() != 1 )
		throw ert_Error( "eim_HistEqualization::equalize( const eim_Image&, const ets_FloatPolygon&, eim_Image& ): image type \"%s\" not supported",
		                 eim_imageTypeName( inImageA.type() != 1 ? inImageA.type() : outImageA.type() ).cStr() );
	const eim_ByteImage& inL = static_cast< const eim_ByteImage& >( inImageA );
	// A polygon without area selects nothing to count, so the input is passed on unchanged, as for
	// an empty rectangle.
	if( polygonA.area() == 0.0f )
	{
		outImageA = inL;
		return;
	}
	// The bounding box limits how many pixels get the costlier inside() test, which is made at the
	// pixel's integer coordinates.
	ets_FloatRect bL = polygonA.boundingBox();
	int32 x1L = std::max( int32( bL.vecMin.x ), 0 ), y1L = std::max( int32( bL.vecMin.y ), 0 );
	int32 x2L = std::min( int32( bL.vecMax.x ), inL.width() - 1 ), y2L = std::min( int32( bL.vecMax.y ), inL.height() - 1 );
	ebs_IntArr countsL = emptyCounts();
	for( int32 yL = y1L; yL < y2L; yL++ )
		for( int32 xL = x1L; xL < x2L; xL++ )
			if( polygonA.inside( float( xL ), float( yL ) ) ) countsL[ inL.pixel( xL, yL ) ]++;
	applyHistogram( inL, outImageA, countsL );
}

// ---------------------------------------------------------------------------
// separable convolution

const ebs_ClassId& eim_Sep2DConvolution::classId() const { return eim_cid( eim_Sep2DConvolution_ID ); }

ebs_Object& eim_Sep2DConvolution::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& eim_Sep2DConvolution::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'",
		                 objectA.classId().nameE, classId().nameE );
	return operator=( static_cast< const eim_Sep2DConvolution& >( objectA ) );
}

eim_Sep2DConvolution& eim_Sep2DConvolution::operator=( const eim_Sep2DConvolution& convA )
{
	if( &convA == this ) return *this;
	// workImageE is left out: it is scratch space that process() resizes and fills before reading.
	xKernelE = convA.xKernelE;
	yKernelE = convA.yKernelE;
	return *this;
}

bool eim_Sep2DConvolution::operator==( const ebs_Object& ) const
{
	// Comparison is not supported for this class; every call throws.
	throw ert_NotImplementedError( "eim_Sep2DConvolution::operator==( const ebs_Object& objectA ) const\n" );
}

// Also releases the work image. With both kernels empty, process() then yields an all-zero output.
void eim_Sep2DConvolution::clear()
{
	xKernelE.clear();
	yKernelE.clear();
	workImageE.clear();
}

bool eim_Sep2DConvolution::supports( const ebs_ClassId& inClassIdA, const ebs_ClassId& outClassIdA ) const
{
	return inClassIdA.isDerivedFrom( eim_FloatImage_ID ) && outClassIdA.isDerivedFrom( eim_FloatImage_ID );
}

esm_OutStream& eim_Sep2DConvolution::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() ) outA.write( "x kernel = " );
	xKernelE.write( outA );
	if( outA.isText() ) outA.write( "\ny kernel = " );
	yKernelE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& eim_Sep2DConvolution::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) inA.expect( "x kernel =" );
	xKernelE.read( inA );
	if( inA.isText() ) inA.expect( "y kernel =" );
	// Both kernels are stored before the length check, so the message can give both lengths. An
	// empty kernel is accepted.
	yKernelE.read( inA );
	// the passes are defined for kernels of odd length only
	if( ( xKernelE.size() % 2 == 0 && xKernelE.size() > 0 ) || ( yKernelE.size() % 2 == 0 && yKernelE.size() > 0 ) )
		inA.error( "esm_InStream& eim_Sep2DConvolution::read( esm_InStream& inA ): kernels must have an odd length (%i, %i)", xKernelE.size(), yKernelE.size() );
	return inA;
}

namespace
{
	/** one pass of the correlation along a line of nA values with stride strideA */
	void correlateLine( const float* inA, float* outA, int32 nA, int32 strideA, const float* kA, int32 kn )
	{
		// kA[ hL ] sits on the current pixel and kA[ 0 ] on the one hL before it; the kernel is
		// not flipped. inA and outA must be different buffers, since later positions still read
		// earlier input values.
		int32 hL = kn / 2;
		// The index is widened to 64 bits before multiplying, as row number times width can exceed
		// int32 in a very large image.
		auto at = [ & ]( int32 iA ) { return inA[ int64( iA ) * strideA ]; };
		for( int32 xL = 0; xL < nA; xL++ )
		{
			float sumL = 0.0f;
			if( xL >= hL && xL + hL < nA )
			{
				// inside the line: groups of four products, then the odd pair and the last product
				const int32 baseL = xL - hL;
				int32 jL = 0;
				// Works for odd kn only. kn = 7 gives hL = 3 and a limit of 4: one group 0..3,
				// then the pair 5 and 4, then 6. kn = 5 gives one group and the last product; kn =
				// 3 gives just the pair and the last. Float addition is not associative, so
				// regrouping can change the low bits of results.
				for( ; jL + 4 <= kn - 1 - ( hL % 2 != 0 ? 2 : 0 ); jL += 4 )
				{
					float pL = kA[ jL + 1 ] * at( baseL + jL + 1 );
					pL += kA[ jL ] * at( baseL + jL );
					pL += kA[ jL + 2 ] * at( baseL + jL + 2 );
					pL += kA[ jL + 3 ] * at( baseL + jL + 3 );
					sumL += pL;
				}
				if( hL % 2 != 0 )
				{
					float pL = kA[ kn - 2 ] * at( baseL + kn - 2 );
					pL += kA[ kn - 3 ] * at( baseL + kn - 3 );
					sumL += pL;
				}
				sumL += kA[ kn - 1 ] * at( baseL + kn - 1 );
			}
			else
			{
				for( int32 jL = 0; jL < kn; jL++ )
				{
					int32 iL = xL + jL - hL;
					// Samples beyond the line count as zero and the sum is not rescaled, so
					// borders darken: the kernel 0.25, 0.5, 0.25 on a line of ones gives 0.75 at
					// the first position.
					if( iL >= 0 && iL < nA ) sumL += kA[ jL ] * at( iL );
				}
			}
			outA[ int64( xL ) * strideA ] = sumL;
		}
	}

	void convolvePass( const eim_FloatImage& inA, eim_FloatImage& outA, const ets_FloatVec& kA, bool horizontalA )
	{
		int32 wL = inA.width(), hL = inA.height();
		outA.size( wL, hL );
		int32 knL = kA.size(), lenL = horizontalA ? wL : hL;
		// An empty kernel, or one longer than the line, gives zeros and not a pass-through; five
		// coefficients on a width of 4 blank the image.
		if( knL > lenL || knL == 0 )
		{
			outA.fill( 0.0f );
			return;
		}
		// A single coefficient is a plain scaling. To filter in one direction only, give the other
		// a kernel holding just 1.
		if( knL == 1 )
		{
			for( int32 iL = 0; iL < outA.size(); iL++ ) outA.data()[ iL ] = inA.data()[ iL ] * kA[ 0 ];
			return;
		}
		// Rows start yL * wL apart and have stride 1; columns start at xL and step by the width
		// wL.
		if( horizontalA )
			for( int32 yL = 0; yL < hL; yL++ ) correlateLine( inA.data() + int64( yL ) * wL, outA.data() + int64( yL ) * wL, wL, 1, kA.data(), knL );
		else
			for( int32 xL = 0; xL < wL; xL++ ) correlateLine( inA.data() + xL, outA.data() + xL, hL, wL, kA.data(), knL );
	}
}

void eim_Sep2DConvolution::process( const eim_Image& inImageA, eim_Image& outImageA ) const
{
	const char* sigL = "void eim_Sep2DConvolution::process( const eim_Image& inImageA, eim_Image& outImageA ) const";
	if( !inImageA.isKindOf( eim_cid( eim_FloatImage_ID ) ) )
		throw ert_Error( "%s:inImageA (%s) must be eim_FloatImage\n", sigL, inImageA.classId().nameE );
	if( !outImageA.isKindOf( eim_cid( eim_FloatImage_ID ) ) )
		throw ert_Error( "%s:outImageA (%s) must be eim_FloatImage\n", sigL, outImageA.classId().nameE );
	// correlateLine() would drop products for an even length: with four coefficients only the last
	// would be used inside the line. Empty kernels pass and give zeros.
	if( ( xKernelE.size() % 2 == 0 && xKernelE.size() > 0 ) || ( yKernelE.size() % 2 == 0 && yKernelE.size() > 0 ) )
		throw ert_Error( "%s: kernels must have an odd length (%i, %i)", sigL, xKernelE.size(), yKernelE.size() );
	const eim_FloatImage& inL = static_cast< const eim_FloatImage& >( inImageA );
	eim_FloatImage& outL = static_cast< eim_FloatImage& >( outImageA );
	// The first pass has finished with the input before the second writes the output, so both may
	// be the same image. Calls on one object must not overlap, even though the method is const,
	// because they share workImageE.
	convolvePass( inL, workImageE, xKernelE, true );
	convolvePass( workImageE, outL, yKernelE, false );
}

// ---------------------------------------------------------------------------
// boundary extractor

eim_BoundaryExtractor::eim_BoundaryExtractor() : maxArcErrorE( 2.0f ), countE( 0 )
{
	// The 3 by 3 filter has 1 at its centre, index 4, and -0.125 at the eight neighbours. The
	// weights sum to zero, so a uniform area gives no response.
	filterE.size( 3, 3 );
	filterE.fill( -0.125f );
	filterE.data()[ 4 ] = 1.0f;
}

// Delegates to the default constructor to build filterE and set countE to 0, as the assignment
// copies neither.
eim_BoundaryExtractor::eim_BoundaryExtractor( const eim_BoundaryExtractor& extractorA ) : eim_BoundaryExtractor()
{
	operator=( extractorA );
}

const ebs_ClassId& eim_BoundaryExtractor::classId() const { return eim_cid( eim_BoundaryExtractor_ID ); }

ebs_Object& eim_BoundaryExtractor::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& eim_BoundaryExtractor::operator=( const ebs_Object& objectA ): cannot convert class '%s&' into '%s&'",
		                 objectA.classId().nameE, classId().nameE );
	return operator=( static_cast< const eim_BoundaryExtractor& >( objectA ) );
}

eim_BoundaryExtractor& eim_BoundaryExtractor::operator=( const eim_BoundaryExtractor& extractorA )
{
	// The arc error is the one setting carried over; filterE and countE stay as they are in the
	// target.
	maxArcErrorE = extractorA.maxArcErrorE;
	return *this;
}

bool eim_BoundaryExtractor::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( classId() );
}

// Only the version and the arc error are stored. The filter is rebuilt by the constructor, so
// read() needs an already constructed object and leaves its filter alone.
esm_OutStream& eim_BoundaryExtractor::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	if( outA.isText() ) outA.write( "eim_BoundaryExtractor version = " );
	ebs_Version( 100 ).write( outA );
	if( outA.isText() ) outA.write( "\nmax arc error = " );
	outA.write( maxArcErrorE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& eim_BoundaryExtractor::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	if( inA.isText() ) inA.expect( "eim_BoundaryExtractor version =" );
	ebs_Version versionL;
	versionL.read( inA );
	ebs_Version( 100 ).checkNewer( versionL, classId() );
	if( inA.isText() ) inA.expect( "max arc error =" );
	inA.read( maxArcErrorE );
	return inA;
}
