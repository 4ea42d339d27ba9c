#ifndef VBF_LOCALDETECTOR_H
#define VBF_LOCALDETECTOR_H

#include <vector>

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "ebs_String.h"
#include "ege_Cluster2D.h"
#include "eim_ByteImage.h"
#include "egp_SpatialGraph.h"
#include "vbf_LocalScanner.h"
#include "vbf_Scanner.h"
#include "vpf_EigenShapeMap.h"

/** Refines a landmark graph on a grey image; returns a confidence. */
class vbf_LocalDetector : public ebs_Object
{
public:
	/** accepts any vbf_LocalDetector (the concrete classes take their own fields) */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	virtual void hook() {}
	/** the per-node activities of the last process */
	virtual const ebs_FloatArr& actArr() const;
	/** inGraphA and outGraphA may be the same object */
	virtual float process( const eim_ByteImage& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const = 0;
};

/** The node search shared by the local scan detectors: the image is normalised to the
 *  reference graph's frame, every node searched around its expected position with its own bit
 *  feature, the graph warped through the convincing finds and optionally constrained to a
 *  principal-component shape space. */
class vbf_NodeScanDetector : public vbf_LocalDetector
{
public:
	const ebs_FloatArr& actArr() const override { return actE; }
	float process( const eim_ByteImage& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const override;

	int32 patchWidthE = 0;
	int32 patchHeightE = 0;
	int32 scanWidthE = 0;
	int32 scanHeightE = 0;
	ebs_ObjectRef refGraphE;
	ege_Cluster2D nodesE;
	std::vector< ebs_String > nodeNamesE;
	std::vector< ebs_String > nodeLabelsE;
	ebs_ObjectRef featureArrE;
	ebs_ObjectRef bitParamE;
	ebs_ObjectRef pcaMapE;
	int32 dimPcaSubSpaceE = 0;

protected:
	/** what the concrete detector asks of the search */
	struct Options
	{
		int32 scaleExp = 0;
		bool interpolatedWarping = true;
		float warpScaleThreshold = 2.0f;
		float outlierDistance = -1.0f;
		bool sequential = false;
		bool weightedPosition = false;
		bool resetUndetected = false;
		bool keepInputNodes = false;
		/** one bit image at scale 1 through the bit-image scanner (no phases, one level) */
		bool fullScale = false;
	};
	/** the bit params and feature collections of the levels (one each per level) */
	virtual void levels( std::vector< const vbf_BitParam* >& paramsA, std::vector< const ebs_ObjectCollection* >& featuresA ) const = 0;
	virtual Options options() const = 0;

	void assignNodes( const vbf_NodeScanDetector& dA );
	/** the node lines of the text form and the two label lists of the binary form */
	void writeNodeLines( esm_OutStream& outA ) const;
	void readNodeLines( esm_InStream& inA, bool oldFormA, const char* signatureA );
	void writeLabelLists( esm_OutStream& outA ) const;
	void readLabelLists( esm_InStream& inA, const char* signatureA );
	/** refuses sizes, labels, references and a principal-component map that do not fit */
	void checkFields( const char* signatureA ) const;

	mutable vpf_EigenShapeMap shapeMapE;
	mutable bool hasShapeMapE = false;

private:
	void searchParallel( const std::vector< const vbf_BitParam* >& paramsA, const std::vector< const ebs_ObjectCollection* >& featuresA,
	                     const ege_Cluster2D& expectedA, int32 patchWA, int32 patchHA, ege_Cluster2D& foundA ) const;
	void searchSequential( const std::vector< const vbf_BitParam* >& paramsA, const std::vector< const ebs_ObjectCollection* >& featuresA,
	                       const ege_Cluster2D& expectedA, int32 patchWA, int32 patchHA, bool weightedA, ege_Cluster2D& foundA ) const;
	void searchFullScale( const vbf_BitParam& paramA, const ebs_ObjectCollection& featuresA, const ege_Cluster2D& expectedA, ege_Cluster2D& foundA ) const;
	ets_IntRect nodeRegion( const ets_Float2DVec& expectedA, int32 patchWA, int32 patchHA ) const;

	mutable ebs_FloatArr actE;
	mutable vbf_LocalScanner scannerE;
	mutable vbf_Scanner fullScannerE;
	mutable eim_ByteImage workE;
	mutable ebs_ByteArr warpBufferE;
};

/** One bit image at full resolution through the bit-image scanner, one search per node. */
class vbf_LocalScanDetector : public vbf_NodeScanDetector
{
public:
	vbf_LocalScanDetector() = default;
	vbf_LocalScanDetector( const vbf_LocalScanDetector& dA ) : ert_RefCounter(), vbf_NodeScanDetector() { assign( dA ); }
	using vbf_LocalDetector::operator=;
	vbf_LocalScanDetector& operator=( const vbf_LocalScanDetector& dA ) { assign( dA ); return *this; }
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	virtual void assign( const vbf_LocalScanDetector& dA );

protected:
	void levels( std::vector< const vbf_BitParam* >& paramsA, std::vector< const ebs_ObjectCollection* >& featuresA ) const override;
	Options options() const override;
};

/** Reduced resolution with sub-pixel phases, several bit-image levels searched in parallel or
 *  one after another, outlier rejection and options for undetected and extra nodes. */
class vbf_AdvancedLocalScanDetector : public vbf_NodeScanDetector
{
public:
	vbf_AdvancedLocalScanDetector() = default;
	vbf_AdvancedLocalScanDetector( const vbf_AdvancedLocalScanDetector& dA ) : ert_RefCounter(), vbf_NodeScanDetector() { assign( dA ); }
	using vbf_LocalDetector::operator=;
	vbf_AdvancedLocalScanDetector& operator=( const vbf_AdvancedLocalScanDetector& dA ) { assign( dA ); return *this; }
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	virtual void assign( const vbf_AdvancedLocalScanDetector& dA );
	/** the working bit-param and feature levels (held, not copied; rebuilt at every process, so
	 *  that fields set directly take effect) */
	void init() const;

	int32 scaleExpE = 0;
	bool interpolatedWarpingE = true;
	float warpScaleThresholdE = 2.0f;
	float outlierDistanceE = -1.0f;
	bool sequentialFilterE = false;
	bool weightedPositionE = false;
	bool resetUndetectedPositionsE = false;
	bool keepInputNodesE = false;

protected:
	void levels( std::vector< const vbf_BitParam* >& paramsA, std::vector< const ebs_ObjectCollection* >& featuresA ) const override;
	Options options() const override;

private:
	/** drops the nodes named "-" with their features on every level */
	void dropUnnamedNodes();

	mutable ebs_ObjectArr bitParamLevelsE;
	mutable ebs_ObjectArr featureLevelsE;
};

#endif
