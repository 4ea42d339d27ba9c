#ifndef EVC_CUEARR_H
#define EVC_CUEARR_H

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "ets_Shapes.h"
#include "evc_Cue.h"

/** A cue made of cues (for example one per graph node), compared element by element. */
/** the registered name of a class number, or "unknown" */
const char* evc_className( uint32 idA );

class evc_CueCollection : public evc_Cue
{
public:
	using evc_Cue::sim;
	ebs_Object& operator=( const ebs_Object& objectA ) override = 0;

	/** collection hook of the derived classes */
	virtual void collectionHook() {}
	virtual int32 size() const = 0;
	virtual const evc_Cue& cue( int32 indexA ) const = 0;
	/** the displacement and similarity of every element against the element of the same index in cueCollectionA */
	virtual ets_Float2DVecArr& dispArr( const evc_CueCollection& cueCollectionA, ets_Float2DVecArr& vecArrA, ebs_FloatArr& simArrA ) const;

	/** the mean similarity over element pairs (or of every element against a single cue); 0 when there are none */
	float sim( const evc_Cue& cueA ) const override;
	/** the mean displacement and similarity over the same pairs */
	float disp( const evc_Cue& cueA, ets_Float2DVec& vecA ) const override;
	/** the transform of the first cue; none when empty */
	evc_TrafoPtr createTrafo( int32 precisionA ) const override;
};

/** An array of cues of any kinds. */
class evc_CueArr : public evc_CueCollection
{
public:
	evc_CueArr() {}
	evc_CueArr( const evc_CueArr& arrA ) : ert_RefCounter(), evc_CueCollection() { operator=( arrA ); }
	virtual evc_CueArr& operator=( const evc_CueArr& arrA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { arrE.clear(); }

	int32 size() const override { return arrE.size(); }
	const evc_Cue& cue( int32 indexA ) const override;
	/** resizes the array (new entries empty) */
	void size( int32 sizeA ) { arrE.size( sizeA ); }
	/** stores a copy of cueA at indexA */
	void cue( int32 indexA, const evc_Cue& cueA ) { arrE[ indexA ] = cueA; }
	/** appends a copy of cueA */
	void append( const evc_Cue& cueA ) { arrE.append() = cueA; }

	int32 exportSize() const override;
	int32 exportArr( uint32* arrA, int32 arrSizeA ) const override;
	int32 importArr( const uint32* arrA, int32 arrSizeA ) override;

	ebs_ObjectArr arrE;
};

/** A cue with an identifier attached; comparisons go to the cue it holds. */
class evc_IdCue : public evc_Cue
{
public:
	evc_IdCue() {}
	evc_IdCue( const evc_IdCue& cueA ) : ert_RefCounter(), evc_Cue() { operator=( cueA ); }
	virtual evc_IdCue& operator=( const evc_IdCue& cueA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	using evc_Cue::sim;
	int32 formatId() const override;
	float sim( const evc_Cue& cueA ) const override;
	float disp( const evc_Cue& cueA, ets_Float2DVec& vecA ) const override;
	evc_TrafoPtr createTrafo( int32 precisionA ) const override;
	/** the held cue; an error when there is none */
	const evc_Cue& heldCue( const char* signatureA ) const;

	int32 idE = 0;
	ebs_ObjectRef cueCollectionRefE;
};

/** Any object carried as a cue. */
class evc_ObjectCue : public evc_Cue
{
public:
	evc_ObjectCue() {}
	evc_ObjectCue( const evc_ObjectCue& cueA ) : ert_RefCounter(), evc_Cue() { operator=( cueA ); }
	virtual evc_ObjectCue& operator=( const evc_ObjectCue& cueA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	ebs_ObjectRef objRefE;
};

#endif
