#ifndef VFR_FACE_FINDER_H
#define VFR_FACE_FINDER_H

#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "eim_ByteImage.h"
#include "epi_Module.h"
#include "ets_Shapes.h"
#include "ets_SmallMats.h"
#include "eim_NumImages.h"
#include "erf_Feature.h"
#include "vde_DetInfo.h"

class egp_SpatialGraph;
class vde_Detector;

/** The fan of in-plane angles ("slant") a face finder scans: steps angles from start on,
 *  step apart, in degrees. */
struct vfr_SlantFan
{
	float startE = 0.0f;
	float stepE = 0.0f;
	int32 stepsE = 0;

	/** the fan [-a, a] in whole steps (a limited to 180, a / step rounded half to even);
	 *  sigA leads the errors; zeroClearsA: an angle of 0 clears the fan before the step is checked */
	void setRoll( float angleA, bool zeroClearsA, const char* sigA );
	/** the step, then the fan of "set roll" */
	void setRollStepRange( float stepA, float angleA, const char* sigA );
	/** the three labelled fields (values from columnA on) */
	void write( esm_OutStream& outA, int32 columnA ) const;
	void read( esm_InStream& inA );
	/** the angle of step iA in radians */
	float angle( int32 iA ) const;
};

/** An image turned by angleA (radians) about its centre into a work image just large enough for
 *  the turned corners; trafoE maps input to work coordinates. */
struct vfr_SlantView
{
	void assign( const eim_ByteImage& imageA, float angleA );
	/** the scan borders (bx, by) of the input carried over to the work image */
	void borders( int32 bxA, int32 byA, int32& bxOutA, int32& byOutA ) const;
	/** a window (x, y, scale) of the work image placed with its centre mapped back to the input */
	ets_Float3DVec mapBack( const ets_Float3DVec& ulsA, int32 patchWidthA, int32 patchHeightA ) const;

	const eim_ByteImage* imageE = nullptr;
	eim_ByteImage workE;
	ets_Float2DAlt trafoE;
	ets_Float2DAlt inverseE;
	float angleE = 0.0f;
	int32 inWidthE = 0, inHeightE = 0;
};

/** The windows (x, y, scale) of one frame with their confidences and slant angles (radians),
 *  and the order in which they are emitted. */
struct vfr_Candidates
{
	void clear();
	/** the windows of one slant step, mapped back to the input image */
	void appendStep( const vfr_SlantView& viewA, const ets_Float3DVecArr& posArrA, const ebs_FloatArr& actArrA, int32 patchWidthA, int32 patchHeightA );
	/** decreasing confidence from the start; a negative best keeps only the best */
	void rank();
	bool done() const { return nextE >= orderE.size(); }

	ets_Float3DVecArr posArrE;
	ebs_FloatArr actArrE;
	ebs_FloatArr angleArrE;
	ebs_IntArr orderE;
	int32 nextE = 0;
};

/** a face's carrier: the saved items, confidence (c + 1) / 2, the graph as main spatial and
 *  toolkit graph, the box, approved when c > 0 */
void vfr_emitFace( epi_CommonDCR& carrierA, const epi_CommonDCR& savedA, const egp_SpatialGraph& graphA, const ets_FloatRect& boxA, float cA );
/** graphA := refA scaled by the window's scale about the origin, moved to its corner and, when
 *  rollDegA is not 0, turned by it about the window point ( centreXA, centreYA ) of the patch */
void vfr_placeRefGraph( const egp_SpatialGraph& refA, const ets_Float3DVec& windowA, float centreXA, float centreYA, float rollDegA, egp_SpatialGraph& graphA );
/** epi_POSE_INFO := ( tilt, pan, roll, 1.0 ) of the detection */
void vfr_putPose( epi_CommonDCR& carrierA, const vde_DetInfo& infoA );
/** graphA turned by -angleA (radians) about the centre of the window (x, y, scale) */
void vfr_turnBack( egp_SpatialGraph& graphA, float angleA, const ets_Float3DVec& windowA, int32 patchWidthA, int32 patchHeightA );

/** Runs a detector over the carrier's image upright and over a slant fan and emits one carrier
 *  per face, best first, with graph, box and pose. */
class vfr_VdeFaceFinder : public epi_Module
{
public:
	vfr_VdeFaceFinder();
	vfr_VdeFaceFinder( const vfr_VdeFaceFinder& moduleA );
	using epi_Module::copy;
	using epi_Module::execute;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const epi_Module& moduleA ) override;
	void loadFileRefs() override;
	void freeWorkMemory() override;

	void* execute( const ebs_String& commandA, void* argPtrA ) override;
	bool canExecute( const ebs_String& commandA ) const override;
	void inProcess() const override;
	void outProcess() const override;

	/** the attached detector (an error when none or not a detector) */
	vde_Detector& detector() const;
	/** the graph of a detection: the detector's own, or its reference graph placed on the window */
	void placeGraph( const vde_DetInfo& infoA, egp_SpatialGraph& graphA, bool poseA ) const;

	ebs_ObjectRef detectorE;
	vfr_SlantFan fanE;
	bool allowColorE;
	bool placeGraphListE;
	ets_IntRect scanRegionE;

	// working data of the current frame
	mutable vfr_SlantView viewE;
	mutable vde_DetInfoArr detectionsE;
	mutable vde_DetInfoArr stepDetectionsE;
	mutable ebs_IntArr orderE;
	mutable int32 nextE;
	mutable epi_CommonDCR savedE;
};

/** Scans a boosted scan feature over the integral image of the carrier's image, upright and over
 *  a slant fan, and emits one carrier per face, best first, with graph and box. */
class vfr_FaceFinder : public epi_Module
{
public:
	vfr_FaceFinder();
	vfr_FaceFinder( const vfr_FaceFinder& moduleA );
	using epi_Module::copy;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const epi_Module& moduleA ) override;
	void loadFileRefs() override;
	void clear() override;
	void reset() override { initializedE = false; }

	ebs_ObjectPtr execute( const ebs_String& commandA, const ebs_ObjectList& objectListA ) override;
	void* execute( const ebs_String& commandA, void* argPtrA ) override;
	bool canExecute( const ebs_String& commandA ) const override;
	void inProcess() const override;
	void outProcess() const override;

	/** the scan parameter from the feature's own and the module's eye distances (once after
	 *  every change of the settings) */
	void init() const;
	const erf_ScanParam& scanParam() const { return scanParamE; }

	ebs_ObjectRef featureE;
	float minEyeDistanceE;
	float maxEyeDistanceE;
	float borderFractionE;
	bool denseScanE;
	vfr_SlantFan fanE;

private:
	const erf_ScanFeature& feature() const;
	/** windows of the image scanned with replicated borders, in image coordinates, overlaps removed */
	void scanWithBorder( const eim_ByteImage& imageA, int32 bxA, int32 byA, ets_Float3DVecArr& posArrA, ebs_FloatArr& actArrA ) const;

	mutable bool initializedE;
	mutable erf_ScanParam scanParamE;
	mutable vfr_SlantView viewE;
	mutable eim_IntImage integralE;
	mutable vfr_Candidates candE;
	mutable ets_Float3DVecArr stepPosArrE;
	mutable ebs_FloatArr stepActArrE;
	mutable epi_CommonDCR savedE;
};

/** Runs a bit-feature detector over the carrier's image upright and over a slant fan and emits
 *  one carrier per face, best first, with the detector's reference graph placed on it. */
class vfr_VbfFaceFinder : public epi_Module
{
public:
	vfr_VbfFaceFinder() {}
	vfr_VbfFaceFinder( const vfr_VbfFaceFinder& moduleA );
	using epi_Module::copy;
	using epi_Module::execute;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const epi_Module& moduleA ) override;
	void loadFileRefs() override;

	void* execute( const ebs_String& commandA, void* argPtrA ) override;
	bool canExecute( const ebs_String& commandA ) const override;
	void inProcess() const override;
	void outProcess() const override;

	ebs_ObjectRef detectorE;
	vfr_SlantFan fanE;

private:
	const vde_Detector& detector() const;

	mutable vfr_SlantView viewE;
	mutable vfr_Candidates candE;
	mutable ets_Float3DVecArr stepPosArrE;
	mutable ebs_FloatArr stepActArrE;
	mutable epi_CommonDCR savedE;
};

#endif
