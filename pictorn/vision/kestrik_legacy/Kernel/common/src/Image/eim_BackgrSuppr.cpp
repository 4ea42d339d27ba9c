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
	const char* const avgNamesG[ 2 ] = { "PixelAvgBackground", "PixelAvgNodes" };
}

const ebs_String& operator>>( const ebs_String& stringA, eim_PixelAvgType& pixelAvgTypeA )
{
	pixelAvgTypeA = eim_PixelAvgType( eim_nameIndex( avgNamesG, 2, stringA.cStr(),
		"const ebs_String& operator>>( const ebs_String& stringA, eim_PixelAvgType& pixelAvgTypeA ): could not parse '%s'" ) );
	return stringA;
}

ebs_String& operator<<( ebs_String& stringA, eim_PixelAvgType pixelAvgTypeA )
{
	stringA = eim_indexName( avgNamesG, 2, pixelAvgTypeA,
		"ebs_String& operator<<( ebs_String& stringA, eim_PixelAvgType pixelAvgTypeA ): undefined pixel average type" );
	return stringA;
}

ebs_String eim_pixelAvgTypeName( eim_PixelAvgType pixelAvgTypeA )
{
	ebs_String sL;
	sL << pixelAvgTypeA;
	return sL;
}

esm_InStream& operator>>( esm_InStream& inA, eim_PixelAvgType& pixelAvgTypeA )
{
	ebs_String tokenL;
	tokenL.readToken( inA );
	tokenL >> pixelAvgTypeA;
	return inA;
}

esm_OutStream& operator<<( esm_OutStream& outA, eim_PixelAvgType pixelAvgTypeA )
{
	return outA.write( eim_pixelAvgTypeName( pixelAvgTypeA ).cStr() );
}

// ---------------------------------------------------------------------------

const ebs_ClassId& eim_BackgrSuppr::classId() const { return eim_cid( eim_BackgrSuppr_ID ); }

double eim_BackgrSuppr::toneDecFactor()
{
	throw ert_NotImplementedError( "double eim_BackgrSuppr::toneDecFactor(): not implemented" );
}

void eim_BackgrSuppr::toneDecFactor( double )
{
	throw ert_NotImplementedError( "void eim_BackgrSuppr::toneDecFactor( double ): not implemented" );
}

eim_ToneDownBckSpp::eim_ToneDownBckSpp()
	: toneDecFactorE( 0.8 ), pixelAvgTypeE( PixelAvgBackground ), logResidualE( -2.302585092994046 ), toleranceE( 0.1 ),
	  avgGrayValueE( 0.0 ), widthE( 0 ), heightE( 0 )
{
}

const ebs_ClassId& eim_ToneDownBckSpp::classId() const { return eim_cid( eim_ToneDownBckSpp_ID ); }

ebs_Object& eim_ToneDownBckSpp::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& eim_ToneDownBckSpp::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'",
		                 objectA.classId().nameE, classId().nameE );
	const eim_ToneDownBckSpp& oL = static_cast< const eim_ToneDownBckSpp& >( objectA );
	toneDecFactorE = oL.toneDecFactorE;
	pixelAvgTypeE = oL.pixelAvgTypeE;
	return *this;
}

esm_OutStream& eim_ToneDownBckSpp::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_Version( 100 ).write( outA );
	if( outA.isText() )
	{
		outA.write( "\ntone decrease factor per pixel = " ).write( toneDecFactorE );
		outA.write( "\npixel average type = " ) << pixelAvgTypeE;
		outA.write( "\n" );
		return outA;
	}
	outA.write( toneDecFactorE ).write( int32( pixelAvgTypeE ) );
	return outA;
}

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
	if( inA.isText() )
	{
		inA.expect( "tone decrease factor per pixel =" );
		inA.read( toneDecFactorE );
		inA.expect( "pixel average type =" );
		inA.skipWhite();
		inA >> pixelAvgTypeE;
		return inA;
	}
	int32 typeL = 0;
	inA.read( toneDecFactorE ).read( typeL );
	pixelAvgTypeE = eim_PixelAvgType( typeL );
	return inA;
}

namespace
{
	/** reads and writes the pixels of a byte or float image as doubles */
	struct Pixels
	{
		uint8* bytesE = nullptr;
		float* floatsE = nullptr;
		int32 widthE = 0;
		double get( int32 xA, int32 yA ) const
		{
			int64 iL = int64( yA ) * widthE + xA;
			return bytesE != nullptr ? double( bytesE[ iL ] ) : double( floatsE[ iL ] );
		}
		/** the pixel faded with its own weight gA towards aA */
		void fade( int32 xA, int32 yA, double gA, double aA )
		{
			int64 iL = int64( yA ) * widthE + xA;
			double vL = ( 1.0 - gA ) * aA + gA * get( xA, yA );
			if( bytesE != nullptr ) bytesE[ iL ] = uint8( vL <= 0.0 ? 0u : ( vL >= 4294967295.0 ? 4294967295u : uint32( vL ) ) );
			else floatsE[ iL ] = float( vL );
		}
	};

	bool pixelsOf( const eim_Image& imageA, Pixels& pA )
	{
		pA.widthE = imageA.width();
		if( imageA.type() == 1 ) pA.bytesE = const_cast< uint8* >( static_cast< const eim_ByteImage& >( imageA ).data() );
		else if( imageA.type() == 2 ) pA.floatsE = const_cast< float* >( static_cast< const eim_FloatImage& >( imageA ).data() );
		else return false;
		return true;
	}

	int32 samplingDistance( double sA, int32 wA )
	{
		double dL = sA * 0.7071067811865476;
		if( dL < 0.0 ) dL = 0.0;
		if( dL > double( wA ) ) dL = double( wA );
		return int32( dL );
	}
}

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
	avgGrayValueE = nL > 0 ? sumL / nL : 0.0;
	return avgGrayValueE;
}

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
	if( nL == 0 )
	{
		for( int32 xL = 0; xL < wL; xL++, nL += 2 ) sumL += pL.get( xL, 0 ) + pL.get( xL, hL - 1 );
		for( int32 yL = 0; yL < hL; yL++, nL += 2 ) sumL += pL.get( 0, yL ) + pL.get( wL - 1, yL );
	}
	avgGrayValueE = nL > 0 ? sumL / nL : 0.0;
	return avgGrayValueE;
}

void eim_ToneDownBckSpp::suppress( const eim_Image& srcImageA, int32 widthA, eim_Image& dstImageA )
{
	int32 wL = srcImageA.width(), hL = srcImageA.height();
	widthE = wL;
	heightE = hL;
	int32 ringL = std::min( widthA, std::min( wL / 2, hL / 2 ) );
	if( &dstImageA != &srcImageA ) dstImageA = srcImageA;
	if( ringL <= 0 || srcImageA.size() == 0 ) return;
	double fL = toneDecFactorE;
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

void eim_ToneDownBckSpp::suppress( const eim_Image& srcImageA, const ets_IntRect& rectA, int32 widthA, eim_Image& dstImageA )
{
	int32 wL = srcImageA.width(), hL = srcImageA.height();
	widthE = wL;
	heightE = hL;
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
	for( int32 kL = 0; y2L + kL < hL; kL++, gL *= fL ) if( y2L + kL != y1L - kL || kL > 0 ) row( y2L + kL, x1L - kL, x2L + kL, gL );
	gL = fL;
	for( int32 kL = 0; x1L - kL >= 0; kL++, gL *= fL ) column( x1L - kL, y1L - kL + 1, y2L + kL - 1, gL );
	gL = fL;
	for( int32 kL = 0; x2L + kL < wL; kL++, gL *= fL ) if( x2L + kL != x1L - kL || kL > 0 ) column( x2L + kL, y1L - kL + 1, y2L + kL - 1, gL );
}

void eim_ToneDownBckSpp::suppress( const eim_Image& srcImageA, const ets_IntPolygon& polygonA )
{
	if( srcImageA.type() != 1 )
		throw ert_Error( "void eim_ToneDownBckSpp::suppress( const eim_Image& srcImageA, const ets_IntPolygon& polygonA ): image type \"%s\" not supported",
		                 eim_imageTypeName( srcImageA.type() ).cStr() );
	eim_ByteImage tmpL;
	suppress( srcImageA, polygonA, tmpL );
	const_cast< eim_Image& >( srcImageA ) = tmpL;
}

void eim_ToneDownBckSpp::suppress( const eim_Image&, const ets_IntPolygon&, eim_Image& )
{
	throw ert_NotImplementedError( "void eim_ToneDownBckSpp::suppress( const eim_Image& srcImageA, const ets_IntPolygon& polygonA, eim_Image& dstImageA ): not implemented" );
}
