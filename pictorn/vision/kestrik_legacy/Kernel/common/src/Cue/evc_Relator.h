#ifndef EVC_RELATOR_H
#define EVC_RELATOR_H

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_String.h"
#include "evc_Cue.h"

class evc_CueCollection;

/** The object through which two cues (or two exported templates) are compared; the base asks the cues. */
class evc_Relator : public ebs_Object
{
public:
	evc_Relator() {}
	evc_Relator( const evc_Relator& ) : ert_RefCounter(), ebs_Object() {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	/** typed-copy hook of the derived relators */
	virtual void typedCopy() {}
	virtual bool acceptsCue1( const ebs_ClassId& classIdA ) const;
	virtual bool acceptsCue2( const ebs_ClassId& classIdA ) const;
	virtual int32 query1() const { return 0; }
	virtual int32 query2() const { return 0; }
	virtual int32 query3() const { return -1; }
	virtual int32 query4() const { return 0; }
	virtual float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const;
	virtual float disp( const evc_Cue& cue1A, const evc_Cue& cue2A, ets_Float2DVec& vecA ) const;
	virtual float sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const;
	virtual void vec( const evc_Cue& cue1A, const evc_Cue& cue2A, ets_FloatVec& vecA ) const;
	virtual uint32 imageStamp( const evc_Cue& cueA ) const;
	virtual uint32 imageStamp( const uint32* arr1A, int32 arr1SizeA ) const;
	/** 0 for a sound template, 10 when its checksum test fails */
	virtual int32 templateStatus( const uint32* arrA, int32 arrSizeA ) const;
	virtual int32 templateStatus( const uint32* arrA ) const;
	/** checks a template's size word and checksum; the reason of a failure goes into the report */
	virtual bool isConsistent( const void* templatePtrA, ebs_String* reportPtrA ) const;
	/** whether the relator waits for a plugin to compute similarities (none in the base) */
	virtual bool needsPlugin() const { return false; }
	/** hands the relator a plugin; the base has no use for one */
	virtual void setPlugin( ebs_Object* pluginA ) { ( void ) pluginA; }
};

/** Compares a probe with every element of an object collection. */
class evc_ArrRelator : public ebs_Object
{
public:
	evc_ArrRelator() {}
	evc_ArrRelator( const evc_ArrRelator& ) : ert_RefCounter(), ebs_Object() {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	virtual void simArr( const evc_Cue& probeA, const ebs_ObjectCollection& cueArrA, ebs_FloatArr& simArrA ) const;
};

/** Compares a probe with every cue of a cue collection. */
class evc_CueCollectionRelator : public evc_Relator
{
public:
	evc_CueCollectionRelator() {}
	evc_CueCollectionRelator( const evc_CueCollectionRelator& ) : ert_RefCounter(), evc_Relator() {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	using evc_Relator::sim;

	virtual evc_CueCollectionRelator& operator=( const evc_CueCollectionRelator& ) { return *this; }
	virtual ebs_FloatArr& simArr( const evc_Cue& probeA, const evc_CueCollection& cueCollectionA, ebs_FloatArr& simArrA ) const;
	/** the same; this class ignores the further argument */
	virtual ebs_FloatArr& simArr( const evc_Cue& probeA, const evc_CueCollection& cueCollectionA, const ebs_Object* furtherA, ebs_FloatArr& simArrA ) const;
	virtual ebs_FloatArr& simArrIgnoreId();
	virtual ebs_FloatArr& simArr2( const evc_Cue& probeA, const evc_CueCollection& cueCollectionA, const ebs_Object* furtherA, ebs_FloatArr& simArrA ) const;
};

/** A relator whose similarity is the displacement-compensated similarity of the cues. */
class evc_DispSimRelator : public evc_Relator
{
public:
	evc_DispSimRelator() {}
	evc_DispSimRelator( const evc_DispSimRelator& ) : ert_RefCounter(), evc_Relator() {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	using evc_Relator::sim;

	virtual evc_DispSimRelator& operator=( const evc_DispSimRelator& ) { return *this; }
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;
};

/** A cue standing for an exported template the caller holds (not owned, not streamed, not copied). */
class evc_ExtCue : public evc_Cue
{
public:
	evc_ExtCue() {}
	explicit evc_ExtCue( const uint32* templateA ) : templatePtrE( templateA ) {}
	evc_ExtCue( const evc_ExtCue& ) : ert_RefCounter(), evc_Cue() {}
	/** copying leaves this cue's template pointer unchanged */
	virtual evc_ExtCue& operator=( const evc_ExtCue& ) { return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	using evc_Cue::sim;
	/** evc_sim of the two templates (sizes from their word 0) */
	float sim( const evc_Cue& cueA ) const override;

	const uint32* templatePtrE = nullptr;
};

/** outside comparison of two templates: (context, template 1, template 2) -> similarity */
typedef float ( *evc_ExtSimFPtr )( void* contextA, const uint32* template1A, const uint32* template2A );

/** A relator of external cues: an outside function, else an inner relator, else the cues compare. */
class evc_ExtRelator : public evc_Relator
{
public:
	evc_ExtRelator() {}
	evc_ExtRelator( const evc_ExtRelator& relA ) : ert_RefCounter(), evc_Relator() { operator=( relA ); }
	virtual evc_ExtRelator& operator=( const evc_ExtRelator& relA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	using evc_Relator::sim;
	using evc_Relator::imageStamp;
	int32 query4() const override;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;
	uint32 imageStamp( const evc_Cue& cueA ) const override;
	uint32 imageStamp( const uint32* arr1A, int32 arr1SizeA ) const override;
	bool isConsistent( const void* templatePtrA, ebs_String* reportPtrA ) const override;

	evc_ExtSimFPtr simFPtrE = nullptr;
	void* contextE = nullptr;
	const evc_Relator* innerRelatorPtrE = nullptr;
};

/** Similarity of clusters of cues (concrete relators elsewhere). */
class evc_ClusterRelator : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	virtual float sim( const evc_Relator& relatorA, const ebs_ObjectCollection& cluster1A, const ebs_ObjectCollection& cluster2A ) const = 0;
	virtual float sim( const evc_Relator& relatorA, const evc_Cue& cueA, const ebs_ObjectCollection& clusterA ) const = 0;
};

#endif
