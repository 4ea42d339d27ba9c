#ifndef VCL_MODULES_H
#define VCL_MODULES_H

// The attribute classifier modules: behind a landmark stage they hand the face image and
// graph of a carrier to the classifier of a model and write its answer back into the carrier.

#include "ebs_ObjectRef.h"
#include "epi_Module.h"

/** the image and graph a classifier module works on: the carrier's main image (with its
 *  chroma plane when a colour image is preferred and there) and main graph, or else the
 *  image and graph of its pre-cue; an error when it holds neither */
void vcl_getImageGraph( epi_CommonDCR& dcrA, ebs_ObjectPtr& imagePtrA, ebs_ObjectPtr& graphPtrA, bool colorImagePreferredA );

/** Scores one attribute: the score becomes the carrier's confidence and, under the
 *  classifier's tag, an entry of the carrier's attributes. */
class vcl_BinClassifierModule : public epi_Module
{
public:
	vcl_BinClassifierModule() = default;
	vcl_BinClassifierModule( const vcl_BinClassifierModule& moduleA ) : ert_RefCounter(), epi_Module() { copy( moduleA ); }
	using epi_Module::copy;
	using epi_Module::execute;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const epi_Module& moduleA ) override;

	void inProcess() const override;
	/** "get class tag": the classifier's tag (the argument null or an int32 0) */
	void* execute( const ebs_String& commandA, void* argPtrA ) override;
	bool canExecute( const ebs_String& commandA ) const override;

	ebs_ObjectRef classifierE;
	bool passColorImageE = false;
};

/** Decides between classes: the class scores, the chosen class's type, a value (such as an
 *  age) and the confidence go into the carrier. */
class vcl_MultiClassifierModule : public epi_Module
{
public:
	vcl_MultiClassifierModule() = default;
	vcl_MultiClassifierModule( const vcl_MultiClassifierModule& moduleA ) : ert_RefCounter(), epi_Module() { copy( moduleA ); }
	using epi_Module::copy;
	using epi_Module::execute;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const epi_Module& moduleA ) override;

	void inProcess() const override;
	/** "get number of classes", "get class tag" and "get class type" (an int32 class index) */
	void* execute( const ebs_String& commandA, void* argPtrA ) override;
	bool canExecute( const ebs_String& commandA ) const override;
	/** the class type number of a class index: its tag's number in the association, else index + 32768 */
	int32 classType( int32 classIdxA ) const;

	ebs_ObjectRef classifierE;
	ebs_ObjectRef classTypeAssocE;
	bool passColorImageE = false;
	int32 classValueDcrIdE = -1;

	/** the answer of the last command */
	mutable int32 resultE = 0;
};

#endif
