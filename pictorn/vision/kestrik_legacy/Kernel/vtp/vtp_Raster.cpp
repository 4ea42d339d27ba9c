/*
 * Turns screen triangles into pixels and then touches up the rows of the finished picture.
 * vtp_scanTriangle gets the covered columns of each row from vtp_scanSpans, works out the depth
 * along them and calls the pixel action where the depth test passes. The depth image is the state
 * shared between triangles, so vtp_initDepth has to run before the first one. vtp_postPass reads a
 * coverage mask that the caller filled during the scans, so it belongs after the last triangle.
 */
#include "vtp_Raster.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
	// Pixel k counts as covered when its centre k + 0.5 lies inside a span, so rounding the left
	// border gives the first column: 2.3 gives 2 (centre 2.5), 2.6 gives 3 (centre 3.5).
	int32 roundEven( float vA ) { return int32( std::lrintf( vA ) ); }

	float reciprocal( float vA ) { return vA != 0.0f ? 1.0f / vA : 0.0f; }

	ets_Float2DVec normalised( const ets_Float2DVec& vA )
	{
		const float lL = vA.x * vA.x + vA.y * vA.y;
		if( !( lL > 0.0f ) ) return vA;
		const float fL = 1.0f / std::sqrt( lL );
		return ets_Float2DVec( vA.x * fL, vA.y * fL );
	}

	/** the colour of a pixel as the floats the post-pass computes with (grey: one value) */
	struct Grey
	{
		typedef float Value;
		static Value get( const eim_ByteImage& iA, int32 kA ) { return float( iA.data()[ kA ] ); }
		static void put( eim_ByteImage& iA, int32 kA, Value vA ) { iA.data()[ kA ] = vtp_byte( vA ); }
		static Value background( const ebs_RGBByte& cA ) { return float( vtp_grey( cA ) ); }
	};

	struct Colour
	{
		struct Value
		{
			float r, g, b;
			Value operator+( const Value& vA ) const { return Value{ r + vA.r, g + vA.g, b + vA.b }; }
			Value operator-( const Value& vA ) const { return Value{ r - vA.r, g - vA.g, b - vA.b }; }
			Value operator*( float fA ) const { return Value{ r * fA, g * fA, b * fA }; }
		};
		static Value get( const eim_RGBByteImage& iA, int32 kA )
		{
			const ebs_RGBByte& cL = iA.data()[ kA ];
			return Value{ float( cL.r ), float( cL.g ), float( cL.b ) };
		}
		static void put( eim_RGBByteImage& iA, int32 kA, const Value& vA )
		{
			ebs_RGBByte& cL = iA.data()[ kA ];
			cL.r = vtp_byte( vA.r );
			cL.g = vtp_byte( vA.g );
			cL.b = vtp_byte( vA.b );
		}
		static Value background( const ebs_RGBByte& cA ) { return Value{ float( cA.r ), float( cA.g ), float( cA.b ) }; }
	};

	template< class P, class I > void postPassT( const vtp_PostPass& passA, const eim_ByteImage& maskA, I& imageA )
	{
		typedef typename P::Value V;
		const int32 wL = maskA.width();
		const int32 hL = std::min( maskA.height(), imageA.height() );
		if( imageA.width() != wL ) return;
		const V bgL = P::background( passA.background );
		for( int32 yL = 0; yL < hL; yL++ )
		{
			const uint8* mL = maskA.data() + yL * wL;
			const int32 rowL = yL * wL;
			if( passA.interpolateReversed )
				for( int32 sL = 0; sL < wL; )
				{
					if( mL[ sL ] != vtp_MASK_REVERSED )
					{
						sL++;
						continue;
					}
					int32 eL = sL;
					while( eL < wL && mL[ eL ] == vtp_MASK_REVERSED ) eL++;
					V clL = bgL, crL = bgL;
					// A run that touches one image border takes the pixel at its other end for
					// both sides, whatever its mask; a run across the whole row gets the
					// background.
					if( sL == 0 && eL < wL ) clL = crL = P::get( imageA, rowL + eL );
					else if( sL >= 1 && eL == wL ) clL = crL = P::get( imageA, rowL + sL - 1 );
					else if( sL >= 1 && eL < wL )
					{
						// Within a row just textured neighbours count, and one serves both ends if
						// the other is not textured; with neither, the background stays.
						if( mL[ sL - 1 ] == vtp_MASK_TEXTURE )
						{
							clL = P::get( imageA, rowL + sL - 1 );
							crL = mL[ eL ] == vtp_MASK_TEXTURE ? P::get( imageA, rowL + eL ) : clL;
						}
						else if( mL[ eL ] == vtp_MASK_TEXTURE )
						{
							clL = crL = P::get( imageA, rowL + eL );
						}
					}
					const V stepL = ( crL - clL ) * ( 1.0f / float( eL - sL ) );
					// Starting half a step in samples the pixel centres: between 10 and 50 a run
					// of four has step 10 and gets 15, 25, 35, 45.
					V cL = clL + stepL * 0.5f;
					for( int32 xL = sL; xL < eL; xL++ )
					{
						P::put( imageA, rowL + xL, cL );
						cL = cL + stepL;
					}
					sL = eL;
				}
			// The fade comes after the fill above, so it starts from filled colours; a row whose
			// first pixel is covered gets none.
			if( !passA.backgroundSmoothing || wL == 0 || mL[ 0 ] != vtp_MASK_NONE ) continue;
			int32 x1L = 1;
			while( x1L < wL && mL[ x1L ] == vtp_MASK_NONE ) x1L++;
			if( x1L >= wL ) continue;
			const V leftL = P::get( imageA, rowL + x1L );
			// The weight shrinks by one percent a pixel: from 100 on a background of 0 come 99,
			// 98.01 and, after 69 pixels, about 50.
			float fL = 0.99f;
			for( int32 jL = 1; jL <= x1L; jL++ )
			{
				P::put( imageA, rowL + x1L - jL, bgL + ( leftL - bgL ) * fL );
				fL *= 0.99f;
			}
			int32 x2L = x1L + 1;
			while( x2L < wL && mL[ x2L ] != vtp_MASK_NONE ) x2L++;
			if( x2L >= wL ) continue;
			const V rightL = P::get( imageA, rowL + x2L - 1 );
			fL = 0.99f;
			for( int32 jL = 1; jL <= wL - x2L; jL++ )
			{
				P::put( imageA, rowL + x2L - 1 + jL, bgL + ( rightL - bgL ) * fL );
				fL *= 0.99f;
			}
		}
	}
}

void vtp_initDepth( eim_FloatImage& depthA, int32 widthA, int32 heightA )
{
	depthA.size( widthA, heightA );
	for( int32 iL = 0; iL < depthA.size(); iL++ ) depthA.data()[ iL ] = FLT_MAX;
}

uint8 vtp_grey( const ebs_RGBByte& colourA )
{
	// The weights add up to 65536, so a grey input (v, v, v) comes back as exactly v; 32768 makes
	// the shift round to nearest.
	return uint8( ( 19596u * colourA.r + 38469u * colourA.g + 7471u * colourA.b + 32768u ) >> 16 );
}

uint8 vtp_byte( float valueA )
{
	// settings outside the byte range saturate rather than wrap
	const long vL = std::lrintf( valueA );
	return uint8( vL < 0 ? 0 : ( vL > 255 ? 255 : vL ) );
}

ets_Float3DVec vtp_unitNormal( const ets_Triangle3D& triagA )
{
	// With y down, corners that run clockwise on the screen give a positive z: (0, 0), (1, 0), (0,
	// 1) gives (0, 0, 1).
	const ets_Float3DVec uL = triagA.p2 - triagA.p1;
	const ets_Float3DVec vL = triagA.p3 - triagA.p2;
	ets_Float3DVec nL( uL.y * vL.z - uL.z * vL.y, uL.z * vL.x - uL.x * vL.z, uL.x * vL.y - uL.y * vL.x );
	const float lenL = std::sqrt( nL.x * nL.x + nL.y * nL.y + nL.z * nL.z );
	if( lenL > 0.0f ) nL = ets_Float3DVec( nL.x / lenL, nL.y / lenL, nL.z / lenL );
	return nL;
}

void vtp_scanSpans( const ets_Triangle3D& triagA, int32 widthA, int32 heightA, const vtp_SpanAction& actionA )
{
	if( widthA <= 0 || heightA <= 0 ) return;
	const ets_Float3DVec& p0L = triagA.p1;
	const ets_Float3DVec& p1L = triagA.p2;
	const ets_Float3DVec& p2L = triagA.p3;
	const float yMinL = std::min( p0L.y, std::min( p1L.y, p2L.y ) );
	const float yMaxL = std::max( p0L.y, std::max( p1L.y, p2L.y ) );
	// corners far outside any image have no row to draw
	if( !( yMaxL > -1.0e9f && yMinL < 1.0e9f ) ) return;
	const int32 rowFromL = std::max( roundEven( yMinL ), 0 );
	const int32 rowToL = std::min( roundEven( yMaxL ), heightA );

	ets_Float2DVec aL( p0L.x, p0L.y ), bL( p1L.x, p1L.y ), cL( p2L.x, p2L.y );
	// Three swaps sort by falling y: aL ends up lowest on the screen, cL highest.
	if( aL.y < bL.y ) std::swap( aL, bL );
	if( bL.y < cL.y ) std::swap( bL, cL );
	if( aL.y < bL.y ) std::swap( aL, bL );
	if( aL == bL || cL == bL ) return;

	const ets_Float2DVec dL( aL.x - cL.x, aL.y - cL.y );
	const float tL = ( bL.y - cL.y ) * reciprocal( dL.y );
	// mL is the point of the long edge at the height of bL and splits the triangle into two with a
	// level side. For cL (0, 0), bL (5, 2) and aL (4, 8), tL is 0.25 and mL (1, 2); the row centre
	// 1.5 then spans x 0.75 to 3.75, which is columns 1 to 3.
	const ets_Float2DVec mL( cL.x + tL * dL.x, cL.y + tL * dL.y );
	ets_Float2DVec leftL = bL, rightL = mL;
	if( leftL.x > rightL.x ) std::swap( leftL, rightL );
	const ets_Float2DVec e1L = normalised( ets_Float2DVec( leftL.x - aL.x, leftL.y - aL.y ) );
	const ets_Float2DVec e2L = normalised( ets_Float2DVec( rightL.x - aL.x, rightL.y - aL.y ) );
	const ets_Float2DVec e3L = normalised( ets_Float2DVec( leftL.x - cL.x, leftL.y - cL.y ) );
	const ets_Float2DVec e4L = normalised( ets_Float2DVec( rightL.x - cL.x, rightL.y - cL.y ) );
	const float r1L = reciprocal( e1L.y ), r2L = reciprocal( e2L.y ), r3L = reciprocal( e3L.y ), r4L = reciprocal( e4L.y );

	for( int32 yL = rowFromL; yL < rowToL; yL++ )
	{
		const float ycL = float( yL ) + 0.5f;
		float xlL, xrL;
		if( ycL >= bL.y )
		{
			xlL = aL.x + ( ycL - aL.y ) * e1L.x * r1L;
			xrL = aL.x + ( ycL - aL.y ) * e2L.x * r2L;
		}
		else
		{
			xlL = cL.x + ( ycL - cL.y ) * e3L.x * r3L;
			xrL = cL.x + ( ycL - cL.y ) * e4L.x * r4L;
		}
		if( !( xrL > -1.0e9f && xlL < 1.0e9f ) ) continue;
		const int32 colFromL = std::max( roundEven( std::max( xlL, -1.0e9f ) ), 0 );
		const int32 colToL = std::min( roundEven( std::min( xrL, 1.0e9f ) ), widthA );
		if( colFromL < colToL ) actionA( yL, ycL, colFromL, colToL );
	}
}

void vtp_scanTriangle( const ets_Triangle3D& triagA, eim_FloatImage& depthA, int32 widthA, int32 heightA, const vtp_PixelAction& actionA )
{
	// A depth buffer smaller than the drawing area means nothing is drawn; a wider one works,
	// since its rows are addressed by its own width.
	if( depthA.width() < widthA || depthA.height() < heightA ) return;
	const ets_Float3DVec nL = vtp_unitNormal( triagA );
	// The plane equation solved for z gives the depth. kL is zero for an edge-on triangle, which
	// then keeps the depth of its first corner. The sign of the normal cancels, so both windings
	// get the same depth.
	const float kL = nL.z != 0.0f ? 1.0f / -nL.z : 0.0f;
	const float dzL = nL.x * kL;
	const ets_Float3DVec& p0L = triagA.p1;
	vtp_scanSpans( triagA, widthA, heightA, [ & ]( int32 yA, float ycA, int32 x0A, int32 x1A ) {
		float zL = p0L.z + ( ( ycA - p0L.y ) * nL.y + ( float( x0A ) + 0.5f - p0L.x ) * nL.x ) * kL;
		float* depthRowL = depthA.data() + yA * depthA.width();
		for( int32 xL = x0A; xL < x1A; xL++ )
		{
			// The test is strict, so at equal depth the triangle scanned first keeps the pixel.
			if( depthRowL[ xL ] > zL )
			{
				depthRowL[ xL ] = zL;
				actionA( xL, ycA, zL );
			}
			zL += dzL;
		}
	} );
}

void vtp_postPass( const vtp_PostPass& passA, const eim_ByteImage& maskA, eim_ByteImage& imageA ) { postPassT< Grey >( passA, maskA, imageA ); }

void vtp_postPass( const vtp_PostPass& passA, const eim_ByteImage& maskA, eim_RGBByteImage& imageA ) { postPassT< Colour >( passA, maskA, imageA ); }
