#ifndef VISION_TOOLKIT_TRACKING_FAKES_H
#define VISION_TOOLKIT_TRACKING_FAKES_H

// Test doubles of the tracking and attribute tests, registered as the small class library
// "efg" (kernel library 25) so that trackers and modules can copy them: a scripted detector,
// flow and revisor, and scripted attribute classifiers.

#include <string>
#include <vector>

#include "vcl_Classifiers.h"
#include "vde_Detector.h"
#include "vtr_Flow.h"
#include "vtr_Revisor.h"
#include "vtr_Track.h"

extern ebs_ClassId efg_classIdArrG[ 6 ];

/** registers the doubles and the tracking library once */
void efg_init();

/** a detection window (x, y, scale) with a confidence */
vde_DetInfo efg_det( float xA, float yA, float scaleA, float confA );

/** the graph the fake detector lays on a window: the patch's top corners and bottom centre */
egp_SpatialGraph efg_graph( float xA, float yA, float scaleA );

/** A flow that moves the graph given at init by (dx, dy) per step and reports the scripted
 *  confidences in turn (the last one again once used up). */
class efg_Flow : public vtr_Flow
{
public:
	efg_Flow() = default;
	efg_Flow( const efg_Flow& flowA ) : ert_RefCounter(), vtr_Flow() { operator=( static_cast< const ebs_Object& >( flowA ) ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override { return efg_classIdArrG[ 2 ]; }
	void init( const eim_Image& imageA, const egp_SpatialGraph& inGraphA ) const override;
	float process( const eim_Image& imageA, egp_SpatialGraph& outGraphA ) const override;

	float dxE = 0.0f;
	float dyE = 0.0f;
	std::vector< float > confsE{ 1.0f };

	mutable int32 initsE = 0;
	mutable int32 stepsE = 0;
	mutable egp_SpatialGraph graphE;
};

/** A revisor that answers with its confidence and the graph moved by (dx, dy). */
class efg_Revisor : public vtr_Revisor
{
public:
	efg_Revisor() = default;
	efg_Revisor( const efg_Revisor& revisorA ) : ert_RefCounter(), vtr_Revisor() { operator=( static_cast< const ebs_Object& >( revisorA ) ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override { return efg_classIdArrG[ 3 ]; }
	float process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const override;
	void setDetector( vde_Detector* detectorPtrA ) override { detectorPtrE = detectorPtrA; }
	void useSharedData( const ebs_Object& dataA ) override { sharedE = &dataA; }

	float confE = 1.0f;
	float dxE = 0.0f;
	float dyE = 0.0f;

	mutable int32 callsE = 0;
	vde_Detector* detectorPtrE = nullptr;
	const ebs_Object* sharedE = nullptr;
};

/** A binary classifier answering its score under its tag; it records the image class it saw. */
class efg_BinClassifier : public vcl_BinClassifier
{
public:
	efg_BinClassifier() = default;
	efg_BinClassifier( const efg_BinClassifier& cA ) : ert_RefCounter(), vcl_BinClassifier() { operator=( static_cast< const ebs_Object& >( cA ) ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override { return efg_classIdArrG[ 4 ]; }
	/** the score (the tag is not streamed) */
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	const char* classTag() const override { return tagE.c_str(); }
	float process( eim_Image& imageA, const egp_SpatialGraph& graphA ) const override;

	std::string tagE;
	float scoreE = 0.5f;
	mutable std::string imageClassE;
};

/** A multi-class classifier with scripted tags, scores, choice and value. */
class efg_MultiClassifier : public vcl_MultiClassifier
{
public:
	efg_MultiClassifier() = default;
	efg_MultiClassifier( const efg_MultiClassifier& cA ) : ert_RefCounter(), vcl_MultiClassifier() { operator=( static_cast< const ebs_Object& >( cA ) ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override { return efg_classIdArrG[ 5 ]; }
	int32 classes() const override { return int32( tagsE.size() ); }
	const char* tag( int32 indexA ) const override { return tagsE[ size_t( indexA ) ].c_str(); }
	float process( eim_Image& imageA, const egp_SpatialGraph& graphA, ebs_FloatArr& valuesA, int32* classIndexA, float* valueA ) const override;

	std::vector< std::string > tagsE;
	std::vector< float > scoresE;
	int32 chosenE = -1;
	bool valueSetE = false;
	float valueE = 0.0f;
	float confE = 0.5f;
};

/** a track that overrides nothing of the track base */
class efg_BareTrack : public vtr_Track
{
};

#endif
