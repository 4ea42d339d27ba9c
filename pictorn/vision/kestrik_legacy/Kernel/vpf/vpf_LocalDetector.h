#ifndef VPF_LOCALDETECTOR_H
#define VPF_LOCALDETECTOR_H

#include <vector>

#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "ebs_String.h"
#include "ege_Cluster2D.h"
#include "ege_RBFMap.h"
#include "eim_ByteImage.h"
#include "ets_Shapes.h"
#include "vde_LocalDetector.h"
#include "vpf_Feature.h"

/** Walks the windows of a region of a byte image and judges them with a pixel feature on the
 *  image's summed-area tables. */
class vpf_LocalScanner : public ebs_Object
{
public:
	vpf_LocalScanner() = default;
	vpf_LocalScanner( const vpf_LocalScanner& sA ) : ert_RefCounter(), ebs_Object(), patchWidthE( sA.patchWidthE ), patchHeightE( sA.patchHeightE ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** binds the image, builds both tables, scans the whole image from its top-left corner */
	void assign( const eim_ByteImage& imageA ) const;
	/** the region clamped to the image; the window at its top-left corner */
	void region( const ets_IntRect& rectA ) const;
	bool next( int32 stepA ) const;
	/** the feature's activity on the window, -1 when its contrast does not exceed thresholdA
	 *  (or the window does not fit the image) */
	float activity( const vpf_Feature& featureA, float thresholdA ) const;
	int32 x() const { return xE; }
	int32 y() const { return yE; }
	const uint32* sumTable() const { return sumE.data(); }
	const uint32* squareTable() const { return sqrE.data(); }

	int32 patchWidthE = 24;
	int32 patchHeightE = 24;

private:
	mutable std::vector< uint32 > sumE;
	mutable std::vector< uint32 > sqrE;
	mutable int32 widthE = 0;
	mutable int32 heightE = 0;
	mutable int32 x0E = 0, y0E = 0, x1E = 0, y1E = 0;
	mutable int32 xE = 0;
	mutable int32 yE = 0;
};

/** Refines the landmark graph of one face: every scan node is searched around its expected
 *  position with its own pixel feature, and the reference graph is warped onto what was found. */
class vpf_LocalDetector : public vde_LocalDetector
{
public:
	vpf_LocalDetector() = default;
	vpf_LocalDetector( const vpf_LocalDetector& dA ) : ert_RefCounter(), vde_LocalDetector() { assign( dA ); }
	explicit vpf_LocalDetector( const ebs_Object& objectA ) { operator=( objectA ); }
	vpf_LocalDetector& operator=( const vpf_LocalDetector& dA ) { assign( dA ); return *this; }
	using vde_LocalDetector::process;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	ets_Float2DVec tiltPan() const override { return ets_Float2DVec( refPoseE.x, refPoseE.y ); }
	float process( const eim_ByteImage& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const override;
	int32 confidences( ebs_FloatArr& confArrA ) const override;
	virtual void assign( const vpf_LocalDetector& dA );
	virtual void merge( const vde_LocalDetector& detectorA );

	/** this detector from entry 0 of the collection with every further entry merged in */
	void create( const ebs_ObjectCollection& detectorArrA ) const;
	void init() const;
	int32 nodes() const { return nodesE.size(); }

	int32 patchWidthE = 0;
	int32 patchHeightE = 0;
	int32 scanWidthE = 0;
	int32 scanHeightE = 0;
	bool interpolatedWarpingE = true;
	float warpScaleThresholdE = 2.0f;
	ebs_ObjectRef refGraphE;
	ege_Cluster2D nodesE;
	ebs_ObjectRef featureArrE;
	float outlierDistanceE = -1.0f;
	ebs_ObjectRef shapeMapE;
	std::vector< ebs_String > nodeTagsE;
	std::vector< ebs_String > secondLabelsE;
	std::vector< ebs_String > thirdLabelsE;
	bool resetUndetectedPositionsE = false;
	bool keepInputNodesE = false;
	bool weightedPositionE = false;
	bool compactFeaturesE = false;
	float minContrastE = 0.0f;
	ets_Float3DVec refPoseE;

private:
	/** drops the nodes tagged "-" with their labels and features */
	void filterNodes() const;
	/** refuses labels, sizes and features that do not fit the nodes */
	void checkIntegrity( const char* signatureA ) const;
	/** the found position and confidence of node iA around its expected position */
	ets_Float2DVec scanNode( int32 iA, const ets_Float2DVec& expectedA, float thresholdA ) const;

	mutable bool initializedE = false;
	mutable ebs_ObjectArr workFeaturesE;
	mutable eim_ByteImage workE;
	mutable vpf_LocalScanner scannerE;
	mutable ebs_FloatArr confE;
	mutable ebs_ByteArr warpBufferE;
};

#endif
