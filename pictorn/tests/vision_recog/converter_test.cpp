// Converter modules: the cue each option makes, the cue mapper, the template id, the retired
// forms and the stream forms with their version ladder.

#include <cmath>
#include <string>
#include <vector>

#include "ebs_Collections.h"
#include "ebs_Scalars.h"
#include "egc_HomCueArr.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "epi_CommonDCR.h"
#include "evc_CueArr.h"
#include "evc_FloatCue.h"
#include "ets_Alts.h"
#include "recog_fakes.h"
#include "vfr_Converters.h"
#include "vfr_Init.h"
#include "vfs_Projectors.h"
#include "recog_graph.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class ConverterTest : public testing::Test
	{
	protected:
		void SetUp() override { rft_init(); }
	};

	egp_SpatialGraph faceGraph() { return rft_graph( { { 0, { 40, 50 } }, { 1, { 80, 50 } }, { 2, { 60, 90 } } } ); }

	/** a textured 128 x 128 face carrier with image id 11 */
	epi_CommonDCR frame( bool withIdA = true )
	{
		// The generator restarts from 7 on each call, so every frame() has the same pixels,
		// between 40 and 209. Tests that compare results from separate frames depend on this.
		eim_ByteImage iL( 128, 128, true );
		uint32 sL = 7;
		for( int32 kL = 0; kL < 128 * 128; kL++ )
		{
			sL = sL * 1103515245u + 12345u;
			iL.data()[ kL ] = uint8( 40 + ( sL >> 16 ) % 170u );
		}
		epi_CommonDCR cL;
		iL >> cL;
		cL.set( epi_MAIN_SPATIAL_GRAPH, faceGraph() );
		// Without an id the entry is removed explicitly, so that the converter has none to find.
		if( withIdA ) cL.imageID( 11 );
		else cL.remove( epi_IMAGE_ID );
		cL.approved( true );
		return cL;
	}

	// The carrier stores an id cue whose collection reference holds the cue itself; both layers
	// are unwrapped here. A wrong id marks the test as failed but lets it go on. The casts are
	// unchecked, so a carrier without that structure must not be passed.
	const evc_Cue& visualCue( const epi_CommonDCR& cA, int32 idA = 11 )
	{
		const evc_IdCue& idL = static_cast< const evc_IdCue& >( cA.get( epi_MAIN_VISUAL_CUE ) );
		EXPECT_EQ( idL.idE, idA );
		return static_cast< const evc_Cue& >( *idL.cueCollectionRefE.ptr() );
	}

	// The converters look their settings up by key: in these tests 3 gives the fermi factor and 4
	// a part of the template id. Each entry is dereferenced, so an empty reference is not allowed.
	ebs_ObjectSet mapper( std::initializer_list< std::pair< int32, ebs_ObjectRef > > entriesA )
	{
		ebs_ObjectSet sL;
		for( const auto& eL : entriesA ) sL.set( eL.first, *eL.second.ptr() );
		return sL;
	}

	/** the advanced converter around a creator answering ( 3, 4 ) with confidence 0.7 */
	void advanced( vfr_AdvancedConverter& mA )
	{
		mA.creatorE = rft_FixedCreator( { 3, 4 }, 0.7f );
		mA.cueBitsE = 32;
		mA.cueFormatIdE = 0x21;
	}

	vfr_Converter gaborConverter()
	{
		vfr_Converter mL;
		// The node distances are those of faceGraph(), 40 across and 40 down, so fitting the face
		// to this graph needs neither scaling nor rotation.
		mL.refGraphE = rft_graph( { { 0, { 0, 0 } }, { 1, { 40, 0 } }, { 2, { 20, 40 } } } );
		mL.workWidthE = 96;
		mL.centerGraphE = true;
		// The first two numbers give 2 x 4 = 8 wave vectors per node, which the tests use to work
		// out cue sizes.
		mL.gaborParamE.init( 2, 4, M_PI / 2, 1 / std::sqrt( 2.0 ), 2 * M_PI, 1.0 );
		return mL;
	}
}

TEST_F( ConverterTest, AdvancedConverterCueFollowsItsOptions )
{
	struct Case
	{
		const char* name;
		// -1 stands for not set. A value set on the converter wins over the mapper, and the mapper
		// wins over the default: with key 3 holding 7, a factor of 2.5 stays 2.5, while -1 becomes
		// 7. With neither, the factor is 4.
		float fermiCenter, fermiFactor;
		// -1, or a size beyond the two values of the vector, leaves it whole.
		int32 outDim;
		bool normalize;
		bool mapperFactor;
		float expCenter, expFactor;
		// The last case shows the order of the steps: cutting ( 3, 4 ) to ( 3 ) and then
		// normalising gives 1. The other way round, 0.6 would be left.
		std::vector< float > vec;
	} casesL[] = {
		{ "defaults", -1.0f, -1.0f, -1, true, false, 0.0f, 4.0f, { 0.6f, 0.8f } },
		{ "parameters override", 0.3f, 2.5f, -1, true, true, 0.3f, 2.5f, { 0.6f, 0.8f } },
		{ "mapper sets the factor", -1.0f, -1.0f, -1, true, true, 0.0f, 7.0f, { 0.6f, 0.8f } },
		{ "out dim larger: nothing cut", -1.0f, -1.0f, 10, false, false, 0.0f, 4.0f, { 3.0f, 4.0f } },
		{ "out dim cuts before normalising", -1.0f, -1.0f, 1, true, false, 0.0f, 4.0f, { 1.0f } },
	};
	for( const Case& cL : casesL )
	{
		vfr_AdvancedConverter mL;
		advanced( mL );
		mL.fermiCenterE = cL.fermiCenter;
		mL.fermiFactorE = cL.fermiFactor;
		mL.outDimE = cL.outDim;
		mL.normalizeVecE = cL.normalize;
		if( cL.mapperFactor ) mL.cueMapperRefE = mapper( { { 3, ebs_ObjectRef( ebs_FloatObj( 7.0f ) ) } } );
		epi_CommonDCR inL = frame();
		const epi_CommonDCR outL = mL.in( inL ).out();
		const evc_Cue& cueL = visualCue( outL );
		// The class has to be confirmed before the cast below, which does not check it.
		ASSERT_TRUE( cueL.isKindOf( evc_FloatCue().classId() ) ) << cL.name;
		const evc_FloatCue& fL = static_cast< const evc_FloatCue& >( cueL );
		EXPECT_EQ( fL.formatIdE, 0x21 ) << cL.name;
		EXPECT_FLOAT_EQ( fL.fermiCenterE, cL.expCenter ) << cL.name;
		EXPECT_FLOAT_EQ( fL.fermiFactorE, cL.expFactor ) << cL.name;
		ASSERT_EQ( fL.vecE.size(), int32( cL.vec.size() ) ) << cL.name;
		for( int32 iL = 0; iL < fL.vecE.size(); iL++ ) EXPECT_NEAR( fL.vecE[ iL ], cL.vec[ size_t( iL ) ], 1e-6 ) << cL.name;
		EXPECT_TRUE( outL.approved() );
		EXPECT_NE( outL.confidence(), 0.7f ) << "the confidence is set only when asked";
	}
}

TEST_F( ConverterTest, AdvancedConverterObjectAndCompactCuesAndConfidence )
{
	vfr_AdvancedConverter mL;
	advanced( mL );
	// The object cue carries a set: object 0 is the normalised vector and object 1 its former
	// length, sqrt( 9 + 16 ) = 5.
	mL.createObjectCueE = true;
	mL.setConfidenceE = true;
	epi_CommonDCR outL = mL.in( frame() ).out();
	EXPECT_FLOAT_EQ( outL.confidence(), 0.7f );
	const evc_ObjectCue& oL = static_cast< const evc_ObjectCue& >( visualCue( outL ) );
	const ebs_ObjectSet& setL = static_cast< const ebs_ObjectSet& >( *oL.objRefE.ptr() );
	const ets_FloatVec& vL = static_cast< const ets_FloatVec& >( setL.object( 0 ) );
	ASSERT_EQ( vL.size(), 2 );
	EXPECT_NEAR( vL[ 1 ], 0.8f, 1e-6 );
	EXPECT_FLOAT_EQ( static_cast< const ebs_FloatObj& >( setL.object( 1 ) ).valueE, 5.0f ) << "length before normalising";

	// With 8 bits the set stays, but its vector is stored in compact form. The references taken
	// above belong to the previous result and are not used once outL has been replaced.
	mL.cueBitsE = 8;
	outL = mL.in( frame() ).out();
	const evc_ObjectCue& o8L = static_cast< const evc_ObjectCue& >( visualCue( outL ) );
	EXPECT_TRUE( static_cast< const ebs_ObjectSet& >( *o8L.objRefE.ptr() ).object( 0 ).isKindOf( ets_CompactVec().classId() ) );

	mL.createObjectCueE = false;
	outL = mL.in( frame() ).out();
	const evc_Cue& cL = visualCue( outL );
	ASSERT_TRUE( cL.isKindOf( evc_CompactCue().classId() ) );
	// The format id has to survive the step to the compact form.
	EXPECT_EQ( cL.formatId(), 0x21 );
}

TEST_F( ConverterTest, AdvancedConverterFailuresArriveThroughTheModule )
{
	// epi_Module::in() catches the failure of inProcess() and puts its own signature and the
	// module name in front, so the full text checks both layers.
	const std::string leadL = "const epi_Module& epi_Module::in( const epi_CommonDCR& commonDCRA ) const: In module 'vfr_AdvancedConverter':\n-> ert_Error ";
	// the retired confidence cue fails after the visual cue was stored
	vfr_AdvancedConverter confL;
	advanced( confL );
	confL.createConfCueE = true;
	epi_CommonDCR inL = frame();
	EXPECT_EQ( errorOf( [ & ] { confL.in( inL ); } ),
	           "ert_Error " + leadL + "void vfr_AdvancedConverter::inProcess() const:\ncreateConfCueE no longer suppported" );
	// The visual cue is still in the module's carrier after the error, which fixes the order: the
	// cue is stored first, then the retired option is refused.
	EXPECT_TRUE( confL.commonDCR().contains( epi_MAIN_VISUAL_CUE ) );

	vfr_AdvancedConverter noneL;
	EXPECT_NE( errorOf( [ & ] { noneL.in( frame() ); } ).find( leadL + "void vfr_AdvancedConverter::inProcess() const:\nwrong or missing feature vector creator" ), std::string::npos );
	vfr_AdvancedConverter wrongL;
	advanced( wrongL );
	// A mapper must be an ebs_ObjectSet; another class is refused instead of being ignored.
	wrongL.cueMapperRefE = ebs_FloatObj( 1.0f );
	EXPECT_NE( errorOf( [ & ] { wrongL.in( frame() ); } ).find( ":\nWrong cue mapper" ), std::string::npos );
	vfr_AdvancedConverter noIdL;
	advanced( noIdL );
	EXPECT_NE( errorOf( [ & ] { noIdL.in( frame( false ) ); } ).find( "no image id information found" ), std::string::npos );
}

TEST_F( ConverterTest, TemplateIdComesFromOverlayAndMapperKeyFour )
{
	// The overlay 0x100 and the 3 under key 4 combine to 0x103. Without key 4 the overlay stands
	// alone, and an entry under another key does not affect the id.
	struct Case
	{
		bool key4;
		int32 expected;
	} casesL[] = { { true, 0x103 }, { false, 0x100 } };
	for( const Case& cL : casesL )
	{
		vfr_Converter mL;
		mL.cueFormatIdOverlayE = 0x100;
		mL.cueMapperRefE = cL.key4 ? mapper( { { 4, ebs_ObjectRef( ebs_IntObj( 3 ) ) } } ) : mapper( { { 2, ebs_ObjectRef( ebs_FloatObj( 0.5f ) ) } } );
		EXPECT_TRUE( mL.canExecute( "get template id" ) );
		// The command has two forms: with a plain pointer it answers the address of an int32, with
		// an object list an ebs_IntObj. Both must agree.
		EXPECT_EQ( *static_cast< int32* >( mL.execute( "get template id", nullptr ) ), cL.expected );
		const ebs_ObjectPtr pL = mL.execute( "get template id", ebs_ObjectList() );
		EXPECT_EQ( static_cast< const ebs_IntObj& >( *pL ).valueE, cL.expected );
	}
	vfr_AdvancedConverter aL;
	aL.cueFormatIdE = 0x42;
	// This converter has no overlay in the test; its format id is itself the template id.
	EXPECT_EQ( *static_cast< int32* >( aL.execute( "get template id", nullptr ) ), 0x42 );
	EXPECT_FALSE( aL.canExecute( "reset" ) );
	EXPECT_NE( errorOf( [ & ] { aL.execute( "reset", nullptr ); } ).find( "no function matches command 'reset'" ), std::string::npos );
}

TEST_F( ConverterTest, GaborConverterMakesTheCueItsFlagsAsk )
{
	const vfr_Converter baseL = gaborConverter();
	const int32 nL = 3 * 8; // nodes x wave vectors
	struct Case
	{
		// With both flags set only the magnitudes are made. The complex form stores a real and an
		// imaginary part per wave vector, hence twice the size. With neither flag the jets
		// themselves become the cue.
		bool abs, cpl;
		bool jets;
		int32 size;
	} casesL[] = {
		{ true, true, false, nL }, // the magnitude cue wins
		{ false, true, false, 2 * nL },
		{ false, false, true, nL },
	};
	for( const Case& cL : casesL )
	{
		vfr_Converter mL( baseL );
		mL.createAbsFloatCueE = cL.abs;
		mL.createCplFloatCueE = cL.cpl;
		const epi_CommonDCR outL = mL.in( frame() ).out();
		const evc_Cue& cueL = visualCue( outL );
		if( cL.jets )
		{
			ASSERT_TRUE( cueL.isKindOf( egc_APhHomCueArr().classId() ) );
			EXPECT_EQ( static_cast< const egc_APhHomCueArr& >( cueL ).valueArr().size(), cL.size );
			// The checks below concern float cues; the jet array has no vecE to test.
			continue;
		}
		ASSERT_TRUE( cueL.isKindOf( evc_FloatCue().classId() ) );
		const evc_FloatCue& fL = static_cast< const evc_FloatCue& >( cueL );
		ASSERT_EQ( fL.vecE.size(), cL.size );
		double sL = 0.0, minL = 1.0;
		for( int32 iL = 0; iL < fL.vecE.size(); iL++ )
		{
			sL += double( fL.vecE[ iL ] ) * fL.vecE[ iL ];
			minL = std::min( minL, double( fL.vecE[ iL ] ) );
		}
		EXPECT_NEAR( sL, 1.0, 1e-5 );
		EXPECT_EQ( fL.fermiFactorE, 20.0f ) << "construction default";
		// The sign tells the two forms apart: magnitudes cannot be negative, whereas real and
		// imaginary parts of a textured image take both signs.
		if( cL.abs ) EXPECT_GE( minL, 0.0 ) << "magnitudes";
		else EXPECT_LT( minL, 0.0 ) << "real and imaginary parts";
	}
}

namespace
{
	/** an image projector on a sideA x sideA patch keeping its normalised pixels, or passing them
	 *  through a few fixed rows when rowsA > 0 */
	vfs_ImageProjector patchProjector( int32 sideA, int32 rowsA )
	{
		vfs_ImageProjector pL;
		pL.widthE = sideA;
		pL.heightE = sideA;
		// The nodes are laid out for a 16 x 16 patch and scaled with the side, so an 8 x 8 patch
		// shows the same part of the face at half the resolution.
		const float sL = float( sideA ) / 16.0f;
		pL.graphE = rft_graph( { { 0, { 2 * sL, 3 * sL } }, { 1, { 14 * sL, 3 * sL } }, { 2, { 8 * sL, 14 * sL } } } );
		if( rowsA == 0 )
		{
			// An identity matrix with a zero offset passes the values through unchanged: a 16 x 16
			// patch gives 256 of them.
			ets_FloatAlt keepL;
			keepL.mat.toIdentity( sideA * sideA );
			keepL.vec.size( sideA * sideA );
			keepL.vec.fill( 0.0f );
			pL.vectorMapE = keepL;
			return pL;
		}
		// The output still has one value per pixel, not one per row: the 8 x 8 patch with 5 rows
		// is expected to add 64 values to the cue.
		vfs_Projector rowsL;
		rowsL.altE.size( sideA * sideA, rowsA );
		for( int32 rL = 0; rL < rowsA; rL++ )
			for( int32 kL = 0; kL < sideA * sideA; kL++ ) rowsL.altE[ rL ][ kL ] = std::sin( 0.37f * float( kL * ( rL + 1 ) ) );
		pL.vectorMapE = rowsL;
		return pL;
	}

	// Length of the elements from fromA up to, but not including, toA.
	double norm( const ets_FloatVec& vA, int32 fromA, int32 toA )
	{
		double sL = 0.0;
		for( int32 iL = fromA; iL < toA; iL++ ) sL += double( vA[ iL ] ) * vA[ iL ];
		return std::sqrt( sL );
	}
}

TEST_F( ConverterTest, GaborConverterAppendsItsImageProjectorVectors )
{
	// the reference graph is the face graph moved by whole pixels: the working image is the frame
	// shifted, so a projector sees the same patch in the frame at the face graph
	vfr_Converter baseL = gaborConverter();
	// Each node is the face node moved by ( -12, -15 ). Centring is switched off below because it
	// could move the graph again and break the whole-pixel shift.
	baseL.refGraphE = rft_graph( { { 0, { 28, 35 } }, { 1, { 68, 35 } }, { 2, { 48, 75 } } } );
	baseL.centerGraphE = false;
	baseL.createAbsFloatCueE = true;
	const int32 nL = 3 * 8;
	const ets_FloatVec plainL = static_cast< const evc_FloatCue& >( visualCue( vfr_Converter( baseL ).in( frame() ).out() ) ).vecE;
	ASSERT_EQ( plainL.size(), nL );
	// the jet magnitudes before normalisation
	vfr_Converter jetsModL( baseL );
	// The magnitude cue is already normalised, so the jets are fetched to recover the original
	// squared length, magL, which decides how much weight the appended parts get.
	jetsModL.createAbsFloatCueE = false;
	const egc_APhHomCueArr& jetsL = static_cast< const egc_APhHomCueArr& >( visualCue( jetsModL.in( frame() ).out() ) );
	double magL = 0.0;
	for( int32 iL = 0; iL < nL; iL++ ) magL += double( jetsL.valueArr()[ iL ].abs ) * jetsL.valueArr()[ iL ].abs;

	epi_CommonDCR faceL = frame();
	const eim_ByteImage& imageL = static_cast< const eim_ByteImage& >( faceL.image( epi_MAIN_BYTE_IMAGE ) );
	const vfs_ImageProjector keepL = patchProjector( 16, 0 ), rowsL = patchProjector( 8, 5 );
	ets_FloatVec keepVecL, rowsVecL;
	keepL.project( imageL, faceGraph(), keepVecL );
	rowsL.project( imageL, faceGraph(), rowsVecL );
	// The converter appends each projector's output as a unit vector, so the reference vectors
	// need the same treatment.
	keepVecL.normalize();
	rowsVecL.normalize();

	ebs_ObjectList bothL;
	bothL.append( keepL );
	// Placed in the middle to show that an unsuitable element neither stops the collection nor
	// leaves a gap in the cue.
	bothL.append( ebs_IntObj( 4 ) ); // not a projector: gives nothing
	bothL.append( rowsL );
	const struct Case
	{
		const char* what;
		ebs_ObjectRef projectors;
		// The limit applies to the joined projector values, not to each projector: 10 leaves the
		// first 10 values of the first one and nothing of the second. -1 means no limit.
		int32 subDim;
		std::vector< std::pair< const ets_FloatVec*, int32 > > parts; // expected tail parts and their lengths
	} casesL[] = {
		{ "one projector", ebs_ObjectRef( keepL ), -1, { { &keepVecL, 256 } } },
		{ "a collection in order", ebs_ObjectRef( bothL ), -1, { { &keepVecL, 256 }, { &rowsVecL, 64 } } },
		{ "cut to the first values", ebs_ObjectRef( bothL ), 10, { { &keepVecL, 10 } } },
		{ "another class", ebs_ObjectRef( ets_FloatAlt() ), -1, {} },
	};
	for( const Case& cL : casesL )
	{
		vfr_Converter mL( baseL );
		mL.imageProjectorRefE = cL.projectors;
		mL.ipjSubDimE = cL.subDim;
		const ets_FloatVec vL = static_cast< const evc_FloatCue& >( visualCue( mL.in( frame() ).out() ) ).vecE;
		int32 tailL = 0;
		for( const auto& pL : cL.parts ) tailL += pL.second;
		ASSERT_EQ( vL.size(), nL + tailL ) << cL.what;
		EXPECT_NEAR( norm( vL, 0, vL.size() ), 1.0, 1e-5 ) << cL.what;
		// the magnitudes keep their direction; each unit projector part weighs as one magnitude unit
		const double headL = norm( vL, 0, nL );
		for( int32 iL = 0; iL < nL; iL++ ) EXPECT_NEAR( vL[ iL ] / headL, plainL[ iL ], 1e-5 ) << cL.what;
		// Squared length of the whole tail. Each complete unit part adds 1. In the cut case the
		// sum reduces to the squared length of the first 10 values, as 1 - ( 1 - n * n ) = n * n.
		// Without parts it is 0.
		const double partsL = double( cL.parts.size() ) - ( cL.subDim == -1 ? 0.0 : 1.0 - std::pow( norm( keepVecL, 0, cL.subDim ), 2.0 ) );
		// The final normalisation divides everything by sqrt( magL + partsL ), so the magnitudes
		// keep this share of the squared length. With no tail the share is 1.
		EXPECT_NEAR( headL * headL, magL / ( magL + partsL ), 1e-3 ) << cL.what;
		int32 atL = nL;
		for( const auto& pL : cL.parts )
		{
			// Dividing by headL and multiplying by sqrt( magL ) undoes the common scaling, which
			// leaves the unit projector vector for comparison.
			for( int32 kL = 0; kL < pL.second; kL++ ) EXPECT_NEAR( vL[ atL + kL ] / headL * std::sqrt( magL ), ( *pL.first )[ kL ], 0.02 ) << cL.what << " at " << kL;
			atL += pL.second;
		}
	}
}

TEST_F( ConverterTest, GaborConverterMapperTruncatesQuantisesAndRefusesRetiredForms )
{
	vfr_Converter mL = gaborConverter();
	mL.createAbsFloatCueE = true;
	// Cuts the 24 magnitudes to the first 5.
	mL.subSpaceDimE = 5;
	mL.cueFormatIdOverlayE = 0x100;
	// Key 3 replaces the default factor of 20 by 9, and key 4 turns the overlay into 0x103.
	mL.cueMapperRefE = mapper( { { 3, ebs_ObjectRef( ebs_FloatObj( 9.0f ) ) }, { 4, ebs_ObjectRef( ebs_IntObj( 3 ) ) } } );
	epi_CommonDCR outL = mL.in( frame() ).out();
	const evc_FloatCue& fL = static_cast< const evc_FloatCue& >( visualCue( outL ) );
	EXPECT_EQ( fL.vecE.size(), 5 );
	EXPECT_EQ( fL.formatIdE, 0x103 );
	EXPECT_EQ( fL.fermiFactorE, 9.0f );

	mL.cueBitsE = 6;
	outL = mL.in( frame() ).out();
	EXPECT_TRUE( visualCue( outL ).isKindOf( evc_CompactCue().classId() ) );

	// The value under key 9 selects the retired form: 2 leads to createCscCue and 1 to
	// createCpsCue. Each must fail under its own name instead of falling back to another cue.
	for( int32 formL : { 2, 1 } )
	{
		vfr_Converter rL = gaborConverter();
		rL.createAbsFloatCueE = true;
		rL.cueMapperRefE = mapper( { { 8, ebs_ObjectRef( ebs_IntObj( 0 ) ) }, { 9, ebs_ObjectRef( ebs_IntObj( formL ) ) } } );
		const std::string eL = errorOf( [ & ] { rL.in( frame() ); } );
		EXPECT_NE( eL.find( formL == 2 ? "createCscCue" : "createCpsCue" ), std::string::npos ) << eL;
		EXPECT_NE( eL.find( ":\nfunction is no longer supported" ), std::string::npos ) << eL;
	}
	vfr_Converter wrongL = gaborConverter();
	wrongL.createAbsFloatCueE = true;
	wrongL.cueMapperRefE = ebs_IntObj( 1 );
	EXPECT_NE( errorOf( [ & ] { wrongL.in( frame() ); } ).find( "void vfr_Converter::inProcess() const:\nWrong cue mapper" ), std::string::npos );
	vfr_Converter noRefL = gaborConverter();
	noRefL.refGraphE = ebs_ObjectRef();
	EXPECT_NE( errorOf( [ & ] { noRefL.in( frame() ); } ).find( "reference graph is missing" ), std::string::npos );
}

TEST_F( ConverterTest, StreamFormsRoundTripAndOlderConverterStreamsStopEarly )
{
	vfr_Converter cL = gaborConverter();
	// The settings differ from the defaults checked further down, so a field lost in the stream
	// would show.
	cL.subSpaceDimE = 12;
	cL.cueBitsE = 8;
	cL.cueFormatIdOverlayE = 0x100;
	cL.cueMapperRefE = mapper( { { 4, ebs_ObjectRef( ebs_IntObj( 3 ) ) } } );
	cL.ipjSubDimE = 4;
	vfr_AdvancedConverter aL;
	advanced( aL );
	aL.fermiFactorE = 3.0f;
	aL.createObjectCueE = true;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( cL, tL );
		// Comparing the rewritten text covers every field that is stored, without naming them one
		// by one.
		EXPECT_EQ( toText( fromData< vfr_Converter >( dataL, tL ), tL ), dataL );
		const std::string advL = toText( aL, tL );
		const vfr_AdvancedConverter backL = fromData< vfr_AdvancedConverter >( advL, tL );
		EXPECT_EQ( toText( backL, tL ), advL );
		EXPECT_TRUE( backL.createObjectCueE );
	}
	// a 1.02 stream ends after "sub space dim ="
	std::string textL = toText( cL );
	// The first match is taken as the version of the converter itself, which stands ahead of its
	// contents.
	const size_t vL = textL.find( "1.09" );
	ASSERT_NE( vL, std::string::npos );
	textL.replace( vL, 4, "1.02" );
	const size_t endL = textL.find( '\n', textL.find( "sub space dim =" ) );
	// Cutting from the line end on removes the later fields, so a reader that went beyond the 1.02
	// form would run out of data.
	textL.erase( endL );
	// This line comes before the cut and has to be taken out separately, since a 1.02 reader does
	// not expect it.
	const size_t lmL = textL.find( "lm ref =" ); // from 1.08 on
	textL.erase( lmL, textL.find( '\n', lmL ) + 1 - lmL );
	const vfr_Converter oldL = fromData< vfr_Converter >( textL );
	EXPECT_EQ( oldL.subSpaceDimE, 12 );
	// The fields behind the cut keep their construction defaults, although cL had written 8 bits,
	// an overlay of 0x100 and a mapper. The work width precedes the cut and is read.
	EXPECT_EQ( oldL.cueBitsE, 32 );
	EXPECT_EQ( oldL.cueFormatIdOverlayE, 0 );
	EXPECT_TRUE( oldL.cueMapperRefE.isEmpty() );
	EXPECT_EQ( oldL.workWidthE, 96 );
	// a work width beyond any plausible setting is refused
	std::string wideL = toText( cL );
	const size_t wL = wideL.find( "work width =" );
	// Only the text up to the line end is replaced, so the following fields stay readable and the
	// range check is what fails.
	wideL.replace( wL, wideL.find( '\n', wL ) - wL, "work width = 90000" );
	EXPECT_NE( errorOf( [ & ] { fromData< vfr_Converter >( wideL ); } ).find( "out of range (1 ... 4096)" ), std::string::npos );
}
