#ifndef VLF_TOPOLOGY_H
#define VLF_TOPOLOGY_H

#include <map>
#include <vector>

#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "vde_LocalDetector.h"
#include "vde_Pose.h"
#include "vlf_Feature.h"

class vtp_Detection;
class vtp_Topology;

/** One step of a topology fit: the image is resampled around the current graph into the
 *  model's frame, every model node is searched in an elliptical window by its features
 *  (those near the head pose), the weighted votes become a measured position with a
 *  covariance per node, and the topology fit moves the model. */
class vlf_LocalTopologyLayer : public ebs_Object
{
public:
	vlf_LocalTopologyLayer() = default;
	vlf_LocalTopologyLayer( const vlf_LocalTopologyLayer& layerA ) : ert_RefCounter(), ebs_Object() { operator=( layerA ); }
	vlf_LocalTopologyLayer& operator=( const vlf_LocalTopologyLayer& layerA );
	/** copies the parameters; the working features are emptied */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** the working features per node id: the feature set's entries, and with mirrorPanA a
	 *  mirrored copy of each turned feature for the mirrored node */
	void initFeatures( bool mirrorPanA, const ebs_IntAssoc& assocA );
	/** one layer on the image: graphA is moved, detectionA collects the measurements; returns the layer's confidence */
	float process( const eim_ByteImage& imageA, const vtp_Topology& topologyA, egp_SpatialGraph& graphA, vtp_Detection& detectionA ) const;

	ebs_ObjectRef topologyFitE;
	vde_RefDistance refDistanceE;
	int32 scanWidthE = 12, scanHeightE = 12;
	ebs_ObjectISet featureSetE;
	float stageBaseE = 0.3f;
	float maxPanDevE = 360.0f, maxTiltDevE = 360.0f;
	float inputStdDevE = 100.0f;
	float inputActivityE = 1.0f;
	float precisionE = 200.0f;
	bool resetDetectionE = false;
	bool replaceDetectionsE = false;

	// working state
	std::map< int32, std::vector< ebs_ObjectPtr > > workingFeaturesE;
	mutable eim_ByteImage workImageE;
	mutable ebs_ByteArr warpBufferE;
	mutable eim_IntImage sumE, squareE;

private:
	float scanNodes( const vtp_Topology& topologyA, const egp_SpatialGraph& graphA, vtp_Detection& detectionA ) const;
};

/** Fits a 3D landmark model to a face by a sequence of topology layers. */
class vlf_LocalTopologyLayerDetector : public vde_LocalDetector
{
public:
	vlf_LocalTopologyLayerDetector() = default;
	vlf_LocalTopologyLayerDetector( const vlf_LocalTopologyLayerDetector& detA ) : ert_RefCounter(), vde_LocalDetector() { operator=( detA ); }
	vlf_LocalTopologyLayerDetector& operator=( const vlf_LocalTopologyLayerDetector& detA );
	/** copies the parameters and prepares the features */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	/** prepares the features after reading */
	esm_InStream& read( esm_InStream& inA ) override;

	/** every layer's working features from the id assoc */
	void initFeatures();
	using vde_LocalDetector::process;
	/** runs the layers on a grey form of any image; the sum of their confidences */
	float process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const override;

	ebs_ObjectRef topologyE;
	ebs_ObjectRef idAssocE;
	bool mirrorPanE = true;
	ebs_ObjectArr layerArrE;
};

#endif
