#ifndef VCV_MODELS_H
#define VCV_MODELS_H

#include "ebs_String.h"
#include "evc_Cue.h"
#include "evc_Relator.h"

/** An enrolled identity: templates (cues), each under a key unique within the model. Keys are
 *  texts of the characters 33 to 126 without the double quote and the backslash. */
class vcv_Model : public evc_Cue
{
public:
	vcv_Model() = default;
	vcv_Model( const vcv_Model& ) : ert_RefCounter(), evc_Cue() {}
	/** accepts any vcv_Model */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	virtual int32 entryCount() const = 0;
	virtual ebs_String entryKey( int32 indexA ) const = 0;
	virtual const evc_Cue& entryCue( int32 indexA ) const = 0;
	virtual bool hasEntry( const ebs_String& keyA ) const = 0;
	/** the cue stored under the key (the key must exist) */
	virtual const evc_Cue& cueOf( const ebs_String& keyA ) const = 0;
	virtual void removeEntry( const ebs_String& keyA ) = 0;

	/** a new key of the generated alphabet, unique within the model; the same set of keys
	 *  always gives the same new key */
	virtual ebs_String createKey() const;
	/** fails with the rule the key breaks first */
	virtual void validateKey( const ebs_String& keyA ) const;
};

/** The policy that compares cues with models and decides what a model takes, rejects or drops.
 *  The base gives the operations over whole models and keyless cues; the rest belong to the
 *  subclasses. */
class vcv_ModelManager : public ebs_Object
{
public:
	vcv_ModelManager() = default;
	vcv_ModelManager( const vcv_ModelManager& ) : ert_RefCounter(), ebs_Object() {}
	/** accepts any vcv_ModelManager */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	virtual void setRelator( const evc_Relator& relatorA );
	virtual void setMaxModelSize( int32 sizeA );
	virtual int32 getMaxModelSize() const;
	virtual float compare( const evc_Cue& cueA, const vcv_Model& modelA ) const;
	virtual float compare( const vcv_Model& model1A, const vcv_Model& model2A ) const;
	virtual bool accept( const ebs_String& keyA, const evc_Cue& cueA, vcv_Model& modelA ) const;
	/** the key under which the cue was taken; empty when it was not */
	virtual ebs_String accept( const evc_Cue& cueA, vcv_Model& modelA ) const;
	/** offers every entry of the other model; true when at least one was taken */
	virtual bool accept( const vcv_Model& otherA, vcv_Model& modelA ) const;
	virtual bool reject( const evc_Cue& cueA, vcv_Model& modelA ) const;
	/** rejects every cue of the other model; true when at least one was rejected */
	virtual bool reject( const vcv_Model& otherA, vcv_Model& modelA ) const;
	virtual bool shrink( int32 sizeA, vcv_Model& modelA ) const;

private:
	[[noreturn]] void notAvailable( const char* sigA ) const;
};

#endif
