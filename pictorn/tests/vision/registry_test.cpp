/*
 * Checks the registry that ties class names, numeric ids, base classes and factories together.
 * Libraries sit in one of two branches and register a table of classes; lookups go from branch to
 * library to class, and streams use the same ids. Most tests call initAll() first and then query
 * the result or provoke an error and compare its full text. The last ones look at initialisation
 * itself, for one library, for several threads and for each library alone, and depend on what has
 * run before them in the process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include "ebs_ClassId.h"
#include "ebs_Object.h"
#include "esm_MemStream.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using vision_test::bytes;
using vision_test::errorOf;

namespace
{
	// Keeps the bytes together with the stream that reads them, so a case can be built from a
	// temporary string.
	struct BinIn
	{
		explicit BinIn( const std::string& dataA ) : dataE( dataA ), inE( dataE.data(), int64( dataE.size() ), esm_IO_BINARY ) {}
		// Has to stand before inE: members are initialised in the order of declaration, and the
		// stream is built on this string's data.
		std::string dataE;
		esm_InMemStream inE;
	};

	// The first letter selects the branch, 'e' for 0 and any other for 1, and the rest is the
	// library's tag: "vcf" is looked up as "cf" in branch 1.
	bool registered( const char* prefixA )
	{
		const ebs_BranchId& bL = ebs_branchId( prefixA[ 0 ] == 'e' ? 0 : 1 );
		// The array is tested first because a branch that has not been registered has no libraries
		// to search. A library counts as registered once it points back to its branch.
		return bL.libIdArrE != nullptr && bL.libId( prefixA + 1 ).branchIdPtrE != nullptr;
	}
}

TEST( Registry, LookupsByNameAndNumber )
{
	vision_test::initAll();
	EXPECT_EQ( ebs_classId( "ets_FloatVec" ).idE, 0x1014u );
	EXPECT_STREQ( ebs_classId( 0x1014u ).nameE, "ets_FloatVec" );
	// An id is the branch shifted by 22 bits, the library by 12 and the class position: 1, 39 and
	// 16 give 0x400000 + 0x27000 + 0x10 = 0x427010.
	EXPECT_STREQ( ebs_classId( 1u, 39u, 16u ).nameE, "vcf_PrecisionDetector" );
	EXPECT_EQ( ebs_classId( "vcf_PrecisionDetector" ).idE, 0x427010u );
	EXPECT_EQ( ebs_classId( "eim_ByteImage" ).idE, 0x4005u );

	// Ids that name no usable class, among them the placeholder at position 0 of a library, a
	// branch past the highest, 14, a library past the vision branch's last, 50 ( 0x33 is 51 ), and
	// 0x1034, one past the valid 0x1033.
	for( uint32 idL : { 0u, 0x400000u, ( 15u << 22 ) | 1u, 0x5001u, 0x1034u, 0x433001u } )
		EXPECT_FALSE( ebs_isClassId( idL ) ) << std::hex << idL;
	EXPECT_TRUE( ebs_isClassId( 0x1033u ) );

	uint32 idL = 0;
	// A placeholder's name is not a class name to this function, though ebs_classId() still finds
	// the entry, as the checks on its id below show.
	EXPECT_FALSE( ebs_isClassName( "ebs_NoClass", &idL ) );
	EXPECT_FALSE( ebs_isClassName( "eim_NoClass", &idL ) );
	EXPECT_FALSE( ebs_isClassName( "", &idL ) );
	EXPECT_TRUE( ebs_isClassName( "egr_BitmapObj", &idL ) );
	EXPECT_EQ( idL, 0x200Au );
	EXPECT_EQ( &ebs_classId( "ebs_NoClass" ), &ebs_classId( 0u ) );
	EXPECT_EQ( ebs_classId( "eim_NoClass" ).idE, 0x4000u );
	// Within a library the name of a removed slot can be looked up; through ebs_classId() it
	// fails, because 'r' stands for no branch.
	EXPECT_EQ( ebs_branchId( 0 ).libId( "ts" ).libId( "removed" ).idE, 0x1002u );

	struct Case { const char* name; const char* message; };
	// One case for each stage at which a lookup can stop: branch, library tag, and class within
	// the library.
	const Case casesL[] = {
		{ "removed", "ert_Error const ebs_ClassId& ebs_classId( const char* classNameA ): could not find branch of class name removed" },
		{ "ezz_Foo", "ert_Error const ebs_LibId& ebs_BranchId::libId( const char* tagA ) const: could not find libary with tag 'zz' in branch 'kernel'" },
		{ "eap_Foo", "ert_Error const ebs_ClassId& ebs_LibId::libId( const char* nameA ) const: could not find class 'eap_Foo' in library 'eap'" },
		{ "ebs_Nothing", "ert_Error const ebs_ClassId& ebs_LibId::libId( const char* nameA ) const: could not find class 'ebs_Nothing' in library 'ebs'" },
	};
	for( const Case& cL : casesL ) EXPECT_EQ( errorOf( [ & ] { ebs_classId( cL.name ); } ), cL.message );
	EXPECT_NE( errorOf( [] { ebs_classId( 0x1034u ); } ), "" );
}

TEST( Registry, DerivationFollowsRegisteredBases )
{
	vision_test::initAll();
	const ebs_ClassId& matL = ebs_classId( "ets_DoubleMat" );
	// Derivation is followed over several levels; the matrix reaches ebs_Object as well, here
	// given by its number.
	EXPECT_TRUE( matL.isDerivedFrom( ebs_classId( "ets_DoubleVecArr" ) ) );
	EXPECT_TRUE( matL.isDerivedFrom( ebs_Object_ID ) );
	// The element type of a container is not its base.
	EXPECT_FALSE( matL.isDerivedFrom( ebs_classId( "ets_DoubleVec" ) ) );
	const ebs_ClassId& cbL = ebs_classId( "ebs_CallbackProcessor" );
	// A class counts as derived from itself.
	EXPECT_TRUE( cbL.isDerivedFrom( cbL ) );
	EXPECT_TRUE( cbL.isDerivedFrom( ebs_classId( "ebs_Processor" ) ) );
	EXPECT_FALSE( cbL.isDerivedFrom( ebs_classId( "ebs_Job" ) ) );
	EXPECT_TRUE( ebs_classId( "erf_SlantDetector" ).isDerivedFrom( ebs_classId( "erf_Feature" ) ) );
	EXPECT_FALSE( ebs_classId( "erf_SlantDetector" ).isDerivedFrom( ebs_classId( "erf_ScanFeature" ) ) );
	EXPECT_FALSE( ebs_classId( "vfh_ClassifierCascade" ).isDerivedFrom( ebs_classId( "ets_ScalarMap" ) ) );
	const ebs_ClassId& gaborL = ebs_classId( "vfv_Gabor" );
	// Asserted rather than expected, since the next lines go through the pointer.
	ASSERT_NE( gaborL.baseE, nullptr );
	EXPECT_EQ( gaborL.baseE->idE, ebs_Object_ID );
	EXPECT_EQ( gaborL.baseE->baseE, nullptr );
	// Not every class descends from ebs_Object: ebs_String has no base at all.
	EXPECT_EQ( ebs_classId( "ebs_String" ).baseE, nullptr );
	EXPECT_FALSE( ebs_classId( "ebs_String" ).isDerivedFrom( ebs_Object_ID ) );
}

TEST( Registry, EveryTableIsConsistent )
{
	vision_test::initAll();
	int tablesL = 0;
	for( ebs_BranchType bL = 0; bL < 2; bL++ )
	{
		const ebs_BranchId& branchL = ebs_branchId( bL );
		for( int32 lL = 0; lL < branchL.sizeE; lL++ )
		{
			const ebs_LibId& libL = branchL.libIdArrE[ lL ];
			// Library slots without a class table have not been registered and are left out of the
			// count.
			if( libL.classIdArrE == nullptr ) continue;
			tablesL++;
			// Library types number the branches in steps of 1024, so library 39 of branch 1 is
			// 1063.
			EXPECT_EQ( libL.libTypeE, bL * 1024 + lL );
			std::string noClassL = std::string( 1, branchL.tagE[ 0 ] ) + libL.tagE + "_NoClass";
			EXPECT_EQ( std::string( libL.classIdArrE[ 0 ].nameE ), noClassL );
			for( int32 iL = 0; iL < libL.sizeE; iL++ )
			{
				const ebs_ClassId& cL = libL.classIdArrE[ iL ];
				// The position in the table is part of the id, so inserting or moving an entry
				// changes the ids of those behind it, which streams contain.
				EXPECT_EQ( cL.idE, ( uint32( bL ) << 22 ) | ( uint32( lL ) << 12 ) | uint32( iL ) ) << cL.nameE;
				EXPECT_EQ( cL.libraryE, &libL );
				// Position 0, removed entries and entries that repeat the placeholder's name are
				// gaps: they have no base. All others must carry the library's prefix, such as
				// "vcf_", and be found by name at the same id.
				if( strcmp( cL.nameE, "removed" ) != 0 && iL > 0 && strcmp( cL.nameE, noClassL.c_str() ) != 0 )
				{
					EXPECT_EQ( strncmp( cL.nameE, noClassL.c_str(), 4 ), 0 ) << cL.nameE;
					EXPECT_EQ( ebs_classId( cL.nameE ).idE, cL.idE ) << cL.nameE;
				}
				else
				{
					EXPECT_EQ( cL.baseE, nullptr ) << "placeholder " << cL.idE;
				}
				std::set< const ebs_ClassId* > seenL;
				const ebs_ClassId* rootL = &cL;
				while( rootL->baseE != nullptr )
				{
					// The assertion also ends the walk; with a mere expectation a cycle of bases
					// would loop forever.
					ASSERT_TRUE( seenL.insert( rootL ).second ) << "cycle at " << cL.nameE;
					rootL = rootL->baseE;
				}
				// The last class of a chain names a placeholder as its base. Without the
				// three-letter prefix, "eit_NoClass" leaves "_NoClass", whichever library it
				// belongs to.
				std::string rootBaseL = rootL->baseNameE;
				EXPECT_EQ( rootBaseL.substr( 3 ), "_NoClass" ) << cL.nameE;
			}
		}
	}
	// The number of registered libraries; it has to change with them, as does the range at the end
	// of this file.
	EXPECT_EQ( tablesL, 35 );
}

TEST( Registry, RegistrationErrors )
{
	vision_test::initAll();
	// Static, so that the lambdas below can use the arrays without capturing them. The second
	// entry has position 1 but an id ending in 2.
	static ebs_ClassId badL[ 2 ] = { ebs_ClassId( 0x6000, "eit_NoClass", "eit_NoClass" ), ebs_ClassId( 0x6002, "eit_Bad", "ebs_Object" ) };
	// The base named by the second entry exists nowhere, so it fails only when the bases are
	// resolved.
	static ebs_ClassId lostL[ 2 ] = { ebs_ClassId( 0x8000, "euc_NoClass", "euc_NoClass" ), ebs_ClassId( 0x8001, "euc_Lost", "euc_Missing" ) };
	struct Case { std::function< void() > fn; const char* message; };
	// Range errors report the index within the branch: 1024 + 51 is library 51, one past the
	// vision branch's limit. The first case repeats a registration that initAll() has already
	// made.
	const Case casesL[] = {
		{ [] { ebs_registerLib( 0, nullptr, 0, nullptr ); },
		  "ert_Error ebs_LibId& ebs_LibId::init( int32 sizeA, const ebs_ClassId* classIdArrA, ebs_CreateFPtr createFPtrA, const ebs_BranchId* branchIdPtrA ): attempt to initialize library 'ebs' in branch 'kernel' twice" },
		{ [] { ebs_registerLib( 32, nullptr, 0, nullptr ); },
		  "ert_Error void ebs_registerLib( ebs_LibType libTypeA, ebs_ClassId* classIdArrA, int32 sizeA, ebs_CreateFPtr createFPtrA ): lib index number '32' is out of range [0, 31]" },
		{ [] { vbs_registerLib( 1024 + 51, nullptr, 0, nullptr ); },
		  "ert_Error void vbs_registerLib( ebs_LibType libTypeA, ebs_ClassId* classIdArrA, int32 sizeA, ebs_CreateFPtr createFPtrA ): lib index number '51' is out of range [0, 50]" },
		{ [] { ebs_registerBranch( 15, nullptr, 0 ); },
		  "ert_Error void ebs_registerBranch( ebs_BranchType branchTypeA, const ebs_LibId* libIdArrA, uint32 sizeA ): branch type number '15' is out of range [0, 14]" },
		{ [] { ebs_registerBranch( 1, nullptr, 0 ); },
		  "ert_Error ebs_BranchId& ebs_BranchId::init( int32 sizeA, const ebs_LibId* libIdArrA ): attempt to register branch 'vision' twice" },
		{ [] { ebs_registerLib( 6, badL, 2, nullptr ); },
		  "ert_Error ebs_LibId& ebs_LibId::init( int32 sizeA, const ebs_ClassId* classIdArrA, ebs_CreateFPtr createFPtrA, const ebs_BranchId* branchIdPtrA ): \ninitializing library 'eit' in branch 'kernel':\nmasked class id number '2' of class 'eit_Bad' and class registration position '1' does not match" },
		{ [] { ebs_registerLib( 8, lostL, 2, nullptr ); },
		  "ert_Error ebs_ClassId& ebs_ClassId::init( const ebs_LibId* libIdPtrA ): attempt to initialize class 'euc_Lost': could not find base class 'euc_Missing'" },
		{ [] { ebs_classIdArrG[ 1 ].init( nullptr ); },
		  "ert_Error ebs_ClassId& ebs_ClassId::init( const ebs_LibId* libIdPtrA ): attempt to initialize class 'ebs_AbsPhaseArr' twice" },
	};
	for( const Case& cL : casesL ) EXPECT_EQ( errorOf( cL.fn ), cL.message );
	ebs_registerClasses(); // a second direct call is harmless
	// The library's own initialiser may be repeated, whereas registering the same slot directly is
	// the error in the first case.
	ets_init();
}

TEST( Registry, FactoriesReportWhatTheyCannotCreate )
{
	vision_test::initAll();
	struct Case { std::function< ebs_Object*() > fn; const char* message; };
	// Two kinds of failure: a class that is known but has no way to be created is named, while an
	// id without a class is reported by its number in decimal, so 0x1040 shows as 4160.
	// ebs_create() given 0x1010 answers for position 16 of its own library.
	const Case casesL[] = {
		{ [] { return ebs_create( 11 ); }, "ert_Error ebs_Object* ebs_create( uint32 classIdA ): creation of class 'ebs_Object' is disabled or not implemented" },
		{ [] { return ebs_create( 48 ); }, "ert_Error ebs_Object* ebs_create( uint32 classIdA ): cannot create class of type number '48' class is not registred" },
		{ [] { return ebs_create( 0x1010 ); }, "ert_Error ebs_Object* ebs_create( uint32 classIdA ): creation of class 'ebs_IntAssoc' is disabled or not implemented" },
		{ [] { return vbs_create( 0x400000 ); }, "ert_Error ebs_Object* vbs_create( uint32 classIdA ): creation of class 'vbs_NoClass' is disabled or not implemented" },
		{ [] { return egr_create( 0x2001 ); }, "ert_Error ebs_Object* egr_create( uint32 classIdA ): creation of class 'egr_Bitmap' is disabled or not implemented" },
		{ [] { return ets_create( 0x1040 ); }, "ert_Error ebs_Object* ets_create( uint32 classIdA ): cannot create class of type number '4160' class is not registred" },
		{ [] { return vcf_create( 0x427012 ); }, "ert_Error ebs_Object* vcf_create( uint32 classIdA ): cannot create class of type number '4354066' class is not registred" },
		{ [] { return ebs_classId( "vpt_NoClass" ).create(); }, "ert_Error ebs_Object* vpt_create( uint32 classIdA ): creation of class 'vpt_NoClass' is disabled or not implemented" },
	};
	for( const Case& cL : casesL ) EXPECT_EQ( errorOf( cL.fn ), cL.message );
	// Derivation from ebs_Object is checked by the pointer itself, before any factory is asked.
	EXPECT_EQ( errorOf( [] { ebs_ObjectPtr pL; pL.create( ebs_classId( "ebs_String" ) ); } ),
	           "ert_Error ebs_ObjectPtr& ebs_ObjectPtr::create( const ebs_ClassId& classIdA ): 'ebs_String' is not derived from ebs_Object" );
}

TEST( Registry, ClassIdsInStreams )
{
	vision_test::initAll();
	const ebs_ClassId& vecL = ebs_classId( "ets_FloatVec" );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		esm_OutMemStream outL( typeL );
		vecL.write( outL );
		ebs_classId( "vcf_PrecisionDetector" ).write( outL );
		std::string dataL( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
		if( typeL == esm_IO_ASCII ) EXPECT_EQ( dataL, "ets_FloatVec vcf_PrecisionDetector " );
		else EXPECT_EQ( dataL, bytes( { 0, 3, 0x14, 0x10, 0, 0, 0, 3, 0x10, 0x70, 0x42, 0 } ) );
		esm_InMemStream inL( dataL.data(), int64( dataL.size() ), typeL );
		// detect() recognises the id without consuming it, so the read that follows gets the same
		// one.
		ebs_ClassId detL = ebs_ClassId::detect( inL );
		EXPECT_EQ( detL.idE, 0x1014u );
		ebs_ClassId readL;
		readL.read( inL );
		EXPECT_EQ( &ebs_classId( readL.idE ), &vecL );
		EXPECT_EQ( ebs_ClassId::detect( inL ).idE, 0x427010u );
		readL.read( inL );
		EXPECT_EQ( readL.idE, 0x427010u );
		EXPECT_EQ( ebs_ClassId::detect( inL ).idE, 0u ); // at the end: nothing recognised
	}

	struct Case { std::string data; const char* message; uint32 id; };
	// An empty message marks a case that must succeed. The placeholder id 0x400000 can be read
	// although ebs_isClassId() denies it, while 0 and the unused 0x1034 are refused.
	const Case casesL[] = {
		{ bytes( { 0, 3, 0, 0, 0, 0 } ), "ert_Error esm_InStream& ebs_ClassId::read( esm_InStream& inA ): binary detection failed (invalid id value)", 0 },
		{ bytes( { 0, 3, 0x34, 0x10, 0, 0 } ), "ert_Error esm_InStream& ebs_ClassId::read( esm_InStream& inA ): binary detection failed (invalid id value)", 0 },
		{ bytes( { 4, 0, 0 } ), "ert_Error esm_InStream& ebs_ClassId::read( esm_InStream& inA ): binary detection failed", 0 },
		{ bytes( { 2, 0, 0, 7, 0, 1, 0, 20, 0 } ), "", 0x1014 },
		{ bytes( { 3, 1, 0, 0, 0, 0, 0, 0, 0 } ), "", 0x400000 },
		{ bytes( { 1, 0, 0, 0, 0, 0xFF, 0xFF, 1, 0 } ), "ert_Error esm_InStream& ebs_ClassId::read( esm_InStream& inA ): binary detection failed (invalid id value)", 0 },
		{ bytes( { 0, 3, 0, 0, 0x40, 0 } ), "", 0x400000 },
	};
	for( const Case& cL : casesL )
	{
		BinIn bL( cL.data );
		ebs_ClassId cidL;
		// PrintToString makes the zero and control bytes visible in a failure message.
		EXPECT_EQ( errorOf( [ & ] { cidL.read( bL.inE ); } ), cL.message ) << testing::PrintToString( cL.data );
		if( cL.message[ 0 ] == 0 )
		{
			EXPECT_EQ( cidL.idE, cL.id );
		}
	}
	BinIn oldL( bytes( { 2, 0, 0, 7, 0, 1, 0, 20, 0 } ) );
	EXPECT_EQ( ebs_ClassId::detect( oldL.inE ).idE, 0x1014u );
	// The longer binary form, too, is put back in full after detection.
	EXPECT_EQ( oldL.inE.tellg(), 0 );

	esm_InMemStream textL( "  # c\n no_Such_Class x", 22, esm_IO_ASCII );
	ebs_ClassId noneL = ebs_ClassId::detect( textL );
	EXPECT_EQ( noneL.idE, 0u );
	EXPECT_STREQ( noneL.nameE, "ebs_NoClass" );
	// In text, detection does move the stream past blanks and comments, but stops in front of the
	// unknown name.
	EXPECT_EQ( textL.get(), 'n' );
}

TEST( Registry, VisionInitialiserRegistersItsDependencies )
{
	// Needs a process in which no test has called initAll() yet; afterwards all libraries would be
	// registered and those not listed would fail.
	vfr_init();
	const char* expectedL[] = { "ebs", "vbs", "ets", "egr", "eim", "ege", "egp", "evc", "enn", "egc", "erf", "epi", "est", "vfs", "vde", "vbf", "vpf", "vpi", "vpt", "vcv", "vfr" };
	int nL = 0;
	const vision_test::LibInit* allL = vision_test::allLibInits( nL );
	for( int iL = 0; iL < nL; iL++ )
	{
		bool wantL = false;
		for( const char* pL : expectedL ) wantL = wantL || strcmp( pL, allL[ iL ].prefixE ) == 0;
		// Works in both directions: a listed library that is missing fails, and so does one
		// registered without being listed.
		EXPECT_EQ( registered( allL[ iL ].prefixE ), wantL ) << allL[ iL ].prefixE;
	}
}

// Tests the race only if nothing has initialised the libraries before; later in a process the
// threads merely repeat the call.
TEST( Registry, ConcurrentFirstInitialisation )
{
	std::string errorsL[ 4 ];
	std::thread threadsL[ 4 ];
	// errorOf() runs inside the thread because an exception leaving a thread's function ends the
	// program. Each thread writes its own string, and they are read after the joins, so no lock is
	// needed.
	for( int iL = 0; iL < 4; iL++ )
		threadsL[ iL ] = std::thread( [ &errorsL, iL ] { errorsL[ iL ] = errorOf( [] { vision_test::initAll(); } ); } );
	for( std::thread& tL : threadsL ) tL.join();
	for( const std::string& eL : errorsL ) EXPECT_EQ( eL, "" );
	EXPECT_TRUE( registered( "vin" ) );
}

class InitAlone : public testing::TestWithParam< int > {};

// The parameter is an index into the list of initialisers. Each must bring in whatever it depends
// on, which shows only when nothing else ran earlier in the process.
TEST_P( InitAlone, RunsFirstInAFreshProcess )
{
	int nL = 0;
	const vision_test::LibInit& libL = vision_test::allLibInits( nL )[ GetParam() ];
	EXPECT_EQ( errorOf( libL.initE ), "" ) << libL.prefixE;
	EXPECT_TRUE( registered( libL.prefixE ) );
}

// The range excludes its end, giving 0 to 34. A library added beyond that is not tested until the
// number is raised.
INSTANTIATE_TEST_SUITE_P( AllLibraries, InitAlone, testing::Range( 0, 35 ) );
