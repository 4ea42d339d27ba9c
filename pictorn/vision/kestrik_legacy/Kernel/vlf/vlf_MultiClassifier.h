#ifndef VLF_MULTICLASSIFIER_H
#define VLF_MULTICLASSIFIER_H

#include <vector>

#include "ebs_String.h"
#include "ets_FloatVec.h"
#include "ets_VectorMap.h"
#include "vlf_Classifiers.h"

/** Scores a face against several classes: one feature per class over the shifted windows
 *  of the normalised patch, an optional vector map, tanh squashing. */
class vlf_MultiClassifier : public vcl_MultiClassifier, public vlf_PatchWindows
{
public:
	vlf_MultiClassifier() = default;
	vlf_MultiClassifier( const vlf_MultiClassifier& cA ) : ert_RefCounter(), vcl_MultiClassifier(), vlf_PatchWindows() { operator=( static_cast< const ebs_Object& >( cA ) ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	int32 classes() const override { return int32( tagsE.size() ); }
	const char* tag( int32 indexA ) const override;
	float process( eim_Image& imageA, const egp_SpatialGraph& graphA, ebs_FloatArr& valuesA, int32* classIndexA, float* valueA ) const override;

	ebs_ObjectRef featureArrE;
	ebs_ObjectRef vectorMapE;
	float confFactorE = 0.0f;
	float confOffsetE = 0.0f;
	std::vector< ebs_String > tagsE;
	ebs_ObjectRef classValMapE;
	ebs_ObjectRef confMapE;
};

/** A scalar map of a vector by a polynomial per element (no constant term), with an offset,
 *  an optional exponential, a fixed offset and clamping. */
class vlf_MclRegSclMap : public ets_ScalarMap
{
public:
	vlf_MclRegSclMap() = default;
	vlf_MclRegSclMap( const vlf_MclRegSclMap& mA ) : ert_RefCounter(), ets_ScalarMap() { operator=( static_cast< const ebs_Object& >( mA ) ); }
	using ets_ScalarMap::operator=;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float map( const ets_FloatVec& vecA ) const override;
	/** sum over i and k = 1 .. order of refVecA[ i order + k - 1 ] x_i^k, x the pre-mapped input */
	float fPrd( const ets_FloatVec& inVecA, const ets_FloatVec& refVecA ) const;

	ebs_ObjectRef preMapE;
	int32 orderE = 0;
	ets_FloatVec vecE;
	float mapOffsE = 0.0f;
	bool useExpE = false;
	float fixOffsE = 0.0f;
	float minOutE = 0.0f;
	float maxOutE = 0.0f;
};

#endif
