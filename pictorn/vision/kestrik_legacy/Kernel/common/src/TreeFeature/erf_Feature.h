#ifndef ERF_FEATURE_H
#define ERF_FEATURE_H

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ege_Cluster2D.h"
#include "ebs_Object.h"
#include "ets_Shapes.h"
#include "ets_Vectors.h"

class eim_ByteImage;
class eim_IntImage;
class eim_FloatImage;
class ege_Cluster2D;
class erf_ScanParam;

/** the registered record of an erf class */
const ebs_ClassId& erf_cid( uint32 idA );

/** A feature evaluated on an integral image at a scan position and scale; the activity is
 *  positive for a detection. Boxes are (x0, y0, x1, y1) in integral-image coordinates: the sum
 *  covers columns x0+1..x1 and rows y0+1..y1. */
class erf_Feature : public ebs_Object
{
public:
	erf_Feature() {}
	erf_Feature( const erf_Feature& ) : ert_RefCounter(), ebs_Object() {}

	virtual const ege_Cluster2D& refCluster() const;
	virtual const ebs_IntArr& refIdArr() const;
	virtual int32 patchWidth() const;
	virtual int32 patchHeight() const;
	virtual void paint( eim_FloatImage& imageA ) const;
	/** activity with one of the eight patch symmetries (mirror code) */
	virtual float activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA ) const;
	virtual float activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const = 0;
	/** activity on an integral image of the patch alone */
	virtual float activity( const eim_IntImage& patchA, float scaleA ) const;
};

/** A feature that can be scanned over a whole image. */
class erf_ScanFeature : public erf_Feature
{
public:
	erf_ScanFeature() {}
	erf_ScanFeature( const erf_ScanFeature& featureA ) : ert_RefCounter(), erf_Feature( featureA ) {}
	void paint( eim_FloatImage& imageA ) const override;
	virtual erf_ScanFeature& assignBase( const erf_ScanFeature& ) { return *this; }
	virtual const erf_ScanParam& preferredScanParam() const;
};

/** Scan grid and scale ladder of a scan. */
class erf_ScanParam : public ebs_Object
{
public:
	erf_ScanParam() {}
	erf_ScanParam( float refGridBaseA, float minRefDistanceA, float maxRefDistanceA, float scaleStepFactorA )
		: refGridBaseE( refGridBaseA ), minRefDistanceE( minRefDistanceA ), maxRefDistanceE( maxRefDistanceA ), scaleStepFactorE( scaleStepFactorA ) {}
	erf_ScanParam( const erf_ScanParam& paramA ) : ert_RefCounter(), ebs_Object() { operator=( paramA ); }
	erf_ScanParam& operator=( const erf_ScanParam& paramA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	/** only tests that the other object is a scan parameter set */
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	float refGridBaseE = 0.0f;
	float minRefDistanceE = 0.0f;
	float maxRefDistanceE = 0.0f;
	float scaleStepFactorE = 0.0f;
};

/** The reference part of the scannable features: reference points with their node ids, the
 *  patch size and the scan parameters the feature was trained for. */
class erf_ScanReference
{
public:
	void assignReference( const erf_ScanReference& refA );
	bool sameReference( const erf_ScanReference& refA ) const;
	void clearReference();

	ege_Cluster2D refClusterE;
	ebs_IntArr refIdArrE;
	int32 patchWidthE = 0;
	int32 patchHeightE = 0;
	erf_ScanParam scanParamE;
};

/** integral image of srcA (no leading zero row or column). The sums are kept modulo 2^32, so a box
 *  sum differenced in unsigned arithmetic stays exact while the box's own sum is below 2^32. */
void integral( const eim_ByteImage& srcA, eim_IntImage& dstA );
/** integral image of srcA extended by borderXA / borderYA replicated edge pixels on each side */
void integral( const eim_ByteImage& srcA, eim_IntImage& dstA, uint32 borderXA, uint32 borderYA );

float area( const ets_FloatRect& rectA );
ets_Float3DVec patchCentre( const ets_Float3DVec& cornerA, int32 wA, int32 hA );
ets_Float3DVec patchCorner( const ets_Float3DVec& centreA, int32 wA, int32 hA );

/** a box (x0, y0, x1, y1) turned by a mirror code within a patch of size wA x hA:
 *  bit 0 mirrors x, bit 1 mirrors y, bit 2 then swaps x and y */
void erf_mirrorBox( int32* boxA, uint32 mirrorA, int32 wA, int32 hA );

/** after reading: every element of a feature array holds a feature (else a parse error) */
void erf_checkFeatureArr( esm_InStream& inA, const char* signatureA, const ebs_ObjectArr& arrA );

#endif
