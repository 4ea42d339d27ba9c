/*
 * Gives the toolkit tests small predictable model classes that can be written to blobs and read
 * back through the toolkit's own streams. egm_init registers the classes with the toolkit, and it
 * has to run before a blob is read, because the reader creates objects through egm_create. A face
 * module then works in two steps: inProcess starts a run on the common carrier, and repeated calls
 * of out hand over one made-up face after another until a carrier comes back unapproved.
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
#include "ets_Shapes.h"
#include "vtk/vtk_Init.h"

// The last hex digit of an id is its index here: 0xA004 sits at index 4. Each entry pairs the
// class name with its base class name.
ebs_ClassId egm_classIdArrG[ 6 ] =
{
	ebs_ClassId( 0xA000, "egm_NoClass", "egm_NoClass" ),
	ebs_ClassId( 0xA001, "egm_FaceModule", "epi_Module" ),
	ebs_ClassId( 0xA002, "egm_Relator", "evc_Relator" ),
	ebs_ClassId( 0xA003, "egm_RetiredRelator100", "vfr_SowGrowClusterRelator" ),
	ebs_ClassId( 0xA004, "egm_RetiredRelator101", "vfr_AdvancedSowGrowRelator" ),
	ebs_ClassId( 0xA005, "egm_WordCue", "evc_Cue" )
};

namespace
{
	// The zero entry ends the table. egm_NoClass has no creator here, so 0xA000 names a class that
	// cannot be created.
	const ebs_ClassCreator egm_creatorsG[] =
	{
		{ 0xA001, &ebs_newObject< egm_FaceModule > },
		{ 0xA002, &ebs_newObject< egm_Relator > },
		{ 0xA003, &ebs_newObject< egm_RetiredRelator100 > },
		{ 0xA004, &ebs_newObject< egm_RetiredRelator101 > },
		{ 0xA005, &ebs_newObject< egm_WordCue > },
		{ 0, nullptr }
	};

	ebs_Object* egm_create( uint32 classIdA )
	{
		return ebs_createFromTable( classIdA, "ebs_Object* egm_create( uint32 classIdA )", false, egm_classIdArrG, 6, egm_creatorsG );
	}

	// Writing through an object reference puts the class into the stream, which lets a reader tell
	// which object to create. The string takes its length from tellp, so zero bytes in the binary
	// form are kept.
	std::string egm_blob( const ebs_Object& objectA, esm_IOType typeA )
	{
		esm_OutMemStream outL( typeA );
		ebs_ObjectRef( objectA ).write( outL );
		return std::string( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
	}
}

void egm_init()
{
	// Later calls return at once, so each test can call this without registering library 10 twice.
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vtk_init();
	ebs_registerLib( 10, egm_classIdArrG, 6, &egm_create );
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
	return operator=( static_cast< const egm_FaceModule& >( objectA ) );
}

// Copies the settings but not runsE and nextE, so a run counted on one module does not show on its
// copy.
egm_FaceModule& egm_FaceModule::operator=( const egm_FaceModule& moduleA )
{
	epi_Module::copy( moduleA );
	facesE = moduleA.facesE;
	colourE = moduleA.colourE;
	qualityE = moduleA.qualityE;
	return *this;
}

// Labels go into the text form alone, and read must expect the same fields in the same order. The
// quality is not streamed.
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
	// The throw comes before the counters change, so a refused image neither counts as a run nor
	// restarts the faces.
	if( colourE && !commonDCRE.contains( epi_MAIN_UV_IMAGE ) )
		throw ert_Error( "void egm_FaceModule::inProcess() const:\nColor image required.\nInput image has no colour" );
	runsE++;
	nextE = 0;
}

// Face 1, for example, gets confidence 0.8, track id 11, the box (10, 20)-(18, 30) and nodes at x
// 12 and 16. After facesE faces the carrier is unapproved, which ends the caller's loop.
epi_CommonDCR egm_FaceModule::out() const
{
	epi_CommonDCR faceL;
	faceL.copy( commonDCRE );
	if( nextE >= facesE )
	{
		faceL.approved( false );
		return faceL;
	}
	const int32 iL = nextE++;
	faceL.confidence( 0.9f - 0.1f * float( iL ) );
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
	// The argument must point to a float. Unknown commands go to the base class, which reports
	// them as an error.
	if( commandA == "set quality" )
	{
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
	// Stops at the smaller of the array size and the word count, and returns how many entries were
	// filled.
	int32 nL = 0;
	for( ; nL < arrSizeA && nL < int32( wordsE.size() ); nL++ ) arrA[ nL ] = wordsE[ size_t( nL ) ];
	return nL;
}
