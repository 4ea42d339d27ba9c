#include "evc_Relator.h"

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "evc_CueArr.h"

namespace
{
	/** objectA must be of class idA or derived, else the conversion error of signatureA */
	void checkKind( const ebs_Object& objectA, uint32 idA, const char* signatureA, const ebs_ClassId& toA )
	{
		if( !objectA.isKindOf( evc_cid( idA ) ) ) ebs_throwCannotConvert( signatureA, objectA, toA );
	}

	/** the template of an external cue; an error for other cues and empty ones */
	const uint32* extTemplate( const evc_Cue& cueA, const char* signatureA )
	{
		if( !cueA.isKindOf( evc_cid( evc_ExtCue_ID ) ) )
			throw ert_Error( "%s:\n cueA is '%s' but must be evc_ExtCue", signatureA, cueA.classId().nameE );
		const uint32* tL = static_cast< const evc_ExtCue& >( cueA ).templatePtrE;
		if( tL == nullptr ) throw ert_Error( "%s:\nthe external cue holds no template", signatureA );
		return tL;
	}

	/** only the version line, short form 1.00 */
	esm_OutStream& writeBareVersion( const ebs_Object& objA, esm_OutStream& outA )
	{
		objA.ebs_Object::write( outA );
		ebs_writeVersion( outA, objA.classId(), 100, true );
		return outA;
	}

	esm_InStream& readBareVersion( ebs_Object& objA, esm_InStream& inA )
	{
		objA.ebs_Object::read( inA );
		ebs_version( inA, objA.classId(), 100, true );
		return inA;
	}
}

// ---------------------------------------------------------------- relator

const ebs_ClassId& evc_Relator::classId() const { return evc_cid( evc_Relator_ID ); }

ebs_Object& evc_Relator::operator=( const ebs_Object& objectA )
{
	checkKind( objectA, evc_Relator_ID, "ebs_Object& evc_Relator::operator=( const ebs_Object& objectA ) ", classId() );
	return *this;
}

bool evc_Relator::acceptsCue1( const ebs_ClassId& classIdA ) const { return classIdA.isDerivedFrom( evc_Cue_ID ); }

bool evc_Relator::acceptsCue2( const ebs_ClassId& classIdA ) const { return classIdA.isDerivedFrom( evc_Cue_ID ); }

float evc_Relator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const { return cue1A.sim( cue2A ); }

float evc_Relator::disp( const evc_Cue& cue1A, const evc_Cue& cue2A, ets_Float2DVec& vecA ) const
{
	return cue1A.disp( cue2A, vecA );
}

float evc_Relator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const
{
	return evc_sim( arr1A, arr1SizeA, arr2A, arr2SizeA );
}

void evc_Relator::vec( const evc_Cue& cue1A, const evc_Cue& cue2A, ets_FloatVec& vecA ) const { cue1A.vec( cue2A, vecA ); }

uint32 evc_Relator::imageStamp( const evc_Cue& ) const { return 0; }

uint32 evc_Relator::imageStamp( const uint32*, int32 ) const { return 0; }

int32 evc_Relator::templateStatus( const uint32* arrA, int32 arrSizeA ) const
{
	// a block that claims more words than given is not sound either
	if( arrA == nullptr || arrSizeA < 1 || evc_blockWords( arrA ) > arrSizeA ) return 10;
	return evc_checkSum( arrA ) ? 0 : 10;
}

int32 evc_Relator::templateStatus( const uint32* arrA ) const
{
	if( arrA == nullptr ) return 10;
	return templateStatus( arrA, evc_blockWords( arrA ) );
}

bool evc_Relator::isConsistent( const void* templatePtrA, ebs_String* reportPtrA ) const
{
	if( templatePtrA == nullptr )
	{
		if( reportPtrA != nullptr ) *reportPtrA = "Template pointer is NULL\n";
		return false;
	}
	const uint32* arrL = static_cast< const uint32* >( templatePtrA );
	int32 wordsL = evc_blockWords( arrL );
	if( wordsL < 128 || wordsL > 32768 )
	{
		if( reportPtrA != nullptr ) *reportPtrA = "Suspect corruption: Template header contains incorrect size value.\n";
		return false;
	}
	if( !evc_checkSum( arrL ) )
	{
		if( reportPtrA != nullptr ) *reportPtrA = "Suspect corruption: Checksum test failed\n";
		return false;
	}
	return true;
}

// ---------------------------------------------------------------- array relator

const ebs_ClassId& evc_ArrRelator::classId() const { return evc_cid( evc_ArrRelator_ID ); }

ebs_Object& evc_ArrRelator::operator=( const ebs_Object& objectA )
{
	checkKind( objectA, evc_ArrRelator_ID, "ebs_Object& evc_ArrRelator::operator=( const ebs_Object& objectA ) ", classId() );
	return *this;
}

esm_OutStream& evc_ArrRelator::write( esm_OutStream& outA ) const { return writeBareVersion( *this, outA ); }

esm_InStream& evc_ArrRelator::read( esm_InStream& inA ) { return readBareVersion( *this, inA ); }

void evc_ArrRelator::simArr( const evc_Cue& probeA, const ebs_ObjectCollection& cueArrA, ebs_FloatArr& simArrA ) const
{
	int32 nL = cueArrA.size();
	simArrA.size( nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const ebs_Object& objL = cueArrA.object( iL );
		if( !objL.isKindOf( evc_cid( evc_Cue_ID ) ) )
			throw ert_Error( "void evc_ArrRelator::simArr( const evc_Cue& probeA, const ebs_ObjectCollection& cueArrA, ebs_FloatArr& simArrA ) const:\n"
			                 "element %i is a '%s', not a cue", iL, objL.classId().nameE );
		simArrA[ iL ] = probeA.sim( static_cast< const evc_Cue& >( objL ) );
	}
}

// ---------------------------------------------------------------- collection relator

const ebs_ClassId& evc_CueCollectionRelator::classId() const { return evc_cid( evc_CueCollectionRelator_ID ); }

ebs_Object& evc_CueCollectionRelator::operator=( const ebs_Object& objectA )
{
	checkKind( objectA, evc_CueCollectionRelator_ID, "ebs_Object& evc_CueCollectionRelator::operator=( const ebs_Object& objectA ) ", classId() );
	return *this;
}

ebs_FloatArr& evc_CueCollectionRelator::simArr( const evc_Cue& probeA, const evc_CueCollection& cueCollectionA, ebs_FloatArr& simArrA ) const
{
	int32 nL = cueCollectionA.size();
	simArrA.size( nL );
	for( int32 iL = 0; iL < nL; iL++ ) simArrA[ iL ] = probeA.sim( cueCollectionA.cue( iL ) );
	return simArrA;
}

ebs_FloatArr& evc_CueCollectionRelator::simArr( const evc_Cue& probeA, const evc_CueCollection& cueCollectionA, const ebs_Object*, ebs_FloatArr& simArrA ) const
{
	return simArr( probeA, cueCollectionA, simArrA );
}

ebs_FloatArr& evc_CueCollectionRelator::simArrIgnoreId()
{
	throw ert_NotImplementedError( "ebs_FloatArr& evc_CueCollectionRelator::simArrIgnoreId(): not available in %s", classId().nameE );
}

ebs_FloatArr& evc_CueCollectionRelator::simArr2( const evc_Cue& probeA, const evc_CueCollection& cueCollectionA, const ebs_Object* furtherA, ebs_FloatArr& simArrA ) const
{
	return simArr( probeA, cueCollectionA, furtherA, simArrA );
}

// ---------------------------------------------------------------- displacement relator

const ebs_ClassId& evc_DispSimRelator::classId() const { return evc_cid( evc_DispSimRelator_ID ); }

ebs_Object& evc_DispSimRelator::operator=( const ebs_Object& objectA )
{
	checkKind( objectA, evc_DispSimRelator_ID, "ebs_Object& evc_DispSimRelator::operator=( const ebs_Object& objectA ) ", classId() );
	return *this;
}

float evc_DispSimRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	ets_Float2DVec vL;
	return disp( cue1A, cue2A, vL );
}

// ---------------------------------------------------------------- external cue

const ebs_ClassId& evc_ExtCue::classId() const { return evc_cid( evc_ExtCue_ID ); }

ebs_Object& evc_ExtCue::operator=( const ebs_Object& objectA )
{
	checkKind( objectA, evc_ExtCue_ID, "ebs_Object& evc_ExtCue::operator=( const ebs_Object& objectA ) ", classId() );
	return *this;
}

esm_OutStream& evc_ExtCue::write( esm_OutStream& outA ) const { return writeBareVersion( *this, outA ); }

esm_InStream& evc_ExtCue::read( esm_InStream& inA ) { return readBareVersion( *this, inA ); }

float evc_ExtCue::sim( const evc_Cue& cueA ) const
{
	const char* sigL = "float evc_ExtCue::sim( const evc_Cue& cueA ) const";
	if( templatePtrE == nullptr ) throw ert_Error( "%s:\nthe external cue holds no template", sigL );
	return evc_sim( templatePtrE, extTemplate( cueA, sigL ) );
}

// ---------------------------------------------------------------- external relator

const ebs_ClassId& evc_ExtRelator::classId() const { return evc_cid( evc_ExtRelator_ID ); }

evc_ExtRelator& evc_ExtRelator::operator=( const evc_ExtRelator& relA )
{
	simFPtrE = relA.simFPtrE;
	contextE = relA.contextE;
	innerRelatorPtrE = relA.innerRelatorPtrE;
	return *this;
}

ebs_Object& evc_ExtRelator::operator=( const ebs_Object& objectA )
{
	checkKind( objectA, evc_ExtRelator_ID, "ebs_Object& evc_ExtRelator::operator=( const ebs_Object& objectA ) ", classId() );
	return operator=( static_cast< const evc_ExtRelator& >( objectA ) );
}

esm_OutStream& evc_ExtRelator::write( esm_OutStream& outA ) const { return writeBareVersion( *this, outA ); }

esm_InStream& evc_ExtRelator::read( esm_InStream& inA ) { return readBareVersion( *this, inA ); }

int32 evc_ExtRelator::query4() const
{
	return innerRelatorPtrE != nullptr ? innerRelatorPtrE->query4() : evc_Relator::query4();
}

float evc_ExtRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	const char* sigL = "float evc_ExtRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const";
	const uint32* t1L = extTemplate( cue1A, sigL );
	const uint32* t2L = extTemplate( cue2A, sigL );
	if( simFPtrE != nullptr ) return simFPtrE( contextE, t1L, t2L );
	if( innerRelatorPtrE != nullptr ) return innerRelatorPtrE->sim( t1L, evc_blockWords( t1L ), t2L, evc_blockWords( t2L ) );
	return cue1A.sim( cue2A );
}

uint32 evc_ExtRelator::imageStamp( const evc_Cue& cueA ) const
{
	if( innerRelatorPtrE == nullptr ) return 0;
	const uint32* tL = extTemplate( cueA, "uint32 evc_ExtRelator::imageStamp( const evc_Cue& cueA ) const" );
	return innerRelatorPtrE->imageStamp( tL, evc_blockWords( tL ) );
}

uint32 evc_ExtRelator::imageStamp( const uint32* arr1A, int32 arr1SizeA ) const
{
	return innerRelatorPtrE == nullptr ? 0 : innerRelatorPtrE->imageStamp( arr1A, arr1SizeA );
}

bool evc_ExtRelator::isConsistent( const void* templatePtrA, ebs_String* reportPtrA ) const
{
	if( innerRelatorPtrE == nullptr )
		throw ert_Error( "%s\n:deep consistency check not supported",
		                 "bool evc_ExtRelator::isConsistent( const void* templatePtrA, ebs_String* reportPtrA ) const;\t" );
	return innerRelatorPtrE->isConsistent( templatePtrA, reportPtrA );
}

// ---------------------------------------------------------------- cluster relator

const ebs_ClassId& evc_ClusterRelator::classId() const { return evc_cid( evc_ClusterRelator_ID ); }

ebs_Object& evc_ClusterRelator::operator=( const ebs_Object& objectA )
{
	checkKind( objectA, evc_ClusterRelator_ID, "ebs_Object& evc_ClusterRelator::operator=( const ebs_Object& objectA ) ", classId() );
	return *this;
}
