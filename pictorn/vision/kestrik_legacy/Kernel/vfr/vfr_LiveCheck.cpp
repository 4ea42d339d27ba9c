#include "vfr_LiveCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ebs_Collections.h"
#include "ebs_Init.h"
#include "ert_Functions.h"
#include "egp_Alignment.h"
#include "egp_Init.h"
#include "ege_Cluster2D.h"
#include "ege_RBFMap.h"
#include "epi_CommonDCR.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_VectorMap.h"
#include "vfr_Init.h"
#include "vfr_ModuleParts.h"

namespace
{
	const int32 vfr_LIVE_VERSION = 101;
	const char* const vfr_LIVE_IN_SIG = "void vfr_LiveCheckModule::inProcess() const";
	// rings of a few seconds of frames; far longer ones are no setting
	const int32 vfr_MAX_BUF_SIZE = 10000;
	const char* const vfr_LIVE_READ_SIG = "esm_InStream& vfr_LiveCheckModule::read( esm_InStream& inA )";
	const ets_VectorMap& analyzer( const ebs_ObjectSet& setA, int32 idA )
	{
		const ets_VectorMap* mapL = dynamic_cast< const ets_VectorMap* >( &setA.object( idA ) );
		if( mapL == nullptr ) throw ert_Error( "%s:\nanalyzer %i is not a vector map", vfr_LIVE_IN_SIG, idA );
		return *mapL;
	}
}

vfr_LiveCheckModule::vfr_LiveCheckModule()
	: scaleFactorE( 1.0f ), workWidthE( 128 ), histEqualizationE( true ), bufSizeE( 10 ), fermiFactorE( 500.0f ), frameE( 0 ), readyE( false )
{
}

vfr_LiveCheckModule::vfr_LiveCheckModule( const vfr_LiveCheckModule& moduleA ) : ert_RefCounter(), epi_Module(), frameE( 0 ), readyE( false )
{
	copy( moduleA );
}

const ebs_ClassId& vfr_LiveCheckModule::classId() const { return vfr_classIdArrG[ vfr_LiveCheckModule_ID & 0xFFF ]; }

ebs_Object& vfr_LiveCheckModule::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_LiveCheckModule::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vfr_LiveCheckModule::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_LiveCheckModule::operator=( const ebs_Object& objectA ) ", moduleA, classId() );
	const vfr_LiveCheckModule& mL = static_cast< const vfr_LiveCheckModule& >( moduleA );
	epi_Module::copy( mL );
	refGraphE = mL.refGraphE;
	scaleFactorE = mL.scaleFactorE;
	workWidthE = mL.workWidthE;
	histEqualizationE = mL.histEqualizationE;
	gaborParamE = mL.gaborParamE;
	analyzerRefE = mL.analyzerRefE;
	bufSizeE = mL.bufSizeE;
	fermiFactorE = mL.fermiFactorE;
	readyE = false;
}

void vfr_LiveCheckModule::loadFileRefs()
{
	if( !refGraphE.isEmpty() ) refGraphE->loadFileRefs();
	if( !analyzerRefE.isEmpty() ) analyzerRefE->loadFileRefs();
}

esm_OutStream& vfr_LiveCheckModule::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), vfr_LIVE_VERSION, true );
	vfr_label( outA, "ref graph =", 20, true );
	refGraphE.write( outA );
	vfr_label( outA, "scale factor =", 20 );
	outA.write( scaleFactorE );
	vfr_label( outA, "work width =", 20 );
	outA.write( workWidthE );
	vfr_label( outA, "hist equalization =", 20 );
	outA.write( histEqualizationE );
	vfr_label( outA, "gabor param =", 20 );
	gaborParamE.write( outA );
	vfr_label( outA, "analyzer ref =", 20 );
	analyzerRefE.write( outA );
	vfr_label( outA, "buf size =", 20 );
	outA.write( bufSizeE );
	vfr_label( outA, "fermi factor =", 20 );
	outA.write( fermiFactorE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfr_LiveCheckModule::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vfr_LIVE_VERSION, true );
	vfr_expect( inA, "ref graph =" );
	refGraphE.read( inA );
	vfr_checkGraphRef( refGraphE, "ref graph", vfr_LIVE_READ_SIG );
	vfr_expect( inA, "scale factor =" );
	inA.read( scaleFactorE );
	vfr_expect( inA, "work width =" );
	inA.read( workWidthE );
	vfr_checkWorkWidth( workWidthE, vfr_LIVE_READ_SIG );
	vfr_expect( inA, "hist equalization =" );
	inA.read( histEqualizationE );
	vfr_expect( inA, "gabor param =" );
	gaborParamE.read( inA );
	vfr_expect( inA, "analyzer ref =" );
	analyzerRefE.read( inA );
	if( !analyzerRefE.isEmpty() && !analyzerRefE->isKindOf( ebs_classIdArrG[ ebs_ObjectSet_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nanalyzer ref holds a '%s', not an object set", vfr_LIVE_READ_SIG, analyzerRefE->classId().nameE );
	vfr_expect( inA, "buf size =" );
	inA.read( bufSizeE );
	// one frame has no spread, and the frame counter runs modulo the size
	if( bufSizeE < 2 ) throw ert_Error( "%s:\nbuf size %i must be 2 or more", vfr_LIVE_READ_SIG, bufSizeE );
	if( bufSizeE > vfr_MAX_BUF_SIZE ) throw ert_Error( "%s:\nbuf size %i above %i", vfr_LIVE_READ_SIG, bufSizeE, vfr_MAX_BUF_SIZE );
	if( versionL >= 101 )
	{
		vfr_expect( inA, "fermi factor =" );
		inA.read( fermiFactorE );
	}
	reset();
	readyE = false;
	return inA;
}

bool vfr_LiveCheckModule::canExecute( const ebs_String& commandA ) const { return commandA == "reset"; }

ebs_ObjectPtr vfr_LiveCheckModule::execute( const ebs_String& commandA, const ebs_ObjectList& objectListA )
{
	if( !( commandA == "reset" ) ) return epi_Module::execute( commandA, objectListA );
	reset();
	return ebs_ObjectPtr();
}

void* vfr_LiveCheckModule::execute( const ebs_String& commandA, void* argPtrA )
{
	if( !( commandA == "reset" ) ) return epi_Module::execute( commandA, argPtrA );
	reset();
	return nullptr;
}

double vfr_LiveCheckModule::spreadScore( const ets_FloatVecArr& ring0A, const ets_FloatVecArr& ring1A, int32 nA, float fermiA )
{
	const auto spread = [ nA ]( const ets_FloatVecArr& ringA ) {
		const int32 dL = ringA[ 0 ].size();
		std::vector< double > meanL( size_t( std::max( dL, 0 ) ), 0.0 );
		for( int32 iL = 0; iL < nA; iL++ )
			for( int32 kL = 0; kL < dL; kL++ ) meanL[ size_t( kL ) ] += ringA[ iL ][ kL ];
		for( double& mL : meanL ) mL *= 1.0 / nA;
		double sumL = 0.0;
		for( int32 iL = 0; iL < nA; iL++ )
			for( int32 kL = 0; kL < dL && kL < ringA[ iL ].size(); kL++ )
			{
				const double eL = ringA[ iL ][ kL ] - meanL[ size_t( kL ) ];
				sumL += eL * eL;
			}
		return sumL / ( nA - 1 );
	};
	if( nA < 2 ) return 0.0;
	return 1.0 / ( 1.0 + std::exp( -( spread( ring0A ) - spread( ring1A ) ) * double( fermiA ) ) );
}

void vfr_LiveCheckModule::inProcess() const
{
	if( bufSizeE < 2 ) throw ert_Error( "%s:\nbuf size %i must be 2 or more", vfr_LIVE_IN_SIG, bufSizeE );
	if( !readyE )
	{
		ringE[ 0 ].size( bufSizeE );
		ringE[ 1 ].size( bufSizeE );
		frameE = 0;
		readyE = true;
	}
	if( refGraphE.isEmpty() ) throw ert_Error( "%s:\nreference graph is missing", vfr_LIVE_IN_SIG );
	faceE = commonDCRE.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	refE = static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() );
	vfr_scaleAboutMean( refE, scaleFactorE );

	const ets_Float2DAlt altL = egp_alt( faceE, refE, ets_RIGID_MIRROR );
	workE.warp( commonDCRE.image( epi_MAIN_BYTE_IMAGE ), altL, workWidthE, workWidthE );
	for( int32 iL = 0; iL < faceE.nodeCount(); iL++ )
	{
		ets_Float3DVec& pL = faceE.node( iL ).posE;
		const ets_Float2DVec qL = altL * ets_Float2DVec( pL.x, pL.y );
		pL.x = qL.x;
		pL.y = qL.y;
	}
	const ege_RBFMap2D rbfL = egp_rbfMap2D( refE, faceE, ets_RIGID_MIRROR, ege_RBF_LINEAR );
	ege_Cluster2D nodesL;
	float x0L = 0, y0L = 0, x1L = 0, y1L = 0;
	for( int32 iL = 0; iL < refE.nodeCount(); iL++ )
	{
		ets_Float3DVec& pL = refE.node( iL ).posE;
		ets_Float2DVec qL;
		rbfL.map( ets_Float2DVec( pL.x, pL.y ), qL );
		pL.x = qL.x;
		pL.y = qL.y;
		nodesL.append( qL );
		x0L = iL == 0 ? qL.x : std::min( x0L, qL.x );
		y0L = iL == 0 ? qL.y : std::min( y0L, qL.y );
		x1L = iL == 0 ? qL.x : std::max( x1L, qL.x );
		y1L = iL == 0 ? qL.y : std::max( y1L, qL.y );
	}
	if( histEqualizationE && refE.nodeCount() > 0 )
	{
		const eim_ByteImage sourceL( workE );
		// (the corners of damaged nodes, beyond int32 or no number, are held at the limits or 0)
		const ets_IntRect boxL( ebs_saturateTruncated( std::floor( x0L ), INT32_MIN, INT32_MAX ), ebs_saturateTruncated( std::floor( y0L ), INT32_MIN, INT32_MAX ),
		                        ebs_saturateTruncated( std::ceil( x1L ), INT32_MIN, INT32_MAX ), ebs_saturateTruncated( std::ceil( y1L ), INT32_MIN, INT32_MAX ) );
		equalizerE.equalize( sourceL, boxL, workE );
	}
	cueImageE.init( workE, gaborParamE );
	cueImageE.extractCues( nodesL, jetsE );
	const ebs_AbsPhaseArr& valuesL = jetsE.valueArr();
	featureE.size( valuesL.size() );
	for( int32 iL = 0; iL < valuesL.size(); iL++ ) featureE[ iL ] = valuesL[ iL ].abs;
	featureE.normalize();

	double scoreL = 0.0;
	if( !analyzerRefE.isEmpty() )
	{
		const ebs_ObjectSet& setL = static_cast< const ebs_ObjectSet& >( *analyzerRefE.ptr() );
		const ets_VectorMap& a0L = analyzer( setL, 0 );
		const ets_VectorMap& a1L = analyzer( setL, 1 );
		const int32 kL = frameE % bufSizeE;
		ringE[ 0 ][ kL ] = a0L.map( featureE );
		ringE[ 1 ][ kL ] = a1L.map( featureE );
		if( frameE >= bufSizeE - 1 ) scoreL = spreadScore( ringE[ 0 ], ringE[ 1 ], bufSizeE, fermiFactorE );
	}
	commonDCRE.confidence( float( scoreL ) );
	// a counter near the end of its range starts over with full rings
	frameE = frameE < 0x3FFFFFFF ? frameE + 1 : bufSizeE;
}
