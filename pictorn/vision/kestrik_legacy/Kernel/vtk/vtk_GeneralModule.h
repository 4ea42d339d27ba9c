#ifndef VTK_GENERALMODULE_H
#define VTK_GENERALMODULE_H

#include "ert_Types.h"
#include "vtk_DCR.h"
#include "vtk_Error.h"

class ebs_ObjectRef;
class epi_Module;
class evc_Relator;

/** A processing module as the toolkit shows it: carriers go in, carriers come out, and the
 *  module answers named commands. */
class vtk_Module
{
public:
	virtual ~vtk_Module();
	virtual epi_Module& module() = 0;
	virtual const epi_Module& module() const = 0;
	/** feeds a carrier to the module; the base has no module and fails */
	virtual void in( const vtk_DCR& dcrA ) const;
	/** the module's next output carrier; the base fails */
	virtual vtk_DCR out() const;

	/** runs the module command nameA with the argument, which is passed on unread */
	void* execute( const char* nameA, const void* argPtrA );
	/** true when the module answers the command */
	bool canExecute( const char* nameA ) const;
};

/** feeds the carrier to the module and returns the module */
const vtk_Module& operator>>( const vtk_DCR& dcrA, const vtk_Module& moduleA );

/** A module read from a model blob in memory (one object of the vision library's object
 *  stream, text or binary). Empty until a read succeeds. */
class vtk_GeneralModule : public vtk_Module
{
public:
	vtk_GeneralModule();
	vtk_GeneralModule( const vtk_GeneralModule& moduleA );
	~vtk_GeneralModule() override;

	/** loads the module; a failed read keeps what the wrapper held before */
	void read( const void* bufferPtrA, uint32 bufferSizeA );
	bool isLoaded() const { return moduleE != nullptr; }

	epi_Module& module() override;
	const epi_Module& module() const override;
	void in( const vtk_DCR& dcrA ) const override;
	vtk_DCR out() const override;
	/** this wrapper gets its own copy of the other's module */
	virtual vtk_GeneralModule& operator=( const vtk_GeneralModule& moduleA );

private:
	ebs_ObjectRef* refE;
	epi_Module* moduleE;
};

/** The template relator read from a model blob in memory. */
class vtk_Relator
{
public:
	vtk_Relator();
	vtk_Relator( const vtk_Relator& relatorA );
	virtual ~vtk_Relator();
	/** this wrapper gets its own copy of the other's relator */
	virtual vtk_Relator& operator=( const vtk_Relator& relatorA );

	/** loads the relator; relators of retired models are refused with an ert_Error */
	void read( const void* bufferPtrA, uint32 bufferSizeA );
	bool isLoaded() const { return relatorE != nullptr; }
	/** the loaded relator */
	const evc_Relator& relator() const;

private:
	ebs_ObjectRef* refE;
	evc_Relator* relatorE;
};

#endif
