#ifndef VISION_TEST_GRAPHICS_H
#define VISION_TEST_GRAPHICS_H

// Drawing targets for tests of painting: one that only takes bitmaps, one that keeps every
// bitmap it is given, one that logs every shape call as a line of text, and one that draws
// into an egr_Bitmap.

#include <memory>
#include <string>
#include <vector>

#include "egr_Bitmap.h"

namespace vision_test
{
	/** takes bitmaps only (the subclass says how); colours and shapes are ignored */
	class BitmapOnlyGraphics : public egr_Graphics
	{
	public:
		void setColor( int32, int32, int32 ) const override {}
		void drawLine( int32, int32, int32, int32 ) const override {}
		void drawDot( int32, int32, int32 ) const override {}
		void drawCircle( int32, int32, int32 ) const override {}
		void drawRect( int32, int32, int32, int32 ) const override {}
	};

	/** one drawBitmap() call: the destination box, the source region, the bitmap's pixel type
	 *  and row alignment, and every pixel of the bitmap row by row */
	struct BitmapCall
	{
		int32 x, y, w, h;
		int32 srcX, srcY, srcW, srcH;
		int32 pixelType;
		int32 alignExp;
		std::vector< int > pixels;

		/** x, y, w, h, srcX, srcY, srcW, srcH, pixelType, alignExp */
		std::vector< int > args() const { return { x, y, w, h, srcX, srcY, srcW, srcH, pixelType, alignExp }; }
	};

	/** Keeps every bitmap call (shapes and colours are ignored). */
	class RecordingGraphics : public BitmapOnlyGraphics
	{
	public:
		void drawBitmap( int32 xA, int32 yA, int32 wA, int32 hA, const egr_Bitmap& bA, int32 sxA, int32 syA, int32 swA, int32 shA ) const override
		{
			BitmapCall cL{ xA, yA, wA, hA, sxA, syA, swA, shA, int32( bA.pixelType() ), bA.alignExp(), {} };
			for( int32 yL = 0; yL < bA.height(); yL++ )
				for( int32 xL = 0; xL < bA.width(); xL++ ) cL.pixels.push_back( int( bA.pixel( xL, yL ) ) );
			calls.push_back( std::move( cL ) );
		}

		/** the pixels of all calls in the order they came */
		std::vector< int > pixels() const
		{
			std::vector< int > pL;
			for( const BitmapCall& cL : calls ) pL.insert( pL.end(), cL.pixels.begin(), cL.pixels.end() );
			return pL;
		}

		mutable std::vector< BitmapCall > calls;
	};

	/** takes bitmaps only and hands out an object of another class as its clone */
	class ForeignCloneGraphics : public BitmapOnlyGraphics
	{
	public:
		void drawBitmap( int32, int32, int32, int32, const egr_Bitmap&, int32, int32, int32, int32 ) const override {}
		ebs_ObjectPtr clone() const override { return ebs_ObjectPtr( ert_handOver( new ebs_Object() ) ); }
	};

	/** Logs "color r g b", "line x1 y1 x2 y2", "dot x y size", "circle x y r", "rect x y w h" and
	 *  "bitmap x y w h"; clones share the log, so colours set through a clone show in order. */
	class ShapeLogGraphics : public egr_Graphics
	{
	public:
		ShapeLogGraphics() : logE( std::make_shared< std::vector< std::string > >() ) {}
		ShapeLogGraphics( const ShapeLogGraphics& gA ) : ert_RefCounter(), egr_Graphics(), logE( gA.logE ) {}

		ebs_ObjectPtr clone() const override { return ebs_ObjectPtr( ert_handOver( new ShapeLogGraphics( *this ) ) ); }
		void drawBitmap( int32 xA, int32 yA, int32 wA, int32 hA, const egr_Bitmap&, int32, int32, int32, int32 ) const override
		{
			add( "bitmap", { xA, yA, wA, hA } );
		}
		void setColor( int32 rA, int32 gA, int32 bA ) const override { add( "color", { rA, gA, bA } ); }
		void drawLine( int32 x1A, int32 y1A, int32 x2A, int32 y2A ) const override { add( "line", { x1A, y1A, x2A, y2A } ); }
		void drawDot( int32 xA, int32 yA, int32 sizeA ) const override { add( "dot", { xA, yA, sizeA } ); }
		void drawCircle( int32 xA, int32 yA, int32 rA ) const override { add( "circle", { xA, yA, rA } ); }
		void drawRect( int32 xA, int32 yA, int32 wA, int32 hA ) const override { add( "rect", { xA, yA, wA, hA } ); }

		const std::vector< std::string >& log() const { return *logE; }
		void clearLog() { logE->clear(); }

	private:
		void add( const char* whatA, std::initializer_list< int32 > argsA ) const
		{
			std::string sL( whatA );
			for( int32 aL : argsA ) sL += " " + std::to_string( aL );
			logE->push_back( sL );
		}
		std::shared_ptr< std::vector< std::string > > logE;
	};

	/** Draws into a 32-bit RGB bitmap it owns; clones draw into the same bitmap with the same colour. */
	class BitmapGraphics : public egr_Graphics
	{
	public:
		BitmapGraphics( int32 widthA, int32 heightA ) : stateE( std::make_shared< State >() )
		{
			stateE->bitmap.create( egr_LONG_RGB, widthA, heightA, 2 );
			stateE->bitmap.fillRect( 0, 0, widthA, heightA, 0 );
		}
		BitmapGraphics( const BitmapGraphics& gA ) : ert_RefCounter(), egr_Graphics(), stateE( gA.stateE ) {}

		ebs_ObjectPtr clone() const override { return ebs_ObjectPtr( ert_handOver( new BitmapGraphics( *this ) ) ); }
		void drawBitmap( int32 xA, int32 yA, int32 wA, int32 hA, const egr_Bitmap& bA, int32 sxA, int32 syA, int32 swA, int32 shA ) const override
		{
			egr_Bitmap rgbL;
			rgbL.import( bA, egr_LONG_RGB, 2, false );
			stateE->bitmap.copyNearest( xA, yA, wA, hA, rgbL, sxA, syA, swA, shA );
		}
		void setColor( int32 rA, int32 gA, int32 bA ) const override
		{
			stateE->color = egr_compose( egr_LONG_RGB, uint8( rA ), uint8( gA ), uint8( bA ), 255 );
		}
		void drawLine( int32 x1A, int32 y1A, int32 x2A, int32 y2A ) const override { stateE->bitmap.drawLine( x1A, y1A, x2A, y2A, stateE->color ); }
		void drawDot( int32 xA, int32 yA, int32 sizeA ) const override
		{
			stateE->bitmap.fillRect( xA - sizeA / 2, yA - sizeA / 2, sizeA, sizeA, stateE->color );
		}
		void drawCircle( int32 xA, int32 yA, int32 rA ) const override
		{
			stateE->bitmap.drawOval( xA - rA, yA - rA, 2 * rA + 1, 2 * rA + 1, stateE->color );
		}
		void drawRect( int32 xA, int32 yA, int32 wA, int32 hA ) const override { stateE->bitmap.drawRect( xA, yA, wA, hA, stateE->color ); }

		egr_Bitmap& bitmap() const { return stateE->bitmap; }

	private:
		struct State
		{
			egr_Bitmap bitmap;
			uint32 color = 0xFFFFFF;
		};
		std::shared_ptr< State > stateE;
	};
}

#endif
