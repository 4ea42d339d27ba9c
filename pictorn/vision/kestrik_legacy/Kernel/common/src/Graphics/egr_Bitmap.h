#ifndef EGR_BITMAP_H
#define EGR_BITMAP_H

#include "ebs_ClassId.h"
#include "ebs_EnumNames.h"
#include "ebs_Object.h"
#include "ebs_String.h"
#include "ert_TmplArr.h"
#include "ert_TmplPtr.h"

class esm_InStream;
class esm_OutStream;

/** pixel layouts of a bitmap */
enum egr_PixelType : int32
{
	egr_BIT_MASK = 0,       // 1 bit, leftmost pixel in bit 7
	egr_BYTE_GRAY = 1,      // 8 bit grey
	egr_SHORT_555_RGB = 2,  // 16 bit, red 14..10, green 9..5, blue 4..0
	egr_SHORT_565_RGB = 3,  // 16 bit, red 15..11, green 10..5, blue 4..0
	egr_LONG_RGB = 4,       // 0x00RRGGBB
	egr_LONG_ARGB = 5       // 0xAARRGGBB
};

template<> struct ebs_EnumText< egr_PixelType > { static const ebs_EnumNames< egr_PixelType > namesS; };
ebs_String egr_string( egr_PixelType pixelTypeA );
egr_PixelType egr_pixelType( const ebs_String& stringA );
int32 egr_bitsPerPixel( egr_PixelType pixelTypeA );
/** whether the value names one of the six pixel types */
bool egr_isPixelType( int32 valueA );

void egr_decompose( egr_PixelType pixelTypeA, uint32 pixelA, uint8& redA, uint8& greenA, uint8& blueA, uint8& alphaA );
uint32 egr_compose( egr_PixelType pixelTypeA, uint8 redA, uint8 greenA, uint8 blueA, uint8 alphaA );

/** Raw pixel raster; lines top to bottom, each padded to a multiple of 2^alignment bytes. */
class egr_Bitmap
{
public:
	/** largest alignment exponent a bitmap accepts */
	static const int32 MAX_ALIGN = 16;

	egr_Bitmap();
	egr_Bitmap( const egr_Bitmap& bitmapA );
	virtual ~egr_Bitmap();

	virtual const ebs_ClassId& classId() const;
	virtual void create( egr_PixelType pixelTypeA, int32 widthA, int32 heightA, int32 alignA );
	/** uses memory it does not own */
	virtual void attach( void* dataA, egr_PixelType pixelTypeA, int32 widthA, int32 heightA, int32 alignA );
	virtual esm_OutStream& write( esm_OutStream& outA ) const;
	virtual esm_InStream& read( esm_InStream& inA );
	virtual void drawPixel( int32 xA, int32 yA, uint32 fillA );
	virtual void drawLine( int32 x1A, int32 y1A, int32 x2A, int32 y2A, uint32 fillA );
	virtual void drawRect( int32 xMinA, int32 yMinA, int32 widthA, int32 heightA, uint32 fillA );
	virtual void fillRect( int32 xMinA, int32 yMinA, int32 widthA, int32 heightA, uint32 fillA );
	virtual void drawOval( int32 xMinA, int32 yMinA, int32 widthA, int32 heightA, uint32 fillA );
	virtual void fillOval( int32 xMinA, int32 yMinA, int32 widthA, int32 heightA, uint32 fillA );
	virtual void move( int32 xMinA, int32 yMinA, int32 widthA, int32 heightA, int32 deltaXA, int32 deltaYA );
	virtual void copyInterpolated( int32 xA, int32 yA, int32 widthA, int32 heightA,
	                               const egr_Bitmap& srcA, int32 srcXA, int32 srcYA, int32 srcWidthA, int32 srcHeightA );
	virtual void copyNearest( int32 xA, int32 yA, int32 widthA, int32 heightA,
	                          const egr_Bitmap& srcA, int32 srcXA, int32 srcYA, int32 srcWidthA, int32 srcHeightA );

	egr_Bitmap& operator=( const egr_Bitmap& bitmapA );
	bool operator==( const egr_Bitmap& bitmapA ) const;
	bool operator!=( const egr_Bitmap& bitmapA ) const { return !operator==( bitmapA ); }

	uint32 pixel( int32 xA, int32 yA ) const;
	void pixel( int32 xA, int32 yA, uint32 valueA );

	esm_OutStream& writeTiff( esm_OutStream& outA, bool lzwCmprA ) const;
	esm_OutStream& writeJpg( esm_OutStream& outA, int32 qualityA ) const;

	void import( const egr_Bitmap& srcA, egr_PixelType pixelTypeA, int32 alignA, bool alphaA );

	/** the object stream forms (text or binary) without any header */
	esm_OutStream& writeForm( esm_OutStream& outA, bool textA ) const;
	esm_InStream& readForm( esm_InStream& inA, bool textA );

	int32 width() const { return widthE; }
	int32 height() const { return heightE; }
	egr_PixelType pixelType() const { return pixelTypeE; }
	int32 alignExp() const { return alignE; }
	int32 bytesPerLine() const { return bytesPerLineE; }
	int32 bitsPerPixel() const { return bitsPerPixelE; }
	uint8* data() { return pixelsE; }
	const uint8* data() const { return pixelsE; }
	uint8* line( int32 yA ) { return pixelsE + int64( yA ) * bytesPerLineE; }
	const uint8* line( int32 yA ) const { return pixelsE + int64( yA ) * bytesPerLineE; }
	bool ownsData() const { return pixelsE == nullptr || pixelsE == dataE.data(); }
	/** frees the pixel data; size and type stay */
	void freeData();

	void clip( int32 xMinA, int32 yMinA, int32 xMaxA, int32 yMaxA );
	int32 clipXMin() const { return clipXMinE; }
	int32 clipYMin() const { return clipYMinE; }
	int32 clipXMax() const { return clipXMaxE; }
	int32 clipYMax() const { return clipYMaxE; }

protected:
	/** bytes per line of that layout; throws for bad sizes or exponents */
	static int32 lineBytes( egr_PixelType pixelTypeA, int32 widthA, int32 heightA, int32 alignA, const char* signatureA );
	void setLayout( egr_PixelType pixelTypeA, int32 widthA, int32 heightA, int32 alignA, int32 bytesPerLineA );
	bool drawable( const char* signatureA ) const;
	void span( int32 yA, int32 x0A, int32 x1A, uint32 fillA );

	ert_TmplArr< uint8 > dataE;
	uint8* pixelsE;
	int32 widthE;
	int32 heightE;
	egr_PixelType pixelTypeE;
	int32 alignE;
	int32 bytesPerLineE;
	int32 bitsPerPixelE;
	int32 clipXMinE;
	int32 clipYMinE;
	int32 clipXMaxE;
	int32 clipYMaxE;
};

/** A bitmap as a library object. */
class egr_BitmapObj : public ebs_Object, public egr_Bitmap
{
public:
	egr_BitmapObj() {}
	egr_BitmapObj( const egr_BitmapObj& objA ) : ert_RefCounter(), ebs_Object(), egr_Bitmap( objA ) {}
	~egr_BitmapObj() override;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	virtual egr_BitmapObj& operator=( const egr_BitmapObj& objA );

	egr_Bitmap& bitmap() { return *this; }
	const egr_Bitmap& bitmap() const { return *this; }
};

class egr_GraphicsPtr;

/** Abstract drawing surface. */
class egr_Graphics : public ebs_Object
{
public:
	const ebs_ClassId& classId() const override;
	/** draws the source region of the bitmap into the destination box */
	virtual void drawBitmap( int32 xA, int32 yA, int32 widthA, int32 heightA, const egr_Bitmap& bitmapA,
	                         int32 srcXA, int32 srcYA, int32 srcWidthA, int32 srcHeightA ) const = 0;
	/** the colour of what is drawn next, each part 0 to 255 */
	virtual void setColor( int32 redA, int32 greenA, int32 blueA ) const = 0;
	virtual void drawLine( int32 x1A, int32 y1A, int32 x2A, int32 y2A ) const = 0;
	/** a filled square dot of sizeA pixels centred on the point */
	virtual void drawDot( int32 xA, int32 yA, int32 sizeA ) const = 0;
	virtual void drawCircle( int32 xA, int32 yA, int32 radiusA ) const = 0;
	/** the outline of the rectangle with corner ( xA, yA ) */
	virtual void drawRect( int32 xA, int32 yA, int32 widthA, int32 heightA ) const = 0;
	/** another handle of this drawing target (same class, assigned from it) */
	egr_GraphicsPtr cloneGraphics() const;
};

class egr_GraphicsPtr : public ert_TmplPtr< egr_Graphics >
{
public:
	egr_GraphicsPtr() {}
	egr_GraphicsPtr( egr_Graphics* graphicsA ) : ert_TmplPtr< egr_Graphics >( graphicsA ) {}
	egr_GraphicsPtr( const egr_GraphicsPtr& ptrA ) : ert_TmplPtr< egr_Graphics >( ptrA ) {}
	egr_GraphicsPtr& operator=( const egr_GraphicsPtr& ptrA ) { assign( ptrA.ptr() ); return *this; }
	egr_GraphicsPtr& operator=( const ebs_ObjectPtr& objectPtrA );
};

#endif
