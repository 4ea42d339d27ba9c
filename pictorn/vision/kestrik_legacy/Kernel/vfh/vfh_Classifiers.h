#ifndef VFH_CLASSIFIERS_H
#define VFH_CLASSIFIERS_H

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "epi_Module.h"
#include "ets_Shapes.h"
#include "ets_VectorMap.h"
#include "vfh_Init.h"

/** Stages (linear or scalar maps) with early rejection below and early acceptance above their
 *  thresholds; passing all gives the mean position between the thresholds, centred on 0. */
class vfh_ClassifierCascade : public ets_ScalarMap
{
public:
	vfh_ClassifierCascade() {}
	vfh_ClassifierCascade( const vfh_ClassifierCascade& mapA ) : ert_RefCounter(), ets_ScalarMap() { operator=( mapA ); }
	virtual vfh_ClassifierCascade& operator=( const vfh_ClassifierCascade& mapA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float map( const ets_FloatVec& vecA ) const override;

	ebs_ObjectArr clArrE;
	ebs_FloatArr utArrE;
	ebs_FloatArr ltArrE;

private:
	/** refuses stages of no known kind and threshold arrays shorter than the stages */
	void check( const char* sigA ) const;
};

/** The activity of a region feature on a feature vector read as a small grey image. */
class vfh_RFScalarMap : public ets_ScalarMap
{
public:
	vfh_RFScalarMap() {}
	vfh_RFScalarMap( const vfh_RFScalarMap& mapA ) : ert_RefCounter(), ets_ScalarMap() { operator=( mapA ); }
	virtual vfh_RFScalarMap& operator=( const vfh_RFScalarMap& mapA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float map( const ets_FloatVec& vecA ) const override;

	/** an erf_Feature */
	ebs_ObjectRef featureE;

private:
	mutable eim_ByteImage imageE;
	mutable eim_IntImage integralE;
};

/** Scores a fixed region of the aligned face by a region feature: confidence (a + 1) / 2. */
class vfh_RegionClassifier : public epi_Module
{
public:
	vfh_RegionClassifier() {}
	vfh_RegionClassifier( const vfh_RegionClassifier& moduleA ) : ert_RefCounter(), epi_Module() { copy( moduleA ); }
	using epi_Module::copy;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	void copy( const epi_Module& moduleA ) override;

	ebs_ObjectRef refGraphE;
	ets_IntRect refRegionE;
	ebs_ObjectRef featureE;

private:
	mutable eim_ByteImage regionE;
	mutable eim_IntImage integralE;
	mutable egp_SpatialGraph workGraphE;
};

#endif
