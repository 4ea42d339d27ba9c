#include "vfv_CueModel.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "ebs_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "esm_Fields.h"
#include "vfv_Gabor.h"
#include "vfv_Init.h"

using namespace esm_fields;

namespace
{
	const int32 CUE_INFO_VERSION = 103;
	/** the largest number of levels and of orientations of a stored cue (a jet of at most 4096) */
	const int32 MAX_LEVELS = 64;
	const int32 MAX_SPIN = 64;

	/** appends the printf form of one value */
	template< class T > void appendf( std::string& textA, const char* formatA, T valueA )
	{
		char bufL[ 64 ];
		snprintf( bufL, sizeof( bufL ), formatA, valueA );
		textA += bufL;
	}

	/** the object's text form on one line (every newline turned into a blank) */
	std::string oneLine( const ebs_Object& objectA )
	{
		ert_TmplArr< uint8 > arrL;
		objectA.toByteArr( arrL, esm_IO_ASCII );
		std::string sL( reinterpret_cast< const char* >( arrL.data() ), size_t( arrL.size() ) );
		for( char& cL : sL )
			if( cL == '\n' || cL == '\r' ) cL = ' ';
		return sL;
	}

	const ebs_ClassId& cid( uint32 idA ) { return vfv_classIdArrG[ idA & 0xFFF ]; }
}

// ---------------------------------------------------------------- cue record

const ebs_ClassId& vfv_CueInfo::classId() const { return cid( vfv_CueInfo_ID ); }

vfv_CueInfo& vfv_CueInfo::operator=( const vfv_CueInfo& infoA )
{
	if( &infoA == this ) return *this;
	positionE = infoA.positionE;
	surfaceE = infoA.surfaceE;
	kE = infoA.kE;
	factorE = infoA.factorE;
	sigmaE = infoA.sigmaE;
	radiusE = infoA.radiusE;
	angE = infoA.angE;
	axpE = infoA.axpE;
	levelsE = infoA.levelsE;
	spinE = infoA.spinE;
	precisionE = infoA.precisionE;
	scoreE = infoA.scoreE;
	ivmapE = infoA.ivmapE;
	mapE = infoA.mapE;
	return *this;
}

ebs_Object& vfv_CueInfo::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfv_CueInfo::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfv_CueInfo& >( objectA ) );
}

esm_OutStream& vfv_CueInfo::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	if( !outA.isText() )
	{
		outA.write( CUE_INFO_VERSION );
		positionE.write( outA );
		surfaceE.write( outA );
		outA.write( kE ).write( factorE ).write( sigmaE );
		outA.write( radiusE ).write( angE ).write( axpE );
		outA.write( levelsE ).write( spinE );
		outA.write( precisionE ).write( scoreE );
		ivmapE.write( outA );
		mapE.write( outA );
		return outA;
	}
	// one line, no newline at its end
	std::string sL;
	appendf( sL, "%i.", CUE_INFO_VERSION / 100 );
	appendf( sL, "%02i", CUE_INFO_VERSION % 100 );
	appendf( sL, " score=%5.3f", double( scoreE ) );
	appendf( sL, " pos=(%+6.2f", double( positionE.x ) );
	appendf( sL, ",%+6.2f", double( positionE.y ) );
	appendf( sL, ",%+6.2f)", double( positionE.z ) );
	appendf( sL, " surface=(%+5.3f", double( surfaceE.x ) );
	appendf( sL, ",%+5.3f", double( surfaceE.y ) );
	appendf( sL, ",%+5.3f)", double( surfaceE.z ) );
	appendf( sL, " k=%5.3f", double( kE ) );
	appendf( sL, " factor=%5.3f", double( factorE ) );
	if( sigmaE != 0.0f ) appendf( sL, " sigma=%5.3f", double( sigmaE ) );
	if( radiusE != 0.0f ) appendf( sL, " radius=%5.3f", double( radiusE ) );
	appendf( sL, " ang=%5.1f", double( angE ) );
	appendf( sL, " axp=%5.3f", double( axpE ) );
	appendf( sL, " prec=%5.1f", double( precisionE ) );
	appendf( sL, " levels=%i", levelsE );
	appendf( sL, " spin=%i", spinE );
	if( !ivmapE.isEmpty() ) sL += " ivmap= " + oneLine( *ivmapE.ptr() );
	if( !mapE.isEmpty() ) sL += " map= " + oneLine( *mapE.ptr() );
	outA.write( sL.c_str() );
	return outA;
}

esm_InStream& vfv_CueInfo::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), CUE_INFO_VERSION, true );
	vfv_CueInfo infoL( *this );
	if( !inA.isText() )
	{
		infoL.positionE.read( inA );
		infoL.surfaceE.read( inA );
		inA.read( infoL.kE ).read( infoL.factorE ).read( infoL.sigmaE );
		if( versionL > 101 ) inA.read( infoL.radiusE ).read( infoL.angE ).read( infoL.axpE );
		inA.read( infoL.levelsE ).read( infoL.spinE );
		inA.read( infoL.precisionE ).read( infoL.scoreE );
		if( versionL >= 103 ) infoL.ivmapE.read( inA );
		if( versionL >= 102 ) infoL.mapE.read( inA );
	}
	else if( versionL == 100 )
	{
		if( inA.tryRead( "position =" ) ) infoL.positionE.read( inA );
		if( inA.tryRead( "surface =" ) ) infoL.surfaceE.read( inA );
		if( inA.tryRead( "k abs =" ) ) inA.read( infoL.kE );
		if( inA.tryRead( "factor =" ) ) inA.read( infoL.factorE );
		if( inA.tryRead( "sigma =" ) ) inA.read( infoL.sigmaE );
		if( inA.tryRead( "levels =" ) ) inA.read( infoL.levelsE );
		if( inA.tryRead( "spin =" ) ) inA.read( infoL.spinE );
		if( inA.tryRead( "precision =" ) ) inA.read( infoL.precisionE );
		if( inA.tryRead( "score =" ) ) inA.read( infoL.scoreE );
	}
	else
	{
		if( inA.tryRead( "score=" ) ) inA.read( infoL.scoreE );
		if( inA.tryRead( "pos=" ) ) infoL.positionE.read( inA );
		if( inA.tryRead( "surface=" ) ) infoL.surfaceE.read( inA );
		if( inA.tryRead( "k=" ) ) inA.read( infoL.kE );
		if( inA.tryRead( "factor=" ) ) inA.read( infoL.factorE );
		if( inA.tryRead( "sigma=" ) ) inA.read( infoL.sigmaE );
		if( inA.tryRead( "radius=" ) ) inA.read( infoL.radiusE );
		if( inA.tryRead( "ang=" ) ) inA.read( infoL.angE );
		if( inA.tryRead( "axp=" ) ) inA.read( infoL.axpE );
		if( inA.tryRead( "prec=" ) ) inA.read( infoL.precisionE );
		if( inA.tryRead( "levels=" ) ) inA.read( infoL.levelsE );
		if( inA.tryRead( "spin=" ) ) inA.read( infoL.spinE );
		if( inA.tryRead( "ivmap=" ) ) infoL.ivmapE.read( inA );
		if( inA.tryRead( "map=" ) ) infoL.mapE.read( inA );
	}
	// the jet length levels x |spin| sizes every sampling buffer
	if( infoL.levelsE < 0 || infoL.levelsE > MAX_LEVELS )
		throw ert_Error( "esm_InStream& vfv_CueInfo::read( esm_InStream& inA ):\nlevels (%i) out of range [0, %i]", infoL.levelsE, MAX_LEVELS );
	if( infoL.spinE < -MAX_SPIN || infoL.spinE > MAX_SPIN )
		throw ert_Error( "esm_InStream& vfv_CueInfo::read( esm_InStream& inA ):\nspin (%i) out of range [%i, %i]", infoL.spinE, -MAX_SPIN, MAX_SPIN );
	operator=( infoL );
	return inA;
}

float vfv_CueInfo::effRadius() const
{
	const float pL = vfv_precision( *this, "float vfv_CueInfo::effRadius() const" );
	return float( sigmaE * std::sqrt( 2.0 * std::log( double( pL ) ) ) / ( kE * std::pow( double( factorE ), double( levelsE - 1 ) ) ) );
}

void vfv_CueInfo::mirror( float xCenterA )
{
	positionE.x = float( 2.0 * double( xCenterA ) - double( positionE.x ) );
	surfaceE.x = -surfaceE.x;
	angE = -angE;
	spinE = -spinE;
}

void vfv_CueInfo::getAbsGaborJet( const eim_ByteImage& imageA, const ets_Float3DAlt& altA, const ege_RBFMap2D& rbfMapA,
                                  const vfv_Gabor& gaborA, ebs_FloatArr& jetA ) const
{
	const float pL = vfv_precision( *this, "void vfv_CueInfo::getAbsGaborJet(....)" );
	const ets_Float3DVec mL = altA * positionE;
	ets_Float2DVec qL;
	rbfMapA.map( ets_Float2DVec( mL.x, mL.y ), qL );
	const ets_Float3DMat matL = altA.mat * vfv_surfaceRotation( surfaceE, false );
	jetA.size( cueSize() );
	vfv_sampleJet( *this, imageA, qL, matL, gaborA, float( std::log( double( pL ) ) ), jetA.data() );
}

// ---------------------------------------------------------------- cue models

const ebs_ClassId& vfv_CueModel::classId() const { return cid( vfv_CueModel_ID ); }

ebs_Object& vfv_CueModel::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfv_CueModel::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfv_CueModel& >( objectA ) );
}

int32 vfv_CueModel::vectorSize() const
{
	int32 sL = 0;
	for( int32 iL = 0; iL < size(); iL++ ) sL += cueSize( iL );
	return sL;
}

const ebs_ClassId& vfv_CueInfoList::classId() const { return cid( vfv_CueInfoList_ID ); }

vfv_CueInfoList& vfv_CueInfoList::operator=( const vfv_CueInfoList& listA )
{
	if( &listA != this ) listE = listA.listE;
	return *this;
}

ebs_Object& vfv_CueInfoList::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfv_CueInfoList::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfv_CueInfoList& >( objectA ) );
}

esm_OutStream& vfv_CueInfoList::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	label( outA, "list = ", 0 );
	listE.write( outA );
	endLine( outA );
	return outA;
}

esm_InStream& vfv_CueInfoList::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	ebs_ObjectList listL;
	expectLabel( inA, "list =" );
	listL.read( inA );
	listE = listL;
	return inA;
}

const vfv_CueInfo& vfv_CueInfoList::element( int32 indexA, const char* sigA ) const
{
	if( indexA < 0 || indexA >= listE.size() ) throw ert_Error( "%s:\nindex %i out of range [0, %i)", sigA, indexA, listE.size() );
	const ebs_Object& oL = listE.object( indexA );
	if( !oL.isKindOf( cid( vfv_CueInfo_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& vfv_CueInfo::operator=( const ebs_Object& objectA ) ", oL, cid( vfv_CueInfo_ID ) );
	return static_cast< const vfv_CueInfo& >( oL );
}

vfv_CueInfo vfv_CueInfoList::cueInfo( int32 indexA ) const
{
	return element( indexA, "vfv_CueInfo vfv_CueInfoList::cueInfo( int32 indexA ) const" );
}

void vfv_CueInfoList::cueInfo( int32 indexA, vfv_CueInfo& infoA ) const
{
	infoA = element( indexA, "void vfv_CueInfoList::cueInfo( int32 indexA, vfv_CueInfo& infoA ) const" );
}

int32 vfv_CueInfoList::cueSize( int32 indexA ) const
{
	return element( indexA, "int32 vfv_CueInfoList::cueSize( int32 indexA ) const" ).cueSize();
}

const ebs_ClassId& vfv_SymCueModel::classId() const { return cid( vfv_SymCueModel_ID ); }

vfv_SymCueModel& vfv_SymCueModel::operator=( const vfv_SymCueModel& modelA )
{
	if( &modelA == this ) return *this;
	baseModelE = modelA.baseModelE;
	xCenterE = modelA.xCenterE;
	return *this;
}

ebs_Object& vfv_SymCueModel::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfv_SymCueModel::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfv_SymCueModel& >( objectA ) );
}

esm_OutStream& vfv_SymCueModel::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	label( outA, "base model = ", 13 );
	baseModelE.write( outA );
	endLine( outA );
	label( outA, "x center = ", 13 );
	outA.write( xCenterE );
	endLine( outA );
	return outA;
}

esm_InStream& vfv_SymCueModel::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vfv_SymCueModel modelL;
	expectLabel( inA, "base model =" );
	modelL.baseModelE.read( inA );
	expectLabel( inA, "x center =" );
	inA.read( modelL.xCenterE );
	const ebs_Object* bL = modelL.baseModelE.ptr();
	if( bL != nullptr && !bL->isKindOf( cid( vfv_CueModel_ID ) ) )
		throw ert_Error( "esm_InStream& vfv_SymCueModel::read( esm_InStream& inA ):\nbase model of class '%s' is not a cue model", bL->classId().nameE );
	operator=( modelL );
	return inA;
}

const vfv_CueModel& vfv_SymCueModel::base( const char* sigA ) const
{
	const ebs_Object* bL = baseModelE.ptr();
	if( bL == nullptr ) throw ert_Error( "%s:\nbase model missing", sigA );
	if( !bL->isKindOf( cid( vfv_CueModel_ID ) ) ) throw ert_Error( "%s:\nbase model of class '%s' is not a cue model", sigA, bL->classId().nameE );
	return static_cast< const vfv_CueModel& >( *bL );
}

int32 vfv_SymCueModel::size() const
{
	return 2 * base( "int32 vfv_SymCueModel::size() const" ).size();
}

vfv_CueInfo vfv_SymCueModel::cueInfo( int32 indexA ) const
{
	vfv_CueInfo infoL;
	cueInfo( indexA, infoL );
	return infoL;
}

void vfv_SymCueModel::cueInfo( int32 indexA, vfv_CueInfo& infoA ) const
{
	base( "void vfv_SymCueModel::cueInfo( int32 indexA, vfv_CueInfo& infoA ) const" ).cueInfo( indexA / 2, infoA );
	if( indexA % 2 != 0 ) infoA.mirror( xCenterE );
}

int32 vfv_SymCueModel::cueSize( int32 indexA ) const
{
	return base( "int32 vfv_SymCueModel::cueSize( int32 indexA ) const" ).cueSize( indexA / 2 );
}

int32 vfv_SymCueModel::vectorSize() const
{
	return 2 * base( "int32 vfv_SymCueModel::vectorSize() const" ).vectorSize();
}

// ---------------------------------------------------------------- graphs

egp_SpatialGraph vfv_cueModelGraph( const vfv_CueModel& modelA )
{
	egp_SpatialGraph gL;
	for( int32 iL = 0; iL < modelA.size(); iL++ )
	{
		egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
		nL.idE = -1;
		nL.posE = modelA.cueInfo( iL ).positionE;
	}
	return gL;
}

float vfv_eyeDistance( const egp_SpatialGraph& graphA )
{
	ets_Float3DVec e0L, e1L;
	bool has0L = false, has1L = false;
	for( int32 iL = 0; iL < graphA.nodeCount() && !( has0L && has1L ); iL++ )
	{
		const egp_SpatialNode& nL = graphA.node( iL );
		if( nL.idE == 0 )
		{
			e0L = nL.posE;
			has0L = true;
		}
		else if( nL.idE == 1 )
		{
			e1L = nL.posE;
			has1L = true;
		}
	}
	if( !( has0L && has1L ) ) return -1.0f;
	return float( ( e1L - e0L ).norm() );
}
