#include "vcv_Models.h"

#include "ebs_Framework.h"
#include "vcv_Init.h"

namespace
{
	const char vcv_KEY_ALPHABET[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
	const uint32 vcv_KEY_ALPHABET_SIZE = 62;

	const ebs_ClassId& vcv_cid( uint32 idA ) { return vcv_classIdArrG[ idA & 0xFFF ]; }

	/** the foundation's minimal-standard step */
	uint32 vcv_next( uint32 xA ) { return uint32( ebs_random( int32( xA ) ) ); }
}

// ---------------------------------------------------------------- vcv_Model

const ebs_ClassId& vcv_Model::classId() const { return vcv_cid( vcv_Model_ID ); }

ebs_Object& vcv_Model::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( vcv_cid( vcv_Model_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& vcv_Model::operator=( const ebs_Object& objectA ) ", objectA, vcv_cid( vcv_Model_ID ) );
	return *this;
}

ebs_String vcv_Model::createKey() const
{
	uint32 hL = vcv_next( 1234 );
	for( int32 iL = 0; iL < entryCount(); iL++ )
	{
		const ebs_String keyL = entryKey( iL );
		for( int32 kL = 0; kL < keyL.length(); kL++ ) hL = vcv_next( hL * uint32( uint8( keyL.cStr()[ kL ] ) ) );
	}
	uint32 uL = vcv_next( hL );
	ebs_String keyL;
	keyL += vcv_KEY_ALPHABET[ uL % vcv_KEY_ALPHABET_SIZE ];
	uL = vcv_next( uL );
	keyL += vcv_KEY_ALPHABET[ uL % vcv_KEY_ALPHABET_SIZE ];
	while( hasEntry( keyL ) )
	{
		uL = vcv_next( uL );
		keyL += vcv_KEY_ALPHABET[ uL % vcv_KEY_ALPHABET_SIZE ];
	}
	return keyL;
}

void vcv_Model::validateKey( const ebs_String& keyA ) const
{
	const char* const sigL = "void vcv_Model::validateKey( const ebs_String& keyA ) const";
	for( int32 iL = 0; iL < keyA.length(); iL++ )
	{
		const int32 cL = uint8( keyA.cStr()[ iL ] );
		if( cL == ' ' ) throw ert_Error( "%s:\nkey string contains space ' '\n", sigL );
		if( cL < 33 || cL > 126 ) throw ert_Error( "%s:\nkey string contains an invalid character (value %i)\n", sigL, cL );
		if( cL == '"' ) throw ert_Error( "%s:\nkey string contains quotes '\"'\n", sigL );
		if( cL == '\\' ) throw ert_Error( "%s:\nkey string contains backslash '\\'\n", sigL );
	}
}

// ---------------------------------------------------------------- vcv_ModelManager

const ebs_ClassId& vcv_ModelManager::classId() const { return vcv_cid( vcv_ModelManager_ID ); }

ebs_Object& vcv_ModelManager::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( vcv_cid( vcv_ModelManager_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& vcv_ModelManager::operator=( const ebs_Object& objectA ) ", objectA, vcv_cid( vcv_ModelManager_ID ) );
	return *this;
}

void vcv_ModelManager::notAvailable( const char* sigA ) const
{
	throw ert_Error( "%s:\nFunction is not available in %s.\n", sigA, classId().nameE );
}

void vcv_ModelManager::setRelator( const evc_Relator& )
{
	notAvailable( "void vcv_ModelManager::setRelator( const evc_Relator& relatorA )" );
}

void vcv_ModelManager::setMaxModelSize( int32 )
{
	notAvailable( "void vcv_ModelManager::setMaxModelSize( int32 sizeA )" );
}

int32 vcv_ModelManager::getMaxModelSize() const
{
	notAvailable( "int32 vcv_ModelManager::getMaxModelSize() const" );
}

float vcv_ModelManager::compare( const evc_Cue&, const vcv_Model& ) const
{
	notAvailable( "float vcv_ModelManager::compare( const evc_Cue& cueA, const vcv_Model& modelA ) const" );
}

float vcv_ModelManager::compare( const vcv_Model&, const vcv_Model& ) const
{
	notAvailable( "float vcv_ModelManager::compare( const vcv_Model& model1A, const vcv_Model& model2A ) const" );
}

bool vcv_ModelManager::accept( const ebs_String&, const evc_Cue&, vcv_Model& ) const
{
	notAvailable( "bool vcv_ModelManager::accept( const ebs_String& keyA, const evc_Cue& cueA, vcv_Model& modelA ) const" );
}

ebs_String vcv_ModelManager::accept( const evc_Cue& cueA, vcv_Model& modelA ) const
{
	const ebs_String keyL = modelA.createKey();
	return accept( keyL, cueA, modelA ) ? keyL : ebs_String();
}

bool vcv_ModelManager::accept( const vcv_Model& otherA, vcv_Model& modelA ) const
{
	bool anyL = false;
	for( int32 iL = 0; iL < otherA.entryCount(); iL++ )
	{
		const ebs_String keyL = otherA.entryKey( iL );
		if( accept( keyL, otherA.cueOf( keyL ), modelA ) ) anyL = true;
	}
	return anyL;
}

bool vcv_ModelManager::reject( const evc_Cue&, vcv_Model& ) const
{
	notAvailable( "bool vcv_ModelManager::reject( const evc_Cue& cueA, vcv_Model& modelA ) const" );
}

bool vcv_ModelManager::reject( const vcv_Model& otherA, vcv_Model& modelA ) const
{
	bool anyL = false;
	for( int32 iL = 0; iL < otherA.entryCount(); iL++ )
		if( reject( otherA.entryCue( iL ), modelA ) ) anyL = true;
	return anyL;
}

bool vcv_ModelManager::shrink( int32, vcv_Model& ) const
{
	notAvailable( "bool vcv_ModelManager::shrink( int32 sizeA, vcv_Model& modelA ) const" );
}
