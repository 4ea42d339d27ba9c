#ifndef VCF_RECORDS_H
#define VCF_RECORDS_H

#include "ebs_Arrays.h"
#include "ebs_Object.h"

/** Width and height of a detector window in working-image pixels. */
class vcf_PatchSize : public ebs_Object
{
public:
	vcf_PatchSize( int32 widthA = 0, int32 heightA = 0 ) : widthE( widthA ), heightE( heightA ) {}
	vcf_PatchSize( const vcf_PatchSize& sizeA ) : ert_RefCounter(), ebs_Object(), widthE( sizeA.widthE ), heightE( sizeA.heightE ) {}
	vcf_PatchSize& operator=( const vcf_PatchSize& sizeA ) { widthE = sizeA.widthE; heightE = sizeA.heightE; return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { widthE = heightE = 0; }

	int32 widthE;
	int32 heightE;
};

/** Colour formats of the working image. */
enum vcf_ColorFormat
{
	vcf_YRGB = 0,
	vcf_YUV0 = 1
};

/** The pose a feature is trained for and the tolerances it covers. */
class vcf_Specs : public ebs_Object
{
public:
	vcf_Specs();
	vcf_Specs( const vcf_Specs& specsA ) : ert_RefCounter(), ebs_Object() { operator=( static_cast< const ebs_Object& >( specsA ) ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { operator=( static_cast< const ebs_Object& >( vcf_Specs() ) ); }

	/** length of the overlap of the covered roll interval with [startA, startA + rangeA]; negative when disjoint */
	float rollOverlap( float startA, float rangeA ) const;
	bool matches( float tiltA, float panA, float rollA, float tolA ) const;
	/** roll += angleA, brought into [-180, 180] */
	void rotate( float angleA );
	void roll( float angleA ) { rotate( angleA ); }
	/** the mirror about the vertical axis (axisA 0) or the horizontal one (any other) */
	void mirror( int32 axisA );

	float tiltE, panE, rollE;
	float tiltDevE, panDevE, rollDevE;
	float transDevE, scaleDevE;
	int32 colorFormatE;
};

/** The verdict of a feature on one window. */
class vcf_Opinion : public ebs_Object
{
public:
	vcf_Opinion() : activityE( 0.0f ), stageE( 0 ), stagesE( 0 ), statusE( 0 ), confidenceE( 0.0f ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** activity 0, stage 0, stages 0, status -1, confidence 0 */
	void reset() { activityE = 0.0f; stageE = stagesE = 0; statusE = -1; confidenceE = 0.0f; }

	float activityE;
	uint32 stageE;
	uint32 stagesE;
	int32 statusE;
	float confidenceE;
};

/** A window over a working image and its integral images. */
class vcf_Patch : public ebs_Object
{
public:
	vcf_Patch() : widthE( 0 ), heightE( 0 ), imgWidthE( 0 ), imgHeightE( 0 ), intWidthE( 0 ), xE( 0 ), yE( 0 ), sumPtrE( nullptr ), sqrPtrE( nullptr ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	int32 widthE, heightE;
	int32 imgWidthE, imgHeightE;
	/** entries per integral-image row */
	int32 intWidthE;
	int32 xE, yE;
	/** the sum and square-sum entries of the window's top-left pixel (not streamed) */
	const int32* sumPtrE;
	const int32* sqrPtrE;
};

/** A pair of integral buffers. */
class vcf_PatchBuf : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	ebs_IntArr linE;
	ebs_IntArr sqrE;
};

/** Corrects output angles by piecewise-linear interpolation between anchors. */
class vcf_AngleMap : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { srcArrE.size( 0 ); dstArrE.size( 0 ); }

	float map( float angleA ) const;

	/** ascending non-negative source angles below 90 */
	ebs_FloatArr srcArrE;
	ebs_FloatArr dstArrE;
};

class ebs_ObjectRef;
class vde_DetInfo;
/** the detection's pan and tilt mapped through the angle maps that are set */
void vcf_mapAngles( const ebs_ObjectRef& panMapA, const ebs_ObjectRef& tiltMapA, vde_DetInfo& infoA );

#endif
