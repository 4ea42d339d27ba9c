#ifndef VCV_CONVERTERS_H
#define VCV_CONVERTERS_H

#include "ebs_Arrays.h"
#include "ebs_ObjectRef.h"
#include "epi_Module.h"
#include "vcv_Templates.h"

/** Turns the landmarked face of a carrier (image and graph, or a stored pre-template) into a
 *  template and a score, into a pre-template, or back into image and graph. */
class vcv_ConverterModule : public epi_Module
{
public:
	/** what inProcess makes */
	enum Mode
	{
		OFF = 0, ///< a template
		OUT = 1, ///< a pre-template
		IN = 2, ///< a template from a pre-template
		RESTORE = 3 ///< image and graph from a pre-template
	};

	vcv_ConverterModule() = default;
	vcv_ConverterModule( const vcv_ConverterModule& moduleA );
	using epi_Module::copy;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	vcv_ConverterModule& operator=( const vcv_ConverterModule& moduleA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	void inProcess() const override;
	using epi_Module::execute;
	/** "get template id" and "set pretemplate mode" (argument: a zero-terminated text) */
	void* execute( const ebs_String& commandA, void* argPtrA ) override;
	bool canExecute( const ebs_String& commandA ) const override;

	float presetScoreE = 0.7f;
	ebs_ObjectRef lmRefE;
	ebs_ObjectRef scorerRefE;
	ebs_String scoreTagE;
	ebs_ObjectRef cueCreatorE;
	ebs_ObjectRef preCueCreatorE;
	int32 processModeE = OFF;

private:
	uint32 templateIdE = 0xFFFFFFFFu;
};

/** the host's input callback: (context, carrier) */
typedef void ( *vcv_PluginInputFPtr )( void* contextA, const epi_CommonDCR& carrierA );
/** the host's answer: (context, template id out, template body out) -> score */
typedef float ( *vcv_PluginCueFPtr )( void* contextA, int32& idA, ebs_ByteArr& dataA );

/** Hands the (optionally pose-normalised) face carrier to a parent implementation and wraps
 *  the template body it answers with in a template cue. */
class vcv_ConverterPluginModule : public epi_Module
{
public:
	vcv_ConverterPluginModule() = default;
	vcv_ConverterPluginModule( const vcv_ConverterPluginModule& moduleA );
	using epi_Module::copy;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	vcv_ConverterPluginModule& operator=( const vcv_ConverterPluginModule& moduleA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	epi_CommonDCR& commonDCR() const override { return outE; }
	void inProcess() const override;
	void outProcess() const override;

	/** a template of the id and body in the module's header form */
	vcv_SdkCue createCue( int32 idA, const ebs_ByteArr& dataA ) const;
	/** the host's connection (null context: none) */
	void connect( void* contextA, vcv_PluginInputFPtr inputA, vcv_PluginCueFPtr cueA );
	int32 pending() const { return pendingE; }

	ebs_ObjectRef imageTrafoRefE;
	bool compactHeaderE = false;

private:
	void* contextE = nullptr;
	vcv_PluginInputFPtr inputFPtrE = nullptr;
	vcv_PluginCueFPtr cueFPtrE = nullptr;
	mutable int32 pendingE = 0;
	mutable epi_CommonDCR outE;
};

#endif
