// Module and relator wrappers read from model blobs in memory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "epi_CommonDCR.h"
#include "ert_Error.h"
#include "toolkit_fakes.h"
#include "vtk/vtk_DCR.h"
#include "vtk/vtk_GeneralModule.h"

namespace
{
	// Registers the fake classes before each test, since reading a blob needs their creators.
	class ModuleTest : public ::testing::Test
	{
	protected:
		void SetUp() override { egm_init(); }
	};


	egm_FaceModule finder( int32 facesA, bool colourA = false )
	{
		egm_FaceModule moduleL;
		moduleL.facesE = facesA;
		moduleL.colourE = colourA;
		return moduleL;
	}

	// Passes the size explicitly because binary blobs may contain zero bytes.
	void read( vtk_GeneralModule& moduleA, const std::string& blobA )
	{
		moduleA.read( blobA.data(), uint32( blobA.size() ) );
	}

	// The cast is unchecked, so the wrapper must hold an egm_FaceModule. It gives the tests access
	// to fields such as runsE that the wrapper does not offer.
	const egm_FaceModule& faceModule( const vtk_GeneralModule& moduleA )
	{
		return static_cast< const egm_FaceModule& >( moduleA.module() );
	}

	// The error texts quote these signatures literally, so a change of the wording in the library
	// has to be followed here.
	const std::string kModuleReadSig = "void vtk_GeneralModule::read( void* bufferPtrA, uint32 bufferSizeA )";
	const std::string kRelatorReadSig = "void vtk_Relator::read( void* bufferPtrA, uint32 bufferSizeA )";
}

// Both stream forms must give the same faces, and the fake's formulas supply the expected numbers.
TEST_F( ModuleTest, TextAndBinaryBlobsGiveOneApprovedCarrierPerFace )
{
	// The pixel values do not matter, as the fake module never looks at them.
	const uint8 greyL[ 16 ] = {};
	for( const std::string& blobL : { egm_textBlob( finder( 3 ) ), egm_binaryBlob( finder( 3 ) ) } )
	{
		vtk_GeneralModule moduleL;
		EXPECT_FALSE( moduleL.isLoaded() );
		read( moduleL, blobL );
		ASSERT_TRUE( moduleL.isLoaded() );
		vtk_DCR dcrL;
		dcrL.putImage( greyL, 4, 4, vtk_GRAY_BYTE );
		dcrL >> moduleL;
		std::vector< float > confL;
		for( int32 iL = 0;; iL++ )
		{
			dcrL = moduleL.out();
			if( !dcrL.approved() ) break;
			// Stops the endless loop if the module fails to report its end with an unapproved
			// carrier.
			ASSERT_LT( iL, 3 );
			confL.push_back( dcrL.confidence() );
			EXPECT_EQ( dcrL.trackID(), 10 + iL );
			float x0L, y0L, x1L, y1L;
			dcrL.boundingBox( x0L, y0L, x1L, y1L );
			EXPECT_EQ( ( std::vector< float >{ x0L, y0L, x1L, y1L } ), ( std::vector< float >{ 10.0f * float( iL ), 20, 10.0f * float( iL ) + 8, 30 } ) );
			float xL = 0;
			EXPECT_TRUE( dcrL.getNodePosition( 1, &xL, nullptr, nullptr ) );
			// Node 1 lies at 10 * i + 2 + 4, so face 2 has it at x = 26.
			EXPECT_EQ( xL, 10.0f * float( iL ) + 6.0f );
		}
		EXPECT_EQ( confL.size(), 3u );
		EXPECT_NEAR( confL[ 0 ], 0.9f, 1e-6f );
		EXPECT_NEAR( confL[ 2 ], 0.7f, 1e-6f );
	}
}

// Two texts are expected because execute and the plain module() go through the non-const accessor,
// while canExecute, the input operator and out go through the const one.
TEST_F( ModuleTest, AnUnreadWrapperReportsThatItIsNotLoaded )
{
	vtk_GeneralModule moduleL;
	const vtk_GeneralModule& constL = moduleL;
	const vtk_DCR dcrL;
	const float valueL = 1.0f;
	const std::string plainL = "vtk_Error epi_Module& vtk_GeneralModule::module(): module is not loaded";
	const std::string constTextL = "vtk_Error const epi_Module& vtk_GeneralModule::module() const: module is not loaded";
	EXPECT_EQ( egm_vtkErrorOf( [ & ] { moduleL.execute( "set quality", &valueL ); } ), plainL );
	EXPECT_EQ( egm_vtkErrorOf( [ & ] { moduleL.module(); } ), plainL );
	EXPECT_EQ( egm_vtkErrorOf( [ & ] { constL.canExecute( "set quality" ); } ), constTextL );
	EXPECT_EQ( egm_vtkErrorOf( [ & ] { dcrL >> moduleL; } ), constTextL );
	EXPECT_EQ( egm_vtkErrorOf( [ & ] { constL.out(); } ), constTextL );
}

// A command passes through the wrapper to the module, and a refusal by the module comes back as a
// vtk_Error with the original ert_Error text inside.
TEST_F( ModuleTest, CommandsReachTheModule )
{
	vtk_GeneralModule moduleL;
	read( moduleL, egm_textBlob( finder( 1 ) ) );
	EXPECT_TRUE( moduleL.canExecute( "set quality" ) );
	EXPECT_FALSE( moduleL.canExecute( "set roll" ) );
	const float qualityL = 0.8f;
	moduleL.execute( "set quality", &qualityL );
	EXPECT_EQ( faceModule( moduleL ).qualityE, 0.8f );
	const std::string errorL = egm_vtkErrorOf( [ & ] { moduleL.execute( "set roll", &qualityL ); } );
	// A result of 0 from rfind with start 0 means that the text begins with this head. What
	// follows is left open except for the part searched for next.
	EXPECT_EQ( errorL.rfind( "vtk_Error void* vtk_Module::execute( const char* nameA, const void* argPtrA ):\nert_Error ", 0 ), 0u ) << errorL;
	EXPECT_NE( errorL.find( "no function matches command 'set roll'" ), std::string::npos ) << errorL;
}

TEST_F( ModuleTest, BlobsOfTheWrongKindAreRefused )
{
	// The blob is intact but holds a relator, so the refusal has to come from the check of the
	// class and must leave the wrapper empty.
	vtk_GeneralModule moduleL;
	const std::string relatorBlobL = egm_textBlob( egm_Relator() );
	EXPECT_EQ( egm_vtkErrorOf( [ & ] { read( moduleL, relatorBlobL ); } ),
	           "vtk_Error " + kModuleReadSig + ": invalid object 'egm_Relator' in memory buffer" );
	EXPECT_FALSE( moduleL.isLoaded() );

	vtk_Relator relatorL;
	const std::string moduleBlobL = egm_binaryBlob( finder( 1 ) );
	const std::string errorL = egm_vtkErrorOf( [ & ] { relatorL.read( moduleBlobL.data(), uint32( moduleBlobL.size() ) ); } );
	// The signature appears twice because the relator's own ert_Error is wrapped whole into the
	// vtk_Error.
	EXPECT_EQ( errorL, "vtk_Error " + kRelatorReadSig + ":\nert_Error " + kRelatorReadSig + ":\ninvalid relator module 'egm_FaceModule'" );
	EXPECT_FALSE( relatorL.isLoaded() );

	// The same wrapper then takes a proper relator, which shows that the earlier refusal left it
	// usable.
	relatorL.read( relatorBlobL.data(), uint32( relatorBlobL.size() ) );
	EXPECT_TRUE( relatorL.isLoaded() );
	EXPECT_STREQ( relatorL.relator().classId().nameE, "egm_Relator" );

	// a stream that does not parse
	const std::string junkL = "no such class here";
	// Here the stream itself fails, so the text starts with "Error in" and names the reading step,
	// unlike the refusal of a wrong class.
	const std::string junkErrorL = egm_vtkErrorOf( [ & ] { read( moduleL, junkL ); } );
	EXPECT_EQ( junkErrorL.rfind( "vtk_Error Error in " + kModuleReadSig + ":\nReading memory buffer\nert_Error ", 0 ), 0u ) << junkErrorL;
}

// A retired relator is reported as a plain ert_Error rather than a vtk_Error, so callers that
// catch vtk_Error alone will not see it.
TEST_F( ModuleTest, RelatorsOfRetiredModelsLeaveAsLibraryErrors )
{
	struct Case
	{
		std::string blob;
		const char* model;
	};
	const Case casesL[] = { { egm_textBlob( egm_RetiredRelator100() ), "RELstd_100" }, { egm_binaryBlob( egm_RetiredRelator101() ), "RELstd_101" } };
	for( const Case& cL : casesL )
	{
		vtk_Relator relatorL;
		std::string caughtL = "(nothing)";
		try
		{
			relatorL.read( cL.blob.data(), uint32( cL.blob.size() ) );
		}
		catch( const ert_Error& errorA )
		{
			caughtL = errorA.message();
		}
		catch( const vtk_Error& errorA )
		{
			// The extra prefix makes the comparison below fail if the error arrives as the other
			// type.
			caughtL = std::string( "vtk_Error: " ) + errorA.what();
		}
		EXPECT_EQ( caughtL, "ert_Error " + kRelatorReadSig + ":\nSince SDK version 1.5.2 " + cL.model + " must be replaced by " + "RELstd_102!\n" );
		// The relator stays in the wrapper even though read threw, so isLoaded alone does not tell
		// that the read succeeded.
		EXPECT_TRUE( relatorL.isLoaded() );
	}
}

TEST_F( ModuleTest, ColourModulesAskForAColourImage )
{
	vtk_GeneralModule moduleL;
	read( moduleL, egm_textBlob( finder( 1, true ) ) );
	// Twelve bytes serve both calls: 2 x 2 grey pixels need 4, and 2 x 2 RGB pixels need 2 * 2 * 3
	// = 12.
	const uint8 pixelsL[ 12 ] = {};
	vtk_DCR dcrL;
	dcrL.putImage( pixelsL, 2, 2, vtk_GRAY_BYTE );
	const std::string errorL = egm_vtkErrorOf( [ & ] { dcrL >> moduleL; } );
	const std::string headL = "vtk_Error void vtk_GeneralModule::in( const vtk_DCR& dcrA ) const:\n"
	                          "This module requires a color image.\nUse function vtk_DCR::readImage or vtk_DCR::putImage with type vtk_RGB_BYTE.\n"
	                          "If your original image is monochrome, pass same values as RGB.\n\nOriginal Error: ert_Error ";
	EXPECT_EQ( errorL.rfind( headL, 0 ), 0u ) << errorL;
	EXPECT_NE( errorL.find( "Color image required." ), std::string::npos );

	// The same carrier and module work once the image is colour, so the refused run leaves nothing
	// behind that blocks the next one.
	dcrL.putImage( pixelsL, 2, 2, vtk_RGB_BYTE );
	dcrL >> moduleL;
	EXPECT_TRUE( moduleL.out().approved() );
}

// Copying a wrapper copies the module behind it. If two wrappers shared one module, a run or
// command on one would show in the other.
TEST_F( ModuleTest, CopiesOwnTheirModule )
{
	vtk_GeneralModule bL;
	read( bL, egm_textBlob( finder( 2 ) ) );
	vtk_GeneralModule aL;
	aL = bL;
	const vtk_GeneralModule cL( bL );
	ASSERT_TRUE( aL.isLoaded() );
	EXPECT_NE( &aL.module(), &bL.module() );
	vtk_DCR dcrL;
	// The carrier is approved by hand and has no image, which is enough because this module does
	// not ask for colour.
	dcrL.approved( true );
	dcrL >> aL;
	EXPECT_EQ( faceModule( aL ).runsE, 1 );
	EXPECT_EQ( faceModule( bL ).runsE, 0 );
	EXPECT_EQ( faceModule( cL ).facesE, 2 );
	const float qualityL = 0.1f;
	aL.execute( "set quality", &qualityL );
	EXPECT_EQ( faceModule( bL ).qualityE, 0.5f );
	// Assigning through a reference to itself must not lose the module, and the quality of 0.1 set
	// above proves that it survived.
	const auto& selfL = aL;
	aL = selfL;
	EXPECT_EQ( faceModule( aL ).qualityE, 0.1f );
	// Assigning an empty wrapper unloads the target.
	aL = vtk_GeneralModule();
	EXPECT_FALSE( aL.isLoaded() );

	vtk_Relator rL;
	const std::string blobL = egm_textBlob( egm_Relator() );
	rL.read( blobL.data(), uint32( blobL.size() ) );
	vtk_Relator sL;
	sL = rL;
	EXPECT_TRUE( sL.isLoaded() );
	EXPECT_NE( &sL.relator(), &rL.relator() );
}

// A new module may replace the old one after it has been read completely. The held module has 4
// faces and the cut blob comes from one with 1, so a partial overwrite would show in the count.
TEST_F( ModuleTest, AFailedReadKeepsWhatTheWrapperHeld )
{
	vtk_GeneralModule moduleL;
	read( moduleL, egm_textBlob( finder( 4 ) ) );
	const std::string badL = egm_textBlob( finder( 1 ) ).substr( 0, 30 );
	EXPECT_NE( egm_vtkErrorOf( [ & ] { read( moduleL, badL ); } ), "(no vtk_Error)" );
	EXPECT_NE( egm_vtkErrorOf( [ & ] { read( moduleL, egm_textBlob( egm_Relator() ) ); } ), "(no vtk_Error)" );
	ASSERT_TRUE( moduleL.isLoaded() );
	EXPECT_EQ( faceModule( moduleL ).facesE, 4 );
	vtk_DCR dcrL;
	dcrL.approved( true );
	dcrL >> moduleL;
	EXPECT_TRUE( moduleL.out().approved() );
}

TEST_F( ModuleTest, DamagedBlobsFailAsToolkitErrors )
{
	// every cut and, in the binary form, every changed byte either reads or fails as a vtk_Error
	for( const std::string& blobL : { egm_textBlob( finder( 2 ) ), egm_binaryBlob( finder( 2 ) ), egm_binaryBlob( egm_Relator() ) } )
	{
		// A blob of n bytes gives 4 * n damaged ones: n cuts, from empty to one byte short, and
		// three changes of each byte.
		std::vector< std::string > damagedL;
		for( size_t nL = 0; nL < blobL.size(); nL++ ) damagedL.push_back( blobL.substr( 0, nL ) );
		for( size_t iL = 0; iL < blobL.size(); iL++ )
		{
			// These masks flip the lowest bit, the highest bit and all bits of the byte.
			for( uint8 flipL : { uint8( 0x01 ), uint8( 0x80 ), uint8( 0xFF ) } )
			{
				std::string sL = blobL;
				sL[ iL ] = char( uint8( sL[ iL ] ) ^ flipL );
				damagedL.push_back( sL );
			}
		}
		int32 readL = 0;
		for( const std::string& sL : damagedL )
		{
			vtk_GeneralModule moduleL;
			vtk_Relator relatorL;
			try
			{
				read( moduleL, sL );
				readL++;
				// A damaged blob that still reads must also run without a foreign exception. A
				// changed colour flag, for example, makes the module refuse this carrier, which
				// has no image.
				const vtk_DCR dcrL;
				dcrL >> moduleL;
				moduleL.out();
			}
			catch( const vtk_Error& )
			{
			}
			catch( ... )
			{
				ADD_FAILURE() << "module blob of " << sL.size() << " bytes: " << ::testing::PrintToString( sL );
			}
			// The relator gets its own try block, so it is tested even when the module read above
			// has thrown.
			try
			{
				relatorL.read( sL.data(), uint32( sL.size() ) );
			}
			catch( const vtk_Error& )
			{
			}
			catch( const ert_Error& errorA )
			{
				// a class id changed into one of the retired relators
				EXPECT_NE( std::string( errorA.message() ).find( "must be replaced by RELstd_102" ), std::string::npos ) << errorA.message();
			}
		}
		// At least one damaged blob must be refused, otherwise the loop would pass without having
		// met an error.
		EXPECT_LT( readL, int32( damagedL.size() ) );
	}
}
