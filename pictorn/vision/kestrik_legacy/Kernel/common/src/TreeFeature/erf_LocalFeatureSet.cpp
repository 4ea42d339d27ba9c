/*
 * Keeps the locals as generic object sets and gives them typed access, streaming and conversion
 * from older stream forms. append() builds the set that feature(), vectors() and tag() take apart
 * again, the first two by casts without a test. Entries must therefore have the right shape:
 * append() gives it to new ones, and checkLocals() tests it after the current stream form is read.
 * Older forms are read into parallel arrays, compared in length and passed through append().
 */
#include "erf_LocalFeatureSet.h"

#include "ebs_Scalars.h"
#include "egp_Init.h"
#include "egp_SpatialGraph.h"
#include "erf_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	const char* const erf_lfsReadSigG = "esm_InStream& erf_LocalFeatureSet::read( esm_InStream& inA )";
}

const ebs_ClassId& erf_LocalFeatureSet::classId() const { return erf_cid( erf_LocalFeatureSet_ID ); }

erf_LocalFeatureSet& erf_LocalFeatureSet::operator=( const erf_LocalFeatureSet& setA )
{
	if( this == &setA ) return *this;
	refGraphRefE = setA.refGraphRefE;
	localListE = setA.localListE;
	return *this;
}

ebs_Object& erf_LocalFeatureSet::operator=( const ebs_Object& objectA )
{
	// The kind test must come before the cast, which checks nothing itself. The cast also selects
	// the typed overload; without it this operator would call itself.
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& erf_LocalFeatureSet::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const erf_LocalFeatureSet& >( objectA ) );
}

bool erf_LocalFeatureSet::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

void erf_LocalFeatureSet::clear()
{
	refGraphRefE.release();
	localListE.clear();
}

const erf_Feature& erf_LocalFeatureSet::feature( int32 indexA ) const { return static_cast< const erf_Feature& >( local( indexA ).object( 0 ) ); }

const ets_Float3DVecArr& erf_LocalFeatureSet::vectors( int32 indexA ) const { return static_cast< const ets_Float3DVecArr& >( local( indexA ).object( 1 ) ); }

// The tag is optional, as checkLocals() does not ask for key 2. A local without it, or with
// another kind of object there, gives emptyL, which is static because the returned reference must
// outlive the call.
const ebs_String& erf_LocalFeatureSet::tag( int32 indexA ) const
{
	static const ebs_String emptyL;
	const ebs_ObjectSet& sL = local( indexA );
	if( !sL.contains( 2 ) || !sL.object( 2 ).isKindOf( ebs_StringObj().classId() ) ) return emptyL;
	return static_cast< const ebs_StringObj& >( sL.object( 2 ) ).valueE;
}

void erf_LocalFeatureSet::append( const erf_Feature& featureA, const ets_Float3DVec& posA, const ets_Float3DVec& rngA, const ets_Float3DVec& stpA, const char* tagA )
{
	ebs_ObjectSet setL;
	setL.set( 0, featureA );
	ets_Float3DVecArr vL;
	// The order is fixed: positionCluster() takes index 0 as the position, and checkLocals()
	// accepts exactly three vectors.
	vL.append( posA );
	vL.append( rngA );
	vL.append( stpA );
	setL.set( 1, vL );
	ebs_StringObj tL;
	tL.valueE = tagA;
	setL.set( 2, tL );
	localListE.append() = setL;
}

ege_Cluster2D erf_LocalFeatureSet::positionCluster() const
{
	ege_Cluster2D cL;
	for( int32 iL = 0; iL < size(); iL++ ) cL.append( ets_Float2DVec( vectors( iL )[ 0 ].x, vectors( iL )[ 0 ].y ) );
	return cL;
}

// Reports a malformed local while the stream is at hand, before an accessor can cast it wrongly.
// In each condition the order counts: contains() comes before object(), and the kind test before
// the cast that reads the size.
void erf_LocalFeatureSet::checkLocals( esm_InStream& inA ) const
{
	const ebs_ClassId& vecArrIdL = ets_Float3DVecArr().classId();
	for( int32 iL = 0; iL < localListE.size(); iL++ )
	{
		const ebs_Object& oL = localListE.object( iL );
		if( !oL.isKindOf( ebs_ObjectSet().classId() ) ) inA.error( "%s: local %i is a '%s', not an object set", erf_lfsReadSigG, iL, oL.classId().nameE );
		const ebs_ObjectSet& sL = static_cast< const ebs_ObjectSet& >( oL );
		if( !sL.contains( 0 ) || !sL.object( 0 ).isKindOf( erf_cid( erf_Feature_ID ) ) ) inA.error( "%s: local %i has no feature under key 0", erf_lfsReadSigG, iL );
		if( !sL.contains( 1 ) || !sL.object( 1 ).isKindOf( vecArrIdL ) || static_cast< const ets_Float3DVecArr& >( sL.object( 1 ) ).size() != 3 )
			inA.error( "%s: local %i has no three vectors under key 1", erf_lfsReadSigG, iL );
	}
	// An empty reference is accepted. A held object must have exactly the id of the spatial graph,
	// so a derived class does not pass here, unlike in the isKindOf() tests above.
	if( !refGraphRefE.isEmpty() && refGraphRefE.ptr()->classId().idE != egp_SpatialGraph_ID )
		inA.error( "%s: ref graph ref holds a '%s', not a spatial graph", erf_lfsReadSigG, refGraphRefE.ptr()->classId().nameE );
}

esm_OutStream& erf_LocalFeatureSet::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	// Version 102 selects the first branch of read(). The text labels and their order must stay in
	// step with the expect() calls there.
	ebs_writeVersion( outA, classId(), 102, true );
	if( outA.isText() ) outA.write( "ref graph ref = " );
	refGraphRefE.write( outA );
	if( outA.isText() ) outA.write( "\nlocal list =    " );
	localListE.write( outA );
	return outA;
}

esm_InStream& erf_LocalFeatureSet::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	int32 versionL = ebs_version( inA, classId(), 102, true );
	const bool textL = inA.isText();
	// The old form adds its locals with append(), so without this they would land behind those the
	// set held before.
	clear();
	if( versionL >= 102 )
	{
		if( textL ) inA.expect( "ref graph ref =" );
		refGraphRefE.read( inA );
		if( textL ) inA.expect( "local list =" );
		localListE.read( inA );
		checkLocals( inA );
		return inA;
	}
	// the old form: the graph and parallel arrays
	egp_SpatialGraph graphL;
	ebs_ObjectArr featureArrL;
	ets_Float3DVecArr posL, rngL, stpL;
	ebs_StringList tagsL;
	if( textL ) inA.expect( "ref graph =" );
	graphL.read( inA );
	if( textL ) inA.expect( "feature arr =" );
	featureArrL.read( inA );
	if( textL ) inA.expect( "pos arr =" );
	posL.read( inA );
	if( textL ) inA.expect( "rng arr =" );
	rngL.read( inA );
	if( textL ) inA.expect( "stp arr =" );
	stpL.read( inA );
	// Streams below version 101 carry no tags; tagsL then stays empty and the loop below must not
	// touch its nodes.
	if( versionL >= 101 )
	{
		if( textL ) inA.expect( "tag list =" );
		tagsL.readBlock( inA );
	}
	const int32 nL = featureArrL.size();
	erf_checkFeatureArr( inA, erf_lfsReadSigG, featureArrL );
	// The loop uses the feature index for all three vector arrays and follows the tag list node by
	// node, so unequal lengths would run past an end: with 3 features and 2 tags there is no third
	// node to read.
	if( posL.size() != nL || rngL.size() != nL || stpL.size() != nL || ( versionL >= 101 && tagsL.size() != nL ) )
		inA.error( "%s: pos, rng, stp arr and tags must have one entry per feature (%i)", erf_lfsReadSigG, nL );
	refGraphRefE = graphL;
	const auto* tagL = tagsL.first();
	for( int32 iL = 0; iL < nL; iL++ )
	{
		ebs_String tL;
		if( versionL >= 101 )
		{
			tL = tagL->valueE;
			tagL = tagL->nextE;
		}
		append( static_cast< const erf_Feature& >( featureArrL.object( iL ) ), posL[ iL ], rngL[ iL ], stpL[ iL ], tL.cStr() );
	}
	return inA;
}
