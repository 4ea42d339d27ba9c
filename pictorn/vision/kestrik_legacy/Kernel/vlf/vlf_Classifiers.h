#ifndef VLF_CLASSIFIERS_H
#define VLF_CLASSIFIERS_H

#include "ebs_ObjectRef.h"
#include "ebs_String.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "vcl_Classifiers.h"
#include "vlf_Feature.h"
#include "vlf_Records.h"

/** A decision node of a feature tree: the eval feature's activity against a threshold picks
 *  the pos or the neg subtree. */
class vlf_Branch : public vlf_Feature
{
public:
	vlf_Branch() = default;
	vlf_Branch( const vlf_Branch& bA ) : ert_RefCounter(), vlf_Feature() { operator=( static_cast< const ebs_Object& >( bA ) ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	const vlf_Specs& specs() const override;
	int32 patchWidth() const override;
	int32 patchHeight() const override;
	float activity( const vlf_Patch& patchA ) const override;
	int32 evaluate( const vlf_Patch& patchA, vlf_Opinion& opinionA ) const override;
	using vlf_Feature::evaluate;
	void roll( float angleA ) override;
	void mirror( float angleA ) override;

	ebs_ObjectRef evalE;
	float thrE = 0.0f;
	ebs_ObjectRef posE;
	ebs_ObjectRef negE;
};

/** A patch cut around a face by a transform and the feature windows at its small shifts:
 *  the part the binary and the multi-class patch classifiers share. */
class vlf_PatchWindows
{
public:
	vlf_PatchSize patchSizeE;
	int32 borderE = 0;
	ebs_ObjectRef patchTrafoE;
	float stageBaseE = 0.0f;

protected:
	void assignWindows( const vlf_PatchWindows& wA );
	/** the image must be a byte image and the transform set and an image transform */
	void checkInputs( const eim_Image& imageA, const char* signatureA ) const;
	/** the transform's patch of the face with its integral images */
	void cutPatch( eim_Image& imageA, const egp_SpatialGraph& graphA, const char* signatureA ) const;
	/** the window value of the feature at the shift: its confidence, times stage base ^ the
	 *  stages it did not pass of activeStagesA when rejected */
	float windowValue( const vlf_Feature& featureA, int32 dxA, int32 dyA, int32 activeStagesA ) const;
	/** the mean over the ( 2 border + 1 )^2 shifts of valueA( dx, dy ), rows outer */
	template< class F > double meanOverShifts( const F& valueA ) const
	{
		const int32 nL = 2 * borderE + 1;
		double sumL = 0.0;
		for( int32 dyL = 0; dyL < nL; dyL++ )
			for( int32 dxL = 0; dxL < nL; dxL++ ) sumL += valueA( dxL, dyL );
		return sumL / double( nL * nL );
	}

	mutable eim_ByteImage workE;
	mutable eim_IntImage sumE, squareE;
	mutable egp_SpatialGraph workGraphE;
};

/** The frame of the plain and the symmetric binary classifier: tag, windows, operator. */
class vlf_PatchClassifier : public vcl_BinClassifier, public vlf_PatchWindows
{
public:
	const char* classTag() const override { return tagE.cStr(); }

	ebs_String tagE;
	ebs_ObjectRef confOperatorE;

protected:
	void assignFrame( const vlf_PatchClassifier& cA );
	/** the value through the conf operator when one is set */
	float finish( double valueA ) const;
	/** the stream frame: version, tag, patch size, border (then the class's own fields) */
	void writeFrame( esm_OutStream& outA, int32 versionA ) const;
	int32 readFrame( esm_InStream& inA, int32 versionA );
	/** the patch trafo (or, before 1.01, the reference graph and distance it is made of) */
	void writeTrafo( esm_OutStream& outA ) const;
	void readTrafo( esm_InStream& inA, int32 versionA );
	/** stage base and conf operator (or, before 1.01, conf factor and offset) */
	void writeTail( esm_OutStream& outA ) const;
	void readTail( esm_InStream& inA, int32 versionA );
};

/** A binary classifier with one feature, or one of a collection chosen by a switch. */
class vlf_BinClassifier : public vlf_PatchClassifier
{
public:
	vlf_BinClassifier() = default;
	vlf_BinClassifier( const vlf_BinClassifier& cA ) : ert_RefCounter(), vlf_PatchClassifier() { operator=( static_cast< const ebs_Object& >( cA ) ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float process( eim_Image& imageA, const egp_SpatialGraph& graphA ) const override;

	ebs_ObjectRef featureSwitchE;
	ebs_ObjectRef featureE;
};

/** A binary classifier scoring a positive against a negative feature. */
class vlf_BinSymClassifier : public vlf_PatchClassifier
{
public:
	vlf_BinSymClassifier() = default;
	vlf_BinSymClassifier( const vlf_BinSymClassifier& cA ) : ert_RefCounter(), vlf_PatchClassifier() { operator=( static_cast< const ebs_Object& >( cA ) ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float process( eim_Image& imageA, const egp_SpatialGraph& graphA ) const override;

	ebs_ObjectRef posFeatureE;
	ebs_ObjectRef negFeatureE;
};

#endif
