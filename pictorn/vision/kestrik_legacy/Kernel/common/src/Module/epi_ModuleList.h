#ifndef EPI_MODULELIST_H
#define EPI_MODULELIST_H

#include "epi_Module.h"
#include "epi_SharedItem.h"
#include "ert_TmplList.h"

/** Counted pointer to a module. */
class epi_ModulePtr : public ert_TmplPtr< epi_Module >
{
public:
	epi_ModulePtr() {}
	epi_ModulePtr( epi_Module* moduleA ) : ert_TmplPtr< epi_Module >( moduleA ) {}
	epi_ModulePtr( const epi_ModulePtr& ptrA ) : ert_TmplPtr< epi_Module >( ptrA ) {}
	epi_ModulePtr& operator=( const epi_ModulePtr& ptrA ) { assign( ptrA.ptr() ); return *this; }
	/** an empty pointer or one to a module */
	epi_ModulePtr& operator=( const ebs_ObjectPtr& objectPtrA );

	/** holds a new module of the class, which must derive from epi_Module */
	epi_ModulePtr& create( const ebs_ClassId& classIdA );

	esm_OutStream& write( esm_OutStream& outA ) const;
	esm_InStream& read( esm_InStream& inA );
};

/** A tree node of modules: passes one carrier through its modules in order, or picks the
 *  best of several alternatives; offers shared items to the modules below it. */
class epi_ModuleList : public epi_Module, public ert_TmplList< epi_ModulePtr >
{
	typedef ert_TmplList< epi_ModulePtr > ListT;

public:
	/** how deep lists loaded with "epi_ModuleList via" may nest */
	static const int32 MAX_FILE_NESTING = 64;

	epi_ModuleList();
	epi_ModuleList( const epi_ModuleList& listA );
	~epi_ModuleList() override;
	using epi_Module::copy;
	using epi_Module::graphics;
	epi_ModuleList& operator=( const epi_ModuleList& listA ) { operator=( static_cast< const ebs_Object& >( listA ) ); return *this; }

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void loadFileRefs() override;
	/** removes all modules; mode, shared items and settings stay */
	void clear() override;
	void freeWorkMemory() override;
	void inProcess() const override;
	void outProcess() const override;
	void copy( const epi_Module& moduleA ) override;
	bool approved() const override;
	epi_DataFlowType dataFlowType() const override { return dataFlowTypeE; }
	void graphics( const egr_GraphicsPtr& graphicsA ) override;
	void reset() override;
	ebs_ObjectPtr execute( const ebs_String& commandA, const ebs_ObjectList& objectListA ) override;
	void* execute( const ebs_String& commandA, void* argPtrA ) override;
	bool canExecute( const ebs_String& commandA ) const override;
	ebs_ObjectPtr sharedItem( const ebs_String& nameA ) const override;

	int32 moduleCount() const { return ListT::size(); }
	epi_Module& module( int32 indexA );
	const epi_Module& module( int32 indexA ) const;
	/** a new module of the class before position indexA */
	epi_Module& insert( int32 indexA, const ebs_ClassId& classIdA );
	/** a copy of moduleA before position indexA */
	epi_Module& insert( int32 indexA, const epi_Module& moduleA );
	epi_Module& append( const epi_Module& moduleA ) { return insert( moduleCount(), moduleA ); }

	epi_ModuleListMode mode() const { return modeE; }
	void mode( epi_ModuleListMode modeA ) { modeE = modeA; }
	epi_SharedItemManager& sharedItems() { return sharedItemsE; }
	const epi_SharedItemManager& sharedItems() const { return sharedItemsE; }

	epi_ModuleListMode modeE;
	epi_SharedItemManager sharedItemsE;
	epi_DataFlowType dataFlowTypeE;

private:
	/** recomputes the data flow type and makes this list the owner of its modules */
	void update();
	/** removes every module; the modules no longer name this list as their owner */
	void removeModules();
	void assignCollection( const ebs_ObjectCollection& collA );
	/** the one module taking the command, null when none; two are an error */
	epi_Module* commandTaker( const ebs_String& commandA, const char* signatureA ) const;
	epi_Module& at( int32 indexA ) const { return *const_cast< epi_ModuleList* >( this )->ListT::operator[]( indexA ); }
	void selectBest( bool firstApprovalA ) const;
	void selectBestMemoryEfficient() const;
};

/** A wrapper of one module of any class behind a fixed class. */
class epi_GeneralModule : public epi_Module
{
public:
	/** wrappers read inside one another at most */
	static const int32 MAX_WRAPPER_NESTING = 64;
	epi_GeneralModule();
	epi_GeneralModule( const epi_GeneralModule& moduleA );
	using epi_Module::copy;
	epi_GeneralModule& operator=( const epi_GeneralModule& moduleA ) { operator=( static_cast< const ebs_Object& >( moduleA ) ); return *this; }

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void loadFileRefs() override;
	void clear() override { moduleE.release(); }
	void freeWorkMemory() override;
	void inProcess() const override;
	void outProcess() const override;
	void copy( const epi_Module& moduleA ) override;
	ebs_ObjectPtr execute( const ebs_String& commandA, const ebs_ObjectList& objectListA ) override;
	void* execute( const ebs_String& commandA, void* argPtrA ) override;
	bool canExecute( const ebs_String& commandA ) const override;

	const epi_ModulePtr& module() const { return moduleE; }

	epi_ModulePtr moduleE;
};

#endif
