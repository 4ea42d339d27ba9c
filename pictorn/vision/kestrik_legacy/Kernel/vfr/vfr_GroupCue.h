#ifndef VFR_GROUP_CUE_H
#define VFR_GROUP_CUE_H

#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "evc_CueArr.h"
#include "evc_Relator.h"

/** the statistic a group relator takes over member similarities */
enum vfr_GroupSimType : int32
{
	vfr_GS_AVG = 0,
	vfr_GS_RMS = 1,
	vfr_GS_RMC = 2,
	vfr_GS_MAX = 3,
	vfr_GS_MED = 4
};

const char* vfr_name( vfr_GroupSimType typeA );
vfr_GroupSimType vfr_groupSimType( const char* nameA );
esm_OutStream& vfr_write( esm_OutStream& outA, vfr_GroupSimType valueA );
esm_InStream& vfr_read( esm_InStream& inA, vfr_GroupSimType& valueA );

/** Several cues of one identity; its own similarity is the best member pair. */
class vfr_GroupCue : public evc_CueCollection
{
public:
	vfr_GroupCue() {}
	vfr_GroupCue( const vfr_GroupCue& cueA ) : ert_RefCounter(), evc_CueCollection() { operator=( cueA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vfr_GroupCue& operator=( const vfr_GroupCue& cueA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { cueArrE.clear(); }
	float sim( const evc_Cue& cueA ) const override;
	int32 size() const override { return cueArrE.size(); }
	const evc_Cue& cue( int32 indexA ) const override { return static_cast< const evc_Cue& >( cueArrE.object( indexA ) ); }

	ebs_ObjectArr cueArrE;
};

/** Compares cues and groups (nested alike) by a statistic of the member similarities; single
 *  cues through the sub relator. */
class vfr_GroupRelator : public evc_Relator
{
public:
	vfr_GroupRelator() {}
	vfr_GroupRelator( const vfr_GroupRelator& relA ) : ert_RefCounter(), evc_Relator() { operator=( relA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vfr_GroupRelator& operator=( const vfr_GroupRelator& relA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_Relator::sim;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;

	vfr_GroupSimType simTypeE = vfr_GS_MAX;
	bool negSimHandlingE = false;
	ebs_ObjectRef subRelatorE;
};

#endif
