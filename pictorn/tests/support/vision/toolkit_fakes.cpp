/*
 * Registers test classes at kernel index 10 and implements modules, a cue creator and a patch
 * scorer whose results can be worked out by hand from their settings and input. egm_init() brings
 * up the toolkit library and then adds this one. The face module works in two stages: inProcess()
 * checks the carrier and restarts the series, then each out() delivers one face. Static counters
 * and last-seen values let a test observe calls on objects it cannot reach directly.
 */
#include "toolkit_fakes.h"

#include "ebs_Init.h"
#include "ebs_ObjectRef.h"
#include "egp_SpatialGraph.h"
#include "epi_Enums.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_MemStream.h"
#include "esm_OutStream.h"
#include "eim_Image.h"
#include "eim_ByteImage.h"
#include "eim_Init.h"
#include "epi_CommonDCR.h"
#include "vcv_Init.h"
#include "vcv_Templates.h"
#include "ets_Shapes.h"
#include "vtk/vtk_Init.h"

// The last digit of each id equals its index, so the "removed" entry has to stay for
// egm_PatchScorer to remain entry 9 with id 0xA009. It has no creator below.
ebs_ClassId egm_classIdArrG[ 10 ] =
{
	ebs_ClassId( 0xA000, "egm_NoClass", "egm_NoClass" ),
	ebs_ClassId( 0xA001, "egm_FaceModule", "epi_Module" ),
	ebs_ClassId( 0xA002, "egm_Relator", "evc_Relator" ),
	ebs_ClassId( 0xA003, "egm_RetiredRelator100", "vfr_SowGrowClusterRelator" ),
	ebs_ClassId( 0xA004, "egm_RetiredRelator101", "vfr_AdvancedSowGrowRelator" ),
	ebs_ClassId( 0xA005, "egm_WordCue", "evc_Cue" ),
	ebs_ClassId( 0xA006, "egm_CueCreator", "vcv_CueCreator" ),
	ebs_ClassId( 0xA007, "egm_ScoreModule", "epi_Module" ),
	ebs_ClassId( 0xA008, "removed", "egm_NoClass" ),
	ebs_ClassId( 0xA009, "egm_PatchScorer", "vpf_Feature" )
};

namespace
{
	const ebs_ClassCreator egm_creatorsG[] =
	{
		{ 0xA001, &ebs_newObject< egm_FaceModule > },
		{ 0xA002, &ebs_newObject< egm_Relator > },
		{ 0xA003, &ebs_newObject< egm_RetiredRelator100 > },
		{ 0xA004, &ebs_newObject< egm_RetiredRelator101 > },
		{ 0xA005, &ebs_newObject< egm_WordCue > },
		{ 0xA006, &ebs_newObject< egm_CueCreator > },
		{ 0xA007, &ebs_newObject< egm_ScoreModule > },
		{ 0xA009, &ebs_newObject< egm_PatchScorer > },
		{ 0, nullptr }
	};

	ebs_Object* egm_create( uint32 classIdA )
	{
		return ebs_createFromTable( classIdA, "ebs_Object* egm_create( uint32 classIdA )", false, egm_classIdArrG, 10, egm_creatorsG );
	}

	std::string egm_blob( const ebs_Object& objectA, esm_IOType typeA )
	{
		esm_OutMemStream outL( typeA );
		ebs_ObjectRef( objectA ).write( outL );
		// The length comes from the stream position, so zero bytes in binary output do not cut the
		// string short. The bytes are copied because outL ends with this function.
		return std::string( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
	}
}

void egm_init()
{
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vtk_init();
	ebs_registerLib( 10, egm_classIdArrG, 10, &egm_create );
}

std::string egm_textBlob( const ebs_Object& objectA )
{
	return egm_blob( objectA, esm_IO_ASCII );
}

std::string egm_binaryBlob( const ebs_Object& objectA )
{
	return egm_blob( objectA, esm_IO_BINARY );
}

// ---------------------------------------------------------------- egm_FaceModule

ebs_Object& egm_FaceModule::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& egm_FaceModule::operator=( const ebs_Object& objectA )", objectA, classId() );
	// The cast selects the typed overload. Without it this operator would call itself without end.
	return operator=( static_cast< const egm_FaceModule& >( objectA ) );
}

egm_FaceModule& egm_FaceModule::operator=( const egm_FaceModule& moduleA )
{
	// Only settings are copied. runsE and nextE keep their values, so a target halfway through its
	// faces carries on from there.
	epi_Module::copy( moduleA );
	facesE = moduleA.facesE;
	colourE = moduleA.colourE;
	qualityE = moduleA.qualityE;
	return *this;
}

// qualityE is not streamed: it survives an assignment, but after read() the object still has the
// quality it had before.
esm_OutStream& egm_FaceModule::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	if( outA.isText() ) outA.write( "\nfaces = " );
	outA.write( facesE );
	if( outA.isText() ) outA.write( "\ncolour = " );
	outA.write( colourE );
	return outA;
}

esm_InStream& egm_FaceModule::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	if( inA.isText() ) inA.expect( "faces =" );
	inA.read( facesE );
	if( inA.isText() ) inA.expect( "colour =" );
	inA.read( colourE );
	return inA;
}

void egm_FaceModule::inProcess() const
{
	// The check comes before any state changes, so a refused image neither counts in runsE nor
	// restarts the face series.
	if( colourE && !commonDCRE.contains( epi_MAIN_UV_IMAGE ) )
		throw ert_Error( "void egm_FaceModule::inProcess() const:\nColor image required.\nInput image has no colour" );
	runsE++;
	nextE = 0;
}

// Delivers face number nextE and advances it. With facesE = 2, the first call gives confidence
// 0.9, track id 10 and a box from x 0 to 8. The second gives 0.8, id 11, a box from x 10 to 18 and
// nodes at x 12 and 16. The third returns an unapproved carrier.
epi_CommonDCR egm_FaceModule::out() const
{
	epi_CommonDCR faceL;
	faceL.copy( commonDCRE );
	if( nextE >= facesE )
	{
		// Lack of approval marks the end of the series. nextE stays put, so further calls give the
		// same answer until inProcess() runs again. With facesE = 0 the first call already ends
		// here.
		faceL.approved( false );
		return faceL;
	}
	const int32 iL = nextE++;
	faceL.confidence( 0.9f - 0.1f * float( iL ) );
	// The cast relies on the class id passed to set(), which asks for an ebs_IntObj under this
	// key.
	static_cast< ebs_IntObj& >( faceL.set( epi_TRACK_ID, ebs_classId( ebs_IntObj_ID ) ) ).valueE = 10 + iL;
	faceL.set( epi_TOOLKIT_BOUNDING_BOX, ets_FloatRect( 10.0f * float( iL ), 20.0f, 10.0f * float( iL ) + 8.0f, 30.0f ) );
	egp_SpatialGraph graphL;
	for( int32 nL = 0; nL < 2; nL++ )
	{
		egp_SpatialNode& nodeL = static_cast< egp_SpatialNode& >( graphL.addNode() );
		nodeL.idE = nL;
		nodeL.posE = ets_Float3DVec( 10.0f * float( iL ) + 2.0f + 4.0f * float( nL ), 24.0f, float( nL ) );
	}
	faceL.set( epi_TOOLKIT_GRAPH, graphL );
	faceL.approved( true );
	return faceL;
}

bool egm_FaceModule::canExecute( const ebs_String& commandA ) const
{
	return commandA == "set quality";
}

void* egm_FaceModule::execute( const ebs_String& commandA, void* argPtrA )
{
	if( commandA == "set quality" )
	{
		// argPtrA must point to a float. The value is copied, so the caller keeps its variable.
		qualityE = *static_cast< const float* >( argPtrA );
		return nullptr;
	}
	return epi_Module::execute( commandA, argPtrA );
}

// ---------------------------------------------------------------- egm_WordCue

ebs_Object& egm_WordCue::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& egm_WordCue::operator=( const ebs_Object& objectA )", objectA, classId() );
	wordsE = static_cast< const egm_WordCue& >( objectA ).wordsE;
	return *this;
}

int32 egm_WordCue::exportArr( uint32* arrA, int32 arrSizeA ) const
{
	const int32 nL = exportSize();
	// The size is checked before anything is written, so a buffer that is too small is left
	// untouched. One of exactly exportSize() words is enough.
	if( arrA == nullptr || arrSizeA < nL ) throw ert_Error( "int32 egm_WordCue::exportArr( uint32* arrA, int32 arrSizeA ) const:\nbuffer too small" );
	for( int32 iL = 0; iL < nL; iL++ ) arrA[ iL ] = wordsE[ size_t( iL ) ];
	return nL;
}

// ---------------------------------------------------------------- converter doubles

uint32 egm_CueCreator::lastImageClassG = 0;
// Shared by all objects of the class, so calls on copies or streamed-in objects count too. The
// count only grows in this code, so compare values before and after a step.
int32 egm_CueCreator::callsG = 0;
int32 egm_ScoreModule::runsG = 0;

ebs_Object& egm_CueCreator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& egm_CueCreator::operator=( const ebs_Object& objectA )", objectA, classId() );
	templateIdE = static_cast< const egm_CueCreator& >( objectA ).templateIdE;
	imageClassE = static_cast< const egm_CueCreator& >( objectA ).imageClassE;
	return *this;
}

// process() casts its cue to vcv_SdkCue, so the caller must supply a cue of the class named here.
uint32 egm_CueCreator::cueClassId() const { return vcv_SdkCue_ID; }

// Packs what it was given into a template of five floats: width, height, first byte, node count
// and score. A 64 x 48 byte image starting with 7, a graph of 2 nodes and score 0.5 give 64, 48,
// 7, 2, 0.5, so a test can read the input back from the cue.
float egm_CueCreator::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, float scoreA, evc_Cue& cueA ) const
{
	callsG++;
	lastImageClassG = imageA.classId().idE;
	float bodyL[ 5 ] = { float( imageA.width() ), float( imageA.height() ), 0.0f, float( graphA.nodeCount() ), scoreA };
	// The class must be known before the cast, and a zero width means there is no first pixel. In
	// both other cases the third float stays 0.
	if( imageA.isKindOf( ebs_classId( eim_ByteImage_ID ) ) && imageA.width() > 0 )
		bodyL[ 2 ] = float( static_cast< const eim_ByteImage& >( imageA ).data()[ 0 ] );
	ebs_IntArr wL;
	vcv_buildTemplate( uint32( templateIdE ), reinterpret_cast< const uint8* >( bodyL ), int32( sizeof( bodyL ) ), false, wL, "egm_CueCreator" );
	static_cast< vcv_SdkCue& >( cueA ).importArr( reinterpret_cast< const uint32* >( wL.data() ), wL.size() );
	return scoreA;
}

ebs_Object& egm_ScoreModule::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& egm_ScoreModule::operator=( const ebs_Object& objectA )", objectA, classId() );
	epi_Module::copy( static_cast< const epi_Module& >( objectA ) );
	confE = static_cast< const egm_ScoreModule& >( objectA ).confE;
	nodesE = static_cast< const egm_ScoreModule& >( objectA ).nodesE;
	return *this;
}

void egm_ScoreModule::inProcess() const
{
	runsG++;
	commonDCRE.confidence( confE );
	// With nodesE = 0 no graph is set, and one already in the carrier stays. Otherwise the new
	// graph's nodes get ids 0 to nodesE - 1, and no positions are assigned.
	if( nodesE > 0 )
	{
		egp_SpatialGraph gL;
		gL.setNodeCount( nodesE );
		for( int32 iL = 0; iL < nodesE; iL++ ) gL.node( iL ).idE = iL;
		commonDCRE.set( epi_MAIN_SPATIAL_GRAPH, gL );
	}
	commonDCRE.approved( true );
}

int32 egm_PatchScorer::callsG = 0;
int32 egm_PatchScorer::lastStrideG = 0;

ebs_Object& egm_PatchScorer::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& egm_PatchScorer::operator=( const ebs_Object& objectA )", objectA, classId() );
	const egm_PatchScorer& sL = static_cast< const egm_PatchScorer& >( objectA );
	widthE = sL.widthE;
	heightE = sL.heightE;
	gainE = sL.gainE;
	scoreE = sL.scoreE;
	return *this;
}

// The two trailing floats are ignored and the image width serves as the row stride.
float egm_PatchScorer::activity( const uint8* patchA, int32 imageWidthA, float, float ) const { return activity( patchA, imageWidthA ); }

// Returns gainE times the mean of the patch, or the fixed scoreE when gainE is 0. A 2 x 2 patch of
// 10, 20, 30, 40 with gain 0.5 has mean 25 and scores 12.5.
float egm_PatchScorer::activity( const uint8* patchA, int32 strideA ) const
{
	callsG++;
	lastStrideG = strideA;
	// Fixed scores are counted as well, and the patch is not read for them.
	if( gainE == 0.0f ) return scoreE;
	double sL = 0.0;
	// strideA is the distance between rows in the whole image, not the patch width. With stride
	// 100, the second row starts at patchA[ 100 ].
	for( int32 yL = 0; yL < heightE; yL++ )
		for( int32 xL = 0; xL < widthE; xL++ ) sL += patchA[ yL * strideA + xL ];
	return gainE * float( sL / double( widthE * heightE ) );
}
