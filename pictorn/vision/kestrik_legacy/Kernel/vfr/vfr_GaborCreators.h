#ifndef VFR_GABOR_CREATORS_H
#define VFR_GABOR_CREATORS_H

#include "egc_GaborParam.h"
#include "egc_HomCueArr.h"
#include "egc_Spc.h"
#include "eim_BackgrSuppr.h"
#include "eim_Operations.h"
#include "vfr_Enums.h"
#include "vfr_FeatureVectorCreator.h"

/** What the Gabor creators share: the settings of the aligned working image, its preparation
 *  and the choice of nodes. */
class vfr_GaborCreatorParts : public vfr_FeatureVectorCreator
{
public:
	vfr_GaborCreatorParts();
	vfr_GaborCreatorParts( const vfr_GaborCreatorParts& partsA );
	using vfr_FeatureVectorCreator::operator=;
	/** the number of wave vectors of the parameter set */
	int32 kernelCount() const override { return gaborParamE.size(); }

	egc_GaborParam gaborParamE;
	ebs_ObjectRef refGraphE;
	/** only nodes whose bit field has this bit are sampled; -1 samples all */
	int32 filterBitE;
	/** sampled nodes whose bit field has this bit are mirrored; -1 mirrors none */
	int32 mirrorBitE;
	float eyeDistanceE;
	int32 workWidthE;
	bool backgroundSuppressionE;
	bool histEqualizationE;
	ebs_ObjectRef vectorMapE;

protected:
	void copyParts( const vfr_GaborCreatorParts& partsA );
	/** the working image from imageA and the work graph placed on the face's landmarks */
	void prepare( const eim_Image& imageA, const egp_SpatialGraph& graphA, const char* sigA ) const;
	/** the parameter set is levels x directions */
	bool compactParam() const;
	/** bitA (0 ... 31) is set in the node's bit field; -1 and other values match no node */
	static bool hasBit( const egp_SpatialNode& nodeA, int32 bitA );
	bool sampled( const egp_SpatialNode& nodeA ) const { return filterBitE == -1 || hasBit( nodeA, filterBitE ); }
	bool mirrored( const egp_SpatialNode& nodeA ) const { return mirrorBitE != -1 && hasBit( nodeA, mirrorBitE ); }
	void writeParts( esm_OutStream& outA, int32 columnA ) const;

	mutable egp_SpatialGraph inputE;
	mutable egp_SpatialGraph workGraphE;
	mutable ege_RBFMap2D mapE;
	mutable eim_ByteImage workImageE;
	mutable eim_ByteImage sourceE;
	mutable eim_HistEqualization equalizerE;
	mutable eim_ToneDownBckSpp suppressorE;
	mutable egc_APhSpcCueImg cueImageE;
	mutable egc_APhHomCueArr jetsE;
};

/** Magnitudes and/or phases of one Gabor jet per sampled node of the aligned face. */
class vfr_GaborFeatureVectorCreator : public vfr_GaborCreatorParts
{
public:
	vfr_GaborFeatureVectorCreator();
	vfr_GaborFeatureVectorCreator( const vfr_GaborFeatureVectorCreator& creatorA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	VFR_CREATOR_TYPED_ASSIGNMENTS
	vfr_GaborFeatureVectorCreator& operator=( const vfr_GaborFeatureVectorCreator& creatorA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const override;

	/** a jet's values as the mirror image of the face would give them: within each level of
	 *  directionsA entries k and D - k are exchanged and entry 0's phase is negated */
	static void mirrorJet( ebs_AbsPhase* valuesA, int32 levelsA, int32 directionsA );

	vfr_CmplVecDataType cmplVecDataTypeE;
	bool normalizeVectorE;
};

/** Per node and level, how the jet phases change one step away from the node in several
 *  directions, less the change each wave vector predicts over that step. */
class vfr_GradPhaseFeatureVectorCreator : public vfr_GaborCreatorParts
{
public:
	vfr_GradPhaseFeatureVectorCreator();
	vfr_GradPhaseFeatureVectorCreator( const vfr_GradPhaseFeatureVectorCreator& creatorA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	VFR_CREATOR_TYPED_ASSIGNMENTS
	vfr_GradPhaseFeatureVectorCreator& operator=( const vfr_GradPhaseFeatureVectorCreator& creatorA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const override;

	/** step length in wavelengths of the level */
	float radiusE;
	int32 displacementsE;
	/** also the phase change between consecutive steps */
	bool trianglesE;

private:
	mutable egc_GaborParam levelParamE;
	mutable ege_Cluster2D pointsE;
};

/** a phase difference in 16-bit units wrapped to -32768 ... 32767 and turned into radians */
float vfr_phaseRadians( int32 unitsA );

#endif
