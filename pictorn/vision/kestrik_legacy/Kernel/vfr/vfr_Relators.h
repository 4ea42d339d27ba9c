#ifndef VFR_RELATORS_H
#define VFR_RELATORS_H

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "evc_Cue.h"
#include "evc_Relator.h"
#include "ets_FloatVec.h"

/** Components (cues, float or compact vectors) compared one by one with those of another cue of
 *  the same id; the weighted sum goes through the logistic function. */
class vfr_SivCue : public evc_Cue
{
public:
	vfr_SivCue() {}
	vfr_SivCue( const vfr_SivCue& cueA ) : ert_RefCounter(), evc_Cue() { operator=( cueA ); }
	virtual vfr_SivCue& operator=( const vfr_SivCue& cueA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_Cue::sim;
	float sim( const evc_Cue& cueA ) const override;
	/** the unweighted component similarities */
	virtual void simArr( const evc_Cue& cueA, ebs_FloatArr& arrA ) const;

	int32 idE = 0;
	ebs_ObjectArr vecArrE;
	ebs_FloatArr thrArrE;
	ebs_FloatArr wgtArrE;
	float fermiCenterE = 0.5f;
	float fermiFactorE = 4.0f;
	ebs_FloatArr statusArrE;

private:
	/** the compared component count after the checks led by sigA */
	int32 compared( const evc_Cue& cueA, const char* sigA ) const;
	/** the similarities of the first nA components (false: components of no known kind) */
	bool componentSims( const vfr_SivCue& cueA, int32 nA, ebs_FloatArr& arrA ) const;
};

/** The vector relation of two cues through a scalar map, or an inner similarity; then offset and
 *  factor. */
class vfr_ScalarMapRelator : public evc_Relator
{
public:
	vfr_ScalarMapRelator() {}
	vfr_ScalarMapRelator( const vfr_ScalarMapRelator& relA ) : ert_RefCounter(), evc_Relator() { operator=( relA ); }
	virtual vfr_ScalarMapRelator& operator=( const vfr_ScalarMapRelator& relA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_Relator::sim;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;

	ebs_ObjectRef relatorE;
	ebs_ObjectRef sclMapE;
	float simOffsetE = 0.0f;
	float simFactorE = 1.0f;

private:
	mutable ets_FloatVec vecE;
};

/** A toolkit relator: an inner relator that does the comparing, and the clusterer and cluster
 *  relator that face grouping takes from the same file. */
class vfr_SdkRelator : public evc_Relator
{
public:
	vfr_SdkRelator() {}
	vfr_SdkRelator( const vfr_SdkRelator& relA ) : ert_RefCounter(), evc_Relator() { operator=( relA ); }
	virtual vfr_SdkRelator& operator=( const vfr_SdkRelator& relA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	bool acceptsCue1( const ebs_ClassId& classIdA ) const override;
	bool acceptsCue2( const ebs_ClassId& classIdA ) const override;
	int32 query1() const override;
	int32 query2() const override;
	int32 query3() const override;
	int32 query4() const override;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;
	float disp( const evc_Cue& cue1A, const evc_Cue& cue2A, ets_Float2DVec& vecA ) const override;
	float sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const override;
	void vec( const evc_Cue& cue1A, const evc_Cue& cue2A, ets_FloatVec& vecA ) const override;
	uint32 imageStamp( const evc_Cue& cueA ) const override;
	uint32 imageStamp( const uint32* arr1A, int32 arr1SizeA ) const override;
	int32 templateStatus( const uint32* arrA, int32 arrSizeA ) const override;
	bool isConsistent( const void* templatePtrA, ebs_String* reportPtrA ) const override;
	bool needsPlugin() const override;
	void setPlugin( ebs_Object* pluginA ) override;

	/** the held clusterer and cluster relator (null when empty) */
	const ebs_Object* clusterer() const { return clustererRefE.ptr(); }
	const ebs_Object* clusterRelator() const { return clusterRelatorRefE.ptr(); }

	ebs_ObjectRef relatorRefE;
	ebs_ObjectRef clustererRefE;
	ebs_ObjectRef clusterRelatorRefE;

private:
	/** the inner relator; an error led by sigA when there is none */
	const evc_Relator& inner( const char* sigA ) const;
	const evc_Relator* innerPtr() const;
};

#endif
