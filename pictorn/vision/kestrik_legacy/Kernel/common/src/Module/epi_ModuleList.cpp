#include "epi_ModuleList.h"

#include <cstdio>
#include <cstring>

#include "ebs_Init.h"
#include "epi_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	const ebs_ClassId& epi_cid( uint32 idA ) { return epi_classIdArrG[ idA & 0xFFF ]; }

	/** counts the reads of one kind inside one another: lists loaded from
	 *  files (kind 0), wrapped modules (kind 1) */
	template< int KindT > struct epi_NestingGuard
	{
		epi_NestingGuard() { depth()++; }
		~epi_NestingGuard() { depth()--; }
		static int32& depth()
		{
			thread_local int32 depthL = 0;
			return depthL;
		}
	};
}

// ---------------------------------------------------------------- module pointer

epi_ModulePtr& epi_ModulePtr::create( const ebs_ClassId& classIdA )
{
	if( !classIdA.isDerivedFrom( epi_Module_ID ) )
		throw ert_Error( "epi_ModulePtr& epi_ModulePtr::create( const ebs_ClassId& classIdA ): '%s' is not derived from epi_Module",
		                 classIdA.nameE == nullptr ? "" : classIdA.nameE );
	assign( static_cast< epi_Module* >( ert_handOver( classIdA.create() ) ) );
	return *this;
}

epi_ModulePtr& epi_ModulePtr::operator=( const ebs_ObjectPtr& objectPtrA )
{
	if( objectPtrA.isNull() )
	{
		release();
		return *this;
	}
	if( !objectPtrA->isKindOf( epi_cid( epi_Module_ID ) ) )
		throw ert_Error( "epi_ModulePtr& epi_ModulePtr::operator=( const ebs_ObjectPtr& objectPtrA ): referenced class '%s' is not an 'epi_Module'",
		                 objectPtrA->classId().nameE );
	assign( static_cast< epi_Module* >( objectPtrA.ptr() ) );
	return *this;
}

esm_OutStream& epi_ModulePtr::write( esm_OutStream& outA ) const
{
	if( !outA.isText() ) outA.write( !isNull() );
	if( !isNull() ) ptrE->write( outA );
	return outA;
}

esm_InStream& epi_ModulePtr::read( esm_InStream& inA )
{
	if( inA.isText() )
	{
		ebs_ClassId cidL = ebs_ClassId::detect( inA );
		if( cidL.idE == 0 || !cidL.isDerivedFrom( epi_Module_ID ) ) return inA;
		ebs_ObjectRef refL;
		refL.read( inA );
		operator=( ebs_ObjectPtr( refL.ptr() ) );
		return inA;
	}
	bool heldL = false;
	inA.read( heldL );
	release();
	if( !heldL ) return inA;
	create( ebs_ClassId::detect( inA ) );
	ptrE->read( inA );
	return inA;
}

// ---------------------------------------------------------------- module list

epi_ModuleList::epi_ModuleList() : modeE( epi_SEQUENTIAL_PROCESSING ), dataFlowTypeE( epi_DATA_PROCESS )
{
}

epi_ModuleList::epi_ModuleList( const epi_ModuleList& listA )
	: ert_RefCounter(), epi_Module(), ListT(), modeE( epi_SEQUENTIAL_PROCESSING ), dataFlowTypeE( epi_DATA_PROCESS )
{
	operator=( listA );
}

epi_ModuleList::~epi_ModuleList()
{
	removeModules();
}

void epi_ModuleList::removeModules()
{
	// a module kept elsewhere must not ask a list that is gone
	for( int32 iL = 0; iL < ListT::size(); iL++ ) at( iL ).owner( nullptr );
	ListT::clear();
}

const ebs_ClassId& epi_ModuleList::classId() const { return epi_cid( epi_ModuleList_ID ); }

void epi_ModuleList::update()
{
	int32 nL = ListT::size();
	dataFlowTypeE = epi_DATA_PROCESS;
	if( nL > 0 )
	{
		if( at( 0 ).dataFlowType() == epi_DATA_SOURCE ) dataFlowTypeE = epi_DATA_SOURCE;
		else if( at( nL - 1 ).dataFlowType() == epi_DATA_SINK ) dataFlowTypeE = epi_DATA_SINK;
	}
	for( int32 iL = 0; iL < nL; iL++ ) at( iL ).owner( this );
}

epi_Module& epi_ModuleList::module( int32 indexA )
{
	if( indexA < 0 || indexA >= ListT::size() )
		throw ert_RangeError( "epi_Module& epi_ModuleList::module( int32 indexA ): indexA = %i is out of range [ 0, %i ] ", indexA, ListT::size() - 1 );
	return at( indexA );
}

const epi_Module& epi_ModuleList::module( int32 indexA ) const
{
	if( indexA < 0 || indexA >= ListT::size() )
		throw ert_RangeError( "const epi_Module& epi_ModuleList::module( int32 indexA ) const: indexA = %i is out of range [ 0, %i ] ", indexA,
		                      ListT::size() - 1 );
	return at( indexA );
}

epi_Module& epi_ModuleList::insert( int32 indexA, const ebs_ClassId& classIdA )
{
	if( !classIdA.isDerivedFrom( epi_Module_ID ) )
		throw ert_Error( "epi_Module& epi_ModuleList::insert( int32 indexA, const ebs_ClassId& classIdA ): cannot put class '%s' in module list since it is not derived from epi_Module",
		                 classIdA.nameE == nullptr ? "" : classIdA.nameE );
	epi_ModulePtr ptrL;
	ptrL.create( classIdA );
	if( indexA < 0 ) indexA = 0;
	if( indexA > ListT::size() ) indexA = ListT::size();
	ListT::insert( indexA )->valueE = ptrL;
	update();
	return *ptrL;
}

epi_Module& epi_ModuleList::insert( int32 indexA, const epi_Module& moduleA )
{
	epi_ModulePtr ptrL;
	ptrL.create( moduleA.classId() );
	ptrL->copy( moduleA );
	if( indexA < 0 ) indexA = 0;
	if( indexA > ListT::size() ) indexA = ListT::size();
	ListT::insert( indexA )->valueE = ptrL;
	update();
	return *ptrL;
}

void epi_ModuleList::clear()
{
	removeModules();
	update();
}

void epi_ModuleList::loadFileRefs()
{
	for( int32 iL = 0; iL < ListT::size(); iL++ ) at( iL ).loadFileRefs();
	sharedItemsE.loadFileRefs();
}

void epi_ModuleList::freeWorkMemory()
{
	for( int32 iL = 0; iL < ListT::size(); iL++ ) at( iL ).freeWorkMemory();
}

void epi_ModuleList::reset()
{
	for( int32 iL = 0; iL < ListT::size(); iL++ ) at( iL ).reset();
}

void epi_ModuleList::graphics( const egr_GraphicsPtr& graphicsA )
{
	epi_Module::graphics( graphicsA );
	for( int32 iL = 0; iL < ListT::size(); iL++ ) at( iL ).graphics( graphicsA );
}

bool epi_ModuleList::approved() const
{
	if( ListT::size() == 0 ) return commonDCR().approved();
	return at( ListT::size() - 1 ).approved();
}

void epi_ModuleList::copy( const epi_Module& moduleA )
{
	operator=( static_cast< const ebs_Object& >( moduleA ) );
}

void epi_ModuleList::assignCollection( const ebs_ObjectCollection& collA )
{
	removeModules();
	processApprovedOnlyE = false;
	modeE = epi_SEQUENTIAL_PROCESSING;
	for( int32 iL = 0; iL < collA.size(); iL++ )
	{
		const ebs_Object& oL = collA.object( iL );
		if( oL.isKindOf( epi_cid( epi_Module_ID ) ) ) insert( ListT::size(), static_cast< const epi_Module& >( oL ) );
	}
	update();
}

ebs_Object& epi_ModuleList::operator=( const ebs_Object& objectA )
{
	if( &objectA == this ) return *this;
	if( objectA.isKindOf( epi_cid( epi_ModuleList_ID ) ) )
	{
		const epi_ModuleList& srcL = static_cast< const epi_ModuleList& >( objectA );
		removeModules();
		modeE = srcL.modeE;
		for( int32 iL = 0; iL < srcL.moduleCount(); iL++ ) insert( ListT::size(), srcL.at( iL ) );
		epi_Module::copy( srcL );
		sharedItemsE.copy( srcL.sharedItemsE );
		update();
		return *this;
	}
	if( objectA.isKindOf( ebs_classId( ebs_ObjectFList_ID ) ) || objectA.isKindOf( ebs_classId( ebs_ObjectList_ID ) ) )
	{
		assignCollection( static_cast< const ebs_ObjectCollection& >( objectA ) );
		return *this;
	}
	ebs_throwCannotConvert( "ebs_Object& epi_ModuleList::operator=( const ebs_Object& objectA )", objectA, classId() );
}

// ---------------------------------------------------------------- processing

void epi_ModuleList::inProcess() const
{
	int32 nL = ListT::size();
	if( nL == 0 ) return;
	if( dataFlowTypeE == epi_DATA_SINK )
	{
		epi_CommonDCR carrierL( commonDCRE );
		for( int32 iL = 0; iL + 1 < nL; iL++ ) carrierL = at( iL ).in( carrierL ).out();
		at( nL - 1 ).in( carrierL );
		commonDCRE = carrierL;
		return;
	}
	if( dataFlowTypeE != epi_DATA_PROCESS )
		throw ert_Error( "void epi_ModuleList::inProcess() const: Data flow type is %s. Module cannot receive data.", epi_name( dataFlowTypeE ) );
	switch( modeE )
	{
		case epi_SEQUENTIAL_PROCESSING:
		{
			epi_CommonDCR carrierL( commonDCRE );
			for( int32 iL = 0; iL < nL; iL++ ) carrierL = at( iL ).in( carrierL ).out();
			commonDCRE = carrierL;
			return;
		}
		case epi_SELECT_HIGHEST_CONFIDENCE:
			selectBest( false );
			return;
		case epi_SELECT_FIRST_APPROVAL:
			selectBest( true );
			return;
		case epi_SELECT_HIGHEST_CONFIDENCE_MEMORY_EFFICIENT:
			selectBestMemoryEfficient();
			return;
		default:
			throw ert_Error( "void epi_ModuleList::inProcess() const: unhandled module list mode '%s'", epi_name( modeE ) );
	}
}

void epi_ModuleList::selectBest( bool firstApprovalA ) const
{
	float bestL = -3.4028235e+38f;
	bool foundL = false;
	epi_CommonDCR bestResultL;
	for( int32 iL = 0; iL < ListT::size(); iL++ )
	{
		epi_CommonDCR copyL;
		copyL.copy( commonDCRE );
		epi_CommonDCR resultL = at( iL ).in( copyL ).out();
		if( firstApprovalA && resultL.approved() )
		{
			commonDCRE = resultL;
			return;
		}
		if( resultL.confidence() >= bestL )
		{
			bestResultL.copy( resultL );
			bestL = bestResultL.confidence();
			foundL = true;
		}
	}
	if( foundL ) commonDCRE = bestResultL;
}

void epi_ModuleList::selectBestMemoryEfficient() const
{
	float bestL = -3.4028235e+38f;
	int32 bestIndexL = -1;
	epi_GeneralModule wrapperL;
	for( int32 iL = 0; iL < ListT::size(); iL++ )
	{
		wrapperL = at( iL );
		wrapperL.objectPtr( at( iL ).objectPtr() );
		epi_CommonDCR copyL;
		copyL.copy( commonDCRE );
		float confidenceL = wrapperL.in( copyL ).out().confidence();
		if( confidenceL > bestL || bestIndexL < 0 )
		{
			if( bestIndexL < 0 || confidenceL > bestL ) bestIndexL = iL;
			if( confidenceL > bestL ) bestL = confidenceL;
		}
	}
	if( bestIndexL < 0 ) return;
	wrapperL = at( bestIndexL );
	wrapperL.objectPtr( at( bestIndexL ).objectPtr() );
	commonDCRE = wrapperL.in( commonDCRE ).out();
}

void epi_ModuleList::outProcess() const
{
	int32 nL = ListT::size();
	if( nL == 0 || dataFlowTypeE == epi_DATA_PROCESS ) return;
	if( dataFlowTypeE != epi_DATA_SOURCE )
		throw ert_Error( "void epi_ModuleList::outProcess() const: Data flow type is %s. Module cannot submit data.", epi_name( dataFlowTypeE ) );
	epi_CommonDCR carrierL = at( 0 ).out();
	for( int32 iL = 1; iL < nL; iL++ ) carrierL = at( iL ).in( carrierL ).out();
	commonDCRE = carrierL;
}

// ---------------------------------------------------------------- commands and shared items

epi_Module* epi_ModuleList::commandTaker( const ebs_String& commandA, const char* signatureA ) const
{
	epi_Module* takerL = nullptr;
	for( int32 iL = 0; iL < ListT::size(); iL++ )
	{
		if( !at( iL ).canExecute( commandA ) ) continue;
		if( takerL != nullptr )
			throw ert_Error( "%s:\nAmbiguous command '%s' in ModuleList\nMore than one submodule executes command", signatureA, commandA.cStr() );
		takerL = &at( iL );
	}
	return takerL;
}

ebs_ObjectPtr epi_ModuleList::execute( const ebs_String& commandA, const ebs_ObjectList& objectListA )
{
	epi_Module* takerL = commandTaker( commandA, "ebs_ObjectPtr epi_ModuleList::execute( const ebs_String& commandA, const ebs_ObjectList& objectListA )" );
	if( takerL == nullptr ) return epi_Module::execute( commandA, objectListA );
	return takerL->execute( commandA, objectListA );
}

void* epi_ModuleList::execute( const ebs_String& commandA, void* argPtrA )
{
	epi_Module* takerL = commandTaker( commandA, "const void* epi_ModuleList::execute( const ebs_String& commandA, const void* argPtrA )" );
	if( takerL == nullptr ) return epi_Module::execute( commandA, argPtrA );
	return takerL->execute( commandA, argPtrA );
}

bool epi_ModuleList::canExecute( const ebs_String& commandA ) const
{
	for( int32 iL = 0; iL < ListT::size(); iL++ )
		if( at( iL ).canExecute( commandA ) ) return true;
	return false;
}

ebs_ObjectPtr epi_ModuleList::sharedItem( const ebs_String& nameA ) const
{
	int32 indexL = sharedItemsE.index( nameA );
	if( indexL >= 0 ) return ebs_ObjectPtr( sharedItemsE.item( indexL ).sharedRefE.ptr() );
	return epi_Module::sharedItem( nameA );
}

// ---------------------------------------------------------------- stream form

esm_OutStream& epi_ModuleList::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 201 );
	if( outA.isText() )
	{
		outA.write( "module list mode = " );
		outA << modeE;
		outA.write( "\n" );
		char hashesL[ 81 ], blankL[ 81 ], titleL[ 128 ];
		memset( hashesL, '#', 80 );
		hashesL[ 80 ] = 0;
		blankL[ 0 ] = '#';
		memset( blankL + 1, ' ', 78 );
		blankL[ 79 ] = '#';
		blankL[ 80 ] = 0;
		for( int32 iL = 0; iL < ListT::size(); iL++ )
		{
			const epi_Module& mL = at( iL );
			int32 nL = snprintf( titleL, sizeof( titleL ), "#         ( %i )   Module %s", iL, mL.classId().nameE );
			if( nL < 0 ) nL = 0;
			if( nL > 100 ) nL = 100;
			while( nL < 79 ) titleL[ nL++ ] = ' ';
			titleL[ nL++ ] = '#';
			titleL[ nL ] = 0;
			outA.write( "\n" );
			outA.write( static_cast< const char* >( hashesL ) );
			outA.write( "\n" );
			outA.write( static_cast< const char* >( blankL ) );
			outA.write( "\n" );
			outA.write( static_cast< const char* >( titleL ) );
			outA.write( "\n" );
			outA.write( static_cast< const char* >( blankL ) );
			outA.write( "\n" );
			outA.write( static_cast< const char* >( hashesL ) );
			outA.write( "\n" );
			mL.write( outA );
			outA.write( "\n" );
		}
		outA.write( "\nend_of_list\nshared item manager = " );
		sharedItemsE.write( outA );
		outA.write( "\n#### END OF " );
		outA.write( classId().nameE );
		outA.write( " ####\n" );
	}
	else
	{
		outA.write( uint32( modeE ) );
		outA.write( int32( ListT::size() ) );
		for( int32 iL = 0; iL < ListT::size(); iL++ ) at( iL ).write( outA );
		sharedItemsE.write( outA );
	}
	return outA;
}

esm_InStream& epi_ModuleList::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& epi_ModuleList::read( esm_InStream& inA )";
	ebs_ClassId cidL = ebs_ClassId::detect( inA );
	if( cidL.idE != 0 && cidL.isDerivedFrom( epi_ModuleList_ID ) )
	{
		if( inA.isText() && inA.tryRead( "epi_ModuleList via" ) )
		{
			epi_NestingGuard< 0 > guardL;
			if( epi_NestingGuard< 0 >::depth() > MAX_FILE_NESTING )
				throw ert_Error( "%s: module lists in file '%s' nest deeper than %i files", sigL, inA.fileName() != nullptr ? inA.fileName() : "",
				                 MAX_FILE_NESTING );
			ebs_ObjectRef refL;
			refL.read( inA );
			if( refL.ptr() == nullptr ) throw ert_Error( "%s: the referenced module list could not be loaded", sigL );
			operator=( *refL.ptr() );
			return inA;
		}
		epi_Module::read( inA );
		int32 versionL = ebs_version( inA, epi_cid( epi_ModuleList_ID ), 201 );
		if( inA.isText() ) inA.expect( "module list mode =" );
		inA >> modeE;
		removeModules();
		if( inA.isText() )
		{
			while( !inA.tryRead( "end_of_list" ) )
			{
				if( inA.eof() ) throw ert_Error( "epi_ModuleList::read( esm_InStream& inA ): unexpected end of file; 'end_of_list' expected" );
				ebs_ObjectRef refL;
				refL.read( inA );
				if( refL.ptr() == nullptr ) continue;
				epi_ModulePtr ptrL;
				ptrL = ebs_ObjectPtr( refL.ptr() );
				ListT::append( ptrL );
				update();
			}
		}
		else
		{
			// a module takes at least its class header and its module header
			int32 countL = ebs_readCount( inA, 15, sigL );
			for( int32 iL = 0; iL < countL; iL++ )
			{
				epi_ModulePtr ptrL;
				ptrL.create( ebs_ClassId::detect( inA ) );
				ptrL->read( inA );
				ListT::append( ptrL );
				update();
			}
		}
		if( versionL > 200 )
		{
			if( inA.isText() ) inA.expect( "shared item manager =" );
			sharedItemsE.read( inA );
		}
		update();
		return inA;
	}
	if( cidL.idE != 0 && ( cidL.isDerivedFrom( ebs_ObjectFList_ID ) || cidL.isDerivedFrom( ebs_ObjectList_ID ) ) )
	{
		ebs_ObjectFList listL;
		listL.read( inA );
		assignCollection( listL );
		return inA;
	}
	throw ert_Error( "esm_InStream& epi_ModuleList::read( esm_InStream& inA ): cannot convert file of '%s' to '%s'", cidL.nameE == nullptr ? "" : cidL.nameE,
	                 classId().nameE );
}

// ---------------------------------------------------------------- general module

epi_GeneralModule::epi_GeneralModule()
{
	processApprovedOnlyE = false;
}

epi_GeneralModule::epi_GeneralModule( const epi_GeneralModule& moduleA ) : ert_RefCounter(), epi_Module()
{
	processApprovedOnlyE = false;
	operator=( moduleA );
}

const ebs_ClassId& epi_GeneralModule::classId() const { return epi_cid( epi_GeneralModule_ID ); }

ebs_Object& epi_GeneralModule::operator=( const ebs_Object& objectA )
{
	if( &objectA == this ) return *this;
	if( objectA.isKindOf( epi_cid( epi_GeneralModule_ID ) ) )
	{
		const epi_GeneralModule& srcL = static_cast< const epi_GeneralModule& >( objectA );
		if( srcL.moduleE.isNull() )
		{
			moduleE.release();
			return *this;
		}
		epi_ModulePtr newL;
		newL.create( srcL.moduleE->classId() );
		newL->copy( *srcL.moduleE );
		moduleE = newL;
		return *this;
	}
	if( objectA.isKindOf( epi_cid( epi_Module_ID ) ) )
	{
		epi_ModulePtr newL;
		newL.create( objectA.classId() );
		*newL = objectA;
		moduleE = newL;
		return *this;
	}
	throw ert_Error( "ebs_Object& epi_GeneralModule::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'", objectA.classId().nameE,
	                 classId().nameE );
}

void epi_GeneralModule::copy( const epi_Module& moduleA )
{
	operator=( static_cast< const ebs_Object& >( moduleA ) );
}

esm_OutStream& epi_GeneralModule::write( esm_OutStream& outA ) const
{
	if( !moduleE.isNull() ) moduleE->write( outA );
	return outA;
}

esm_InStream& epi_GeneralModule::read( esm_InStream& inA )
{
	// a stream can wrap a wrapper in itself without end (a reference back to its own data)
	epi_NestingGuard< 1 > guardL;
	if( epi_NestingGuard< 1 >::depth() > MAX_WRAPPER_NESTING )
		throw ert_Error( "esm_InStream& epi_GeneralModule::read( esm_InStream& inA ): modules wrap one another deeper than %i", MAX_WRAPPER_NESTING );
	ebs_ObjectRef refL;
	refL.read( inA );
	moduleE.release();
	if( refL.ptr() != nullptr && refL.ptr()->isKindOf( epi_cid( epi_Module_ID ) ) ) moduleE = ebs_ObjectPtr( refL.ptr() );
	return inA;
}

void epi_GeneralModule::loadFileRefs()
{
	if( !moduleE.isNull() ) moduleE->loadFileRefs();
}

void epi_GeneralModule::freeWorkMemory()
{
	if( !moduleE.isNull() ) moduleE->freeWorkMemory();
}

void epi_GeneralModule::inProcess() const
{
	if( moduleE.isNull() ) return;
	moduleE->graphics( graphics() );
	moduleE->in( commonDCRE );
}

void epi_GeneralModule::outProcess() const
{
	if( moduleE.isNull() ) return;
	moduleE->graphics( graphics() );
	commonDCRE = moduleE->out();
}

ebs_ObjectPtr epi_GeneralModule::execute( const ebs_String& commandA, const ebs_ObjectList& objectListA )
{
	if( moduleE.isNull() ) return epi_Module::execute( commandA, objectListA );
	return moduleE->execute( commandA, objectListA );
}

void* epi_GeneralModule::execute( const ebs_String& commandA, void* argPtrA )
{
	if( moduleE.isNull() ) return epi_Module::execute( commandA, argPtrA );
	return moduleE->execute( commandA, argPtrA );
}

bool epi_GeneralModule::canExecute( const ebs_String& commandA ) const
{
	return !moduleE.isNull() && moduleE->canExecute( commandA );
}
