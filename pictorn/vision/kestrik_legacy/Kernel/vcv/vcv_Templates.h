#ifndef VCV_TEMPLATES_H
#define VCV_TEMPLATES_H

// The toolkit template: 32-bit words, a normal header (byte length, class id 0x42E008, template
// id, body length, checksum) or a compact one (byte length, template id, checksum), then the
// body; the checksum word makes the words sum to 0xFFFFFFFF.

#include "ebs_Arrays.h"
#include "ebs_ObjectRef.h"
#include "evc_Cue.h"
#include "evc_Relator.h"

/** header words of the two template forms */
constexpr int32 vcv_NORMAL_HEADER_WORDS = 5;
constexpr int32 vcv_COMPACT_HEADER_WORDS = 3;

/** the words of a template of that id and body; a compact header needs a body of whole words
 *  (sigA leads the error) */
void vcv_buildTemplate( uint32 idA, const uint8* bodyA, int32 bodySizeA, bool compactA, ebs_IntArr& wordsA, const char* sigA );

/** A cue holding one toolkit template, in its own words or viewing words of the caller. */
class vcv_SdkCue : public evc_Cue
{
public:
	vcv_SdkCue() = default;
	vcv_SdkCue( const vcv_SdkCue& cueA );
	using evc_Cue::operator=;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	vcv_SdkCue& operator=( const vcv_SdkCue& cueA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** word 3 of the template; -1 without one */
	int32 formatId() const override;
	int32 exportSize() const override { return exportArrSize(); }
	/** the template's words (word 0 / 4; never more than the own array holds); 0 without words */
	int32 exportArrSize() const;
	/** all words into arrA; -1 when they do not fit */
	int32 exportArr( uint32* arrA, int32 arrSizeA ) const override;
	/** word 0 bytes of arrA into the own array (unchecked); -1 when the array is shorter */
	int32 importArr( const uint32* arrA, int32 arrSizeA ) override;
	/** views the caller's words (copyA false: they must outlive the cue) or copies a consistent template */
	void create( const void* dataPtrA, bool copyA );

	/** the words in use (null without any) */
	const uint32* words() const;
	/** the template words held by the cue itself */
	const ebs_IntArr& data() const { return dataE; }

private:
	ebs_IntArr dataE;
	/** the caller's words after create without copy */
	const uint32* foreignE = nullptr;
};

/** A cue paired with a score. */
class vcv_ScoredCue : public evc_Cue
{
public:
	vcv_ScoredCue() = default;
	vcv_ScoredCue( const vcv_ScoredCue& cueA );
	using evc_Cue::operator=;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	vcv_ScoredCue& operator=( const vcv_ScoredCue& cueA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	using evc_Cue::sim;
	/** the relator's similarity of the held cue and the other's held cue (or the other itself) */
	float sim( const evc_Cue& cueA, const evc_Relator& relatorA ) const override;

	ebs_ObjectRef cueRefE;
	float scoreE = 0.0f;
};

/** Compares two toolkit templates through an inner relator of their words. */
class vcv_SdkCueRelator : public evc_Relator
{
public:
	vcv_SdkCueRelator() = default;
	vcv_SdkCueRelator( const vcv_SdkCueRelator& relatorA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	vcv_SdkCueRelator& operator=( const vcv_SdkCueRelator& relatorA );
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
	float sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const override;
	uint32 imageStamp( const evc_Cue& cueA ) const override;
	uint32 imageStamp( const uint32* arr1A, int32 arr1SizeA ) const override;
	int32 templateStatus( const uint32* arrA, int32 arrSizeA ) const override;
	int32 templateStatus( const uint32* arrA ) const override;
	bool isConsistent( const void* templatePtrA, ebs_String* reportPtrA ) const override;
	bool needsPlugin() const override;
	void setPlugin( ebs_Object* pluginA ) override;

	/** the relator of the template words */
	ebs_ObjectRef relatorRefE;

private:
	const evc_Relator& inner( const char* sigA ) const;
};

/** similarity callback of a plugin relator: (context, template id, body 1, bytes 1, body 2, bytes 2) */
typedef float ( *vcv_PluginSimFPtr )( void* contextA, uint32 idA, const void* body1A, int32 size1A, const void* body2A, int32 size2A );
/** the plugin relator's second callback: (context, two arguments) */
typedef int32 ( *vcv_PluginQueryFPtr )( void* contextA, const void* arg1A, const void* arg2A );

/** Checks the headers of two toolkit templates and hands their bodies to a parent
 *  implementation for the similarity. */
class vcv_RelatorPluginRelator : public evc_Relator
{
public:
	vcv_RelatorPluginRelator() = default;
	vcv_RelatorPluginRelator( const vcv_RelatorPluginRelator& relatorA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	vcv_RelatorPluginRelator& operator=( const vcv_RelatorPluginRelator& relatorA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	bool acceptsCue1( const ebs_ClassId& classIdA ) const override;
	bool acceptsCue2( const ebs_ClassId& classIdA ) const override;
	/** answered by the parent's second callback (0 without one) */
	int32 query4() const override;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;
	float sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const override;

	bool isConnected() const { return contextE != nullptr; }
	/** takes over the connection of another plugin relator */
	void setParent( const ebs_Object* objectPtrA );
	/** the host's connection: its context (null: not connected) and callbacks */
	void connect( void* contextA, vcv_PluginSimFPtr simA, vcv_PluginQueryFPtr queryA = nullptr );

	ebs_ObjectRef clustererRefE;
	ebs_ObjectRef clusterRelatorRefE;
	/** optional scalar operator or scalar map applied to the parent's score */
	ebs_ObjectRef simMapRefE;
	bool compactHeaderE = false;
	uint32 idMaskE = 0xFFFFFFFFu;

private:
	void* contextE = nullptr;
	vcv_PluginSimFPtr simFPtrE = nullptr;
	vcv_PluginQueryFPtr queryFPtrE = nullptr;
};

/** the word count of a template cue as the relators hand it on (its own words, never more) */
int32 vcv_cueWords( const vcv_SdkCue& cueA );

#endif
