#include "ebs_Scalars.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include "ebs_Init.h"
#include "ebs_Sort.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	const ebs_ClassId& ebs_cid( uint32 idA ) { return ebs_classIdArrG[ idA & 0xFFF ]; }

	void ebs_writeScalar( esm_OutStream& outA, bool vA ) { outA.write( vA ); }
	void ebs_writeScalar( esm_OutStream& outA, int32 vA ) { outA.write( vA ); if( outA.isText() ) outA.write( " " ); }
	void ebs_writeScalar( esm_OutStream& outA, int64 vA ) { outA.write( vA ); if( outA.isText() ) outA.write( " " ); }
	void ebs_writeScalar( esm_OutStream& outA, float vA ) { outA.write( vA ); if( outA.isText() ) outA.write( " " ); }
	void ebs_writeScalar( esm_OutStream& outA, double vA ) { outA.write( vA ); if( outA.isText() ) outA.write( " " ); }
	void ebs_writeScalar( esm_OutStream& outA, const ebs_String& vA ) { vA.write( outA ); }
	void ebs_readScalar( esm_InStream& inA, bool& vA ) { inA.read( vA ); }
	void ebs_readScalar( esm_InStream& inA, int32& vA ) { inA.read( vA ); }
	void ebs_readScalar( esm_InStream& inA, int64& vA ) { inA.read( vA ); }
	void ebs_readScalar( esm_InStream& inA, float& vA ) { inA.read( vA ); }
	void ebs_readScalar( esm_InStream& inA, double& vA ) { inA.read( vA ); }
	void ebs_readScalar( esm_InStream& inA, ebs_String& vA ) { vA.read( inA ); }
}

template< class Type > bool ebs_TmplValueObj< Type >::operator==( const ebs_Object& objectA ) const
{
	return objectA.classId().idE == classId().idE && static_cast< const ebs_TmplValueObj& >( objectA ).valueE == valueE;
}

template< class Type > esm_OutStream& ebs_TmplValueObj< Type >::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeScalar( outA, valueE );
	return outA;
}

template< class Type > esm_InStream& ebs_TmplValueObj< Type >::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_readScalar( inA, valueE );
	return inA;
}

template< class Type > void ebs_TmplValueObj< Type >::assignSame( const ebs_Object& objectA, const char* signatureA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( signatureA, objectA, classId() );
	valueE = static_cast< const ebs_TmplValueObj& >( objectA ).valueE;
}

template class ebs_TmplValueObj< bool >;
template class ebs_TmplValueObj< int32 >;
template class ebs_TmplValueObj< int64 >;
template class ebs_TmplValueObj< float >;
template class ebs_TmplValueObj< double >;
template class ebs_TmplValueObj< ebs_String >;

const ebs_ClassId& ebs_BoolObj::classId() const { return ebs_cid( ebs_BoolObj_ID ); }
const ebs_ClassId& ebs_IntObj::classId() const { return ebs_cid( ebs_IntObj_ID ); }
const ebs_ClassId& ebs_Int64Obj::classId() const { return ebs_cid( ebs_Int64Obj_ID ); }
const ebs_ClassId& ebs_FloatObj::classId() const { return ebs_cid( ebs_FloatObj_ID ); }
const ebs_ClassId& ebs_DoubleObj::classId() const { return ebs_cid( ebs_DoubleObj_ID ); }
const ebs_ClassId& ebs_StringObj::classId() const { return ebs_cid( ebs_StringObj_ID ); }

ebs_Object& ebs_BoolObj::operator=( const ebs_Object& objectA )
{
	assignSame( objectA, "ebs_Object& ebs_BoolObj::operator=( const ebs_Object& objectA )" );
	return *this;
}

ebs_Object& ebs_IntObj::operator=( const ebs_Object& objectA )
{
	assignSame( objectA, "ebs_Object& ebs_IntObj::operator=( const ebs_Object& objectA )" );
	return *this;
}

ebs_Object& ebs_FloatObj::operator=( const ebs_Object& objectA )
{
	assignSame( objectA, "ebs_Object& ebs_FloatObj::operator=( const ebs_Object& objectA )" );
	return *this;
}

ebs_Object& ebs_DoubleObj::operator=( const ebs_Object& objectA )
{
	assignSame( objectA, "ebs_Object& ebs_DoubleObj::operator=( const ebs_Object& objectA )" );
	return *this;
}

ebs_Object& ebs_StringObj::operator=( const ebs_Object& objectA )
{
	assignSame( objectA, "ebs_Object& ebs_StringObj::operator=( const ebs_Object& objectA ) " );
	return *this;
}

ebs_Object& ebs_Int64Obj::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( ebs_cid( ebs_Int64Obj_ID ) ) ) valueE = static_cast< const ebs_Int64Obj& >( objectA ).valueE;
	else if( objectA.isKindOf( ebs_cid( ebs_IntObj_ID ) ) ) valueE = static_cast< const ebs_IntObj& >( objectA ).valueE;
	else if( objectA.isKindOf( ebs_cid( ebs_FloatObj_ID ) ) ) valueE = int64( static_cast< const ebs_FloatObj& >( objectA ).valueE );
	else ebs_throwCannotConvert( "ebs_Object& ebs_Int64Obj::operator=( const ebs_Object& objectA )", objectA, classId() );
	return *this;
}

// ---------------------------------------------------------------- string list

void ebs_StringList::append( const ebs_StringList& listA )
{
	ebs_StringList copyL;
	static_cast< ert_TmplList< ebs_String >& >( copyL ) = listA;
	for( int32 iL = 0; iL < copyL.size(); iL++ ) append( copyL[ iL ] );
}

bool ebs_StringList::operator==( const ebs_StringList& listA ) const
{
	if( listA.size() != size() ) return false;
	const Element* aL = first();
	const Element* bL = listA.first();
	for( int32 iL = 0; iL < size(); iL++, aL = aL->nextE, bL = bL->nextE )
		if( !( aL->valueE == bL->valueE ) ) return false;
	return true;
}

int32 ebs_StringList::index( const ebs_String& strA ) const
{
	const Element* eL = first();
	for( int32 iL = 0; iL < size(); iL++, eL = eL->nextE )
		if( eL->valueE == strA ) return iL;
	return size();
}

esm_OutStream& ebs_StringList::writeBlock( esm_OutStream& outA ) const
{
	const Element* eL = first();
	if( outA.isText() )
	{
		outA.write( "\n" );
		for( int32 iL = 0; iL < size(); iL++, eL = eL->nextE )
		{
			eL->valueE.write( outA );
			outA.write( "\n" );
		}
		outA.write( "end_of_list\n" );
	}
	else
	{
		outA.write( int32( 0 ) );
		outA.write( size() );
		for( int32 iL = 0; iL < size(); iL++, eL = eL->nextE ) eL->valueE.write( outA );
	}
	return outA;
}

esm_InStream& ebs_StringList::readBlock( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& ebs_StringList::readBlock( esm_InStream& inA )";
	clear();
	ebs_String sL;
	auto readOneL = [ & ]() { sL.read( inA ); append( sL ); };
	if( inA.isText() )
	{
		if( inA.isNext( "size =" ) )
		{
			inA.expect( "size =" );
			int32 nL = ebs_readCount( inA, 1, sigL );
			for( int32 iL = 0; iL < nL; iL++ ) readOneL();
		}
		else
		{
			const char* endL = inA.tryRead( "{" ) ? "}" : "end_of_list";
			while( !inA.tryRead( endL ) && !inA.eof() ) readOneL();
		}
		return inA;
	}
	int32 tagL = 0;
	inA.read( tagL );
	if( tagL != 0 ) throw ert_Error( "%s: binary detection failed", sigL );
	int32 nL = ebs_readCount( inA, 1, sigL );
	for( int32 iL = 0; iL < nL; iL++ ) readOneL();
	return inA;
}

esm_InStream& ebs_StringList::readLines( esm_InStream& inA )
{
	clear();
	ebs_String sL;
	while( !inA.eof() )
	{
		sL.readLine( inA );
		if( inA.eof() && sL.length() == 0 ) break;
		append( sL );
	}
	return inA;
}

ebs_Object& ebs_StringListObj::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& ebs_StringListObj::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	static_cast< ert_TmplList< ebs_String >& >( listE ) = static_cast< const ebs_StringListObj& >( objectA ).listE;
	return *this;
}

bool ebs_StringListObj::operator==( const ebs_Object& objectA ) const
{
	return objectA.classId().idE == classId().idE && static_cast< const ebs_StringListObj& >( objectA ).listE == listE;
}

const ebs_ClassId& ebs_StringListObj::classId() const { return ebs_cid( ebs_StringListObj_ID ); }

esm_OutStream& ebs_StringListObj::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	return listE.writeBlock( outA );
}

esm_InStream& ebs_StringListObj::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	return listE.readBlock( inA );
}

// ---------------------------------------------------------------- int association

ebs_IntAssoc& ebs_IntAssoc::operator=( const ebs_IntAssoc& assocA )
{
	if( &assocA == this ) return *this;
	stringsE.size( assocA.stringsE.size() );
	for( int32 iL = 0; iL < assocA.stringsE.size(); iL++ ) stringsE[ iL ] = assocA.stringsE[ iL ];
	keysE = assocA.keysE;
	keyOrderE = assocA.keyOrderE;
	countE = assocA.countE;
	return *this;
}

ebs_Object& ebs_IntAssoc::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& ebs_IntAssoc::operator=( const ebs_Object& objectA )", objectA, classId() );
	return operator=( static_cast< const ebs_IntAssoc& >( objectA ) );
}

const ebs_ClassId& ebs_IntAssoc::classId() const { return ebs_cid( ebs_IntAssoc_ID ); }

void ebs_IntAssoc::clear()
{
	stringsE.clear();
	keysE.clear();
	keyOrderE.clear();
	countE = 0;
}

int32 ebs_IntAssoc::keyPosition( int32 keyA ) const
{
	return ebs_findSortedBy( countE, keyA, [ & ]( int32 iA ) { return keysE[ keyOrderE[ iA ] ]; },
	                         []( int32 xA, int32 yA ) { return xA < yA; } );
}

namespace
{
	int32 ebs_stringPosition( const ebs_StringPtrArr& arrA, int32 countA, const char* strA )
	{
		return ebs_findSortedBy( countA, strA, [ & ]( int32 iA ) { return arrA[ iA ]->cStr(); },
		                         []( const char* xA, const char* yA ) { return ebs_strLess( xA, yA ); } );
	}
}

void ebs_IntAssoc::add( const ebs_String& stringA, int32 keyA )
{
	const char* sigL = "void ebs_IntAssoc::add( const ebs_String& stringA, int32 keyA )";
	if( stringA.length() == 0 ) throw ert_Error( "%s: string is empty", sigL );
	int32 pL = 0;
	int32 qL = 0;
	if( countE > 0 )
	{
		pL = ebs_stringPosition( stringsE, countE, stringA.cStr() );
		if( pL < countE && *stringsE[ pL ] == stringA ) throw ert_Error( "%s: stringA already contained", sigL );
		qL = keyPosition( keyA );
		if( qL < countE && keysE[ keyOrderE[ qL ] ] == keyA ) throw ert_Error( "%s: keyA already contained", sigL );
	}
	if( keysE.allocatedSize() <= countE )
	{
		int32 allocL = 2 * ( countE + 1 );
		stringsE.size( allocL, true );
		keysE.size( allocL, true );
		keyOrderE.size( allocL, true );
	}
	stringsE.size( countE + 1 );
	keysE.size( countE + 1 );
	keyOrderE.size( countE + 1 );
	for( int32 iL = countE; iL > pL; iL-- )
	{
		stringsE[ iL ] = stringsE[ iL - 1 ];
		keysE[ iL ] = keysE[ iL - 1 ];
	}
	stringsE[ pL ] = ert_handOver( new ebs_String( stringA ) );
	keysE[ pL ] = keyA;
	for( int32 iL = 0; iL < countE; iL++ )
		if( keyOrderE[ iL ] >= pL ) keyOrderE[ iL ]++;
	for( int32 iL = countE; iL > qL; iL-- ) keyOrderE[ iL ] = keyOrderE[ iL - 1 ];
	keyOrderE[ qL ] = pL;
	countE++;
}

bool ebs_IntAssoc::value( const ebs_String& stringA, int32& keyA ) const
{
	if( countE == 0 ) return false;
	int32 pL = ebs_stringPosition( stringsE, countE, stringA.cStr() );
	if( pL >= countE || !( *stringsE[ pL ] == stringA ) ) return false;
	keyA = keysE[ pL ];
	return true;
}

bool ebs_IntAssoc::string( int32 keyA, ebs_String& stringA ) const
{
	if( countE == 0 ) return false;
	int32 qL = keyPosition( keyA );
	if( qL >= countE || keysE[ keyOrderE[ qL ] ] != keyA ) return false;
	stringA = *stringsE[ keyOrderE[ qL ] ];
	return true;
}

esm_OutStream& ebs_IntAssoc::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	if( outA.isText() )
	{
		outA.write( "\n" );
		for( int32 iL = 0; iL < countE; iL++ )
		{
			outA.write( keysE[ iL ] );
			outA.write( " = " );
			stringsE[ iL ]->write( outA );
			outA.write( "\n" );
		}
		outA.write( "end_of_list\n" );
	}
	else
	{
		outA.write( countE );
		for( int32 iL = 0; iL < countE; iL++ )
		{
			stringsE[ iL ]->writeText( outA );
			outA.endl();
			outA.write( keysE[ iL ] );
		}
	}
	return outA;
}

esm_InStream& ebs_IntAssoc::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& ebs_IntAssoc::read( esm_InStream& inA )";
	clear();
	ebs_Object::read( inA );
	ebs_String sL;
	int32 keyL = 0;
	if( !inA.isText() )
	{
		int32 nL = ebs_readCount( inA, 5, sigL );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			sL.readLine( inA );
			inA.read( keyL );
			add( sL, keyL );
		}
		return inA;
	}
	if( inA.tryRead( "numberOfAssocs =" ) )
	{
		int32 nL = ebs_readCount( inA, 1, sigL );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			inA.read( keyL );
			inA.expect( "=" );
			inA.skipWhiteAndComments();
			sL.readLine( inA );
			add( sL, keyL );
		}
		return inA;
	}
	int32 quotedL = -1;
	while( !inA.tryRead( "end_of_list" ) )
	{
		if( inA.eof() ) inA.error( "%s: 'end_of_list' expected", sigL );
		inA.read( keyL );
		inA.skipWhiteAndComments();
		inA.expect( "=" );
		inA.skipWhiteAndComments();
		if( quotedL < 0 ) quotedL = !inA.eof() && inA.peek() == '"' ? 1 : 0;
		if( quotedL == 1 ) sL.read( inA );
		else sL.readLine( inA );
		add( sL, keyL );
	}
	return inA;
}

// ---------------------------------------------------------------- versions

ebs_Version& ebs_Version::read( esm_InStream& inA )
{
	if( !inA.isText() )
	{
		inA.read( valueE );
		return *this;
	}
	ebs_String tokenL;
	tokenL.readToken( inA );
	int32 dotL = 0;
	if( !tokenL.find( ".", dotL ) )
		throw ert_Error( "ebs_Version& ebs_Version::read( esm_InStream& inA ): could not parse version number '%s'", tokenL.cStr() );
	ebs_String majorL = tokenL.substring( 0, dotL );
	// both parts as atoi reads them, but checked: the value is 100 x major + minor in 32 bits
	long majorValueL = std::strtol( majorL.cStr(), nullptr, 10 );
	long minorValueL = std::strtol( tokenL.cStr() + dotL + 1, nullptr, 10 );
	bool inRangeL = majorValueL >= INT32_MIN && majorValueL <= INT32_MAX && minorValueL >= INT32_MIN && minorValueL <= INT32_MAX;
	int64 valueL = inRangeL ? int64( 100 ) * majorValueL + minorValueL : 0;
	if( !inRangeL || valueL < INT32_MIN || valueL > INT32_MAX )
		inA.error( "ebs_Version& ebs_Version::read( esm_InStream& inA ): version number '%s' is out of range", tokenL.cStr() );
	valueE = int32( valueL );
	return *this;
}

esm_OutStream& ebs_Version::write( esm_OutStream& outA ) const
{
	if( outA.isText() )
	{
		outA.write( toString().cStr() );
		outA.write( " " );
	}
	else
	{
		outA.write( valueE );
	}
	return outA;
}

ebs_String ebs_Version::toString() const
{
	ebs_String sL;
	sL.format( "%i.%02i", valueE / 100, valueE % 100 );
	return sL;
}

void ebs_Version::checkNewer( const ebs_Version& versionA, ebs_ClassId classIdA ) const
{
	if( versionA.valueE <= valueE ) return;
	throw ert_Error( "void ebs_Version::checkNewer( const ebs_Version& versionA, ebs_ClassId classIdA ) const: in class '%s' of version '%s':\nDetected data block with higher version number '%s'.\nProbably an update of the ZUL library is required.",
	                 classIdA.nameE, toString().cStr(), versionA.toString().cStr() );
}

ebs_Object& ebs_CodeVersion::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& ebs_CodeVersion::operator=( const ebs_Object& objectA )", objectA, classId() );
	return operator=( static_cast< const ebs_CodeVersion& >( objectA ) );
}

ebs_CodeVersion& ebs_CodeVersion::operator=( const ebs_CodeVersion& versionA )
{
	majorE = versionA.majorE;
	minorE = versionA.minorE;
	updateE = versionA.updateE;
	buildE = versionA.buildE;
	tagE = versionA.tagE;
	return *this;
}

bool ebs_CodeVersion::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( classId() ) ) return false;
	const ebs_CodeVersion& vL = static_cast< const ebs_CodeVersion& >( objectA );
	return vL.majorE == majorE && vL.minorE == minorE && vL.updateE == updateE && vL.buildE == buildE && vL.tagE == tagE;
}

const ebs_ClassId& ebs_CodeVersion::classId() const { return ebs_cid( ebs_CodeVersion_ID ); }

esm_OutStream& ebs_CodeVersion::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	if( outA.isText() )
	{
		outA.write( "ebs_CodeVersion version = " );
		ebs_Version( 100 ).write( outA );
		outA.write( "\nmajor =  " ).write( majorE );
		outA.write( "\nminor =  " ).write( minorE );
		outA.write( "\nupdate = " ).write( updateE );
		outA.write( "\nbuild =  " ).write( buildE );
		outA.write( "\ntag = " );
		tagE.write( outA );
		outA.write( "\n" );
	}
	else
	{
		ebs_Version( 100 ).write( outA );
		outA.write( majorE ).write( minorE ).write( updateE ).write( buildE );
		tagE.write( outA );
	}
	return outA;
}

esm_InStream& ebs_CodeVersion::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_Version versionL;
	if( inA.isText() ) inA.expect( "ebs_CodeVersion version =" );
	versionL.read( inA );
	ebs_Version( 100 ).checkNewer( versionL, classId() );
	if( inA.isText() ) inA.expect( "major =" );
	inA.read( majorE );
	if( inA.isText() ) inA.expect( "minor =" );
	inA.read( minorE );
	if( inA.isText() ) inA.expect( "update =" );
	inA.read( updateE );
	if( inA.isText() ) inA.expect( "build =" );
	inA.read( buildE );
	if( inA.isText() ) inA.expect( "tag =" );
	tagE.read( inA );
	return inA;
}

int32 ebs_safeLog2( int32 widthA )
{
	if( widthA <= 0 ) throw ert_RangeError( "int32 ebs_safeLog2( int32 widthA ): widthA = %i <= 0", widthA );
	if( ( widthA & ( widthA - 1 ) ) != 0 ) throw ert_RangeError( "int32 ebs_safeLog2( int32 widthA ): widthA = %i is not power of 2", widthA );
	int32 lL = 0;
	while( ( 1 << lL ) < widthA ) lL++;
	return lL;
}
