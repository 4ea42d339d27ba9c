/*
 * Refines and judges way points by running networks on the image around them. A vin_NetTracer cuts
 * or warps a window at the way point, feeds it to a float or int8 network and uses chosen outputs
 * to update activity, pose, status and stage. Its network is either held by netE or named there
 * and bound through useSharedData, which has to happen before evaluate. A vin_TracerSequence
 * passes one way point through its tracers in order, each starting from what the previous one
 * left, and stops at the first that refuses.
 */
#include "vin_Tracers.h"

#include <cmath>

#include "ebs_Scalars.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_SmallMats.h"
#include "vcf_BraceFields.h"
#include "vin_Init.h"
#include "vin_Layers.h"
#include "vlf_Init.h"

using vcf_braces::member;
using vcf_braces::value;

namespace
{
	const char* const vin_EVAL_SIG = "int32 vin_NetTracer::evaluate( const eim_ByteImage& imageA, vlf_WayPoint& wayPointA ) const";

	/** the referenced object assigned to targetA, or the error when the reference is empty */
	template< class T > void fromRef( const ebs_ObjectRef& refA, T& targetA, const char* signatureA, const char* whatA )
	{
		if( refA.isEmpty() ) throw ert_Error( "%s:\nno %s specified", signatureA, whatA );
		// Goes through the virtual assignment of ebs_Object, so the target's class handles a
		// source whose type is not known here.
		static_cast< ebs_Object& >( targetA ) = *refA.ptr();
	}

	// One table serves both read and write, so labels and order cannot drift apart. It refers to
	// the members themselves, which is why write has to cast its constness away.
	std::vector< vcf_braces::Field > tracerFields( vin_NetTracer& tA )
	{
		return { value( "warp input", tA.warpInputE ),       member( "net", tA.netE ),
		         member( "vec map", tA.vecMapE ),             member( "ref graph ref", tA.refGraphRefE ),
		         member( "specs ref", tA.specsRefE ),         value( "act index", tA.actIndexE ),
		         value( "x index", tA.xIndexE ),              value( "y index", tA.yIndexE ),
		         value( "l scale index", tA.lScaleIndexE ),   value( "roll index", tA.rollIndexE ),
		         value( "tilt index", tA.tiltIndexE ),        value( "pan index", tA.panIndexE ),
		         value( "rej thr", tA.rejThrE ),              value( "trans limit", tA.transLimitE ),
		         value( "l scale limit", tA.lScaleLimitE ),   value( "roll limit", tA.rollLimitE ),
		         value( "cos roll index", tA.cosRollIndexE ), value( "cos roll limit", tA.cosRollLimitE ) };
	}

	// A string in the reference is the key of a network in shared data.
	bool isName( const ebs_ObjectRef& refA ) { return !refA.isEmpty() && dynamic_cast< const ebs_StringObj* >( refA.ptr() ) != nullptr; }
}

// ---------------------------------------------------------------- vin_NetTracer

const ebs_ClassId& vin_NetTracer::classId() const { return vin_classId( vin_NetTracer_ID ); }

ebs_Object& vin_NetTracer::operator=( const ebs_Object& objectA )
{
	return vin_assignChecked( *this, objectA, "ebs_Object& vin_NetTracer::operator=( const ebs_Object& objectA ) " );
}

vin_NetTracer& vin_NetTracer::operator=( const vin_NetTracer& tA )
{
	if( &tA == this ) return *this;
	warpInputE = tA.warpInputE;
	netE = tA.netE;
	vecMapE = tA.vecMapE;
	refGraphRefE = tA.refGraphRefE;
	specsRefE = tA.specsRefE;
	actIndexE = tA.actIndexE;
	xIndexE = tA.xIndexE;
	yIndexE = tA.yIndexE;
	lScaleIndexE = tA.lScaleIndexE;
	rollIndexE = tA.rollIndexE;
	tiltIndexE = tA.tiltIndexE;
	panIndexE = tA.panIndexE;
	rejThrE = tA.rejThrE;
	transLimitE = tA.transLimitE;
	lScaleLimitE = tA.lScaleLimitE;
	rollLimitE = tA.rollLimitE;
	cosRollIndexE = tA.cosRollIndexE;
	cosRollLimitE = tA.cosRollLimitE;
	// A shared network is not taken over from the source: if netE is a name, the copy has no
	// network until useSharedData is called on it.
	resolve();
	return *this;
}

// Forgets the shared network, so that currentNet falls back on what netE holds.
void vin_NetTracer::resolve() { sharedE.release(); }

const ebs_Object* vin_NetTracer::currentNet() const
{
	// A bound shared network takes precedence. A name that has not been bound yields null rather
	// than the string object, and evaluate then reports a missing network.
	if( !sharedE.isNull() ) return sharedE.ptr();
	return netE.isEmpty() || isName( netE ) ? nullptr : netE.ptr();
}

esm_OutStream& vin_NetTracer::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_braces::write( outA, tracerFields( const_cast< vin_NetTracer& >( *this ) ), 17 );
	return outA;
}

esm_InStream& vin_NetTracer::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_braces::read( inA, tracerFields( *this ) );
	// The shared network was looked up under the former name and must not outlive it.
	resolve();
	return inA;
}

void vin_NetTracer::clear()
{
	// Just the network goes; indices, limits and the other references keep their values.
	netE.release();
	sharedE.release();
}

void vin_NetTracer::getRefGraph( egp_SpatialGraph& graphA ) const
{
	fromRef( refGraphRefE, graphA, "void vin_NetTracer::getRefGraph( egp_SpatialGraph& graphA ) const", "ref graph" );
}

void vin_NetTracer::getSpecs( vlf_Specs& specsA ) const { fromRef( specsRefE, specsA, "void vin_NetTracer::getSpecs( vlf_Specs& specsA ) const", "specs" ); }

void vin_NetTracer::specs( const vlf_Specs& specsA ) { specsRefE = specsA; }

void vin_NetTracer::refGraph( const egp_SpatialGraph& graphA ) { refGraphRefE = graphA; }

vlf_PatchSize vin_NetTracer::sampleSize() const
{
	// An empty reference is an error, whereas a name still waiting for its shared data gives 0 x
	// 0, as does an object that is neither kind of network.
	if( netE.isEmpty() ) throw ert_Error( "%s:\nno network specified", "vlf_PatchSize vin_NetTracer::sampleSize() const" );
	if( currentNet() == nullptr ) return vlf_PatchSize( 0, 0 );
	const ebs_Object& nL = *currentNet();
	if( nL.isKindOf( vin_classId( vin_Net_ID ) ) ) return vlf_PatchSize( static_cast< const vin_Net& >( nL ).fArea().w, static_cast< const vin_Net& >( nL ).fArea().h );
	if( nL.isKindOf( vin_classId( vin_Int8Net_ID ) ) )
		return vlf_PatchSize( static_cast< const vin_Int8Net& >( nL ).fArea().w, static_cast< const vin_Int8Net& >( nL ).fArea().h );
	return vlf_PatchSize( 0, 0 );
}

const ebs_Object* vin_NetTracer::sharedNet( const ebs_Object& dataA ) const
{
	if( !isName( netE ) ) return nullptr;
	const ebs_ObjectSSet* setL = dynamic_cast< const ebs_ObjectSSet* >( &dataA );
	if( setL == nullptr ) return nullptr;
	const ebs_String& nameL = static_cast< const ebs_StringObj& >( *netE.ptr() ).value();
	if( !setL->contains( nameL ) ) return nullptr;
	// The class of the object is not tested here; evaluate refuses one that is no network.
	return setL->objectRef( nameL ).ptr();
}

void vin_NetTracer::useSharedData( const ebs_Object& dataA )
{
	const ebs_Object* nL = sharedNet( dataA );
	// If the set lacks the name, the earlier binding stays in force.
	if( nL == nullptr ) return;
	sharedE = ebs_ObjectPtr( const_cast< ebs_Object* >( nL ) );
}

void vin_NetTracer::releaseSharedData( const ebs_Object& dataA )
{
	const ebs_Object* nL = sharedNet( dataA );
	// The lookup is repeated and compared by identity, so releasing one set does not drop a
	// network that was bound from another.
	if( nL != nullptr && nL == sharedE.ptr() ) sharedE.release();
}

void vin_NetTracer::outputs( const eim_ByteImage& imageA, vlf_WayPoint& wayPointA, ets_FloatVec& outA ) const
{
	// Relies on evaluate having checked that the network exists and is of one of the two families:
	// whatever is not a float network is cast to int8 below.
	const ebs_Object& netL = *currentNet();
	const bool floatL = netL.isKindOf( vin_classId( vin_Net_ID ) );
	const vin_ImageSize fL = floatL ? static_cast< const vin_Net& >( netL ).fArea() : static_cast< const vin_Int8Net& >( netL ).fArea();
	const vin_ImageSize rL = floatL ? static_cast< const vin_Net& >( netL ).rArea() : static_cast< const vin_Int8Net& >( netL ).rArea();
	// the window centred on the way point: copied when upright and inside, else warped
	const ets_Float2DVec& posL = wayPointA.posE;
	// Top left corner of the window: x = 50 with a width of 20 gives 40, so columns 40 to 59 are
	// read.
	const int32 x0L = int32( std::nearbyint( double( posL.x ) - fL.w * 0.5 ) );
	const int32 y0L = int32( std::nearbyint( double( posL.y ) - fL.h * 0.5 ) );
	eim_ByteImage windowL;
	// The 64 bit sums keep a far-off position from wrapping round and passing as inside.
	if( !warpInputE && x0L >= 0 && y0L >= 0 && int64( x0L ) + fL.w <= imageA.width() && int64( y0L ) + fL.h <= imageA.height() )
	{
		windowL.size( fL.w, fL.h );
		for( int32 yL = 0; yL < fL.h; yL++ )
			for( int32 xL = 0; xL < fL.w; xL++ ) windowL.pixel( xL, yL ) = imageA.pixel( x0L + xL, y0L + yL );
	}
	else
	{
		ets_Float2DMat mL( 1, 0, 0, 1 );
		if( warpInputE )
		{
			// The way point's roll, in degrees, and its scale, a base 10 logarithm, are undone so
			// that the network sees an upright pattern of standard size. A scale of 1 gives the
			// factor 10^-1 = 0.1, a scale of 0 leaves the size alone.
			const double aL = -double( wayPointA.rollE ) * M_PI / 180.0;
			const double sL = std::pow( 10.0, -double( wayPointA.lScaleE ) );
			mL = ets_Float2DMat( float( sL * std::cos( aL ) ), float( -sL * std::sin( aL ) ), float( sL * std::sin( aL ) ), float( sL * std::cos( aL ) ) );
		}
		// The shift is chosen so that the way point lands in the middle of the window: without
		// rotation or scaling, x = 50 and a width of 20 give 10 - 50 = -40, and 50 - 40 = 10.
		const ets_Float2DVec mpL = mL * posL;
		const ets_Float2DAlt altL( ets_Float2DVec( fL.w * 0.5f - mpL.x, fL.h * 0.5f - mpL.y ), mL );
		eim_warpByteImage( windowL, imageA, altL, fL.w, fL.h, 2.0f, true );
	}
	// Front and rear images come from the way point's pool and go back when the method ends, also
	// if the network throws; the result survives because it is copied to outA.
	vin_ObjectStackGuard guardL( wayPointA.stackE );
	if( floatL )
	{
		vin_Image& frontL = guardL.take< vin_Image >( vin_classId( vin_Image_ID ) );
		vin_Image& rearL = guardL.take< vin_Image >( vin_classId( vin_Image_ID ) );
		frontL.size( fL.w, fL.h, 0.0f );
		// Bytes become values of about -1 to 1, with 128 at zero; this is the same conversion as
		// in the float tile tracer.
		for( int32 iL = 0; iL < frontL.size(); iL++ ) frontL.data()[ iL ] = ( float( windowL.data()[ iL ] ) - 128.0f ) * 0.0078f;
		rearL.size( rL.w, rL.h, 0.0f );
		static_cast< const vin_Net& >( netL ).fwdMap( frontL, rearL );
		rearL.toVec( outA );
		return;
	}
	vin_Int8Image& frontL = guardL.take< vin_Int8Image >( vin_classId( vin_Int8Image_ID ) );
	vin_Int8Image& rearL = guardL.take< vin_Int8Image >( vin_classId( vin_Int8Image_ID ) );
	frontL.size( fL.w, fL.h, 0, -7 );
	// Subtracting 128 in int32 first brings the byte into the int8 range: 0 becomes -128 and 255
	// becomes 127.
	for( int32 iL = 0; iL < frontL.size(); iL++ ) *frontL.element( iL ) = int8( int32( windowL.data()[ iL ] ) - 128 );
	rearL.size( rL.w, rL.h, 0, 0 );
	static_cast< const vin_Int8Net& >( netL ).fwdMap( frontL, rearL, wayPointA.stackE );
	rearL.toVec( outA );
}

int32 vin_NetTracer::evaluate( const eim_ByteImage& imageA, vlf_WayPoint& wayPointA ) const
{
	const ebs_Object* netL = currentNet();
	if( netL == nullptr ) throw ert_Error( "%s:\nmissing network", vin_EVAL_SIG );
	if( !netL->isKindOf( vin_classId( vin_Net_ID ) ) && !netL->isKindOf( vin_classId( vin_Int8Net_ID ) ) ) throw ert_Error( "%s:\ninvalid network", vin_EVAL_SIG );
	vin_ObjectStackGuard guardL( wayPointA.stackE );
	ets_FloatVec& oL = guardL.take< ets_FloatVec >( ets_FloatVec().classId() );
	outputs( imageA, wayPointA, oL );
	if( !vecMapE.isEmpty() )
	{
		const ets_VectorMap* mL = dynamic_cast< const ets_VectorMap* >( vecMapE.ptr() );
		if( mL == nullptr ) throw ert_Error( "%s:\ninvalid vec map (%s)", vin_EVAL_SIG, vecMapE->classId().nameE );
		// Input and output would otherwise be the same vector, and the map could overwrite values
		// it has yet to read.
		const ets_FloatVec inL( oL );
		mL->map( inL, oL );
	}
	// every index in use must name an output
	for( int32 iL : { actIndexE, xIndexE, yIndexE, lScaleIndexE, rollIndexE, tiltIndexE, panIndexE, cosRollIndexE } )
		if( iL < -1 || iL >= oL.size() ) throw ert_Error( "%s:\noutput index %i outside the network's %i outputs", vin_EVAL_SIG, iL, oL.size() );
	// The indices are checked before the way point is touched, so a bad one leaves it unchanged;
	// -1 marks an output not in use.
	vlf_WayPoint& pL = wayPointA;
	// This block has to come before the limits below. It may set the status to 0, which would undo
	// a refusal, while the later blocks can just turn it to -1. Without an activity index the
	// incoming status is carried on.
	if( actIndexE != -1 )
	{
		// Activity adds up over successive tracers and the threshold applies to the sum: 0.4 from
		// before plus 0.3 now gives 0.7, which passes a threshold of 0.5 with a margin of 0.2 and
		// adds 1.2 to the confidence.
		pL.activityE += oL[ actIndexE ];
		const float dL = pL.activityE - rejThrE;
		pL.statusE = dL > 0.0f ? 0 : -1;
		pL.confidenceE += float( dL > 0.0f ? double( dL ) + 1.0 : 1.0 / ( 1.0 - double( dL ) ) );
	}
	// Needs both indices; with one of them at -1 the position stays.
	if( xIndexE != -1 && yIndexE != -1 )
	{
		const float dxL = oL[ xIndexE ], dyL = oL[ yIndexE ];
		pL.posE = ets_Float2DVec( pL.posE.x + dxL, pL.posE.y + dyL );
		// The limit is on this step's length, not on the total drift, and a negative limit
		// switches it off. With a limit of 5 a step of (3, 4) passes, as 25 is not above 25. The
		// position has moved even when the step is refused.
		if( transLimitE >= 0.0f && double( dxL ) * dxL + double( dyL ) * dyL > double( transLimitE * transLimitE ) ) pL.statusE = -1;
	}
	if( lScaleIndexE != -1 )
	{
		const float vL = oL[ lScaleIndexE ];
		// With a warped input the network saw the pattern already normalised, so its output is a
		// correction to add; otherwise it is the scale itself. The limit applies to the output,
		// not to the accumulated scale.
		pL.lScaleE = warpInputE ? pL.lScaleE + vL : vL;
		if( lScaleLimitE >= 0.0f && std::fabs( vL ) > lScaleLimitE ) pL.statusE = -1;
	}
	if( rollIndexE != -1 )
	{
		const float vL = oL[ rollIndexE ];
		// Added or replaced by the same rule as the scale; the sum is not brought back into a
		// fixed range of angles.
		pL.rollE = warpInputE ? pL.rollE + vL : vL;
		if( rollLimitE >= 0.0f && std::fabs( vL ) > rollLimitE ) pL.statusE = -1;
	}
	// Tilt and pan replace the old values even with a warped input, since the warp takes account
	// of roll and scale alone.
	if( tiltIndexE != -1 ) pL.tiltE = oL[ tiltIndexE ];
	if( panIndexE != -1 ) pL.panE = oL[ panIndexE ];
	// Here the limit is a lower bound: with 0.9, an output of 0.85 refuses the point. The output
	// serves as a test and is not stored.
	if( cosRollIndexE != -1 && cosRollLimitE >= 0.0f && oL[ cosRollIndexE ] < cosRollLimitE ) pL.statusE = -1;
	// Counts the stages passed, so a refused way point keeps the number reached before.
	if( pL.statusE == 0 ) pL.stageE++;
	return pL.statusE;
}

// ---------------------------------------------------------------- vin_TracerSequence

const ebs_ClassId& vin_TracerSequence::classId() const { return vin_classId( vin_TracerSequence_ID ); }

ebs_Object& vin_TracerSequence::operator=( const ebs_Object& objectA )
{
	return vin_assignChecked( *this, objectA, "ebs_Object& vin_TracerSequence::operator=( const ebs_Object& objectA ) " );
}

vin_TracerSequence& vin_TracerSequence::operator=( const vin_TracerSequence& tA )
{
	if( &tA == this ) return *this;
	tracerArrE = tA.tracerArrE;
	refGraphRefE = tA.refGraphRefE;
	specsRefE = tA.specsRefE;
	sampleSizeE = tA.sampleSizeE;
	sharedDataE = tA.sharedDataE;
	// Has to follow the copying of the tracers: they may hold networks by name, and those need
	// binding to this sequence's own data.
	if( !sharedDataE.isEmpty() ) useSharedData( *sharedDataE.ptr() );
	return *this;
}

void vin_TracerSequence::clear()
{
	// The sample size and the shared data are kept.
	tracerArrE.clear();
	refGraphRefE.release();
	specsRefE.release();
}

esm_OutStream& vin_TracerSequence::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	vin_TracerSequence& tL = const_cast< vin_TracerSequence& >( *this );
	vcf_braces::write( outA,
	                   { member( "tracer arr", tL.tracerArrE ), member( "ref graph ref", tL.refGraphRefE ), member( "specs ref", tL.specsRefE ),
	                     member( "sample size", tL.sampleSizeE ), member( "shared data", tL.sharedDataE ) },
	                   16 );
	return outA;
}

void vin_TracerSequence::checkTracers( const char* signatureA ) const
{
	for( int32 iL = 0; iL < tracerArrE.size(); iL++ )
	{
		// Tests for a null entry before asking for its class, and names the position of the
		// offending entry in the error.
		const ebs_Object* oL = tracerArrE.objectPtr( iL ).ptr();
		if( oL == nullptr || !oL->isKindOf( vlf_classIdArrG[ vlf_Tracer_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\ntracer %i is not a vlf_Tracer (%s)", signatureA, iL, oL == nullptr ? "NULL" : oL->classId().nameE );
	}
}

esm_InStream& vin_TracerSequence::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vin_TracerSequence::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	std::vector< vcf_braces::Field > fL{ member( "tracer arr", tracerArrE ), member( "ref graph ref", refGraphRefE ), member( "specs ref", specsRefE ),
	                                     member( "sample size", sampleSizeE ) };
	// Binary streams before version 101 end without shared data, so the field must not be expected
	// there; for text it is listed whatever the version.
	if( inA.isText() || versionL >= 101 ) fL.push_back( member( "shared data", sharedDataE ) );
	vcf_braces::read( inA, fL );
	// The check must precede the binding, which calls a method of each entry as a tracer.
	checkTracers( sigL );
	if( !sharedDataE.isEmpty() ) useSharedData( *sharedDataE.ptr() );
	return inA;
}

void vin_TracerSequence::getRefGraph( egp_SpatialGraph& graphA ) const
{
	fromRef( refGraphRefE, graphA, "void vin_TracerSequence::getRefGraph( egp_SpatialGraph& graphA ) const", "ref graph" );
}

void vin_TracerSequence::getSpecs( vlf_Specs& specsA ) const
{
	fromRef( specsRefE, specsA, "void vin_TracerSequence::getSpecs( vlf_Specs& specsA ) const", "specs" );
}

int32 vin_TracerSequence::evaluate( const eim_ByteImage& imageA, vlf_WayPoint& wayPointA ) const
{
	checkTracers( "int32 vin_TracerSequence::evaluate( const eim_ByteImage& imageA, vlf_WayPoint& wayPointA ) const" );
	// The way point is changed in place, so a later tracer works at the position an earlier one
	// has refined. If the second of three returns -1, the third does not run. An empty sequence
	// returns the status that came in.
	for( int32 iL = 0; iL < tracerArrE.size(); iL++ )
		if( tracer( iL ).evaluate( imageA, wayPointA ) != 0 ) break;
	return wayPointA.statusE;
}

void vin_TracerSequence::initTiling( const eim_ByteImage& srcA, int32 x0A, int32 y0A, int32 xStepA, int32 yStepA, int32 xStepsA, int32 yStepsA )
{
	// The tracers get the same grid, so a tile-merge tracer with optimized tiling throws here if
	// its tile size differs from the step; those after it are then not reached.
	for( int32 iL = 0; iL < tracerArrE.size(); iL++ ) tracer( iL ).initTiling( srcA, x0A, y0A, xStepA, yStepA, xStepsA, yStepsA );
}

void vin_TracerSequence::useSharedData( const ebs_Object& dataA )
{
	// Passed on to each tracer, which picks out what it names; this data is not stored in
	// sharedDataE.
	for( int32 iL = 0; iL < tracerArrE.size(); iL++ ) tracer( iL ).useSharedData( dataA );
}

void vin_TracerSequence::releaseSharedData( const ebs_Object& dataA )
{
	// Does not rebind to sharedDataE: a vin_NetTracer that loses its named network here reports it
	// missing until data is bound again.
	for( int32 iL = 0; iL < tracerArrE.size(); iL++ ) tracer( iL ).releaseSharedData( dataA );
}
