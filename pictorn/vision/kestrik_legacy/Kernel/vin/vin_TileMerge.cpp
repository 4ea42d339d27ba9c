/*
 * Scores way points with two networks: a tile network turns image tiles into small blocks of
 * values, and a merge network reads a 2 x 2 group of such blocks. With optimized tiling on,
 * initTiling has to run first; it fills tileMapE, and evaluate then picks a window of that map by
 * the way point's position. With it off, evaluate computes four tiles afresh around the way point.
 * Both paths end in verdict, which updates the way point. The template holds this flow; the float
 * and int8 tracers supply networks, pixel conversion and stream version.
 */
#include "vin_TileMerge.h"

#include <algorithm>
#include <cmath>

#include "ebs_Scalars.h"
#include "egp_SpatialGraph.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_SmallMats.h"
#include "vcf_BraceFields.h"
#include "vin_Init.h"
#include "vin_Layers.h"

using vcf_braces::member;
using vcf_braces::value;

namespace
{
	// The two overloads let the template call either network family in one way; the float one
	// drops the object pool because its fwdMap takes none.
	void runNet( const vin_Net& nA, const vin_Offset& fA, const vin_Offset& rA, const vin_Image& fImgA, vin_Image& rImgA, ebs_ObjectStack& )
	{
		nA.fwdMap( fA, rA, fImgA, rImgA );
	}
	void runNet( const vin_Int8Net& nA, const vin_Offset& fA, const vin_Offset& rA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA )
	{
		nA.fwdMap( fA, rA, fImgA, rImgA, stackA );
	}

	void zeroSized( vin_Image& imageA, int32 wA, int32 hA ) { imageA.size( wA, hA, 0.0f ); }
	void zeroSized( vin_Int8Image& imageA, int32 wA, int32 hA ) { imageA.size( wA, hA, 0, 0 ); }

	// The argument just selects the overload and is not read, so an empty tileMapE will do.
	const ebs_ClassId& imageId( const vin_Image& ) { return vin_classId( vin_Image_ID ); }
	const ebs_ClassId& imageId( const vin_Int8Image& ) { return vin_classId( vin_Int8Image_ID ); }

	template< class T > void fromRef( const ebs_ObjectRef& refA, T& targetA, const std::string& signatureA, const char* whatA )
	{
		if( refA.isEmpty() ) throw ert_Error( "%s:\nno %s specified", signatureA.c_str(), whatA );
		// The cast selects the virtual assignment from ebs_Object, so the target's own class
		// decides how to take over an object whose type is not known here.
		static_cast< ebs_Object& >( targetA ) = *refA.ptr();
	}

	// A reference that holds a string is a name to look up in shared data, not a network of its
	// own.
	bool isName( const ebs_ObjectRef& refA ) { return !refA.isEmpty() && dynamic_cast< const ebs_StringObj* >( refA.ptr() ) != nullptr; }
}

// The tile map, its origin and the tile size are not copied. A tracer newly copied with optimized
// tiling on therefore needs its own initTiling before evaluate.
template< class Net, class Img > void vin_TileMergeTracer< Net, Img >::assignTracer( const vin_TileMergeTracer& tA )
{
	tileNetE = tA.tileNetE;
	mergeNetE = tA.mergeNetE;
	vecMapE = tA.vecMapE;
	refGraphRefE = tA.refGraphRefE;
	specsRefE = tA.specsRefE;
	actIndexE = tA.actIndexE;
	rejThrE = tA.rejThrE;
	optimizedTilingE = tA.optimizedTilingE;
}

template< class Net, class Img > esm_OutStream& vin_TileMergeTracer< Net, Img >::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), version(), true );
	// The field table works on non-const members because read fills them through the same kind of
	// list; the labels and their order here have to stay in step with read.
	vin_TileMergeTracer& tL = const_cast< vin_TileMergeTracer& >( *this );
	std::vector< vcf_braces::Field > fL{ member( "tile net", tL.tileNetE ),         member( "merge net", tL.mergeNetE ), member( "vec map", tL.vecMapE ),
	                                     member( "ref graph ref", tL.refGraphRefE ), member( "specs ref", tL.specsRefE ), value( "act index", tL.actIndexE ),
	                                     value( "rej thr", tL.rejThrE ) };
	if( version() >= 101 ) fL.push_back( value( "optimized tiling", tL.optimizedTilingE ) );
	vcf_braces::write( outA, fL, 16 );
	return outA;
}

template< class Net, class Img > esm_InStream& vin_TileMergeTracer< Net, Img >::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), version(), true );
	std::vector< vcf_braces::Field > fL{ member( "tile net", tileNetE ),         member( "merge net", mergeNetE ), member( "vec map", vecMapE ),
	                                     member( "ref graph ref", refGraphRefE ), member( "specs ref", specsRefE ), value( "act index", actIndexE ),
	                                     value( "rej thr", rejThrE ) };
	// The float tracer has version 100 and leaves the flag as it was. For the int8 tracer a binary
	// stream of version 100 holds no such field, so asking for it would misread what follows; text
	// input gets the field whatever its version.
	if( version() >= 101 && ( inA.isText() || versionL >= 101 ) ) fL.push_back( value( "optimized tiling", optimizedTilingE ) );
	vcf_braces::read( inA, fL );
	// The old map was computed by the networks just replaced. Emptying it makes evaluate throw
	// until initTiling has run again, instead of merging stale values.
	tileMapE.clear();
	return inA;
}

template< class Net, class Img > void vin_TileMergeTracer< Net, Img >::getRefGraph( egp_SpatialGraph& graphA ) const
{
	fromRef( refGraphRefE, graphA, signature( "void ", "::getRefGraph( egp_SpatialGraph& graphA ) const" ), "ref graph" );
}

template< class Net, class Img > void vin_TileMergeTracer< Net, Img >::getSpecs( vlf_Specs& specsA ) const
{
	fromRef( specsRefE, specsA, signature( "void ", "::getSpecs( vlf_Specs& specsA ) const" ), "specs" );
}

template< class Net, class Img >
void vin_TileMergeTracer< Net, Img >::initTiling( const eim_ByteImage& srcA, int32 x0A, int32 y0A, int32 xStepA, int32 yStepA, int32 xStepsA, int32 yStepsA )
{
	const std::string sigL = signature(
	    "void ", "::initTiling( const eim_ByteImage& srcA, int32 x0A, int32 y0A, int32 xStepA, int32 yStepA, int32 xStepsA, int32 yStepsA )" );
	if( !optimizedTilingE ) return;
	const Net* tileL = tileNet( sigL.c_str() );
	if( tileL == nullptr ) throw ert_Error( "%s: tile-net missing\n", sigL.c_str() );
	const Net* mergeL = mergeNet( sigL.c_str() );
	if( mergeL == nullptr ) throw ert_Error( "%s: merge-net missing\n", sigL.c_str() );
	const vin_ImageSize tfL = tileL->fArea(), trL = tileL->rArea(), mfL = mergeL->fArea();
	// The grid step must equal the tile network's front size, so that neighbouring tiles abut and
	// block (tx, ty) of the map covers the pixels from x0 + tx * w and y0 + ty * h on.
	if( tfL.w != xStepA ) throw ert_Error( "%s: x-tile mismatch( %i vs. %i)\n", sigL.c_str(), tfL.w, xStepA );
	if( tfL.h != yStepA ) throw ert_Error( "%s: y-tile mismatch( %i vs. %i)\n", sigL.c_str(), tfL.h, yStepA );
	// The merge network must see exactly two blocks each way: a tile rear area of 4 x 4 calls for
	// a merge front area of 8 x 8.
	if( int64( mfL.w ) != 2 * int64( trL.w ) || int64( mfL.h ) != 2 * int64( trL.h ) ) throw ert_Error( "%s: tile-merge area mismatch\n", sigL.c_str() );
	// the grid comes from the caller: the map's size must be one an image can have
	const int64 mapWL = ( int64( xStepsA ) + 1 ) * trL.w, mapHL = ( int64( yStepsA ) + 1 ) * trL.h;
	// There is one tile more than steps in each direction: 2 steps with blocks 4 wide give a map
	// (2 + 1) * 4 = 12 wide. The sizes are 64 bit so that the limit is tested before they are
	// narrowed to int32.
	if( xStepsA < 0 || yStepsA < 0 || mapWL * mapHL > 0x7FFFFFFF ) throw ert_Error( "%s:\ninvalid grid of %i x %i steps", sigL.c_str(), xStepsA, yStepsA );
	// Members change from here on, after the checks, so a call refused above leaves the earlier
	// map, origin and tile size as they were.
	tileSizeE = tfL;
	originE = ets_Int2DVec( x0A, y0A );
	zeroSized( tileMapE, int32( mapWL ), int32( mapHL ) );
	ebs_ObjectStack stackL;
	Img tileImgL;
	for( int32 tyL = 0; tyL <= yStepsA; tyL++ )
		for( int32 txL = 0; txL <= xStepsA; txL++ )
		{
			// Each tile is sampled into the same image and written straight to its block of the
			// map through the rear offset, without an intermediate copy.
			sampleTile( srcA, x0A + tfL.w * txL, y0A + tfL.h * tyL, tfL, tileImgL );
			runNet( *tileL, vin_Offset( 0, 0 ), vin_Offset( txL * trL.w, tyL * trL.h ), tileImgL, tileMapE, stackL );
		}
}

template< class Net, class Img > void vin_TileMergeTracer< Net, Img >::mergeFreshTiles( const eim_ByteImage& imageA, const vlf_WayPoint& wayPointA, Img& rearA ) const
{
	// Errors carry the name of evaluate, the public method that leads here.
	const std::string sigL = signature( "int32 ", "::evaluate( const eim_ByteImage& imageA, vlf_WayPoint& wayPointA ) const" );
	const Net* tileL = tileNet( sigL.c_str() );
	if( tileL == nullptr ) throw ert_Error( "%s: tile-net missing\n", sigL.c_str() );
	const Net* mergeL = mergeNet( sigL.c_str() );
	if( mergeL == nullptr ) throw ert_Error( "%s: merge-net missing\n", sigL.c_str() );
	const vin_ImageSize tfL = tileL->fArea(), trL = tileL->rArea(), mfL = mergeL->fArea();
	if( int64( mfL.w ) != 2 * int64( trL.w ) || int64( mfL.h ) != 2 * int64( trL.h ) ) throw ert_Error( "%s: tile-merge area mismatch\n", sigL.c_str() );
	// The way point is const here, but its object pool serves as scratch space. The guard takes
	// its images on top of those evaluate borrowed and returns them first, an order the pool needs
	// because it pops from the end.
	ebs_ObjectStack& stackL = const_cast< vlf_WayPoint& >( wayPointA ).stackE;
	vin_ObjectStackGuard guardL( stackL );
	Img& tileImgL = guardL.take< Img >( imageId( tileMapE ) );
	Img& mergeInL = guardL.take< Img >( imageId( tileMapE ) );
	zeroSized( mergeInL, mfL.w, mfL.h );
	zeroSized( rearA, mergeL->rArea().w, mergeL->rArea().h );
	// The four tiles together are centred on the way point: at x = 40 with tiles 16 wide the first
	// column starts at 24 and the second at 40, so pixels 24 to 55 are covered.
	const int32 xL = int32( std::nearbyint( wayPointA.posE.x ) ) - tfL.w, yL = int32( std::nearbyint( wayPointA.posE.y ) ) - tfL.h;
	for( int32 kL = 0; kL < 4; kL++ )
	{
		// Bit 0 of the counter is the column and bit 1 the row, so the tiles run (0, 0), (1, 0),
		// (0, 1), (1, 1).
		const int32 dxL = kL & 1, dyL = kL >> 1;
		sampleTile( imageA, xL + dxL * tfL.w, yL + dyL * tfL.h, tfL, tileImgL );
		runNet( *tileL, vin_Offset( 0, 0 ), vin_Offset( dxL * trL.w, dyL * trL.h ), tileImgL, mergeInL, stackL );
	}
	runNet( *mergeL, vin_Offset( 0, 0 ), vin_Offset( 0, 0 ), mergeInL, rearA, stackL );
}

template< class Net, class Img > int32 vin_TileMergeTracer< Net, Img >::evaluate( const eim_ByteImage& imageA, vlf_WayPoint& wayPointA ) const
{
	const std::string sigL = signature( "int32 ", "::evaluate( const eim_ByteImage& imageA, vlf_WayPoint& wayPointA ) const" );
	// The result image stays borrowed until evaluate returns; mergeFreshTiles and verdict borrow
	// on top of it and give their objects back before that.
	vin_ObjectStackGuard guardL( wayPointA.stackE );
	Img& rearL = guardL.take< Img >( imageId( tileMapE ) );
	if( !optimizedTilingE )
	{
		mergeFreshTiles( imageA, wayPointA, rearL );
		return verdict( rearL, wayPointA );
	}
	if( tileMapE.size() == 0 ) throw ert_Error( "%s:\ntiling has not been initialized", sigL.c_str() );
	const Net* mergeL = mergeNet( sigL.c_str() );
	if( mergeL == nullptr ) throw ert_Error( "%s: merge-net missing\n", sigL.c_str() );
	// Finds the tile whose 2 x 2 group has its centre nearest the way point. With origin 0, tiles
	// 16 wide and x = 35, (35 - 0 - 16) / 16 = 1.19 rounds to 1: tiles 1 and 2, pixels 16 to 47,
	// centre 32. The position is thus snapped to the grid, unlike in mergeFreshTiles.
	const float fxL = ( wayPointA.posE.x - float( originE.x ) - float( tileSizeE.w ) ) / float( tileSizeE.w );
	const float fyL = ( wayPointA.posE.y - float( originE.y ) - float( tileSizeE.h ) ) / float( tileSizeE.h );
	const int32 ixL = int32( std::nearbyint( fxL ) ), iyL = int32( std::nearbyint( fyL ) );
	// Half the merge front is one block, as initTiling has checked, so tile index 1 with a front 8
	// wide starts at map column 4.
	const vin_ImageSize mfL = mergeL->fArea();
	zeroSized( rearL, mergeL->rArea().w, mergeL->rArea().h );
	// a position off the grid asks for blocks outside the tile map: the merge network refuses the window
	runNet( *mergeL, vin_Offset( ( mfL.w / 2 ) * ixL, iyL * ( mfL.h / 2 ) ), vin_Offset( 0, 0 ), tileMapE, rearL, wayPointA.stackE );
	return verdict( rearL, wayPointA );
}

template< class Net, class Img > int32 vin_TileMergeTracer< Net, Img >::verdict( const Img& rearA, vlf_WayPoint& wayPointA ) const
{
	const char* sigL = "int32 vin_TileMergeTracer::evaluate( const eim_ByteImage& imageA, vlf_WayPoint& wayPointA ) const";
	vin_ObjectStackGuard guardL( wayPointA.stackE );
	ets_FloatVec& oL = guardL.take< ets_FloatVec >( ets_FloatVec().classId() );
	rearA.toVec( oL );
	if( !vecMapE.isEmpty() )
	{
		const ets_VectorMap* mL = dynamic_cast< const ets_VectorMap* >( vecMapE.ptr() );
		if( mL == nullptr ) throw ert_Error( "%s:\ninvalid vec map (%s)", sigL, vecMapE->classId().nameE );
		// The map reads and writes the same vector otherwise, so the input is copied first.
		const ets_FloatVec inL( oL );
		mL->map( inL, oL );
	}
	// An index of -1 means that no output is used; activity, confidence and status then stay as
	// they came in.
	if( actIndexE < -1 || actIndexE >= oL.size() ) throw ert_Error( "%s:\noutput index %i outside the network's %i outputs", sigL, actIndexE, oL.size() );
	if( actIndexE != -1 )
	{
		wayPointA.activityE += oL[ actIndexE ];
		const float dL = wayPointA.activityE - rejThrE;
		wayPointA.statusE = dL > 0.0f ? 0 : -1;
		// The gain is above 1 for accepted points and in the range above 0 up to 1 for refused
		// ones, and both formulas meet at 1. A margin of 0.5 adds 1.5, a margin of -1 adds 1 / 2 =
		// 0.5.
		wayPointA.confidenceE += float( dL > 0.0f ? double( dL ) + 1.0 : 1.0 / ( 1.0 - double( dL ) ) );
	}
	if( wayPointA.statusE == 0 ) wayPointA.stageE++;
	return wayPointA.statusE;
}

// The member definitions live in this source and the header declares these two instances extern,
// so another pair of network and image class needs a line here to link.
template class vin_TileMergeTracer< vin_Net, vin_Image >;
template class vin_TileMergeTracer< vin_Int8Net, vin_Int8Image >;

// ---------------------------------------------------------------- vin_TileMergeScanTracer

const ebs_ClassId& vin_TileMergeScanTracer::classId() const { return vin_classId( vin_TileMergeScanTracer_ID ); }

ebs_Object& vin_TileMergeScanTracer::operator=( const ebs_Object& objectA )
{
	return vin_assignChecked( *this, objectA, "ebs_Object& vin_TileMergeScanTracer::operator=( const ebs_Object& objectA ) " );
}

vin_TileMergeScanTracer& vin_TileMergeScanTracer::operator=( const vin_TileMergeScanTracer& tA )
{
	if( &tA != this ) assignTracer( tA );
	return *this;
}

// The address of a reference is not null, so the null checks in the template matter for the int8
// tracer.
const vin_Net* vin_TileMergeScanTracer::tileNet( const char* ) const { return &static_cast< const vin_Net& >( tileNetE.object( vin_classId( vin_Net_ID ) ) ); }
const vin_Net* vin_TileMergeScanTracer::mergeNet( const char* ) const { return &static_cast< const vin_Net& >( mergeNetE.object( vin_classId( vin_Net_ID ) ) ); }

void vin_TileMergeScanTracer::sampleTile( const eim_ByteImage& imageA, int32 xA, int32 yA, const vin_ImageSize& sizeA, vin_Image& tileA ) const
{
	tileA.size( sizeA.w, sizeA.h, 0.0f );
	// A tile wholly inside the image is copied pixel by pixel; the sums are 64 bit so that a large
	// position cannot wrap round and pass. Bytes map to about -1 to 1: 0 gives -0.9984, 128 gives
	// 0 and 255 gives 0.9906.
	if( xA >= 0 && yA >= 0 && int64( xA ) + sizeA.w <= imageA.width() && int64( yA ) + sizeA.h <= imageA.height() )
	{
		for( int32 yL = 0; yL < sizeA.h; yL++ )
			for( int32 xL = 0; xL < sizeA.w; xL++ ) tileA.at( xL, yL ) = ( float( imageA.pixel( xA + xL, yA + yL ) ) - 128.0f ) * 0.0078f;
		return;
	}
	eim_ByteImage scratchL;
	// A pure shift that takes image point (xA, yA) to the tile's corner, so both branches sample
	// the same place.
	const ets_Float2DAlt altL( ets_Float2DVec( float( -xA ), float( -yA ) ), ets_Float2DMat( 1, 0, 0, 1 ) );
	eim_warpByteImage( scratchL, imageA, altL, sizeA.w, sizeA.h, 2.0f, true );
	for( int32 iL = 0; iL < tileA.size(); iL++ ) tileA.data()[ iL ] = ( float( scratchL.data()[ iL ] ) - 128.0f ) * 0.0078f;
}

// ---------------------------------------------------------------- vin_TileMergeScanInt8Tracer

const ebs_ClassId& vin_TileMergeScanInt8Tracer::classId() const { return vin_classId( vin_TileMergeScanInt8Tracer_ID ); }

ebs_Object& vin_TileMergeScanInt8Tracer::operator=( const ebs_Object& objectA )
{
	return vin_assignChecked( *this, objectA, "ebs_Object& vin_TileMergeScanInt8Tracer::operator=( const ebs_Object& objectA ) " );
}

vin_TileMergeScanInt8Tracer& vin_TileMergeScanInt8Tracer::operator=( const vin_TileMergeScanInt8Tracer& tA )
{
	if( &tA == this ) return *this;
	assignTracer( tA );
	// The held pointers still refer to the networks before the assignment and have to be rebuilt
	// from the new references.
	resolve();
	return *this;
}

esm_InStream& vin_TileMergeScanInt8Tracer::read( esm_InStream& inA )
{
	vin_TileMergeTracer::read( inA );
	resolve();
	return inA;
}

// Binds the networks that the references hold themselves. A name, an empty reference or an object
// of another class gives null, and shared networks bound earlier are dropped, so useSharedData has
// to follow when names are used.
void vin_TileMergeScanInt8Tracer::resolve()
{
	const ebs_ClassId& int8L = vin_classId( vin_Int8Net_ID );
	tileE = ebs_ObjectPtr( !tileNetE.isEmpty() && tileNetE->isKindOf( int8L ) ? tileNetE.ptr() : nullptr );
	mergeE = ebs_ObjectPtr( !mergeNetE.isEmpty() && mergeNetE->isKindOf( int8L ) ? mergeNetE.ptr() : nullptr );
}

// The cast holds because resolve and sharedInt8 let through int8 networks alone; null reaches the
// callers, which report the missing network.
const vin_Int8Net* vin_TileMergeScanInt8Tracer::tileNet( const char* ) const { return static_cast< const vin_Int8Net* >( tileE.ptr() ); }
const vin_Int8Net* vin_TileMergeScanInt8Tracer::mergeNet( const char* ) const { return static_cast< const vin_Int8Net* >( mergeE.ptr() ); }

namespace
{
	/** the shared int8 network the reference names, or null */
	ebs_Object* sharedInt8( const ebs_ObjectRef& refA, const ebs_Object& dataA )
	{
		// Data that is not a named set, a reference that is not a name, an unknown name and an
		// object of another class all give null, which the callers skip without an error.
		const ebs_ObjectSSet* setL = dynamic_cast< const ebs_ObjectSSet* >( &dataA );
		if( setL == nullptr || !isName( refA ) ) return nullptr;
		const ebs_String& nameL = static_cast< const ebs_StringObj& >( *refA.ptr() ).value();
		if( !setL->contains( nameL ) ) return nullptr;
		ebs_Object* oL = setL->objectRef( nameL ).ptr();
		return oL != nullptr && oL->isKindOf( vin_classId( vin_Int8Net_ID ) ) ? oL : nullptr;
	}
}

void vin_TileMergeScanInt8Tracer::useSharedData( const ebs_Object& dataA )
{
	// A network not found in the set keeps its present binding, so the tile and merge networks may
	// come from different sets.
	if( ebs_Object* tL = sharedInt8( tileNetE, dataA ) ) tileE = ebs_ObjectPtr( tL );
	if( ebs_Object* mL = sharedInt8( mergeNetE, dataA ) ) mergeE = ebs_ObjectPtr( mL );
}

void vin_TileMergeScanInt8Tracer::releaseSharedData( const ebs_Object& dataA )
{
	ebs_Object* tL = sharedInt8( tileNetE, dataA );
	// Released only if the set still yields the very object in use; a network bound later from
	// another set stays. Afterwards tileNet returns null until data is bound again.
	if( tL != nullptr && tL == tileE.ptr() ) tileE.release();
	ebs_Object* mL = sharedInt8( mergeNetE, dataA );
	if( mL != nullptr && mL == mergeE.ptr() ) mergeE.release();
}

void vin_TileMergeScanInt8Tracer::sampleTile( const eim_ByteImage& imageA, int32 xA, int32 yA, const vin_ImageSize& sizeA, vin_Int8Image& tileA ) const
{
	tileA.size( sizeA.w, sizeA.h, 0, -7 );
	// Without pixels the clamping below would give index -1.
	if( imageA.width() <= 0 || imageA.height() <= 0 ) return;
	// coordinates clamped into the image: border pixels repeat
	for( int32 yL = 0; yL < sizeA.h; yL++ )
	{
		const int32 syL = std::min( std::max( yA + yL, 0 ), imageA.height() - 1 );
		for( int32 xL = 0; xL < sizeA.w; xL++ )
		{
			const int32 sxL = std::min( std::max( xA + xL, 0 ), imageA.width() - 1 );
			// Shifts the byte range to that of int8: 0 becomes -128, 200 becomes 72 and 255
			// becomes 127. With xA = -3 the tile's columns 0 to 3 all read image column 0.
			tileA.at( xL, yL ) = int8( int32( imageA.pixel( sxL, syL ) ) - 128 );
		}
	}
}
