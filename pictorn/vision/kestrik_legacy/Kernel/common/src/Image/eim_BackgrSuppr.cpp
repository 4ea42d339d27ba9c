/*
 * Fades pixels towards an average background grey: a pixel p of weight g becomes (1 - g) * average
 * + g * p, and g shrinks by a constant factor per pixel of distance. The suppress overloads treat
 * a ring along the image border, the surroundings of a rectangle or the outside of a polygon. They
 * copy the source into the destination, measure the average on that copy and then fade it. The
 * border form of the averaging reads the width and height that suppress records, so suppress has
 * to set them first. Streams carry just the factor and the averaging type.
 */
#include "eim_BackgrSuppr.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include "eim_ByteImage.h"
#include "eim_Init.h"
#include "eim_NumImages.h"
#include "ebs_Scalars.h"
#include "ert_Functions.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// The names stand in the order of the enum's values, 0 and 1, so a further averaging type
	// needs its name at the matching position.
	const char* const avgNamesG[ 2 ] = { "PixelAvgBackground", "PixelAvgNodes" };
}

constexpr ebs_EnumNames< eim_PixelAvgType > ebs_EnumText< eim_PixelAvgType >::namesS( avgNamesG, 0,
	"const ebs_String& operator>>( const ebs_String& stringA, eim_PixelAvgType& pixelAvgTypeA ): could not parse '%s'",
	"ebs_String& operator<<( ebs_String& stringA, eim_PixelAvgType pixelAvgTypeA ): undefined pixel average type" );

ebs_String eim_pixelAvgTypeName( eim_PixelAvgType pixelAvgTypeA ) { return ebs_enumName( pixelAvgTypeA ); }

// ---------------------------------------------------------------------------

const ebs_ClassId& eim_BackgrSuppr::classId() const { return eim_cid( eim_BackgrSuppr_ID ); }

double eim_BackgrSuppr::toneDecFactor()
{
	throw ert_NotImplementedError( "double eim_BackgrSuppr::toneDecFactor(): not implemented" );
}

// Default for a suppressor without an adjustable factor: the call throws instead of being silently
// ignored.
void eim_BackgrSuppr::toneDecFactor( double )
{
	throw ert_NotImplementedError( "void eim_BackgrSuppr::toneDecFactor( double ): not implemented" );
}

// logResidualE is the natural logarithm of 0.1. With the default factor 0.8 the suppression
// distance is -2.3026 / -0.2231, about 10.3 pixels. The size stays 0 by 0 until a suppress call
// records that of its image.
eim_ToneDownBckSpp::eim_ToneDownBckSpp()
	: toneDecFactorE( 0.8 ), pixelAvgTypeE( PixelAvgBackground ), logResidualE( -2.302585092994046 ), toleranceE( 0.1 ),
	  avgGrayValueE( 0.0 ), widthE( 0 ), heightE( 0 )
{
}

const ebs_ClassId& eim_ToneDownBckSpp::classId() const { return eim_cid( eim_ToneDownBckSpp_ID ); }

// Takes over the factor and the averaging type and nothing else. The two const members hold the
// same values in every object, and the last average and image size belong to the object that
// measured them.
ebs_Object& eim_ToneDownBckSpp::operator=( const ebs_Object& objectA )
{
	// The static_cast below relies on this test; objects of derived classes pass it too.
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& eim_ToneDownBckSpp::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'",
		                 objectA.classId().nameE, classId().nameE );
	const eim_ToneDownBckSpp& oL = static_cast< const eim_ToneDownBckSpp& >( objectA );
	toneDecFactorE = oL.toneDecFactorE;
	pixelAvgTypeE = oL.pixelAvgTypeE;
	return *this;
}

// Writes the base part, version 100 and the two settings, in text form with labels. The labels and
// their order must match the expect calls in read, and the binary form is a double followed by an
// int32.
esm_OutStream& eim_ToneDownBckSpp::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_Version( 100 ).write( outA );
	if( outA.isText() )
	{
		outA.write( "tone decrease factor per pixel = " ).write( toneDecFactorE );
		outA.write( "\npixel average type = " ) << pixelAvgTypeE;
		outA.write( "\n" );
		return outA;
	}
	outA.write( toneDecFactorE ).write( int32( pixelAvgTypeE ) );
	return outA;
}

namespace
{
	/** a pixel's own weight falls with the distance: the factor lies between 0 and 1, both excluded
	    (at 1 and beyond the suppression distance is infinite or negative, at 0 and below the weights are no weights) */
	void checkFactor( esm_InStream& inA, double factorA )
	{
		// Written as a negated range test so that a factor that is no number is refused as well;
		// every comparison with it is false.
		if( !( factorA > 0.0 && factorA < 1.0 ) )
			inA.error( "esm_InStream& eim_ToneDownBckSpp::read( esm_InStream& inA ): tone decrease factor per pixel %g is not between 0 and 1", factorA );
	}
}

// Mirror of write. When the stream does not announce this class or one derived from it, a message
// is printed and the object keeps its present settings.
esm_InStream& eim_ToneDownBckSpp::read( esm_InStream& inA )
{
	ebs_ClassId cidL = ebs_ClassId::detect( inA );
	if( cidL.idE == 0 || !cidL.isDerivedFrom( eim_ToneDownBckSpp_ID ) )
	{
		ert_print( "esm_InStream& eim_ToneDownBckSpp::read( esm_InStream& inA ): old format detected" );
		return inA;
	}
	ebs_Object::read( inA );
	ebs_Version versionL;
	versionL.read( inA );
	ebs_Version( 100 ).checkNewer( versionL, classId() );
	// The factor is read into a local and reaches the member after checkFactor has seen it.
	double factorL = toneDecFactorE;
	if( inA.isText() )
	{
		inA.expect( "tone decrease factor per pixel =" );
		inA.read( factorL );
		checkFactor( inA, factorL );
		inA.expect( "pixel average type =" );
		inA.skipWhite();
		inA >> pixelAvgTypeE;
		toneDecFactorE = factorL;
		return inA;
	}
	int32 typeL = 0;
	inA.read( factorL ).read( typeL );
	checkFactor( inA, factorL );
	toneDecFactorE = factorL;
	pixelAvgTypeE = eim_PixelAvgType( typeL );
	return inA;
}

namespace
{
	/** reads and writes the pixels of a byte or float image as doubles */
	struct Pixels
	{
		// pixelsOf sets one of the two pointers and get and fade branch on it. Both point into the
		// image's own storage, so the struct must not outlive the image or a resize of it.
		uint8* bytesE = nullptr;
		float* floatsE = nullptr;
		int32 widthE = 0;
		double get( int32 xA, int32 yA ) const
		{
			// The row offset is formed in 64 bits, as the product of row and width can exceed an
			// int32.
			int64 iL = int64( yA ) * widthE + xA;
			return bytesE != nullptr ? double( bytesE[ iL ] ) : double( floatsE[ iL ] );
		}
		/** the pixel faded with its own weight gA towards aA */
		void fade( int32 xA, int32 yA, double gA, double aA )
		{
			int64 iL = int64( yA ) * widthE + xA;
			// With weight 0.5, average 100 and pixel 201 this gives 150.5, stored as 150 in a byte
			// image and as 150.5 in a float image.
			double vL = ( 1.0 - gA ) * aA + gA * get( xA, yA );
			// The value is brought into the range of uint32 before the cast, because converting a
			// double outside that range is undefined. The cast to uint8 then keeps the low 8 bits,
			// so 300 would be stored as 44.
			if( bytesE != nullptr ) bytesE[ iL ] = uint8( !( vL > 0.0 ) ? 0u : ( vL >= 4294967295.0 ? 4294967295u : uint32( vL ) ) ); // no number: 0
			else floatsE[ iL ] = float( vL );
		}
	};

	// Returns false for types other than byte (1) and float (2), with both pointers still null.
	// The const_cast lets one struct serve sources and destinations; whether writing is allowed is
	// up to the caller.
	bool pixelsOf( const eim_Image& imageA, Pixels& pA )
	{
		pA.widthE = imageA.width();
		if( imageA.type() == 1 ) pA.bytesE = const_cast< uint8* >( static_cast< const eim_ByteImage& >( imageA ).data() );
		else if( imageA.type() == 2 ) pA.floatsE = const_cast< float* >( static_cast< const eim_FloatImage& >( imageA ).data() );
		else return false;
		return true;
	}

	/** (1 - gA) * aA + gA * pA, a pixel pA faded towards aA with its own weight gA. A weight above 1 (a pixel on
	    the inner side of an edge, far away) would make the two products cancel, or overflow into a sum of no
	    number: the same value is then taken as aA + gA * (pA - aA), aA itself when pA is aA. */
	double blend( double gA, double aA, double pA )
	{
		// Weight 3, average 100 and pixel 110 give 100 + 3 * 10 = 130 by the second form, the same
		// as -200 + 330 by the first. A weight that is no number takes the first form.
		if( !( gA > 1.0 ) ) return ( 1.0 - gA ) * aA + gA * pA;
		// With an infinite weight the product below would be infinity times zero, which is no
		// number.
		if( pA == aA ) return aA;
		return aA + gA * ( pA - aA );
	}

	// Turns the suppression distance into a whole pixel offset for sampling the average, at about
	// 0.7 of the distance and no more than wA. A distance of 10.3 gives 7.3 and so 7; with a ring
	// of 5 pixels it gives 5.
	int32 samplingDistance( double sA, int32 wA )
	{
		double dL = sA * 0.7071067811865476;
		// an undefined distance (a factor read as zero or below) samples at the border itself
		if( !( dL > 0.0 ) ) dL = 0.0;
		// The cap also catches an infinite distance and keeps the cast to int32 in range.
		if( dL > double( wA ) ) dL = double( wA );
		return int32( dL );
	}
}

// Averages a one pixel wide frame lying borderDistanceA inside the image border. Its position
// comes from widthE and heightE, not from imageA, so these must already describe this image. On 10
// by 10 pixels with distance 2 it takes columns 2 to 6 of rows 2 and 7 and rows 3 to 5 of columns
// 2 and 7, 16 samples.
double eim_ToneDownBckSpp::computeAvgBackgroundGrayValue( const eim_Image& imageA, int32 borderDistanceA ) const
{
	Pixels pL;
	if( !pixelsOf( imageA, pL ) )
		throw ert_Error( "void eim_ToneDownBckSpp::computeAvgBackgroundGrayValue( const eim_Image& imageA, int32 borderDistanceA ) const: unsupported image type \"%s\"",
		                 eim_imageTypeName( imageA.type() ).cStr() );
	int32 dL = borderDistanceA, wL = widthE, hL = heightE;
	double sumL = 0.0;
	int32 nL = 0;
	for( int32 xL = dL; xL <= wL - dL - 2; xL++, nL += 2 ) sumL += pL.get( xL, dL ) + pL.get( xL, hL - 1 - dL );
	for( int32 yL = dL + 1; yL <= hL - dL - 3; yL++, nL += 2 ) sumL += pL.get( dL, yL ) + pL.get( wL - 1 - dL, yL );
	// A frame without samples gives 0. The member is mutable, so this const method can keep the
	// result for later inspection.
	avgGrayValueE = nL > 0 ? sumL / nL : 0.0;
	return avgGrayValueE;
}

// Averages the outline of rectA shrunk by distanceA, each side clipped to the image by itself. For
// a rectangle from 10 to 30 and distance 7 the sides lie at 17 and 23, giving 4 * 7 = 28 samples;
// the corners belong to a row and a column and count twice.
double eim_ToneDownBckSpp::computeAvgBackgroundGrayValue( const eim_Image& imageA, const ets_IntRect& rectA, int32 distanceA ) const
{
	Pixels pL;
	if( !pixelsOf( imageA, pL ) )
		throw ert_Error( "void eim_ToneDownBckSpp::computeAvgBackgroundGrayValue( const eim_Image& imageA, const ets_IntRect& rectA, int32 distanceA ) const: unsupported image type \"%s\"",
		                 eim_imageTypeName( imageA.type() ).cStr() );
	int32 wL = imageA.width(), hL = imageA.height(), dL = distanceA;
	int32 x1L = rectA.vecMin.x + dL, y1L = rectA.vecMin.y + dL, x2L = rectA.vecMax.x - dL, y2L = rectA.vecMax.y - dL;
	double sumL = 0.0;
	int32 nL = 0;
	for( int32 rowL : { y1L, y2L } )
		if( rowL >= 0 && rowL < hL )
			for( int32 xL = std::max( x1L, 0 ); xL <= std::min( x2L, wL - 1 ); xL++, nL++ ) sumL += pL.get( xL, rowL );
	for( int32 colL : { x1L, x2L } )
		if( colL >= 0 && colL < wL )
			for( int32 yL = std::max( y1L, 0 ); yL <= std::min( y2L, hL - 1 ); yL++, nL++ ) sumL += pL.get( colL, yL );
	// No side of the shrunken rectangle touches the image, so the image's own outermost rows and
	// columns supply the average instead.
	if( nL == 0 )
	{
		for( int32 xL = 0; xL < wL; xL++, nL += 2 ) sumL += pL.get( xL, 0 ) + pL.get( xL, hL - 1 );
		for( int32 yL = 0; yL < hL; yL++, nL += 2 ) sumL += pL.get( 0, yL ) + pL.get( wL - 1, yL );
	}
	avgGrayValueE = nL > 0 ? sumL / nL : 0.0;
	return avgGrayValueE;
}

// Fades a ring of widthA pixels along the image border, at most half the image's width or height.
// The weight is factor^ring at the outermost pixels and rises inwards: with factor 0.5 and ring 3
// it is 0.125, 0.25 and 0.5, and the next pixel is left as it was.
void eim_ToneDownBckSpp::suppress( const eim_Image& srcImageA, int32 widthA, eim_Image& dstImageA )
{
	int32 wL = srcImageA.width(), hL = srcImageA.height();
	widthE = wL;
	heightE = hL;
	int32 ringL = std::min( widthA, std::min( wL / 2, hL / 2 ) );
	// The copy comes before the early return, so the destination equals the source even when there
	// is no ring to fade.
	if( &dstImageA != &srcImageA ) dstImageA = srcImageA;
	if( ringL <= 0 || srcImageA.size() == 0 ) return;
	double fL = toneDecFactorE;
	// The average has to be measured before the first fade, as the sampled frame can lie within
	// the ring.
	double aL = computeAvgBackgroundGrayValue( dstImageA, samplingDistance( suppressionDistance(), ringL ) );
	Pixels pL;
	if( !pixelsOf( dstImageA, pL ) )
		throw ert_Error( "eim_ToneDownBckSpp::suppress( const eim_Image& srcImageA, int32 widthA, eim_Image& dstImageA ): image type \"%s\" not supported",
		                 eim_imageTypeName( dstImageA.type() ).cStr() );
	double startL = std::pow( fL, double( ringL ) ), stepL = 1.0 / fL;
	double gL = startL;
	for( int32 iL = 0; iL < ringL; iL++, gL *= stepL )
		for( int32 xL = iL; xL <= wL - 1 - iL; xL++ )
		{
			pL.fade( xL, iL, gL, aL );
			if( hL - 1 - iL != iL ) pL.fade( xL, hL - 1 - iL, gL, aL );
		}
	// The loop above took the top and bottom rows between the diagonals. Here row yL stops at
	// column min( yL, hL - 1 - yL ), short of the diagonals, so that a pixel near a corner is
	// faded once and not twice.
	for( int32 yL = 0; yL < hL; yL++ )
	{
		double gcL = startL;
		for( int32 kL = 0; kL < std::min( yL, std::min( ringL, hL - 1 - yL ) ); kL++, gcL *= stepL )
		{
			pL.fade( kL, yL, gcL, aL );
			if( wL - 1 - kL != kL ) pL.fade( wL - 1 - kL, yL, gcL, aL );
		}
	}
}

// Leaves the inside of rectA, shrunk by the ring width, as it is and fades outwards from there up
// to the image edge, not just to the rectangle's border. With a ring of 3 and a rectangle starting
// at row 10, row 13 gets weight f, row 12 f * f, and so on up to row 0.
void eim_ToneDownBckSpp::suppress( const eim_Image& srcImageA, const ets_IntRect& rectA, int32 widthA, eim_Image& dstImageA )
{
	int32 wL = srcImageA.width(), hL = srcImageA.height();
	widthE = wL;
	heightE = hL;
	// Capped at half the rectangle so that the shrunken rectangle cannot turn inside out.
	int32 ringL = std::min( std::min( rectA.height() / 2, rectA.width() / 2 ), widthA );
	if( &dstImageA != &srcImageA ) dstImageA = srcImageA;
	if( ringL <= 0 || srcImageA.size() == 0 ) return;
	double fL = toneDecFactorE;
	double aL = computeAvgBackgroundGrayValue( dstImageA, rectA, samplingDistance( suppressionDistance(), ringL ) );
	Pixels pL;
	if( !pixelsOf( dstImageA, pL ) )
		throw ert_Error( "eim_ToneDownBckSpp::suppress( const eim_Image&, const ets_IntRect&, int32, eim_Image& ): image type \"%s\" not supported",
		                 eim_imageTypeName( dstImageA.type() ).cStr() );
	int32 x1L = rectA.vecMin.x + ringL, y1L = rectA.vecMin.y + ringL, x2L = rectA.vecMax.x - ringL, y2L = rectA.vecMax.y - ringL;
	// Rows, and columns in the next helper, may lie partly or wholly outside the image; they are
	// clipped here, while the loops below keep lowering the weight per step regardless.
	auto row = [ & ]( int32 yA, int32 xFromA, int32 xToA, double gA )
	{
		if( yA < 0 || yA >= hL ) return;
		for( int32 xL = std::max( xFromA, 0 ); xL <= std::min( xToA, wL - 1 ); xL++ ) pL.fade( xL, yA, gA, aL );
	};
	auto column = [ & ]( int32 xA, int32 yFromA, int32 yToA, double gA )
	{
		if( xA < 0 || xA >= wL ) return;
		for( int32 yL = std::max( yFromA, 0 ); yL <= std::min( yToA, hL - 1 ); yL++ ) pL.fade( xA, yL, gA, aL );
	};
	// walks outwards from the inner rectangle's border; the weight falls by the factor per step
	double gL = fL;
	for( int32 kL = 0; y1L - kL >= 0; kL++, gL *= fL ) row( y1L - kL, x1L - kL, x2L + kL, gL );
	gL = fL;
	// When the inner rectangle has shrunk to a single row, the loop above has already faded it at
	// step 0; the condition keeps it from being faded again.
	for( int32 kL = 0; y2L + kL < hL; kL++, gL *= fL ) if( y2L + kL != y1L - kL || kL > 0 ) row( y2L + kL, x1L - kL, x2L + kL, gL );
	gL = fL;
	// The columns start one row below the upper frame line and end one row above the lower one,
	// since the row loops have covered the corners.
	for( int32 kL = 0; x1L - kL >= 0; kL++, gL *= fL ) column( x1L - kL, y1L - kL + 1, y2L + kL - 1, gL );
	gL = fL;
	for( int32 kL = 0; x2L + kL < wL; kL++, gL *= fL ) if( x2L + kL != x1L - kL || kL > 0 ) column( x2L + kL, y1L - kL + 1, y2L + kL - 1, gL );
}

// In-place polygon form, for byte images only, because the temporary is a byte image. The result
// is built apart and written back through the const_cast, so the image passed as const does
// change.
void eim_ToneDownBckSpp::suppress( const eim_Image& srcImageA, const ets_IntPolygon& polygonA )
{
	if( srcImageA.type() != 1 )
		throw ert_Error( "void eim_ToneDownBckSpp::suppress( const eim_Image& srcImageA, const ets_IntPolygon& polygonA ): image type \"%s\" not supported",
		                 eim_imageTypeName( srcImageA.type() ).cStr() );
	eim_ByteImage tmpL;
	suppress( srcImageA, polygonA, tmpL );
	const_cast< eim_Image& >( srcImageA ) = tmpL;
}

namespace
{
	inline ets_Double2DVec dvec( const ets_Int2DVec& vA ) { return ets_Double2DVec( double( vA.x ), double( vA.y ) ); }
	// A zero vector, as two equal neighbouring vertices produce it, is returned unchanged instead
	// of being divided by zero.
	inline ets_Double2DVec unit( ets_Double2DVec vA )
	{
		double nL = vA.norm();
		if( nL > 0.0 ) vA *= 1.0 / nL;
		return vA;
	}
	// Turns a vector by a quarter: (1, 0) becomes (0, 1). For edges of the working polygon the
	// result points out of the polygon.
	inline ets_Double2DVec perp( const ets_Double2DVec& vA ) { return ets_Double2DVec( -vA.y, vA.x ); }
	// A line parameter at or above this bound is treated as no crossing.
	const double LARGEST_FLOAT = 3.4028234663852886e38;
}

// For the background type, one pixel is sampled per vertex, a suppression distance away along the
// normal of the edge arriving there. The normal points outwards only if the polygon has a negative
// shoelace sum, which suppress arranges. A vertex (20, 30) reached from (20, 10) is sampled at
// distance 10.3 in column 9, row 30.
double eim_ToneDownBckSpp::compAvgGrayValue( const eim_Image& imageA, const ets_IntPolygon& polygonA ) const
{
	Pixels pL;
	if( !pixelsOf( imageA, pL ) )
		throw ert_Error( "eim_ToneDownBckSpp::computeAvgBackgroundGrayValue( const eim_Image&, const ets_IntPolygon& ): image type \"%s\" not supported",
		                 eim_imageTypeName( imageA.type() ).cStr() );
	int32 nL = polygonA.size(), wL = imageA.width(), hL = imageA.height();
	double sumL = 0.0;
	if( pixelAvgTypeE == PixelAvgBackground )
	{
		double sL = suppressionDistance();
		for( int32 iL = 0; iL < nL; iL++ )
		{
			ets_Double2DVec qL = dvec( polygonA[ iL ] ), eL = qL - dvec( polygonA[ ( iL + nL - 1 ) % nL ] );
			ets_Double2DVec mL = unit( ets_Double2DVec( -eL.y, eL.x ) );
			// the distance may be infinite (a factor of 1) or undefined (one of zero or below): no step along an axis the
			// normal does not point along, and an undefined coordinate is taken as the first column (row)
			double xL = qL.x + ( mL.x != 0.0 ? sL * mL.x : 0.0 ), yL = qL.y + ( mL.y != 0.0 ? sL * mL.y : 0.0 );
			xL = !( xL > 0.0 ) ? 0.0 : ( xL >= wL ? wL - 1 : xL );
			yL = !( yL > 0.0 ) ? 0.0 : ( yL >= hL ? hL - 1 : yL );
			sumL += pL.get( int32( xL ), int32( yL ) );
		}
		avgGrayValueE = nL > 0 ? sumL * ( 1.0 / nL ) : 0.0;
		return avgGrayValueE;
	}
	if( pixelAvgTypeE == PixelAvgNodes )
	{
		// Vertices outside the image are left out and the sum is divided by those counted, not by
		// the polygon's size.
		int32 countL = 0;
		for( int32 iL = 0; iL < nL; iL++ )
		{
			const ets_Int2DVec& vL = polygonA[ iL ];
			if( vL.x >= 0 && vL.x < wL && vL.y >= 0 && vL.y < hL )
			{
				sumL += pL.get( vL.x, vL.y );
				countL++;
			}
		}
		avgGrayValueE = countL > 0 ? sumL / countL : 0.0;
		return avgGrayValueE;
	}
	throw ert_Error( "eim_ToneDownBckSpp::compAvgGrayValue( const eim_Image&, const ets_IntPolygon& ): cannot process pixel average type '%i'", int32( pixelAvgTypeE ) );
}

// Treats each edge by itself: the area outside it, between the lines bisecting the corners at its
// two ends, is filled row by row with weights of factor^distance from the edge. Pixels inside the
// polygon keep the copied values.
void eim_ToneDownBckSpp::suppress( const eim_Image& srcImageA, const ets_IntPolygon& polygonA, eim_Image& dstImageA )
{
	// The loop below reads source pixels while it writes destination pixels, so one image in both
	// roles goes through the temporary of the in-place form.
	if( &dstImageA == &srcImageA )
	{
		suppress( srcImageA, polygonA );
		return;
	}
	int32 wL = srcImageA.width(), hL = srcImageA.height();
	widthE = wL;
	heightE = hL;
	const ets_Line bordersL[ 4 ] =
	{
		ets_Line( ets_Double2DVec( 0, 0 ), ets_Double2DVec( 1, 0 ) ), ets_Line( ets_Double2DVec( 0, 0 ), ets_Double2DVec( 0, 1 ) ),
		ets_Line( ets_Double2DVec( 0, hL - 1 ), ets_Double2DVec( 1, 0 ) ), ets_Line( ets_Double2DVec( wL - 1, 0 ), ets_Double2DVec( 0, 1 ) ),
	};
	// the working polygon runs with a negative shoelace sum
	int32 nL = polygonA.size();
	// Twice the signed area, in 64 bits as products of coordinates are summed. The square (0,0),
	// (10,0), (10,10), (0,10) gives 200 and is therefore reversed; without that the normals would
	// point into the polygon.
	int64 areaL = 0;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const ets_Int2DVec &aL = polygonA[ iL ], &bL = polygonA[ ( iL + 1 ) % nL ];
		areaL += int64( aL.x ) * bL.y - int64( aL.y ) * bL.x;
	}
	ets_IntPolygon qL;
	qL.size( nL );
	for( int32 iL = 0; iL < nL; iL++ ) qL[ iL ] = areaL < 0 ? polygonA[ iL ] : polygonA[ nL - 1 - iL ];
	dstImageA = srcImageA;
	if( srcImageA.size() == 0 || nL == 0 ) return;
	double aL = compAvgGrayValue( dstImageA, qL );
	Pixels srcL, dstL;
	if( !pixelsOf( srcImageA, srcL ) || !pixelsOf( dstImageA, dstL ) ) return;
	double fL = toneDecFactorE;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		ets_Double2DVec pm1L = dvec( qL[ ( iL + nL - 1 ) % nL ] ), p0L = dvec( qL[ iL ] ), p1L = dvec( qL[ ( iL + 1 ) % nL ] ), p2L = dvec( qL[ ( iL + 2 ) % nL ] );
		ets_Double2DVec edgeL = p1L - p0L;
		double lenL = edgeL.norm();
		ets_Double2DVec eL = unit( edgeL ), uL = unit( p0L - pm1L ), vL = unit( p2L - p1L );
		// In order: the bisector leaving the edge's start, the edge itself, the bisector leaving
		// its end. typesL stores the index plus 1, so the values 1, 2 and 3 below name these
		// lines.
		ets_Line linesL[ 3 ] = { ets_Line( p0L, perp( uL + eL ) ), ets_Line( p0L, eL ), ets_Line( p1L, perp( eL + vL ) ) };
		// the two points where the three lines leave the image
		ets_Double2DVec pointsL[ 2 ];
		int32 typesL[ 2 ] = { 0, 0 };
		double paramsL[ 2 ] = { 0, 0 };
		int32 foundL = 0;
		for( int32 kL = 0; kL < 3 && foundL < 2; kL++ )
			for( int32 bL = 0; bL < 4 && foundL < 2; bL++ )
			{
				double tL = linesL[ kL ].intersect( bordersL[ bL ] );
				// The edge counts strictly between its ends, whereas the bisectors are rays that
				// start at a vertex.
				bool okL = kL == 1 ? ( tL > 0.0 && tL < lenL ) : ( tL >= 0.0 && tL < LARGEST_FLOAT );
				if( !okL ) continue;
				ets_Double2DVec ptL( linesL[ kL ].start.x + tL * linesL[ kL ].direction.x, linesL[ kL ].start.y + tL * linesL[ kL ].direction.y );
				int32 pxL = int32( ptL.x ), pyL = int32( ptL.y );
				if( pxL < 0 || pxL >= wL || pyL < 0 || pyL >= hL ) continue;
				bool firstOfLineL = true;
				// A line through an image corner meets two borders at nearly the same parameter;
				// it counts as one point, or the second slot would be taken by a duplicate.
				for( int32 jL = 0; jL < foundL; jL++ )
					if( typesL[ jL ] == kL + 1 && std::fabs( paramsL[ jL ] - tL ) <= toleranceE ) firstOfLineL = false;
				if( !firstOfLineL ) continue;
				pointsL[ foundL ] = ptL;
				typesL[ foundL ] = kL + 1;
				paramsL[ foundL ] = tL;
				foundL++;
			}
		if( foundL < 2 ) continue;
		int32 yMinL = int32( std::min( pointsL[ 0 ].y, pointsL[ 1 ].y ) ), yMaxL = int32( std::max( pointsL[ 0 ].y, pointsL[ 1 ].y ) );
		// Where the outline turns at a vertex, that vertex may lie above or below both border
		// points, so the row range is widened to include it.
		if( typesL[ 0 ] == 1 && ( typesL[ 1 ] == 2 || typesL[ 1 ] == 3 ) )
		{
			yMinL = std::min( yMinL, int32( p0L.y ) );
			yMaxL = std::max( yMaxL, int32( p0L.y ) );
		}
		if( ( typesL[ 0 ] == 1 || typesL[ 0 ] == 2 ) && typesL[ 1 ] == 3 )
		{
			yMinL = std::min( yMinL, int32( p1L.y ) );
			yMaxL = std::max( yMaxL, int32( p1L.y ) );
		}
		// The outline runs from the left border to the right one or back. Going right, the outside
		// lies below, so the rows continue to the last one; going left, it lies above and they
		// start at row 0.
		if( pointsL[ 0 ].x < toleranceE && pointsL[ 1 ].x > wL - 1 - toleranceE ) yMaxL = hL - 1;
		else if( pointsL[ 1 ].x < toleranceE && pointsL[ 0 ].x > wL - toleranceE ) yMinL = 0;
		ets_Double2DVec normalL = perp( eL );
		// Signed distance from the edge's line, positive on the outside.
		auto dist = [ & ]( double xA, double yA ) { return ( xA - p0L.x ) * normalL.x + ( yA - p0L.y ) * normalL.y; };
		for( int32 yL = std::max( yMinL, 0 ); yL <= std::min( yMaxL, hL - 1 ); yL++ )
		{
			ets_Line rowL( ets_Double2DVec( 0, yL ), ets_Double2DVec( 1, 0 ) );
			double xMinL = 0.0, xMaxL = wL - 1;
			auto crossing = [ & ]( const ets_Line& lA, double tA ) { return lA.start.x + tA * lA.direction.x; };
			if( typesL[ 0 ] == 1 )
			{
				double tL = linesL[ 0 ].intersect( rowL );
				if( tL >= -toleranceE && tL < LARGEST_FLOAT )
				{
					double xL = crossing( linesL[ 0 ], tL );
					// Each boundary line trims the row on one side, chosen by its vertical
					// direction. A start bisector heading up has the area on its left and limits
					// the right end; heading down it limits the left end.
					if( linesL[ 0 ].direction.y < 0.0 ) xMaxL = std::min( xMaxL, xL );
					else xMinL = std::max( 0.0, xL );
				}
			}
			if( ( typesL[ 0 ] == 1 || typesL[ 0 ] == 2 ) && ( typesL[ 1 ] == 2 || typesL[ 1 ] == 3 ) )
			{
				double tL = linesL[ 1 ].intersect( rowL );
				if( tL >= -toleranceE && tL <= lenL + toleranceE )
				{
					double xL = crossing( linesL[ 1 ], tL );
					if( linesL[ 1 ].direction.y <= 0.0 ) xMinL = std::max( xMinL, xL );
					else xMaxL = std::min( xMaxL, xL );
				}
			}
			if( typesL[ 1 ] == 3 )
			{
				double tL = linesL[ 2 ].intersect( rowL );
				if( tL >= -toleranceE && tL < LARGEST_FLOAT )
				{
					double xL = crossing( linesL[ 2 ], tL );
					if( linesL[ 2 ].direction.y <= 0.0 ) xMinL = std::max( xMinL, xL );
					else xMaxL = std::min( xMaxL, xL );
				}
			}
			int32 x0L = std::min( std::max( int32( xMinL ), 0 ), wL - 1 ), x1L = std::min( std::max( int32( xMaxL ), 0 ), wL - 1 );
			double d0L = dist( x0L, yL ), d1L = dist( x1L, yL );
			int32 spanL = x1L - x0L;
			// Truncating the left end to a whole column can land on the polygon's side of the
			// edge, where the distance is negative; the run then starts one column further on.
			if( d0L < 0.0 && x0L < x1L )
			{
				x0L++;
				d0L = dist( x0L, yL );
			}
			double stepL = spanL > 0 ? ( d1L - d0L ) / spanL : 0.0;
			// The distance changes linearly along a row, so the weight is carried on by one
			// multiplication per pixel instead of a power for each.
			double gL = std::pow( fL, d0L ), gStepL = std::pow( fL, stepL );
			for( int32 xL = x0L; xL <= x1L; xL++, gL *= gStepL )
			{
				// Reading from the source means that a pixel shared by the areas of two
				// neighbouring edges is computed afresh rather than faded twice.
				double vL = blend( gL, aL, srcL.get( xL, yL ) );
				dstL.fade( xL, yL, 0.0, vL ); // the destination takes the value computed from the source pixel
			}
		}
	}
}
