#ifndef ERF_DOUBLEBOX_H
#define ERF_DOUBLEBOX_H

#include <initializer_list>

#include "erf_Feature.h"

/** Shared part of the double-box features: pairs of boxes whose mean brightness is compared,
 *  with a cache of the box corners scaled, mirrored and turned into offsets for one image width. */
class erf_DbfBase : public erf_Feature
{
public:
	erf_DbfBase() {}
	erf_DbfBase( const erf_DbfBase& featureA ) : ert_RefCounter(), erf_Feature( featureA ) { assignDbf( featureA ); }

	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	void paint( eim_FloatImage& imageA ) const override;
	void clear() override;

	/** number of box pairs */
	int32 size() const { return ffcArrE.size(); }
	/** appends a pair: box A then box B, each (x0, y0, x1, y1) */
	void appendPair( const int32* boxAA, const int32* boxBA, float ffcA );
	/** the cached offsets (4 per box) and normalisers (1 per box) of the last evaluation */
	const ebs_IntArr& layoutOffsets() const { return offsetArrE; }
	const ebs_IntArr& layoutNormalisers() const { return normArrE; }

	int32 patchWidthE = 0;
	int32 patchHeightE = 0;
	ebs_IntArr rctArrE;
	ebs_FloatArr ffcArrE;
	ebs_FloatArr rawFfcArrE;

protected:
	void assignDbf( const erf_DbfBase& featureA );
	/** checks the sizes and box corners after reading; thrArrsA further arrays that need n entries */
	void checkLayout( esm_InStream& inA, const char* signatureA, std::initializer_list< const ebs_FloatArr* > thrArrsA ) const;
	void writeFields( esm_OutStream& outA ) const;
	void readFields( esm_InStream& inA );
	/** the vote sum at (xA, yA) with the cached layout, rebuilt when the key differs;
	 *  uthA / lthA null: plain sum, otherwise the early decisions of a centipede */
	float evaluate( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA, const float* uthA, const float* lthA ) const;
	float evaluatePatch( const eim_IntImage& patchA, float scaleA, const float* uthA, const float* lthA ) const;

private:
	void buildLayout( int32 widthA, float scaleA, uint32 mirrorA ) const;

	// layout cache (not streamed)
	mutable float keyScaleE = 0.0f;
	mutable uint32 keyMirrorE = 0;
	mutable int32 keyWidthE = 0;
	mutable ebs_IntArr offsetArrE;
	mutable ebs_IntArr normArrE;
	mutable int32 extentXE = 0; // largest scaled corner of all boxes
	mutable int32 extentYE = 0;
	mutable int32 leastXE = 0; // smallest scaled corner of all boxes
	mutable int32 leastYE = 0;
};

/** Box pairs evaluated in order with an early accept or reject after each pair. */
class erf_DbfCentipede : public erf_DbfBase
{
public:
	erf_DbfCentipede() {}
	erf_DbfCentipede( const erf_DbfCentipede& featureA ) : ert_RefCounter(), erf_DbfBase( featureA ), uthArrE( featureA.uthArrE ), lthArrE( featureA.lthArrE ) {}
	erf_DbfCentipede& operator=( const erf_DbfCentipede& featureA ) { return assign( featureA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	float activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA ) const override;
	float activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const override;
	float activity( const eim_IntImage& patchA, float scaleA ) const override;
	virtual erf_DbfCentipede& assign( const erf_DbfCentipede& featureA );

	/** appends a pair with its decision thresholds */
	void appendPair( const int32* boxAA, const int32* boxBA, float ffcA, float uthA, float lthA );

	ebs_FloatArr uthArrE;
	ebs_FloatArr lthArrE;
};

/** Box pairs whose votes are summed without early decisions. */
class erf_DbfSet : public erf_DbfBase
{
public:
	erf_DbfSet() {}
	erf_DbfSet( const erf_DbfSet& featureA ) : ert_RefCounter(), erf_DbfBase( featureA ) {}
	erf_DbfSet& operator=( const erf_DbfSet& featureA ) { return assign( featureA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	float activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA ) const override;
	float activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const override;
	float activity( const eim_IntImage& patchA, float scaleA ) const override;
	virtual erf_DbfSet& assign( const erf_DbfSet& featureA );
};

#endif
