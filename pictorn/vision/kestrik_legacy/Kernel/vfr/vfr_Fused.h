#ifndef VFR_FUSED_H
#define VFR_FUSED_H

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "epi_Module.h"
#include "evc_Cue.h"
#include "evc_Relator.h"
#include "ets_FloatVec.h"

/** Several templates of one face, component i of one fused cue matching component i of another. */
class vfr_FusedCue : public evc_Cue
{
public:
	vfr_FusedCue() {}
	vfr_FusedCue( const vfr_FusedCue& cueA ) : ert_RefCounter(), evc_Cue() { operator=( cueA ); }
	virtual vfr_FusedCue& operator=( const vfr_FusedCue& cueA ) { if( &cueA != this ) cueArrE = cueA.cueArrE; return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { cueArrE.clear(); }
	int32 exportSize() const override;
	int32 exportArr( uint32* arrA, int32 arrSizeA ) const override;
	using evc_Cue::sim;
	float sim( const evc_Cue& cueA ) const override;

	/** component iA */
	const evc_Cue& component( int32 iA ) const;

	ebs_ObjectArr cueArrE;
};

/** Runs converter modules one after the other and collects their cues into a fused cue. */
class vfr_FusedConverter : public epi_Module
{
public:
	vfr_FusedConverter() {}
	vfr_FusedConverter( const vfr_FusedConverter& moduleA ) : ert_RefCounter(), epi_Module() { copy( moduleA ); }
	using epi_Module::copy;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	void copy( const epi_Module& moduleA ) override;

	ebs_ObjectList converterListE;
};

/** One relator per component; the weighted mean of the non-negative component similarities or a
 *  scalar map of the weighted similarities. */
class vfr_FusedRelator : public evc_Relator
{
public:
	vfr_FusedRelator() {}
	vfr_FusedRelator( const vfr_FusedRelator& relA ) : ert_RefCounter(), evc_Relator() { operator=( relA ); }
	virtual vfr_FusedRelator& operator=( const vfr_FusedRelator& relA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;
	float sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const override;
	void vec( const evc_Cue& cue1A, const evc_Cue& cue2A, ets_FloatVec& vecA ) const override;

	ebs_ObjectArr relatorArrE;
	ebs_FloatArr weightArrE;
	ebs_ObjectRef sclMapE;

private:
	const evc_Relator& relator( int32 iA, const char* sigA ) const;
	/** the combined similarity of the component similarities */
	float combine( const ebs_FloatArr& simsA ) const;
	mutable ets_FloatVec scratchE;
};

#endif
