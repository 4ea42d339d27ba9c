#include "vlf_ChannelDetector.h"

#include <algorithm>
#include <cmath>

#include "ebs_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_ChannelSet.h"
#include "vcf_RecordFields.h"
#include "vcf_StreamFields.h"
#include "vde_Init.h"
#include "vlf_Init.h"

using vcf_stream::field;
using vcf_stream::object;

namespace
{
	const int32 vlf_CHANNEL_VERSION = 103;
	const char* const vlf_CHANNEL_PROCESS_SIG =
	    "int32 vlf_ChannelDetector::process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const";
	const char* const vlf_CHANNEL_READ_SIG = "esm_InStream& vlf_ChannelDetector::read( esm_InStream& inA )";
	const char* const vlf_CHANNEL_INIT_SIG = "void vlf_ChannelDetector::init() const";

	ebs_String withoutBlanks( const ebs_String& sA )
	{
		ebs_String outL;
		for( int32 iL = 0; iL < sA.length(); iL++ )
			if( sA.cStr()[ iL ] != ' ' && sA.cStr()[ iL ] != '\t' ) outL += sA.cStr()[ iL ];
		return outL;
	}

	bool isFeature( const ebs_Object& objectA ) { return objectA.isKindOf( vlf_classIdArrG[ vlf_Feature_ID & 0xFFF ] ); }

	/** the name of a feature group; false when the object is no group */
	bool groupName( const ebs_Object& objectA, ebs_String& nameA )
	{
		if( !objectA.isKindOf( ebs_classIdArrG[ ebs_ObjectCollection_ID & 0xFFF ] ) ) return false;
		const ebs_ObjectCollection& cL = static_cast< const ebs_ObjectCollection& >( objectA );
		if( cL.size() < 1 || !cL.object( 0 ).isKindOf( ebs_classIdArrG[ ebs_StringObj_ID & 0xFFF ] ) ) return false;
		nameA = static_cast< const ebs_StringObj& >( cL.object( 0 ) ).value();
		return true;
	}
}

vlf_ChannelDetector::vlf_ChannelDetector() : minDefaultScaleE( 1.0f ), maxDefaultScaleE( -1.0f ), defaultHitLimitE( 1 ), defaultClippedStagesE( 0 ) {}

vlf_ChannelDetector::vlf_ChannelDetector( const vlf_ChannelDetector& detA ) : vlf_ChannelDetector() { copyParameters( detA ); }

void vlf_ChannelDetector::copyParameters( const vlf_ChannelDetector& dA )
{
	copyScanParameters( dA );
	minDefaultScaleE = dA.minDefaultScaleE;
	maxDefaultScaleE = dA.maxDefaultScaleE;
	defaultHitLimitE = dA.defaultHitLimitE;
	defaultClippedStagesE = dA.defaultClippedStagesE;
	featureListE = dA.featureListE;
	channelInstructionsE = dA.channelInstructionsE;
	minScaleE = dA.minScaleE;
	maxScaleE = dA.maxScaleE;
	hitLimitE = dA.hitLimitE;
	clippedStagesE = dA.clippedStagesE;
	rollStartE = dA.rollStartE;
	rollRangeE = dA.rollRangeE;
}

ebs_Object& vlf_ChannelDetector::operator=( const ebs_Object& objectA )
{
	const vlf_ChannelDetector& dL =
	    vcf_records::checked< vlf_ChannelDetector >( objectA, classId(), "ebs_Object& vlf_ChannelDetector::operator=( const ebs_Object& objectA ) " );
	if( &dL != this ) copyParameters( dL );
	return *this;
}

bool vlf_ChannelDetector::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( vde_classIdArrG[ vde_Detector_ID & 0xFFF ] ); }
const ebs_ClassId& vlf_ChannelDetector::classId() const { return vlf_classIdArrG[ vlf_ChannelDetector_ID & 0xFFF ]; }

// ---------------------------------------------------------------- stream form

esm_OutStream& vlf_ChannelDetector::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vlf_CHANNEL_VERSION, true );
	const bool tL = outA.isText();
	object( outA, "patch size =                   ", patchSizeE );
	field( outA, "min default scale =            ", minDefaultScaleE );
	field( outA, "max default scale =            ", maxDefaultScaleE );
	field( outA, "default hit limit =            ", defaultHitLimitE );
	if( tL ) field( outA, "default clipped stages =       ", defaultClippedStagesE );
	writeScanFields( outA );
	object( outA, "feature list =                 ", featureListE );
	object( outA, "channel instructions =         ", channelInstructionsE );
	if( !tL ) outA.write( defaultClippedStagesE );
	object( outA, "pan map =                      ", panMapE );
	object( outA, "tilt map =                     ", tiltMapE );
	return outA;
}

esm_InStream& vlf_ChannelDetector::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vlf_CHANNEL_VERSION, true );
	const bool tL = inA.isText();
	object( inA, "patch size =", patchSizeE );
	field( inA, "min default scale =", minDefaultScaleE );
	field( inA, "max default scale =", maxDefaultScaleE );
	field( inA, "default hit limit =", defaultHitLimitE );
	if( tL ) field( inA, "default clipped stages =", defaultClippedStagesE );
	readScanFields( inA, versionL >= 101, versionL >= 103, versionL >= 102 );
	if( versionL <= 101 ) outlierCenterDevE *= 0.5f;
	if( tL && inA.tryRead( "feature table:" ) )
	{
		featureListE.clear();
		while( !inA.tryRead( "end_of_table" ) )
		{
			ebs_String nameL;
			nameL.read( inA );
			inA.expect( "=" );
			inA.expect( "(" );
			ebs_ObjectList groupL;
			groupL.append( ebs_StringObj( nameL ) );
			while( !inA.tryRead( ")" ) )
			{
				ebs_ObjectRef refL;
				refL.read( inA );
				if( refL.isEmpty() || !isFeature( *refL.ptr() ) )
					throw ert_Error( "%s:\ninvalid feature (%s)", vlf_CHANNEL_READ_SIG, refL.isEmpty() ? "none" : refL->classId().nameE );
				if( inA.tryRead( "change:" ) )
				{
					ebs_String commandL;
					commandL.read( inA );
					vlf_configure( static_cast< vlf_Feature& >( *refL.ptr() ), commandL );
				}
				groupL.append( refL );
				inA.tryRead( "," );
			}
			featureListE.append( groupL );
		}
	}
	else
		object( inA, "feature list =", featureListE );
	if( tL && inA.tryRead( "channel table:" ) )
	{
		channelInstructionsE.clear();
		while( !inA.tryRead( "end_of_table" ) )
		{
			ebs_StringListObj listL;
			ebs_String nameL;
			nameL.read( inA );
			listL.listE.append( nameL );
			inA.expect( ":" );
			inA.expect( "(" );
			while( !inA.tryRead( ")" ) )
			{
				ebs_String commandL;
				commandL.read( inA );
				listL.listE.append( commandL );
				inA.tryRead( "," );
			}
			channelInstructionsE.append( listL );
		}
	}
	else
		object( inA, "channel instructions =", channelInstructionsE );
	if( !tL ) inA.read( defaultClippedStagesE );
	panMapE.release();
	tiltMapE.release();
	if( !tL ) panMapE.read( inA );
	else if( inA.tryRead( "pan map =" ) ) panMapE.read( inA );
	if( !tL ) tiltMapE.read( inA );
	else if( inA.tryRead( "tilt map =" ) ) tiltMapE.read( inA );
	initializedE = false;
	return inA;
}

// ---------------------------------------------------------------- settings

int32 vlf_ChannelDetector::adjustRange( float minDistA, float maxDistA )
{
	const float dL = refDistance();
	if( dL < 0.0f )
		throw ert_Error( "%s:\nCould not determine reference distance in reference graph", "void vlf_ChannelDetector::setRange( float minDistA, float maxDistA )" );
	if( !( dL > 0.0f ) )
		throw ert_Error( "%s:\nreference nodes coincide", "void vlf_ChannelDetector::setRange( float minDistA, float maxDistA )" );
	const float minL = std::max( std::min( minDistA / dL, maxDistA / dL ), 0.2f ), maxL = maxDistA / dL;
	if( minL != minScaleE || maxL != maxScaleE ) initializedE = false;
	minScaleE = minL;
	maxScaleE = maxL;
	return 1;
}

int32 vlf_ChannelDetector::adjustRollRange( float startA, float rangeA )
{
	if( startA != rollStartE || rangeA != rollRangeE ) initializedE = false;
	rollStartE = startA;
	rollRangeE = rangeA;
	return 1;
}

int32 vlf_ChannelDetector::adjustSensitivity( float sensitivityA )
{
	const int32 vL = vde_roundedSensitivity( sensitivityA );
	const int32 clipL = std::max( vL, 0 ), limitL = 1 - std::min( vL, 0 );
	if( clipL != clippedStagesE || limitL != hitLimitE ) initializedE = false;
	clippedStagesE = clipL;
	hitLimitE = limitL;
	return 1;
}

// ---------------------------------------------------------------- preparation

void vlf_ChannelDetector::init() const
{
	if( initializedE ) return;
	checkScanParameters( vlf_CHANNEL_INIT_SIG );
	// a default read from a module stays at the floor of the set ranges: smaller scales
	// would blow the work images up
	curMinScaleE = std::max( minScaleE < 0.0f ? minDefaultScaleE : minScaleE, 0.2f );
	curMaxScaleE = maxScaleE < 0.0f ? maxDefaultScaleE : maxScaleE;
	curHitLimitE = std::max( 1, hitLimitE < 0 ? defaultHitLimitE : hitLimitE );
	curClippedStagesE = clippedStagesE < 0 ? defaultClippedStagesE : clippedStagesE;
	invAreaE = float( 1.0 / ( double( patchWidth() ) * double( patchHeight() ) ) );
	copiesE.clear();
	preE.clear();
	mainE.clear();
	std::vector< ebs_String > namesL;
	for( int32 gL = 0; gL < featureListE.size(); gL++ )
	{
		ebs_String nameL;
		if( !groupName( featureListE.object( gL ), nameL ) )
			throw ert_Error( "%s:\ninvalid feature group (%s)", vlf_CHANNEL_INIT_SIG, featureListE.object( gL ).classId().nameE );
		namesL.push_back( nameL );
	}
	for( int32 iL = 0; iL < channelInstructionsE.size(); iL++ )
	{
		const ebs_Object& oL = channelInstructionsE.object( iL );
		if( !oL.isKindOf( ebs_classIdArrG[ ebs_StringListObj_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\ninvalid channel instructions (%s)", vlf_CHANNEL_INIT_SIG, oL.classId().nameE );
		ebs_StringList& listL = const_cast< ebs_StringList& >( static_cast< const ebs_StringListObj& >( oL ).listE );
		if( listL.size() == 0 ) continue;
		const ebs_String nameL = listL[ 0 ];
		// two groups of one name: the first one counts
		const auto foundL = std::find_if( namesL.begin(), namesL.end(), [ & ]( const ebs_String& sA ) { return ebs_strEqual( sA.cStr(), nameL.cStr() ); } );
		if( foundL == namesL.end() ) throw ert_Error( "%s:\ncould not find feature of name '%s'", vlf_CHANNEL_INIT_SIG, nameL.cStr() );
		const ebs_ObjectCollection& groupL = static_cast< const ebs_ObjectCollection& >( featureListE.object( int32( foundL - namesL.begin() ) ) );
		const int32 featuresL = groupL.size() - 1;
		for( int32 kL = 1; kL <= featuresL; kL++ )
		{
			const ebs_Object& entryL = groupL.object( kL );
			if( !isFeature( entryL ) ) throw ert_Error( "%s:\ninvalid feature (%s)", vlf_CHANNEL_INIT_SIG, entryL.classId().nameE );
			// the listed feature is a channel itself; its active stages are prepared state
			vlf_Feature& fL = const_cast< vlf_Feature& >( static_cast< const vlf_Feature& >( entryL ) );
			fL.resetActiveStages();
			for( int32 cL = 1; cL < listL.size(); cL++ )
			{
				const ebs_String commandL = withoutBlanks( listL[ cL ] );
				const vlf_Feature* useL = &fL;
				if( !ebs_strEqual( commandL.cStr(), "reference;" ) )
				{
					ebs_ObjectPtr pL = fL.clone();
					vlf_configure( static_cast< vlf_Feature& >( *pL ), commandL );
					copiesE.append().hold( pL );
					useL = static_cast< const vlf_Feature* >( pL.ptr() );
				}
				if( vcf_records::rollOverlap( useL->specs(), rollStartE, rollRangeE ) > -0.01f ) ( kL == featuresL ? mainE : preE ).push_back( useL );
			}
		}
	}
	if( !preE.empty() && preE.size() != mainE.size() ) throw ert_Error( "%s:\nnumbers of prescan features and main features differ", vlf_CHANNEL_INIT_SIG );
	if( curClippedStagesE > 0 )
		for( const vlf_Feature* fL : mainE )
		{
			// at least one stage stays: no stage at all would accept every window
			vlf_Feature& mL = const_cast< vlf_Feature& >( *fL );
			mL.activeStages( std::max( std::min( 1, mL.activeStages() ), mL.activeStages() - curClippedStagesE ) );
		}
	statusE.assign( mainE.size(), 0 );
	initializedE = true;
}

// ---------------------------------------------------------------- scan

int32 vlf_ChannelDetector::process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const
{
	init();
	infoArrA.size( 0 );
	if( mainE.empty() ) throw ert_Error( "%s:\nno active channels", vlf_CHANNEL_PROCESS_SIG );
	preScanE = preE.size() == mainE.size();
	const int32 stepL = ( preScanE ? preE[ 0 ] : mainE[ 0 ] )->transRange();
	if( stepL < 1 ) throw ert_Error( "%s:\nscan step (%i) of the first channel must be at least 1", vlf_CHANNEL_PROCESS_SIG, stepL );
	halfE = stepL / 2;
	std::fill( statusE.begin(), statusE.end(), 0 );
	ScanSetup setupL;
	setupL.processSig = vlf_CHANNEL_PROCESS_SIG;
	setupL.workImageSig = "void vlf_ChannelDetector::createWorkImage() const";
	setupL.sectionSig = "void vlf_ChannelDetector::createSectionIntImages() const";
	setupL.averageSig = "vdt_DetInfo vlf_ChannelDetector::weightedAverage( .... ) const";
	setupL.minScale = curMinScaleE;
	setupL.maxScale = curMaxScaleE;
	setupL.minGroupSize = curHitLimitE;
	setupL.step = stepL;
	setupL.dense = preScanE;
	return scan( imageA, regionA, infoArrA, setupL );
}

void vlf_ChannelDetector::evaluateMain( int32 xA, int32 yA ) const
{
	const vlf_Patch& patchL = place( xA, yA );
	for( size_t iL = 0; iL < mainE.size(); iL++ )
	{
		if( statusE[ iL ] == -1 ) continue;
		opinionE.reset();
		mainE[ iL ]->evaluate( patchL, opinionE );
		record( opinionE, *mainE[ iL ], int32( iL ), xA, yA );
	}
}

void vlf_ChannelDetector::visit( int32 xA, int32 yA ) const
{
	if( !preScanE )
	{
		evaluateMain( xA, yA );
		return;
	}
	const vlf_Patch& patchL = place( xA, yA );
	const float varL = variance( patchL );
	if( varL <= minVarianceE || !( varL > 0.0f ) ) return;
	const float invSigmaL = 1.0f / std::sqrt( varL );
	int32 maxL = -1;
	for( size_t iL = 0; iL < preE.size(); iL++ )
	{
		statusE[ iL ] = preE[ iL ]->evaluate( patchL, invSigmaL );
		maxL = std::max( maxL, statusE[ iL ] );
	}
	if( maxL == -1 ) return;
	for( int32 vL = yA - halfE; vL <= yA + halfE; vL++ )
		for( int32 uL = xA - halfE; uL <= xA + halfE; uL++ ) evaluateMain( uL, vL );
}
