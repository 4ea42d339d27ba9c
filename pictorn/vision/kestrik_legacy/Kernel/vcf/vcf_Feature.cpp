/*
 * Scores image windows on integral images with cascades of rectangle, quad or wave atoms. An atom
 * turns box sums into a bin, the bin selects a stored activity, and the activities add up over the
 * stages until the running sum falls below a stage's threshold. The base class supplies plain
 * window-by-window loops, which the rectangle feature replaces with tables and planes that serve
 * eight windows at a time. Those need prepareScan() first and prepareRowScan() with planes from
 * vcf_ScanPlanes::build() second; where tables and patch do not match, the plain path is taken.
 * Atoms can also be turned, mirrored and streamed as text or binary.
 */
#include "vcf_Feature.h"

#if defined( __x86_64__ )
#include <immintrin.h>
#endif

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_Init.h"
#include "vcf_AtomTools.h"
#include "vcf_RectCascade8.h"
#include "vcf_StreamFields.h"

using namespace vcf_atoms;

// ---------------------------------------------------------------- vcf_Feature

namespace
{
	// Being noreturn, it lets the base methods below that return a value, even a reference,
	// consist of this call alone. The message carries the signature of the base method and the
	// class name of the object it was called on.
	[[noreturn]] void notAvailable( const char* signatureA, const ebs_Object& objA )
	{
		throw ert_Error( "%s:\nfunction is not available in %s", signatureA, objA.classId().nameE );
	}
}

// A test of the class, not of the contents: two features with different atoms still compare equal.
// The table index is the low 12 bits of the id, so 0x427006 gives entry 6.
bool vcf_Feature::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( vcf_classIdArrG[ vcf_Feature_ID & 0xFFF ] ); }
const ebs_ClassId& vcf_Feature::classId() const { return vcf_classIdArrG[ vcf_Feature_ID & 0xFFF ]; }
// Twice the deviation, cut towards zero: 1.75 gives 3. It goes through specs(), so a feature that
// does not override specs() throws here too.
int32 vcf_Feature::transRange() const { return int32( 2.0 * double( specs().transDevE ) ); }
int32 vcf_Feature::patchWidth() const { notAvailable( "int32 vcf_Feature::patchWidth() const", *this ); }
int32 vcf_Feature::patchHeight() const { notAvailable( "int32 vcf_Feature::patchHeight() const", *this ); }
int32 vcf_Feature::atoms() const { notAvailable( "int32 vcf_Feature::atoms() const", *this ); }
int32 vcf_Feature::stages() const { notAvailable( "int32 vcf_Feature::stages() const", *this ); }
int32 vcf_Feature::activeStages() const { notAvailable( "int32 vcf_Feature::activeStages() const", *this ); }
float vcf_Feature::fpr( int32 ) const { notAvailable( "float vcf_Feature::fpr( int32 stagesA ) const", *this ); }
const vcf_Specs& vcf_Feature::specs() const { notAvailable( "const vcf_Specs& vcf_Feature::specs() const", *this ); }
void vcf_Feature::specs( const vcf_Specs& )
{
	throw ert_Error( "%s:\ncannot set specs in %s", "void vcf_Feature::specs( const vcf_Specs& specsA )", classId().nameE );
}
void vcf_Feature::activeStages( int32 ) { notAvailable( "void vcf_Feature::activeStages( int32 stagesA )", *this ); }
void vcf_Feature::resetActiveStages() { notAvailable( "void vcf_Feature::resetActiveStages()", *this ); }
void vcf_Feature::checkIntegrity() const { notAvailable( "void vcf_Feature::checkIntegrity() const", *this ); }
float vcf_Feature::activity( const vcf_Patch& ) const { notAvailable( "float vcf_Feature::activity( const vcf_Patch& patchA ) const", *this ); }
int32 vcf_Feature::evaluate( const vcf_Patch&, vcf_Opinion& ) const
{
	notAvailable( "int32 vcf_Feature::evaluate( const vcf_Patch& patchA, vcf_Opinion& opinionA ) const", *this );
}
int32 vcf_Feature::evaluate( const vcf_Patch& patchA ) const
{
	vcf_Opinion opinionL;
	// The cascade adds to the stage counters of an opinion instead of setting them, so it has to
	// start from a reset one.
	opinionL.reset();
	return evaluate( patchA, opinionL );
}
// The contrast hint is dropped here; a feature that can use it overrides the overload.
int32 vcf_Feature::evaluate( const vcf_Patch& patchA, float ) const { return evaluate( patchA ); }
// Nothing to prepare by default: scanEvaluate() is then the plain evaluation, and a feature with
// scan tables overrides the two together.
void vcf_Feature::prepareScan( int32 ) const {}
int32 vcf_Feature::scanEvaluate( const vcf_Patch& patchA, vcf_Opinion& opinionA ) const { return evaluate( patchA, opinionA ); }

void vcf_Feature::prepareRowScan( const vcf_ScanPlanes* ) const {}
// The integral images interleave four entries per pixel, so 4 claims all of them; vcf_RectFeature
// narrows this to what its atoms touch.
int32 vcf_Feature::scanChannels() const { return 4; }
int32 vcf_Feature::channelsRead() const { return 3; }

void vcf_Feature::scanEvaluateRow( vcf_Patch& patchA, int32 stepA, int32 countA, vcf_Opinion* opinionsA ) const
{
	// On entry the patch stands on the first window of the row. Position and pointers are saved
	// because the patch itself is moved from window to window and has to be handed back as it
	// came.
	const int32 xL = patchA.xE;
	const int32 *sumL = patchA.sumPtrE, *sqrL = patchA.sqrPtrE;
	for( int32 jL = 0; jL < countA; jL++ )
	{
		patchA.xE = xL + jL * stepA;
		// Four entries per pixel: with stepA = 2 the window jL = 3 lies 6 pixels and 24 entries to
		// the right. Working from the saved pointer in 64 bits keeps the product from overflowing
		// on long rows.
		patchA.sumPtrE = sumL + int64( jL ) * stepA * 4;
		patchA.sqrPtrE = sqrL + int64( jL ) * stepA * 4;
		opinionsA[ jL ].reset();
		scanEvaluate( patchA, opinionsA[ jL ] );
	}
	patchA.xE = xL;
	patchA.sumPtrE = sumL;
	patchA.sqrPtrE = sqrL;
}
void vcf_Feature::scanEvaluateWindows( vcf_Patch& patchA, const int32* xsA, const int32* ysA, int32 countA, vcf_Opinion* opinionsA ) const
{
	const int32 xL = patchA.xE, yL = patchA.yE;
	// Unlike in scanEvaluateRow(), the pointers passed in must stand on the image's origin, since
	// the window positions are added to them as absolute coordinates.
	const int32 *sumL = patchA.sumPtrE, *sqrL = patchA.sqrPtrE;
	for( int32 jL = 0; jL < countA; jL++ )
	{
		patchA.xE = xsA[ jL ];
		patchA.yE = ysA[ jL ];
		// intWidthE counts integral image entries, not pixels, so the row term is not multiplied
		// by 4 while the column term is: window (5, 2) at a row length of 400 lies at 2 * 400 + 5
		// * 4 = 820.
		const int64 atL = int64( ysA[ jL ] ) * patchA.intWidthE + int64( xsA[ jL ] ) * 4;
		patchA.sumPtrE = sumL + atL;
		patchA.sqrPtrE = sqrL + atL;
		opinionsA[ jL ].reset();
		scanEvaluate( patchA, opinionsA[ jL ] );
	}
	patchA.xE = xL;
	patchA.yE = yL;
	patchA.sumPtrE = sumL;
	patchA.sqrPtrE = sqrL;
}

int32 vcf_Feature::evaluate( const vcf_Patch& patchA, float, vcf_Opinion& opinionA ) const { return evaluate( patchA, opinionA ); }

void vcf_Feature::preEvaluateRow( vcf_Patch& patchA, int32 stepA, int32 countA, const float* invSdsA, int32* statusesA ) const
{
	const int32 xL = patchA.xE;
	const int32 *sumL = patchA.sumPtrE, *sqrL = patchA.sqrPtrE;
	for( int32 jL = 0; jL < countA; jL++ )
	{
		// Windows without a positive inverse deviation count as rejected and are not evaluated.
		// The negated comparison sends a NaN the same way.
		statusesA[ jL ] = -1;
		if( !( invSdsA[ jL ] > 0.0f ) ) continue;
		patchA.xE = xL + jL * stepA;
		patchA.sumPtrE = sumL + int64( jL ) * stepA * 4;
		patchA.sqrPtrE = sqrL + int64( jL ) * stepA * 4;
		statusesA[ jL ] = evaluate( patchA, invSdsA[ jL ] );
	}
	patchA.xE = xL;
	patchA.sumPtrE = sumL;
	patchA.sqrPtrE = sqrL;
}
void vcf_Feature::roll( float ) { notAvailable( "void vcf_Feature::roll( float angleA )", *this ); }
void vcf_Feature::mirror( float ) { notAvailable( "void vcf_Feature::mirror( float angleA )", *this ); }

// ---------------------------------------------------------------- rectangle atoms

namespace
{
	/** a shape change: the new shape and whether the response flips */
	struct ShapeMove
	{
		// Index of the shape that the old one becomes, in the same numbering as vcf_RECT_SHAPES.
		int8 to;
		// Set where the new shape has the opposite signs of the moved pattern; the atom's binning
		// then has to be turned round with negate().
		bool negated;
	};

	// Indexed by the old shape. Shape 0 becomes 3 and 3 becomes 0 negated, so two right turns give
	// shape 0 with its response flipped, and four turns give back the original.
	const ShapeMove vcf_ROTATE_RIGHT[ 19 ] = { { 3, false }, { 4, false }, { 5, false }, { 0, true }, { 1, false }, { 2, false }, { 6, false },
	                                           { 7, true }, { 9, false }, { 10, false }, { 11, false }, { 8, false }, { 14, false },
	                                           { 15, false }, { 13, false }, { 12, false }, { 17, true }, { 16, false }, { 18, false } };
	// The inverse of the table above, entry by entry: right takes 3 to 0 negated, so left takes 0
	// to 3 negated. An entry changed in one table needs its partner changed in the other.
	const ShapeMove vcf_ROTATE_LEFT[ 19 ] = { { 3, true }, { 4, false }, { 5, false }, { 0, false }, { 1, false }, { 2, false }, { 6, false },
	                                          { 7, true }, { 11, false }, { 8, false }, { 9, false }, { 10, false }, { 15, false },
	                                          { 14, false }, { 12, false }, { 13, false }, { 17, false }, { 16, true }, { 18, false } };
	// Here the columns are reversed and the rows stay: applying it twice restores every shape, as
	// entries 8 and 11 or 14 and 15 show by pointing at each other.
	const ShapeMove vcf_MIRROR_X[ 19 ] = { { 0, true }, { 1, false }, { 2, false }, { 3, false }, { 4, false }, { 5, false }, { 6, false },
	                                       { 7, true }, { 11, false }, { 10, false }, { 9, false }, { 8, false }, { 12, false },
	                                       { 13, false }, { 15, false }, { 14, false }, { 16, false }, { 17, true }, { 18, false } };
	const ShapeMove vcf_MIRROR_Y[ 19 ] = { { 0, false }, { 1, false }, { 2, false }, { 3, true }, { 4, false }, { 5, false }, { 6, false },
	                                       { 7, true }, { 9, false }, { 8, false }, { 11, false }, { 10, false }, { 13, false },
	                                       { 12, false }, { 14, false }, { 15, false }, { 16, true }, { 17, false }, { 18, false } };

	int32 checkedShape( int32 shapeA, const char* signatureA )
	{
		// The shape comes from a stored byte that can hold values beyond the 19 table entries, so
		// it is tested before it indexes a move table.
		if( shapeA < 0 || shapeA > 18 ) throw ert_Error( "%s: unhandled type '%i'", signatureA, shapeA );
		return shapeA;
	}

	/** sum of channel cA over [xA, xA + wA) x [yA, yA + hA) of the window (wraps like the integral image) */
	uint32 boxSum( const int32* ptrA, int32 intWidthA, int32 xA, int32 yA, int32 wA, int32 hA, int32 cA )
	{
		// The sum takes the corners at row yA + hA and column xA + wA as well, so the integral
		// image must reach one row and one column past the box.
		const int32* p0L = ptrA + int64( yA ) * intWidthA + int64( xA ) * 4 + cA;
		const int32* p1L = p0L + int64( hA ) * intWidthA;
		// Integral entries may have wrapped past 2^32. In unsigned arithmetic the wraps cancel,
		// and the result is exact as long as the sum of the box itself fits 32 bits.
		return uint32( p1L[ wA * 4 ] ) - uint32( p1L[ 0 ] ) - uint32( p0L[ wA * 4 ] ) + uint32( p0L[ 0 ] );
	}
}

// The clamp to 18 keeps the table lookup in range for an unknown shape, which inside() reports and
// shapeSumOf() counts as 0.
int32 vcf_RectData::extentWidth() const { return vcf_RECT_SHAPES[ std::min( shape(), 18 ) ].cols * w; }
int32 vcf_RectData::extentHeight() const { return vcf_RECT_SHAPES[ std::min( shape(), 18 ) ].rows * h; }

bool vcf_RectData::inside( int32 patchWidthA, int32 patchHeightA ) const
{
	if( shape() > 18 ) throw ert_Error( "%s:\ninvalid type", "bool vcf_RectData::inside( int32 patchWidthA, int32 patchHeightA ) const" );
	// Touching the border is allowed: x = 20 with an extent of 4 still fits a patch width of 24.
	return x + extentWidth() <= patchWidthA && y + extentHeight() <= patchHeightA;
}

void vcf_RectData::checkIntegrity( int32 patchWidthA, int32 patchHeightA ) const
{
	if( !inside( patchWidthA, patchHeightA ) )
		throw ert_Error( "%s:\nIntegrity test failed", "void vcf_RectData::checkIntegrity( int32 patchWidthA, int32 patchHeightA ) const" );
}

namespace
{
	/** a shape's cell sums regrouped by the integral image's corners: neighbouring cells share
	 *  corners, so Σ weight x cell sum is Σ factor x corner over the grid's corners (equal modulo
	 *  2^32); corners with factor 0 are left out */
	struct ShapeCorners
	{
		int32 count = 0;
		// Sixteen entries have to hold the nonzero corners of a shape. The tables are built at
		// compile time, where writing past the end is an error, so a larger shape would stop the
		// build.
		int32 row[ 16 ] = {}, col[ 16 ] = {}, factor[ 16 ] = {};
	};

	constexpr ShapeCorners shapeCorners( const RectShape& sA )
	{
		// Cells outside the shape weigh 0, which lets border corners use the same formula as inner
		// ones.
		auto weightL = [ & ]( int32 rA, int32 cA ) { return rA < 0 || cA < 0 || rA >= sA.rows || cA >= sA.cols ? 0 : int32( sA.weights[ rA * sA.cols + cA ] ); };
		ShapeCorners cL;
		for( int32 rL = 0; rL <= sA.rows; rL++ )
			for( int32 kL = 0; kL <= sA.cols; kL++ )
			{
				// A corner is the lower right of the cell above left of it (plus), the lower left
				// of the cell above right (minus), the upper right of the cell below left (minus)
				// and the upper left of the cell below right (plus). One row of two cells weighing
				// 1 and -1 gives 1, -2, 1 on top and -1, 2, -1 below: six reads instead of the
				// eight of two separate boxes.
				const int32 fL = weightL( rL - 1, kL - 1 ) - weightL( rL - 1, kL ) - weightL( rL, kL - 1 ) + weightL( rL, kL );
				if( fL == 0 ) continue;
				cL.row[ cL.count ] = rL;
				cL.col[ cL.count ] = kL;
				cL.factor[ cL.count ] = fL;
				cL.count++;
			}
		return cL;
	}

	template< int32 S > constexpr ShapeCorners vcf_SHAPE_CORNERS = shapeCorners( vcf_RECT_SHAPES[ S ] );

	/** the corners' sum, unrolled: the shape's corners are known at compile time */
	template< int32 S, size_t... I > uint32 cornerSum( const int32* baseA, int64 rowStepA, int64 colStepA, std::index_sequence< I... > )
	{
		constexpr const ShapeCorners& cL = vcf_SHAPE_CORNERS< S >;
		// The leading uint32( 0 ) keeps the fold valid for a shape without corners. Negative
		// factors become their value modulo 2^32, which gives the right sum once it is read back
		// as int32.
		return ( uint32( 0 ) + ... + ( uint32( cL.factor[ I ] ) * uint32( baseA[ cL.row[ I ] * rowStepA + cL.col[ I ] * colStepA ] ) ) );
	}

	template< int32 S > uint32 shapeSum( const int32* baseA, int64 rowStepA, int64 colStepA )
	{
		// The index sequence is as long as the nonzero corner count, so the unused tail of the
		// arrays is not read.
		return cornerSum< S >( baseA, rowStepA, colStepA, std::make_index_sequence< size_t( vcf_SHAPE_CORNERS< S >.count ) >() );
	}

	/** the pattern sum of the atom's shape (a shape above 18 gives 0) */
	inline uint32 shapeSumOf( int32 shapeA, const int32* baseA, int64 rowStepA, int64 colStepA )
	{
		// Turns the run-time shape into a template argument, so that each case runs its own
		// unrolled sum. A new shape needs a case here and in appendShapeCorners(), or it sums to
		// 0.
		switch( shapeA )
		{
#define VCF_SHAPE_CASE( S ) \
	case S: return shapeSum< S >( baseA, rowStepA, colStepA );
			VCF_SHAPE_CASE( 0 ) VCF_SHAPE_CASE( 1 ) VCF_SHAPE_CASE( 2 ) VCF_SHAPE_CASE( 3 ) VCF_SHAPE_CASE( 4 ) VCF_SHAPE_CASE( 5 ) VCF_SHAPE_CASE( 6 )
			VCF_SHAPE_CASE( 7 ) VCF_SHAPE_CASE( 8 ) VCF_SHAPE_CASE( 9 ) VCF_SHAPE_CASE( 10 ) VCF_SHAPE_CASE( 11 ) VCF_SHAPE_CASE( 12 )
			VCF_SHAPE_CASE( 13 ) VCF_SHAPE_CASE( 14 ) VCF_SHAPE_CASE( 15 ) VCF_SHAPE_CASE( 16 ) VCF_SHAPE_CASE( 17 ) VCF_SHAPE_CASE( 18 )
#undef VCF_SHAPE_CASE
			default: return 0;
		}
	}
}

namespace
{
	inline int32 rectPatternSum( const vcf_RectData& aA, const vcf_Patch& patchA )
	{
		// Points at the atom's upper left corner in its own channel. From there one cell down is h
		// rows and one cell right is w pixels of four entries, which are the two steps passed on.
		const int32* baseL = patchA.sumPtrE + int64( aA.y ) * patchA.intWidthE + int64( aA.x ) * 4 + aA.color();
		return int32( shapeSumOf( aA.shape(), baseL, int64( aA.h ) * patchA.intWidthE, int64( aA.w ) * 4 ) );
	}

	inline float rectActivity( const vcf_RectData& aA, const vcf_Patch& patchA, int32 kA )
	{
		// The product is cut to 32 bits on purpose of equality: the scan tables and the
		// eight-window cascades wrap at the same place, and all of them must arrive at the same
		// bin.
		const int64 rL = int64( int32( uint32( rectPatternSum( aA, patchA ) ) * uint32( aA.argWeight ) ) );
		// kA is 16384 / deviation, and 24 fraction bits are shifted off. A variance of 64 gives k
		// = 2048; a pattern sum of 4096 with weight 10 gives r = 40960; k * r is 5 * 2^24, so with
		// offset 0 the bin is 5. Larger products exceed 32 bits, hence int64.
		const int64 vL = ( int64( kA ) * rL + aA.argOffset ) >> 24;
		const int32 binL = int32( std::max< int64 >( 0, std::min< int64 >( 15, vL ) ) );
		// Multiplying by the power of two avoids shifting a negative number. An activity of -3
		// with shift 10 gives -3072 / 65536 = -0.046875.
		return float( int32( aA.actArr[ binL ] ) * ( 1 << aA.actShift ) ) / 65536.0f;
	}
}

int32 vcf_RectData::patternSum( const vcf_Patch& patchA ) const { return rectPatternSum( *this, patchA ); }

float vcf_RectData::activity( const vcf_Patch& patchA, int32 kA ) const { return rectActivity( *this, patchA, kA ); }

// Makes the atom give for a sum of -r what it gave for r. The constant is 16 * 2^24 - 1, so an
// argument v becomes 16 * 2^24 - 1 - v and bin b becomes 15 - b: v = 3 * 2^24 + 5 was in bin 3 and
// lands in bin 12. Reversing the activities puts the old entry 3 at that place.
void vcf_RectData::negate()
{
	// wraps in 32 bits as the stored offsets do on the handset
	argOffset = int32( uint32( 0x0fffffff ) - uint32( argOffset ) );
	std::reverse( actArr, actArr + 16 );
}

namespace
{
	void applyMove( vcf_RectData& dA, const ShapeMove* tableA, const char* signatureA )
	{
		const ShapeMove& mL = tableA[ checkedShape( dA.shape(), signatureA ) ];
		// The shape sits above the two low bits, which hold the channel: shape 9 on channel 2 is
		// stored as 38. The move keeps the channel.
		dA.shapeColor = uint8( ( mL.to << 2 ) | dA.color() );
		if( mL.negated ) dA.negate();
	}
}

void vcf_RectData::rotateRight( int32 patchHeightA )
{
	const char* sigL = "void vcf_RectData::rotateRight( int32 patchHeightA )";
	// Tested before anything is written, so an unknown shape throws with the atom unchanged.
	checkedShape( shape(), sigL );
	// The old bottom edge becomes the left edge: in a patch 24 high, y = 4 with an extent of 6
	// moves to x = 14. It needs the old h and the old shape, so it is computed before the swap and
	// before applyMove().
	const int32 nxL = patchHeightA - y - extentHeight();
	const int32 nyL = x;
	std::swap( w, h );
	x = uint8( nxL );
	y = uint8( nyL );
	applyMove( *this, vcf_ROTATE_RIGHT, sigL );
}

void vcf_RectData::rotateLeft( int32 patchWidthA )
{
	const char* sigL = "void vcf_RectData::rotateLeft( int32 patchWidthA )";
	checkedShape( shape(), sigL );
	const int32 nxL = y;
	// The old right edge becomes the top edge. As in rotateRight(), the extent has to be taken
	// while w and the shape are still the old ones.
	const int32 nyL = patchWidthA - x - extentWidth();
	std::swap( w, h );
	x = uint8( nxL );
	y = uint8( nyL );
	applyMove( *this, vcf_ROTATE_LEFT, sigL );
}

void vcf_RectData::mirrorX( int32 patchWidthA )
{
	const char* sigL = "void vcf_RectData::mirrorX( int32 patchWidthA )";
	checkedShape( shape(), sigL );
	// The position goes first, because applyMove() replaces the shape from which extentWidth() is
	// computed.
	x = uint8( patchWidthA - x - extentWidth() );
	applyMove( *this, vcf_MIRROR_X, sigL );
}

void vcf_RectData::mirrorY( int32 patchHeightA )
{
	const char* sigL = "void vcf_RectData::mirrorY( vcf_RFRect& rectA, int32 patchHeightA )";
	checkedShape( shape(), sigL );
	y = uint8( patchHeightA - y - extentHeight() );
	applyMove( *this, vcf_MIRROR_Y, sigL );
}

void vcf_RectData::write( esm_OutStream& outA ) const
{
	// Both forms must keep the field order of read(). The binary one stores shape and channel as
	// their packed byte, the text one as two numbers.
	if( !outA.isText() )
	{
		outA.write( x ).write( y ).write( w ).write( h ).write( shapeColor ).write( argOffset ).write( argWeight );
		for( int8 aL : actArr ) outA.write( aL );
		outA.write( actShift );
		return;
	}
	outA.write( "x = " ).write( int32( x ) ).write( " y = " ).write( int32( y ) ).write( " w = " ).write( int32( w ) ).write( " h = " ).write( int32( h ) );
	outA.write( " shape = " ).write( shape() ).write( " color = " ).write( color() );
	outA.write( "\narg offset = " ).write( argOffset ).write( " arg weight = " ).write( int32( argWeight ) );
	outA.write( "\nact arr = ( " );
	for( int32 iL = 0; iL < 16; iL++ )
	{
		if( iL > 0 ) outA.write( ", " );
		outA.write( int32( actArr[ iL ] ) );
	}
	outA.write( " )\nact shift = " ).write( int32( actShift ) ).write( "\n" );
}

void vcf_RectData::read( esm_InStream& inA )
{
	const char* sigL = "void vcf_RectData::read( esm_InStream& inA )";
	if( !inA.isText() )
	{
		// Binary values are taken as they are stored; the range checks further down belong to the
		// text form.
		inA.read( x ).read( y ).read( w ).read( h ).read( shapeColor ).read( argOffset ).read( argWeight );
		for( int8& aL : actArr ) inA.read( aL );
		inA.read( actShift );
		return;
	}
	// Reads a label and its number into an int32 first, so that a value such as 300 is reported
	// instead of being cut to 44 by the cast to a byte.
	auto byteL = [ & ]( const char* labelA, int32 maxA ) -> int32
	{
		int32 vL = 0;
		inA.expect( labelA );
		inA.read( vL );
		if( vL < 0 || vL > maxA ) inA.error( "%s: %s %i outside [0, %i]", sigL, labelA, vL, maxA );
		return vL;
	};
	x = uint8( byteL( "x =", 255 ) );
	y = uint8( byteL( "y =", 255 ) );
	w = uint8( byteL( "w =", 255 ) );
	h = uint8( byteL( "h =", 255 ) );
	int32 shapeL = byteL( "shape =", 18 );
	int32 colorL = byteL( "color =", 3 );
	// Packs the two numbers as applyMove() does; the limits 18 and 3 above make the result fit the
	// byte.
	shapeColor = uint8( ( shapeL << 2 ) | colorL );
	inA.expect( "arg offset =" );
	inA.read( argOffset );
	argWeight = uint16( byteL( "arg weight =", 65535 ) );
	inA.expect( "act arr =" );
	inA.expect( "(" );
	for( int32 iL = 0; iL < 16; iL++ )
	{
		if( iL > 0 ) inA.expect( "," );
		int32 vL = 0;
		inA.read( vL );
		if( vL < -128 || vL > 127 ) inA.error( "%s: activity %i outside [-128, 127]", sigL, vL );
		actArr[ iL ] = int8( vL );
	}
	inA.expect( ")" );
	// up to the largest shift at which every int8 activity, shifted, still fits an int32 (the
	// binary form carries any byte; converted cascades use shifts above 16 for large leaves)
	actShift = uint8( byteL( "act shift =", 24 ) );
}

// ---------------------------------------------------------------- vcf_RectFeature

template< class AtomT > void vcf_AtomFeature< AtomT >::assignFields( const vcf_AtomFeature& fA )
{
	// Copies what all atom features share; the operators of the features add their own fields,
	// such as invAreaE or colsE. The tables made by prepareScan() are not copied, so the target
	// has to be prepared again before it scans.
	patchWidthE = fA.patchWidthE;
	patchHeightE = fA.patchHeightE;
	minVarianceE = fA.minVarianceE;
	stageSizeArrE = fA.stageSizeArrE;
	rejThrArrE = fA.rejThrArrE;
	fprArrE = fA.fprArrE;
	// The cast picks the assignment from ebs_Object instead of one from the specs' own type.
	specsE = static_cast< const ebs_Object& >( fA.specsE );
	activeStagesE = fA.activeStagesE;
	atomsE = fA.atomsE;
}

template< class AtomT > void vcf_AtomFeature< AtomT >::writeHead( esm_OutStream& outA ) const
{
	// The base part and the version come before the fields, and readHead() takes them in the same
	// order. The labels of the two methods differ in their padding alone.
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::field( outA, "patch width =     ", patchWidthE );
	vcf_stream::field( outA, "patch height =    ", patchHeightE );
}

template< class AtomT > void vcf_AtomFeature< AtomT >::readHead( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
}

template< class AtomT > void vcf_AtomFeature< AtomT >::writeStageSizes( esm_OutStream& outA ) const
{
	vcf_stream::object( outA, "stage size arr =  ", stageSizeArrE );
}

template< class AtomT > void vcf_AtomFeature< AtomT >::writeTail( esm_OutStream& outA ) const { writeCascadeTail( outA, *this ); }

template< class AtomT > void vcf_AtomFeature< AtomT >::readStageSizes( esm_InStream& inA )
{
	vcf_stream::object( inA, "stage size arr =", stageSizeArrE );
}

template< class AtomT > void vcf_AtomFeature< AtomT >::readTail( esm_InStream& inA, const char* signatureA, int32 textBytesA, int32 binaryBytesA )
{
	readCascadeTail( inA, *this, signatureA, textBytesA, binaryBytesA );
	// Must come before the check: vcf_WaveFeature uses this hook to give each atom its grid size,
	// which is not stored with the atom but is compared by checkIntegrity().
	atomsRead();
	checkIntegrity();
}

template< class AtomT > int32 vcf_AtomFeature< AtomT >::activeAtoms() const
{
	// The atoms of all stages lie one after another, so the sum of the active stages' sizes is the
	// end index of the atoms in use: sizes 3, 5, 8 with two active stages give 8.
	int32 endL = 0;
	for( int32 sL = 0; sL < activeStagesE; sL++ ) endL += stageSizeArrE[ sL ];
	return endL;
}

template< class AtomT > void vcf_AtomFeature< AtomT >::roll( float angleA )
{
	// The specs are turned through the callback, with the angle that rollAtoms() passes to it.
	// Scan tables still describe the old atoms afterwards, so prepareScan() is due again.
	rollAtoms( atomsE, patchWidthE, patchHeightE, angleA, classId().nameE, [ & ]( float aA ) { specsE.rotate( aA ); } );
}

template< class AtomT > void vcf_AtomFeature< AtomT >::mirror( float angleA )
{
	specsE.mirror( mirrorAtoms( atomsE, patchWidthE, patchHeightE, angleA, classId().nameE ) ? 0 : 1 );
}

template class vcf_AtomFeature< vcf_RectData >;

const ebs_ClassId& vcf_RectFeature::classId() const { return vcf_classIdArrG[ vcf_RectFeature_ID & 0xFFF ]; }

ebs_Object& vcf_RectFeature::operator=( const ebs_Object& objectA )
{
	// The static_cast below relies on this test of the class.
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcf_RectFeature::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	if( &objectA == this ) return *this;
	const vcf_RectFeature& fL = static_cast< const vcf_RectFeature& >( objectA );
	assignFields( fL );
	invAreaE = fL.invAreaE;
	return *this;
}

esm_OutStream& vcf_RectFeature::write( esm_OutStream& outA ) const
{
	// The field order is the format: inv area and min variance stand between the head and the
	// stage sizes, and read() expects them there.
	writeHead( outA );
	vcf_stream::field( outA, "inv area =        ", invAreaE );
	vcf_stream::field( outA, "min variance =    ", minVarianceE );
	writeStageSizes( outA );
	writeTail( outA );
	return outA;
}

esm_InStream& vcf_RectFeature::read( esm_InStream& inA )
{
	readHead( inA );
	vcf_stream::field( inA, "inv area =", invAreaE );
	vcf_stream::field( inA, "min variance =", minVarianceE );
	readStageSizes( inA );
	// a rect atom takes at least 26 bytes in binary and 60 in text
	readTail( inA, "esm_InStream& vcf_RectFeature::read( esm_InStream& inA )", 60, 26 );
	return inA;
}

float vcf_RectFeature::variance( const vcf_Patch& patchA ) const
{
	// The variance reads channel 0 whatever channels the atoms use, which is why channelsRead()
	// starts at 1.
	const float sL = float( int32( boxSum( patchA.sumPtrE, patchA.intWidthE, 0, 0, patchWidthE, patchHeightE, 0 ) ) );
	// The sum of squares stays unsigned: at 255 per pixel it then holds windows of up to 66051
	// pixels, about twice what an int32 would.
	const float qL = float( boxSum( patchA.sqrPtrE, patchA.intWidthE, 0, 0, patchWidthE, patchHeightE, 0 ) );
	return invAreaE * qL - ( invAreaE * sL ) * ( invAreaE * sL );
}

float vcf_RectFeature::activity( const vcf_Patch& patchA ) const
{
	// evaluate() rejects a window of low contrast, while this method raises the variance to a
	// floor and still gives a number. The floor of 1e-6 bounds k at 16384000 and keeps the
	// division away from zero.
	const float varL = std::max( variance( patchA ), std::max( minVarianceE, 1e-6f ) );
	const int32 kL = int32( std::lround( 16384.0f / std::sqrt( varL ) ) );
	const int32 endL = activeAtoms();
	float actL = 0.0f;
	// Adds up the atoms of all active stages without looking at a threshold, so a window the
	// cascade would reject early gets its full sum here.
	for( int32 iL = 0; iL < endL; iL++ ) actL += atomsE[ size_t( iL ) ].activity( patchA, kL );
	return actL;
}

int32 vcf_RectFeature::cascade( const vcf_Patch& patchA, int32 kA, vcf_Opinion& opinionA ) const
{
	// The cascade asks for activities by atom index, one at a time, so atoms behind the rejecting
	// stage cost nothing.
	return runCascade( stageSizeArrE, rejThrArrE, activeStagesE, [ & ]( int32 iA ) { return rectActivity( atomsE[ size_t( iA ) ], patchA, kA ); }, opinionA );
}

int32 vcf_RectFeature::evaluate( const vcf_Patch& patchA, vcf_Opinion& opinionA ) const
{
	const float varL = variance( patchA );
	// a flat window (variance 0) has no contrast to normalise by
	if( varL < minVarianceE || !( varL > 0.0f ) )
	{
		opinionA.statusE = -1;
		return -1;
	}
	return cascade( patchA, int32( std::lround( 16384.0f / std::sqrt( varL ) ) ), opinionA );
}

namespace
{
	/** an atom's corners: pixel rows and columns in the window (rowsA, colsA), their factors */
	template< int32 S > void appendCorners( const vcf_RectData& aA, std::vector< int32 >& rowsA, std::vector< int32 >& colsA, std::vector< uint32 >& factorsA )
	{
		constexpr const ShapeCorners& cL = vcf_SHAPE_CORNERS< S >;
		for( int32 iL = 0; iL < cL.count; iL++ )
		{
			// The compile-time corner counts in cells; times the cell size plus the atom's
			// position it becomes a pixel row of the window. Cell row 2 of an atom with y = 3 and
			// h = 4 is row 11.
			rowsA.push_back( int32( aA.y ) + cL.row[ iL ] * int32( aA.h ) );
			colsA.push_back( int32( aA.x ) + cL.col[ iL ] * int32( aA.w ) );
			factorsA.push_back( uint32( cL.factor[ iL ] ) );
		}
	}

	void appendShapeCorners( const vcf_RectData& aA, std::vector< int32 >& rowsA, std::vector< int32 >& colsA, std::vector< uint32 >& factorsA )
	{
		switch( aA.shape() )
		{
#define VCF_SHAPE_CASE( S ) \
	case S: appendCorners< S >( aA, rowsA, colsA, factorsA ); break;
			VCF_SHAPE_CASE( 0 ) VCF_SHAPE_CASE( 1 ) VCF_SHAPE_CASE( 2 ) VCF_SHAPE_CASE( 3 ) VCF_SHAPE_CASE( 4 ) VCF_SHAPE_CASE( 5 ) VCF_SHAPE_CASE( 6 )
			VCF_SHAPE_CASE( 7 ) VCF_SHAPE_CASE( 8 ) VCF_SHAPE_CASE( 9 ) VCF_SHAPE_CASE( 10 ) VCF_SHAPE_CASE( 11 ) VCF_SHAPE_CASE( 12 )
			VCF_SHAPE_CASE( 13 ) VCF_SHAPE_CASE( 14 ) VCF_SHAPE_CASE( 15 ) VCF_SHAPE_CASE( 16 ) VCF_SHAPE_CASE( 17 ) VCF_SHAPE_CASE( 18 )
#undef VCF_SHAPE_CASE
			default: break; // a shape above 18 sums to 0: no corners
		}
	}
}

// Flattens the active atoms into corner lists, so that scanning needs no switch over shapes. It is
// const but rewrites tables kept in the feature, so it must not run while another thread scans
// with the same object. The tables depend on the row length, the atoms and the number of active
// stages; call it again when one of these changes.
void vcf_RectFeature::prepareScan( int32 intWidthA ) const
{
	scanWidthE = intWidthA;
	// Planes belong to the previous preparation; prepareRowScan() sets them again after this call.
	scanPlanesE = nullptr;
	scanAtomsE.clear();
	scanOffsetsE.clear();
	scanRowsE.clear();
	scanColsE.clear();
	scanChannelsE.clear();
	scanFactorsE.clear();
	// A negative row length just empties the tables, and scanEvaluate() then finds too few atoms
	// and evaluates plainly.
	if( intWidthA < 0 ) return;
	const int32 endL = activeAtoms();
	for( int32 iL = 0; iL < endL; iL++ )
	{
		const vcf_RectData& aL = atomsE[ size_t( iL ) ];
		ScanAtom sL;
		// Start of this atom's run in the corner lists. Rows, columns, factors, offsets and
		// channels grow in step, so one index serves all of them.
		sL.firstE = int32( scanRowsE.size() );
		appendShapeCorners( aL, scanRowsE, scanColsE, scanFactorsE );
		sL.countE = int32( scanRowsE.size() ) - sL.firstE;
		for( int32 cL = sL.firstE; cL < sL.firstE + sL.countE; cL++ )
		{
			// The distance from the window's first entry, valid for this row length alone: row 2,
			// column 5, channel 1 at a length of 400 is 800 + 20 + 1 = 821.
			scanOffsetsE.push_back( scanRowsE[ size_t( cL ) ] * intWidthA + scanColsE[ size_t( cL ) ] * 4 + aL.color() );
			scanChannelsE.push_back( aL.color() );
		}
		sL.argWeightE = uint32( aL.argWeight );
		sL.argOffsetE = aL.argOffset;
		// The sixteen results rectActivity() can give, computed with the same expression, so that
		// the cascade reads a float instead of converting one.
		for( int32 bL = 0; bL < 16; bL++ ) sL.binActE[ bL ] = float( int32( aL.actArr[ bL ] ) * ( 1 << aL.actShift ) ) / 65536.0f;
		scanAtomsE.push_back( sL );
	}
}

int32 vcf_RectFeature::scanEvaluate( const vcf_Patch& patchA, vcf_Opinion& opinionA ) const
{
	// prepared for another row length or for other atoms: the plain evaluation
	if( patchA.intWidthE != scanWidthE || int32( scanAtomsE.size() ) != activeAtoms() ) return evaluate( patchA, opinionA );
	const float varL = variance( patchA );
	if( varL < minVarianceE || !( varL > 0.0f ) )
	{
		opinionA.statusE = -1;
		return -1;
	}
	// Rounded to int32 as in evaluate(), then widened so that kL * rL below is a 64-bit product.
	const int64 kL = int32( std::lround( 16384.0f / std::sqrt( varL ) ) );
	const int32* baseL = patchA.sumPtrE;
	const ScanAtom* atomsL = scanAtomsE.data();
	const int32* offsetsL = scanOffsetsE.data();
	const uint32* factorsL = scanFactorsE.data();
	return runCascade( stageSizeArrE, rejThrArrE, activeStagesE, [ & ]( int32 iA )
	{
		const ScanAtom& aL = atomsL[ iA ];
		uint32 sumL = 0;
		// Same corners and factors as shapeSum(), read from the lists; the order does not matter
		// because unsigned sums wrap alike.
		for( int32 cL = aL.firstE; cL < aL.firstE + aL.countE; cL++ ) sumL += factorsL[ cL ] * uint32( baseL[ offsetsL[ cL ] ] );
		const int64 rL = int64( int32( sumL * aL.argWeightE ) );
		const int64 vL = ( kL * rL + aL.argOffsetE ) >> 24;
		const int32 binL = int32( std::max< int64 >( 0, std::min< int64 >( 15, vL ) ) );
		return aL.binActE[ binL ];
	}, opinionA );
}

#if defined( __x86_64__ )
namespace
{
	bool hasAvx2()
	{
		// The processor is asked once, on the first call; later calls read the stored answer.
		static const bool hasL = __builtin_cpu_supports( "avx2" );
		return hasL;
	}

	/** the 64-bit shifts, minima and maxima and the two-register permutes of AVX-512 on 256-bit
	 *  registers */
	bool hasAvx512Vl()
	{
		static const bool hasL = __builtin_cpu_supports( "avx2" ) && __builtin_cpu_supports( "avx512f" ) && __builtin_cpu_supports( "avx512vl" );
		return hasL;
	}

	/** clamp( tA >> 24, 0, 15 ) of four 64-bit lanes, each in the low half of its lane */
	__attribute__( ( target( "avx2" ) ) ) inline __m256i bin4( __m256i tA )
	{
		// AVX2 has no arithmetic shift and no minimum or maximum for 64-bit lanes, so the lanes
		// outside the range are found by comparison first. The rest are not negative, and a
		// logical shift serves them: 5 * 2^24 + 7 gives 5, -1 gives 0 and 16 * 2^24 gives 15.
		const __m256i negL = _mm256_cmpgt_epi64( _mm256_setzero_si256(), tA );
		const __m256i bigL = _mm256_cmpgt_epi64( tA, _mm256_set1_epi64x( ( int64( 16 ) << 24 ) - 1 ) );
		const __m256i midL = _mm256_andnot_si256( _mm256_or_si256( negL, bigL ), _mm256_srli_epi64( tA, 24 ) );
		return _mm256_or_si256( midL, _mm256_and_si256( bigL, _mm256_set1_epi64x( 15 ) ) );
	}

	/** the opinions of the windows whose bits are set in lanesA, decided after passedA of stagesA
	 *  stages with statusA, from the lanes' activities and confidences */
	inline void settleOpinions( uint32 lanesA, int32 passedA, int32 statusA, const float* actOutA, const float* confOutA,
	                            int32 stagesA, vcf_Opinion* opinionsA )
	{
		for( int32 jL = 0; jL < 8; jL++ )
			if( ( lanesA >> jL ) & 1u )
			{
				opinionsA[ jL ].activityE = actOutA[ jL ];
				opinionsA[ jL ].confidenceE = confOutA[ jL ];
				// Both counters are added to, so the opinions must have been reset or hold the
				// totals of earlier cascades.
				opinionsA[ jL ].stagesE += uint32( stagesA );
				opinionsA[ jL ].stageE += uint32( passedA );
				opinionsA[ jL ].statusE = statusA;
			}
	}

	/** an atom's weighted sum of its corners for eight windows side by side, times its argument
	 *  weight */
	__attribute__( ( target( "avx2" ) ) ) inline __m256i atomSum8( const int32* baseA, const int32* offsetsA, const uint32* factorsA,
	                                                               const vcf_RectFeature::ScanAtom& aA )
	{
		__m256i sumL = _mm256_setzero_si256();
		for( int32 cL = aA.firstE; cL < aA.firstE + aA.countE; cL++ )
		{
			// Loads the same corner for eight windows at once. This works because the entries of
			// neighbouring windows lie side by side in the planes, unlike in the interleaved
			// integral image.
			const __m256i vL = _mm256_loadu_si256( reinterpret_cast< const __m256i* >( baseA + offsetsA[ cL ] ) );
			sumL = _mm256_add_epi32( sumL, _mm256_mullo_epi32( vL, _mm256_set1_epi32( int32( factorsA[ cL ] ) ) ) );
		}
		// The low 32 bits of the product are kept, the same wrap as in rectActivity().
		return _mm256_mullo_epi32( sumL, _mm256_set1_epi32( int32( aA.argWeightE ) ) );
	}

	/** the rect cascade on eight windows at once, the sums of a corner for the eight windows at
	 *  baseA + offsetsA[ corner ], side by side:
	 *  lane by lane the integer sums, the 64-bit binning and the float additions of the window-by-
	 *  window cascade, in the same order; lanes whose bit in liveA is clear are not evaluated */
	__attribute__( ( target( "avx2" ) ) ) void rectCascade8( const int32* baseA, const int32* kA, uint32 liveA,
	                                                                 const vcf_RectFeature::ScanAtom* atomsA, const int32* offsetsA,
	                                                                 const uint32* factorsA, const int16* stageSizesA, const float* rejThrA,
	                                                                 int32 stagesA, vcf_Opinion* opinionsA )
	{
		const __m256i kL = _mm256_loadu_si256( reinterpret_cast< const __m256i* >( kA ) );
		// _mm256_mul_epi32 multiplies the low half of each 64-bit lane. Shifting by 32 moves the
		// factors of windows 1, 3, 5 and 7 into that half.
		const __m256i kOddL = _mm256_srli_epi64( kL, 32 );
		const __m256i sevenL = _mm256_set1_epi32( 7 );
		__m256 actL = _mm256_setzero_ps(), confL = _mm256_setzero_ps();
		uint32 aliveL = liveA;
		int32 atomL = 0;
		float actOutL[ 8 ], confOutL[ 8 ];
		// the opinions of the windows lanesA, decided after passedA stages with statusA
		auto settle = [ & ]( uint32 lanesA, int32 passedA, int32 statusA )
		{
			settleOpinions( lanesA, passedA, statusA, actOutL, confOutL, stagesA, opinionsA );
		};
		for( int32 sL = 0; sL < stagesA; sL++ )
		{
			for( int32 iL = 0; iL < stageSizesA[ sL ]; iL++, atomL++ )
			{
				const vcf_RectFeature::ScanAtom& aL = atomsA[ atomL ];
				const __m256i rL = atomSum8( baseA, offsetsA, factorsA, aL );
				// k r + offset in 64 bits: the even windows, then the odd ones
				const __m256i offL = _mm256_set1_epi64x( aL.argOffsetE );
				const __m256i evenL = bin4( _mm256_add_epi64( _mm256_mul_epi32( kL, rL ), offL ) );
				const __m256i oddL = bin4( _mm256_add_epi64( _mm256_mul_epi32( kOddL, _mm256_srli_epi64( rL, 32 ) ), offL ) );
				// Even bins stay in the low halves and odd bins move to the high ones, which
				// restores the order of the windows as eight 32-bit indices.
				const __m256i binL = _mm256_or_si256( evenL, _mm256_slli_epi64( oddL, 32 ) );
				// The permute looks at the low three bits of an index. Bin 11 fetches entry 3 of
				// both halves, and as 11 is above 7 the blend takes the upper one, which is
				// binActE[ 11 ].
				const __m256 lowL = _mm256_permutevar8x32_ps( _mm256_loadu_ps( aL.binActE ), binL );
				const __m256 highL = _mm256_permutevar8x32_ps( _mm256_loadu_ps( aL.binActE + 8 ), binL );
				actL = _mm256_add_ps( actL, _mm256_blendv_ps( lowL, highL, _mm256_castsi256_ps( _mm256_cmpgt_epi32( binL, sevenL ) ) ) );
			}
			const __m256 thrL = _mm256_set1_ps( rejThrA[ sL ] );
			// Lanes already settled keep being computed, since the registers carry all eight
			// anyway. Masking with aliveL keeps them from being settled a second time.
			const uint32 failL = uint32( _mm256_movemask_ps( _mm256_cmp_ps( actL, thrL, _CMP_LT_OQ ) ) ) & aliveL;
			if( failL != 0 )
			{
				_mm256_storeu_ps( actOutL, actL );
				_mm256_storeu_ps( confOutL, confL );
				// On rejection stage sL is not counted as passed, and the confidence still lacks
				// this stage's margin.
				settle( failL, sL, -1 );
				aliveL &= ~failL;
				if( aliveL == 0 ) return;
			}
			// Activity runs on from stage to stage, while confidence collects how far it stood
			// above each threshold passed.
			confL = _mm256_add_ps( confL, _mm256_sub_ps( actL, thrL ) );
		}
		_mm256_storeu_ps( actOutL, actL );
		_mm256_storeu_ps( confOutL, confL );
		// The lanes left have passed every active stage and get status 0.
		settle( aliveL, stagesA, 0 );
	}

	/** rectCascade8() with the binning in 64-bit shifts and clamps and the bin's activity by one
	 *  two-register permute: the same integers and float additions lane by lane */
	__attribute__( ( target( "avx2,avx512f,avx512vl" ) ) ) void rectCascade8Vl( const int32* baseA, const int32* kA, uint32 liveA,
	                                                                             const vcf_RectFeature::ScanAtom* atomsA, const int32* offsetsA,
	                                                                             const uint32* factorsA, const int16* stageSizesA,
	                                                                             const float* rejThrA, int32 stagesA, vcf_Opinion* opinionsA )
	{
		const __m256i kL = _mm256_loadu_si256( reinterpret_cast< const __m256i* >( kA ) );
		const __m256i kOddL = _mm256_srli_epi64( kL, 32 );
		const __m256i zeroL = _mm256_setzero_si256(), fifteenL = _mm256_set1_epi64x( 15 );
		__m256 actL = _mm256_setzero_ps(), confL = _mm256_setzero_ps();
		uint32 aliveL = liveA;
		int32 atomL = 0;
		float actOutL[ 8 ], confOutL[ 8 ];
		auto settle = [ & ]( uint32 lanesA, int32 passedA, int32 statusA )
		{
			settleOpinions( lanesA, passedA, statusA, actOutL, confOutL, stagesA, opinionsA );
		};
		for( int32 sL = 0; sL < stagesA; sL++ )
		{
			for( int32 iL = 0; iL < stageSizesA[ sL ]; iL++, atomL++ )
			{
				const vcf_RectFeature::ScanAtom& aL = atomsA[ atomL ];
				const __m256i rL = atomSum8( baseA, offsetsA, factorsA, aL );
				// clamp( ( k r + offset ) >> 24, 0, 15 ) in 64 bits: the even windows, then the odd ones
				const __m256i offL = _mm256_set1_epi64x( aL.argOffsetE );
				const __m256i evenL = _mm256_add_epi64( _mm256_mul_epi32( kL, rL ), offL );
				const __m256i oddL = _mm256_add_epi64( _mm256_mul_epi32( kOddL, _mm256_srli_epi64( rL, 32 ) ), offL );
				// Here the arithmetic 64-bit shift exists, so a negative argument stays negative
				// and the maximum brings it to 0, without the masks of bin4().
				const __m256i evenBinL = _mm256_min_epi64( _mm256_max_epi64( _mm256_srai_epi64( evenL, 24 ), zeroL ), fifteenL );
				const __m256i oddBinL = _mm256_min_epi64( _mm256_max_epi64( _mm256_srai_epi64( oddL, 24 ), zeroL ), fifteenL );
				const __m256i binL = _mm256_or_si256( evenBinL, _mm256_slli_epi64( oddBinL, 32 ) );
				// The permute uses four bits of the index, the fourth choosing between the two
				// registers, so bins 0 to 15 address the table directly.
				actL = _mm256_add_ps( actL, _mm256_permutex2var_ps( _mm256_loadu_ps( aL.binActE ), binL, _mm256_loadu_ps( aL.binActE + 8 ) ) );
			}
			const __m256 thrL = _mm256_set1_ps( rejThrA[ sL ] );
			const uint32 failL = uint32( _mm256_movemask_ps( _mm256_cmp_ps( actL, thrL, _CMP_LT_OQ ) ) ) & aliveL;
			if( failL != 0 )
			{
				_mm256_storeu_ps( actOutL, actL );
				_mm256_storeu_ps( confOutL, confL );
				settle( failL, sL, -1 );
				aliveL &= ~failL;
				if( aliveL == 0 ) return;
			}
			confL = _mm256_add_ps( confL, _mm256_sub_ps( actL, thrL ) );
		}
		_mm256_storeu_ps( actOutL, actL );
		_mm256_storeu_ps( confOutL, confL );
		settle( aliveL, stagesA, 0 );
	}

}

bool vcf_RectCascade8::avx2Supported()
{
	return hasAvx2();
}

bool vcf_RectCascade8::avx512VlSupported()
{
	return hasAvx512Vl();
}

void vcf_RectCascade8::avx2( const vcf_RectFeature& featureA, const int32* baseA, const int32* kA, uint32 liveA, vcf_Opinion* opinionsA )
{
	// The plane offsets are used, not the offsets into the integral image, so both preparations
	// must have run. No check is made here; the scan methods test this before they call run().
	rectCascade8( baseA, kA, liveA, featureA.scanAtomsE.data(), featureA.scanPlaneOffsetsE.data(), featureA.scanFactorsE.data(),
	              featureA.stageSizeArrE.data(), featureA.rejThrArrE.data(), featureA.activeStagesE, opinionsA );
}

void vcf_RectCascade8::avx512Vl( const vcf_RectFeature& featureA, const int32* baseA, const int32* kA, uint32 liveA, vcf_Opinion* opinionsA )
{
	rectCascade8Vl( baseA, kA, liveA, featureA.scanAtomsE.data(), featureA.scanPlaneOffsetsE.data(), featureA.scanFactorsE.data(),
	                featureA.stageSizeArrE.data(), featureA.rejThrArrE.data(), featureA.activeStagesE, opinionsA );
}

void vcf_RectCascade8::run( const vcf_RectFeature& featureA, const int32* baseA, const int32* kA, uint32 liveA, vcf_Opinion* opinionsA )
{
	// Expects a processor with AVX2, as there is no scalar branch; the callers ask hasAvx2()
	// beforehand.
	if( hasAvx512Vl() ) avx512Vl( featureA, baseA, kA, liveA, opinionsA );
	else avx2( featureA, baseA, kA, liveA, opinionsA );
}
#endif

void vcf_RectFeature::prepareRowScan( const vcf_ScanPlanes* planesA ) const
{
	// The pointer is kept, not a copy of the planes, so they must outlive the scans that follow.
	scanPlanesE = planesA;
	scanPlaneOffsetsE.clear();
	// Each early return leaves the offset list empty. The scan methods compare its length with the
	// number of corners and fall back when they differ.
	if( planesA == nullptr || planesA->stepE < 1 ) return;
	for( const int32 cL : scanChannelsE )
		if( cL >= planesA->channelsE ) return;
	// the offsets into the planes are 32-bit
	if( planesA->dataE.size() > size_t( 0x7fffffff ) ) return;
	const int32 stepL = planesA->stepE, phaseL = planesA->phaseE;
	for( size_t cL = 0; cL < scanRowsE.size(); cL++ )
	{
		// A window at x = phase + m * step has the corner column c at m * step + ( phase + c ).
		// The remainder of the bracket picks the plane, its quotient the entry, and m is added
		// later through the base pointer. With step 2, phase 1 and c = 4 the bracket is 5: plane
		// 1, entry 2.
		const int32 colL = phaseL + scanColsE[ cL ];
		const int64 planeL = int64( scanChannelsE[ cL ] ) * stepL + colL % stepL;
		// Planes are ordered by channel, then remainder, each of rowsE * widthE entries.
		// Continuing the example with channel 1, row 3, 100 rows and a width of 50: plane 3 gives
		// 15000 + 150 + 2 = 15152.
		scanPlaneOffsetsE.push_back( int32( planeL * planesA->rowsE * planesA->widthE + int64( scanRowsE[ cL ] ) * planesA->widthE + colL / stepL ) );
	}
}

void vcf_RectFeature::scanEvaluateRow( vcf_Patch& patchA, int32 stepA, int32 countA, vcf_Opinion* opinionsA ) const
{
#if defined( __x86_64__ )
	const vcf_ScanPlanes* pL = scanPlanesE;
	// The fast path needs exactly eight windows, planes built for this very step, a start on the
	// planes' grid and tables that fit the patch and the active atoms. Anything else goes to the
	// base class at the end.
	if( countA == 8 && hasAvx2() && pL != nullptr && pL->stepE == stepA && patchA.intWidthE == scanWidthE && int32( scanAtomsE.size() ) == activeAtoms() &&
	    patchA.xE >= pL->phaseE && ( patchA.xE - pL->phaseE ) % stepA == 0 && scanPlaneOffsetsE.size() == scanRowsE.size() )
	{
		int32 kL[ 8 ];
		uint32 liveL = 0;
		const int32* sumL = patchA.sumPtrE;
		const int32* sqrL = patchA.sqrPtrE;
		for( int32 jL = 0; jL < 8; jL++ )
		{
			// variance() reads through the pointers alone, so xE can stay as it is and is still
			// valid for the base address further down.
			patchA.sumPtrE = sumL + int64( jL ) * stepA * 4;
			patchA.sqrPtrE = sqrL + int64( jL ) * stepA * 4;
			opinionsA[ jL ].reset();
			const float varL = variance( patchA );
			kL[ jL ] = 0;
			// a flat window (variance 0) has no contrast to normalise by
			if( varL < minVarianceE || !( varL > 0.0f ) ) continue;
			kL[ jL ] = int32( std::lround( 16384.0f / std::sqrt( varL ) ) );
			liveL |= 1u << jL;
		}
		patchA.sumPtrE = sumL;
		patchA.sqrPtrE = sqrL;
		// Position m of the first window on the planes' grid, in its row. The division leaves no
		// remainder, as tested above, and the following windows are the next seven entries.
		const int32* baseL = pL->dataE.data() + int64( patchA.yE ) * pL->widthE + ( patchA.xE - pL->phaseE ) / stepA;
		if( liveL != 0 )
			vcf_RectCascade8::run( *this, baseL, kL, liveL, opinionsA );
		return;
	}
#endif
	vcf_Feature::scanEvaluateRow( patchA, stepA, countA, opinionsA );
}

void vcf_RectFeature::scanEvaluateWindows( vcf_Patch& patchA, const int32* xsA, const int32* ysA, int32 countA, vcf_Opinion* opinionsA ) const
{
#if defined( __x86_64__ )
	// on planes of one entry per pixel, eight neighbouring windows of a row are eight neighbouring
	// entries: the windows are taken row by row in runs of eight columns
	const vcf_ScanPlanes* pL = scanPlanesE;
	// Row length and plane width must describe the same image, because window positions are
	// applied both to the integral image for the variance and to the planes for the cascade.
	if( countA > 0 && hasAvx2() && pL != nullptr && pL->stepE == 1 && pL->phaseE == 0 && patchA.intWidthE == scanWidthE &&
	    int32( scanAtomsE.size() ) == activeAtoms() && scanPlaneOffsetsE.size() == scanRowsE.size() && int64( pL->widthE ) * 4 == patchA.intWidthE )
	{
		const size_t nL = size_t( countA );
		// Work arrays kept in the feature from call to call to reuse their storage, so two threads
		// must not scan with one object.
		windowOrderE.resize( nL );
		windowKE.resize( nL );
		const int32 *sumL = patchA.sumPtrE, *sqrL = patchA.sqrPtrE;
		size_t liveL = 0;
		for( int32 jL = 0; jL < countA; jL++ )
		{
			// As in the base class, positions are absolute and the patch's pointers have to stand
			// on the image's origin.
			const int64 atL = int64( ysA[ jL ] ) * patchA.intWidthE + int64( xsA[ jL ] ) * 4;
			patchA.sumPtrE = sumL + atL;
			patchA.sqrPtrE = sqrL + atL;
			opinionsA[ jL ].reset();
			const float varL = variance( patchA );
			// a flat window (variance 0) has no contrast to normalise by
			if( varL < minVarianceE || !( varL > 0.0f ) )
			{
				opinionsA[ jL ].statusE = -1;
				continue;
			}
			// The factors are stored by window number, while windowOrderE is a dense list of the
			// windows worth evaluating. Sorting that list later leaves the factors where they are.
			windowKE[ size_t( jL ) ] = int32( std::lround( 16384.0f / std::sqrt( varL ) ) );
			windowOrderE[ liveL++ ] = jL;
		}
		patchA.sumPtrE = sumL;
		patchA.sqrPtrE = sqrL;
		// in row order, the columns of a row ascending: the detector's windows span a few rows,
		// each row's in column order already, so they are counted into their rows
		const auto byRow = [ & ]( int32 aA, int32 bA ) { return ysA[ aA ] != ysA[ bA ] ? ysA[ aA ] < ysA[ bA ] : xsA[ aA ] < xsA[ bA ]; };
		int32 yMinL = 0, yMaxL = -1;
		for( size_t iL = 0; iL < liveL; iL++ )
		{
			const int32 yL = ysA[ windowOrderE[ iL ] ];
			if( iL == 0 || yL < yMinL ) yMinL = yL;
			if( iL == 0 || yL > yMaxL ) yMaxL = yL;
		}
		// Up to 64 rows are sorted by counting, which fits the fixed arrays; a wider span takes
		// the general sort. The difference is formed in 64 bits, so far apart rows cannot overflow
		// it.
		if( liveL > 0 && int64( yMaxL ) - yMinL < 64 )
		{
			size_t startsL[ 65 ] = {};
			// Counts go one place up so that the running sum turns them into start positions. Rows
			// 10, 10 and 12 give counts 2, 0, 1 and starts 0, 2, 2, 3: row 10 owns places 0 and 1,
			// row 11 none, row 12 place 2.
			for( size_t iL = 0; iL < liveL; iL++ ) startsL[ ysA[ windowOrderE[ iL ] ] - yMinL + 1 ]++;
			for( int32 rL = 1; rL < 65; rL++ ) startsL[ rL ] += startsL[ rL - 1 ];
			windowRowsE.resize( liveL );
			size_t nextL[ 64 ];
			std::copy( startsL, startsL + 64, nextL );
			// Windows keep their given order within a row, so a row that came in ascending columns
			// is sorted already and costs one check below.
			for( size_t iL = 0; iL < liveL; iL++ ) windowRowsE[ nextL[ ysA[ windowOrderE[ iL ] ] - yMinL ]++ ] = windowOrderE[ iL ];
			std::copy( windowRowsE.begin(), windowRowsE.begin() + int64( liveL ), windowOrderE.begin() );
			for( int32 rL = 0; rL < 64; rL++ )
			{
				const auto firstL = windowOrderE.begin() + int64( startsL[ rL ] ), lastL = windowOrderE.begin() + int64( startsL[ rL + 1 ] );
				if( !std::is_sorted( firstL, lastL, byRow ) ) std::sort( firstL, lastL, byRow );
			}
		}
		else std::sort( windowOrderE.begin(), windowOrderE.begin() + int64( liveL ), byRow );
		int32 kL[ 8 ], slotL[ 8 ];
		vcf_Opinion opinionsL[ 8 ];
		for( size_t iL = 0; iL < liveL; )
		{
			// A run starts at the leftmost window left in the row and spans eight columns. Columns
			// 3, 5, 9 and 12 give one run from 3 with lanes 0, 2 and 6, and a second one from 12.
			// Ascending order is what keeps the lane number from going negative.
			const int32 firstL = windowOrderE[ iL ], yL = ysA[ firstL ], x0L = xsA[ firstL ];
			uint32 laneMaskL = 0;
			for( int32 jL = 0; jL < 8; jL++ ) kL[ jL ] = 0;
			// a window given twice takes a run of its own the second time
			for( ; iL < liveL && ysA[ windowOrderE[ iL ] ] == yL && xsA[ windowOrderE[ iL ] ] < x0L + 8 &&
			       ( ( laneMaskL >> ( xsA[ windowOrderE[ iL ] ] - x0L ) ) & 1u ) == 0;
			     iL++ )
			{
				const int32 wL = windowOrderE[ iL ], laneL = xsA[ wL ] - x0L;
				kL[ laneL ] = windowKE[ size_t( wL ) ];
				slotL[ laneL ] = wL;
				laneMaskL |= 1u << laneL;
			}
			// Reset for every run, since the counters are added to and the array is used again.
			for( int32 jL = 0; jL < 8; jL++ ) opinionsL[ jL ].reset();
			// Loads cover all eight columns even if few lanes are wanted; the spare entries that
			// build() puts behind the planes take up the overhang at the very end.
			vcf_RectCascade8::run( *this, pL->dataE.data() + int64( yL ) * pL->widthE + x0L, kL, laneMaskL, opinionsL );
			// Lanes go back to the windows they came from, so the caller finds the opinions in the
			// order of its lists.
			for( int32 jL = 0; jL < 8; jL++ )
				if( ( laneMaskL >> jL ) & 1u ) opinionsA[ slotL[ jL ] ] = opinionsL[ jL ];
		}
		return;
	}
#endif
	vcf_Feature::scanEvaluateWindows( patchA, xsA, ysA, countA, opinionsA );
}

void vcf_RectFeature::preEvaluateRow( vcf_Patch& patchA, int32 stepA, int32 countA, const float* invSdsA, int32* statusesA ) const
{
	const int32 xL = patchA.xE;
	const int32 *sumL = patchA.sumPtrE, *sqrL = patchA.sqrPtrE;
	// Room for one group: windows go in eights because scanEvaluateRow() has its fast path for
	// that count. Nineteen windows become groups of 8, 8 and 3, the last one taking the base
	// class's loop.
	vcf_Opinion opinionsL[ 8 ];
	for( int32 iL = 0; iL < countA; iL += 8 )
	{
		const int32 nL = std::min( 8, countA - iL );
		bool anyL = false;
		// The inverse deviations serve as a mask here; the contrast itself is computed again from
		// variance(). A group without a single positive value is skipped.
		for( int32 jL = 0; jL < nL; jL++ ) anyL = anyL || invSdsA[ iL + jL ] > 0.0f;
		if( anyL )
		{
			patchA.xE = xL + iL * stepA;
			patchA.sumPtrE = sumL + int64( iL ) * stepA * 4;
			patchA.sqrPtrE = sqrL + int64( iL ) * stepA * 4;
			scanEvaluateRow( patchA, stepA, nL, opinionsL );
		}
		// A group is evaluated as a whole, so the results of masked windows are overwritten with
		// -1. The test comes first, which also avoids reading opinions of a skipped group.
		for( int32 jL = 0; jL < nL; jL++ ) statusesA[ iL + jL ] = invSdsA[ iL + jL ] > 0.0f ? opinionsL[ jL ].statusE : -1;
	}
	patchA.xE = xL;
	patchA.sumPtrE = sumL;
	patchA.sqrPtrE = sqrL;
}

int32 vcf_RectFeature::scanChannels() const
{
	int32 channelsL = 0;
	// Highest channel of the prepared corners plus one: channels 0 and 2 give 3, as planes are
	// stored without gaps. It is 0 before prepareScan(), and planes with fewer channels are
	// refused by prepareRowScan().
	for( const int32 cL : scanChannelsE ) channelsL = std::max( channelsL, cL + 1 );
	return channelsL;
}

int32 vcf_RectFeature::channelsRead() const
{
	// the window's variance reads channel 0; channel 3 is the integral images' zero entry
	int32 channelsL = 1;
	// Looks at all atoms, not just those of the active stages, so the answer does not change with
	// the number of active stages.
	for( const vcf_RectData& aL : atomsE )
		if( aL.color() < 3 ) channelsL = std::max( channelsL, int32( aL.color() ) + 1 );
	return channelsL;
}

// Splits the interleaved integral image so that entries stepE pixels apart become neighbours. Each
// channel gets one plane per remainder of the column divided by stepE; the phase is stored for the
// scan methods and does not alter the data.
void vcf_ScanPlanes::build( const int32* sumA, int32 intWidthA, int32 rowsA, int32 stepA, int32 phaseA, int32 channelsA )
{
	stepE = std::max( stepA, 1 );
	phaseE = phaseA;
	rowsE = rowsA;
	channelsE = std::max( 1, std::min( channelsA, 4 ) );
	const int32 pixelsL = intWidthA / 4;
	// Rounded up, so that a last incomplete group of pixels has its entry: 10 pixels at step 4
	// give a width of 3.
	widthE = ( pixelsL + stepE - 1 ) / stepE;
	// and one run of eight entries beyond the last row, which the eight-window loads may touch;
	// the storage of the previous build is kept and every entry written
	const size_t planeL = size_t( rowsA ) * size_t( widthE );
	const size_t sizeL = size_t( channelsE ) * size_t( stepE ) * planeL;
	dataE.resize( sizeL + 8 );
	// The resized vector can still hold numbers of an earlier build, so the spare entries are
	// cleared explicitly.
	std::fill( dataE.begin() + int64( sizeL ), dataE.end(), 0 );
	// a plane row's entries past the last pixel of its phase are 0
	const int32 fullL = pixelsL / stepE, restL = pixelsL % stepE;
	for( int32 cL = 0; cL < channelsE; cL++ )
	{
		int32* planesL = dataE.data() + size_t( cL ) * size_t( stepE ) * planeL;
		for( int32 yL = 0; yL < rowsA; yL++ )
		{
			const int32* rowL = sumA + int64( yL ) * intWidthA + cL;
			int32* outL = planesL + size_t( yL ) * size_t( widthE );
			if( stepE == 1 )
			{
				for( int32 iL = 0; iL < pixelsL; iL++ ) outL[ iL ] = rowL[ int64( iL ) * 4 ];
				continue;
			}
			// The index is split as in prepareRowScan(): pixel iL * stepE + pL goes to plane pL,
			// entry iL.
			for( int32 iL = 0; iL < fullL; iL++ )
				for( int32 pL = 0; pL < stepE; pL++ ) outL[ size_t( pL ) * planeL + size_t( iL ) ] = rowL[ ( int64( iL ) * stepE + pL ) * 4 ];
			// The incomplete group. With 10 pixels at step 4, planes 0 and 1 receive pixels 8 and
			// 9, and planes 2 and 3 receive 0. When the step divides the row evenly, fullL equals
			// widthE and there is nothing to do.
			for( int32 pL = 0; pL < stepE && fullL < widthE; pL++ )
				outL[ size_t( pL ) * planeL + size_t( fullL ) ] = pL < restL ? rowL[ ( int64( fullL ) * stepE + pL ) * 4 ] : 0;
		}
	}
}

int32 vcf_RectFeature::evaluate( const vcf_Patch& patchA, float invSdA, vcf_Opinion& opinionA ) const
{
	// The contrast is the caller's word: neither the window's variance nor the minimum is looked
	// at. An inverse deviation of 0.125 gives k = 2048, as a variance of 64 does in evaluate().
	return cascade( patchA, int32( std::lround( double( invSdA ) * 16384.0 ) ), opinionA );
}

// ---------------------------------------------------------------- quad atoms

namespace
{
	const char* const vcf_QUAD_RANGE_SIG = "int32 vcf_QuadData::getSig( const uint16* sigPtrA, int32 rowA, int32 colA )";

	/** the 4 x 4 signs moved by mapA( r, c ) -> ( r', c' ) */
	template< class MapT > uint16 movedSigns( uint16 sigA, const MapT& mapA )
	{
		uint16 outL = 0;
		for( int32 rL = 0; rL < 4; rL++ )
			for( int32 cL = 0; cL < 4; cL++ )
				if( sigA & ( 1u << ( rL * 4 + cL ) ) )
				{
					int32 r2L = 0, c2L = 0;
					mapA( rL, cL, r2L, c2L );
					outL = uint16( outL | ( 1u << ( r2L * 4 + c2L ) ) );
				}
		return outL;
	}

	/** bin of qA over 15 ascending thresholds by a four-step binary search */
	int32 thresholdBin( double qA, const uint8* thrA )
	{
		// Gives the number of thresholds not above qA, from 0 to 15. A value between entries 4 and
		// 5 fails at entry 7, passes entry 3, fails at entry 5 and passes entry 4, which makes 5.
		// A value equal to a threshold belongs to the higher bin.
		int32 iL = 0;
		if( qA >= thrA[ iL + 7 ] ) iL += 8;
		if( qA >= thrA[ iL + 3 ] ) iL += 4;
		if( qA >= thrA[ iL + 1 ] ) iL += 2;
		if( qA >= thrA[ iL ] ) iL += 1;
		return iL;
	}
}

int32 vcf_QuadData::getSig( const uint16* sigPtrA, int32 rowA, int32 colA )
{
	if( rowA < 0 || rowA > 3 || colA < 0 || colA > 3 ) throw ert_Error( "%s:\nrow or column out of range", vcf_QUAD_RANGE_SIG );
	// A clear bit means -1, not 0, so each of the 16 cells counts with one sign or the other.
	return ( *sigPtrA & ( 1u << ( rowA * 4 + colA ) ) ) ? 1 : -1;
}

void vcf_QuadData::setSig( int32 rowA, int32 colA, bool plusA )
{
	if( rowA < 0 || rowA > 3 || colA < 0 || colA > 3 )
		throw ert_Error( "%s:\nrow or column out of range", "void vcf_QuadData::setSig( int32 rowA, int32 colA, bool plusA )" );
	const uint16 bitL = uint16( 1u << ( rowA * 4 + colA ) );
	sig = plusA ? uint16( sig | bitL ) : uint16( sig & ~bitL );
	// argument() reads the corner weights and not the signs, so every change of sig has to be
	// followed by this call.
	updateCornerWeights();
}

void vcf_QuadData::updateCornerWeights()
{
	auto sL = [ & ]( int32 rA, int32 cA ) { return ( rA < 0 || rA > 3 || cA < 0 || cA > 3 ) ? 0 : getSig( &sig, rA, cA ); };
	for( int32 rL = 0; rL <= 4; rL++ )
		for( int32 cL = 0; cL <= 4; cL++ )
			cornerWeights[ rL * 5 + cL ] = int8( sL( rL, cL ) - sL( rL, cL - 1 ) - sL( rL - 1, cL ) + sL( rL - 1, cL - 1 ) );
}

void vcf_QuadData::checkIntegrity( int32 patchWidthA, int32 patchHeightA ) const
{
	// The atom covers four cells each way, and the channel must be one of the three that hold
	// image data.
	if( color > 2 || x + 4 * w > patchWidthA || y + 4 * h > patchHeightA )
		throw ert_Error( "%s:\nIntegrity test failed", "void vcf_QuadData::checkIntegrity( int32 patchWidthA, int32 patchHeightA ) const" );
}

float vcf_QuadData::argument( const vcf_Patch& patchA, float minVarA ) const
{
	const int32 bwL = 4 * w, bhL = 4 * h;
	const int64 sL = int32( boxSum( patchA.sumPtrE, patchA.intWidthE, x, y, bwL, bhL, color ) );
	const int64 qL = int64( boxSum( patchA.sqrPtrE, patchA.intWidthE, x, y, bwL, bhL, color ) );
	const int64 aL = int64( bwL ) * bhL;
	// A·Q − S² needs 64 bits: a 64 x 64 block of 255 already gives 2^44
	const double dL = double( aL * qL - sL * sL );
	// Compares the variance with the minimum without dividing. Written as a negated "greater", it
	// also returns 0 for a flat block when the minimum is 0, before the root below could become a
	// divisor of zero.
	if( !( dL > double( aL ) * double( aL ) * double( minVarA ) ) ) return 0.0f;
	uint32 gridL = 0;
	for( int32 rL = 0; rL <= 4; rL++ )
	{
		const int32* rowL = patchA.sumPtrE + int64( y + rL * h ) * patchA.intWidthE + color;
		for( int32 cL = 0; cL <= 4; cL++ )
			gridL += uint32( int32( cornerWeights[ rL * 5 + cL ] ) ) * uint32( rowL[ int64( x + cL * w ) * 4 ] );
	}
	// Signed cell sum over area times deviation, which is free of brightness scale. A block of 64
	// pixels with 32 at 100 and 32 at 0 has d = 64 * 320000 - 3200^2 = 10240000 with root 3200;
	// plus on the bright half and minus on the dark one gives 3200 / 3200 = 1.
	return float( double( int32( gridL ) ) / std::sqrt( dL ) );
}

float vcf_QuadData::activity( const vcf_Patch& patchA, float minVarA ) const
{
	// Offset and weight bring the argument to the scale of the byte thresholds: an argument of 1
	// with offset 1 and weight 100 is looked up as 200.
	const double qL = std::round( ( double( argument( patchA, minVarA ) ) + argOffset ) * argWeight );
	return float( int32( actArr[ thresholdBin( qL, thrArr ) ] ) * ( 1 << actShift ) ) / 65536.0f;
}

void vcf_QuadData::rotateRight( int32 patchHeightA )
{
	// Needs the old y and h, so it is taken before both are overwritten.
	const int32 nxL = patchHeightA - y - 4 * h;
	y = x;
	x = uint8( nxL );
	std::swap( w, h );
	// Row becomes column and the columns count from the right: the cell at (0, 0) goes to (0, 3),
	// so bit 0 moves to bit 3. The corner weights are rebuilt from the moved signs.
	sig = movedSigns( sig, []( int32 rA, int32 cA, int32& r2A, int32& c2A ) { r2A = cA; c2A = 3 - rA; } );
	updateCornerWeights();
}

void vcf_QuadData::rotateLeft( int32 patchWidthA )
{
	const int32 nyL = patchWidthA - x - 4 * w;
	x = y;
	y = uint8( nyL );
	std::swap( w, h );
	// Undoes the map of rotateRight(): (0, 3) goes back to (0, 0).
	sig = movedSigns( sig, []( int32 rA, int32 cA, int32& r2A, int32& c2A ) { r2A = 3 - cA; c2A = rA; } );
	updateCornerWeights();
}

void vcf_QuadData::mirrorX( int32 patchWidthA )
{
	x = uint8( patchWidthA - x - 4 * w );
	// Mirroring swaps columns but not the cell size, so w and h stay as they are.
	sig = movedSigns( sig, []( int32 rA, int32 cA, int32& r2A, int32& c2A ) { r2A = rA; c2A = 3 - cA; } );
	updateCornerWeights();
}

void vcf_QuadData::mirrorY( int32 patchHeightA )
{
	y = uint8( patchHeightA - y - 4 * h );
	sig = movedSigns( sig, []( int32 rA, int32 cA, int32& r2A, int32& c2A ) { r2A = 3 - rA; c2A = cA; } );
	updateCornerWeights();
}


void vcf_QuadData::write( esm_OutStream& outA ) const
{
	if( !outA.isText() )
	{
		// The corner weights are left out of both forms, because read() derives them from the
		// signs.
		outA.write( x ).write( y ).write( w ).write( h ).write( sig ).write( color ).write( argWeight ).write( argOffset );
		for( uint8 tL : thrArr ) outA.write( tL );
		for( int8 aL : actArr ) outA.write( aL );
		outA.write( actShift );
		return;
	}
	outA.write( "x = " ).write( int32( x ) ).write( " y = " ).write( int32( y ) ).write( " w = " ).write( int32( w ) ).write( " h = " ).write( int32( h ) );
	outA.write( "\nsig = " ).write( int32( sig ) ).write( "\ncolor = " ).write( int32( color ) );
	outA.write( "\narg weight = " ).write( argWeight ).write( " arg offset = " ).write( argOffset ).write( "\n" );
	writeList( outA, "thr arr = ( ", thrArr );
	writeList( outA, "act arr = ( ", actArr );
	outA.write( "act shift = " ).write( int32( actShift ) ).write( "\n" );
}

void vcf_QuadData::read( esm_InStream& inA )
{
	const char* sigL = "void vcf_QuadData::read( esm_InStream& inA )";
	if( !inA.isText() )
	{
		inA.read( x ).read( y ).read( w ).read( h ).read( sig ).read( color ).read( argWeight ).read( argOffset );
		for( uint8& tL : thrArr ) inA.read( tL );
		for( int8& aL : actArr ) inA.read( aL );
		inA.read( actShift );
	}
	else
	{
		x = uint8( readRanged( inA, sigL, "x =", 0, 255 ) );
		y = uint8( readRanged( inA, sigL, "y =", 0, 255 ) );
		w = uint8( readRanged( inA, sigL, "w =", 0, 255 ) );
		h = uint8( readRanged( inA, sigL, "h =", 0, 255 ) );
		// Read as a number up to 65535, one bit for each of the sixteen cells.
		sig = uint16( readRanged( inA, sigL, "sig =", 0, 65535 ) );
		color = uint8( readRanged( inA, sigL, "color =", 0, 2 ) );
		inA.expect( "arg weight =" );
		inA.read( argWeight );
		inA.expect( "arg offset =" );
		inA.read( argOffset );
		readList( inA, sigL, "thr arr =", thrArr, 0, 255 );
		readList( inA, sigL, "act arr =", actArr, -128, 127 );
		actShift = uint8( readRanged( inA, sigL, "act shift =", 0, 16 ) );
	}
	// The text form has been checked by now; this covers the binary one, which takes any byte. The
	// limit keeps the later 1 << actShift small.
	if( actShift > 16 ) inA.error( "%s: act shift %i outside [0, 16]", sigL, int32( actShift ) );
	// Without this the atom would go on with the corner weights it had before the read.
	updateCornerWeights();
}

// ---------------------------------------------------------------- vcf_QuadFeature

template< class AtomT > float vcf_NormedAtomFeature< AtomT >::activity( const vcf_Patch& patchA ) const
{
	const int32 endL = this->activeAtoms();
	float actL = 0.0f;
	// Each atom normalises by the contrast of its own block, so the minimum variance is passed
	// down instead of being tested once for the window.
	for( int32 iL = 0; iL < endL; iL++ ) actL += this->atomsE[ size_t( iL ) ].activity( patchA, this->minVarianceE );
	return actL;
}

template< class AtomT > int32 vcf_NormedAtomFeature< AtomT >::evaluate( const vcf_Patch& patchA, vcf_Opinion& opinionA ) const
{
	// There is no rejection by window variance as in vcf_RectFeature: a block of low contrast
	// gives the argument 0 and still adds the activity of that bin. The thresholds for accepting
	// are handed over as well.
	return runCascade(
	    this->stageSizeArrE, this->rejThrArrE, this->activeStagesE,
	    [ & ]( int32 iA ) { return this->atomsE[ size_t( iA ) ].activity( patchA, this->minVarianceE ); }, opinionA, acceptThresholds() );
}

// The template bodies are in this source, so the instances that other sources link against are
// made here.
template class vcf_AtomFeature< vcf_QuadData >;
template class vcf_NormedAtomFeature< vcf_QuadData >;

const ebs_ClassId& vcf_QuadFeature::classId() const { return vcf_classIdArrG[ vcf_QuadFeature_ID & 0xFFF ]; }

ebs_Object& vcf_QuadFeature::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcf_QuadFeature::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	if( &objectA != this ) assignFields( static_cast< const vcf_QuadFeature& >( objectA ) );
	return *this;
}

esm_OutStream& vcf_QuadFeature::write( esm_OutStream& outA ) const
{
	writeHead( outA );
	vcf_stream::field( outA, "min variance =    ", minVarianceE );
	writeStageSizes( outA );
	writeTail( outA );
	return outA;
}

esm_InStream& vcf_QuadFeature::read( esm_InStream& inA )
{
	readHead( inA );
	vcf_stream::field( inA, "min variance =", minVarianceE );
	readStageSizes( inA );
	// a quad atom takes 45 bytes in binary and at least 120 in text
	readTail( inA, "esm_InStream& vcf_QuadFeature::read( esm_InStream& inA )", 120, 45 );
	return inA;
}


// ---------------------------------------------------------------- wave atoms


void vcf_WaveData::checkIntegrity( int32 patchWidthA, int32 patchHeightA ) const
{
	// the Gaussian window must stay inside its 257 entries
	if( cols < 1 || color > 2 || x + cols * w > patchWidthA || y + cols * h > patchHeightA ||
	    ( gaussStep != 0 && gaussStart + ( cols - 1 ) * gaussStep > 256 ) )
		throw ert_Error( "%s:\nIntegrity test failed", "void vcf_WaveData::checkIntegrity( int32 patchWidthA, int32 patchHeightA ) const" );
}

float vcf_WaveData::argument( const vcf_Patch& patchA, float minVarA ) const
{
	const WaveTables& tL = waveTables();
	const int32 nL = cols;
	const int64 sL = int32( boxSum( patchA.sumPtrE, patchA.intWidthE, x, y, nL * w, nL * h, int32( color ) ) );
	const int64 qL = int64( boxSum( patchA.sqrPtrE, patchA.intWidthE, x, y, nL * w, nL * h, int32( color ) ) );
	const int64 aL = int64( nL ) * nL * w * h;
	const double dL = double( aL * qL - sL * sL );
	if( !( dL > double( aL ) * double( aL ) * double( minVarA ) ) ) return 0.0f;
	// Removed from each cell below, so that even brightness has no share in the response.
	const double meanCellL = double( sL ) / double( nL * nL );
	const int32 evenL = 1 - nL % 2;
	// Puts phase 0 in the middle of the grid. Five columns with kx = 10 start at -20 and run -20,
	// -10, 0, 10, 20; four columns start at 5 - 20 = -15 and run -15, -5, 5, 15.
	const int32 p0L = ( evenL * ( kx >> 1 ) - kx * ( nL >> 1 ) ) + ( evenL * ( ky >> 1 ) - ky * ( nL >> 1 ) );
	double reL = 0.0, imL = 0.0;
	for( int32 rL = 0; rL < nL; rL++ )
		for( int32 cL = 0; cL < nL; cL++ )
		{
			double vL = double( int32( boxSum( patchA.sumPtrE, patchA.intWidthE, x + cL * w, y + rL * h, w, h, int32( color ) ) ) ) - meanCellL;
			// One table and one start and step serve both directions, so the window is the product
			// of its column and row values. Step 0 switches it off.
			if( gaussStep != 0 ) vL *= tL.gauss[ gaussStart + cL * gaussStep ] * tL.gauss[ gaussStart + rL * gaussStep ];
			// The remainder of a negative number is negative in C++, so 256 is added before the
			// second one: -20 becomes 236.
			const int32 pL = ( ( p0L + cL * kx + rL * ky ) % 256 + 256 ) % 256;
			reL += vL * tL.sine[ pL ];
			// An offset of 64 is a quarter of the 256-step circle, which gives the second,
			// perpendicular part of the wave.
			imL += vL * tL.sine[ ( pL + 64 ) % 256 ];
		}
	// The squared length of the two parts ignores where the wave starts, and the division by d
	// removes the contrast. The result is not negative.
	return float( ( reL * reL + imL * imL ) / dL );
}

float vcf_WaveData::activity( const vcf_Patch& patchA, float minVarA ) const
{
	const double qL = std::round( ( double( argument( patchA, minVarA ) ) + argOffset ) * argWeight );
	return float( int32( actArr[ thresholdBin( qL, thrArr ) ] ) * ( 1 << actShift ) ) / 65536.0f;
}

void vcf_WaveData::rotateRight( int32 patchHeightA )
{
	const int32 nxL = patchHeightA - y - cols * h;
	y = x;
	x = uint8( nxL );
	std::swap( w, h );
	const int8 kxL = kx;
	// With x' = H - y and y' = x, the phase kx * x + ky * y turns into -ky * x' + kx * y' plus a
	// constant, hence the new pair. The old kx is kept aside because it is overwritten first.
	kx = int8( -ky );
	ky = kxL;
}

void vcf_WaveData::rotateLeft( int32 patchWidthA )
{
	const int32 nyL = patchWidthA - x - cols * w;
	x = y;
	y = uint8( nyL );
	std::swap( w, h );
	const int8 kxL = kx;
	// The inverse of the right turn: applied after it, kx and ky are what they were.
	kx = ky;
	ky = int8( -kxL );
}

void vcf_WaveData::mirrorX( int32 patchWidthA )
{
	x = uint8( patchWidthA - x - cols * w );
	// Reversing the columns reverses the wave's direction along them; ky is untouched.
	kx = int8( -kx );
}

void vcf_WaveData::mirrorY( int32 patchHeightA )
{
	y = uint8( patchHeightA - y - cols * h );
	ky = int8( -ky );
}

void vcf_WaveData::write( esm_OutStream& outA ) const
{
	if( !outA.isText() )
	{
		// The grid size is missing from the stored atom, as it belongs to the feature, and the
		// channel follows at the very end, behind the shift. read() relies on both.
		outA.write( x ).write( y ).write( w ).write( h ).write( kx ).write( ky ).write( gaussStart ).write( gaussStep ).write( argWeight ).write( argOffset );
		for( uint8 tL : thrArr ) outA.write( tL );
		for( int8 aL : actArr ) outA.write( aL );
		outA.write( actShift ).write( color );
		return;
	}
	outA.write( "x = " ).write( int32( x ) ).write( " y = " ).write( int32( y ) ).write( " w = " ).write( int32( w ) ).write( " h = " ).write( int32( h ) );
	outA.write( "\nkx = " ).write( int32( kx ) ).write( " ky = " ).write( int32( ky ) );
	outA.write( "\ngauss start = " ).write( int32( gaussStart ) ).write( " gauss step = " ).write( int32( gaussStep ) );
	outA.write( "\narg weight = " ).write( argWeight ).write( " arg offset = " ).write( argOffset ).write( "\n" );
	writeList( outA, "thr arr = ( ", thrArr );
	writeList( outA, "act arr = ( ", actArr );
	outA.write( "act shift = " ).write( int32( actShift ) ).write( "\ncolor = " ).write( int32( color ) ).write( "\n" );
}

void vcf_WaveData::read( esm_InStream& inA )
{
	const char* sigL = "void vcf_WaveData::read( esm_InStream& inA )";
	if( !inA.isText() )
	{
		inA.read( x ).read( y ).read( w ).read( h ).read( kx ).read( ky ).read( gaussStart ).read( gaussStep ).read( argWeight ).read( argOffset );
		for( uint8& tL : thrArr ) inA.read( tL );
		for( int8& aL : actArr ) inA.read( aL );
		inA.read( actShift ).read( color );
	}
	else
	{
		x = uint8( readRanged( inA, sigL, "x =", 0, 255 ) );
		y = uint8( readRanged( inA, sigL, "y =", 0, 255 ) );
		w = uint8( readRanged( inA, sigL, "w =", 0, 255 ) );
		h = uint8( readRanged( inA, sigL, "h =", 0, 255 ) );
		kx = int8( readRanged( inA, sigL, "kx =", -128, 127 ) );
		ky = int8( readRanged( inA, sigL, "ky =", -128, 127 ) );
		gaussStart = uint8( readRanged( inA, sigL, "gauss start =", 0, 255 ) );
		gaussStep = uint8( readRanged( inA, sigL, "gauss step =", 0, 255 ) );
		inA.expect( "arg weight =" );
		inA.read( argWeight );
		inA.expect( "arg offset =" );
		inA.read( argOffset );
		readList( inA, sigL, "thr arr =", thrArr, 0, 255 );
		readList( inA, sigL, "act arr =", actArr, -128, 127 );
		actShift = uint8( readRanged( inA, sigL, "act shift =", 0, 16 ) );
		color = uint32( readRanged( inA, sigL, "color =", 0, 2 ) );
	}
	if( actShift > 16 ) inA.error( "%s: act shift %i outside [0, 16]", sigL, int32( actShift ) );
}

// ---------------------------------------------------------------- vcf_WaveFeature

template class vcf_AtomFeature< vcf_WaveData >;
template class vcf_NormedAtomFeature< vcf_WaveData >;

void vcf_WaveFeature::atomsRead()
{
	// Runs between reading the atoms and checking them and gives each atom the grid size read
	// earlier.
	cols( colsE );
}

void vcf_WaveFeature::checkIntegrity() const
{
	// every atom must span the feature's grid
	for( const vcf_WaveData& aL : atomsE )
		if( aL.cols != colsE )
			throw ert_Error( "%s:\nIntegrity test failed", "void vcf_WaveData::checkIntegrity( int32 patchWidthA, int32 patchHeightA ) const" );
	// The grid size is compared first, and the checks shared by all atom features follow.
	vcf_AtomFeature< vcf_WaveData >::checkIntegrity();
}

const ebs_ClassId& vcf_WaveFeature::classId() const { return vcf_classIdArrG[ vcf_WaveFeature_ID & 0xFFF ]; }

ebs_Object& vcf_WaveFeature::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcf_WaveFeature::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	if( &objectA == this ) return *this;
	const vcf_WaveFeature& fL = static_cast< const vcf_WaveFeature& >( objectA );
	assignFields( fL );
	// Completes assignFields() with the two members that this class adds.
	colsE = fL.colsE;
	accThrArrE = fL.accThrArrE;
	return *this;
}

void vcf_WaveFeature::cols( int32 colsA )
{
	colsE = colsA;
	// The atoms hold the size in a byte. The feature keeps the number as given, so cols( 300 )
	// leaves 300 here and 255 in the atoms, and checkIntegrity() then throws.
	for( vcf_WaveData& aL : atomsE ) aL.cols = uint8( std::max( 0, std::min( colsA, 255 ) ) );
}

esm_OutStream& vcf_WaveFeature::write( esm_OutStream& outA ) const
{
	writeHead( outA );
	vcf_stream::field( outA, "min variance =    ", minVarianceE );
	vcf_stream::field( outA, "cols =            ", colsE );
	writeStageSizes( outA );
	vcf_stream::object( outA, "acc thr arr =     ", accThrArrE );
	writeTail( outA );
	return outA;
}

esm_InStream& vcf_WaveFeature::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vcf_WaveFeature::read( esm_InStream& inA )";
	readHead( inA );
	vcf_stream::field( inA, "min variance =", minVarianceE );
	vcf_stream::field( inA, "cols =", colsE );
	// Checked before the atoms are read, so the clamp in cols() has nothing to cut and feature and
	// atoms agree.
	if( colsE < 1 || colsE > 255 ) inA.error( "%s: cols %i outside [1, 255]", sigL, colsE );
	readStageSizes( inA );
	vcf_stream::object( inA, "acc thr arr =", accThrArrE );
	// Each stage has its own acceptance threshold, so the two arrays must be equally long before a
	// cascade uses them together.
	if( accThrArrE.size() != stageSizeArrE.size() )
		inA.error( "%s: %i acceptance thresholds for %i stages", sigL, accThrArrE.size(), stageSizeArrE.size() );
	// a wave atom takes 48 bytes in binary and at least 130 in text
	readTail( inA, sigL, 130, 48 );
	return inA;
}

