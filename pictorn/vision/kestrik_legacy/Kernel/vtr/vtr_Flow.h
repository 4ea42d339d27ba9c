#ifndef VTR_FLOW_H
#define VTR_FLOW_H

#include "ebs_Arrays.h"
#include "ebs_ObjectRef.h"
#include "egc_GaborParam.h"
#include "egc_HomCueArr.h"
#include "egc_Spc.h"
#include "ege_Cluster2D.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "ets_SmallMats.h"
#include "vde_Pose.h"

/** Moves a tracked face graph from frame to frame without a detector. */
class vtr_Flow : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	/** starts following the face the graph describes in the image */
	virtual void init( const eim_Image& imageA, const egp_SpatialGraph& inGraphA ) const = 0;
	/** follows it into a new image: the moved graph and the confidence */
	virtual float process( const eim_Image& imageA, egp_SpatialGraph& outGraphA ) const = 0;
	virtual void attachSharedData( ebs_Object* ) {}
	virtual void detachSharedData( ebs_Object* ) {}
};

/** Follows a face on a small square work image cut out around it: Gabor jets at a fixed set
 *  of work-image points search their displacement, a similarity motion of the points that
 *  found their jet moves the frame-to-work mapping, and the graph given at init moves with it.
 *  The confidence is the mean similarity of the jets taken at init. */
class vtr_GaborFlow : public vtr_Flow
{
public:
	vtr_GaborFlow() = default;
	vtr_GaborFlow( const vtr_GaborFlow& flowA ) : ert_RefCounter(), vtr_Flow() { operator=( flowA ); }
	vtr_GaborFlow& operator=( const vtr_GaborFlow& flowA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	void init( const eim_Image& imageA, const egp_SpatialGraph& inGraphA ) const override;
	float process( const eim_Image& imageA, egp_SpatialGraph& outGraphA ) const override;

	egc_GaborParam gaborParamE;
	ebs_ObjectRef refGraphE;
	vde_RefDistance refDistanceE;
	int32 workWidthE = 0;
	int32 yOffsE = 0;
	ege_Cluster2D initClusterE;
	int32 dispIterationsE = 0;
	float simThrE = 0.0f;
	float confOffsetE = 0.0f;
	ets_AltType trackTypeE = ets_RIGID;

	// run-time state
	mutable bool initialisedE = false;
	mutable eim_ByteImage workImageE;
	mutable ebs_ByteArr warpBufferE;
	mutable egc_APhSpcCueImg cueImageE;
	/** frame to work image: at init and now */
	mutable ets_Float2DAlt alt0E;
	mutable ets_Float2DAlt altE;
	mutable egp_SpatialGraph graphE;
	mutable egc_APhHomCueArr refJetsE;
	mutable egc_APhHomCueArr curJetsE;
	/** the current points in the work image */
	mutable ege_Cluster2D pointsE;

private:
	/** the frame warped through the current mapping and its Gabor transform */
	void transformFrame( const eim_Image& imageA, const char* signatureA ) const;
};

/** the motion of aA followed by bA */
ets_Float2DAlt vtr_compose( const ets_Float2DAlt& bA, const ets_Float2DAlt& aA );

#endif
