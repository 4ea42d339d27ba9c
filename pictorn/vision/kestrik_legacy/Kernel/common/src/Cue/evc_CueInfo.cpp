#include "evc_CueInfo.h"

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	void checkKind( const ebs_Object& objectA, uint32 idA, const char* signatureA, const ebs_ClassId& toA )
	{
		if( !objectA.isKindOf( evc_cid( idA ) ) ) ebs_throwCannotConvert( signatureA, objectA, toA );
	}

	[[noreturn]] void notSupported( const char* signatureA, const ebs_Object& objA )
	{
		throw ert_Error( "%s:\nThis function is not supported by the current clusterer module (%s).\nYou might want to check for a newer module version.\n",
		                 signatureA, objA.classId().nameE );
	}

	struct InfoKey
	{
		const char* keyE;
		int64 evc_CueInfo::*intE;
	};

	const InfoKey infoKeysG[] = {
		{ "in cluster id", &evc_CueInfo::inClusterIdE },
		{ "in repel id", &evc_CueInfo::inRepelIdE },
		{ "in attract id", &evc_CueInfo::inAttractIdE },
		{ "out cluster id", &evc_CueInfo::outClusterIdE },
	};
}

// ---------------------------------------------------------------- cue info

const ebs_ClassId& evc_CueInfo::classId() const { return evc_cid( evc_CueInfo_ID ); }

evc_CueInfo& evc_CueInfo::operator=( const evc_CueInfo& infoA )
{
	cuePtrE = infoA.cuePtrE;
	inClusterIdE = infoA.inClusterIdE;
	inRepelIdE = infoA.inRepelIdE;
	inAttractIdE = infoA.inAttractIdE;
	outClusterIdE = infoA.outClusterIdE;
	outConfidenceE = infoA.outConfidenceE;
	return *this;
}

ebs_Object& evc_CueInfo::operator=( const ebs_Object& objectA )
{
	checkKind( objectA, evc_CueInfo_ID, "ebs_Object& evc_CueInfo::operator=( const ebs_Object& objectA ) ", classId() );
	return operator=( static_cast< const evc_CueInfo& >( objectA ) );
}

bool evc_CueInfo::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( evc_cid( evc_CueInfo_ID ) ) ) return false;
	const evc_CueInfo& oL = static_cast< const evc_CueInfo& >( objectA );
	return inClusterIdE == oL.inClusterIdE && inRepelIdE == oL.inRepelIdE && inAttractIdE == oL.inAttractIdE
	       && outClusterIdE == oL.outClusterIdE && outConfidenceE == oL.outConfidenceE;
}

esm_OutStream& evc_CueInfo::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() )
	{
		outA.write( "{\n" );
		outA.incIndent();
		outA.write( "in cluster id =     " );
		outA.write( inClusterIdE );
		outA.write( "\nin repel id =       " );
		outA.write( inRepelIdE );
		outA.write( "\nin attract id =     " );
		outA.write( inAttractIdE );
		outA.write( "\nout cluster id =    " );
		outA.write( outClusterIdE );
		outA.write( "\nout confidence =    " );
		outA.write( outConfidenceE );
		outA.write( "\n" );
		outA.decIndent();
		outA.write( "}\n" );
		return outA;
	}
	outA.write( inClusterIdE );
	outA.write( inRepelIdE );
	outA.write( inAttractIdE );
	outA.write( outClusterIdE );
	outA.write( outConfidenceE );
	return outA;
}

esm_InStream& evc_CueInfo::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	evc_CueInfo infoL;
	infoL.cuePtrE = cuePtrE;
	if( inA.isText() )
	{
		inA.expect( "{" );
		// the entries may come in any order
		while( !inA.tryRead( "}" ) )
		{
			bool foundL = false;
			for( const InfoKey& kL : infoKeysG )
			{
				if( !inA.tryRead( kL.keyE ) ) continue;
				inA.expect( "=" );
				inA.read( infoL.*kL.intE );
				foundL = true;
				break;
			}
			if( !foundL && inA.tryRead( "out confidence" ) )
			{
				inA.expect( "=" );
				inA.read( infoL.outConfidenceE );
				foundL = true;
			}
			if( !foundL ) inA.error( "esm_InStream& evc_CueInfo::read( esm_InStream& inA ): '}' expected" );
		}
	}
	else
	{
		inA.read( infoL.inClusterIdE );
		inA.read( infoL.inRepelIdE );
		inA.read( infoL.inAttractIdE );
		inA.read( infoL.outClusterIdE );
		inA.read( infoL.outConfidenceE );
	}
	operator=( infoL );
	return inA;
}

// ---------------------------------------------------------------- cue info array

const ebs_ClassId& evc_CueInfoArr::classId() const { return evc_cid( evc_CueInfoArr_ID ); }

evc_CueInfoArr::evc_CueInfoArr( const ebs_ObjectCollection& cueArrA, const ebs_IntArr& idArrA )
{
	ArrT::size( cueArrA.size() );
	convertCuePtrFrom( cueArrA );
	convertInClusterIdFrom( idArrA );
}

evc_CueInfoArr& evc_CueInfoArr::operator=( const evc_CueInfoArr& arrA )
{
	if( &arrA == this ) return *this;
	ArrT::size( arrA.size() );
	for( int32 iL = 0; iL < arrA.size(); iL++ ) dataE[ iL ] = arrA[ iL ];
	return *this;
}

ebs_Object& evc_CueInfoArr::operator=( const ebs_Object& objectA )
{
	checkKind( objectA, evc_CueInfoArr_ID, "ebs_Object& evc_CueInfoArr::operator=( const ebs_Object& objectA ) ", classId() );
	return operator=( static_cast< const evc_CueInfoArr& >( objectA ) );
}

bool evc_CueInfoArr::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( evc_cid( evc_CueInfoArr_ID ) ) ) return false;
	const evc_CueInfoArr& oL = static_cast< const evc_CueInfoArr& >( objectA );
	if( oL.size() != size() ) return false;
	for( int32 iL = 0; iL < size(); iL++ )
		if( !( dataE[ iL ] == oL[ iL ] ) ) return false;
	return true;
}

void evc_CueInfoArr::convertCuePtrFrom( const ebs_ObjectCollection& cueArrA )
{
	const char* sigL = "void evc_CueInfoArr::convertCuePtrFrom( const ebs_ObjectCollection& cueArrA )";
	if( cueArrA.size() != size() ) throw ert_Error( "%s:\nsize mismatch", sigL );
	std::vector< const evc_Cue* > ptrsL( size_t( size() ), nullptr );
	for( int32 iL = 0; iL < size(); iL++ )
	{
		const ebs_Object& objL = cueArrA.object( iL );
		if( !objL.isKindOf( evc_cid( evc_Cue_ID ) ) ) throw ert_Error( "%s:\nelement %i is a '%s', not a cue", sigL, iL, objL.classId().nameE );
		ptrsL[ size_t( iL ) ] = static_cast< const evc_Cue* >( &objL );
	}
	for( int32 iL = 0; iL < size(); iL++ ) dataE[ iL ].cuePtrE = ptrsL[ size_t( iL ) ];
}

void evc_CueInfoArr::convertInClusterIdFrom( const ebs_IntArr& idArrA )
{
	if( idArrA.size() != size() ) throw ert_Error( "%s:\nsize mismatch", "void evc_CueInfoArr::convertInClusterIdFrom( const ebs_IntArr& idArrA )" );
	for( int32 iL = 0; iL < size(); iL++ ) dataE[ iL ].inClusterIdE = int64( idArrA[ iL ] ) + 1;
}

void evc_CueInfoArr::convertOutClusterIdTo( ebs_IntArr& idArrA ) const
{
	// the target takes this array's size
	idArrA.size( size() );
	for( int32 iL = 0; iL < size(); iL++ ) idArrA[ iL ] = int32( dataE[ iL ].outClusterIdE - 1 );
}

int32 evc_CueInfoArr::newlyAssignedCount() const
{
	int32 nL = 0;
	for( int32 iL = 0; iL < size(); iL++ )
		if( dataE[ iL ].inClusterIdE == 0 && dataE[ iL ].outClusterIdE != 0 ) nL++;
	return nL;
}

esm_OutStream& evc_CueInfoArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() )
	{
		outA.write( "{\n" );
		outA.incIndent();
		outA.write( "size = " );
		outA.write( size() );
		outA.write( "\n" );
		for( int32 iL = 0; iL < size(); iL++ )
		{
			dataE[ iL ].write( outA );
			outA.write( "\n" );
		}
		outA.decIndent();
		outA.write( "}\n" );
		return outA;
	}
	outA.write( size() );
	for( int32 iL = 0; iL < size(); iL++ ) dataE[ iL ].write( outA );
	return outA;
}

esm_InStream& evc_CueInfoArr::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& evc_CueInfoArr::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	bool textL = inA.isText();
	if( textL )
	{
		inA.expect( "{" );
		inA.expect( "size" );
		inA.expect( "=" );
	}
	// each element takes at least a class id and five numbers
	int32 nL = ebs_readCount( inA, textL ? 8 : 40, sigL );
	evc_CueInfoArr arrL;
	arrL.ArrT::size( nL );
	for( int32 iL = 0; iL < nL; iL++ ) arrL.dataE[ iL ].read( inA );
	if( textL ) inA.expect( "}" );
	operator=( arrL );
	return inA;
}

// ---------------------------------------------------------------- clusterer

const ebs_ClassId& evc_Clusterer::classId() const { return evc_cid( evc_Clusterer_ID ); }

ebs_Object& evc_Clusterer::operator=( const ebs_Object& objectA )
{
	checkKind( objectA, evc_Clusterer_ID, "ebs_Object& evc_Clusterer::operator=( const ebs_Object& objectA ) ", classId() );
	return *this;
}

void evc_Clusterer::setThreads( int32 threadsA )
{
	if( threadsA >= 2 )
		throw ert_Error( "%s:\nClusterer %s only supports one thread.\n", "void evc_Clusterer::setThreads( int32 threadsA )", classId().nameE );
}

void evc_Clusterer::setMemoryLimit( int64 bytesA )
{
	if( bytesA != -1 )
		throw ert_Error( "%s:\nSpecifying a memory limit is not supported in %s.\n", "void evc_Clusterer::setMemoryLimit( int64 bytesA )", classId().nameE );
}

void evc_Clusterer::setMinEfficiency( float )
{
	throw ert_Error( "%s:\nFunction is not supported in %s\n", "void evc_Clusterer::setMinEfficiency( float efficiencyA )", classId().nameE );
}

void evc_Clusterer::setProcessor( ebs_Processor* )
{
	throw ert_Error( "%s:\nThe current clusterer module (%s) does not support external processing.\nYou might want to check for a newer module version.\n",
	                 "virtual void evc_Clusterer::setProcessor( ebs_Processor* processorPtrA )", classId().nameE );
}

int32 evc_Clusterer::createClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA,
                                     float thrA, int32 maxClusterSizeA ) const
{
	if( maxClusterSizeA >= 0 )
		throw ert_Error( "%s: maxClusterSizeA >= 0 is not supported in %s\n",
		                 "int32 evc_Clusterer::createClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA = -1, int32 maxClusterSizeA = -1 ) const",
		                 classId().nameE );
	evc_CueInfoArr infoL( cueArrA, idArrA );
	int32 resultL = createClusters( relatorA, thrA, infoL );
	infoL.convertOutClusterIdTo( idArrA );
	return resultL;
}

int32 evc_Clusterer::assignClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA ) const
{
	evc_CueInfoArr infoL( cueArrA, idArrA );
	int32 resultL = assignClusters( relatorA, thrA, infoL );
	infoL.convertOutClusterIdTo( idArrA );
	return resultL;
}

int32 evc_Clusterer::createClusters( const evc_Relator&, float, evc_CueInfoArr& ) const
{
	notSupported( "int32 evc_Clusterer::createClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& cueInfoArrA ) const", *this );
}

int32 evc_Clusterer::assignClusters( const evc_Relator&, float, evc_CueInfoArr& ) const
{
	notSupported( "int32 evc_Clusterer::assignClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& cueInfoArrA ) const", *this );
}

int32 evc_Clusterer::mergeClusters( const evc_Relator&, float, evc_CueInfoArr& ) const
{
	notSupported( "int32 evc_Clusterer::mergeClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& cueInfoArrA ) const", *this );
}

// ---------------------------------------------------------------- searcher

const ebs_ClassId& evc_Searcher::classId() const { return evc_cid( evc_Searcher_ID ); }

ebs_Object& evc_Searcher::operator=( const ebs_Object& objectA )
{
	checkKind( objectA, evc_Searcher_ID, "ebs_Object& evc_Searcher::operator=( const ebs_Object& objectA ) ", classId() );
	return *this;
}

void evc_Searcher::assign( const ebs_ObjectCollection&, const evc_Relator& )
{
	throw ert_Error( "%s:\nfunction is not implemented in %s",
	                 "void evc_Searcher::assign( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA )", classId().nameE );
}

int32 evc_Searcher::status( float* valuePtrA ) const
{
	if( valuePtrA != nullptr ) *valuePtrA = 1.0f;
	return 0;
}

int32 evc_Searcher::search( const evc_Cue&, int32, ebs_IntArr&, ebs_FloatArr& ) const
{
	throw ert_Error( "%s:\nfunction is not implemented in %s",
	                 "int32 evc_Searcher::search( const evc_Cue& probeA, int32 sizeA,\tebs_IntArr& idxArrA, ebs_FloatArr& simArrA ) const",
	                 classId().nameE );
}

// ---------------------------------------------------------------- pre-cues

const ebs_ClassId& evc_PreCue::classId() const { return evc_cid( evc_PreCue_ID ); }

ebs_Object& evc_PreCue::operator=( const ebs_Object& objectA )
{
	checkKind( objectA, evc_PreCue_ID, "ebs_Object& evc_PreCue::operator=( const ebs_Object& objectA ) ", classId() );
	eim_PreImage::operator=( static_cast< const eim_PreImage& >( static_cast< const evc_PreCue& >( objectA ) ) );
	return *this;
}

void evc_PreCue::getGraph( egp_SpatialGraph& ) const
{
	throw ert_Error( "%s:\nFunction is not available in %s", "virtual void evc_PreCue::getGraph( egp_SpatialGraph& graphA ) const", classId().nameE );
}

const ebs_ClassId& evc_PreCueCreator::classId() const { return evc_cid( evc_PreCueCreator_ID ); }

ebs_Object& evc_PreCueCreator::operator=( const ebs_Object& objectA )
{
	checkKind( objectA, evc_PreCueCreator_ID, "ebs_Object& evc_PreCueCreator::operator=( const ebs_Object& objectA ) ", classId() );
	return *this;
}

ebs_ObjectRef evc_PreCueCreator::createPreCue( const eim_Image& imageA, const egp_SpatialGraph& graphA, int32 idA ) const
{
	const ebs_ClassId& cidL = preCueClassId();
	ebs_ObjectPtr objL( ert_handOver( cidL.create() ) );
	evc_PreCue* preCueL = dynamic_cast< evc_PreCue* >( objL.ptr() );
	if( preCueL == nullptr )
		throw ert_Error( "ebs_ObjectRef evc_PreCueCreator::createPreCue( const eim_Image& imageA, const egp_SpatialGraph& graphA, int32 idA ) const:\n'%s' is not a pre-cue",
		                 cidL.nameE );
	createPreCue( imageA, graphA, idA, *preCueL );
	ebs_ObjectRef refL;
	refL.hold( objL );
	return refL;
}
