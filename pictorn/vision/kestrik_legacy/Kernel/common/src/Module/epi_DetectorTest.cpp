/*
 * Measures a detection module against images whose objects are known. run() works on a clone of
 * the module, feeds it one image per ground-truth entry, drains its detections and matches each by
 * graph similarity to the known objects. False positives, misses, pixels and time are summed over
 * all entries and turned into rates, which are reported and then compared with the limits. Each
 * entry is an object set with the image file name under key 0 and, optionally, a list of objects
 * under key 9. Any malformed entry or unreadable image ends the run with an error.
 */
#include "epi_DetectorTest.h"

#include <vector>

#include "ebs_Collections.h"
#include "ebs_FileFunctions.h"
#include "ebs_Scalars.h"
#include "egp_Alignment.h"
#include "egp_Init.h"
#include "eim_ColorImages.h"
#include "epi_CommonDCR.h"
#include "epi_Init.h"
#include "epi_Module.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	const char* const RUN_SIG = "void epi_DetectorTest::run() const";

	// the graph of a ground-truth object (an object set with a spatial graph under key 2), or null
	const egp_SpatialGraph* truthGraph( const ebs_Object& objectA, int32 entryA )
	{
		if( !objectA.isKindOf( ebs_ObjectSet().classId() ) ) return nullptr;
		const ebs_ObjectSet& setL = static_cast< const ebs_ObjectSet& >( objectA );
		if( !setL.contains( 2 ) ) return nullptr;
		const ebs_Object& gL = setL.object( 2 );
		if( !gL.isKindOf( egp_cid( egp_SpatialGraph_ID ) ) )
			throw ert_Error( "%s:\nentry %i: ground-truth object of class '%s' under key 2 is no spatial graph", RUN_SIG, entryA, gL.classId().nameE );
		return &static_cast< const egp_SpatialGraph& >( gL );
	}
}

const ebs_ClassId& epi_DetectorTest::classId() const { return epi_classIdArrG[ epi_DetectorTest_ID & 0xFFF ]; }

// The class check makes the downcast valid; the typed operator below then does the copying.
ebs_Object& epi_DetectorTest::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& epi_DetectorTest::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'", objectA.classId().nameE,
		                 classId().nameE );
	return operator=( static_cast< const epi_DetectorTest& >( objectA ) );
}

epi_DetectorTest& epi_DetectorTest::operator=( const epi_DetectorTest& testA )
{
	if( &testA == this ) return *this;
	moduleE = testA.moduleE;
	minDistanceE = testA.minDistanceE;
	maxDistanceE = testA.maxDistanceE;
	maxRollE = testA.maxRollE;
	groundTruthE = testA.groundTruthE;
	graphSimThresholdE = testA.graphSimThresholdE;
	maxFprE = testA.maxFprE;
	maxFnrE = testA.maxFnrE;
	return *this;
}

void epi_DetectorTest::run() const
{
	if( moduleE.isEmpty() ) throw ert_Error( "%s:\nno module defined", RUN_SIG );
	// This check also justifies the static_cast of the clone further down.
	if( dynamic_cast< const epi_Module* >( moduleE.ptr() ) == nullptr ) throw ert_Error( "%s:\nunknown module defined", RUN_SIG );
	if( groundTruthE.isEmpty() ) throw ert_Error( "%s:\nno ground truth defined", RUN_SIG );
	if( !groundTruthE.ptr()->isKindOf( ebs_ObjectList().classId() ) ) throw ert_Error( "%s:\nunknown ground truth format", RUN_SIG );
	const ebs_ObjectList& truthL = static_cast< const ebs_ObjectList& >( *groundTruthE.ptr() );

	// Range and roll are set on a clone, so the configured module keeps its own settings and
	// state.
	ebs_ObjectPtr copyL = moduleE.ptr()->clone();
	epi_Module& moduleL = static_cast< epi_Module& >( *copyL );
	// The values pass through a void pointer, so their type and order matter: two floats, minimum
	// first.
	float rangeL[ 2 ] = { minDistanceE, maxDistanceE };
	moduleL.execute( "set range", static_cast< void* >( rangeL ) );
	// a module without a roll setting (the object finder) is run without it
	float rollL = maxRollE;
	if( moduleL.canExecute( "set roll" ) ) moduleL.execute( "set roll", static_cast< void* >( &rollL ) );

	int64 pixelsL = 0;
	int32 falsePositivesL = 0, objectsL = 0, missesL = 0;
	double timeL = 0.0;
	for( int32 eL = 0; eL < truthL.size(); eL++ )
	{
		const ebs_ObjectPtr entryPtrL = truthL.objectPtr( eL );
		const ebs_Object* entryL = entryPtrL.ptr();
		// The conditions are ordered so that the cast to an object set happens only after null and
		// other classes are ruled out.
		if( entryL == nullptr || !entryL->isKindOf( ebs_ObjectSet().classId() ) || !static_cast< const ebs_ObjectSet* >( entryL )->contains( 0 ) )
			throw ert_Error( "%s:\nimage file missing", RUN_SIG );
		const ebs_ObjectSet& setL = static_cast< const ebs_ObjectSet& >( *entryL );
		const ebs_Object& nameObjL = setL.object( 0 );
		if( !nameObjL.isKindOf( ebs_StringObj().classId() ) ) throw ert_Error( "%s:\nimage file missing", RUN_SIG );
		const ebs_String& nameL = static_cast< const ebs_StringObj& >( nameObjL ).valueE;
		std::vector< const egp_SpatialGraph* > objectsOfL;
		if( setL.contains( 9 ) )
		{
			const ebs_Object& listObjL = setL.object( 9 );
			if( !listObjL.isKindOf( ebs_ObjectList().classId() ) )
				throw ert_Error( "%s:\nentry %i: the ground-truth objects of '%s' are no object list", RUN_SIG, eL, nameL.cStr() );
			const ebs_ObjectList& listL = static_cast< const ebs_ObjectList& >( listObjL );
			for( int32 oL = 0; oL < listL.size(); oL++ )
				{
				const ebs_ObjectPtr objL = listL.objectPtr( oL );
				objectsOfL.push_back( objL.isNull() ? nullptr : truthGraph( *objL, eL ) );
			}
		}
		// One flag per known object, set when at least one detection matches it. Several
		// detections of the same object therefore count as one hit, and none of them as a false
		// positive.
		std::vector< bool > hitL( objectsOfL.size(), false );

		bool foundL = false;
		ebs_String pathL = ebs_findFile( nameL.cStr(), "ZUL_PATH", 4, &foundL );
		eim_RGBByteImage imageL;
		try
		{
			imageL.readFile( pathL.cStr() );
		}
		catch( const ert_Error& errorA )
		{
			throw ert_Error( "%s:\nentry %i: image file '%s' could not be read:\n%s", RUN_SIG, eL, nameL.cStr(), errorA.message() );
		}

		// The clock covers filling the carrier and in(); loading the file before and fetching the
		// results after are left out.
		const ebs_Time startL;
		epi_CommonDCR dcrL;
		imageL >> dcrL;
		moduleL.in( dcrL );
		timeL += ebs_Time().secondsE - startL.secondsE;

		// One image may yield several detections, so out() is called until it returns a carrier
		// that is not approved.
		for( ;; )
		{
			epi_CommonDCR outL = moduleL.out();
			if( !outL.approved() ) break;
			const egp_SpatialGraph& foundGraphL = outL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
			int32 bestL = -1;
			float bestSimL = 0.0f;
			for( size_t oL = 0; oL < objectsOfL.size(); oL++ )
			{
				if( objectsOfL[ oL ] == nullptr ) continue;
				const float simL = egp_sim( foundGraphL, *objectsOfL[ oL ] );
				// The best object at or above the threshold wins, and on a tie the later one. With
				// threshold 0.5 and similarities 0.4, 0.7, 0.7 the third object is taken; with
				// none reaching 0.5 the detection is a false positive.
				if( simL >= graphSimThresholdE && ( bestL < 0 || simL >= bestSimL ) )
				{
					bestL = int32( oL );
					bestSimL = simL;
				}
			}
			if( bestL < 0 ) falsePositivesL++;
			else hitL[ size_t( bestL ) ] = true;
		}
		pixelsL += int64( imageL.width() ) * int64( imageL.height() );
		objectsL += int32( objectsOfL.size() );
		for( bool bL : hitL )
			if( !bL ) missesL++;
	}

	// Rates over no pixels or no objects are set to 0 to avoid a division by zero. Example: 3
	// false positives over 2000000 pixels give 3 * 1000000 / 2000000 = 1.5 per megapixel, and 1
	// miss among 4 objects gives 0.25.
	const double fprL = pixelsL > 0 ? falsePositivesL * 1000000.0 / double( pixelsL ) : 0.0;
	const double fnrL = objectsL > 0 ? double( missesL ) / objectsL : 0.0;
	const double perMPixelL = pixelsL > 0 ? timeL * 1000000.0 / double( pixelsL ) : 0.0;
	// The figures go out before the limits are checked, so a failing run still shows them all.
	message( "images  = %i\n", truthL.size() );
	message( "pixels  = %g\n", double( pixelsL ) );
	message( "objects = %i\n", objectsL );
	message( "FPR     = %g (FP/MPixel)\n", fprL );
	message( "FNR     = %g\n", fnrL );
	message( "Time    = %g (Seconds/MPixel)\n", perMPixelL );
	// A rate equal to its limit passes. When both limits are exceeded, only the false positive
	// rate is named, as the first throw ends the run.
	if( fprL > maxFprE ) throw ert_Error( "%s:\nFPR (%g) exceeds expected maximum (%g)", RUN_SIG, fprL, double( maxFprE ) );
	if( fnrL > maxFnrE ) throw ert_Error( "%s:\nFNR (%g) exceeds expected maximum (%g)", RUN_SIG, fnrL, double( maxFnrE ) );
}

// The fields carry no tags in binary form, so their order here must stay the same as in read().
esm_OutStream& epi_DetectorTest::write( esm_OutStream& outA ) const
{
	ebs_Test::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	const bool textL = outA.isText();
	auto floatL = [ & ]( const char* keyA, float vA ) {
		if( textL ) outA.write( keyA );
		outA.write( vA );
		if( textL ) outA.write( "\n" );
	};
	auto refL = [ & ]( const char* keyA, const ebs_ObjectRef& rA ) {
		if( textL ) outA.write( keyA );
		rA.write( outA );
		if( textL ) outA.write( "\n" );
	};
	refL( "module =              ", moduleE );
	floatL( "min distance =        ", minDistanceE );
	floatL( "max distance =        ", maxDistanceE );
	floatL( "max roll =            ", maxRollE );
	refL( "ground truth =        ", groundTruthE );
	floatL( "graph sim threshold = ", graphSimThresholdE );
	floatL( "max fpr =             ", maxFprE );
	floatL( "max fnr =             ", maxFnrE );
	return outA;
}

// Mirrors write() field by field; the keys are the same texts without the padding that aligns the
// values.
esm_InStream& epi_DetectorTest::read( esm_InStream& inA )
{
	ebs_Test::read( inA );
	ebs_version( inA, classId(), 100, true );
	const bool textL = inA.isText();
	auto floatL = [ & ]( const char* keyA, float& vA ) {
		if( textL ) inA.expect( keyA );
		inA.read( vA );
	};
	auto refL = [ & ]( const char* keyA, ebs_ObjectRef& rA ) {
		if( textL ) inA.expect( keyA );
		rA.read( inA );
	};
	refL( "module =", moduleE );
	floatL( "min distance =", minDistanceE );
	floatL( "max distance =", maxDistanceE );
	floatL( "max roll =", maxRollE );
	refL( "ground truth =", groundTruthE );
	floatL( "graph sim threshold =", graphSimThresholdE );
	floatL( "max fpr =", maxFprE );
	floatL( "max fnr =", maxFnrE );
	return inA;
}
