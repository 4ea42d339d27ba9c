#ifndef VFH_TWINS_H
#define VFH_TWINS_H

#include "ebs_ObjectRef.h"
#include "epi_Module.h"
#include "evc_Cue.h"
#include "evc_Relator.h"
#include "vfh_Init.h"

/** Two templates of one face made by two converters. */
class vfh_TwinCue : public evc_Cue
{
public:
	vfh_TwinCue() {}
	vfh_TwinCue( const vfh_TwinCue& cueA ) : ert_RefCounter(), evc_Cue() { operator=( cueA ); }
	virtual vfh_TwinCue& operator=( const vfh_TwinCue& cueA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_Cue::sim;
	float sim( const evc_Cue& cueA ) const override;
	int32 exportSize() const override { return exportArrSize(); }
	int32 exportArrSize() const;
	int32 exportArr( uint32* arrA, int32 arrSizeA ) const override;

	/** the held cues (null when empty) */
	const evc_Cue* cue1() const;
	const evc_Cue* cue2() const;

	ebs_ObjectRef cue1RefE;
	ebs_ObjectRef cue2RefE;
};

/** The parameters of the two-stage mapping of the twin relators. */
struct vfh_TwinMapping
{
	float ls1BoundE = 0.0f, us1BoundE = 0.0f, ls2BoundE = 0.0f, us2BoundE = 0.0f;
	float ls1ThrE = 0.0f, us1ThrE = 0.0f;
	float minSimE = 0.0f, lthSimE = 0.0f, uthSimE = 0.0f, maxSimE = 0.0f;
	float wgt1E = 0.0f, wgt2E = 0.0f;

	/** true when relator 1's similarity alone decides */
	bool decided( float s1A ) const { return s1A < ls1ThrE || s1A > us1ThrE; }
	/** the mapped similarity; s2A is used only inside the band and when hasS2A */
	float map( float s1A, bool hasS2A, float s2A ) const;
	void write( esm_OutStream& outA ) const;
	void read( esm_InStream& inA );
};

/** Compares twin cues (and exported twin templates) in two stages. */
class vfh_TwinRelator : public evc_Relator
{
public:
	vfh_TwinRelator() {}
	vfh_TwinRelator( const vfh_TwinRelator& relA ) : ert_RefCounter(), evc_Relator() { operator=( relA ); }
	virtual vfh_TwinRelator& operator=( const vfh_TwinRelator& relA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;
	float sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const override;

	ebs_ObjectRef rel1RefE;
	ebs_ObjectRef rel2RefE;
	vfh_TwinMapping mappingE;
};

/** One probe against a collection in two stages: relator 1 (a relator or an array relator) on
 *  whole cues, optionally normed, and relator 2 in the band (a negative answer: no second
 *  similarity), optionally normed again. */
class vfh_TwinArrRelator : public evc_ArrRelator
{
public:
	vfh_TwinArrRelator() {}
	vfh_TwinArrRelator( const vfh_TwinArrRelator& relA ) : ert_RefCounter(), evc_ArrRelator() { operator=( relA ); }
	virtual vfh_TwinArrRelator& operator=( const vfh_TwinArrRelator& relA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void simArr( const evc_Cue& cueA, const ebs_ObjectCollection& cueArrA, ebs_FloatArr& simArrA ) const override;

	ebs_ObjectRef rel1RefE;
	ebs_ObjectRef simNormer1RefE;
	ebs_ObjectRef rel2RefE;
	ebs_ObjectRef simNormer2RefE;
	vfh_TwinMapping mappingE;
};

/** Compares the first (relator of first cues) or the second cues of two twins; -1 when the
 *  second cue of either is missing. */
class vfh_TwinCue1Relator : public evc_Relator
{
public:
	vfh_TwinCue1Relator() {}
	vfh_TwinCue1Relator( const vfh_TwinCue1Relator& relA ) : ert_RefCounter(), evc_Relator() { operator=( relA ); }
	virtual vfh_TwinCue1Relator& operator=( const vfh_TwinCue1Relator& relA ) { relatorE = relA.relatorE; return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_Relator::sim;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;

	ebs_ObjectRef relatorE;
};

class vfh_TwinCue2Relator : public vfh_TwinCue1Relator
{
public:
	vfh_TwinCue2Relator() {}
	vfh_TwinCue2Relator( const vfh_TwinCue2Relator& relA ) : ert_RefCounter(), vfh_TwinCue1Relator( relA ) {}
	vfh_TwinCue2Relator& operator=( const vfh_TwinCue2Relator& relA ) { vfh_TwinCue1Relator::operator=( relA ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;
};

/** Runs two converter modules and puts both templates on the carrier as one twin cue. */
class vfh_TwinConverter : public epi_Module
{
public:
	vfh_TwinConverter() {}
	vfh_TwinConverter( const vfh_TwinConverter& moduleA ) : ert_RefCounter(), epi_Module() { copy( moduleA ); }
	using epi_Module::copy;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	void copy( const epi_Module& moduleA ) override;

	ebs_ObjectRef cnv1RefE;
	ebs_ObjectRef cnv2RefE;
};

#endif
