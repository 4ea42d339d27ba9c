#ifndef VLF_FEATURE_H
#define VLF_FEATURE_H

#include "ebs_Arrays.h"
#include "ebs_Object.h"
#include "ebs_Scalars.h"
#include "ebs_String.h"

class eim_ByteImage;
class eim_IntImage;
class vlf_Opinion;
class vlf_Patch;
class vlf_Specs;

/** A patch classifier of the local-feature detectors: a cascade of stages over a window.
 *  Features, branches, trees and sequences share this interface. */
class vlf_Feature : public ebs_Object
{
public:
	/** accepts any feature; the concrete classes copy their own fields */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	/** the scan step: floor( 2 x trans dev ) of the specs */
	virtual int32 transRange() const;
	virtual int32 atoms() const;
	virtual int32 stages() const;
	virtual int32 activeStages() const;
	virtual float fpr( int32 stagesA ) const;
	virtual const vlf_Specs& specs() const;
	virtual int32 patchWidth() const;
	virtual int32 patchHeight() const;
	virtual void specs( const vlf_Specs& specsA );
	virtual void activeStages( int32 stagesA );
	virtual void resetActiveStages();
	virtual void checkIntegrity() const;
	/** the summed activity of all active stages, without early exit */
	virtual float activity( const vlf_Patch& patchA ) const = 0;
	/** the cascade with early rejection; records the result in the opinion and returns its
	 *  status (0 accepted, -1 rejected, 1 accepted early) */
	virtual int32 evaluate( const vlf_Patch& patchA, vlf_Opinion& opinionA ) const = 0;
	virtual int32 evaluate( const vlf_Patch& patchA ) const;
	/** the pre-scan forms with the window's inverse standard deviation given */
	virtual int32 evaluate( const vlf_Patch& patchA, float invSigmaA ) const;
	virtual int32 evaluate( const vlf_Patch& patchA, float invSigmaA, vlf_Opinion& opinionA ) const;
	virtual void roll( float angleA ) = 0;
	/** 0: about the vertical axis, 90: about the horizontal axis */
	virtual void mirror( float angleA ) = 0;
};

/** applies a ';'-terminated list of configuration commands ("mirror hor; roll 90;
 *  active stages = all; clip stages = 2; specs pan = 30; ...") to the feature */
void vlf_configure( vlf_Feature& featureA, const ebs_String& commandA );

/** the flat list of (left id, right id) pairs of the registry's names containing "Left"
 *  whose mirror name ("Left" <-> "Right") is registered too */
ebs_IntArr vlf_leftRightIdMap( const ebs_IntAssoc& assocA );
/** the id of the node whose name is the mirror name of idA's; idA when there is none */
int32 vlf_mirrorId( const ebs_IntAssoc& assocA, int32 idA );

class ets_Float2DAlt;
/** refuses (error led by sigA) an image alignment whose inverse the fixed-point warp cannot
 *  hold: a graph collapsed to a point or thrown far away */
void vlf_checkWarpable( const ets_Float2DAlt& altA, const char* sigA );

/** sum and squared-sum integral images ((width + 1) x (height + 1) entries, row and
 *  column 0 zero, 32-bit with wrap-around) of an 8-bit buffer with the row stride */
void vlf_integralImages( const uint8* pixelsA, int32 strideA, int32 widthA, int32 heightA, uint32* sumA, uint32* squareA );
/** the same of an image into two integer images resized to (width + 1) x (height + 1) */
void vlf_integralImages( const eim_ByteImage& imageA, eim_IntImage& sumA, eim_IntImage& squareA );

#endif
