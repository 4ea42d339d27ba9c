#include "evc_CueArr.h"

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	/** the registered class record of a class number, null when none */
	const ebs_ClassId* findClass( uint32 idA )
	{
		try
		{
			return &ebs_classId( idA );
		}
		catch( const ert_Error& )
		{
			return nullptr;
		}
	}
}

const char* evc_className( uint32 idA )
{
	try
	{
		const char* nameL = ebs_classId( idA ).nameE;
		return nameL == nullptr ? "unknown" : nameL;
	}
	catch( const ert_Error& )
	{
		return "unknown";
	}
}

// ---------------------------------------------------------------- collection

float evc_CueCollection::sim( const evc_Cue& cueA ) const
{
	if( cueA.isKindOf( evc_cid( evc_CueCollection_ID ) ) )
	{
		const evc_CueCollection& otherL = static_cast< const evc_CueCollection& >( cueA );
		int32 nL = size() < otherL.size() ? size() : otherL.size();
		if( nL <= 0 ) return 0.0f;
		float sumL = 0.0f;
		for( int32 iL = 0; iL < nL; iL++ ) sumL += cue( iL ).sim( otherL.cue( iL ) );
		return sumL / float( nL );
	}
	int32 nL = size();
	if( nL <= 0 ) return 0.0f;
	float sumL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ ) sumL += cue( iL ).sim( cueA );
	return sumL / float( nL );
}

float evc_CueCollection::disp( const evc_Cue& cueA, ets_Float2DVec& vecA ) const
{
	vecA = ets_Float2DVec( 0.0f, 0.0f );
	const evc_CueCollection* otherL = cueA.isKindOf( evc_cid( evc_CueCollection_ID ) )
	                                  ? static_cast< const evc_CueCollection* >( &cueA ) : nullptr;
	int32 nL = size();
	if( otherL != nullptr && otherL->size() < nL ) nL = otherL->size();
	if( nL <= 0 ) return 0.0f;
	float sumL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		ets_Float2DVec vL;
		sumL += cue( iL ).disp( otherL != nullptr ? otherL->cue( iL ) : cueA, vL );
		vecA += vL;
	}
	double scaleL = 1.0 / double( nL );
	vecA.x = float( vecA.x * scaleL );
	vecA.y = float( vecA.y * scaleL );
	return sumL / float( nL );
}

evc_TrafoPtr evc_CueCollection::createTrafo( int32 precisionA ) const
{
	if( size() <= 0 ) return evc_TrafoPtr();
	return cue( 0 ).createTrafo( precisionA );
}

ets_Float2DVecArr& evc_CueCollection::dispArr( const evc_CueCollection& cueCollectionA, ets_Float2DVecArr& vecArrA, ebs_FloatArr& simArrA ) const
{
	int32 nL = size();
	if( cueCollectionA.size() < nL )
		throw ert_Error( "ets_Float2DVecArr& evc_CueCollection::dispArr( const evc_CueCollection& cueCollectionA, ets_Float2DVecArr& vecArrA, ebs_FloatArr& simArrA ) const:\n"
		                 "cueCollectionA holds %i cues, %i needed", cueCollectionA.size(), nL );
	vecArrA.size( nL );
	simArrA.size( nL );
	for( int32 iL = 0; iL < nL; iL++ ) simArrA[ iL ] = cue( iL ).disp( cueCollectionA.cue( iL ), vecArrA[ iL ] );
	return vecArrA;
}

// ---------------------------------------------------------------- cue array

const ebs_ClassId& evc_CueArr::classId() const { return evc_cid( evc_CueArr_ID ); }

evc_CueArr& evc_CueArr::operator=( const evc_CueArr& arrA )
{
	if( &arrA != this ) arrE = arrA.arrE;
	return *this;
}

ebs_Object& evc_CueArr::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( evc_cid( evc_CueArr_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& evc_CueArr::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const evc_CueArr& >( objectA ) );
}

bool evc_CueArr::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( evc_cid( evc_CueArr_ID ) ) ) return false;
	return arrE == static_cast< const evc_CueArr& >( objectA ).arrE;
}

const evc_Cue& evc_CueArr::cue( int32 indexA ) const
{
	const char* sigL = "const evc_Cue& evc_CueArr::cue( int32 indexA ) const";
	if( indexA < 0 || indexA >= arrE.size() )
		throw ert_RangeError( "%s: index %i outside 0 ... %i", sigL, indexA, arrE.size() - 1 );
	return static_cast< const evc_Cue& >( arrE[ indexA ].object( evc_cid( evc_Cue_ID ) ) );
}

int32 evc_CueArr::exportSize() const
{
	int32 nL = 4;
	for( int32 iL = 0; iL < arrE.size(); iL++ ) nL += cue( iL ).exportSize();
	return nL;
}

int32 evc_CueArr::exportArr( uint32* arrA, int32 arrSizeA ) const
{
	int32 nL = exportSize();
	if( arrA == nullptr || nL > arrSizeA )
		throw ert_Error( "int32 evc_CueArr::exportArr( uint32* arrA, int32 arrSizeA ) const:\nbuffer too small" );
	arrA[ 0 ] = uint32( 4 * nL );
	arrA[ 1 ] = evc_CueArr_ID;
	arrA[ 2 ] = uint32( arrE.size() );
	arrA[ 3 ] = 0;
	int32 posL = 4;
	for( int32 iL = 0; iL < arrE.size(); iL++ ) posL += cue( iL ).exportArr( arrA + posL, nL - posL );
	// every nested block sums to 0xFFFFFFFF already
	arrA[ 3 ] = 0xFFFFFFFFu - ( arrA[ 0 ] + arrA[ 1 ] + arrA[ 2 ] ) + uint32( arrE.size() );
	return nL;
}

int32 evc_CueArr::importArr( const uint32* arrA, int32 arrSizeA )
{
	const char* sigL = "int32 evc_CueArr::importArr( const uint32* arrA, int32 arrSizeA )";
	if( arrA == nullptr || arrSizeA < 4 ) throw ert_Error( "%s:\nCorrupt data", sigL );
	int32 nL = evc_blockWords( arrA );
	if( nL > arrSizeA ) throw ert_Error( "%s:\nBuffer too small\n", sigL );
	if( nL < 4 ) throw ert_Error( "%s:\nCorrupt data", sigL );
	if( arrA[ 1 ] != classId().idE )
		throw ert_Error( "%s:\nObject id mismatch (detected id is of object %s)\n", sigL, evc_className( arrA[ 1 ] ) );
	// every nested block needs at least its size and class words
	uint32 countL = arrA[ 2 ];
	if( countL > uint32( nL - 4 ) / 2 ) throw ert_Error( "%s:\nCorrupt data", sigL );
	arrE.size( int32( countL ) );
	for( int32 iL = 0; iL < arrE.size(); iL++ ) arrE[ iL ].release();
	int32 posL = 4;
	for( int32 iL = 0; iL < int32( countL ); iL++ )
	{
		int32 leftL = nL - posL;
		if( leftL < 2 ) throw ert_Error( "%s:\nCorrupt data", sigL );
		int32 wordsL = evc_blockWords( arrA + posL );
		if( wordsL < 2 || wordsL > leftL ) throw ert_Error( "%s:\nCorrupt data", sigL );
		const ebs_ClassId* cidL = findClass( arrA[ posL + 1 ] );
		if( cidL == nullptr || !cidL->isDerivedFrom( evc_Cue_ID ) ) throw ert_Error( "%s:\nData Corrupt\n", sigL );
		evc_CuePtr cueL;
		cueL.create( *cidL );
		int32 readL = cueL->importArr( arrA + posL, wordsL );
		arrE[ iL ].hold( ebs_ObjectPtr( cueL.ptr() ) );
		posL += readL;
	}
	return nL;
}

esm_OutStream& evc_CueArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	arrE.write( outA );
	return outA;
}

esm_InStream& evc_CueArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_ObjectArr arrL;
	arrL.read( inA );
	for( int32 iL = 0; iL < arrL.size(); iL++ )
		if( !arrL[ iL ].isEmpty() && !arrL[ iL ]->isKindOf( evc_cid( evc_Cue_ID ) ) )
			inA.error( "esm_InStream& evc_CueArr::read( esm_InStream& inA ): element %i is a '%s', not a cue", iL, arrL[ iL ]->classId().nameE );
	arrE = arrL;
	return inA;
}

// ---------------------------------------------------------------- id cue

const ebs_ClassId& evc_IdCue::classId() const { return evc_cid( evc_IdCue_ID ); }

evc_IdCue& evc_IdCue::operator=( const evc_IdCue& cueA )
{
	if( &cueA == this ) return *this;
	idE = cueA.idE;
	cueCollectionRefE = cueA.cueCollectionRefE;
	return *this;
}

ebs_Object& evc_IdCue::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( evc_cid( evc_IdCue_ID ) ) ) return operator=( static_cast< const evc_IdCue& >( objectA ) );
	if( objectA.isKindOf( evc_cid( evc_Cue_ID ) ) )
	{
		cueCollectionRefE = objectA;
		return *this;
	}
	ebs_throwCannotConvert( "ebs_Object& evc_IdCue::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

bool evc_IdCue::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( evc_cid( evc_IdCue_ID ) ) ) return false;
	const evc_IdCue& oL = static_cast< const evc_IdCue& >( objectA );
	return idE == oL.idE && cueCollectionRefE == oL.cueCollectionRefE;
}

const evc_Cue& evc_IdCue::heldCue( const char* signatureA ) const
{
	// an id cue without a cue has nothing to pass the call to
	if( cueCollectionRefE.isEmpty() ) throw ert_Error( "%s:\nid cue %i holds no cue", signatureA, idE );
	return static_cast< const evc_Cue& >( cueCollectionRefE.object( evc_cid( evc_Cue_ID ) ) );
}

int32 evc_IdCue::formatId() const
{
	return heldCue( "int32 evc_IdCue::formatId() const" ).formatId();
}

float evc_IdCue::sim( const evc_Cue& cueA ) const
{
	return heldCue( "float evc_IdCue::sim( const evc_Cue& cueA ) const" ).sim( cueA );
}

float evc_IdCue::disp( const evc_Cue& cueA, ets_Float2DVec& vecA ) const
{
	return heldCue( "float evc_IdCue::disp( const evc_Cue& cueA, ets_Float2DVec& vecA ) const" ).disp( cueA, vecA );
}

evc_TrafoPtr evc_IdCue::createTrafo( int32 precisionA ) const
{
	return heldCue( "evc_TrafoPtr evc_IdCue::createTrafo( int32 precisionA ) const" ).createTrafo( precisionA );
}

esm_OutStream& evc_IdCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	if( outA.isText() )
	{
		outA.write( "id = " );
		outA.write( idE );
		outA.write( "\ncue collection ref = " );
		cueCollectionRefE.write( outA );
		outA.write( "\n" );
		return outA;
	}
	outA.write( idE );
	cueCollectionRefE.write( outA );
	return outA;
}

esm_InStream& evc_IdCue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	evc_IdCue cueL;
	if( inA.isText() ) inA.expect( "id =" );
	inA.read( cueL.idE );
	if( inA.isText() ) inA.expect( "cue collection ref =" );
	cueL.cueCollectionRefE.read( inA );
	if( !cueL.cueCollectionRefE.isEmpty() && !cueL.cueCollectionRefE->isKindOf( evc_cid( evc_Cue_ID ) ) )
		inA.error( "esm_InStream& evc_IdCue::read( esm_InStream& inA ): the reference holds a '%s', not a cue",
		           cueL.cueCollectionRefE->classId().nameE );
	idE = cueL.idE;
	cueCollectionRefE.hold( ebs_ObjectPtr( cueL.cueCollectionRefE.ptr() ) );
	return inA;
}

// ---------------------------------------------------------------- object cue

const ebs_ClassId& evc_ObjectCue::classId() const { return evc_cid( evc_ObjectCue_ID ); }

evc_ObjectCue& evc_ObjectCue::operator=( const evc_ObjectCue& cueA )
{
	if( &cueA != this ) objRefE = cueA.objRefE;
	return *this;
}

ebs_Object& evc_ObjectCue::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( evc_cid( evc_ObjectCue_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& evc_ObjectCue::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const evc_ObjectCue& >( objectA ) );
}

bool evc_ObjectCue::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( evc_cid( evc_ObjectCue_ID ) ) ) return false;
	return objRefE == static_cast< const evc_ObjectCue& >( objectA ).objRefE;
}

esm_OutStream& evc_ObjectCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() )
	{
		outA.write( "obj ref = " );
		objRefE.write( outA );
		outA.write( "\n" );
		return outA;
	}
	objRefE.write( outA );
	return outA;
}

esm_InStream& evc_ObjectCue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) inA.expect( "obj ref =" );
	ebs_ObjectRef refL;
	refL.read( inA );
	objRefE.hold( ebs_ObjectPtr( refL.ptr() ) );
	return inA;
}
