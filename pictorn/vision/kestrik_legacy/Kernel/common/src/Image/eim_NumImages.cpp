/*
 * Implements float, int32, int16, complex and magnitude/phase images on top of the shared template
 * eim_NumImage. A foreign pixel is read by sourcePixel() into a Src and turned into the
 * destination type by pixelAs(), the path that both assignment and section copies take. Image
 * operands are first checked against zero-terminated type lists, because the conversions do not
 * notice a kind they cannot handle. Arithmetic changes the pixels in place, while scaling works
 * through the scratch image workImageE. Float values saturate when they become int32, but integer
 * arithmetic and the step to int16 wrap.
 */
#include "eim_NumImages.h"

#include <cmath>
#include <cstring>
#include "egc_Functions.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_Init.h"
#include "eim_SegmLCByteImage.h"
#include "ebs_Scalars.h"
#include "ert_Functions.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

// Truncates toward zero and saturates, so 3.9 gives 3, -3.9 gives -3 and 1e20 gives 2147483647.
// NaN is handled first because it fails both range tests, and casting NaN or an out-of-range float
// to an integer is undefined in C++.
int32 eim_trunc32( float vA )
{
	if( std::isnan( vA ) ) return 0;
	// The literal is not representable as a float and rounds to 2147483648, so the test catches
	// exactly the values that no longer fit. The next smaller float, 2147483520, passes on to the
	// cast.
	if( vA >= 2147483647.0f ) return 2147483647;
	if( vA <= -2147483648.0f ) return int32( 0x80000000u );
	return int32( vA );
}

namespace
{
	// Keeps the low 16 bits, so values outside the int16 range wrap instead of saturating: 40000
	// becomes -25536 and 70000 becomes 4464.
	inline int16 low16( int32 iA ) { return int16( uint16( uint32( iA ) ) ); }
	// Needs loA not above hiA; for an index range this means the image must have at least one
	// pixel in that direction.
	inline int32 clampi( int32 vA, int32 loA, int32 hiA ) { return vA < loA ? loA : ( vA > hiA ? hiA : vA ); }

	/** one source pixel in the form of its image kind */
	struct Src
	{
		// Selects which of the following fields is valid. The others keep their defaults, so
		// reading the wrong one gives a default value and no error.
		int32 kindE = 0;
		int32 iE = 0;   // byte, int32, int16
		float fE = 0;   // float
		ebs_Complex zE; // complex
		ebs_AbsPhase aE;
	};

	// The index runs row by row and is not checked against the image size. The casts rely on
	// type() naming the real class of the image.
	Src sourcePixel( const eim_Image& imageA, int32 indexA )
	{
		Src sL;
		sL.kindE = imageA.type();
		switch( sL.kindE )
		{
			case 1: sL.iE = static_cast< const eim_ByteImage& >( imageA ).data()[ indexA ]; break;
			case 2: sL.fE = static_cast< const eim_FloatImage& >( imageA ).data()[ indexA ]; break;
			case 10: sL.iE = static_cast< const eim_IntImage& >( imageA ).data()[ indexA ]; break;
			case 11: sL.iE = static_cast< const eim_ShortImage& >( imageA ).data()[ indexA ]; break;
			case 3: sL.zE = static_cast< const eim_ComplexImage& >( imageA ).data()[ indexA ]; break;
			case 4: sL.aE = static_cast< const eim_AbsPhaseImage& >( imageA ).data()[ indexA ]; break;
			// An unlisted type yields default values without any report, which is why callers test
			// the type with accepts() beforehand.
			default: break;
		}
		return sL;
	}

	// Complex and magnitude/phase pixels are reduced to their magnitude, so the phase is lost. An
	// int32 above 16777216 may be rounded, since a float holds 24 significant bits.
	float toFloat( const Src& sA )
	{
		switch( sA.kindE )
		{
			case 1: case 11: return float( sA.iE );
			case 2: return sA.fE;
			case 10: return float( sA.iE );
			case 3: return sA.zE.abs();
			default: return sA.aE.abs;
		}
	}

	// Valid for types 1, 2, 10 and 11 only. Complex kinds leave iE at 0, so the lists used for
	// int32 images must not admit them.
	int32 toInt( const Src& sA ) { return sA.kindE == 2 ? eim_trunc32( sA.fE ) : sA.iE; }

	// An int32 source keeps just its low 16 bits, and a float saturates to int32 before it wraps.
	// Type 4 would come out as 0 here and is therefore in none of the int16 lists.
	int16 toShort( const Src& sA )
	{
		switch( sA.kindE )
		{
			case 2: return low16( eim_trunc32( sA.fE ) );
			case 3: return low16( eim_trunc32( sA.zE.abs() ) );
			default: return low16( sA.iE );
		}
	}

	// Real pixels get a zero imaginary part. The default branch turns magnitude and phase into re
	// = abs * cos and im = abs * sin, and expects type 4; the integer types 10 and 11 would end up
	// there with nothing but default values.
	ebs_Complex toComplex( const Src& sA )
	{
		switch( sA.kindE )
		{
			case 1: return ebs_Complex( float( sA.iE ), 0.0f );
			case 2: return ebs_Complex( sA.fE, 0.0f );
			case 3: return sA.zE;
			default: return ebs_Complex( sA.aE.abs * sA.aE.phase.cos(), sA.aE.abs * sA.aE.phase.sin() );
		}
	}

	ebs_AbsPhase toAbsPhase( const Src& sA )
	{
		switch( sA.kindE )
		{
			case 1: return ebs_AbsPhase( float( sA.iE ), ebs_Phase() );
			case 2: return ebs_AbsPhase( std::fabs( sA.fE ), ebs_Phase() );
			case 3: return ebs_AbsPhase( sA.zE.abs(), ebs_phaseOf( sA.zE ) );
			default: return sA.aE;
		}
	}

	// The list has to end with 0, otherwise the loop runs past the array. Type 0 can consequently
	// never be accepted.
	bool accepts( const int32* typesA, int32 typeA )
	{
		for( ; *typesA != 0; typesA++ )
			if( *typesA == typeA ) return true;
		return false;
	}

	// texts of each class: assign, += sizes, += type, -= sizes, -= type, *= sizes, *= type,
	// copy( image, section ) same, section copy same, no shared section, source type unknown
	enum { T_ASSIGN, T_ADD_SIZE, T_ADD_TYPE, T_SUB_SIZE, T_SUB_TYPE, T_MUL_SIZE, T_MUL_TYPE, T_COPY_SAME, T_SECTION_SAME, T_NO_SECTION, T_SOURCE_TYPE };

	// The T_ constants are plain indexes into this and the four tables below. All five need the
	// same eleven entries in the same order, so a new text has to be added to the enumeration and
	// to every table at the same place.
	const char* const floatTextsG[] =
	{
		"eim_FloatImage::operator=( const eim_Image& ): attempt to copy an unknown type",
		"eim_Image& eim_FloatImage::operator+=( const eim_Image& imageA ): sizes do not fit",
		"eim_Image& eim_FloatImage::operator+=( const eim_Image& imageA ): attempt to add an unknown type",
		"eim_Image& eim_FloatImage::operator-=( const eim_Image& imageA ): sizes do not fit",
		"eim_Image& eim_FloatImage::operator-=( const eim_Image& imageA ): attempt to subtract an unknown type",
		"eim_Image& eim_FloatImage::operator*=( const eim_Image& imageA ): sizes do not fit",
		"eim_Image& eim_FloatImage::operator*=( const eim_Image& imageA ): attempt to multiply with an unknown type",
		"eim_FloatImage::copy( const eim_Image&, const ets_IntRect& ): destination and source is the same image",
		"eim_FloatImage::copy( int32 xA, int32, const eim_Image&, const ets_IntRect& ): destination and source is the same image",
		"eim_FloatImage::copy( int32, int32, const eim_Image& ): no section shared by destination and source rectangle",
		"eim_FloatImage::copy( const eim_Image&, const ets_IntRect& ): source image type unknown",
	};
	const char* const intTextsG[] =
	{
		"eim_Image& eim_IntImage::operator=( const eim_Image& imageA ): attempt to copy an unknown type",
		"eim_Image& eim_IntImage::operator+=( const eim_Image& imageA ): sizes do not fit",
		"eim_Image& eim_IntImage::operator+=( const eim_Image& imageA ): attempt to add an unknown type",
		"eim_Image& eim_IntImage::operator-=( const eim_Image& imageA ): sizes do not fit",
		"eim_Image& eim_IntImage::operator-=( const eim_Image& imageA ): attempt to subtract an unknown type",
		"eim_Image& eim_IntImage::operator*=( const eim_Image& imageA ): sizes do not fit",
		"eim_Image& eim_IntImage::operator*=( const eim_Image& imageA ): attempt to multiply with an unknown type",
		"eim_IntImage::copy( const eim_Image&, const ets_IntRect& ): destination and source is the same image",
		"eim_IntImage::copy( int32 xA, int32, const eim_Image&, const ets_IntRect& ): destination and source is the same image",
		"eim_IntImage::copy( int32, int32, const eim_Image& ): no section shared by destination and source rectangle",
		"eim_IntImage::copy( const eim_Image&, const ets_IntRect& ): source image type unknown",
	};
	const char* const shortTextsG[] =
	{
		"eim_Image& eim_ShortImage::operator=( const eim_Image& imageA ): attempt to copy an unknown type",
		"eim_Image& eim_ShortImage::operator+=( const eim_Image& imageA ): sizes do not fit",
		"eim_Image& eim_ShortImage::operator+=( const eim_Image& imageA ): attempt to add an unknown type",
		"eim_Image& eim_ShortImage::operator-=( const eim_Image& imageA ): sizes do not fit",
		"eim_Image& eim_ShortImage::operator-=( const eim_Image& imageA ): attempt to subtract an unknown type",
		"eim_Image& eim_ShortImage::operator*=( const eim_Image& imageA ): sizes do not fit",
		"eim_Image& eim_ShortImage::operator*=( const eim_Image& imageA ): attempt to multiply with an unknown type",
		"eim_ShortImage::copy( const eim_Image&, const ets_IntRect& ): destination and source is the same image",
		"void eim_ShortImage::copy( int32 xA, int32 yA, const eim_Image& imageA, const ets_IntRect& sectionA ): destination and source is the same image",
		"void eim_ShortImage::copy( int32 xA, int32 yA, const eim_Image& imageA, const ets_IntRect& sectionA ): no section shared by destination and source rectangle",
		"void eim_ShortImage::copy( int32 xA, int32 yA, const eim_Image& imageA, const ets_IntRect& sectionA ): source image type unknown",
	};
	const char* const complexTextsG[] =
	{
		"eim_Image& eim_ComplexImage::operator=( const eim_Image& imageA ): attempt to copy an unknown type",
		"eim_Image& eim_ComplexImage::operator+=( const eim_Image& imageA ): sizes do not fit",
		"eim_Image& eim_ComplexImage::operator+=( const eim_Image& imageA ): attempt to add an unknown type",
		"eim_Image& eim_ComplexImage::operator-=( const eim_Image& imageA ): sizes do not fit",
		"eim_Image& eim_ComplexImage::operator-=( const eim_Image& imageA ): attempt to subtract an unknown type",
		"eim_Image& eim_ComplexImage::operator*=( const eim_Image& imageA ): sizes do not fit",
		"eim_Image& eim_ComplexImage::operator*=( const eim_Image& imageA ): attempt to multiply with an unknown type",
		"void eim_ComplexImage::copy( const eim_Image&, const ets_IntRect& ): destination and source is the same image",
		"void eim_ComplexImage::copy( int32 xA, int32, const eim_Image&, const ets_IntRect& ): destination and source is the same image",
		"void eim_ComplexImage::copy( int32, int32, const eim_Image& ): no section shared by destination and source rectangle",
		"void eim_ComplexImage::copy( const eim_Image&, const ets_IntRect& ): source image type unknown",
	};
	// The four places for += and -= must stay in the table, so that T_MUL_SIZE still reaches entry
	// 5 and the entries after it do not shift.
	const char* const absPhaseTextsG[] =
	{
		"eim_Image& eim_AbsPhaseImage::operator=( const eim_Image& imageA ): attempt to copy an unknown type",
		"", "", "", "",
		"eim_Image& eim_AbsPhaseImage::operator*=( const eim_Image& imageA ): sizes do not fit",
		"eim_Image& eim_AbsPhaseImage::operator*=( const eim_Image& imageA ): attempt to multiply with an unknown type",
		"copy( const eim_Image&, const ets_IntRect& ): destination and source is the same image",
		"eim_AbsPhaseImage::copy( int32 xA, int32, const eim_Image&, const ets_IntRect& ): destination and source is the same image",
		"eim_AbsPhaseImage::copy( int32, int32, const eim_Image& ): no section shared by destination and source rectangle",
		"eim_AbsPhaseImage::copy( const eim_Image&, const ets_IntRect& ): source image type unknown",
	};

	// The general form has no body on purpose of the design below: a pixel type without its own
	// specialisation fails at link time rather than converting wrongly.
	template< class T > T pixelAs( const Src& sA );
	template<> float pixelAs< float >( const Src& sA ) { return toFloat( sA ); }
	template<> int32 pixelAs< int32 >( const Src& sA ) { return toInt( sA ); }
	template<> int16 pixelAs< int16 >( const Src& sA ) { return toShort( sA ); }
	template<> ebs_Complex pixelAs< ebs_Complex >( const Src& sA ) { return toComplex( sA ); }
	template<> ebs_AbsPhase pixelAs< ebs_AbsPhase >( const Src& sA ) { return toAbsPhase( sA ); }

	template< class T > const int32* copyTypes();
	// Source types allowed for section copies, each list closed by the 0 that accepts() looks for.
	// They are separate from the lists for assignment: a float image can be assigned from type 10
	// but does not take a section of it.
	const int32 floatCopyG[] = { 1, 2, 3, 4, 0 }, intCopyG[] = { 1, 2, 10, 0 }, shortCopyG[] = { 1, 2, 11, 0 }, cmplCopyG[] = { 1, 2, 3, 4, 0 };
	template<> const int32* copyTypes< float >() { return floatCopyG; }
	template<> const int32* copyTypes< int32 >() { return intCopyG; }
	template<> const int32* copyTypes< int16 >() { return shortCopyG; }
	template<> const int32* copyTypes< ebs_Complex >() { return cmplCopyG; }
	template<> const int32* copyTypes< ebs_AbsPhase >() { return cmplCopyG; }

	/** int16 and magnitude/phase images report a missed section instead of failing */
	template< class T > bool printsMissedSection() { return false; }
	template<> bool printsMissedSection< int16 >() { return true; }
	template<> bool printsMissedSection< ebs_AbsPhase >() { return true; }

	// Source and destination must be different objects, because resizing comes before the first
	// read. The source type must already have been accepted.
	template< class T > void convertAll( eim_NumImage< T >& dstA, const eim_Image& srcA )
	{
		dstA.size( srcA.width(), srcA.height() );
		// Fetched after size(), since a resize may move the pixel memory.
		T* dL = dstA.data();
		for( int32 iL = 0; iL < dstA.size(); iL++ ) dL[ iL ] = pixelAs< T >( sourcePixel( srcA, iL ) );
	}

	// Compares the sizes first and the type second. Both tests throw before a pixel is touched, so
	// a rejected operand leaves the left image as it was.
	void checkOperand( const eim_Image& thisA, const eim_Image& srcA, const char* sizeTextA, const char* typeTextA, const int32* typesA )
	{
		if( srcA.width() != thisA.width() || srcA.height() != thisA.height() ) throw ert_RangeError( "%s", sizeTextA );
		if( !accepts( typesA, srcA.type() ) ) throw ert_Error( "%s", typeTextA );
	}

	// stream forms of single pixels in text rows
	template< class T > bool commaSeparated() { return true; }
	// Integer rows are separated by a blank after each value, the other kinds by a comma before
	// every value but the first. write() and read() both ask this function, so the two stay in
	// step.
	template<> bool commaSeparated< int32 >() { return false; }
	template<> bool commaSeparated< int16 >() { return false; }
	void writeText( esm_OutStream& outA, float vA ) { outA.write( vA ); }
	void writeText( esm_OutStream& outA, int32 vA ) { outA.write( vA ); }
	// Widened to int32 so that the value goes out through the same call as an int32 pixel, as a
	// number.
	void writeText( esm_OutStream& outA, int16 vA ) { outA.write( int32( vA ) ); }
	void writeText( esm_OutStream& outA, const ebs_Complex& vA ) { ebs_writeValue( outA, vA ); }
	void writeText( esm_OutStream& outA, const ebs_AbsPhase& vA ) { ebs_writeValue( outA, vA ); }
	template< class T > bool rawBlock() { return true; }
	// These two structures are streamed value by value, so their layout in memory does not enter
	// the binary format.
	template<> bool rawBlock< ebs_Complex >() { return false; }
	template<> bool rawBlock< ebs_AbsPhase >() { return false; }
	template< class T > int32 binaryBytes() { return int32( sizeof( T ) ); }
	// The number of stream bytes that read() reckons for one pixel when it judges the image size.
	// It is fixed instead of using sizeof, because the structure is not streamed as a memory
	// block.
	template<> int32 binaryBytes< ebs_AbsPhase >() { return 6; }
}

// Mirrors left and right by swapping from both ends of each row. For width 5 it swaps columns 0
// with 4 and 1 with 3, and the middle column stays. The BaseT prefix is needed because the base
// class depends on T and its members are not found by plain name.
template< class T > void eim_NumImage< T >::mirrorRows()
{
	for( int32 yL = 0; yL < BaseT::heightE; yL++ )
		for( int32 xL = 0; xL < BaseT::widthE / 2; xL++ ) std::swap( BaseT::pixel( xL, yL ), BaseT::pixel( BaseT::widthE - 1 - xL, yL ) );
}

// Mirrors top and bottom by swapping whole rows up to the middle: for height 4, rows 0 with 3 and
// 1 with 2. Running over the full height would swap every pair back again.
template< class T > void eim_NumImage< T >::mirrorColumns()
{
	for( int32 yL = 0; yL < BaseT::heightE / 2; yL++ )
		for( int32 xL = 0; xL < BaseT::widthE; xL++ ) std::swap( BaseT::pixel( xL, yL ), BaseT::pixel( xL, BaseT::heightE - 1 - yL ) );
}

// Makes this image as large as the section and lets the positioned copy fill it from 0, 0.
template< class T > void eim_NumImage< T >::copy( const eim_Image& imageA, const ets_IntRect& sectionA )
{
	// Tested before size(), which would otherwise change the source while it is still needed.
	if( &imageA == this ) throw ert_Error( "%s", text( T_COPY_SAME ) );
	size( sectionA.width(), sectionA.height() );
	copy( 0, 0, imageA, sectionA );
}

// Copies the section so that its upper left corner lands on xA, yA. The target is clipped to this
// image, whereas source positions outside imageA repeat the nearest edge pixel. This image is
// never resized here.
template< class T > void eim_NumImage< T >::copy( int32 xA, int32 yA, const eim_Image& imageA, const ets_IntRect& sectionA )
{
	// An empty source has no edge pixel to repeat; past this line swL - 1 and shL - 1 are valid
	// indexes.
	if( imageA.size() == 0 ) return;
	if( &imageA == this ) throw ert_Error( "%s", text( T_SECTION_SAME ) );
	int32 xEndL = xA + sectionA.width(), yEndL = yA + sectionA.height();
	int32 wL = BaseT::widthE, hL = BaseT::heightE;
	// Detects a target rectangle that lies wholly on one side of the image. One that starts
	// exactly at wL passes, but then dwL is 0 and the loops copy nothing.
	if( ( xA < 0 && xEndL - 1 < 0 ) || ( xA > wL && xEndL - 1 > wL ) || ( yA < 0 && yEndL - 1 < 0 ) || ( yA > hL && yEndL - 1 > hL ) )
	{
		if( printsMissedSection< T >() )
		{
			ert_print( "%s", text( T_NO_SECTION ) );
			return;
		}
		throw ert_Error( "%s", text( T_NO_SECTION ) );
	}
	int32 dx0L = std::max( xA, 0 ), dy0L = std::max( yA, 0 );
	int32 dwL = std::min( wL, xEndL ) - dx0L, dhL = std::min( hL, yEndL ) - dy0L;
	// Moves the source start by as much as was clipped from the target. With xA = -3 and a section
	// starting at 10, column 0 of this image receives source column 13.
	int32 sx0L = sectionA.vecMin.x + ( dx0L - xA ), sy0L = sectionA.vecMin.y + ( dy0L - yA );
	// Comes after the test for a missed section, so a missed section is reported first even when
	// the type is also unsuitable.
	if( !accepts( copyTypes< T >(), imageA.type() ) ) throw ert_Error( "%s", text( T_SOURCE_TYPE ) );
	int32 swL = imageA.width(), shL = imageA.height();
	for( int32 jL = 0; jL < dhL; jL++ )
	{
		// Clamping row and column separately extends the border: in a source of width 8, column 9
		// reads column 7 and column -2 reads column 0.
		int32 syL = clampi( sy0L + jL, 0, shL - 1 );
		for( int32 iL = 0; iL < dwL; iL++ )
			BaseT::pixel( dx0L + iL, dy0L + jL ) = pixelAs< T >( sourcePixel( imageA, syL * swL + clampi( sx0L + iL, 0, swL - 1 ) ) );
	}
}

// Writes the object part, a version, width and height, and then the pixels row by row. read()
// expects exactly this order and the same text marks, so a change here needs its counterpart there
// and a thought for streams already written.
template< class T > esm_OutStream& eim_NumImage< T >::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_Version( 100 ).write( outA );
	if( outA.isText() )
	{
		outA.write( "width = " ).write( BaseT::widthE ).write( "\nheight = " ).write( BaseT::heightE ).write( "\n" );
		for( int32 yL = 0; yL < BaseT::heightE; yL++ )
		{
			for( int32 xL = 0; xL < BaseT::widthE; xL++ )
			{
				if( commaSeparated< T >() && xL > 0 ) outA.write( ", " );
				writeText( outA, BaseT::pixel( xL, yL ) );
				if( !commaSeparated< T >() ) outA.write( " " );
			}
			outA.write( "\n" );
		}
		return outA;
	}
	outA.write( BaseT::widthE ).write( BaseT::heightE );
	if( rawBlock< T >() )
	{
		// The byte count needs 64 bits: 40000 x 30000 float pixels fit an int32 as a count, but
		// take 4800000000 bytes.
		int64 nL = int64( BaseT::sizeE ) * int64( sizeof( T ) );
		if( nL > 0 && outA._write( BaseT::dataE, nL ) < nL ) throw ert_Error( "%s: could not write the pixels", classId().nameE );
	}
	else
		for( int32 iL = 0; iL < BaseT::sizeE; iL++ ) ebs_writeValue( outA, BaseT::dataE[ iL ] );
	return outA;
}

// Reads what write() produced and resizes this image to the size found in the stream. The
// dimensions are judged before any memory is requested for them.
template< class T > esm_InStream& eim_NumImage< T >::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_Version versionL;
	versionL.read( inA );
	ebs_Version( 100 ).checkNewer( versionL, classId() );
	int32 wL = 0, hL = 0;
	if( inA.isText() ) inA.expect( "width =" );
	inA.read( wL );
	if( inA.isText() ) inA.expect( "height =" );
	inA.read( hL );
	// sizes from the stream are checked against what the stream can still deliver
	int64 nL = int64( wL ) * hL;
	// The least a pixel can occupy: in text one digit and one separator, in binary its stored
	// bytes.
	int64 minL = inA.isText() ? 2 : binaryBytes< T >();
	// The order of the tests matters. Once nL is known to fit an int32, its product with minL
	// cannot overflow int64. A negative remaining() skips the comparison, so such streams are
	// limited by the pixel count alone. A binary float image of 1000 x 1000 needs 4000000 bytes
	// still to come.
	if( wL < 0 || hL < 0 || nL > 0x7FFFFFFF || ( inA.remaining() >= 0 && nL * minL > inA.remaining() ) )
		inA.error( "esm_InStream& %s::read( esm_InStream& inA ): invalid image size %i x %i", classId().nameE, wL, hL );
	eim_emptyWithoutPixels( wL, hL );
	size( wL, hL );
	if( inA.isText() )
	{
		for( int32 yL = 0; yL < hL; yL++ )
			for( int32 xL = 0; xL < wL; xL++ )
			{
				// Mirrors the separator of write(): a comma stands before every value except the
				// first of a row.
				if( commaSeparated< T >() && xL > 0 ) inA.expect( "," );
				ebs_readValue( inA, BaseT::pixel( xL, yL ) );
			}
		return inA;
	}
	if( rawBlock< T >() )
	{
		int64 bytesL = nL * int64( sizeof( T ) );
		// A shorter read than requested means that the stream ended early. With no pixels the call
		// is skipped, as dataE need not point to anything.
		if( bytesL > 0 && inA._read( BaseT::dataE, bytesL ) < bytesL )
			inA.error( "esm_InStream& %s::read( esm_InStream& inA ): the stream ends inside the pixels", classId().nameE );
	}
	else
		for( int32 iL = 0; iL < BaseT::sizeE; iL++ ) ebs_readValue( inA, BaseT::dataE[ iL ] );
	return inA;
}

// The member bodies live in this source file, so other files can link only the instances named
// here. A further pixel type needs a line here and its own pixelAs() and copyTypes(); the other
// helper templates have defaults to be checked for it.
template class eim_NumImage< float >;
template class eim_NumImage< int32 >;
template class eim_NumImage< int16 >;
template class eim_NumImage< ebs_Complex >;
template class eim_NumImage< ebs_AbsPhase >;

// ---------------------------------------------------------------------------
// float image

const ebs_ClassId& eim_FloatImage::classId() const { return eim_cid( eim_FloatImage_ID ); }
// The index must be one of the T_ constants; it is not checked.
const char* eim_FloatImage::text( int32 whichA ) const { return floatTextsG[ whichA ]; }

eim_Image& eim_FloatImage::operator=( const eim_Image& imageA )
{
	static const int32 typesL[] = { 1, 2, 3, 4, 10, 0 };
	// Self-assignment has to leave early because convertAll() resizes before it reads.
	if( &imageA == this ) return *this;
	if( !accepts( typesL, imageA.type() ) ) throw ert_Error( "%s", text( T_ASSIGN ) );
	convertAll( *this, imageA );
	return *this;
}

// The base comparison runs first, and the cast relies on it to have ruled out other kinds of
// image. Pixels are compared as values, so 0 equals -0, but an image containing NaN is not equal
// even to itself.
bool eim_FloatImage::operator==( const eim_Image& imageA ) const
{
	if( !eim_Image::operator==( imageA ) || imageA.width() != widthE || imageA.height() != heightE ) return false;
	const float* oL = static_cast< const eim_FloatImage& >( imageA ).data();
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( !( dataE[ iL ] == oL[ iL ] ) ) return false;
	return true;
}

namespace
{
	const int32 floatArithG[] = { 1, 2, 3, 4, 10, 0 };
}

// Complex operands contribute their magnitude. Each source pixel is read before the same pixel is
// written, so adding an image to itself doubles it; the other operators can take their own image
// in the same way.
eim_Image& eim_FloatImage::operator+=( const eim_Image& imageA )
{
	checkOperand( *this, imageA, text( T_ADD_SIZE ), text( T_ADD_TYPE ), floatArithG );
	for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] += toFloat( sourcePixel( imageA, iL ) );
	return *this;
}

eim_Image& eim_FloatImage::operator-=( const eim_Image& imageA )
{
	checkOperand( *this, imageA, text( T_SUB_SIZE ), text( T_SUB_TYPE ), floatArithG );
	for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] -= toFloat( sourcePixel( imageA, iL ) );
	return *this;
}

eim_Image& eim_FloatImage::operator*=( const eim_Image& imageA )
{
	checkOperand( *this, imageA, text( T_MUL_SIZE ), text( T_MUL_TYPE ), floatArithG );
	for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] *= toFloat( sourcePixel( imageA, iL ) );
	return *this;
}

eim_Image& eim_FloatImage::operator*=( float factorA )
{
	for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] *= factorA;
	return *this;
}

// An empty image prints a note and returns 0 instead of throwing, so the caller has to check
// size() if it must tell this from a real 0.
float eim_FloatImage::max() const
{
	if( sizeE == 0 )
	{
		ert_print( "max: image is empty" );
		return 0.0f;
	}
	float rL = dataE[ 0 ];
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( !( rL > dataE[ iL ] ) ) rL = dataE[ iL ];
	return rL;
}

float eim_FloatImage::min() const
{
	if( sizeE == 0 )
	{
		ert_print( "min: image is empty" );
		return 0.0f;
	}
	float rL = dataE[ 0 ];
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( !( rL < dataE[ iL ] ) ) rL = dataE[ iL ];
	return rL;
}

// ---------------------------------------------------------------------------
// int32 image

const ebs_ClassId& eim_IntImage::classId() const { return eim_cid( eim_IntImage_ID ); }
const char* eim_IntImage::text( int32 whichA ) const { return intTextsG[ whichA ]; }

namespace
{
	const int32 intTypesG[] = { 1, 2, 10, 0 };
}

eim_Image& eim_IntImage::operator=( const eim_Image& imageA )
{
	if( &imageA == this ) return *this;
	if( !accepts( intTypesG, imageA.type() ) ) throw ert_Error( "%s", text( T_ASSIGN ) );
	convertAll( *this, imageA );
	return *this;
}

bool eim_IntImage::operator==( const eim_Image& imageA ) const
{
	if( !eim_Image::operator==( imageA ) || imageA.width() != widthE || imageA.height() != heightE ) return false;
	// Integers have one bit pattern per value, so comparing memory is exact. The test for size 0
	// keeps a possibly null dataE away from memcmp, which does not allow null pointers even for
	// length 0.
	return sizeE == 0 || memcmp( dataE, static_cast< const eim_IntImage& >( imageA ).data(), size_t( sizeE ) * 4 ) == 0;
}

eim_Image& eim_IntImage::operator+=( const eim_Image& imageA )
{
	checkOperand( *this, imageA, text( T_ADD_SIZE ), text( T_ADD_TYPE ), intTypesG );
	// Computed as unsigned because signed overflow is undefined. The result wraps: 2147483647 + 1
	// gives -2147483648.
	for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] = int32( uint32( dataE[ iL ] ) + uint32( toInt( sourcePixel( imageA, iL ) ) ) );
	return *this;
}

eim_Image& eim_IntImage::operator-=( const eim_Image& imageA )
{
	checkOperand( *this, imageA, text( T_SUB_SIZE ), text( T_SUB_TYPE ), intTypesG );
	for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] = int32( uint32( dataE[ iL ] ) - uint32( toInt( sourcePixel( imageA, iL ) ) ) );
	return *this;
}

eim_Image& eim_IntImage::operator*=( const eim_Image& imageA )
{
	checkOperand( *this, imageA, text( T_MUL_SIZE ), text( T_MUL_TYPE ), intTypesG );
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		Src sL = sourcePixel( imageA, iL );
		// The float factor is applied before truncating: 7 * 0.5 gives 3, whereas converting the
		// factor first would give 0. This branch saturates, while the integer product in the other
		// one keeps its low 32 bits.
		if( sL.kindE == 2 ) dataE[ iL ] = eim_trunc32( float( dataE[ iL ] ) * sL.fE );
		else dataE[ iL ] = int32( uint32( dataE[ iL ] ) * uint32( sL.iE ) );
	}
	return *this;
}

// ---------------------------------------------------------------------------
// int16 image

const ebs_ClassId& eim_ShortImage::classId() const { return eim_cid( eim_ShortImage_ID ); }
const char* eim_ShortImage::text( int32 whichA ) const { return shortTextsG[ whichA ]; }

namespace
{
	const int32 shortArithG[] = { 1, 2, 10, 11, 0 };
}

eim_Image& eim_ShortImage::operator=( const eim_Image& imageA )
{
	static const int32 typesL[] = { 1, 2, 3, 6, 9, 10, 11, 0 };
	if( &imageA == this ) return *this;
	if( !accepts( typesL, imageA.type() ) ) throw ert_Error( "%s", text( T_ASSIGN ) );
	// colour images give their luminance through the imports, whose map is the identity for this range
	if( imageA.type() == 6 ) return import( static_cast< const eim_RGBByteImage& >( imageA ), 4, -32767.0f, 32767.0f );
	if( imageA.type() == 9 ) return import( static_cast< const eim_SegmLCByteImage& >( imageA ), -32767.0f, 32767.0f );
	// Reached with types 1, 2, 3, 10 and 11. Types 6 and 9 must have returned above, since
	// sourcePixel() has no case for them and would deliver 0 for every pixel.
	convertAll( *this, imageA );
	return *this;
}

bool eim_ShortImage::operator==( const eim_Image& imageA ) const
{
	if( !eim_Image::operator==( imageA ) || imageA.width() != widthE || imageA.height() != heightE ) return false;
	return sizeE == 0 || memcmp( dataE, static_cast< const eim_ShortImage& >( imageA ).data(), size_t( sizeE ) * 2 ) == 0;
}

eim_Image& eim_ShortImage::operator+=( const eim_Image& imageA )
{
	checkOperand( *this, imageA, text( T_ADD_SIZE ), text( T_ADD_TYPE ), shortArithG );
	// The sum is formed in int32, where two int16 values cannot overflow, and then wraps: 32767 +
	// 1 gives -32768.
	for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] = low16( int32( dataE[ iL ] ) + toShort( sourcePixel( imageA, iL ) ) );
	return *this;
}

eim_Image& eim_ShortImage::operator-=( const eim_Image& imageA )
{
	checkOperand( *this, imageA, text( T_SUB_SIZE ), text( T_SUB_TYPE ), shortArithG );
	for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] = low16( int32( dataE[ iL ] ) - toShort( sourcePixel( imageA, iL ) ) );
	return *this;
}

eim_Image& eim_ShortImage::operator*=( const eim_Image& imageA )
{
	checkOperand( *this, imageA, text( T_MUL_SIZE ), text( T_MUL_TYPE ), shortArithG );
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		Src sL = sourcePixel( imageA, iL );
		if( sL.kindE == 2 ) dataE[ iL ] = low16( eim_trunc32( float( dataE[ iL ] ) * sL.fE ) );
		else dataE[ iL ] = low16( int32( uint32( int32( dataE[ iL ] ) ) * uint32( toShort( sL ) ) ) );
	}
	return *this;
}

// ---------------------------------------------------------------------------
// complex image

const ebs_ClassId& eim_ComplexImage::classId() const { return eim_cid( eim_ComplexImage_ID ); }
const char* eim_ComplexImage::text( int32 whichA ) const { return complexTextsG[ whichA ]; }

namespace
{
	const int32 complexTypesG[] = { 1, 2, 3, 4, 0 };
	const int32 complexAddG[] = { 1, 3, 4, 0 };
}

eim_Image& eim_ComplexImage::operator=( const eim_Image& imageA )
{
	if( &imageA == this ) return *this;
	if( !accepts( complexTypesG, imageA.type() ) ) throw ert_Error( "%s", text( T_ASSIGN ) );
	convertAll( *this, imageA );
	return *this;
}

bool eim_ComplexImage::operator==( const eim_Image& imageA ) const
{
	if( !eim_Image::operator==( imageA ) || imageA.width() != widthE || imageA.height() != heightE ) return false;
	const ebs_Complex* oL = static_cast< const eim_ComplexImage& >( imageA ).data();
	// Real and imaginary parts are compared separately through egc_floatEqual() instead of by bit
	// pattern, unlike in the integer images.
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( !egc_floatEqual( dataE[ iL ].re, oL[ iL ].re ) || !egc_floatEqual( dataE[ iL ].im, oL[ iL ].im ) ) return false;
	return true;
}

eim_Image& eim_ComplexImage::operator+=( const eim_Image& imageA )
{
	checkOperand( *this, imageA, text( T_ADD_SIZE ), text( T_ADD_TYPE ), complexAddG );
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		ebs_Complex cL = toComplex( sourcePixel( imageA, iL ) );
		dataE[ iL ].re += cL.re;
		dataE[ iL ].im += cL.im;
	}
	return *this;
}

// Adds one value to all pixels; there is no operand image and hence no size or type to check.
eim_Image& eim_ComplexImage::operator+=( const ebs_Complex& valueA )
{
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		dataE[ iL ].re += valueA.re;
		dataE[ iL ].im += valueA.im;
	}
	return *this;
}

eim_Image& eim_ComplexImage::operator-=( const eim_Image& imageA )
{
	checkOperand( *this, imageA, text( T_SUB_SIZE ), text( T_SUB_TYPE ), complexTypesG );
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		ebs_Complex cL = toComplex( sourcePixel( imageA, iL ) );
		dataE[ iL ].re -= cL.re;
		dataE[ iL ].im -= cL.im;
	}
	return *this;
}

eim_Image& eim_ComplexImage::operator*=( const eim_Image& imageA )
{
	checkOperand( *this, imageA, text( T_MUL_SIZE ), text( T_MUL_TYPE ), complexTypesG );
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		Src sL = sourcePixel( imageA, iL );
		ebs_Complex& pL = dataE[ iL ];
		// A real factor scales both parts directly. Sending it through the full product would add
		// terms with a zero imaginary part, and these turn into NaN when a pixel is infinite.
		if( sL.kindE == 2 )
		{
			pL.re *= sL.fE;
			pL.im *= sL.fE;
			continue;
		}
		ebs_Complex cL = toComplex( sL );
		// Both results are computed before either is stored, because imL still needs the old
		// pL.re. For example 1+2i times 3+4i gives re = 3 - 8 = -5 and im = 6 + 4 = 10.
		float reL = pL.re * cL.re - pL.im * cL.im;
		float imL = pL.im * cL.re + pL.re * cL.im;
		pL.re = reL;
		pL.im = imL;
	}
	return *this;
}

// ---------------------------------------------------------------------------
// magnitude/phase image

const ebs_ClassId& eim_AbsPhaseImage::classId() const { return eim_cid( eim_AbsPhaseImage_ID ); }
const char* eim_AbsPhaseImage::text( int32 whichA ) const { return absPhaseTextsG[ whichA ]; }

eim_Image& eim_AbsPhaseImage::operator=( const eim_Image& imageA )
{
	if( &imageA == this ) return *this;
	if( !accepts( complexTypesG, imageA.type() ) ) throw ert_Error( "%s", text( T_ASSIGN ) );
	convertAll( *this, imageA );
	return *this;
}

bool eim_AbsPhaseImage::operator==( const eim_Image& imageA ) const
{
	if( !eim_Image::operator==( imageA ) || imageA.width() != widthE || imageA.height() != heightE ) return false;
	const ebs_AbsPhase* oL = static_cast< const eim_AbsPhaseImage& >( imageA ).data();
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		if( !egc_floatEqual( dataE[ iL ].abs, oL[ iL ].abs ) ) return false;
		// Phases are cyclic, so the difference is reduced to 16 bits before the test. A raw
		// difference of 65533 becomes -3 and is accepted, as are all differences from -9 to 9.
		int32 dL = low16( int32( dataE[ iL ].phase.valueE ) - int32( oL[ iL ].phase.valueE ) );
		if( dL > 9 || dL < -9 ) return false;
	}
	return true;
}

eim_Image& eim_AbsPhaseImage::operator*=( const eim_Image& imageA )
{
	checkOperand( *this, imageA, text( T_MUL_SIZE ), text( T_MUL_TYPE ), complexTypesG );
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		ebs_AbsPhase cL = toAbsPhase( sourcePixel( imageA, iL ) );
		dataE[ iL ].abs *= cL.abs;
		// Multiplying in polar form multiplies the magnitudes and adds the phases. The sum wraps
		// at 65536, which is one full turn: 60000 + 10000 gives 4464.
		dataE[ iL ].phase.valueE = uint16( dataE[ iL ].phase.valueE + cL.phase.valueE );
	}
	return *this;
}

// ---------------------------------------------------------------------------

ets_IntRect eim_relativeSection( const ets_IntRect& rectA, const ets_FloatRect& relA )
{
	int32 wL = rectA.vecMax.x - rectA.vecMin.x, hL = rectA.vecMax.y - rectA.vecMin.y;
	// The far edge is measured back from vecMax, so the relative range 0 to 1 returns rectA
	// exactly. Truncation toward zero lets both edges fall outward for ranges inside 0 to 1: edges
	// 0 and 10 with 0.25 to 0.75 give 0 + 2 = 2 and 10 - 2 = 8.
	return ets_IntRect( int32( float( wL ) * relA.vecMin.x ) + rectA.vecMin.x, int32( float( hL ) * relA.vecMin.y ) + rectA.vecMin.y,
	                    int32( ( double( relA.vecMax.x ) - 1.0 ) * wL ) + rectA.vecMax.x, int32( ( double( relA.vecMax.y ) - 1.0 ) * hL ) + rectA.vecMax.y );
}

// Same calculation as for integer rectangles but without truncation: edges 0 and 10 with 0.25 to
// 0.75 give 2.5 and 7.5.
ets_FloatRect eim_relativeSection( const ets_FloatRect& rectA, const ets_FloatRect& relA )
{
	float wL = rectA.vecMax.x - rectA.vecMin.x, hL = rectA.vecMax.y - rectA.vecMin.y;
	return ets_FloatRect( rectA.vecMin.x + wL * relA.vecMin.x, rectA.vecMin.y + hL * relA.vecMin.y,
	                      rectA.vecMax.x + ( relA.vecMax.x - 1.0f ) * wL, rectA.vecMax.y + ( relA.vecMax.y - 1.0f ) * hL );
}

// ---------------------------------------------------------------------------
// scaling, rotation, warp and painting of the real-valued images

#include "eim_Resample.h"

namespace
{
	// Brings an interpolated value back to the pixel type. Both integer kinds drop the fraction;
	// int32 saturates, whereas int16 keeps the low 16 bits.
	template< class T > T fromFloat( float vA );
	template<> float fromFloat< float >( float vA ) { return vA; }
	template<> int32 fromFloat< int32 >( float vA ) { return eim_trunc32( vA ); }
	template<> int16 fromFloat< int16 >( float vA ) { return low16( eim_trunc32( vA ) ); }

	// the mean of a pixel pair of one halving step, across columns (rowsA false) or rows
	inline float pairMean( float aA, float bA, bool ) { return ( aA + bA ) * 0.5f; }
	// The division truncates toward zero, so the pair 1, 2 gives 1 and the pair -1, -2 gives -1.
	inline int32 pairMean( int32 aA, int32 bA, bool rowsA )
	{
		int32 sL = int32( uint32( aA ) + uint32( bA ) );
		return rowsA ? int32( float( sL ) / 2.0f ) : int32( double( sL ) / 2.0 );
	}
	// Adding 1 before the shift rounds a half upward, so the pair 1, 2 gives 2, unlike in the
	// int32 version. The sum is taken in int32 and cannot overflow.
	inline int16 pairMean( int16 aA, int16 bA, bool ) { return int16( ( int32( aA ) + int32( bA ) + 1 ) >> 1 ); }

	// Halves the width by averaging columns 2x and 2x + 1. An odd last column is dropped: width 5
	// gives 2, and column 4 has no influence. The destination must be another image than the
	// source, because it is resized first.
	template< class I > void halveColumns( const I& sA, I& dA )
	{
		int32 wL = sA.width() / 2, hL = sA.height();
		dA.size( wL, hL );
		for( int32 yL = 0; yL < hL; yL++ )
			for( int32 xL = 0; xL < wL; xL++ ) dA.pixel( xL, yL ) = pairMean( sA.pixel( 2 * xL, yL ), sA.pixel( 2 * xL + 1, yL ), false );
	}

	// Counterpart for the height, averaging rows 2y and 2y + 1 and dropping an odd last row. The
	// same need for two different images applies.
	template< class I > void halveRows( const I& sA, I& dA )
	{
		int32 wL = sA.width(), hL = sA.height() / 2;
		dA.size( wL, hL );
		for( int32 yL = 0; yL < hL; yL++ )
			for( int32 xL = 0; xL < wL; xL++ ) dA.pixel( xL, yL ) = pairMean( sA.pixel( xL, 2 * yL ), sA.pixel( xL, 2 * yL + 1 ), true );
	}

	// Scales a section in up to two stages: repeated halving while the section is larger than the
	// target, then bilinear interpolation for the rest. The section is first copied into the
	// scratch image, so imageA may be the image being written. The returned rectangle is sectionA
	// with its far edges moved in by the amounts that eim_halveAlternating() returns.
	template< class I, class T > ets_IntRect rescaleNumeric( I& thisA, eim_ImagePtr& workA, const eim_Image& imageA, const ets_IntRect& sectionA,
	                                                          int32 widthA, int32 heightA )
	{
		ets_IntRect resultL( sectionA );
		// An empty section still gives an image of the requested size, filled with the default
		// pixel value.
		if( sectionA.isEmpty() )
		{
			thisA.size( widthA, heightA );
			thisA.fill( T() );
			return resultL;
		}
		// If one target dimension is 0, both are set to 0.
		if( widthA == 0 || heightA == 0 )
		{
			thisA.size( 0, 0 );
			return resultL;
		}
		// The scratch image is kept between calls and replaced only when its type does not match,
		// which the cast on the next line depends on.
		if( workA.isNull() || workA->type() != thisA.type() ) workA.create( thisA.type() );
		I& workL = static_cast< I& >( *workA );
		workL.copy( imageA, sectionA );
		// Halving comes before interpolation because the latter blends just four neighbours per
		// target pixel and would skip source pixels in a strong reduction. Width and height are
		// treated independently, so one can shrink while the other grows. The result is taken from
		// workL afterwards.
		if( sectionA.width() > widthA ) resultL.vecMax.x -= eim_halveAlternating( thisA, workL, widthA, true, halveColumns< I > );
		if( sectionA.height() > heightA ) resultL.vecMax.y -= eim_halveAlternating( thisA, workL, heightA, false, halveRows< I > );
		// When no size difference is left, the pixels are taken over directly and interpolation is
		// avoided.
		if( workL.width() == widthA && workL.height() == heightA )
		{
			thisA = workL;
			return resultL;
		}
		int32 wL = workL.width(), hL = workL.height();
		thisA.size( widthA, heightA );
		eim_resampleGrid( widthA, heightA, wL, hL, [ & ]( int32 iL, int32 jL, int32 x0L, int32 x1L, float fxL, int32 y0L, int32 y1L, float fyL )
		{
			auto q = [ & ]( int32 xA, int32 yA ) { return float( workL.pixel( xA, yA ) ); };
			// Blends two pixels along x in the rows y1L and y0L, then the two results along y.
			// With fxL = 0.25 and fyL = 0 this is a quarter of the pixel at x1L plus three
			// quarters of the one at x0L, both in row y0L.
			float vL = ( fxL * q( x1L, y1L ) + ( 1.0f - fxL ) * q( x0L, y1L ) ) * fyL + ( fxL * q( x1L, y0L ) + ( 1.0f - fxL ) * q( x0L, y0L ) ) * ( 1.0f - fyL );
			thisA.pixel( iL, jL ) = fromFloat< T >( vL );
		} );
		return resultL;
	}

	// Rotates about xA, yA by running over the target pixels and fetching each from its position
	// in the source, so the result has no holes. The size stays the same, and positions beyond an
	// edge continue at the opposite edge. clampA decides whether a centre outside the image is
	// moved to the edge or refused.
	template< class I, class T > void rotateNumeric( I& thisA, const eim_Image& imageA, float angleA, int32 xA, int32 yA, bool clampA, const char* typeTextA )
	{
		if( imageA.type() != thisA.type() ) throw ert_Error( "%s", typeTextA );
		int32 wL = imageA.width(), hL = imageA.height();
		if( clampA )
		{
			xA = clampi( xA, 0, wL - 1 );
			yA = clampi( yA, 0, hL - 1 );
		}
		else if( xA < 0 || xA > wL || yA < 0 || yA > hL )
			throw ert_NotImplementedError( "rotate: rotation center not within image : not implemented " );
		I copyL;
		const I* srcL = &static_cast< const I& >( imageA );
		// Rotating an image into itself needs a copy, as pixels already written would otherwise be
		// read again as source.
		if( srcL == &thisA )
		{
			copyL = *srcL;
			srcL = &copyL;
		}
		thisA.size( wL, hL );
		// Must come before the loops and the fmod calls; it also makes the clamped centre of an
		// empty image irrelevant.
		if( thisA.size() == 0 ) return;
		float cL = float( std::cos( double( angleA ) ) ), sL = float( std::sin( double( angleA ) ) );
		float cxL = float( xA ), cyL = float( yA );
		for( int32 yL = 0; yL < hL; yL++ )
			for( int32 xL = 0; xL < wL; xL++ )
			{
				// This is cx + c * (x - cx) - s * (y - cy) with the constant part gathered in
				// front, so the centre maps onto itself. The angle is in radians. For a quarter
				// turn about 2, 2 the target pixel 3, 2 is read from 2, 3.
				float xsL = ( sL * cyL + ( 1.0f - cL ) * cxL ) - sL * float( yL ) + cL * float( xL );
				float ysL = ( ( 1.0f - cL ) * cyL - sL * cxL ) + cL * float( yL ) + sL * float( xL );
				// fmod keeps the sign of its argument, hence the correction that follows: with
				// width 8, -1.5 becomes 6.5.
				xsL = std::fmod( xsL, float( wL ) );
				if( xsL < 0.0f ) xsL += float( wL );
				ysL = std::fmod( ysL, float( hL ) );
				if( ysL < 0.0f ) ysL += float( hL );
				// Adding the width to a tiny negative value can round to the width itself. The
				// minimum then keeps the index inside, the fraction becomes 1, and the blend takes
				// the wrapped neighbour in column 0.
				int32 ixL = std::min( int32( xsL ), wL - 1 ), iyL = std::min( int32( ysL ), hL - 1 );
				float fxL = xsL - float( ixL ), fyL = ysL - float( iyL );
				// The right and lower neighbours wrap as well, so the last column blends with the
				// first.
				int32 ix1L = ( ixL + 1 ) % wL, iy1L = ( iyL + 1 ) % hL;
				auto p = [ & ]( int32 aA, int32 bA ) { return float( srcL->pixel( aA, bA ) ); };
				float b1L = fxL * p( ix1L, iy1L ) + ( 1.0f - fxL ) * p( ixL, iy1L );
				float b0L = fxL * p( ix1L, iyL ) + ( 1.0f - fxL ) * p( ixL, iyL );
				float vL = fyL * b1L + ( 1.0f - fyL ) * b0L;
				// The integer kinds form the last sum in double and round once to float. As
				// fromFloat() truncates afterwards, a difference in the last bit can change a
				// pixel by 1.
				if( !clampA ) vL = float( double( fyL * b1L ) + double( 1.0f - fyL ) * double( b0L ) );
				thisA.pixel( xL, yL ) = fromFloat< T >( vL );
			}
	}
}

ets_IntRect eim_FloatImage::rescale( const eim_Image& imageA, const ets_IntRect& sectionA, int32 widthA, int32 heightA )
{
	return rescaleNumeric< eim_FloatImage, float >( *this, workImageE, imageA, sectionA, widthA, heightA );
}

ets_IntRect eim_IntImage::rescale( const eim_Image& imageA, const ets_IntRect& sectionA, int32 widthA, int32 heightA )
{
	return rescaleNumeric< eim_IntImage, int32 >( *this, workImageE, imageA, sectionA, widthA, heightA );
}

ets_IntRect eim_ShortImage::rescale( const eim_Image& imageA, const ets_IntRect& sectionA, int32 widthA, int32 heightA )
{
	return rescaleNumeric< eim_ShortImage, int16 >( *this, workImageE, imageA, sectionA, widthA, heightA );
}

// Passes true for clampA, so a centre outside the image is moved to the nearest edge pixel; the
// int32 and int16 versions pass false and throw.
void eim_FloatImage::rotate( const eim_Image& imageA, float angleA, int32 xA, int32 yA )
{
	rotateNumeric< eim_FloatImage, float >( *this, imageA, angleA, xA, yA, true, "rotate: only eim_FloatImage allowed as first argument" );
}

void eim_IntImage::rotate( const eim_Image& imageA, float angleA, int32 xA, int32 yA )
{
	rotateNumeric< eim_IntImage, int32 >( *this, imageA, angleA, xA, yA, false, "rotate: only eim_IntImage allowed as first argument" );
}

void eim_ShortImage::rotate( const eim_Image& imageA, float angleA, int32 xA, int32 yA )
{
	rotateNumeric< eim_ShortImage, int16 >( *this, imageA, angleA, xA, yA, false, "rotate: only eim_ShortImage allowed as first argument" );
}

// Applies altA as the map from source to target. Every target pixel is traced back through the
// inverse and interpolated from four source pixels, with the border pixels repeated outside the
// source.
void eim_FloatImage::warp( const eim_Image& imageA, const ets_Float2DAlt& altA, int32 widthA, int32 heightA )
{
	if( !imageA.isKindOf( eim_cid( eim_FloatImage_ID ) ) ) throw ert_Error( "warp: only eim_FloatImage allowed as first argument" );
	eim_FloatImage copyL;
	const eim_FloatImage* srcL = &static_cast< const eim_FloatImage& >( imageA );
	if( srcL == this )
	{
		copyL = *srcL;
		srcL = &copyL;
	}
	// Comes after the copy above, since for an image warped into itself the resize would spoil the
	// source. An empty source gives an image of the requested size filled with 0.
	size( widthA, heightA );
	int32 wL = srcL->width(), hL = srcL->height();
	if( wL == 0 || hL == 0 )
	{
		fill( 0.0f );
		return;
	}
	ets_Float2DAlt invL( altA );
	invL.invert();
	const ets_Float2DMat& mL = invL.mat;
	auto p = [ & ]( int32 xA, int32 yA ) { return srcL->pixel( xA, yA ); };
	for( int32 yL = 0; yL < heightA; yL++ )
	{
		// The source position is computed afresh for each row and then advanced by the first
		// matrix column per pixel, so rounding errors add up along one row only.
		float xsL = invL.vec.x + mL.a12 * float( yL ), ysL = invL.vec.y + mL.a22 * float( yL );
		for( int32 xL = 0; xL < widthA; xL++, xsL += mL.a11, ysL += mL.a21 )
		{
			// Subtracting nearly one half before rounding to nearest acts as floor: 2.3 gives 2,
			// 2.0 gives 2 and -0.2 gives -1. The source positions have to fit into int16.
			int32 ixL = int16( lrintf( float( double( xsL ) - 0.49999 ) ) ), iyL = int16( lrintf( float( double( ysL ) - 0.49999 ) ) );
			float fxL = xsL - float( ixL ), fyL = ysL - float( iyL );
			float vL;
			// Outside the rows that have a lower neighbour, one border row is used and blended
			// along x alone; beyond its ends the corner pixel is taken. The last row belongs here
			// because iyL + 1 would leave the image.
			if( iyL < 0 || iyL >= hL - 1 )
			{
				int32 rL = iyL < 0 ? 0 : hL - 1;
				if( ixL < 0 ) vL = p( 0, rL );
				else if( ixL < wL - 1 ) vL = fxL * p( ixL + 1, rL ) + ( 1.0f - fxL ) * p( ixL, rL );
				else vL = p( wL - 1, rL );
			}
			else if( ixL < 0 || ixL >= wL - 1 )
			{
				// The row is inside but there is no column pair, so the border column is blended
				// along y alone.
				int32 cL = ixL < 0 ? 0 : wL - 1;
				vL = fyL * p( cL, iyL + 1 ) + ( 1.0f - fyL ) * p( cL, iyL );
			}
			else
				vL = ( fxL * p( ixL + 1, iyL + 1 ) + ( 1.0f - fxL ) * p( ixL, iyL + 1 ) ) * fyL + ( fxL * p( ixL + 1, iyL ) + ( 1.0f - fxL ) * p( ixL, iyL ) ) * ( 1.0f - fyL );
			pixel( xL, yL ) = vL;
		}
	}
}

// Stretches the image's own value range to 0 to 255 and paints the resulting byte image. With a
// range of -1 to 3 the value 1 gives 2 * 255 / 4 = 127.5 and is stored as 127.
void eim_FloatImage::paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const
{
	float loL = min();
	float hiL = max();
	if( sizeE == 0 ) return;
	float rL = hiL - loL;
	// A constant image would otherwise divide 0 by 0; with a range of 1 all its pixels become 0.
	if( rL == 0.0f ) rL = 1.0f;
	eim_ByteImage byteL( widthE, heightE, false );
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		float vL = ( dataE[ iL ] - loL ) * 255.0f / rL;
		// The comparison is false for NaN, so such a value gives 0 and does not reach the integer
		// conversion.
		byteL.data()[ iL ] = vL > 0.0f ? uint8( uint32( vL ) ) : 0;
	}
	byteL.paint( graphicsA, xA, yA );
}

void eim_FloatImage::paint( const egr_Graphics&, int32, int32, int32, int32 ) const
{
	throw ert_NotImplementedError( "eim_FloatImage::paint( egr_Graphics& graphicsA, int32, int32,int32, int32 ) not implemented" );
}

// Uses the fixed limits 0 and 255 for the conversion, so brightness stays comparable between
// images, unlike the float version, which adapts to the contents.
void eim_ShortImage::paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const
{
	if( sizeE == 0 ) return;
	eim_ByteImage byteL;
	byteL.import( *this, 0.0f, 255.0f );
	byteL.paint( graphicsA, xA, yA );
}

// Scales into a temporary image and paints that one unscaled; this image remains unchanged.
void eim_ShortImage::paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const
{
	if( sizeE == 0 ) return;
	eim_ShortImage tmpL;
	tmpL.rescale( *this, widthA, heightA );
	tmpL.paint( graphicsA, xA, yA );
}

// ---------------------------------------------------------------------------
// scaled imports into int16 images: t( v ) = 65534 / ( max - min ) * ( v - ( min + max ) / 2 )

namespace
{
	// Maps minA to -32767 and maxA to 32767, with the middle of the range at 0. For 0 to 255 the
	// factor is about 256.996 and the middle 127.5. The two limits must differ, since their
	// difference is the divisor.
	struct ShortMap
	{
		float factorE, midE;
		ShortMap( float minA, float maxA ) : factorE( 65534.0f / ( maxA - minA ) ), midE( ( minA + maxA ) * 0.5f ) {}
		float operator()( float vA ) const { return factorE * ( vA - midE ); }
	};
	// Rounds down, so -2.5 gives -3 where plain truncation gives -2. Results beyond int16 wrap:
	// with limits 0 and 255 an input of 300 maps to 44331 and is stored as -21205.
	inline int16 floor16( float vA ) { return low16( eim_trunc32( float( std::floor( double( vA ) ) ) ) ); }
}

// Takes one real quantity from each complex pixel: typeA 1 is the real part, 2 the imaginary part
// and 3 the magnitude. For magnitude/phase sources the first two are computed from the phase.
eim_ShortImage& eim_ShortImage::import( const eim_Image& imageA, ebs_CmplConvType typeA, float minA, float maxA )
{
	const char* sigL = "eim_ShortImage& eim_ShortImage::import( const eim_Image& imageA, ebs_CmplConvType typeA, float minA, float maxA )";
	if( imageA.type() != 3 && imageA.type() != 4 ) throw ert_Error( "%s: only complex valued images allowed", sigL );
	size( imageA.width(), imageA.height() );
	// Tested after the resize, so an exception here leaves the image with its new size.
	if( typeA < 1 || typeA > 3 ) throw ert_Error( "%s: wrong conversion type", sigL );
	ShortMap tL( minA, maxA );
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		if( imageA.type() == 3 )
		{
			const ebs_Complex& zL = static_cast< const eim_ComplexImage& >( imageA ).data()[ iL ];
			// Truncates toward zero, while the magnitude/phase branch below rounds down; negative
			// results with a fraction can thus differ by 1 between the two sources.
			dataE[ iL ] = low16( eim_trunc32( tL( typeA == 1 ? zL.re : typeA == 2 ? zL.im : zL.abs() ) ) );
		}
		else
		{
			const ebs_AbsPhase& aL = static_cast< const eim_AbsPhaseImage& >( imageA ).data()[ iL ];
			dataE[ iL ] = floor16( tL( typeA == 1 ? aL.abs * aL.phase.cos() : typeA == 2 ? aL.abs * aL.phase.sin() : aL.abs ) );
		}
	}
	return *this;
}

eim_ShortImage& eim_ShortImage::import( const eim_RGBByteImage& imageA, int32 channelA, float minA, float maxA )
{
	size( imageA.widthE, imageA.heightE );
	if( channelA < 1 || channelA > 4 ) return *this; // no such channel: the pixels stay as they are
	ShortMap tL( minA, maxA );
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		const ebs_RGBByte& cL = imageA.data()[ iL ];
		// Channels 1, 2 and 3 are blue, green and red in this order, and 4 is the luminance from
		// eim_rgbToY(). Assignment from a type 6 image uses channel 4.
		int32 vL = channelA == 1 ? cL.b : channelA == 2 ? cL.g : channelA == 3 ? cL.r : eim_rgbToY( cL.r, cL.g, cL.b );
		dataE[ iL ] = floor16( tL( float( vL ) ) );
	}
	return *this;
}

// Uses the luminance plane alone and takes the size from it; colour and segment data have no
// influence on the result.
eim_ShortImage& eim_ShortImage::import( const eim_SegmLCByteImage& imageA, float minA, float maxA )
{
	const eim_ByteImage& yL = imageA.yImage();
	size( yL.width(), yL.height() );
	ShortMap tL( minA, maxA );
	for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] = floor16( tL( float( yL.data()[ iL ] ) ) );
	return *this;
}
