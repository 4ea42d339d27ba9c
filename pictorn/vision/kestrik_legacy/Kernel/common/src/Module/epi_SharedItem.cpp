#include "epi_SharedItem.h"

#include "epi_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	const ebs_ClassId& epi_cid( uint32 idA ) { return epi_classIdArrG[ idA & 0xFFF ]; }
}

// ---------------------------------------------------------------- shared item

const ebs_ClassId& epi_SharedItem::classId() const { return epi_cid( epi_SharedItem_ID ); }

ebs_Object& epi_SharedItem::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( epi_cid( epi_SharedItem_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& epi_SharedItem::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_SharedItem& >( objectA ) );
	return *this;
}

bool epi_SharedItem::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( epi_cid( epi_SharedItem_ID ) );
}

void epi_SharedItem::copy( const epi_SharedItem& itemA )
{
	if( &itemA == this ) return;
	nameE = itemA.nameE;
	sharedRefE = itemA.sharedRefE;
	maintenanceNameE = itemA.maintenanceNameE;
}

void epi_SharedItem::loadFileRefs()
{
	if( sharedRefE.ptr() != nullptr ) sharedRefE->loadFileRefs();
}

void epi_SharedItem::clear()
{
	nameE.clear();
	maintenanceNameE.clear();
	sharedRefE.release();
}

esm_OutStream& epi_SharedItem::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	if( outA.isText() ) outA.write( "name = " );
	nameE.write( outA );
	if( outA.isText() ) outA.write( "\nmaintenance name = " );
	maintenanceNameE.write( outA );
	if( outA.isText() ) outA.write( "\nshared ref = " );
	sharedRefE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& epi_SharedItem::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	if( inA.isText() ) inA.expect( "name =" );
	nameE.read( inA );
	if( inA.isText() ) inA.expect( "maintenance name =" );
	maintenanceNameE.read( inA );
	if( inA.isText() ) inA.expect( "shared ref =" );
	sharedRefE.read( inA );
	return inA;
}

// ---------------------------------------------------------------- manager

const ebs_ClassId& epi_SharedItemManager::classId() const { return epi_cid( epi_SharedItemManager_ID ); }

ebs_Object& epi_SharedItemManager::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( epi_cid( epi_SharedItemManager_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& epi_SharedItemManager::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_SharedItemManager& >( objectA ) );
	return *this;
}

bool epi_SharedItemManager::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( epi_cid( epi_SharedItemManager_ID ) );
}

void epi_SharedItemManager::copy( const epi_SharedItemManager& managerA )
{
	if( &managerA == this ) return;
	itemListE = managerA.itemListE;
}

void epi_SharedItemManager::loadFileRefs()
{
	itemListE.loadFileRefs();
}

int32 epi_SharedItemManager::index( const ebs_String& nameA ) const
{
	for( int32 iL = 0; iL < itemListE.size(); iL++ )
	{
		const ebs_Object& oL = itemListE.object( iL );
		if( oL.isKindOf( epi_cid( epi_SharedItem_ID ) ) && static_cast< const epi_SharedItem& >( oL ).nameE == nameA ) return iL;
	}
	return -1;
}

const epi_SharedItem& epi_SharedItemManager::item( int32 indexA ) const
{
	const ebs_Object& oL = itemListE.object( indexA );
	if( !oL.isKindOf( epi_cid( epi_SharedItem_ID ) ) )
		throw ert_Error( "const epi_SharedItem& epi_SharedItemManager::item( int32 indexA ) const: element %i is a '%s'", indexA, oL.classId().nameE );
	return static_cast< const epi_SharedItem& >( oL );
}

epi_SharedItem& epi_SharedItemManager::add( const ebs_String& nameA, const ebs_Object& objectA )
{
	epi_SharedItem itemL;
	itemL.nameE = nameA;
	itemL.sharedRefE = objectA;
	ebs_ObjectRef& refL = itemListE.append();
	refL = itemL;
	return static_cast< epi_SharedItem& >( *refL.ptr() );
}

esm_OutStream& epi_SharedItemManager::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	if( outA.isText() ) outA.write( "shared item list = " );
	itemListE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& epi_SharedItemManager::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	if( inA.isText() ) inA.expect( "shared item list =" );
	itemListE.read( inA );
	return inA;
}
