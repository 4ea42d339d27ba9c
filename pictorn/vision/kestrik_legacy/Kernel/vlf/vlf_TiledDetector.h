#ifndef VLF_TILEDDETECTOR_H
#define VLF_TILEDDETECTOR_H

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "eim_ByteImage.h"
#include "vde_Detector.h"
#include "vlf_Hits.h"
#include "vlf_Records.h"

class vlf_Tracer;

/** Finds objects of any size in up to four 90-degree orientations: the image is reduced in a
 *  geometric series and rotated, a scan tracer judges a regular grid of way points, the good
 *  ones are clustered per scale, a local tracer refines each cluster centre, and the refined
 *  hits of all scales and orientations are clustered into detections. */
class vlf_TiledDetector : public vde_Detector
{
public:
	vlf_TiledDetector() = default;
	vlf_TiledDetector( const vlf_TiledDetector& dA ) : ert_RefCounter(), vde_Detector() { operator=( dA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** empties the quadrants and drops both tracers and the sensitivity operator */
	void clear() override;
	virtual vlf_TiledDetector& operator=( const vlf_TiledDetector& dA );

	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	using vde_Detector::process;
	int32 process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const override;
	/** keeps the stored distances when both are within 0.1 of the new ones */
	int32 adjustRange( float minDistA, float maxDistA ) override;
	/** enables the quadrants the roll range covers */
	int32 adjustRollRange( float startA, float widthA ) override;
	int32 adjustSensitivity( float sensitivityA ) override;
	/** an excluded rectangle (ets_IntRect) */
	int32 addItem( const ebs_Object& objectA ) override;
	int32 clearItems() override;
	/** hands the shared data to the tracers */
	void attachSharedData( ebs_Object* dataA ) override;
	void useSharedData( const ebs_Object& dataA );
	void releaseSharedData( const ebs_Object& dataA );

	/** the distance of two global hits: position scaled by the mean log2 scale, and log2 scale */
	float globalDev( const vlf_Hit& hit1A, const vlf_Hit& hit2A ) const;

	float minDistanceE = 10.0f;
	float maxDistanceE = -1.0f;
	ebs_BoolArr quadrantsE;
	int32 scalesPerOctaveE = 2;
	vlf_PatchSize tileSizeE;
	vlf_PatchSize minImageSizeE = vlf_PatchSize( -1, -1 );
	ebs_ObjectRef scanTracerE;
	ebs_ObjectRef localTracerE;
	float sensitivityE = 0.0f;
	vlf_HitLogger localLoggerE;
	vlf_HitLogger globalLoggerE;
	float log2ScaleToDistanceE = 10.0f;
	float stageBaseE = 2.0f;
	int32 minStageE = -1;
	ebs_ObjectRef sensSclOpE;
	int32 patchWidthE = 28;
	int32 patchHeightE = 28;
	ebs_ObjectRef sharedDataE;
	ebs_ObjectList excludedRectsE;

private:
	struct Run;
	void scanScale( Run& runA, const eim_ByteImage& imageA, int32 quadrantA, float scaleA ) const;
	void handSharedData( bool useA, const ebs_Object& dataA ) const;
	vlf_Tracer& tracer( const ebs_ObjectRef& refA, const char* nameA ) const;
};

/** the four quadrant flags of a roll range in degrees (0, 90, 180, -90 degrees) */
ebs_BoolArr vlf_rollQuadrants( float startA, float widthA );
/** the image turned by quadrantA x 90 degrees (quadrant 3 is -90 degrees) */
void vlf_rotateQuadrant( const eim_ByteImage& srcA, int32 quadrantA, eim_ByteImage& dstA );

#endif
