#ifndef VLF_RECORDS_H
#define VLF_RECORDS_H

#include "ebs_Arrays.h"
#include "ebs_Object.h"
#include "vde_Pose.h"

class eim_ByteImage;

/** Width and height of a window in pixels. */
class vlf_PatchSize : public ebs_Object
{
public:
	vlf_PatchSize( int32 widthA = 0, int32 heightA = 0 ) : widthE( widthA ), heightE( heightA ) {}
	vlf_PatchSize( const vlf_PatchSize& sizeA ) : ert_RefCounter(), ebs_Object(), widthE( sizeA.widthE ), heightE( sizeA.heightE ) {}
	vlf_PatchSize& operator=( const vlf_PatchSize& sizeA ) { widthE = sizeA.widthE; heightE = sizeA.heightE; return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	/** also takes the inline text form "( w, h )" */
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { widthE = heightE = 0; }

	int32 widthE;
	int32 heightE;
};

/** The pose a feature is trained for, the tolerances it covers and the reference distance
 *  its sizes refer to. */
class vlf_Specs : public ebs_Object
{
public:
	vlf_Specs() = default;
	vlf_Specs( const vlf_Specs& specsA ) : ert_RefCounter(), ebs_Object() { operator=( specsA ); }
	vlf_Specs& operator=( const vlf_Specs& specsA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** roll += angleA, brought into [-180, 180] */
	void roll( float angleA );
	/** 0: about the vertical axis, 90: about the horizontal one; other angles are refused */
	void mirror( float angleA );

	float tiltE = 0.0f, panE = 0.0f, rollE = 0.0f;
	float tiltDevE = 0.0f, panDevE = 0.0f, rollDevE = 0.0f;
	float transDevE = 0.0f, scaleDevE = -1.0f;
	vde_RefDistance refDistanceE;
};

/** The running verdict of a cascade on one window. */
class vlf_Opinion : public ebs_Object
{
public:
	vlf_Opinion() = default;
	vlf_Opinion( const vlf_Opinion& opinionA ) : ert_RefCounter(), ebs_Object() { operator=( opinionA ); }
	vlf_Opinion& operator=( const vlf_Opinion& opinionA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	/** stages passed (all stages met when accepted early) plus the logistic of 0.001 x confidence */
	double score() const;
	/** the state before a cascade runs: all 0, status -1 */
	void reset();

	float activityE = 0.0f;
	uint32 stageE = 0;
	uint32 stagesE = 0;
	int32 statusE = 0;
	float confidenceE = 0.0f;
	int32 hitE = 1;
};

/** A window over a grey image and its two integral images. */
class vlf_Patch : public ebs_Object
{
public:
	vlf_Patch() = default;
	vlf_Patch( int32 widthA, int32 heightA, int32 imgWidthA, int32 imgHeightA, int32 intWidthA )
		: widthE( widthA ), heightE( heightA ), imgWidthE( imgWidthA ), imgHeightE( imgHeightA ), intWidthE( intWidthA ) {}
	vlf_Patch( const vlf_Patch& patchA ) : ert_RefCounter(), ebs_Object() { operator=( patchA ); }
	vlf_Patch& operator=( const vlf_Patch& patchA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** the whole image as the window, with its integral images built into the two arrays */
	void setImage( const eim_ByteImage& imageA, ebs_IntArr& sumArrA, ebs_IntArr& squareArrA );
	/** moves the window; false (nothing changed) when it would leave the image */
	bool moveBy( int32 dxA, int32 dyA );
	/** one pixel to the right; false at the right border */
	bool stepRight();

	/** the integral-image entry ( xA, yA ) relative to the window */
	uint32 sumAt( int32 xA, int32 yA ) const { return sumPtrE[ int64( yA ) * intWidthE + xA ]; }
	uint32 squareAt( int32 xA, int32 yA ) const { return squarePtrE[ int64( yA ) * intWidthE + xA ]; }
	/** the sum over [xA, xA + wA) x [yA, yA + hA) of the window (wraps like the integral image) */
	uint32 boxSum( int32 xA, int32 yA, int32 wA, int32 hA ) const
	{
		return sumAt( xA + wA, yA + hA ) - sumAt( xA, yA + hA ) - sumAt( xA + wA, yA ) + sumAt( xA, yA );
	}
	uint32 boxSquare( int32 xA, int32 yA, int32 wA, int32 hA ) const
	{
		return squareAt( xA + wA, yA + hA ) - squareAt( xA, yA + hA ) - squareAt( xA + wA, yA ) + squareAt( xA, yA );
	}

	int32 widthE = 0, heightE = 0;
	int32 imgWidthE = 0, imgHeightE = 0;
	/** entries per integral-image row (image width + 1) */
	int32 intWidthE = 0;
	int32 xE = 0, yE = 0;
	int32 strideE = 1;
	/** working pointers at the window's top-left pixel and entries (not streamed, not owned) */
	const uint8* pixelPtrE = nullptr;
	const uint32* sumPtrE = nullptr;
	const uint32* squarePtrE = nullptr;
};

#endif
