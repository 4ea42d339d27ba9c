#ifndef EPI_MODULE_H
#define EPI_MODULE_H

#include "ebs_Collections.h"
#include "egr_Bitmap.h"
#include "epi_CommonDCR.h"
#include "epi_Enums.h"

class epi_ModuleList;

/** The base of every processing step: it receives a carrier with in(), works on it in
 *  inProcess(), hands a carrier on with out() and answers named commands. */
class epi_Module : public ebs_Object
{
public:
	epi_Module();
	epi_Module( const epi_Module& moduleA );
	~epi_Module() override;
	using ebs_Object::copy;
	epi_Module& operator=( const epi_Module& moduleA ) { operator=( static_cast< const ebs_Object& >( moduleA ) ); return *this; }

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** the carrier that out() hands on */
	virtual epi_CommonDCR& commonDCR() const { return commonDCRE; }
	virtual void inProcess() const {}
	virtual void outProcess() const {}
	/** module id, graphics, object pointer and the approved-only flag (not the carrier, not the owner) */
	virtual void copy( const epi_Module& moduleA );
	virtual bool approved() const { return commonDCR().approved(); }
	virtual epi_DataFlowType dataFlowType() const { return epi_DATA_PROCESS; }
	virtual const egr_GraphicsPtr& graphics() const { return graphicsPtrE; }
	virtual ebs_ObjectPtr getParameter( const ebs_String& idStringA ) const;
	virtual void graphics( const egr_GraphicsPtr& graphicsA );
	virtual void setParameter( const ebs_String& idStringA, const ebs_Object& objectA );
	virtual const epi_Module& in( const epi_CommonDCR& commonDCRA ) const;
	virtual epi_CommonDCR out() const;
	virtual void reset() {}
	virtual ebs_ObjectPtr execute( const ebs_String& commandA, const ebs_ObjectList& objectListA );
	virtual void* execute( const ebs_String& commandA, void* argPtrA );
	virtual bool canExecute( const ebs_String& commandA ) const;
	/** the object shared under the name by an enclosing module list (empty when none) */
	virtual ebs_ObjectPtr sharedItem( const ebs_String& nameA ) const;

	/** the shared object of the name; an error when there is none */
	const ebs_Object& share( const ebs_String& nameA ) const;

	int32 moduleId() const { return moduleIdE; }
	void moduleId( int32 idA ) { moduleIdE = idA; }
	bool processApprovedOnly() const { return processApprovedOnlyE; }
	void processApprovedOnly( bool flagA ) { processApprovedOnlyE = flagA; }
	const ebs_ObjectPtr& objectPtr() const { return objectPtrE; }
	void objectPtr( const ebs_ObjectPtr& ptrA ) { objectPtrE = ptrA; }
	epi_ModuleList* owner() const { return ownerE; }
	void owner( epi_ModuleList* ownerA ) { ownerE = ownerA; }

	int32 moduleIdE;
	bool processApprovedOnlyE;
	mutable epi_CommonDCR commonDCRE;
	egr_GraphicsPtr graphicsPtrE;
	ebs_ObjectPtr objectPtrE;
	epi_ModuleList* ownerE;
};

#endif
