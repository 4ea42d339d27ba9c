/*
 * Keeps models made of keyed, weighted cues, and compares, grows, reweights and shrinks them. The
 * manager holds the settings and works on models passed in by the caller. A comparison raises each
 * similarity to the norm exponent, averages by weight, takes the root and sends the result through
 * a similarity map that may depend on model size. accept weighs a new cue by how it relates to the
 * model, and reject shifts weights until an unwanted cue scores lower. Objects are read into a
 * copy that is assigned only after the read and its checks succeed.
 */
#include "vmm_Models.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "esm_Fields.h"
#include "ets_Init.h"
#include "ets_VectorMap.h"
#include "evc_Init.h"
#include "vmm_Init.h"

namespace
{
	// 0x430004 & 0xFFF is 4, the row of vmm_WgtModel.
	const ebs_ClassId& cid( uint32 idA ) { return vmm_classIdArrG[ idA & 0xFFF ]; }

	/** one "label = value" line of a brace block (the label padded to widthA) */
	void line( esm_OutStream& outA, const char* labelA, size_t widthA, const std::function< void() >& valueA )
	{
		// Binary streams get the bare value without label or line end, so there the order of the
		// line calls alone defines the format.
		if( outA.isText() )
		{
			std::string lL = std::string( "\t" ) + labelA;
			// The extra 1 is for the tab. "weight" with width 8 becomes a tab, the word, two
			// blanks and "= "; a label longer than the width is left whole.
			if( lL.size() < widthA + 1 ) lL.resize( widthA + 1, ' ' );
			outA.write( ( lL + "= " ).c_str() );
		}
		valueA();
		if( outA.isText() ) outA.write( "\n" );
	}

	// Braces exist in text streams only; a binary stream gets nothing here or in closeBlock.
	void openBlock( esm_OutStream& outA )
	{
		if( outA.isText() ) outA.write( "{\n" );
	}

	void closeBlock( esm_OutStream& outA )
	{
		if( outA.isText() ) outA.write( "}\n" );
	}

	/** a brace block of labelled fields in any order (text) or the fields in order (binary) */
	void readFields( esm_InStream& inA, const std::vector< const char* >& labelsA, const std::function< void( size_t ) >& readA )
	{
		// Binary data carries no labels, so labelsA must list the fields in the order in which
		// write puts them out.
		if( !inA.isText() )
		{
			for( size_t iL = 0; iL < labelsA.size(); iL++ ) readA( iL );
			return;
		}
		esm_fields::readBlock( inA, labelsA, readA );
	}

	// Keeps the base of the root in the compare methods within 0 to 1; a negative base with a
	// fractional exponent would give NaN.
	double clamp01( double xA ) { return xA < 0.0 ? 0.0 : xA > 1.0 ? 1.0 : xA; }
}

// ---------------------------------------------------------------- similarity maps

const ebs_ClassId& vmm_ModelSimMap::classId() const { return cid( vmm_ModelSimMap_ID ); }

// The class has no settings of its own to copy, so only the kind of the source is checked.
ebs_Object& vmm_ModelSimMap::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vmm_ModelSimMap::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return *this;
}

// The plain map leaves the similarity as it is and ignores the size; it is its own inverse.
double vmm_ModelSimMap::map( double simA, double ) const { return simA; }
double vmm_ModelSimMap::inverseMap( double simA, double ) const { return simA; }

const ebs_ClassId& vmm_LogSizeSimMap::classId() const { return cid( vmm_LogSizeSimMap_ID ); }

ebs_Object& vmm_LogSizeSimMap::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vmm_LogSizeSimMap::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vmm_LogSizeSimMap& >( objectA ) );
}

vmm_LogSizeSimMap& vmm_LogSizeSimMap::operator=( const vmm_LogSizeSimMap& mapA )
{
	clusterSizeCapE = mapA.clusterSizeCapE;
	aE = mapA.aE;
	bE = mapA.bE;
	tMinE = mapA.tMinE;
	tMaxE = mapA.tMaxE;
	return *this;
}

esm_OutStream& vmm_LogSizeSimMap::write( esm_OutStream& outA ) const
{
	// an inconsistent map is refused before anything is written
	checkConsistency();
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	openBlock( outA );
	line( outA, "cluster size cap", 19, [ & ] { outA.write( clusterSizeCapE ); } );
	line( outA, "a", 19, [ & ] { outA.write( aE ); } );
	line( outA, "b", 19, [ & ] { outA.write( bE ); } );
	line( outA, "t min", 19, [ & ] { outA.write( tMinE ); } );
	line( outA, "t max", 19, [ & ] { outA.write( tMaxE ); } );
	closeBlock( outA );
	return outA;
}

esm_InStream& vmm_LogSizeSimMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// Fields land in a copy, so a throw in the middle of the stream leaves this map as it was.
	vmm_LogSizeSimMap mL( *this );
	readFields( inA, { "cluster size cap", "a", "b", "t min", "t max" }, [ & ]( size_t iA )
	{
		switch( iA )
		{
			case 0: inA.read( mL.clusterSizeCapE ); break;
			case 1: inA.read( mL.aE ); break;
			case 2: inA.read( mL.bE ); break;
			case 3: inA.read( mL.tMinE ); break;
			default: inA.read( mL.tMaxE ); break;
		}
	} );
	operator=( mL );
	return inA;
}

// The offset is largest at size 1, where it is a, and smallest at the cap, provided b is not
// negative. The last two tests check these extremes: the upper knee must not be moved above 1, nor
// the lower knee below 0. The cap is tested first because its logarithm is needed later.
void vmm_LogSizeSimMap::checkConsistency() const
{
	const char* const sigL = "void vmm_LogSizeSimMap::checkConsistency() const";
	if( clusterSizeCapE < 1 ) throw ert_Error( "%s:\nclusterSizeCapE < 1", sigL );
	if( bE < 0.0f ) throw ert_Error( "%s:\nbE < 0", sigL );
	if( tMaxE + aE > 1.0f ) throw ert_Error( "%s:\ntMaxE + aE > 1.0", sigL );
	if( tMinE + aE - bE * std::log10( double( clusterSizeCapE ) ) < 0.0 )
		throw ert_Error( "%s:\ntMinE + aE - bE * log10( double( clusterSizeCapE ) ) < 0.0", sigL );
}

// The offset falls with the logarithm of the size, which is held between 1 and the cap. With a =
// 0.2, b = 0.1 and a cap of 100, size 10 gives 0.1, and size 1000 counts as 100 and gives 0. Size
// 0 counts as 1, which avoids the logarithm of 0.
double vmm_LogSizeSimMap::offset( double sizeA ) const
{
	const double mL = sizeA < double( clusterSizeCapE ) ? sizeA : double( clusterSizeCapE );
	return double( aE ) - double( bE ) * std::log10( mL > 1.0 ? mL : 1.0 );
}

// Piecewise linear in the similarity: between the two knees it is shifted by the offset, and
// outside them it is stretched so that 0 and 1 stay fixed and the pieces meet at the knees.
// inverseMap has to be changed along with it.
double vmm_LogSizeSimMap::map( double simA, double sizeA ) const
{
	const double oL = offset( sizeA );
	if( simA < tMinE )
	{
		// With t min 0.3 and offset 0.1 the factor is 1.333: 0.15 becomes 0.2, and 0.3 becomes
		// 0.4, just where the shifted middle piece starts. A t min of 0 would divide by zero and
		// takes factor 1.
		const float fL = tMinE > 0.0f ? float( oL / tMinE + 1.0 ) : 1.0f;
		return simA * fL;
	}
	if( simA > tMaxE )
	{
		// With t max 0.7 and offset 0.1, g is 0.333: 0.85 becomes 0.333 + 0.85 * 0.667 = 0.9, and
		// 1 stays 1.
		const float gL = tMaxE < 1.0f ? float( oL / ( 1.0 - tMaxE ) ) : 0.0f;
		return gL + simA * ( 1.0 - gL );
	}
	return simA + oL;
}

double vmm_LogSizeSimMap::inverseMap( double simA, double sizeA ) const
{
	const double oL = offset( sizeA );
	// The knees lie at t min + offset and t max + offset after mapping, so taking the offset off
	// first lets the piece be chosen with the unmapped knees. With the numbers used in map, 0.2
	// gives 0.1, which is below 0.3, and 0.2 / 1.333 returns 0.15.
	const double dL = simA - oL;
	if( dL < tMinE )
	{
		const float fL = tMinE > 0.0f ? float( oL / tMinE + 1.0 ) : 0.0f;
		// The factor is 0 when the offset equals -t min; map then sends the whole lower piece to 0
		// and there is nothing to divide by, so the similarity is passed through.
		return fL > 0.0f ? simA / fL : simA;
	}
	if( dL > tMaxE )
	{
		const float gL = tMaxE < 1.0f ? float( oL / ( 1.0 - tMaxE ) ) : 0.0f;
		// At g = 1 the upper piece of map is flat and has no slope to invert; the test avoids
		// dividing by zero.
		return gL < 1.0f ? ( simA - gL ) / ( 1.0 - gL ) : simA - gL;
	}
	return dL;
}

// ---------------------------------------------------------------- weighted cues and models

const ebs_ClassId& vmm_WgtCue::classId() const { return cid( vmm_WgtCue_ID ); }

ebs_Object& vmm_WgtCue::operator=( const ebs_Object& objectA )
{
	// The check has to come before the static cast in the next statement, which does not test the
	// type itself.
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vmm_WgtCue::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vmm_WgtCue& >( objectA ) );
}

vmm_WgtCue& vmm_WgtCue::operator=( const vmm_WgtCue& cueA )
{
	if( &cueA == this ) return *this;
	cueRefE = cueA.cueRefE;
	weightE = cueA.weightE;
	return *this;
}

esm_OutStream& vmm_WgtCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	openBlock( outA );
	line( outA, "cue ref", 8, [ & ] { cueRefE.write( outA ); } );
	line( outA, "weight", 8, [ & ] { outA.write( weightE ); } );
	closeBlock( outA );
	return outA;
}

esm_InStream& vmm_WgtCue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vmm_WgtCue cL( *this );
	readFields( inA, { "cue ref", "weight" }, [ & ]( size_t iA )
	{
		if( iA == 0 ) cL.cueRefE.read( inA );
		else inA.read( cL.weightE );
	} );
	// An empty cue reference is let through here; vmm_WgtModel::read is the one that refuses it
	// for entries of a model.
	if( !cL.cueRefE.isEmpty() && !cL.cueRefE->isKindOf( ebs_classId( evc_Cue_ID ) ) )
		throw ert_Error( "esm_InStream& vmm_WgtCue::read( esm_InStream& inA ):\ncue ref holds a '%s', not a cue", cL.cueRefE->classId().nameE );
	operator=( cL );
	return inA;
}

const ebs_ClassId& vmm_WgtModel::classId() const { return cid( vmm_WgtModel_ID ); }

ebs_Object& vmm_WgtModel::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vmm_WgtModel::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vmm_WgtModel& >( objectA ) );
}

vmm_WgtModel& vmm_WgtModel::operator=( const vmm_WgtModel& modelA )
{
	if( &modelA != this ) setE = modelA.setE;
	return *this;
}

esm_OutStream& vmm_WgtModel::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	openBlock( outA );
	line( outA, "wgt cue set", 12, [ & ] { setE.write( outA ); } );
	closeBlock( outA );
	return outA;
}

esm_InStream& vmm_WgtModel::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vmm_WgtModel mL( *this );
	readFields( inA, { "wgt cue set" }, [ & ]( size_t ) { mL.setE.read( inA ); } );
	// every entry is a weighted cue holding a cue: the operations use them without further checks
	for( int32 iL = 0; iL < mL.setE.size(); iL++ )
	{
		const ebs_Object* oL = mL.setE[ iL ].ptr();
		if( oL == nullptr || !oL->isKindOf( cid( vmm_WgtCue_ID ) ) || static_cast< const vmm_WgtCue* >( oL )->cueRefE.isEmpty() )
			throw ert_Error( "esm_InStream& vmm_WgtModel::read( esm_InStream& inA ):\nentry %i is not a weighted cue holding a cue", iL );
	}
	operator=( mL );
	return inA;
}

ebs_String vmm_WgtModel::entryKey( int32 indexA ) const { return setE.key( indexA ); }

// Neither index, pointer nor type is tested. The caller keeps the index within the set, and read
// admits only entries that satisfy the casts here and in entryCue.
const vmm_WgtCue& vmm_WgtModel::wgtCue( int32 indexA ) const
{
	return static_cast< const vmm_WgtCue& >( *setE[ indexA ].ptr() );
}

const evc_Cue& vmm_WgtModel::entryCue( int32 indexA ) const
{
	return static_cast< const evc_Cue& >( *wgtCue( indexA ).cueRefE.ptr() );
}

bool vmm_WgtModel::hasEntry( const ebs_String& keyA ) const
{
	const int32 pL = setE.find( keyA );
	// A key whose reference is empty does not count as an entry.
	return pL >= 0 && setE[ pL ].ptr() != nullptr;
}

// The key must have an entry that holds a cue, as both pointers are followed without a test;
// hasEntry tells whether the entry is there.
const evc_Cue& vmm_WgtModel::cueOf( const ebs_String& keyA ) const
{
	const vmm_WgtCue& wL = static_cast< const vmm_WgtCue& >( *setE.objectRef( keyA ).ptr() );
	return static_cast< const evc_Cue& >( *wL.cueRefE.ptr() );
}

void vmm_WgtModel::removeEntry( const ebs_String& keyA )
{
	const int32 pL = setE.find( keyA );
	// An unknown key is no error and leaves the model unchanged.
	if( pL < 0 ) return;
	setE[ pL ].release();
	setE.remove( keyA );
}

void vmm_WgtModel::removeAt( int32 indexA )
{
	if( indexA < 0 || indexA >= setE.size() ) return;
	// A copy of the key, so that it outlives the slot it was taken from while removeEntry works
	// with it. An index out of range has already returned.
	const ebs_String keyL = setE.key( indexA );
	removeEntry( keyL );
}

// Exchanges the cue and keeps the entry's weight, whereas setWgtCue sets both. The key must
// already have an entry.
void vmm_WgtModel::replaceCue( const ebs_String& keyA, const evc_Cue& cueA )
{
	ebs_ObjectRef& rL = setE.objectRef( keyA );
	static_cast< vmm_WgtCue& >( *rL.ptr() ).cueRefE = cueA;
}

void vmm_WgtModel::setWgtCue( const ebs_String& keyA, const vmm_WgtCue& cueA )
{
	setE.object( keyA, cid( vmm_WgtCue_ID ) ) = cueA;
}

// Weights come in index order, and the setter below writes them back by the same index, so no
// entry may be added or removed between the two.
ets_DoubleVec vmm_WgtModel::wgtVec() const
{
	ets_DoubleVec vL;
	vL.size( setE.size() );
	for( int32 iL = 0; iL < setE.size(); iL++ ) vL[ iL ] = wgtCue( iL ).weightE;
	return vL;
}

void vmm_WgtModel::wgtVec( const ets_DoubleVec& vecA )
{
	// Tested before the loop, so a vector of the wrong size changes no weight.
	if( vecA.size() != setE.size() ) throw ert_Error( "%s:\nsize mismatch", "void vmm_WgtModel::wgtVec( const ets_DoubleVec& vecA )" );
	for( int32 iL = 0; iL < setE.size(); iL++ ) static_cast< vmm_WgtCue& >( *setE[ iL ].ptr() ).weightE = vecA[ iL ];
}

// ---------------------------------------------------------------- manager

vmm_WgtModelManager::vmm_WgtModelManager() : modelSimMapE( vmm_ModelSimMap() ) {}

const ebs_ClassId& vmm_WgtModelManager::classId() const { return cid( vmm_WgtModelManager_ID ); }

const ebs_ClassId& vmm_WgtModelManager::modelClassId() const { return cid( vmm_WgtModel_ID ); }

ebs_Object& vmm_WgtModelManager::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vmm_WgtModelManager::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vmm_WgtModelManager& >( objectA ) );
}

// Each setting has to be listed here: read ends with this assignment, so a member left out would
// be read and then lost.
vmm_WgtModelManager& vmm_WgtModelManager::operator=( const vmm_WgtModelManager& managerA )
{
	if( &managerA == this ) return *this;
	relatorE = managerA.relatorE;
	normExpE = managerA.normExpE;
	maxSizeE = managerA.maxSizeE;
	rejectTargetSimE = managerA.rejectTargetSimE;
	scorePowArrE = managerA.scorePowArrE;
	simPowMomentsE = managerA.simPowMomentsE;
	wgtBaseE = managerA.wgtBaseE;
	infoTargetMapSetE = managerA.infoTargetMapSetE;
	modelSimMapE = managerA.modelSimMapE;
	defaultScoreE = managerA.defaultScoreE;
	scoreAcceptFilterE = managerA.scoreAcceptFilterE;
	return *this;
}

// The numeric settings and the similarity map stay, the latter because the compare methods throw
// without one. Afterwards a relator must be set before cues can be compared or accepted, reject
// throws for lack of a target, no score filter applies, and new cues get weight 1.
void vmm_WgtModelManager::clear()
{
	relatorE.release();
	rejectTargetSimE.release();
	scoreAcceptFilterE.release();
	scorePowArrE.size( 0 );
	simPowMomentsE.size( 0 );
	infoTargetMapSetE.clear();
}

esm_OutStream& vmm_WgtModelManager::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	const size_t wL = 22;
	openBlock( outA );
	// This order is the binary layout; it has to match the label list in read, whose positions are
	// in turn the case numbers of the switch there.
	line( outA, "relator", wL, [ & ] { relatorE.write( outA ); } );
	line( outA, "norm exp", wL, [ & ] { outA.write( normExpE ); } );
	line( outA, "max size", wL, [ & ] { outA.write( maxSizeE ); } );
	line( outA, "reject target sim", wL, [ & ] { rejectTargetSimE.write( outA ); } );
	line( outA, "score pow arr", wL, [ & ] { scorePowArrE.write( outA ); } );
	line( outA, "sim pow moments", wL, [ & ] { simPowMomentsE.write( outA ); } );
	line( outA, "wgt base", wL, [ & ] { outA.write( wgtBaseE ); } );
	line( outA, "info target map set", wL, [ & ] { infoTargetMapSetE.write( outA ); } );
	line( outA, "model sim map", wL, [ & ] { modelSimMapE.write( outA ); } );
	line( outA, "default score", wL, [ & ] { outA.write( defaultScoreE ); } );
	line( outA, "score accept filter", wL, [ & ] { scoreAcceptFilterE.write( outA ); } );
	closeBlock( outA );
	return outA;
}

esm_InStream& vmm_WgtModelManager::read( esm_InStream& inA )
{
	const char* const sigL = "esm_InStream& vmm_WgtModelManager::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vmm_WgtModelManager mL( *this );
	readFields( inA,
	           { "relator", "norm exp", "max size", "reject target sim", "score pow arr", "sim pow moments", "wgt base", "info target map set",
	             "model sim map", "default score", "score accept filter" },
	           [ & ]( size_t iA )
	{
		switch( iA )
		{
			case 0: mL.relatorE.read( inA ); break;
			case 1: inA.read( mL.normExpE ); break;
			case 2: inA.read( mL.maxSizeE ); break;
			case 3: mL.rejectTargetSimE.read( inA ); break;
			case 4: mL.scorePowArrE.read( inA ); break;
			case 5: mL.simPowMomentsE.read( inA ); break;
			case 6: inA.read( mL.wgtBaseE ); break;
			case 7: mL.infoTargetMapSetE.read( inA ); break;
			case 8: mL.modelSimMapE.read( inA ); break;
			case 9: inA.read( mL.defaultScoreE ); break;
			default: mL.scoreAcceptFilterE.read( inA ); break;
		}
	} );
	// the operations need a map, room for one entry and relators and maps of the right kinds
	if( mL.maxSizeE < 1 ) throw ert_Error( "%s:\nmax size (%i) < 1", sigL, mL.maxSizeE );
	// Derived maps such as vmm_LogSizeSimMap pass as well, since the test is for the kind and not
	// the exact class.
	if( mL.modelSimMapE.isEmpty() || !mL.modelSimMapE->isKindOf( cid( vmm_ModelSimMap_ID ) ) ) throw ert_Error( "%s:\nmodel sim map missing", sigL );
	// A missing relator is allowed at this point, as setRelator can supply it later; relator()
	// throws if one is needed before that.
	if( !mL.relatorE.isEmpty() && !mL.relatorE->isKindOf( ebs_classId( evc_Relator_ID ) ) )
		throw ert_Error( "%s:\nrelator holds a '%s', not a relator", sigL, mL.relatorE->classId().nameE );
	// cueWgt casts the map it picks without testing it, so every entry is checked here.
	for( int32 iL = 0; iL < mL.infoTargetMapSetE.size(); iL++ )
	{
		const ebs_Object* oL = mL.infoTargetMapSetE[ iL ].ptr();
		if( oL == nullptr || !oL->isKindOf( ets_classIdArrG[ ets_ScalarMap_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\ninfo target map %i is not a scalar map", sigL, iL );
	}
	operator=( mL );
	return inA;
}

void vmm_WgtModelManager::setRelator( const evc_Relator& relatorA ) { relatorE = relatorA; }

// Existing models are not cut down. accept swaps one entry for another once a model is at or above
// the limit, so a larger model keeps its size until shrink is called.
void vmm_WgtModelManager::setMaxModelSize( int32 sizeA )
{
	if( sizeA < 1 ) throw ert_Error( "%s:\nsizeA (%i) < 1", "void vmm_WgtModelManager::setMaxModelSize( int32 sizeA )", sizeA );
	maxSizeE = sizeA;
}

// sigA is the signature of the calling method, so the message names the operation that needed the
// relator.
const evc_Relator& vmm_WgtModelManager::relator( const char* sigA ) const
{
	if( relatorE.isEmpty() ) throw ert_Error( "%s:\nrelator missing", sigA );
	return static_cast< const evc_Relator& >( *relatorE.ptr() );
}

const vmm_ModelSimMap& vmm_WgtModelManager::simMap() const
{
	if( modelSimMapE.isEmpty() || !modelSimMapE->isKindOf( cid( vmm_ModelSimMap_ID ) ) )
		throw ert_Error( "const vmm_ModelSimMap& vmm_WgtModelManager::simMap() const:\nmodel sim map missing" );
	return static_cast< const vmm_ModelSimMap& >( *modelSimMapE.ptr() );
}

// Gate from the general model type to the one handled here; nameA and sigA only fill the message.
// Methods that modify the model cast the const away again, which the language permits because they
// got it as non-const.
const vmm_WgtModel& vmm_WgtModelManager::wgtModel( const vcv_Model& modelA, const char* nameA, const char* sigA )
{
	if( !modelA.isKindOf( cid( vmm_WgtModel_ID ) ) ) throw ert_Error( "%s:\nincorrect %s (%s)", sigA, nameA, modelA.classId().nameE );
	return static_cast< const vmm_WgtModel& >( modelA );
}

float vmm_WgtModelManager::cueScore( const evc_Cue& cueA ) const
{
	const float sL = cueA.score();
	// A score of 0 or less counts as not given and is replaced by the default.
	return sL > 0.0f ? sL : defaultScoreE;
}

double vmm_WgtModelManager::powSim( float simA ) const
{
	// Negative similarities count as 0, as a fractional exponent would turn them into NaN. With
	// exponent 2, 0.5 gives 0.25 and -0.3 gives 0.
	return std::pow( double( simA > 0.0f ? simA : 0.0f ), double( normExpE ) );
}

// Weighted mean of the powered similarities, with negative weights taken as 0. Weights 3 and 1,
// similarities 0.8 and 0.4 and exponent 2 give ( 3 * 0.64 + 0.16 ) / 4 = 0.52. The root is left to
// compare. An empty model, or one without positive weight, gives 0.
float vmm_WgtModelManager::rawSim( const evc_Cue& cueA, const vcv_Model& modelA ) const
{
	const char* const sigL = "float rawSim( const evc_Cue& cueA, const vcv_Model& modelA ) const";
	const evc_Relator& rL = relator( sigL );
	const vmm_WgtModel& mL = wgtModel( modelA, "modelA", sigL );
	double sL = 0.0, tL = 0.0;
	for( int32 iL = 0; iL < mL.entryCount(); iL++ )
	{
		const double vL = mL.wgtCue( iL ).weightE > 0.0 ? mL.wgtCue( iL ).weightE : 0.0;
		sL += vL;
		tL += vL * powSim( rL.sim( cueA, mL.entryCue( iL ) ) );
	}
	return sL > 0.0 ? float( tL / sL ) : 0.0f;
}

float vmm_WgtModelManager::compare( const evc_Cue& cueA, const vcv_Model& modelA ) const
{
	// The root undoes the power in powSim: with exponent 2, a raw value of 0.52 becomes about 0.72
	// before the size-dependent map is applied.
	const double rL = std::pow( clamp01( rawSim( cueA, modelA ) ), 1.0 / double( normExpE ) );
	return float( simMap().map( rL, double( modelA.entryCount() ) ) );
}

float vmm_WgtModelManager::compare( const vcv_Model& model1A, const vcv_Model& model2A ) const
{
	const char* const sigL = "float vmm_WgtModelManager::compare( const vcv_Model& model1A, const vcv_Model& model2A ) const";
	const vmm_WgtModel& m1L = wgtModel( model1A, "model1A", sigL );
	const vmm_WgtModel& m2L = wgtModel( model2A, "model2A", sigL );
	double sL = 0.0, tL = 0.0;
	// If either model is empty the similarity stays 0, and no relator is needed.
	if( m1L.entryCount() > 0 && m2L.entryCount() > 0 )
	{
		const evc_Relator& rL = relator( sigL );
		for( int32 iL = 0; iL < m1L.entryCount(); iL++ )
		{
			const double w1L = m1L.wgtCue( iL ).weightE > 0.0 ? m1L.wgtCue( iL ).weightE : 0.0;
			for( int32 jL = 0; jL < m2L.entryCount(); jL++ )
			{
				// Each pair counts with the product of its two weights, so a cue with weight 0
				// drops out of all its pairs.
				const double vL = w1L * ( m2L.wgtCue( jL ).weightE > 0.0 ? m2L.wgtCue( jL ).weightE : 0.0 );
				sL += vL;
				tL += vL * powSim( rL.sim( m1L.entryCue( iL ), m2L.entryCue( jL ) ) );
			}
		}
	}
	const double rL = std::pow( clamp01( sL > 0.0 ? tL / sL : 0.0 ), 1.0 / double( normExpE ) );
	// The size given to the map is the number of pairs: 3 and 4 entries count as 12.
	return float( simMap().map( rL, double( m1L.entryCount() ) * double( m2L.entryCount() ) ) );
}

// Describes a cue relative to a model as a vector for the maps in cueWgt. The score powers come
// first and the similarity moments follow, each in the order of its array; the maps depend on
// these positions, so changing either array changes what they receive.
ets_FloatVec vmm_WgtModelManager::infoVec( const evc_Cue& cueA, const vcv_Model& modelA ) const
{
	const char* const sigL = "ets_FloatVec vmm_WgtModelManager::infoVec( const evc_Cue& cueA, const vcv_Model& modelA ) const";
	const evc_Relator& rL = relator( sigL );
	const vmm_WgtModel& mL = wgtModel( modelA, "modelA", sigL );
	const int32 nL = mL.entryCount();
	std::vector< float > simsL( size_t( nL > 0 ? nL : 0 ) );
	for( int32 iL = 0; iL < nL; iL++ ) simsL[ size_t( iL ) ] = rL.sim( cueA, mL.entryCue( iL ) );
	const double scoreL = cueScore( cueA );
	ets_FloatVec vL( scorePowArrE.size() + simPowMomentsE.size() );
	int32 kL = 0;
	for( int32 iL = 0; iL < scorePowArrE.size(); iL++ ) vL[ kL++ ] = float( std::pow( scoreL, double( scorePowArrE[ iL ] ) ) );
	for( int32 iL = 0; iL < simPowMomentsE.size(); iL++ )
	{
		const float mmL = simPowMomentsE[ iL ];
		// Moment 0 stands for the geometric mean, since a plain power of 0 would give 1 for every
		// similarity. Similarities 0.9 and 0.4 give the root of 0.36, which is 0.6. An empty model
		// yields 1.
		if( mmL == 0.0f )
		{
			double pL = 1.0;
			for( float sL : simsL ) pL *= double( sL );
			vL[ kL++ ] = nL == 0 ? 1.0f : float( std::pow( pL, 1.0 / nL ) );
		}
		else
		{
			// The mean of the powers, without a root: for moment 2, similarities 0.9 and 0.4 give
			// ( 0.81 + 0.16 ) / 2 = 0.485.
			double sumL = 0.0;
			for( float sL : simsL ) sumL += std::pow( double( sL ), double( mmL ) );
			vL[ kL++ ] = nL == 0 ? 0.0f : float( sumL / nL );
		}
	}
	return vL;
}

double vmm_WgtModelManager::cueWgt( const evc_Cue& cueA, const vcv_Model& modelA ) const
{
	const int32 nL = modelA.entryCount();
	// With no entries to relate to, or no maps, the cue gets the neutral weight 1 and infoVec is
	// not called.
	if( nL == 0 || infoTargetMapSetE.size() == 0 ) return 1.0;
	int32 pickL = 0;
	// Keys are the model sizes from which a map applies. Going down from the end finds the largest
	// fitting key as long as keys rise with the index: for keys 1, 5 and 20 and 7 entries, the map
	// of key 5 is taken. If none fits, map 0 is used.
	for( int32 iL = infoTargetMapSetE.size() - 1; iL >= 0; iL-- )
		if( infoTargetMapSetE.key( iL ) <= int64( nL ) )
		{
			pickL = iL;
			break;
		}
	const ets_ScalarMap& mapL = static_cast< const ets_ScalarMap& >( infoTargetMapSetE.object( pickL ) );
	const double eL = mapL.map( infoVec( cueA, modelA ) );
	// The map supplies an exponent, so with a positive base the weight is positive: base 2 and
	// exponent -1 give 0.5.
	return std::pow( double( wgtBaseE ), eL );
}

// Adds the cue under the key, or returns false with the model untouched if the score filter or the
// weight test turns it down. The relator, model type, key and filter type are checked before the
// model is altered.
bool vmm_WgtModelManager::accept( const ebs_String& keyA, const evc_Cue& cueA, vcv_Model& modelA ) const
{
	const char* const sigL = "bool vmm_WgtModelManager::accept( const ebs_String& keyA, const evc_Cue& cueA, vcv_Model& modelA ) const";
	relator( sigL );
	vmm_WgtModel& mL = const_cast< vmm_WgtModel& >( wgtModel( modelA, "modelA", sigL ) );
	mL.validateKey( keyA );
	if( !scoreAcceptFilterE.isEmpty() )
	{
		if( !scoreAcceptFilterE->isKindOf( ets_classIdArrG[ ets_FlagOperator_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\nincorrect scoreAcceptFilterE (%s)", sigL, scoreAcceptFilterE->classId().nameE );
		if( !static_cast< const ets_FlagOperator& >( *scoreAcceptFilterE.ptr() ).map( cueScore( cueA ) ) ) return false;
	}
	// Computed before an entry is dropped, so the weight reflects the model as it was when the cue
	// arrived.
	const double wL = cueWgt( cueA, mL );
	// With a limit of 0 an empty model would count as full, and the search for the smallest weight
	// would read from an empty vector.
	if( maxSizeE < 1 ) throw ert_Error( "%s:\nmax size (%i) < 1", sigL, maxSizeE );
	if( mL.entryCount() >= maxSizeE )
	{
		const ets_DoubleVec wgtL = mL.wgtVec();
		int32 minL = 0;
		for( int32 iL = 1; iL < wgtL.size(); iL++ )
			if( wgtL[ iL ] < wgtL[ minL ] ) minL = iL;
		// The new cue must beat the smallest weight strictly. In a full model with weights 1, 0.4
		// and 0.7, a cue of weight 0.5 replaces the 0.4, while one of weight 0.4 is turned down.
		if( wgtL[ minL ] >= wL ) return false;
		mL.removeAt( minL );
	}
	mL.setWgtCue( keyA, vmm_WgtCue( cueA, wL ) );
	return true;
}

// Lowers the similarity of an unwanted cue to the model by changing weights only; the cues
// themselves stay. Returns true if weights were changed.
bool vmm_WgtModelManager::reject( const evc_Cue& cueA, vcv_Model& modelA ) const
{
	const char* const sigL = "bool vmm_WgtModelManager::reject( const evc_Cue& cueA, vcv_Model& modelA ) const";
	vmm_WgtModel& mL = const_cast< vmm_WgtModel& >( wgtModel( modelA, "modelA", sigL ) );
	if( rejectTargetSimE.isEmpty() ) throw ert_Error( "%s:\nrejectTargetSimE not defined", sigL );
	const int32 nL = mL.entryCount();
	// With a single entry the weight cancels out of the mean, so no change of it could alter the
	// similarity.
	if( nL < 2 ) return false;
	const float sL = compare( cueA, mL );
	float tL = 0.0f;
	const ebs_Object& targetL = *rejectTargetSimE.ptr();
	// The target is either a fixed number or an operator that derives it from the present
	// similarity.
	if( targetL.isKindOf( ebs_classId( ebs_FloatObj_ID ) ) ) tL = static_cast< const ebs_FloatObj& >( targetL ).valueE;
	else if( targetL.isKindOf( ets_classIdArrG[ ets_ScalarOperator_ID & 0xFFF ] ) ) tL = static_cast< const ets_ScalarOperator& >( targetL ).map( sL );
	else throw ert_Error( "%s:\nunhandled rejectTargetSimE (%s)", sigL, targetL.classId().nameE );
	if( sL <= tL ) return false;
	// Takes the target back through the steps of compare, the map and then the root, so that it
	// can be held against the weighted mean of powSim values.
	const double uL = std::pow( simMap().inverseMap( tL, double( nL ) ), double( normExpE ) );
	const evc_Relator& rL = relator( sigL );
	std::vector< double > dL( static_cast< size_t >( nL ) );
	double ddL = 0.0, wdL = 0.0;
	ets_DoubleVec wL = mL.wgtVec();
	for( int32 iL = 0; iL < nL; iL++ )
	{
		// How far each entry lies above or below the target. The mean hits the target exactly when
		// the sum of weight times difference is 0.
		dL[ size_t( iL ) ] = powSim( rL.sim( cueA, mL.entryCue( iL ) ) ) - uL;
		ddL += dL[ size_t( iL ) ] * dL[ size_t( iL ) ];
		wdL += wL[ iL ] * dL[ size_t( iL ) ];
	}
	// All differences are 0, so no weight can shift the mean and the division below would fail.
	if( ddL == 0.0 ) return false;
	double sumL = 0.0;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		// Takes from the weights their part along the differences, the smallest change that brings
		// the weighted sum to 0. Weights 1 and 1 with differences 0.4 and -0.2 have wdL = 0.2 and
		// ddL = 0.2 and become 0.6 and 1.2, for which 0.6 * 0.4 - 1.2 * 0.2 = 0.
		double vL = wL[ iL ] - dL[ size_t( iL ) ] * wdL / ddL;
		// Every weight stays positive, so no entry drops out of the mean for good. Where this
		// floor applies, the target is met only approximately.
		if( vL < 1e-10 ) vL = 1e-10;
		wL[ iL ] = vL;
		sumL += vL;
	}
	// Scaling all weights alike leaves the mean as it is and makes them sum to the entry count:
	// 0.6 and 1.2 become 0.667 and 1.333.
	for( int32 iL = 0; iL < nL; iL++ ) wL[ iL ] *= double( nL ) / sumL;
	mL.wgtVec( wL );
	return true;
}

// Removes the entries of least weight until sizeA are left; 0 empties the model. Returns false if
// it was small enough already. The remaining weights are not rescaled.
bool vmm_WgtModelManager::shrink( int32 sizeA, vcv_Model& modelA ) const
{
	const char* const sigL = "bool vmm_WgtModelManager::shrink( int32 sizeA, vcv_Model& modelA ) const";
	if( sizeA < 0 ) throw ert_Error( "%s:\nsizeA (%i) < 0", sigL, sizeA );
	vmm_WgtModel& mL = const_cast< vmm_WgtModel& >( wgtModel( modelA, "modelA", sigL ) );
	if( mL.entryCount() <= sizeA ) return false;
	while( mL.entryCount() > sizeA )
	{
		// Fetched anew in each round because a removal changes the indices. Weights 0.9, 0.2 and
		// 0.5 cut to one entry lose 0.2 first and then 0.5; among equal weights the lowest index
		// goes first.
		const ets_DoubleVec wL = mL.wgtVec();
		int32 minL = 0;
		for( int32 iL = 1; iL < wL.size(); iL++ )
			if( wL[ iL ] < wL[ minL ] ) minL = iL;
		mL.removeAt( minL );
	}
	return true;
}
