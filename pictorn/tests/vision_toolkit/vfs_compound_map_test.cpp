// Compound vector maps of the similarity library (split, local, blend, kernel-weighted and
// weighted-basis maps): worked cases, their refusals, stream forms, and random models against
// a numpy oracle.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "est_SVM.h"
#include "ets_Matrices.h"
#include "vfs_CompoundMaps.h"
#include "vfs_Init.h"
#include "vfs_ScalarMaps.h"
#include "python_oracle.h"
#include "vision_test_util.h"

using vision_test::errorOf;
using vision_test::fromData;
using vision_test::pythonRows;
using vision_test::toText;

namespace
{
	// Runs vfs_init() before each test, so no test relies on another having run first. All tests
	// share one process, so the call has to stand being repeated.
	class CompoundMapTest : public testing::Test
	{
	protected:
		void SetUp() override { vfs_init(); }
	};

	typedef std::vector< std::vector< float > > Rows;

	// Copies element by element; an empty list gives a vector of size 0, which the random models
	// use for "no diagonal" and "no offset".
	ets_FloatVec vec( const std::vector< float >& valuesA )
	{
		ets_FloatVec vL;
		for( float fL : valuesA ) vL.append( fL );
		return vL;
	}

	std::vector< float > values( const ets_FloatVec& vA ) { return std::vector< float >( vA.data(), vA.data() + vA.size() ); }

	// Grows the array by one and fills the new last slot. The true argument must keep the earlier
	// elements, because mat() and the kernel vectors are built by repeated pushes.
	void push( ets_FloatVecArr& arrA, const ets_FloatVec& vA )
	{
		arrA.size( arrA.size() + 1, true );
		arrA[ arrA.size() - 1 ] = vA;
	}

	// Each row becomes one element of the matrix. Used as a map, a matrix gives one output value
	// per row, the product of that row with the input: { { 1, 1 } } turns (1, 2) into (3).
	ets_FloatMat mat( const Rows& rowsA )
	{
		ets_FloatMat mL;
		for( const auto& rL : rowsA ) push( mL, vec( rL ) );
		return mL;
	}

	// Part of a vector as a map. The local map test passes size -1 with offset 0 and gets the
	// whole one-element part back.
	vfs_SubVecMap sub( int32 offsetA, int32 sizeA )
	{
		vfs_SubVecMap mL;
		mL.offsetE = offsetA;
		mL.sizeE = sizeA;
		return mL;
	}

	est_FermiKernel fermi( float thrA, float factorA )
	{
		est_FermiKernel kL;
		kL.threshold = thrA;
		kL.factor = factorA;
		return kL;
	}

	// ---- random models and their JSON form for the oracle

	std::mt19937 randomG( 77 );

	// Draws from the one generator shared by all random models, so each value depends on every
	// draw before it. Adding, dropping or reordering a draw changes all later models; the oracle
	// is sent the drawn numbers themselves, so the comparison still holds.
	std::vector< float > randomVec( int32 nA )
	{
		std::uniform_real_distribution< float > uL( -1.0f, 1.0f );
		std::vector< float > vL;
		for( int32 iL = 0; iL < nA; iL++ ) vL.push_back( uL( randomG ) );
		return vL;
	}

	Rows randomRows( int32 hA, int32 wA )
	{
		Rows rL;
		for( int32 iL = 0; iL < hA; iL++ ) rL.push_back( randomVec( wA ) );
		return rL;
	}

	std::string json( const std::vector< float >& vA )
	{
		std::ostringstream sL;
		// Nine significant digits are enough to restore any float exactly, so the oracle works on
		// the same inputs as the library.
		sL.precision( 9 );
		sL << "[";
		for( size_t iL = 0; iL < vA.size(); iL++ ) sL << ( iL ? "," : "" ) << vA[ iL ];
		return sL.str() + "]";
	}

	std::string json( const Rows& rA )
	{
		std::string sL = "[";
		for( size_t iL = 0; iL < rA.size(); iL++ ) sL += ( iL ? "," : "" ) + json( rA[ iL ] );
		return sL + "]";
	}

	// A null pointer becomes the JSON word null, which marks an optional map as absent; an empty
	// matrix would be written as [] instead.
	std::string jsonOrNull( const Rows* rA ) { return rA == nullptr ? "null" : json( *rA ); }

	/** the oracle's output lines for the cases */
	std::vector< std::vector< double > > oracle( const std::vector< std::string >& casesA )
	{
		const std::string fileL = testing::TempDir() + "compound_map_oracle_in.json";
		{
			// The inner block ends the life of the stream, so the text is flushed and the file
			// closed before the Python script opens it.
			std::ofstream outL( fileL );
			outL << "[";
			for( size_t iL = 0; iL < casesA.size(); iL++ ) outL << ( iL ? ",\n" : "" ) << casesA[ iL ];
			outL << "]\n";
		}
		return pythonRows( "compound_map_oracle.py", fileL );
	}

	// The sizes are asserted first because the loop indexes gotA by the wanted length. The
	// assertion leaves just this helper, so the caller goes on with its next case. The tolerance
	// grows with the value: 2e-5 around 0, 1e-4 around 4.
	void expectNear( const ets_FloatVec& gotA, const std::vector< double >& wantA, const std::string& whatA )
	{
		ASSERT_EQ( size_t( gotA.size() ), wantA.size() ) << whatA;
		for( size_t iL = 0; iL < wantA.size(); iL++ ) EXPECT_NEAR( gotA[ int32( iL ) ], wantA[ iL ], 2e-5 * ( 1.0 + std::fabs( wantA[ iL ] ) ) ) << whatA << " element " << iL;
	}
}

TEST_F( CompoundMapTest, SplitMapCutsTwoPartsAndJoinsTheirImages )
{
	const ets_FloatVec inL = vec( { 1, 2, 3, 4, 5, 6 } );
	vfs_SplitMap sL;
	// Part 1 covers indices 0 and 1, part 2 indices 3 to 5. Index 2, the value 3, belongs to
	// neither part and so is missing from every result below. The input needs at least 3 + 3 = 6
	// elements.
	sL.offs1E = 0;
	sL.size1E = 2;
	sL.offs2E = 3;
	sL.size2E = 3;
	EXPECT_EQ( sL.map( inL ).size(), 0 ) << "both maps empty";
	sL.map1E = vfs_IdentityMap();
	vfs_TransVecMap tL;
	// The translation adds to part 2 after it was cut out: 4 + 10, 5 + 20 and 6 + 30 give 14, 25
	// and 36, placed behind the 1 and 2 of part 1.
	tL.vecE = vec( { 10, 20, 30 } );
	sL.map2E = tL;
	EXPECT_EQ( values( sL.map( inL ) ), ( std::vector< float >{ 1, 2, 14, 25, 36 } ) );
	sL.map1E.release();
	EXPECT_EQ( values( sL.map( inL ) ), ( std::vector< float >{ 14, 25, 36 } ) ) << "an empty map leaves its part out";

	const std::string tooSmallL = "const ets_VectorMap& vfs_SplitMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const:\ninput vector size too small";
	EXPECT_NE( errorOf( [ & ] { sL.map( vec( { 1, 2, 3, 4, 5 } ) ); } ).find( tooSmallL ), std::string::npos );
	vfs_SplitMap emptyL;
	// The part would end at 4 + 3 = 7, one past the six input elements.
	emptyL.offs1E = 4;
	emptyL.size1E = 3;
	EXPECT_NE( errorOf( [ & ] { emptyL.map( inL ); } ).find( tooSmallL ), std::string::npos ) << "the size check comes first, even without maps";

	// Map 1 was released above, so both stream forms also have to carry an empty member and bring
	// it back as empty.
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vfs_SplitMap backL = fromData< vfs_SplitMap >( toText( sL, ioL ), ioL );
		EXPECT_EQ( values( backL.map( inL ) ), ( std::vector< float >{ 14, 25, 36 } ) );
		EXPECT_EQ( backL.offs2E, 3 );
	}
	EXPECT_NE( toText( sL ).find( "offs 1 = 0\nsize 1 = 2\noffs 2 = 3\nsize 2 = 3\nmap 1 = " ), std::string::npos ) << toText( sL );
	vfs_SplitMap wrongL;
	// The member accepts any object, here a kernel. Its class is checked when the model is read,
	// so the refusal is expected from the round trip and not from this assignment.
	wrongL.map2E = est_IdentityKernel();
	EXPECT_NE( errorOf( [ & ] { fromData< vfs_SplitMap >( toText( wrongL ) ); } ).find( "map 2 'est_IdentityKernel' is no ets_VectorMap" ), std::string::npos );
}

TEST_F( CompoundMapTest, LocalMapsCoverTheInputInConsecutiveParts )
{
	vfs_LocalMapArr lL;
	// The sizes say how the input is cut from its start, and the map with the same index works on
	// that part. With 2 and 3 the sum is 5, so four values are refused even before any map has
	// been added.
	lL.sizeArrE.append( 2 );
	lL.sizeArrE.append( 3 );
	EXPECT_NE( errorOf( [ & ] { lL.map( vec( { 1, 2, 3, 4 } ) ); } ).find( "const ets_VectorMap& vfs_LocalMapArr::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const:\n input vector size (4) differs from local size sum (5)" ), std::string::npos );
	lL.sizeArrE.append( 1 );
	lL.mapArrE.append() = mat( { { 1, 1 } } );        // part 0 -> its sum
	// The empty slot must be there: without it the next map would move to index 1 and work on 3,
	// 4, 5 instead of on the last part. An empty slot adds nothing to the output, so the result is
	// 1 + 2 = 3 followed by 6.
	lL.mapArrE.append();                                // part 1 has no map
	lL.mapArrE.append() = static_cast< const ebs_Object& >( sub( 0, -1 ) );
	const ets_FloatVec inL = vec( { 1, 2, 3, 4, 5, 6 } );
	EXPECT_EQ( values( lL.map( inL ) ), ( std::vector< float >{ 3, 6 } ) );

	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_EQ( values( fromData< vfs_LocalMapArr >( toText( lL, ioL ), ioL ).map( inL ) ), ( std::vector< float >{ 3, 6 } ) );

	// a negative size whose sum still matches would cut a part from before the input
	vfs_LocalMapArr negL;
	negL.sizeArrE.append( -2 );
	// -2 + 5 = 3 equals the input size, so the sum check alone would accept this model; the sign
	// of each size needs its own check.
	negL.sizeArrE.append( 5 );
	negL.mapArrE.append() = vfs_IdentityMap();
	EXPECT_NE( errorOf( [ & ] { negL.map( vec( { 1, 2, 3 } ) ); } ).find( "local size 0 is negative (-2)" ), std::string::npos );

	lL.clear();
	EXPECT_EQ( lL.sizeArrE.size(), 0 );
	EXPECT_EQ( lL.mapArrE.size(), 0 );
}

// The members are filled in one at a time, so each call gets one check further: scalar map, then
// Q, then R. Once complete, the map gives w * Q(x) + (1 - w) * R(x), where w comes from the scalar
// map.
TEST_F( CompoundMapTest, BiMapRefusesMissingMembersInOrder )
{
	const std::string sigL = "const ets_VectorMap& vfs_BiMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const:\n";
	vfs_BiMap bL;
	const ets_FloatVec xL = vec( { 1, 2 } );
	EXPECT_NE( errorOf( [ & ] { bL.map( xL ); } ).find( sigL + "Missing or incorrect scalar map" ), std::string::npos );
	bL.scalarMapE = vfs_IdentityMap(); // not a scalar map
	EXPECT_NE( errorOf( [ & ] { bL.map( xL ); } ).find( sigL + "Missing or incorrect scalar map" ), std::string::npos );
	vfs_KernelScalarMap wL;
	wL.kernelE = est_IdentityKernel();
	// With the identity kernel the weight is the plain product of this vector and the input: 0.25
	// * 1 + 0 * 2 = 0.25.
	wL.vecE = vec( { 0.25f, 0 } );
	bL.scalarMapE = wL;
	EXPECT_NE( errorOf( [ & ] { bL.map( xL ); } ).find( sigL + "Missing or incorrect vector map 1" ), std::string::npos );
	bL.mapQE = vfs_IdentityMap();
	EXPECT_NE( errorOf( [ & ] { bL.map( xL ); } ).find( sigL + "Missing or incorrect vector map 2" ), std::string::npos );
	// R is a zero matrix with two rows: its output has the length of Q's, as the blend needs, and
	// what remains in the result is Q's share.
	bL.mapRE = mat( { { 0, 0 }, { 0, 0 } } );
	// w = 0.25: 0.25 x + 0.75 * 0
	EXPECT_EQ( values( bL.map( xL ) ), ( std::vector< float >{ 0.25f, 0.5f } ) );
	bL.mainPreMapE = mat( { { 2, 0 }, { 0, 2 } } );
	// Both pre maps work on the original input. The weight map sees (4, 0) and gives 1; had it
	// been fed the doubled input, it would see (8, 0), give 2, and the result would be (4, 8).
	bL.weightPreMapE = mat( { { 4, 0 }, { 0, 0 } } );
	// w = 0.25 * 4 = 1: only Q of the doubled input
	EXPECT_EQ( values( bL.map( xL ) ), ( std::vector< float >{ 2, 4 } ) );

	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_EQ( values( fromData< vfs_BiMap >( toText( bL, ioL ), ioL ).map( xL ) ), ( std::vector< float >{ 2, 4 } ) );
	EXPECT_NE( toText( bL ).find( "map Q =      " ), std::string::npos );
	bL.clear();
	EXPECT_TRUE( bL.scalarMapE.isEmpty() && bL.mapQE.isEmpty() && bL.mapRE.isEmpty() );
	EXPECT_FALSE( bL.mainPreMapE.isEmpty() || bL.weightPreMapE.isEmpty() ) << "the pre maps stay";
}

// Each map's output is multiplied by its weight, the kernel applied to the input and that map's
// vector, and divided by the sum of all weights. With additiveE false the outputs stand one after
// another, the bypass copy of the input last; with true they are summed and need equal lengths.
TEST_F( CompoundMapTest, KernelMapWeightsJoinsAndRefusesBrokenModels )
{
	// two maps of output length 3 and the bypass, joined: 9 values
	vfs_KernelMap kL;
	kL.additiveE = false;
	kL.bypassWeightE = 0.5f;
	kL.kernelArrE.append() = est_IdentityKernel();
	push( kL.vecArrE, vec( { 1, 0, 0 } ) );
	push( kL.vecArrE, vec( { 0, 1, 0 } ) );
	kL.mapArrE.append() = vfs_IdentityMap();
	// For (1, 2, 3) this matrix gives (6, 0, 1); its weight is 2, the product of the input with
	// the second kernel vector (0, 1, 0).
	kL.mapArrE.append() = mat( { { 1, 1, 1 }, { 0, 0, 0 }, { 1, 0, 0 } } );
	const ets_FloatVec xL = vec( { 1, 2, 3 } );
	// weights 1 and 2 (one kernel serves both), total 1 + 2 + 0.5
	const ets_FloatVec outL = kL.map( xL );
	const float nL = 1.0f / 3.5f;
	// Three groups of three: the identity times 1 / 3.5, the matrix output times 2 / 3.5, and the
	// bypass, 0.5 times the input, over 3.5.
	const std::vector< float > wantL = { 1 * nL, 2 * nL, 3 * nL, 6 * 2 * nL, 0, 1 * 2 * nL, 0.5f * nL, 1 * nL, 1.5f * nL };
	ASSERT_EQ( outL.size(), 9 );
	for( int32 iL = 0; iL < 9; iL++ ) EXPECT_NEAR( outL[ iL ], wantL[ size_t( iL ) ], 1e-6f ) << iL;

	// total weight 0: every part multiplied by 0
	vfs_KernelMap zeroL = kL;
	zeroL.bypassWeightE = 0.0f;
	// The input (0, 0, 5) is orthogonal to both kernel vectors, so both weights are 0 and no
	// bypass weight is left to divide by. The output must still have its full length of 3, holding
	// zeros and no NaN.
	zeroL.additiveE = true;
	EXPECT_EQ( values( zeroL.map( vec( { 0, 0, 5 } ) ) ), ( std::vector< float >{ 0, 0, 0 } ) );

	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const ets_FloatVec backL = fromData< vfs_KernelMap >( toText( kL, ioL ), ioL ).map( xL );
		EXPECT_EQ( values( backL ), values( outL ) );
	}
	EXPECT_NE( toText( kL ).find( "bypass weight = 0.5" ), std::string::npos );

	vfs_KernelMap noKernelL = kL;
	noKernelL.kernelArrE.clear();
	EXPECT_NE( errorOf( [ & ] { noKernelL.map( xL ); } ).find( "2 maps but no kernel" ), std::string::npos );
	vfs_KernelMap fewVecsL = kL;
	// One kernel may serve several maps, but each map needs a kernel vector of its own, so two
	// maps with one vector are refused.
	fewVecsL.vecArrE.size( 1, true );
	EXPECT_NE( errorOf( [ & ] { fewVecsL.map( xL ); } ).find( "2 maps but 1 kernel vectors" ), std::string::npos );
	vfs_KernelMap wrongL = kL;
	wrongL.kernelArrE.append() = vfs_IdentityMap();
	EXPECT_NE( errorOf( [ & ] { fromData< vfs_KernelMap >( toText( wrongL ) ); } ).find( "element 1 of the kernel arr is a 'vfs_IdentityMap', no ets_ScalarRelation" ), std::string::npos );

	kL.clear();
	EXPECT_EQ( kL.vecArrE.size() + kL.kernelArrE.size() + kL.mapArrE.size(), 0 );
	// Without maps the bypass weight is the whole total, so it cancels out: 0.5 * x / 0.5 = x.
	EXPECT_EQ( values( kL.map( xL ) ), ( std::vector< float >{ 1, 2, 3 } ) ) << "the bypass alone";
}

// The projection is the sum of d * (b * x) * b over the basis vectors b, with d = 1 while diagArrE
// is empty. The complementary form gives the input minus the projection, the bijective form the
// weighted projection plus that remainder, and vecE is added at the end.
TEST_F( CompoundMapTest, LdpMapProjectsOntoItsBasis )
{
	// orthonormal basis of the x-y plane: complementary gives the z component
	vfs_LdpMap lL;
	lL.vecArrE.append() = vec( { 1, 0, 0 } );
	lL.vecArrE.append() = vec( { 0, 1, 0 } );
	const ets_FloatVec xL = vec( { 3, -4, 5 } );
	EXPECT_EQ( values( lL.map( xL ) ), ( std::vector< float >{ 3, -4, 0 } ) );
	lL.complementaryE = true;
	EXPECT_EQ( values( lL.map( xL ) ), ( std::vector< float >{ 0, 0, 5 } ) );
	lL.complementaryE = false;
	lL.bijectiveE = true;
	// The products with the basis are 3 and -4, so the weights give 2 * 3 = 6 and 0.5 * -4 = -2.
	// The remainder (0, 0, 5) is added unweighted.
	lL.diagArrE.append( 2.0f );
	lL.diagArrE.append( 0.5f );
	EXPECT_EQ( values( lL.map( xL ) ), ( std::vector< float >{ 6, -2, 5 } ) ) << "weighted projection plus the residual";
	lL.vecE = vec( { 1, 1, 1 } );
	EXPECT_EQ( values( lL.map( xL ) ), ( std::vector< float >{ 7, -1, 6 } ) );

	EXPECT_NE( errorOf( [ & ] { lL.map( vec( { 1, 2 } ) ); } ).find( "const ets_VectorMap& vfs_LdpMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const:\ninVecA.size() (2) != inDimL (3)" ), std::string::npos );
	vfs_LdpMap ragL = lL;
	ragL.vecArrE.append() = vec( { 1, 0, 0, 0 } );
	// The extra weight keeps the diagonal as long as the basis, so the length of the new vector is
	// the error that shows up, not a missing weight.
	ragL.diagArrE.append( 1.0f );
	EXPECT_NE( errorOf( [ & ] { ragL.map( xL ); } ).find( "basis vector 2 has 4 elements, not 3" ), std::string::npos );
	vfs_LdpMap shortDiagL = lL;
	// An empty diagonal is allowed, but one that has entries must cover every basis vector. The
	// shortened one is refused both when mapping and when reading.
	shortDiagL.diagArrE.size( 1 );
	EXPECT_NE( errorOf( [ & ] { shortDiagL.map( xL ); } ).find( "no diagonal weight for basis vector 1" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { fromData< vfs_LdpMap >( toText( shortDiagL ) ); } ).find( "2 basis vectors but 1 diagonal weights" ), std::string::npos );

	// a quantised basis vector is expanded; other classes are skipped
	vfs_LdpMap mixedL;
	// Stored in quantised form, the vector is expanded to about (0, 1, 0), so the projection -4 is
	// checked with the wider tolerance 1e-3.
	mixedL.vecArrE.append() = ets_CompactVec( vec( { 0, 1, 0 } ), 16 );
	mixedL.vecArrE.append() = vfs_IdentityMap();
	const ets_FloatVec mL = mixedL.map( xL );
	ASSERT_EQ( mL.size(), 3 );
	EXPECT_NEAR( mL[ 1 ], -4.0f, 1e-3f );
	EXPECT_NEAR( mL[ 0 ] + mL[ 2 ], 0.0f, 1e-6f );
}

TEST_F( CompoundMapTest, LdpMapReadsItsOlderForms )
{
	vfs_LdpMap lL;
	lL.vecArrE.append() = vec( { 0.6f, 0.8f } );
	lL.diagArrE.append( 2.0f );
	lL.vecE = vec( { 1, 0 } );
	lL.bijectiveE = true;
	const std::string textL = toText( lL );
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_EQ( values( fromData< vfs_LdpMap >( toText( lL, ioL ), ioL ).map( vec( { 1, 1 } ) ) ), values( lL.map( vec( { 1, 1 } ) ) ) );

	// older text: the basis as a float vector array, vec since 1.01, bijective since 1.03
	const size_t arrL = textL.find( "vec arr =   " ) + 12;
	// The 12 above is the length of the label "vec arr =   ", so arrL and diagL enclose exactly
	// the stored basis. That stretch is replaced by the text of a plain vector array; the text
	// around it stays.
	const size_t diagL = textL.find( "diag arr =" );
	ets_FloatVecArr rowsL;
	push( rowsL, vec( { 0.6f, 0.8f } ) );
	std::string v101L = textL.substr( 0, arrL ) + toText( rowsL ) + "\n" + textL.substr( diagL );
	// Cutting at this label drops the bijective field and whatever follows it, since a 1.01 reader
	// must not expect it.
	v101L = v101L.substr( 0, v101L.find( "bijective =" ) );
	const size_t versionL = v101L.find( "1.03" );
	// replace() would throw on a position of npos. The position also holds for v100L and textL,
	// because all three texts are equal up to the basis.
	ASSERT_NE( versionL, std::string::npos ) << textL;
	v101L.replace( versionL, 4, "1.01" );
	const vfs_LdpMap oldL = fromData< vfs_LdpMap >( v101L );
	// The saved model was bijective, but the old form doesn't carry the flag, so the reader has to
	// leave it false.
	EXPECT_FALSE( oldL.bijectiveE );
	ASSERT_EQ( oldL.vecArrE.size(), 1 );
	EXPECT_EQ( std::string( oldL.vecArrE[ 0 ]->classId().nameE ), "ets_FloatVec" );
	// 2 * 0.6 * (0.6 + 0.8) + 1, 2 * 0.8 * 1.4
	const ets_FloatVec gotL = oldL.map( vec( { 1, 1 } ) );
	EXPECT_NEAR( gotL[ 0 ], 2.68f, 1e-5f );
	EXPECT_NEAR( gotL[ 1 ], 2.24f, 1e-5f );

	// Version 1.00 ends before the offset as well. The label "vec = " doesn't match "vec arr =",
	// so the cut falls behind the diagonal weights.
	std::string v100L = v101L.substr( 0, v101L.find( "vec = " ) );
	v100L.replace( versionL, 4, "1.00" );
	EXPECT_EQ( fromData< vfs_LdpMap >( v100L ).vecE.size(), 0 );
	std::string v104L = textL;
	// A version above the newest known one must raise an error; any message will do, as errorOf
	// gives an empty string when nothing was thrown.
	v104L.replace( versionL, 4, "1.04" );
	EXPECT_NE( errorOf( [ & ] { fromData< vfs_LdpMap >( v104L ); } ), "" );
}

// Runs 24 rounds with three models each and collects the 72 cases before a single call of the
// script. casesL, gotL and whatL run in parallel: entry i of each belongs to the same case, so the
// three pushes of a block have to stay together. Remainders of the round number switch the options
// on and off.
TEST_F( CompoundMapTest, RandomModelsAgreeWithTheOracle )
{
	std::vector< std::string > casesL;
	std::vector< ets_FloatVec > gotL;
	std::vector< std::string > whatL;
	for( int32 roundL = 0; roundL < 24; roundL++ )
	{
		const int32 nL = 3 + roundL % 4;
		const std::vector< float > xL = randomVec( nL );
		const bool preL = roundL % 3 == 0;
		// Drawn in every round but used in each third one, where the kernel map and the blend
		// share the same pair.
		const Rows mainPreL = randomRows( nL, nL ), weightPreL = randomRows( nL, nL );

		// kernel map: 1-3 maps of output length 2 (or n for the sum with the bypass)
		{
			vfs_KernelMap kL;
			const int32 mL = 1 + roundL % 3;
			// The two counts differ on purpose of the rounds' remainders: round 2 has three maps
			// and one kernel, round 5 three maps and two kernels, round 3 one map and two kernels.
			// The oracle has to assign kernels to maps by the library's rule.
			const int32 kCountL = 1 + roundL % 2;
			kL.sphericE = roundL % 4 >= 2;
			kL.additiveE = roundL % 2 == 0;
			kL.bypassWeightE = roundL % 5 == 0 ? 0.0f : 0.3f;
			// When the bypass takes part in a sum, the maps must give vectors as long as the
			// input. Round 2 has a bypass of 0.3 and nL = 5, so outL is 5; round 0 has no bypass,
			// so outL is 2.
			const int32 outL = kL.additiveE && kL.bypassWeightE > 0.0f ? nL : 2;
			std::vector< Rows > mapsL;
			Rows vecsL, kernelsL;
			for( int32 iL = 0; iL < mL; iL++ )
			{
				mapsL.push_back( randomRows( outL, nL ) );
				vecsL.push_back( randomVec( nL ) );
				kL.mapArrE.append() = mat( mapsL.back() );
				push( kL.vecArrE, vec( vecsL.back() ) );
			}
			for( int32 iL = 0; iL < kCountL; iL++ )
			{
				kernelsL.push_back( { 0.1f * float( iL ), 2.0f + float( iL ) } );
				kL.kernelArrE.append() = fermi( kernelsL.back()[ 0 ], kernelsL.back()[ 1 ] );
			}
			const Rows fixedL = randomRows( outL, nL );
			const bool withFixedL = roundL % 2 == 1;
			if( withFixedL )
			{
				kL.fixedMapE = mat( fixedL );
				kL.fixedWeightE = 0.7f;
			}
			if( preL )
			{
				kL.mainPreMapE = mat( mainPreL );
				kL.weightPreMapE = mat( weightPreL );
			}
			std::ostringstream cL;
			cL << "{\"kind\":\"kernel\",\"x\":" << json( xL ) << ",\"maps\":[";
			for( int32 iL = 0; iL < mL; iL++ ) cL << ( iL ? "," : "" ) << json( mapsL[ size_t( iL ) ] );
			// The weights are written as short decimals, 0.7 and 0.3, while the model holds the
			// nearest floats. The difference of about 1e-8 lies far below the tolerance of
			// expectNear.
			cL << "],\"vecs\":" << json( vecsL ) << ",\"kernels\":" << json( kernelsL ) << ",\"fixed\":" << jsonOrNull( withFixedL ? &fixedL : nullptr )
			   << ",\"fixed_weight\":0.7,\"bypass\":" << kL.bypassWeightE << ",\"spheric\":" << ( kL.sphericE ? "true" : "false" )
			   << ",\"additive\":" << ( kL.additiveE ? "true" : "false" ) << ",\"main_pre\":" << jsonOrNull( preL ? &mainPreL : nullptr )
			   << ",\"weight_pre\":" << jsonOrNull( preL ? &weightPreL : nullptr ) << "}";
			casesL.push_back( cL.str() );
			gotL.push_back( kL.map( vec( xL ) ) );
			whatL.push_back( "kernel map, round " + std::to_string( roundL ) );
		}
		// weighted basis projection
		{
			vfs_LdpMap lL;
			// The basis has one to three vectors and nL is at least 3. Random vectors are not
			// orthonormal, so this checks the formula itself and not just true projections.
			const Rows basisL = randomRows( 1 + roundL % 3, nL );
			for( const auto& bL : basisL ) lL.vecArrE.append() = vec( bL );
			std::vector< float > diagL, offsL;
			if( roundL % 2 == 0 ) diagL = randomVec( int32( basisL.size() ) );
			if( roundL % 3 == 1 ) offsL = randomVec( nL );
			lL.diagArrE = vec( diagL );
			lL.vecE = vec( offsL );
			// The remainder of the round gives the plain form for 0, the complementary for 1 and
			// the bijective for 2 and 3, so the two flags are not set together.
			lL.complementaryE = roundL % 4 == 1;
			lL.bijectiveE = roundL % 4 >= 2;
			std::ostringstream cL;
			cL << "{\"kind\":\"ldp\",\"x\":" << json( xL ) << ",\"basis\":" << json( basisL ) << ",\"diag\":" << json( diagL )
			   << ",\"complementary\":" << ( lL.complementaryE ? "true" : "false" ) << ",\"bijective\":" << ( lL.bijectiveE ? "true" : "false" )
			   << ",\"vec\":" << json( offsL ) << "}";
			casesL.push_back( cL.str() );
			gotL.push_back( lL.map( vec( xL ) ) );
			whatL.push_back( "ldp map, round " + std::to_string( roundL ) );
		}
		// blend by a fermi weight
		{
			vfs_BiMap bL;
			const std::vector< float > cL = randomVec( nL );
			vfs_KernelScalarMap wL;
			// The threshold 0.2 and the factor 3 are repeated as literals in the JSON text below
			// and have to be changed in both places.
			wL.kernelE = fermi( 0.2f, 3.0f );
			wL.vecE = vec( cL );
			bL.scalarMapE = wL;
			const Rows qL = randomRows( 2, nL ), rL = randomRows( 2, nL );
			bL.mapQE = mat( qL );
			bL.mapRE = mat( rL );
			if( preL )
			{
				bL.mainPreMapE = mat( mainPreL );
				bL.weightPreMapE = mat( weightPreL );
			}
			std::ostringstream sL;
			sL << "{\"kind\":\"bi\",\"x\":" << json( xL ) << ",\"c\":" << json( cL ) << ",\"thr\":0.2,\"factor\":3,\"Q\":" << json( qL )
			   << ",\"R\":" << json( rL ) << ",\"main_pre\":" << jsonOrNull( preL ? &mainPreL : nullptr )
			   << ",\"weight_pre\":" << jsonOrNull( preL ? &weightPreL : nullptr ) << "}";
			casesL.push_back( sL.str() );
			gotL.push_back( bL.map( vec( xL ) ) );
			whatL.push_back( "bi map, round " + std::to_string( roundL ) );
		}
	}
	const std::vector< std::vector< double > > wantL = oracle( casesL );
	// Must stop the test on a mismatch, because the next loop reads wantL by the index of the
	// case.
	ASSERT_EQ( wantL.size(), casesL.size() ) << "the oracle did not answer every case";
	for( size_t iL = 0; iL < casesL.size(); iL++ ) expectNear( gotL[ iL ], wantL[ iL ], whatL[ iL ] );
}

TEST_F( CompoundMapTest, FactoryCreatesEveryMap )
{
	const std::vector< std::pair< uint32, std::string > > idsL = {
		{ vfs_KernelMap_ID, "vfs_KernelMap" }, { vfs_LdpMap_ID, "vfs_LdpMap" }, { vfs_LocalMapArr_ID, "vfs_LocalMapArr" },
		{ vfs_SplitMap_ID, "vfs_SplitMap" }, { vfs_BiMap_ID, "vfs_BiMap" }, { vfs_KernelScalarMap_ID, "vfs_KernelScalarMap" },
		{ vfs_CascadeMap_ID, "vfs_CascadeMap" }, { vfs_ScalarMapRelator_ID, "vfs_ScalarMapRelator" }, { vfs_Hist2DScalarMap_ID, "vfs_Hist2DScalarMap" } };
	for( const auto& iL : idsL )
	{
		// The caller owns the created object and deletes it. The name check is a non-fatal EXPECT,
		// so the delete is reached even when the names differ.
		ebs_Object* oL = vfs_create( iL.first );
		EXPECT_EQ( std::string( oL->classId().nameE ), iL.second );
		delete oL;
	}
	EXPECT_NE( errorOf( [] { delete vfs_create( vfs_LdcScalarMap_ID ); } ).find( "creation of class 'vfs_LdcScalarMap' is disabled or not implemented" ), std::string::npos );
	vfs_KernelMap kL;
	// Through the base reference the classes are compared at run time, so assigning an unrelated
	// map compiles and must end in an error.
	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( kL ) = vfs_BiMap(); } ).find( "cannot convert class 'vfs_BiMap&' into 'vfs_KernelMap&'" ), std::string::npos );
}

TEST_F( CompoundMapTest, DamagedStreamsReadOrFail )
{
	// a nested model of every compound map, cut short and with flipped bytes: each read either
	// succeeds or fails with the library's error (the sanitizer job watches the reads)
	vfs_LdpMap ldpL;
	ldpL.vecArrE.append() = vec( { 0.6f, 0.8f, 0 } );
	ldpL.vecArrE.append() = ets_CompactVec( vec( { 0, 0, 1 } ), 8 );
	ldpL.diagArrE = vec( { 2, 0.5f } );
	vfs_KernelMap kernelL;
	push( kernelL.vecArrE, vec( { 1, 0, 0 } ) );
	kernelL.kernelArrE.append() = est_IdentityKernel();
	kernelL.mapArrE.append() = ldpL;
	kernelL.fixedMapE = vfs_IdentityMap();
	vfs_BiMap biL;
	vfs_KernelScalarMap weightL;
	weightL.kernelE = est_IdentityKernel();
	weightL.vecE = vec( { 0.5f, 0, 0 } );
	biL.scalarMapE = weightL;
	biL.mapQE = kernelL;
	biL.mapRE = ldpL;
	vfs_SplitMap splitL;
	// The single part takes all three input values. Map 2 stays empty and adds nothing, so the
	// output is that of the blend.
	splitL.size1E = 3;
	splitL.map1E = biL;
	vfs_LocalMapArr localL;
	localL.sizeArrE.append( 3 );
	localL.mapArrE.append() = splitL;
	const ets_FloatVec xL = vec( { 1, 2, 3 } );
	const ets_FloatVec wantL = localL.map( xL );
	int32 readL = 0;
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string goodL = toText( localL, ioL );
		const ets_FloatVec backL = fromData< vfs_LocalMapArr >( goodL, ioL ).map( xL );
		ASSERT_EQ( backL.size(), wantL.size() );
		for( int32 iL = 0; iL < wantL.size(); iL++ ) EXPECT_NEAR( backL[ iL ], wantL[ iL ], 1e-5f ) << "the sound form, element " << iL;
		std::vector< std::string > damagedL;
		// Cuts at every third length, beginning with the empty stream and ending short of the full
		// one.
		for( size_t nL = 0; nL < goodL.size(); nL += 3 ) damagedL.push_back( goodL.substr( 0, nL ) );
		for( size_t iL = 0; iL < goodL.size(); iL += 2 )
		{
			std::string flipL = goodL;
			// Flips one bit in every second byte. As iL is even, the flipped bit runs through 0,
			// 2, 4 and 6: byte 10 has bit 2 flipped.
			flipL[ iL ] = char( flipL[ iL ] ^ ( 1 << ( iL % 8 ) ) );
			damagedL.push_back( flipL );
		}
		for( const std::string& dL : damagedL )
		{
			try
			{
				const vfs_LocalMapArr backL = fromData< vfs_LocalMapArr >( dL, ioL );
				// Counted before map(), since a damaged model may read well and still be refused
				// when it is applied. The catch takes ert_Error alone, so an exception of any
				// other kind escapes and fails the test.
				readL++;
				backL.map( xL );
			}
			catch( const ert_Error& )
			{
			}
		}
	}
	EXPECT_GT( readL, 0 ) << "some damaged forms still read";
}
