#include "vcv_Templates.h"

#include <algorithm>
#include <cstring>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_FloatVec.h"
#include "ets_Init.h"
#include "ets_VectorMap.h"
#include "evc_Init.h"
#include "vcf_BraceFields.h"
#include "vcv_Init.h"

namespace
{
	const int32 vcv_TEMPLATE_VERSION = 100;
	const uint32 vcv_MAX_TEMPLATE_WORDS = 65535;

	const ebs_ClassId& vcv_cid( uint32 idA ) { return vcv_classIdArrG[ idA & 0xFFF ]; }
	const ebs_ClassId& sdkCueClass() { return vcv_cid( vcv_SdkCue_ID ); }

	bool isSdkCue( const evc_Cue& cueA ) { return cueA.isKindOf( sdkCueClass() ); }

	const uint32* asWords( const ebs_IntArr& arrA ) { return reinterpret_cast< const uint32* >( arrA.data() ); }

	/** the words of a template into arrA (word 0 / 4 of them, at most sizeA) */
	void copyWords( const uint32* wordsA, int32 countA, ebs_IntArr& arrA )
	{
		arrA.size( countA );
		if( countA > 0 ) std::memcpy( arrA.data(), wordsA, size_t( countA ) * 4u );
	}
}

void vcv_buildTemplate( uint32 idA, const uint8* bodyA, int32 bodySizeA, bool compactA, ebs_IntArr& wordsA, const char* sigA )
{
	if( bodySizeA < 0 ) throw ert_Error( "%s:\ntemplate body size %i is negative", sigA, bodySizeA );
	if( compactA && bodySizeA % 4 != 0 )
		throw ert_Error( "%s:\nFor a compact header, the template body size (currently %i bytes) must be a multiple of 4 bytes.", sigA, bodySizeA );
	const int32 headerL = compactA ? vcv_COMPACT_HEADER_WORDS : vcv_NORMAL_HEADER_WORDS;
	const int32 wordsL = headerL + ( bodySizeA + 3 ) / 4;
	if( uint32( wordsL ) > vcv_MAX_TEMPLATE_WORDS ) throw ert_Error( "%s:\ntemplate of %i words is too long", sigA, wordsL );
	wordsA.size( wordsL );
	wordsA.fill( 0 );
	uint32* wL = reinterpret_cast< uint32* >( wordsA.data() );
	wL[ 0 ] = uint32( wordsL ) * 4u;
	if( compactA )
	{
		wL[ 1 ] = idA;
	}
	else
	{
		wL[ 1 ] = vcv_SdkCue_ID;
		wL[ 2 ] = idA;
		wL[ 3 ] = uint32( bodySizeA );
	}
	if( bodySizeA > 0 ) std::memcpy( wL + headerL, bodyA, size_t( bodySizeA ) );
	wL[ compactA ? 2 : 4 ] = evc_checkWord( evc_wordSum( wL, wordsL ) );
}

// ---------------------------------------------------------------- vcv_SdkCue

vcv_SdkCue::vcv_SdkCue( const vcv_SdkCue& cueA ) : ert_RefCounter(), evc_Cue( cueA ) { operator=( cueA ); }

const ebs_ClassId& vcv_SdkCue::classId() const { return sdkCueClass(); }

ebs_Object& vcv_SdkCue::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( sdkCueClass() ) ) return operator=( static_cast< const vcv_SdkCue& >( objectA ) );
	if( objectA.isKindOf( evc_cid( evc_ExtCue_ID ) ) )
	{
		create( static_cast< const evc_ExtCue& >( objectA ).templatePtrE, true );
		return *this;
	}
	if( objectA.isKindOf( evc_cid( evc_Cue_ID ) ) )
	{
		const evc_Cue& cueL = static_cast< const evc_Cue& >( objectA );
		const int32 nL = cueL.exportSize();
		dataE.size( std::max( nL, 0 ) );
		foreignE = nullptr;
		if( nL > 0 ) cueL.exportArr( reinterpret_cast< uint32* >( dataE.data() ), nL );
		return *this;
	}
	ebs_throwCannotConvert( "ebs_Object& vcv_SdkCue::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

vcv_SdkCue& vcv_SdkCue::operator=( const vcv_SdkCue& cueA )
{
	if( &cueA == this ) return *this;
	if( cueA.foreignE != nullptr )
	{
		create( cueA.foreignE, true );
		return *this;
	}
	dataE = cueA.dataE;
	foreignE = nullptr;
	return *this;
}

esm_OutStream& vcv_SdkCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vcv_TEMPLATE_VERSION, true );
	// a cue viewing foreign words writes them as its own
	ebs_IntArr ownL;
	const ebs_IntArr* arrL = &dataE;
	if( foreignE != nullptr )
	{
		copyWords( foreignE, exportArrSize(), ownL );
		arrL = &ownL;
	}
	ebs_IntArr& dataL = const_cast< ebs_IntArr& >( *arrL );
	vcf_braces::write( outA, { vcf_braces::member( "data", dataL ) } );
	return outA;
}

esm_InStream& vcv_SdkCue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), vcv_TEMPLATE_VERSION, true );
	vcf_braces::read( inA, { vcf_braces::member( "data", dataE ) } );
	foreignE = nullptr;
	return inA;
}

const uint32* vcv_SdkCue::words() const
{
	if( foreignE != nullptr ) return foreignE;
	return dataE.size() > 0 ? asWords( dataE ) : nullptr;
}

int32 vcv_SdkCue::exportArrSize() const
{
	const uint32* wL = words();
	if( wL == nullptr ) return 0;
	const int32 nL = int32( std::min( wL[ 0 ] / 4u, vcv_MAX_TEMPLATE_WORDS + 1u ) );
	// a stored template whose length word claims more than it holds is cut to its words
	return foreignE != nullptr ? nL : std::min( nL, dataE.size() );
}

int32 vcv_SdkCue::formatId() const
{
	const uint32* wL = words();
	if( wL == nullptr || exportArrSize() < 4 ) return -1;
	return int32( wL[ 3 ] );
}

int32 vcv_SdkCue::exportArr( uint32* arrA, int32 arrSizeA ) const
{
	const int32 nL = exportArrSize();
	if( nL > arrSizeA ) return -1;
	if( nL > 0 ) std::memcpy( arrA, words(), size_t( nL ) * 4u );
	return nL;
}

int32 vcv_SdkCue::importArr( const uint32* arrA, int32 arrSizeA )
{
	if( arrA == nullptr || arrSizeA < 1 ) return -1;
	const uint32 nL = arrA[ 0 ] / 4u;
	if( nL > uint32( arrSizeA ) ) return -1;
	copyWords( arrA, int32( nL ), dataE );
	foreignE = nullptr;
	return int32( nL );
}

void vcv_SdkCue::create( const void* dataPtrA, bool copyA )
{
	const uint32* wL = static_cast< const uint32* >( dataPtrA );
	if( !copyA )
	{
		foreignE = wL;
		dataE.size( 0 );
		return;
	}
	if( !evc_checkSum( wL ) ) throw ert_Error( "%s:\nconsistency check failed\n", "void vcv_SdkCue::create( const void* dataPtrA, bool copyA )" );
	copyWords( wL, int32( wL[ 0 ] / 4u ), dataE );
	foreignE = nullptr;
}

int32 vcv_cueWords( const vcv_SdkCue& cueA ) { return cueA.exportArrSize(); }

// ---------------------------------------------------------------- vcv_ScoredCue

vcv_ScoredCue::vcv_ScoredCue( const vcv_ScoredCue& cueA ) : ert_RefCounter(), evc_Cue( cueA ) { operator=( cueA ); }

const ebs_ClassId& vcv_ScoredCue::classId() const { return vcv_cid( vcv_ScoredCue_ID ); }

ebs_Object& vcv_ScoredCue::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcv_ScoredCue::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcv_ScoredCue& >( objectA ) );
}

vcv_ScoredCue& vcv_ScoredCue::operator=( const vcv_ScoredCue& cueA )
{
	if( &cueA == this ) return *this;
	cueRefE = cueA.cueRefE;
	scoreE = cueA.scoreE;
	return *this;
}

esm_OutStream& vcv_ScoredCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vcv_TEMPLATE_VERSION, true );
	vcv_ScoredCue& sL = const_cast< vcv_ScoredCue& >( *this );
	vcf_braces::write( outA, { vcf_braces::member( "cue ref", sL.cueRefE ), vcf_braces::value( "score", sL.scoreE ) }, 10 );
	return outA;
}

esm_InStream& vcv_ScoredCue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), vcv_TEMPLATE_VERSION, true );
	vcf_braces::read( inA, { vcf_braces::member( "cue ref", cueRefE ), vcf_braces::value( "score", scoreE ) } );
	return inA;
}

float vcv_ScoredCue::sim( const evc_Cue& cueA, const evc_Relator& relatorA ) const
{
	const char* const sigL = "float vcv_ScoredCue::sim( const evc_Cue& cueA, const evc_Relator& relatorA ) const";
	const ebs_ClassId& cueClassL = evc_cid( evc_Cue_ID );
	if( cueRefE.isEmpty() || !cueRefE->isKindOf( cueClassL ) ) throw ert_Error( "%s:\nno cue held", sigL );
	const evc_Cue* otherL = &cueA;
	if( cueA.isKindOf( classId() ) )
	{
		const ebs_ObjectRef& rL = static_cast< const vcv_ScoredCue& >( cueA ).cueRefE;
		if( rL.isEmpty() || !rL->isKindOf( cueClassL ) ) throw ert_Error( "%s:\nno cue held by the other cue", sigL );
		otherL = static_cast< const evc_Cue* >( rL.ptr() );
	}
	return relatorA.sim( static_cast< const evc_Cue& >( *cueRefE.ptr() ), *otherL );
}

// ---------------------------------------------------------------- vcv_SdkCueRelator

vcv_SdkCueRelator::vcv_SdkCueRelator( const vcv_SdkCueRelator& relatorA ) : ert_RefCounter(), evc_Relator( relatorA ) { operator=( relatorA ); }

const ebs_ClassId& vcv_SdkCueRelator::classId() const { return vcv_cid( vcv_SdkCueRelator_ID ); }

ebs_Object& vcv_SdkCueRelator::operator=( const ebs_Object& objectA )
{
	const char* const sigL = "ebs_Object& vcv_SdkCueRelator::operator=( const ebs_Object& objectA )";
	if( objectA.isKindOf( classId() ) ) return operator=( static_cast< const vcv_SdkCueRelator& >( objectA ) );
	if( objectA.isKindOf( evc_cid( evc_ExtRelator_ID ) ) )
	{
		const evc_ExtRelator& eL = static_cast< const evc_ExtRelator& >( objectA );
		if( eL.innerRelatorPtrE == nullptr )
			throw ert_Error( "%s:\n:converting const 'evc_ExtRelator' into '%s':evc_ExtRelator::relL.simRelatorPtrE == NULL\n", sigL, classId().nameE );
		relatorRefE = *eL.innerRelatorPtrE;
		return *this;
	}
	if( objectA.isKindOf( evc_cid( evc_Relator_ID ) ) )
	{
		relatorRefE = objectA;
		return *this;
	}
	throw ert_Error( "%s:\n:cannot convert class '%s&' into '%s&'", sigL, objectA.classId().nameE, classId().nameE );
}

vcv_SdkCueRelator& vcv_SdkCueRelator::operator=( const vcv_SdkCueRelator& relatorA )
{
	if( &relatorA != this ) relatorRefE = relatorA.relatorRefE;
	return *this;
}

esm_OutStream& vcv_SdkCueRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vcv_TEMPLATE_VERSION, true );
	vcf_braces::write( outA, { vcf_braces::member( "relator ref", const_cast< ebs_ObjectRef& >( relatorRefE ) ) } );
	return outA;
}

esm_InStream& vcv_SdkCueRelator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), vcv_TEMPLATE_VERSION, true );
	vcf_braces::read( inA, { vcf_braces::member( "relator ref", relatorRefE ) } );
	if( !relatorRefE.isEmpty() && !relatorRefE->isKindOf( evc_cid( evc_Relator_ID ) ) )
		throw ert_Error( "%s:\nrelator ref holds a '%s', not a relator", "esm_InStream& vcv_SdkCueRelator::read( esm_InStream& inA )", relatorRefE->classId().nameE );
	return inA;
}

const evc_Relator& vcv_SdkCueRelator::inner( const char* sigA ) const
{
	if( relatorRefE.isEmpty() || !relatorRefE->isKindOf( evc_cid( evc_Relator_ID ) ) ) throw ert_Error( "%s:\nno inner relator", sigA );
	return static_cast< const evc_Relator& >( *relatorRefE.ptr() );
}

bool vcv_SdkCueRelator::acceptsCue1( const ebs_ClassId& classIdA ) const { return classIdA.isDerivedFrom( sdkCueClass() ); }
bool vcv_SdkCueRelator::acceptsCue2( const ebs_ClassId& classIdA ) const { return classIdA.isDerivedFrom( sdkCueClass() ); }

int32 vcv_SdkCueRelator::query1() const { return inner( "virtual int32 vcv_SdkCueRelator::query1() const" ).query1(); }
int32 vcv_SdkCueRelator::query2() const { return inner( "virtual int32 vcv_SdkCueRelator::query2() const" ).query2(); }
int32 vcv_SdkCueRelator::query3() const { return inner( "virtual int32 vcv_SdkCueRelator::query3() const" ).query3(); }
int32 vcv_SdkCueRelator::query4() const { return inner( "virtual int32 vcv_SdkCueRelator::query4() const" ).query4(); }
bool vcv_SdkCueRelator::needsPlugin() const { return inner( "virtual bool vcv_SdkCueRelator::needsPlugin() const" ).needsPlugin(); }

void vcv_SdkCueRelator::setPlugin( ebs_Object* pluginA )
{
	const evc_Relator& rL = inner( "virtual void vcv_SdkCueRelator::setPlugin( ebs_Object* pluginA )" );
	const_cast< evc_Relator& >( rL ).setPlugin( pluginA );
}

float vcv_SdkCueRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	const char* const sigL = "float vcv_SdkCueRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const";
	if( !isSdkCue( cue1A ) || !isSdkCue( cue2A ) ) throw ert_Error( "%s:\nincorrect cue (%s, %s)", sigL, cue1A.classId().nameE, cue2A.classId().nameE );
	const vcv_SdkCue& c1L = static_cast< const vcv_SdkCue& >( cue1A );
	const vcv_SdkCue& c2L = static_cast< const vcv_SdkCue& >( cue2A );
	return sim( c1L.words(), vcv_cueWords( c1L ), c2L.words(), vcv_cueWords( c2L ) );
}

float vcv_SdkCueRelator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const
{
	return inner( "virtual float vcv_SdkCueRelator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const" )
		.sim( arr1A, arr1SizeA, arr2A, arr2SizeA );
}

uint32 vcv_SdkCueRelator::imageStamp( const evc_Cue& cueA ) const
{
	if( !isSdkCue( cueA ) ) throw ert_Error( "%s:\nincorrect cue (%s)", "uint32 vcv_SdkCueRelator::imageStamp( const evc_Cue& cueA ) const", cueA.classId().nameE );
	const vcv_SdkCue& cL = static_cast< const vcv_SdkCue& >( cueA );
	return imageStamp( cL.words(), vcv_cueWords( cL ) );
}

uint32 vcv_SdkCueRelator::imageStamp( const uint32* arr1A, int32 arr1SizeA ) const
{
	return inner( "virtual uint32 vcv_SdkCueRelator::imageStamp( const uint32* arr1A, int32 arr1SizeA ) const" ).imageStamp( arr1A, arr1SizeA );
}

int32 vcv_SdkCueRelator::templateStatus( const uint32* arrA, int32 arrSizeA ) const
{
	return inner( "virtual int32 vcv_SdkCueRelator::templateStatus( const uint32* arrA, int32 arrSizeA ) const" ).templateStatus( arrA, arrSizeA );
}

int32 vcv_SdkCueRelator::templateStatus( const uint32* arrA ) const
{
	return inner( "virtual int32 vcv_SdkCueRelator::templateStatus( const uint32* arrA ) const" ).templateStatus( arrA );
}

bool vcv_SdkCueRelator::isConsistent( const void* templatePtrA, ebs_String* reportPtrA ) const
{
	return inner( "virtual bool vcv_SdkCueRelator::isConsistent( const void* templatePtrA, ebs_String* reportPtrA ) const" ).isConsistent( templatePtrA, reportPtrA );
}

// ---------------------------------------------------------------- vcv_RelatorPluginRelator

vcv_RelatorPluginRelator::vcv_RelatorPluginRelator( const vcv_RelatorPluginRelator& relatorA ) : ert_RefCounter(), evc_Relator( relatorA ) { operator=( relatorA ); }

const ebs_ClassId& vcv_RelatorPluginRelator::classId() const { return vcv_cid( vcv_RelatorPluginRelator_ID ); }

ebs_Object& vcv_RelatorPluginRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcv_RelatorPluginRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcv_RelatorPluginRelator& >( objectA ) );
}

vcv_RelatorPluginRelator& vcv_RelatorPluginRelator::operator=( const vcv_RelatorPluginRelator& relatorA )
{
	if( &relatorA == this ) return *this;
	clustererRefE = relatorA.clustererRefE;
	clusterRelatorRefE = relatorA.clusterRelatorRefE;
	simMapRefE = relatorA.simMapRefE;
	compactHeaderE = relatorA.compactHeaderE;
	idMaskE = relatorA.idMaskE;
	contextE = relatorA.contextE;
	simFPtrE = relatorA.simFPtrE;
	queryFPtrE = relatorA.queryFPtrE;
	return *this;
}

namespace
{
	std::vector< vcf_braces::Field > pluginFields( vcv_RelatorPluginRelator& rA )
	{
		return { vcf_braces::member( "clusterer ref", rA.clustererRefE ), vcf_braces::member( "cluster relator ref", rA.clusterRelatorRefE ),
		         vcf_braces::member( "sim map ref", rA.simMapRefE ), vcf_braces::value( "compact header", rA.compactHeaderE ),
		         vcf_braces::value( "id mask", rA.idMaskE ) };
	}

	bool isSimMap( const ebs_Object& objectA )
	{
		return objectA.isKindOf( ets_classIdArrG[ ets_ScalarOperator_ID & 0xFFF ] ) || objectA.isKindOf( ets_classIdArrG[ ets_ScalarMap_ID & 0xFFF ] );
	}
}

esm_OutStream& vcv_RelatorPluginRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vcv_TEMPLATE_VERSION, true );
	vcf_braces::write( outA, pluginFields( const_cast< vcv_RelatorPluginRelator& >( *this ) ), 23 );
	return outA;
}

esm_InStream& vcv_RelatorPluginRelator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), vcv_TEMPLATE_VERSION, true );
	vcf_braces::read( inA, pluginFields( *this ) );
	if( !simMapRefE.isEmpty() && !isSimMap( *simMapRefE.ptr() ) )
		throw ert_Error( "%s:\nsim map ref holds a '%s', not a scalar map", "esm_InStream& vcv_RelatorPluginRelator::read( esm_InStream& inA )", simMapRefE->classId().nameE );
	return inA;
}

bool vcv_RelatorPluginRelator::acceptsCue1( const ebs_ClassId& classIdA ) const { return classIdA.isDerivedFrom( sdkCueClass() ); }
bool vcv_RelatorPluginRelator::acceptsCue2( const ebs_ClassId& classIdA ) const { return classIdA.isDerivedFrom( sdkCueClass() ); }

int32 vcv_RelatorPluginRelator::query4() const
{
	return queryFPtrE != nullptr ? queryFPtrE( contextE, nullptr, nullptr ) : 0;
}

void vcv_RelatorPluginRelator::connect( void* contextA, vcv_PluginSimFPtr simA, vcv_PluginQueryFPtr queryA )
{
	contextE = contextA;
	simFPtrE = simA;
	queryFPtrE = queryA;
}

void vcv_RelatorPluginRelator::setParent( const ebs_Object* objectPtrA )
{
	const char* const sigL = "void vcv_RelatorPluginRelator::setParent( const ebs_Object* objectPtrA )";
	if( objectPtrA == nullptr ) throw ert_Error( "%s:\nobjectPtrA == NULL", sigL );
	if( !objectPtrA->isKindOf( classId() ) ) throw ert_Error( "%s:\nobject is '%s' but must be 'vcv_RelatorPluginRelator'", sigL, objectPtrA->classId().nameE );
	const vcv_RelatorPluginRelator& pL = static_cast< const vcv_RelatorPluginRelator& >( *objectPtrA );
	connect( pL.contextE, pL.simFPtrE, pL.queryFPtrE );
}

float vcv_RelatorPluginRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	const char* const sigL = "float vcv_RelatorPluginRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const";
	if( !isSdkCue( cue1A ) || !isSdkCue( cue2A ) ) throw ert_Error( "%s:\nincorrect cue (%s, %s)", sigL, cue1A.classId().nameE, cue2A.classId().nameE );
	const vcv_SdkCue& c1L = static_cast< const vcv_SdkCue& >( cue1A );
	const vcv_SdkCue& c2L = static_cast< const vcv_SdkCue& >( cue2A );
	return sim( c1L.words(), vcv_cueWords( c1L ), c2L.words(), vcv_cueWords( c2L ) );
}

float vcv_RelatorPluginRelator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const
{
	const char* const sigL = "virtual float vcv_RelatorPluginRelator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const";
	if( contextE == nullptr ) throw ert_Error( "%s:\nThis plugin has no connection to a parent implementation.", sigL );
	// templates come back from storage: each must hold at least its header
	const int32 headerL = compactHeaderE ? vcv_COMPACT_HEADER_WORDS : vcv_NORMAL_HEADER_WORDS;
	if( arr1A == nullptr || arr2A == nullptr || arr1SizeA < 2 || arr2SizeA < 2 || arr1SizeA < headerL || arr2SizeA < headerL )
		throw ert_Error( "%s:\nIncorrect cue formet", sigL );
	// the size words count bytes: a size that is no multiple of four still
	// must not reach past the last word
	const uint64 b1L = arr1A[ 0 ];
	const uint64 b2L = arr2A[ 0 ];
	if( b1L > uint64( arr1SizeA ) * 4u || b2L > uint64( arr2SizeA ) * 4u || b1L < uint64( headerL ) * 4u || b2L < uint64( headerL ) * 4u )
		throw ert_Error( "%s:\nCorrupt cue data (size mismatch)", sigL );

	uint32 id1L = 0;
	uint32 id2L = 0;
	const void* body1L = nullptr;
	const void* body2L = nullptr;
	int32 len1L = 0;
	int32 len2L = 0;
	if( compactHeaderE )
	{
		id1L = arr1A[ 1 ];
		id2L = arr2A[ 1 ];
		if( ( ( id1L ^ id2L ) & idMaskE ) != 0 ) throw ert_Error( "%s:\nCues are not comparable. Cue IDs differ (%u vs. %u)", sigL, id1L, id2L );
		if( id1L == vcv_SdkCue_ID )
			throw ert_Error( "%s:\nTemplate id (%u) appears to be incorrect.\nThis error can also occur when the relator module expects a compact header but the template actually has a normal header.\nIf you believe both modules used a compact header, please avoid using this template id value.", sigL, id1L );
		body1L = arr1A + 3;
		body2L = arr2A + 3;
		len1L = int32( arr1A[ 0 ] ) - 12;
		len2L = int32( arr2A[ 0 ] ) - 12;
	}
	else
	{
		if( arr1A[ 1 ] != vcv_SdkCue_ID || arr2A[ 1 ] != vcv_SdkCue_ID )
			throw ert_Error( "%s:\nCue relates to different object (class id mismatch)\nThis error can also occur when the relator module expects a normal header but the template actually has a compact header.\n", sigL );
		id1L = arr1A[ 2 ];
		id2L = arr2A[ 2 ];
		if( ( ( id1L ^ id2L ) & idMaskE ) != 0 ) throw ert_Error( "%s:\nCues are not comparable. Cue IDs differ (%u vs. %u)", sigL, id1L, id2L );
		if( int64( arr1A[ 3 ] ) > int64( arr1SizeA - 5 ) * 4 ) throw ert_Error( "%s:cue 1 body size exceeds allocated size\n", sigL );
		if( int64( arr2A[ 3 ] ) > int64( arr2SizeA - 5 ) * 4 ) throw ert_Error( "%s:cue 2 body size exceeds allocated size\n", sigL );
		body1L = arr1A + 5;
		body2L = arr2A + 5;
		len1L = int32( arr1A[ 3 ] );
		len2L = int32( arr2A[ 3 ] );
	}
	if( simFPtrE == nullptr ) throw ert_Error( "%s:\nThis plugin has no connection to a parent implementation.", sigL );
	const float scoreL = simFPtrE( contextE, id1L, body1L, len1L, body2L, len2L );
	if( simMapRefE.isEmpty() ) return scoreL;
	const ebs_Object& mL = *simMapRefE.ptr();
	if( mL.isKindOf( ets_classIdArrG[ ets_ScalarOperator_ID & 0xFFF ] ) ) return static_cast< const ets_ScalarOperator& >( mL ).map( scoreL );
	if( !isSimMap( mL ) ) throw ert_Error( "%s:\nsim map ref holds a '%s', not a scalar map", sigL, mL.classId().nameE );
	ets_FloatVec vL( 1 );
	vL[ 0 ] = scoreL;
	return static_cast< const ets_ScalarMap& >( mL ).map( vL );
}
