#ifndef VBF_SCANNER_H
#define VBF_SCANNER_H

#include <functional>
#include <vector>

#include "ebs_Arrays.h"
#include "eim_ByteImage.h"
#include "ets_Shapes.h"
#include "vbf_Feature.h"

/** Turns a grey image, scale by scale, into a box-contrast bit image and moves a patch
 *  over it; the window holds 32 bit rows per column under the current position. */
class vbf_Scanner : public ebs_Object
{
public:
	vbf_Scanner() = default;
	vbf_Scanner( const vbf_Scanner& sA ) : ert_RefCounter(), ebs_Object() { assign( sA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** the stored parameters after the version; versionA (100 ... 103) tells which are present */
	void writeFields( esm_OutStream& outA ) const;
	void readFields( esm_InStream& inA, int32 versionA );
	/** the stored parameters and the bit param */
	void assign( const vbf_Scanner& sA );

	void assignImage( const eim_ByteImage& imageA, const vbf_BitParam& bitParamA );
	void setBitParam( const vbf_BitParam& bitParamA );
	bool goToScale( float scaleA );
	bool nextScale();
	bool next( int32 strideA );
	bool goTo( int32 xA, int32 yA );
	bool goToIndex( int32 indexA );
	void setRegion( const ets_IntRect& rectA );
	void setLocalRegion( int32 indexA, int32 widthA, int32 heightA );
	void resetPosition();
	int32 positionIndex() const { return ( xE - regionE.vecMin.x ) + regionE.width() * ( yE - regionE.vecMin.y ); }
	ets_Float3DVec ulsOfIndex( int32 indexA ) const;
	int32 indexOfPosition( const ets_Float2DVec& posA ) const;
	int32 removeOverlaps( float overlapThrA, ebs_IntArr& idxArrA, ebs_FloatArr& actArrA ) const;
	/** the window word of the current column */
	const uint32* window() const { return windowE.data() + ( xE - regionE.vecMin.x ); }

	float scale() const { return scaleE; }
	int32 octaves() const { return octavesE; }
	float maxScale() const { return effMaxScaleE; }
	/** the largest scale an image of that size allows with these parameters */
	float largestScale( int32 widthA, int32 heightA ) const;
	int32 x() const { return xE; }
	int32 y() const { return yE; }
	int32 bitWidth() const { return bitWidthE; }
	int32 bitHeight() const { return bitHeightE; }
	const ets_IntRect& region() const { return regionE; }
	/** pixel (x, y) of the bit image */
	bool bit( int32 xA, int32 yA ) const { return ( ( bitsE[ size_t( ( yA >> 5 ) * bitWidthE + xA ) ] >> ( yA & 31 ) ) & 1u ) != 0; }
	const vbf_BitParam& bitParam() const { return bitParamE; }
	const eim_ByteImage& workImage() const { return imageE; }

	// stored parameters
	int32 patchWidthE = 24;
	int32 patchHeightE = 24;
	float minScaleE = 1.0f;
	float maxScaleE = 6.0f;
	float scaleStepE = 1.1f;
	int32 borderWidthE = 0;
	int32 borderHeightE = 0;
	bool preFilterE = false;
	int32 minWidthE = -1;
	int32 minHeightE = -1;

private:
	void createBitImage();
	void halve();
	void loadWindow();
	/** the whole-image column and row of a region index */
	void position( int32 indexA, int32& xA, int32& yA ) const;

	vbf_BitParam bitParamE;
	eim_ByteImage imageE;
	float scaleE = 1.0f;
	int32 octavesE = 0;
	float effMaxScaleE = 0.0f;
	int32 xE = 0;
	int32 yE = 0;
	std::vector< uint32 > bitsE;
	/** one word per region column and a zero word after them */
	std::vector< uint32 > windowE;
	std::vector< uint16 > rowE;
	int32 bitWidthE = 0;
	int32 bitHeightE = 0;
	ets_IntRect regionE;
};

/** the box-contrast bits of a widthA x heightA grey image handed over row by row (rowA( y, out )
 *  fills the widthA pixels of row y) into column-packed words of a bitWidthA x bitHeightA bit
 *  image, the image placed at ( borderWidthA, borderHeightA ); the outside counts as 0 */
void vbf_boxContrastBits( int32 widthA, int32 heightA, int32 outerA, int32 innerA, int32 borderWidthA, int32 borderHeightA,
                          int32 bitWidthA, int32 bitHeightA, const std::function< void( int32, uint8* ) >& rowA,
                          std::vector< uint32 >& bitsA );

/** halves the image: each pixel the rounded mean of its 2 x 2 block */
void vbf_halveImage( eim_ByteImage& imageA );

/** the 5-tap sharpening pre filter (-1, 2, 6, 2, -1) / 8 along rows, then columns */
void vbf_preFilter( const eim_ByteImage& inA, eim_ByteImage& outA );

#endif
