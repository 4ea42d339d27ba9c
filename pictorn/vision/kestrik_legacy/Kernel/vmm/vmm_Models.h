#ifndef VMM_MODELS_H
#define VMM_MODELS_H

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "ets_FloatVec.h"
#include "vcv_Models.h"

/** The identity map of model scores; sizeA is the number of cue pairs behind a score. */
class vmm_ModelSimMap : public ebs_Object
{
public:
	vmm_ModelSimMap() {}
	vmm_ModelSimMap( const vmm_ModelSimMap& ) : ert_RefCounter(), ebs_Object() {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	virtual double map( double simA, double sizeA ) const;
	virtual double inverseMap( double simA, double sizeA ) const;
};

/** Scores shifted by an offset a - b log10( size ) (size capped), piecewise linear so that
 *  0 and 1 stay where they are. */
class vmm_LogSizeSimMap : public vmm_ModelSimMap
{
public:
	vmm_LogSizeSimMap() {}
	vmm_LogSizeSimMap( const vmm_LogSizeSimMap& mapA ) : ert_RefCounter(), vmm_ModelSimMap() { operator=( mapA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	double map( double simA, double sizeA ) const override;
	double inverseMap( double simA, double sizeA ) const override;
	virtual vmm_LogSizeSimMap& operator=( const vmm_LogSizeSimMap& mapA );

	/** fails with the first rule the fields break */
	void checkConsistency() const;
	/** the offset for a size */
	double offset( double sizeA ) const;

	int32 clusterSizeCapE = 1000;
	float aE = 0.0f;
	float bE = 0.0f;
	float tMinE = 0.0f;
	float tMaxE = 1.0f;
};

/** A cue of a model with its weight. */
class vmm_WgtCue : public ebs_Object
{
public:
	vmm_WgtCue() {}
	vmm_WgtCue( const evc_Cue& cueA, double weightA ) : cueRefE( cueA ), weightE( weightA ) {}
	vmm_WgtCue( const vmm_WgtCue& cueA ) : ert_RefCounter(), ebs_Object() { operator=( cueA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	virtual vmm_WgtCue& operator=( const vmm_WgtCue& cueA );

	ebs_ObjectRef cueRefE;
	double weightE = 1.0;
};

/** The cues enrolled for one identity, each under a key and with a weight. */
class vmm_WgtModel : public vcv_Model
{
public:
	vmm_WgtModel() {}
	vmm_WgtModel( const vmm_WgtModel& modelA ) : ert_RefCounter(), vcv_Model() { operator=( modelA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { setE.clear(); }
	virtual vmm_WgtModel& operator=( const vmm_WgtModel& modelA );

	int32 entryCount() const override { return setE.size(); }
	ebs_String entryKey( int32 indexA ) const override;
	const evc_Cue& entryCue( int32 indexA ) const override;
	bool hasEntry( const ebs_String& keyA ) const override;
	const evc_Cue& cueOf( const ebs_String& keyA ) const override;
	void removeEntry( const ebs_String& keyA ) override;

	/** the position of the key; -1 when absent */
	int32 index( const ebs_String& keyA ) const { return setE.find( keyA ); }
	/** removes the entry at a position (nothing outside 0 ... size - 1) */
	void removeAt( int32 indexA );
	/** a copy of cueA replaces the cue under the key; its weight stays */
	void replaceCue( const ebs_String& keyA, const evc_Cue& cueA );
	/** the weighted cue at a position */
	const vmm_WgtCue& wgtCue( int32 indexA ) const;
	/** stores a weighted cue under the key (an entry there is overwritten) */
	void setWgtCue( const ebs_String& keyA, const vmm_WgtCue& cueA );

	/** the weights in entry order */
	ets_DoubleVec wgtVec() const;
	void wgtVec( const ets_DoubleVec& vecA );

	ebs_ObjectSSet setE;
};

/** The enrolment policy over weighted models: scores are power means of cue similarities with
 *  the entries' weights, mapped by model size; accepted cues get a weight from their
 *  information against the model; rejected cues lower the weights of the cues they resemble. */
class vmm_WgtModelManager : public vcv_ModelManager
{
public:
	vmm_WgtModelManager();
	vmm_WgtModelManager( const vmm_WgtModelManager& managerA ) : ert_RefCounter(), vcv_ModelManager() { operator=( managerA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	virtual vmm_WgtModelManager& operator=( const vmm_WgtModelManager& managerA );

	const ebs_ClassId& modelClassId() const;
	void setRelator( const evc_Relator& relatorA ) override;
	void setMaxModelSize( int32 sizeA ) override;
	int32 getMaxModelSize() const override { return maxSizeE; }
	float compare( const evc_Cue& cueA, const vcv_Model& modelA ) const override;
	float compare( const vcv_Model& model1A, const vcv_Model& model2A ) const override;
	using vcv_ModelManager::accept;
	bool accept( const ebs_String& keyA, const evc_Cue& cueA, vcv_Model& modelA ) const override;
	using vcv_ModelManager::reject;
	bool reject( const evc_Cue& cueA, vcv_Model& modelA ) const override;
	bool shrink( int32 sizeA, vcv_Model& modelA ) const override;
	/** the weighted mean of the similarities to the power p (similarities below 0 count as 0) */
	virtual float rawSim( const evc_Cue& cueA, const vcv_Model& modelA ) const;

	/** the cue's score powers and the moments of its similarities to the model's cues */
	ets_FloatVec infoVec( const evc_Cue& cueA, const vcv_Model& modelA ) const;
	/** the weight a newly accepted cue gets */
	double cueWgt( const evc_Cue& cueA, const vcv_Model& modelA ) const;

	ebs_ObjectRef relatorE;
	float normExpE = 32.0f;
	int32 maxSizeE = 100;
	ebs_ObjectRef rejectTargetSimE;
	ebs_FloatArr scorePowArrE;
	ebs_FloatArr simPowMomentsE;
	float wgtBaseE = 2.0f;
	ebs_ObjectISet infoTargetMapSetE;
	ebs_ObjectRef modelSimMapE;
	float defaultScoreE = 0.85f;
	ebs_ObjectRef scoreAcceptFilterE;

private:
	const evc_Relator& relator( const char* sigA ) const;
	const vmm_ModelSimMap& simMap() const;
	static const vmm_WgtModel& wgtModel( const vcv_Model& modelA, const char* nameA, const char* sigA );
	float cueScore( const evc_Cue& cueA ) const;
	/** a similarity to the power p, similarities below 0 taken as 0 */
	double powSim( float simA ) const;
};

#endif
